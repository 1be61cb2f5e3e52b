#include "EscritorJson.h"

#include "NumeroCorto.h"
#include "TextoVisible.h"

#include <QChar>

#include <cmath>

void EscritorJson::Valor()
{
    if (trasClave_) {
        trasClave_ = false;
        return;
    }
    if (!primero_.empty()) {
        if (!primero_.back())
            out_ += ',';
        primero_.back() = false;
    }
}

void EscritorJson::AbrirObjeto()
{
    Valor();
    out_ += '{';
    primero_.push_back(true);
}

void EscritorJson::CerrarObjeto()
{
    primero_.pop_back();
    out_ += '}';
}

void EscritorJson::AbrirLista()
{
    Valor();
    out_ += '[';
    primero_.push_back(true);
}

void EscritorJson::CerrarLista()
{
    primero_.pop_back();
    out_ += ']';
}

void EscritorJson::Clave(const char *nombre)
{
    // The checker's own names: plain ASCII, nothing to escape.
    Valor();
    out_ += '"';
    out_ += nombre;
    out_ += "\":";
    trasClave_ = true;
}

void EscritorJson::Clave(QStringView nombre)
{
    Valor();
    Cadena(nombre);
    out_ += ':';
    trasClave_ = true;
}

void EscritorJson::Texto(QStringView texto)
{
    Valor();
    Cadena(texto);
}

void EscritorJson::Numero(double valor)
{
    Valor();
    if (std::isfinite(valor))
        AnadirNumero(out_, valor);
    else
        out_ += "null";
}

void EscritorJson::Entero(std::int64_t valor)
{
    Valor();
    out_ += QByteArray::number(qlonglong(valor));
}

void EscritorJson::Logico(bool valor)
{
    Valor();
    out_ += valor ? "true" : "false";
}

void EscritorJson::Nulo()
{
    Valor();
    out_ += "null";
}

namespace {

void EscaparUnidad(QByteArray &out, char16_t c)
{
    static constexpr char cifras[] = "0123456789abcdef";
    const char escrito[] = {'\\',           'u', cifras[c >> 12], cifras[(c >> 8) & 0xf], cifras[(c >> 4) & 0xf],
                            cifras[c & 0xf]};
    out.append(escrito, 6);
}

} // namespace

void EscritorJson::Cadena(QStringView texto)
{
    out_ += '"';
    const char16_t *u = texto.utf16();
    const qsizetype n = texto.size();
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t c = u[k];
        if (c >= 0x20 && c < 0x7f) {
            if (c == u'"' || c == u'\\')
                out_ += '\\';
            out_ += char(c);
        } else if (c < 0x20 || (c >= 0x7f && c < 0xa0) || EsInvisible(c)) {
            EscaparUnidad(out_, c);
        } else if (c < 0x800) {
            out_ += char(0xc0 | (c >> 6));
            out_ += char(0x80 | (c & 0x3f));
        } else if (QChar::isHighSurrogate(c) && k + 1 < n && QChar::isLowSurrogate(u[k + 1])) {
            const char32_t cp = QChar::surrogateToUcs4(c, u[++k]);
            if (EsInvisible(cp)) {
                EscaparUnidad(out_, c);
                EscaparUnidad(out_, u[k]);
                continue;
            }
            const char bytes[] = {char(0xf0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3f)),
                                  char(0x80 | ((cp >> 6) & 0x3f)), char(0x80 | (cp & 0x3f))};
            out_.append(bytes, 4);
        } else {
            // A surrogate without its pair is no character: written as the replacement one.
            const char16_t v = QChar::isSurrogate(c) ? char16_t(0xfffd) : c;
            const char bytes[] = {char(0xe0 | (v >> 12)), char(0x80 | ((v >> 6) & 0x3f)), char(0x80 | (v & 0x3f))};
            out_.append(bytes, 3);
        }
    }
    out_ += '"';
}
