#include "IconoPrograma.h"
#include "LecturaDeArranque.h"
#include "Pantalla.h"
#include "RutaCatalogo.h"
#include "TraduccionQt.h"
#include "frmPrincipal.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (!HayPantalla(argc, argv)) {
        std::fputs("precios-actualizaciones: no hay pantalla en la que abrir la ventana "
                   "(ni DISPLAY ni WAYLAND_DISPLAY tienen valor)\n",
                   stderr);
        return 1;
    }
    // The catalogue's reader opens it and reads the start-up lists while the toolkit
    // starts and the window is built.
    auto arranque = EmpezarLecturaDeArranque(RutaCatalogo(CarpetaPrograma()));
    QApplication app(argc, argv);
    // Before any window exists, so that every Qt text they show is already Spanish.
    const auto traduccion = InstalarTraduccionQt();
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(PRECIOS_APP_ID));
    PonerIconoPrograma();
    frmPrincipal ventana(CarpetaPrograma());
    ventana.TomarLecturaDeArranque(std::move(arranque));
    ventana.Form_Load();
    if (ventana.CerradaAlCargar())
        return 0;
    ventana.show();
    // The program ends with its only window.
    return app.exec();
}
