#include "ListaDesplegable.h"

#include <QAbstractListModel>
#include <QListView>

#include <algorithm>
#include <iterator>

// The entries as the loader gives them, each text formed when it is shown: a list of tens
// of thousands of programs shows a handful of them, and QComboBox's own model keeps an
// item object with a table of roles for every entry.
class ModeloEntradas : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &padre = QModelIndex()) const override
    {
        return padre.isValid() ? 0 : int(entradas_.size());
    }

    QVariant data(const QModelIndex &indice, int papel) const override
    {
        if (!checkIndex(indice, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)
            || (papel != Qt::DisplayRole && papel != Qt::EditRole))
            return {};
        return TextoEntrada(entradas_[std::size_t(indice.row())], regional_);
    }

    // Appends `entradas` formed under `regional`; a list takes one locale, its first.
    void Agregar(std::vector<Entrada> &&entradas, const QLocale &regional)
    {
        if (entradas_.empty())
            regional_ = regional;
        const int antes = int(entradas_.size());
        beginInsertRows(QModelIndex(), antes, antes + int(entradas.size()) - 1);
        if (entradas_.empty())
            entradas_ = std::move(entradas);
        else
            entradas_.insert(entradas_.end(), std::make_move_iterator(entradas.begin()),
                             std::make_move_iterator(entradas.end()));
        endInsertRows();
    }

    void Vaciar()
    {
        beginResetModel();
        entradas_.clear();
        endResetModel();
    }

private:
    std::vector<Entrada> entradas_;
    QLocale regional_;
};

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
    modelo_->Vaciar();
}

bool ListaDesplegable::Agregar(const QString &entrada)
{
    return AgregarVarias(QStringList{entrada}) == 1;
}

int ListaDesplegable::AgregarVarias(std::vector<Entrada> entradas, const QLocale &regional)
{
    const int cuantas = int(std::min<std::size_t>(std::size_t(std::max(0, MaximoEntradas - count())), entradas.size()));
    if (cuantas <= 0)
        return 0;
    entradas.resize(std::size_t(cuantas));
    const int antes = currentIndex();
    modelo_->Agregar(std::move(entradas), regional);
    // QComboBox selects the first entry added to an empty list; ours keeps its selection.
    if (currentIndex() != antes)
        setCurrentIndex(antes);
    return cuantas;
}

int ListaDesplegable::AgregarVarias(const QStringList &entradas)
{
    std::vector<Entrada> textos;
    textos.reserve(std::size_t(entradas.size()));
    for (const QString &texto : entradas)
        textos.push_back({ValorCampo(texto), std::nullopt});
    return AgregarVarias(std::move(textos), QLocale());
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
