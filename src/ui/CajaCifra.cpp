#include "CajaCifra.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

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
