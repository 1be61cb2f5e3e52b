#include "Disposicion.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

#include <cmath>

namespace Disposicion {
namespace {

enum class Letra
{
    Normal,
    Mediana,
    Grande
};

struct Control
{
    const char *nombre;
    int izquierda, arriba, ancho, alto; // twips
    Letra letra;
};

// In tab order, as the window was drawn.
constexpr Control Controles[] = {
    {"cmbProgramas", 60, 360, 8055, 315, Letra::Normal}, {"cmbFamilias", 120, 1140, 3255, 315, Letra::Normal},
    {"cmbAnyos", 3525, 1140, 1575, 315, Letra::Normal},  {"cmbPuestos", 5205, 1140, 1155, 315, Letra::Normal},
    {"txtPrecio", 6585, 1080, 1515, 480, Letra::Grande}, {"cmdSalir", 3473, 1680, 1335, 375, Letra::Normal},
    {"Label1", 3525, 840, 1575, 255, Letra::Normal},     {"Label2", 60, 120, 2355, 255, Letra::Normal},
    {"Label3", 6585, 780, 1515, 255, Letra::Normal},     {"Label4", 5205, 840, 1155, 255, Letra::Normal},
    {"Label5", 120, 840, 2355, 255, Letra::Normal},      {"txtDescuento", 6600, 1920, 915, 300, Letra::Mediana},
    {"Label6", 6600, 1620, 915, 255, Letra::Normal},     {"txtTotal", 6600, 2580, 1515, 480, Letra::Grande},
    {"Label7", 6600, 2280, 1515, 255, Letra::Normal},    {"txtIva", 7620, 1920, 495, 300, Letra::Mediana},
    {"Label8", 7620, 1620, 495, 255, Letra::Normal},
};

// The one conversion from twips: to the nearest device-independent pixel.
int Pixeles(int twips)
{
    return static_cast<int>(std::lround(static_cast<double>(twips) / TwipsPorPixel));
}

// The layout's letters were MS Sans Serif, a bitmap face drawn from Helvetica (its first
// name was "Helv") whose TrueType successor keeps its widths. The bitmap's own width table
// was not at hand, so the stand-in is the Debian face with Helvetica's widths. Advances
// measured at 18 px (13.5 pt at 96 dpi, the price boxes' letter), bold, beside
// Helvetica-Bold's published ones (digits 556, comma 278, hyphen 333 thousandths of an em,
// so 10.0, 5.0 and 6.0 px):
//     DejaVu Sans       digits 12.52  comma 6.83  minus 7.47  "120999,99" 106.95 px
//     Liberation Sans   digits 10.00  comma 5.00  minus 5.98  "120999,99"  85.00 px
//     Arimo, Nimbus Sans as Liberation Sans; FreeSans the same but a 4.48 px comma
// DejaVu's digits are a quarter wider: a six-figure price overflows the 101 px box. At
// 11 px (the 8 pt dialog letter) the average of A-Z a-z is 6.4 px in Liberation Sans and
// 6.8 in DejaVu, beside the 6 px dialog unit usually given for MS Sans Serif 8 pt.
// Of the faces that tie, Arimo is Liberation Sans 2 under another name and Nimbus Sans
// comes with the PostScript set; Liberation Sans (fonts-liberation2) is the one taken.
QFont Fuente(double puntos, bool negrita)
{
    QFont fuente(QStringLiteral("Liberation Sans"));
    fuente.setStyleHint(QFont::SansSerif);
    fuente.setPointSizeF(puntos);
    fuente.setBold(negrita);
    return fuente;
}

} // namespace

void Aplicar(QWidget *ventana)
{
    // The dialog font the layout was drawn for was 8 pt; the toolkit's usual 10 pt would
    // not fit captions such as "Descuento:" in their place. It is the application's, so
    // that the window's message box and menus, windows of their own, are drawn in it too.
    QApplication::setFont(Fuente(8, false));
    // Taken in now, while the lists are empty: the change is told to every widget later,
    // and a list told of a new font lays out every entry it holds again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::ApplicationFontChange);
    for (const Control &c : Controles) {
        auto *w = ventana->findChild<QWidget *>(QLatin1String(c.nombre), Qt::FindDirectChildrenOnly);
        if (!w)
            continue;
        w->setGeometry(Pixeles(c.izquierda), Pixeles(c.arriba), Pixeles(c.ancho), Pixeles(c.alto));
        if (c.letra == Letra::Grande)
            w->setFont(Fuente(13.5, true));
        else if (c.letra == Letra::Mediana)
            w->setFont(Fuente(9.75, false));
    }
    ventana->setFixedSize(Pixeles(AnchoVentana), Pixeles(AltoVentana));
}

} // namespace Disposicion
