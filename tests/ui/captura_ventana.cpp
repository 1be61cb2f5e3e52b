// captura-ventana CARPETA FICHERO.png: opens the window on the catalogue of a program
// folder, as the program does, and saves a picture of it (for the README).

#include "frmPrincipal.h"

#include <QApplication>
#include <QTest>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList argumentos = app.arguments();
    if (argumentos.size() != 3)
        return 2;
    frmPrincipal ventana(argumentos[1]);
    ventana.Form_Load();
    ventana.show();
    // Active, as the user meets it: the focus and its frame where the keyboard starts.
    ventana.activateWindow();
    if (!QTest::qWaitForWindowActive(&ventana))
        return 1;
    return ventana.grab().save(argumentos[2]) ? 0 : 1;
}
