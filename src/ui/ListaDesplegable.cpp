#include "ListaDesplegable.h"

#include <QListView>

ListaDesplegable::ListaDesplegable(QWidget *parent)
    : QComboBox(parent)
{
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxCount(MaximoEntradas);
    // A list may hold tens of thousands of entries: its size comes from the layout,
    // never from measuring them, and the popup lays rows out as equal.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(1);
    if (auto *vista = qobject_cast<QListView *>(view()))
        vista->setUniformItemSizes(true);
    connect(this, &QComboBox::activated, this, &ListaDesplegable::Click);
}

void ListaDesplegable::Vaciar()
{
    clear();
}

bool ListaDesplegable::Agregar(const QString &entrada)
{
    return AgregarVarias(QStringList{entrada}) == 1;
}

int ListaDesplegable::AgregarVarias(const QStringList &entradas)
{
    const int cuantas = std::min<qsizetype>(MaximoEntradas - count(), entradas.size());
    if (cuantas <= 0)
        return 0;
    const int antes = currentIndex();
    insertItems(count(), entradas.first(cuantas));
    // QComboBox selects the first entry added to an empty list; ours keeps its selection.
    if (currentIndex() != antes)
        setCurrentIndex(antes);
    return cuantas;
}

int ListaDesplegable::Cantidad() const
{
    return count();
}

qint16 ListaDesplegable::Seleccion() const
{
    return static_cast<qint16>(currentIndex());
}

bool ListaDesplegable::FijarSeleccion(int posicion)
{
    if (posicion < -1 || posicion >= count())
        return false;
    setCurrentIndex(posicion);
    emit Click();
    return true;
}
