#include "ListaDesplegable.h"

#include <QListView>
#include <QStringListModel>

// The entries as plain texts: QComboBox's own model keeps an item object with a table of
// roles for every entry, several allocations each, for lists of tens of thousands of
// programs.
ListaDesplegable::ListaDesplegable(QWidget *parent) : QComboBox(parent), modelo_(new QStringListModel(this))
{
    setModel(modelo_);
    setEditable(false);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxCount(MaximoEntradas);
    // A list may hold tens of thousands of entries: its size comes from the layout,
    // never from measuring them (and the popup lays rows out as equal, see showPopup).
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(1);
    connect(this, &QComboBox::activated, this, &ListaDesplegable::Click);
}

// The popup's list is built when it is first needed, not with the window: building it
// costs many times the rest of a list's set-up.
void ListaDesplegable::showPopup()
{
    if (auto *vista = qobject_cast<QListView *>(view()))
        vista->setUniformItemSizes(true);
    QComboBox::showPopup();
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
    const int cuantas = int(std::min<qsizetype>(MaximoEntradas - count(), entradas.size()));
    if (cuantas <= 0)
        return 0;
    const int antes = currentIndex();
    // All of them at once, shared rather than copied when they fill an empty list.
    if (count() == 0 && cuantas == entradas.size())
        modelo_->setStringList(entradas);
    else
        modelo_->setStringList(modelo_->stringList() + entradas.first(cuantas));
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
