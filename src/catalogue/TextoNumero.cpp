/*
 * Turns stored numbers into text in two stages: digits are first built as plain ASCII with '-' and
 * '.', then Regionalizar puts in the locale's signs. Currency and decimals share an exact integer
 * path, CifrasConEscala, while doubles are rounded through scientific form. No group separators
 * are added. CifrasDecimal stops after the first stage and keeps the trailing zeros that its text
 * counterpart drops.
 */
#include "TextoNumero.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {

__extension__ typedef unsigned __int128 Entero128;

// Places the regional separators on an ASCII number: '-' and '.' become the locale's.
QString Regionalizar(const std::string &ascii, const QLocale &regional)
{
    QString texto;
    texto.reserve(qsizetype(ascii.size()) + 2);
    for (const char c : ascii) {
        if (c == '.')
            texto += regional.decimalPoint();
        else if (c == '-')
            texto += regional.negativeSign();
        else
            texto += QLatin1Char(c);
    }
    return texto;
}

// "12.3400" → "12.34", "5.000" → "5".
void QuitarCerosFinales(std::string &cifras)
{
    if (cifras.find('.') == std::string::npos)
        return;
    // The point found above stops this loop, so zeros of the integer part survive and the string
    // cannot run empty: "100.00" gives "100".
    while (cifras.back() == '0')
        cifras.pop_back();
    if (cifras.back() == '.')
        cifras.pop_back();
}

// The digits of a magnitude, with a point before the last `escala` of them.
std::string CifrasConEscala(Entero128 magnitud, int escala)
{
    std::string cifras;
    // Runs at least once, so a magnitude of zero still yields "0".
    do {
        cifras.insert(cifras.begin(), char('0' + int(magnitud % 10)));
        magnitud /= 10;
    } while (magnitud != 0);
    if (escala > 0) {
        // Pads so that one digit stands before the point: 5 with a scale of 4 becomes "00005",
        // then "0.0005".
        if (int(cifras.size()) <= escala)
            cifras.insert(0, std::size_t(escala - int(cifras.size()) + 1), '0');
        cifras.insert(cifras.size() - std::size_t(escala), 1, '.');
    }
    return cifras;
}

Entero128 Magnitud(const ValorCampo::Decimal &valor)
{
    // The cast comes first because the high part must be widened before it is shifted by 64 bits.
    return (Entero128(valor.alto) << 64) | valor.bajo;
}

} // namespace

QString TextoComaFlotante(double valor, int cifras, const QLocale &regional)
{
    // Negative zero also compares equal to 0 and loses its sign; infinities and NaN skip the
    // regional step.
    if (valor == 0 || !std::isfinite(valor))
        return valor == 0 ? QStringLiteral("0") : QString::number(valor);

    // Rounded once to the wanted digits in scientific form, as %G does; the exponent
    // after rounding chooses the notation.
    char buffer[64];
    // The precision counts digits after the point, hence one less. With 4 digits, 9.9996 becomes
    // "1.000e+01": the exponent is already 1, and the text ends as "10".
    const auto fin = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(valor),
                                   std::chars_format::scientific, cifras - 1).ptr;
    const std::string cientifica(buffer, fin);
    const auto e = cientifica.find('e');
    std::string mantisa = cientifica.substr(0, e);
    const int exponente = std::atoi(cientifica.c_str() + e + 1);

    std::string ascii = std::signbit(valor) ? "-" : "";
    // With 15 digits, 1e15 has exponent 15 and prints as "1E+15", while 0.0001, at exponent -4,
    // stays in fixed notation.
    if (exponente < -4 || exponente >= cifras) {
        QuitarCerosFinales(mantisa);
        const int absoluto = std::abs(exponente);
        ascii += mantisa + 'E' + (exponente < 0 ? '-' : '+') + (absoluto < 10 ? "0" : "")
                 + std::to_string(absoluto);
    } else {
        // Drops the point from the mantissa, which has none when a single digit was asked for.
        std::string todas = mantisa.substr(0, 1) + (mantisa.size() > 2 ? mantisa.substr(2) : "");
        std::string fija;
        if (exponente < 0)
            fija = "0." + std::string(std::size_t(-exponente - 1), '0') + todas;
        else
            fija = todas.substr(0, std::size_t(exponente + 1)) + '.' + todas.substr(std::size_t(exponente + 1));
        QuitarCerosFinales(fija);
        ascii += fija;
    }
    return Regionalizar(ascii, regional);
}

QString TextoEntero(std::int64_t valor, const QLocale &regional)
{
    char buffer[32];
    const auto fin = std::to_chars(buffer, buffer + sizeof buffer, valor).ptr;
    return Regionalizar(std::string(buffer, fin), regional);
}

QString TextoMoneda(std::int64_t diezmilesimas, const QLocale &regional)
{
    // Negated as unsigned, since the most negative 64-bit value has no positive signed
    // counterpart.
    const std::uint64_t magnitud = diezmilesimas < 0 ? 0 - std::uint64_t(diezmilesimas)
                                                     : std::uint64_t(diezmilesimas);
    // For -12500 this gives "1.2500", then "1.25", and the sign goes on last.
    std::string cifras = CifrasConEscala(magnitud, 4);
    QuitarCerosFinales(cifras);
    if (diezmilesimas < 0)
        cifras.insert(0, 1, '-');
    return Regionalizar(cifras, regional);
}

std::string CifrasDecimal(const ValorCampo::Decimal &valor)
{
    const Entero128 magnitud = Magnitud(valor);
    std::string cifras = CifrasConEscala(magnitud, valor.escala);
    // A zero flagged as negative is written without its sign.
    if (valor.negativo && magnitud != 0)
        cifras.insert(0, 1, '-');
    return cifras;
}

QString TextoDecimal(const ValorCampo::Decimal &valor, const QLocale &regional)
{
    std::string cifras = CifrasDecimal(valor);
    QuitarCerosFinales(cifras);
    return Regionalizar(cifras, regional);
}
