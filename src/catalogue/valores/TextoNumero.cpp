#include "TextoNumero.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

__extension__ typedef unsigned __int128 Entero128;

// Places the locale's separators on an ASCII form: '-' and '.' become the locale's. The
// digits between them go in as one piece each.
QString Regionalizar(std::string_view ascii, const QLocale &regional)
{
    QString texto;
    texto.reserve(qsizetype(ascii.size()) + 2);
    std::size_t tramo = 0; // start of the digits not yet added
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        const char c = ascii[i];
        if (c != '.' && c != '-')
            continue;
        texto.append(QLatin1StringView(ascii.data() + tramo, qsizetype(i - tramo)));
        texto.append(c == '.' ? regional.decimalPoint() : regional.negativeSign());
        tramo = i + 1;
    }
    texto.append(QLatin1StringView(ascii.data() + tramo, qsizetype(ascii.size() - tramo)));
    return texto;
}

QString Regionalizar(const char *inicio, const char *fin, const QLocale &regional)
{
    return Regionalizar(std::string_view(inicio, std::size_t(fin - inicio)), regional);
}

// The end of "12.3400" as "12.34", of "5.000" as "5": the zeros after a point, then the
// point, go; `fin` is past the last character.
char *SinCerosFinales(char *inicio, char *fin)
{
    if (std::find(inicio, fin, '.') == fin)
        return fin;
    while (fin[-1] == '0')
        --fin;
    if (fin[-1] == '.')
        --fin;
    return fin;
}

// The digits of a magnitude, with a point before the last `escala` of them (and zeros
// before the first, so that one digit comes before the point).
char *CifrasConEscala(Entero128 magnitud, int escala, char *destino)
{
    char inversas[40]; // 2^128 has 39 digits
    int n = 0;
    do {
        inversas[n++] = char('0' + int(magnitud % 10));
        magnitud /= 10;
    } while (magnitud != 0);
    const int total = escala > 0 ? std::max(n, escala + 1) : n;
    char *q = destino;
    for (int i = 0; i < total; ++i) {
        if (escala > 0 && i == total - escala)
            *q++ = '.';
        const int desdeElFinal = total - 1 - i;
        *q++ = desdeElFinal < n ? inversas[desdeElFinal] : '0';
    }
    return q;
}

Entero128 Magnitud(const ValorCampo::Decimal &valor)
{
    return (Entero128(valor.alto) << 64) | valor.bajo;
}

// The decimal's exact digits, its sign when it is not zero.
char *CifrasDecimalExactas(const ValorCampo::Decimal &valor, char *destino)
{
    const Entero128 magnitud = Magnitud(valor);
    char *q = destino;
    if (valor.negativo && magnitud != 0)
        *q++ = '-';
    return CifrasConEscala(magnitud, valor.escala, q);
}

} // namespace

char *CifrasComaFlotante(double valor, int cifras, char *destino)
{
    if (valor == 0) {
        *destino = '0';
        return destino + 1;
    }
    // Rounded once to the wanted digits in scientific form, as %G does; the exponent
    // after rounding chooses the notation.
    char cientifica[64];
    char *finCientifica = std::to_chars(cientifica, cientifica + sizeof cientifica, std::fabs(valor),
                                        std::chars_format::scientific, cifras - 1)
                              .ptr;
    const char *e = std::find(cientifica, finCientifica, 'e');
    int exponente = 0;
    std::from_chars(e + 2, finCientifica, exponente); // e[1] is its sign
    if (e[1] == '-')
        exponente = -exponente;
    char todas[64]; // the digits of the mantissa, without its point
    std::size_t n = 0;
    for (const char *c = cientifica; c < e; ++c)
        if (*c != '.')
            todas[n++] = *c;

    char *q = destino;
    if (std::signbit(valor))
        *q++ = '-';
    if (exponente < -4 || exponente >= cifras) {
        char *mantisa = q;
        *q++ = todas[0];
        if (n > 1) {
            *q++ = '.';
            q = std::copy(todas + 1, todas + n, q);
        }
        q = SinCerosFinales(mantisa, q);
        const int absoluto = std::abs(exponente);
        *q++ = 'E';
        *q++ = exponente < 0 ? '-' : '+';
        if (absoluto < 10)
            *q++ = '0';
        q = std::to_chars(q, destino + MaximoCifras, absoluto).ptr;
    } else {
        char *fija = q;
        if (exponente < 0) {
            *q++ = '0';
            *q++ = '.';
            q = std::fill_n(q, -exponente - 1, '0');
            q = std::copy(todas, todas + n, q);
        } else {
            q = std::copy(todas, todas + exponente + 1, q);
            *q++ = '.';
            q = std::copy(todas + exponente + 1, todas + n, q);
        }
        q = SinCerosFinales(fija, q);
    }
    return q;
}

char *CifrasEntero(std::int64_t valor, char *destino)
{
    return std::to_chars(destino, destino + MaximoCifras, valor).ptr;
}

char *CifrasMoneda(std::int64_t diezmilesimas, char *destino)
{
    const std::uint64_t magnitud = diezmilesimas < 0 ? 0 - std::uint64_t(diezmilesimas) : std::uint64_t(diezmilesimas);
    char *q = destino;
    if (diezmilesimas < 0)
        *q++ = '-';
    // The whole units, then only the decimals needed of the four: a price is formed for
    // every row of a list.
    q = std::to_chars(q, destino + MaximoCifras, magnitud / 10000).ptr;
    const auto resto = unsigned(magnitud % 10000);
    if (resto != 0) {
        const char decimales[4] = {char('0' + resto / 1000), char('0' + resto / 100 % 10), char('0' + resto / 10 % 10),
                                   char('0' + resto % 10)};
        int cuantos = 4;
        while (decimales[cuantos - 1] == '0')
            --cuantos;
        *q++ = '.';
        for (int i = 0; i < cuantos; ++i)
            *q++ = decimales[i];
    }
    return q;
}

char *CifrasDecimal(const ValorCampo::Decimal &valor, char *destino)
{
    return SinCerosFinales(destino, CifrasDecimalExactas(valor, destino));
}

std::string CifrasDecimal(const ValorCampo::Decimal &valor)
{
    char cifras[MaximoCifras];
    return std::string(cifras, CifrasDecimalExactas(valor, cifras));
}

QString TextoComaFlotante(double valor, int cifras, const QLocale &regional)
{
    if (!std::isfinite(valor))
        return QString::number(valor);
    char ascii[MaximoCifras];
    return Regionalizar(ascii, CifrasComaFlotante(valor, cifras, ascii), regional);
}

QString TextoEntero(std::int64_t valor, const QLocale &regional)
{
    char ascii[MaximoCifras];
    return Regionalizar(ascii, CifrasEntero(valor, ascii), regional);
}

QString TextoMoneda(std::int64_t diezmilesimas, const QLocale &regional)
{
    char ascii[MaximoCifras];
    return Regionalizar(ascii, CifrasMoneda(diezmilesimas, ascii), regional);
}

QString TextoDecimal(const ValorCampo::Decimal &valor, const QLocale &regional)
{
    char ascii[MaximoCifras];
    return Regionalizar(ascii, CifrasDecimal(valor, ascii), regional);
}
