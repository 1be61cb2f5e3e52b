// precios-bench-desnuda: the anchor of the program's start-up, a bare Qt Widgets window
// with the main window's controls (four lists, four boxes, the captions and the button)
// at the same places, in the same letters, centred as it is; no catalogue, no reader.

#include "Disposicion.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

namespace {

enum class Tipo
{
    Lista,
    Caja,
    Rotulo,
    Boton
};

// The main window's controls by name, with the texts they start with; where each sits and
// in which letter is the window's own layout (src/ui/Disposicion.cpp, built in).
struct Control
{
    Tipo tipo;
    const char *nombre;
    const char *texto;
};

constexpr Control Controles[] = {
    {Tipo::Lista, "cmbProgramas", ""},      {Tipo::Lista, "cmbFamilias", ""},       {Tipo::Lista, "cmbAnyos", ""},
    {Tipo::Lista, "cmbPuestos", ""},        {Tipo::Caja, "txtPrecio", ""},          {Tipo::Boton, "cmdSalir", "Salir"},
    {Tipo::Rotulo, "Label1", "Año:"},       {Tipo::Rotulo, "Label2", "Programas:"}, {Tipo::Rotulo, "Label3", "Precio:"},
    {Tipo::Rotulo, "Label4", "Puestos:"},   {Tipo::Rotulo, "Label5", "Familias:"},  {Tipo::Caja, "txtDescuento", "0"},
    {Tipo::Rotulo, "Label6", "Descuento:"}, {Tipo::Caja, "txtTotal", ""},           {Tipo::Rotulo, "Label7", "Total:"},
    {Tipo::Caja, "txtIva", "21"},           {Tipo::Rotulo, "Label8", "Iva:"},
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget ventana;
    ventana.setWindowTitle(QStringLiteral("Precios actualizaciones"));
    ventana.setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                           | Qt::WindowCloseButtonHint);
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
        w->setObjectName(QLatin1String(c.nombre));
    }
    Disposicion::Aplicar(&ventana);
    if (const QScreen *pantalla = ventana.screen()) {
        QRect zona = ventana.rect();
        zona.moveCenter(pantalla->availableGeometry().center());
        ventana.move(zona.topLeft());
    }
    ventana.show();
    return app.exec();
}
