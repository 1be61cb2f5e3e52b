// Build-time tool, never installed: writes a picture's pixels as the window's icon reads
// them, unpacked (32-bit ARGB, not premultiplied, rows top to bottom), so that starting
// the program decodes no image.
//   precios-pixeles-icono PNG SALIDA

#include <QFile>
#include <QImage>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fputs("Uso: precios-pixeles-icono PNG SALIDA\n", stderr);
        return 2;
    }
    const QImage imagen = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    if (imagen.isNull()) {
        std::fprintf(stderr, "precios-pixeles-icono: no se puede leer %s\n", argv[1]);
        return 1;
    }
    QFile salida(QString::fromLocal8Bit(argv[2]));
    if (!salida.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    for (int y = 0; y < imagen.height(); ++y) {
        const auto *fila = reinterpret_cast<const char *>(imagen.constScanLine(y));
        const qint64 largo = qint64(imagen.width()) * 4;
        if (salida.write(fila, largo) != largo)
            return 1;
    }
    return salida.flush() ? 0 : 1;
}
