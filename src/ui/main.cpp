#include "frmPrincipal.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    frmPrincipal ventana(QCoreApplication::applicationDirPath());
    ventana.Form_Load();
    ventana.show();
    // The program ends with its only window.
    return app.exec();
}
