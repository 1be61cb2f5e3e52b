#include "CajaCifra.h"

#include <QContextMenuEvent>
#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <utility>

namespace {

// One pixel at 96 dpi.
constexpr double PuntosPorPixel = 0.75;

// QLineEdit keeps this much room either side of its text, inside its contents.
constexpr int MargenTexto = 2;

} // namespace

CajaCifra::CajaCifra(QWidget *parent) : QLineEdit(parent), letraPropia_(font())
{
    connect(this, &QLineEdit::textEdited, this, [this] { PonerLetra(letraPropia_); });
}

void CajaCifra::Escribir(const QString &cifra)
{
    QFont letra = letraPropia_;
    for (double puntos = letra.pointSizeF(); puntos > PuntosPorPixel && !Cabe(letra, cifra);) {
        puntos -= PuntosPorPixel;
        letra.setPointSizeF(puntos);
    }
    PonerLetra(letra);
    setText(cifra);
    if (!hasFocus())
        MostrarInicio();
}

// As QLineEdit decides it: the text scrolls, its start hidden, once its width plus a pixel
// for the cursor passes the room inside the frame and margins. Its ink must fit there too.
bool CajaCifra::Cabe(const QFont &letra, const QString &texto) const
{
    QStyleOptionFrame opcion;
    initStyleOption(&opcion);
    const QRect contenido =
        style()->subElementRect(QStyle::SE_LineEditContents, &opcion, this).marginsRemoved(textMargins());
    const int sitio = contenido.width() - 2 * MargenTexto;
    const QFontMetricsF metricas(letra, this);
    const QRectF tinta = metricas.tightBoundingRect(texto);
    const double ancho = std::max(metricas.horizontalAdvance(texto), tinta.right());
    return qRound(ancho) + 1 <= sitio && tinta.left() >= -MargenTexto;
}

void CajaCifra::PonerLetra(const QFont &letra)
{
    if (font() == letra)
        return;
    ajustando_ = true;
    setFont(letra);
    ajustando_ = false;
}

// A letter given from outside (the layout's, the window's inherited one) is the box's own.
void CajaCifra::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange && !ajustando_)
        letraPropia_ = font();
    QLineEdit::changeEvent(event);
}

void CajaCifra::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    if (const QList<QAction *> propias = actions(); !propias.isEmpty()) {
        menu->addSeparator();
        menu->addActions(propias);
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void CajaCifra::focusInEvent(QFocusEvent *event)
{
    const std::optional<Edicion> dejada = std::exchange(edicionDejada_, std::nullopt);
    QLineEdit::focusInEvent(event);
    if (!dejada || event->reason() != Qt::ActiveWindowFocusReason)
        return;
    if (dejada->inicio < 0)
        setCursorPosition(dejada->cursor);
    else if (dejada->cursor == dejada->inicio)
        setSelection(dejada->inicio + dejada->largo, -dejada->largo);
    else
        setSelection(dejada->inicio, dejada->largo);
}

void CajaCifra::focusOutEvent(QFocusEvent *event)
{
    // Going to another window is the one way out that comes back to the same editing.
    if (event->reason() == Qt::ActiveWindowFocusReason)
        edicionDejada_ = Edicion{cursorPosition(), selectionStart(), selectionLength()};
    QLineEdit::focusOutEvent(event);
    // The box's own menu, or another popup, leaves the editing as it is.
    if (event->reason() != Qt::PopupFocusReason)
        MostrarInicio();
}

// QLineEdit keeps the cursor in sight: at the first character, the figure shows from there.
void CajaCifra::MostrarInicio()
{
    setCursorPosition(0);
}
