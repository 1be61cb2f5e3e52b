#include "IconoPrograma.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QResource>

void PonerIconoPrograma()
{
    // Pixels made at build time, one picture per size the window manager is given: no
    // image is decoded, no SVG drawn and no icon theme searched at start-up. A desktop
    // that themes the program finds the theme's icon through the desktop entry, which
    // names it by the application id.
    QIcon icono;
    for (const int lado : LadosIconoPrograma) {
        const QResource pixeles(QStringLiteral(":/iconos/%1.argb").arg(lado));
        if (pixeles.size() != qint64(lado) * lado * 4)
            continue;
        const QImage imagen(pixeles.data(), lado, lado, QImage::Format_ARGB32);
        icono.addPixmap(QPixmap::fromImage(imagen));
    }
    QApplication::setWindowIcon(icono);
}
