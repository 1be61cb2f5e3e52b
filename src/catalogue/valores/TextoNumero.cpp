#include "TextoNumero.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace {

__extension__ typedef unsigned __int128 Entero128;

// Places the regional separators on an ASCII number: '-' and '.' become the locale's.
// The digits between them go in as one piece each: a list of thousands of numbers is
// formed at every load.
// `signos` gives the separators: SignosRegionales read once, or DeLocale asking each time.
template <typename Signos>
QString Regionalizar(std::string_view ascii, const Signos &signos)
{
    QString texto;
    texto.reserve(qsizetype(ascii.size()) + 2);
    std::size_t tramo = 0; // start of the digits not yet added
    for (std::size_t i = 0; i < ascii.size(); ++i) {
        const char c = ascii[i];
        if (c != '.' && c != '-')
            continue;
        texto.append(QLatin1StringView(ascii.data() + tramo, qsizetype(i - tramo)));
        texto.append(c == '.' ? signos.Decimal() : signos.Menos());
        tramo = i + 1;
    }
    texto.append(QLatin1StringView(ascii.data() + tramo, qsizetype(ascii.size() - tramo)));
    return texto;
}

// The separators asked of the locale when a number has them: most numbers of a list
// have no sign.
struct DeLocale
{
    const QLocale &regional;
    QString Decimal() const { return regional.decimalPoint(); }
    QString Menos() const { return regional.negativeSign(); }
};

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

// "12.3400" → "12.34", "5.000" → "5".
void QuitarCerosFinales(std::string &cifras)
{
    if (cifras.find('.') == std::string::npos)
        return;
    while (cifras.back() == '0')
        cifras.pop_back();
    if (cifras.back() == '.')
        cifras.pop_back();
}

// The digits of a magnitude, with a point before the last `escala` of them.
std::string CifrasConEscala(Entero128 magnitud, int escala)
{
    std::string cifras;
    do {
        cifras.insert(cifras.begin(), char('0' + int(magnitud % 10)));
        magnitud /= 10;
    } while (magnitud != 0);
    if (escala > 0) {
        if (int(cifras.size()) <= escala)
            cifras.insert(0, std::size_t(escala - int(cifras.size()) + 1), '0');
        cifras.insert(cifras.size() - std::size_t(escala), 1, '.');
    }
    return cifras;
}

Entero128 Magnitud(const ValorCampo::Decimal &valor)
{
    return (Entero128(valor.alto) << 64) | valor.bajo;
}

} // namespace

template <typename Signos>
QString TextoComaFlotanteCon(double valor, int cifras, const Signos &signos)
{
    if (valor == 0 || !std::isfinite(valor))
        return valor == 0 ? QStringLiteral("0") : QString::number(valor);

    // Rounded once to the wanted digits in scientific form, as %G does; the exponent
    // after rounding chooses the notation. Formed in buffers of this routine: no
    // temporary strings for each of the many numbers of a list.
    char cientifica[64];
    char *finCientifica = std::to_chars(cientifica, cientifica + sizeof cientifica, std::fabs(valor),
                                        std::chars_format::scientific, cifras - 1).ptr;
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

    char ascii[128];
    char *q = ascii;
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
        q = std::to_chars(q, ascii + sizeof ascii, absoluto).ptr;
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
    return Regionalizar(std::string_view(ascii, std::size_t(q - ascii)), signos);
}

template <typename Signos>
QString TextoEnteroCon(std::int64_t valor, const Signos &signos)
{
    char buffer[32];
    const auto fin = std::to_chars(buffer, buffer + sizeof buffer, valor).ptr;
    return Regionalizar(std::string_view(buffer, std::size_t(fin - buffer)), signos);
}

template <typename Signos>
QString TextoMonedaCon(std::int64_t diezmilesimas, const Signos &signos)
{
    const std::uint64_t magnitud = diezmilesimas < 0 ? 0 - std::uint64_t(diezmilesimas)
                                                     : std::uint64_t(diezmilesimas);
    char digitos[24];
    const auto n = std::size_t(std::to_chars(digitos, digitos + sizeof digitos, magnitud).ptr - digitos);
    // The digits with a point before the last four, "0.000d" for fewer.
    char ascii[48];
    char *q = ascii;
    if (diezmilesimas < 0)
        *q++ = '-';
    char *cifras = q;
    if (n <= 4) {
        *q++ = '0';
        *q++ = '.';
        q = std::fill_n(q, 4 - n, '0');
        q = std::copy(digitos, digitos + n, q);
    } else {
        q = std::copy(digitos, digitos + n - 4, q);
        *q++ = '.';
        q = std::copy(digitos + n - 4, digitos + n, q);
    }
    q = SinCerosFinales(cifras, q);
    return Regionalizar(std::string_view(ascii, std::size_t(q - ascii)), signos);
}

std::string CifrasDecimal(const ValorCampo::Decimal &valor)
{
    const Entero128 magnitud = Magnitud(valor);
    std::string cifras = CifrasConEscala(magnitud, valor.escala);
    if (valor.negativo && magnitud != 0)
        cifras.insert(0, 1, '-');
    return cifras;
}

template <typename Signos>
QString TextoDecimalCon(const ValorCampo::Decimal &valor, const Signos &signos)
{
    std::string cifras = CifrasDecimal(valor);
    QuitarCerosFinales(cifras);
    return Regionalizar(cifras, signos);
}

QString TextoComaFlotante(double valor, int cifras, const QLocale &regional)
{
    return TextoComaFlotanteCon(valor, cifras, DeLocale{regional});
}

QString TextoComaFlotante(double valor, int cifras, const SignosRegionales &signos)
{
    return TextoComaFlotanteCon(valor, cifras, signos);
}

QString TextoEntero(std::int64_t valor, const QLocale &regional)
{
    return TextoEnteroCon(valor, DeLocale{regional});
}

QString TextoEntero(std::int64_t valor, const SignosRegionales &signos)
{
    return TextoEnteroCon(valor, signos);
}

QString TextoMoneda(std::int64_t diezmilesimas, const QLocale &regional)
{
    return TextoMonedaCon(diezmilesimas, DeLocale{regional});
}

QString TextoMoneda(std::int64_t diezmilesimas, const SignosRegionales &signos)
{
    return TextoMonedaCon(diezmilesimas, signos);
}

QString TextoDecimal(const ValorCampo::Decimal &valor, const QLocale &regional)
{
    return TextoDecimalCon(valor, DeLocale{regional});
}

QString TextoDecimal(const ValorCampo::Decimal &valor, const SignosRegionales &signos)
{
    return TextoDecimalCon(valor, signos);
}
