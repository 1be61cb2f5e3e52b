#include "EstiloLista.h"

#include <QApplication>
#include <QStyleFactory>
#include <QStyleOptionComboBox>

namespace {

// The arrow's part at the right, the list's frame on that side included: the mark the
// styles draw, with a pixel of margin each side.
constexpr int AnchoFlecha = 12;

} // namespace

// A style of its own over the application's: QProxyStyle takes the one it is given.
EstiloLista::EstiloLista(QObject *parent) : QProxyStyle(QStyleFactory::create(QApplication::style()->name()))
{
    setParent(parent);
}

QRect EstiloLista::subControlRect(ComplexControl control, const QStyleOptionComplex *opcion, SubControl parte,
                                  const QWidget *widget) const
{
    const auto *lista = qstyleoption_cast<const QStyleOptionComboBox *>(opcion);
    if (control != CC_ComboBox || !lista || lista->editable
        || (parte != SC_ComboBoxArrow && parte != SC_ComboBoxEditField))
        return QProxyStyle::subControlRect(control, opcion, parte, widget);
    const QRect todo = opcion->rect;
    const int marco = pixelMetric(PM_ComboBoxFrameWidth, opcion, widget);
    const QRect flecha(todo.right() - AnchoFlecha + 1, todo.top(), AnchoFlecha, todo.height());
    const QRect campo(todo.left() + marco, todo.top() + marco, todo.width() - marco - AnchoFlecha,
                      todo.height() - 2 * marco);
    return visualRect(opcion->direction, todo, parte == SC_ComboBoxArrow ? flecha : campo);
}
