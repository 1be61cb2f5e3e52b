#include "NumeroTexto.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

bool EsCifra(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Reads a run of digits into `salida`; returns how many were read.
qsizetype LeerCifras(const QString &texto, qsizetype &pos, std::string &salida)
{
    const qsizetype inicio = pos;
    while (pos < texto.size() && EsCifra(texto[pos]))
        salida += char(texto[pos++].unicode());
    return pos - inicio;
}

bool Empieza(const QString &texto, qsizetype pos, const QString &prefijo)
{
    return !prefijo.isEmpty() && QStringView(texto).mid(pos).startsWith(prefijo);
}

// The integer part, digit groups allowed: a first group of one to three digits, then
// groups of exactly three behind each separator.
bool LeerParteEntera(const QString &texto, qsizetype &pos, const QLocale &regional, std::string &salida)
{
    const qsizetype primero = LeerCifras(texto, pos, salida);
    const QString grupo = regional.groupSeparator();
    if (primero == 0 || primero > 3 || !Empieza(texto, pos, grupo))
        return true;
    while (Empieza(texto, pos, grupo)) {
        qsizetype tras = pos + grupo.size();
        if (LeerCifras(texto, tras, salida) != 3)
            return false;
        pos = tras;
    }
    return true;
}

} // namespace

std::optional<double> NumeroDesdeTexto(const QString &entrada, const QLocale &regional)
{
    const QString texto = entrada.trimmed();
    std::string ascii;
    qsizetype pos = 0;

    if (Empieza(texto, pos, regional.negativeSign()) || Empieza(texto, pos, QStringLiteral("-"))) {
        ascii += '-';
        ++pos;
    } else if (Empieza(texto, pos, regional.positiveSign()) || Empieza(texto, pos, QStringLiteral("+"))) {
        ++pos;
    }

    const std::size_t antesEntera = ascii.size();
    if (!LeerParteEntera(texto, pos, regional, ascii))
        return std::nullopt;
    bool hayCifras = ascii.size() > antesEntera;

    if (Empieza(texto, pos, regional.decimalPoint())) {
        pos += regional.decimalPoint().size();
        ascii += '.';
        hayCifras = LeerCifras(texto, pos, ascii) > 0 || hayCifras;
    }
    if (!hayCifras)
        return std::nullopt;

    if (pos < texto.size() && (texto[pos] == u'e' || texto[pos] == u'E')) {
        ++pos;
        ascii += 'e';
        if (pos < texto.size() && (texto[pos] == u'+' || texto[pos] == u'-'))
            ascii += char(texto[pos++].unicode());
        if (LeerCifras(texto, pos, ascii) == 0)
            return std::nullopt;
    }
    if (pos != texto.size())
        return std::nullopt;

    double valor = 0;
    const auto [fin, error] = std::from_chars(ascii.data(), ascii.data() + ascii.size(), valor);
    if (error != std::errc{} || fin != ascii.data() + ascii.size() || !std::isfinite(valor))
        return std::nullopt;
    return valor;
}

QString MostrarDosDecimales(double valor, const QLocale &regional)
{
    if (!std::isfinite(valor))
        return QString::fromUtf16(TextoFueraDeRango);

    // The shortest decimal form that reads back as this double, in fixed notation:
    // rounding that text, not the binary value, makes 2.675 show 2.68 as a person expects.
    char buffer[1100];
    const auto resultado = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(valor), std::chars_format::fixed);
    const std::string forma(buffer, resultado.ptr);
    const auto punto = forma.find('.');
    std::string centimos = forma.substr(0, punto);
    std::string decimales = punto == std::string::npos ? std::string() : forma.substr(punto + 1);
    decimales.resize(std::max<std::size_t>(decimales.size(), 3), '0');
    centimos += decimales.substr(0, 2);

    if (decimales[2] >= '5') {
        auto i = centimos.size();
        while (i > 0 && centimos[i - 1] == '9')
            centimos[--i] = '0';
        if (i == 0)
            centimos.insert(centimos.begin(), '1');
        else
            ++centimos[i - 1];
    }

    const auto primeraCifra = centimos.find_first_not_of('0');
    const bool esCero = primeraCifra == std::string::npos;
    centimos.erase(0, std::min(esCero ? centimos.size() : primeraCifra, centimos.size() - 3));

    QString texto;
    if (std::signbit(valor) && !esCero)
        texto += regional.negativeSign();
    texto += QString::fromLatin1(centimos.data(), qsizetype(centimos.size() - 2));
    texto += regional.decimalPoint();
    texto += QString::fromLatin1(centimos.data() + centimos.size() - 2, 2);
    return texto;
}
