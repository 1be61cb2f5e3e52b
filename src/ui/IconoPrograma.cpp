#include "IconoPrograma.h"

#include <QApplication>
#include <QIcon>

void PonerIconoPrograma()
{
    // The icon is installed under the application id, which also names the desktop entry.
    const QString nombre = QStringLiteral(PRECIOS_APP_ID);
    QApplication::setWindowIcon(
        QIcon::fromTheme(nombre, QIcon(QStringLiteral(":/iconos/") + nombre + QStringLiteral(".svg"))));
}
