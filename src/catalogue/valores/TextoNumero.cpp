#include "TextoNumero.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <string_view>

namespace {

__extension__ typedef unsigned __int128 Entero128;

// A number's form is made in ASCII, '.' for the point and '-' for the minus sign; the
// text is then written once, with the locale's separators in their place.
QString Regionalizar(std::string_view ascii, const QLocale &regional)
{
    const bool conPunto = ascii.find('.') != std::string_view::npos;
    const bool conMenos = ascii.find('-') != std::string_view::npos;
    if (!conPunto && !conMenos)
        return QString::fromLatin1(ascii.data(), qsizetype(ascii.size()));
    const QString punto = conPunto ? regional.decimalPoint() : QString();
    const QString menos = conMenos ? regional.negativeSign() : QString();
    QString texto;
    texto.reserve(qsizetype(ascii.size()) + punto.size() + 2 * menos.size());
    for (const char c : ascii) {
        if (c == '.')
            texto += punto;
        else if (c == '-')
            texto += menos;
        else
            texto += QLatin1Char(c);
    }
    return texto;
}

// "12.3400" as "12.34", "5.000" as "5".
void SinCerosFinales(std::string &cifras)
{
    if (cifras.find('.') == std::string::npos)
        return;
    while (cifras.back() == '0')
        cifras.pop_back();
    if (cifras.back() == '.')
        cifras.pop_back();
}

// The digits of a magnitude, with a point before the last `escala` of them (and zeros
// before the first, so that one digit comes before the point).
std::string CifrasConEscala(Entero128 magnitud, int escala)
{
    std::string cifras;
    do {
        cifras.insert(cifras.begin(), char('0' + int(magnitud % 10)));
        magnitud /= 10;
    } while (magnitud != 0);
    if (escala <= 0)
        return cifras;
    if (cifras.size() < std::size_t(escala) + 1)
        cifras.insert(0, std::size_t(escala) + 1 - cifras.size(), '0');
    cifras.insert(cifras.size() - std::size_t(escala), 1, '.');
    return cifras;
}

std::string CifrasComaFlotante(double valor, int cifras)
{
    if (valor == 0)
        return "0";
    // Rounded once to the wanted digits in scientific form, as %G does; the exponent
    // after rounding chooses the notation.
    char cientifica[64];
    const char *const inicio = cientifica;
    const char *fin = std::to_chars(cientifica, cientifica + sizeof cientifica, std::fabs(valor),
                                    std::chars_format::scientific, cifras - 1)
                          .ptr;
    const char *e = std::find(inicio, fin, 'e');
    int exponente = 0; // after its sign, e[1]; to_chars writes no terminator to stop a parse
    std::from_chars(e + 2, fin, exponente);
    if (e[1] == '-')
        exponente = -exponente;
    std::string todas; // the mantissa's digits, without its point
    std::copy_if(inicio, e, std::back_inserter(todas), [](char c) { return c != '.'; });

    std::string texto = std::signbit(valor) ? "-" : "";
    if (exponente < -4 || exponente >= cifras) {
        std::string mantisa = todas.substr(0, 1);
        if (todas.size() > 1)
            mantisa += '.' + todas.substr(1);
        SinCerosFinales(mantisa);
        const int absoluto = std::abs(exponente);
        return texto + mantisa + (exponente < 0 ? "E-" : "E+") + (absoluto < 10 ? "0" : "") + std::to_string(absoluto);
    }
    std::string fija;
    if (exponente < 0)
        fija = "0." + std::string(std::size_t(-exponente - 1), '0') + todas;
    else
        fija = todas.substr(0, std::size_t(exponente) + 1) + '.' + todas.substr(std::size_t(exponente) + 1);
    SinCerosFinales(fija);
    return texto + fija;
}

} // namespace

QString TextoComaFlotante(double valor, int cifras, const QLocale &regional)
{
    if (!std::isfinite(valor))
        return QString::number(valor);
    return Regionalizar(CifrasComaFlotante(valor, cifras), regional);
}

QString TextoEntero(std::int64_t valor, const QLocale &regional)
{
    return Regionalizar(std::to_string(valor), regional);
}

QString TextoMoneda(std::int64_t diezmilesimas, const QLocale &regional)
{
    // The whole units, then only the decimals needed of the four: a price is formed for
    // every row of a list.
    const std::uint64_t magnitud = diezmilesimas < 0 ? 0 - std::uint64_t(diezmilesimas) : std::uint64_t(diezmilesimas);
    char cifras[32];
    char *fin = cifras;
    if (diezmilesimas < 0)
        *fin++ = '-';
    fin = std::to_chars(fin, cifras + sizeof cifras, magnitud / 10000).ptr;
    if (const auto resto = unsigned(magnitud % 10000); resto != 0) {
        const char decimales[4] = {char('0' + resto / 1000), char('0' + resto / 100 % 10), char('0' + resto / 10 % 10),
                                   char('0' + resto % 10)};
        int cuantos = 4;
        while (decimales[cuantos - 1] == '0')
            --cuantos;
        *fin++ = '.';
        fin = std::copy(decimales, decimales + cuantos, fin);
    }
    return Regionalizar(std::string_view(cifras, std::size_t(fin - cifras)), regional);
}

QString TextoDecimal(const ValorCampo::Decimal &valor, const QLocale &regional)
{
    std::string cifras = CifrasDecimal(valor);
    SinCerosFinales(cifras);
    return Regionalizar(cifras, regional);
}

std::string CifrasDecimal(const ValorCampo::Decimal &valor)
{
    const Entero128 magnitud = (Entero128(valor.alto) << 64) | valor.bajo;
    const std::string cifras = CifrasConEscala(magnitud, valor.escala);
    return valor.negativo && magnitud != 0 ? '-' + cifras : cifras;
}
