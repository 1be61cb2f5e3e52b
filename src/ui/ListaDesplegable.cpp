#include "ListaDesplegable.h"

#include <QAbstractListModel>
#include <QListView>

// A list's entries, each text formed when it is read. QComboBox's own model keeps an
// item object with a table of roles for every entry, several allocations each: for lists
// of tens of thousands of programs that was most of the cost of filling them and of the
// window's memory. The entries answer as those items did (display and edit text, the
// same flags).
class ModeloEntradas : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    // Appends the first `cuantas` entries in one insertion: one rowsInserted for all of them.
    void Anadir(EntradasLista entradas, qsizetype cuantas);

    int rowCount(const QModelIndex &padre = QModelIndex()) const override;
    QVariant data(const QModelIndex &indice, int rol = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &indice, const QVariant &valor, int rol = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &indice) const override;
    bool insertRows(int fila, int cuantas, const QModelIndex &padre = QModelIndex()) override;
    bool removeRows(int fila, int cuantas, const QModelIndex &padre = QModelIndex()) override;

private:
    EntradasLista textos_;
};

void ModeloEntradas::Anadir(EntradasLista entradas, qsizetype cuantas)
{
    if (cuantas <= 0)
        return;
    beginInsertRows(QModelIndex(), int(textos_.size()), int(textos_.size() + cuantas - 1));
    textos_.Agregar(std::move(entradas), cuantas);
    endInsertRows();
}

int ModeloEntradas::rowCount(const QModelIndex &padre) const
{
    return padre.isValid() ? 0 : int(textos_.size());
}

QVariant ModeloEntradas::data(const QModelIndex &indice, int rol) const
{
    if (!checkIndex(indice, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (rol != Qt::DisplayRole && rol != Qt::EditRole)
        return {};
    return textos_[indice.row()];
}

bool ModeloEntradas::setData(const QModelIndex &indice, const QVariant &valor, int rol)
{
    if (!checkIndex(indice, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
        || (rol != Qt::DisplayRole && rol != Qt::EditRole))
        return false;
    textos_.Poner(indice.row(), valor.toString());
    emit dataChanged(indice, indice, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags ModeloEntradas::flags(const QModelIndex &indice) const
{
    if (!indice.isValid())
        return Qt::ItemIsDropEnabled;
    // A new QStandardItem's flags.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemIsDragEnabled
           | Qt::ItemIsDropEnabled;
}

bool ModeloEntradas::insertRows(int fila, int cuantas, const QModelIndex &padre)
{
    if (padre.isValid() || fila < 0 || fila > textos_.size() || cuantas <= 0)
        return false;
    beginInsertRows(padre, fila, fila + cuantas - 1);
    textos_.Insertar(fila, cuantas);
    endInsertRows();
    return true;
}

bool ModeloEntradas::removeRows(int fila, int cuantas, const QModelIndex &padre)
{
    if (padre.isValid() || fila < 0 || cuantas <= 0 || fila + cuantas > textos_.size())
        return false;
    beginRemoveRows(padre, fila, fila + cuantas - 1);
    textos_.Quitar(fila, cuantas);
    endRemoveRows();
    return true;
}

ListaDesplegable::ListaDesplegable(QWidget *parent) : QComboBox(parent), modelo_(new ModeloEntradas(this))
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
    return AgregarVarias(EntradasLista(entradas));
}

int ListaDesplegable::AgregarVarias(EntradasLista entradas)
{
    const int cuantas = std::min<qsizetype>(MaximoEntradas - count(), entradas.size());
    if (cuantas <= 0)
        return 0;
    const int antes = currentIndex();
    modelo_->Anadir(std::move(entradas), cuantas);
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
