#include "RutaCatalogo.h"
#include "frmPrincipal.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("local.precios.PreciosActualizaciones"));
    frmPrincipal ventana(CarpetaPrograma());
    ventana.Form_Load();
    ventana.show();
    // The program ends with its only window.
    return app.exec();
}
