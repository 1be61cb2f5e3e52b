#include "Disposicion.h"

#include <QFont>
#include <QWidget>

#include <cmath>

namespace Disposicion {
namespace {

enum class Letra { Normal, Mediana, Grande };

struct Control
{
    const char *nombre;
    int izquierda, arriba, ancho, alto; // twips
    Letra letra;
};

// In tab order, as the window was drawn.
constexpr Control Controles[] = {
    {"cmbProgramas", 60, 360, 8055, 315, Letra::Normal},
    {"cmbFamilias", 120, 1140, 3255, 315, Letra::Normal},
    {"cmbAnyos", 3525, 1140, 1575, 315, Letra::Normal},
    {"cmbPuestos", 5205, 1140, 1155, 315, Letra::Normal},
    {"txtPrecio", 6585, 1080, 1515, 480, Letra::Grande},
    {"cmdSalir", 3473, 1680, 1335, 375, Letra::Normal},
    {"Label1", 3525, 840, 1575, 255, Letra::Normal},
    {"Label2", 60, 120, 2355, 255, Letra::Normal},
    {"Label3", 6585, 780, 1515, 255, Letra::Normal},
    {"Label4", 5205, 840, 1155, 255, Letra::Normal},
    {"Label5", 120, 840, 2355, 255, Letra::Normal},
    {"txtDescuento", 6600, 1920, 915, 300, Letra::Mediana},
    {"Label6", 6600, 1620, 915, 255, Letra::Normal},
    {"txtTotal", 6600, 2580, 1515, 480, Letra::Grande},
    {"Label7", 6600, 2280, 1515, 255, Letra::Normal},
    {"txtIva", 7620, 1920, 495, 300, Letra::Mediana},
    {"Label8", 7620, 1620, 495, 255, Letra::Normal},
};

// The one conversion from twips: to the nearest device-independent pixel.
int Pixeles(int twips)
{
    return static_cast<int>(std::lround(static_cast<double>(twips) / TwipsPorPixel));
}

// The layout's letters were MS Sans Serif; DejaVu Sans is the sans-serif every Debian
// desktop has, and the style hint finds another one where it is missing.
QFont Fuente(double puntos, bool negrita)
{
    QFont fuente(QStringLiteral("DejaVu Sans"));
    fuente.setStyleHint(QFont::SansSerif);
    fuente.setPointSizeF(puntos);
    fuente.setBold(negrita);
    return fuente;
}

} // namespace

void Aplicar(QWidget *ventana)
{
    // The dialog font the layout was drawn for was 8 pt; the toolkit's usual 10 pt would
    // not fit captions such as "Descuento:" in their place.
    ventana->setFont(Fuente(8, false));
    for (const Control &c : Controles) {
        auto *w = ventana->findChild<QWidget *>(QLatin1String(c.nombre),
                                                Qt::FindDirectChildrenOnly);
        if (!w)
            continue;
        w->setGeometry(Pixeles(c.izquierda), Pixeles(c.arriba), Pixeles(c.ancho),
                       Pixeles(c.alto));
        if (c.letra == Letra::Grande)
            w->setFont(Fuente(13.5, true));
        else if (c.letra == Letra::Mediana)
            w->setFont(Fuente(9.75, false));
    }
    ventana->setFixedSize(Pixeles(AnchoVentana), Pixeles(AltoVentana));
}

} // namespace Disposicion
