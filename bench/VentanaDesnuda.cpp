// precios-bench-desnuda: the anchor of the program's start-up, a bare Qt Widgets window
// with the main window's controls (four lists, four boxes, the captions and the button)
// at the same places, in the same letters, centred as it is; no catalogue, no reader.

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace {

enum class Tipo
{
    Lista,
    Caja,
    Rotulo,
    Boton
};
enum class Letra
{
    Normal,
    Mediana,
    Grande
};

struct Control
{
    Tipo tipo;
    const char *texto;
    int izquierda, arriba, ancho, alto; // twips, as the window's layout keeps them
    Letra letra;
};

constexpr Control Controles[] = {
    {Tipo::Lista, "", 60, 360, 8055, 315, Letra::Normal},
    {Tipo::Lista, "", 120, 1140, 3255, 315, Letra::Normal},
    {Tipo::Lista, "", 3525, 1140, 1575, 315, Letra::Normal},
    {Tipo::Lista, "", 5205, 1140, 1155, 315, Letra::Normal},
    {Tipo::Caja, "", 6585, 1080, 1515, 480, Letra::Grande},
    {Tipo::Boton, "Salir", 3473, 1680, 1335, 375, Letra::Normal},
    {Tipo::Rotulo, "Año:", 3525, 840, 1575, 255, Letra::Normal},
    {Tipo::Rotulo, "Programas:", 60, 120, 2355, 255, Letra::Normal},
    {Tipo::Rotulo, "Precio:", 6585, 780, 1515, 255, Letra::Normal},
    {Tipo::Rotulo, "Puestos:", 5205, 840, 1155, 255, Letra::Normal},
    {Tipo::Rotulo, "Familias:", 120, 840, 2355, 255, Letra::Normal},
    {Tipo::Caja, "0", 6600, 1920, 915, 300, Letra::Mediana},
    {Tipo::Rotulo, "Descuento:", 6600, 1620, 915, 255, Letra::Normal},
    {Tipo::Caja, "", 6600, 2580, 1515, 480, Letra::Grande},
    {Tipo::Rotulo, "Total:", 6600, 2280, 1515, 255, Letra::Normal},
    {Tipo::Caja, "21", 7620, 1920, 495, 300, Letra::Mediana},
    {Tipo::Rotulo, "Iva:", 7620, 1620, 495, 255, Letra::Normal},
};

int Pixeles(int twips)
{
    return int(std::lround(double(twips) / 15));
}

QFont Fuente(double puntos, bool negrita)
{
    QFont fuente(QStringLiteral("Liberation Sans"));
    fuente.setStyleHint(QFont::SansSerif);
    fuente.setPointSizeF(puntos);
    fuente.setBold(negrita);
    return fuente;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget ventana;
    ventana.setWindowTitle(QStringLiteral("Precios actualizaciones"));
    ventana.setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint);
    ventana.setFont(Fuente(8, false));
    for (const Control &c : Controles) {
        const QString texto = QString::fromUtf8(c.texto);
        QWidget *w = nullptr;
        switch (c.tipo) {
        case Tipo::Lista:
            w = new QComboBox(&ventana);
            break;
        case Tipo::Caja:
            w = new QLineEdit(texto, &ventana);
            break;
        case Tipo::Rotulo:
            w = new QLabel(texto, &ventana);
            break;
        case Tipo::Boton:
            w = new QPushButton(texto, &ventana);
            break;
        }
        w->setGeometry(Pixeles(c.izquierda), Pixeles(c.arriba), Pixeles(c.ancho), Pixeles(c.alto));
        if (c.letra == Letra::Grande)
            w->setFont(Fuente(13.5, true));
        else if (c.letra == Letra::Mediana)
            w->setFont(Fuente(9.75, false));
    }
    ventana.setFixedSize(Pixeles(8280), Pixeles(3210));
    if (const QScreen *pantalla = ventana.screen()) {
        QRect zona = ventana.rect();
        zona.moveCenter(pantalla->availableGeometry().center());
        ventana.move(zona.topLeft());
    }
    ventana.show();
    return app.exec();
}
