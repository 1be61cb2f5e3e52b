#include "Conexion.h"
#include "RutaCatalogo.h"
#include "frmPrincipal.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The catalogue's reader loads while the toolkit starts and the window is built.
    PrepararLectorDelPrograma();
    QApplication app(argc, argv);
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("local.precios.PreciosActualizaciones"));
    frmPrincipal ventana(CarpetaPrograma());
    ventana.Form_Load();
    ventana.show();
    // The program ends with its only window.
    return app.exec();
}
