#include "NumeroCorto.h"

#include <charconv>
#include <cmath>
#include <cstring>

void AnadirNumero(QByteArray &utf8, double valor)
{
    char cifras[32];
    const auto fin = std::to_chars(cifras, cifras + sizeof cifras, valor).ptr;
    utf8.append(cifras, fin - cifras);
}

double ComoSeEscribio(double valor, bool simple)
{
    if (!simple || !std::isfinite(valor))
        return valor;
    char cifras[32];
    const auto fin = std::to_chars(cifras, cifras + sizeof cifras, float(valor)).ptr;
    double escrito = valor;
    std::from_chars(cifras, fin, escrito);
    return escrito;
}

NumeroRegional::NumeroRegional(const QLocale &regional) : regional_(regional)
{
    regional_.setNumberOptions(regional.numberOptions() | QLocale::OmitGroupSeparator);
    decimal_ = regional_.decimalPoint().toUtf8();
    menos_ = regional_.negativeSign().toUtf8();
    mas_ = regional_.positiveSign().toUtf8();
    exponente_ = regional_.exponential().toUtf8();
    directo_ = regional_.zeroDigit() == QStringLiteral("0");
}

// QLocale's shortest form is the shorter of the plain and the exponent forms, with the
// same digits std::to_chars picks; its symbols then stand for '.', '-', '+' and 'e', and a
// negative zero is written as zero.
void NumeroRegional::Anadir(QByteArray &utf8, double valor) const
{
    // Past 2^53 the plain form of a whole number has more digits than the shortest:
    // QLocale pads the shortest digits with zeros where std::to_chars writes them all.
    if (!directo_ || !std::isfinite(valor) || std::fabs(valor) >= 0x1p53) {
        utf8.append(regional_.toString(valor, 'g', QLocale::FloatingPointShortest).toUtf8());
        return;
    }
    if (valor == 0)
        valor = 0; // no sign for -0
    char cifras[32];
    const auto fin = std::to_chars(cifras, cifras + sizeof cifras, valor).ptr;
    // Put in one append, its symbols in place: a byte at a time cost as much as the digits.
    const auto largo = [](const QByteArray &simbolo) { return simbolo.size(); };
    qsizetype n = 0;
    for (const char *c = cifras; c < fin; ++c)
        n += *c == '.'   ? largo(decimal_)
             : *c == '-' ? largo(menos_)
             : *c == '+' ? largo(mas_)
             : *c == 'e' ? largo(exponente_)
                         : 1;
    const qsizetype antes = utf8.size();
    utf8.resize(antes + n);
    char *d = utf8.data() + antes;
    const auto poner = [&d](const QByteArray &simbolo) {
        std::memcpy(d, simbolo.constData(), std::size_t(simbolo.size()));
        d += simbolo.size();
    };
    for (const char *c = cifras; c < fin; ++c) {
        switch (*c) {
        case '.':
            poner(decimal_);
            break;
        case '-':
            poner(menos_);
            break;
        case '+':
            poner(mas_);
            break;
        case 'e':
            poner(exponente_);
            break;
        default:
            *d++ = *c;
        }
    }
}

QString NumeroRegional::Texto(double valor) const
{
    QByteArray utf8;
    Anadir(utf8, valor);
    return QString::fromUtf8(utf8);
}
