#include "RutaBytes.h"

namespace {

constexpr char16_t Escape = 0xDC00;

// The length of the valid UTF-8 sequence at `p`, or 0 when it is not one: no overlong
// forms, no surrogates, nothing past U+10FFFF.
qsizetype Secuencia(const unsigned char *p, qsizetype resto)
{
    const unsigned char c = p[0];
    if (c < 0x80)
        return 1;
    qsizetype n = 0;
    unsigned char min = 0x80, max = 0xBF; // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            min = 0xA0;
        else if (c == 0xED)
            max = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            min = 0x90;
        else if (c == 0xF4)
            max = 0x8F;
    } else {
        return 0;
    }
    if (resto < n || p[1] < min || p[1] > max)
        return 0;
    for (qsizetype i = 2; i < n; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    return n;
}

// A byte's code unit, and not the second half of a pair (U+10080 is D800 DC80).
bool EsEscape(const QString &texto, qsizetype i)
{
    const char16_t u = texto[i].unicode();
    return u >= Escape + 0x80 && u <= Escape + 0xFF && !(i > 0 && texto[i - 1].isHighSurrogate());
}

} // namespace

QString TextoDeRuta(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    QString texto;
    texto.reserve(n);
    qsizetype valido = 0; // start of the run of valid UTF-8 not yet added
    for (qsizetype i = 0; i < n;) {
        const qsizetype largo = Secuencia(p + i, n - i);
        if (largo > 0) {
            i += largo;
            continue;
        }
        texto += QString::fromUtf8(bytes.sliced(valido, i - valido));
        texto += QChar(char16_t(Escape + p[i]));
        valido = ++i;
    }
    texto += QString::fromUtf8(bytes.sliced(valido));
    return texto;
}

QByteArray BytesDeRuta(const QString &texto)
{
    QByteArray bytes;
    bytes.reserve(texto.size());
    qsizetype valido = 0;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        if (!EsEscape(texto, i))
            continue;
        bytes += QStringView(texto).sliced(valido, i - valido).toUtf8();
        bytes += char(texto[i].unicode() - Escape);
        valido = i + 1;
    }
    bytes += QStringView(texto).sliced(valido).toUtf8();
    return bytes;
}
