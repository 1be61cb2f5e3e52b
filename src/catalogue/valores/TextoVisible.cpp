#include "TextoVisible.h"

namespace {

// `marca` and the character's last `cifras` hex digits: \xHH, \uHHHH, \UHHHHHHHH.
void Escapar(QByteArray &utf8, char32_t c, char marca, int cifras)
{
    static constexpr char hex[] = "0123456789abcdef";
    char escrito[10] = {'\\', marca};
    for (int i = 0; i < cifras; ++i)
        escrito[2 + i] = hex[(c >> (4 * (cifras - 1 - i))) & 0xf];
    utf8.append(escrito, 2 + cifras);
}

} // namespace

bool EsInvisible(char32_t c)
{
    return QChar::category(c) == QChar::Other_Format || c == 0x2028 || c == 0x2029;
}

void AnadirVisible(QByteArray &utf8, QStringView texto)
{
    const char16_t *u = texto.utf16();
    const qsizetype n = texto.size();
    qsizetype llano = 0; // the start of the ASCII run not yet appended
    auto vaciar = [&](qsizetype hasta) {
        if (hasta > llano) {
            const qsizetype antes = utf8.size();
            utf8.resize(antes + (hasta - llano));
            char *d = utf8.data() + antes;
            for (qsizetype k = llano; k < hasta; ++k)
                *d++ = char(u[k]);
        }
    };
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t c = u[k];
        if (c >= 0x20 && c < 0x7f && c != u'\\')
            continue; // plain ASCII goes in runs
        vaciar(k);
        llano = k + 1;
        if (c < 0x20 || (c >= 0x7f && c < 0xa0)) {
            Escapar(utf8, c, 'x', 2);
        } else if (c == u'\\') {
            utf8.append("\\\\", 2);
        } else if (EsInvisible(c)) {
            Escapar(utf8, c, 'u', 4);
        } else if (c < 0x800) {
            utf8.append(char(0xc0 | (c >> 6)));
            utf8.append(char(0x80 | (c & 0x3f)));
        } else if (QChar::isHighSurrogate(c) && k + 1 < n && QChar::isLowSurrogate(u[k + 1])) {
            const char32_t cp = QChar::surrogateToUcs4(c, u[k + 1]);
            ++k;
            llano = k + 1;
            if (EsInvisible(cp)) {
                Escapar(utf8, cp, 'U', 8);
                continue;
            }
            const char bytes[] = {char(0xf0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3f)),
                                  char(0x80 | ((cp >> 6) & 0x3f)), char(0x80 | (cp & 0x3f))};
            utf8.append(bytes, 4);
        } else {
            // A surrogate without its pair is no character: shown as the replacement one.
            const char16_t v = QChar::isSurrogate(c) ? char16_t(0xfffd) : c;
            const char bytes[] = {char(0xe0 | (v >> 12)), char(0x80 | ((v >> 6) & 0x3f)), char(0x80 | (v & 0x3f))};
            utf8.append(bytes, 3);
        }
    }
    vaciar(n);
}

QString TextoVisible(QStringView texto)
{
    QByteArray utf8;
    utf8.reserve(texto.size());
    AnadirVisible(utf8, texto);
    return QString::fromUtf8(utf8);
}
