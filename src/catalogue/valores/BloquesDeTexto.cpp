/*
 * Hands out room to write a text in, then wraps what was written as a QString: each Tomar follows
 * its own Sitio, whose choice in enSolo_ tells it where the units are.
 */
#include "BloquesDeTexto.h"

#include <utility>

char16_t *BloquesDeTexto::Sitio(qsizetype n)
{
    enSolo_ = n > MaximoEnBloque;
    if (enSolo_) {
        solo_ = QString(n, Qt::Uninitialized);
        return reinterpret_cast<char16_t *>(solo_.data());
    }
    // The extra unit holds the closing zero. A still empty bloque_ has no room at its end, so the
    // first short text allocates too.
    if (bloque_.freeSpaceAtEnd() < n + 1) {
        auto [cabecera, unidades] = QTypedArrayData<char16_t>::allocate(UnidadesBloque);
        Q_CHECK_PTR(cabecera); // as QString's own allocations
        bloque_ = QString::DataPointer(cabecera, unidades, 0);
    }
    return bloque_.data();
}

QString BloquesDeTexto::Tomar(qsizetype n)
{
    if (enSolo_) {
        enSolo_ = false;
        solo_.truncate(n);
        return std::exchange(solo_, QString());
    }
    QString::DataPointer texto(bloque_); // one more reference to the block
    texto.size = n;
    bloque_.ptr[n] = u'\0'; // QString's texts end in one
    bloque_.setBegin(bloque_.ptr + n + 1);
    return QString(std::move(texto));
}
