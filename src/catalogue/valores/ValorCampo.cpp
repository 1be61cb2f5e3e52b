#include "ValorCampo.h"

#include "NumeroTexto.h"
#include "TextoNumero.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <charconv>
#include <cmath>

// Text forms follow the original platform's default conversion of a field to text:
// integers plainly, Double to 15 significant digits and Single to 7 (exponent form at
// the %G thresholds), Currency and Decimal with their exact digits, Boolean as
// "Verdadero"/"Falso", a date in the locale's short format with the time added when it
// is not midnight. Every number uses the given locale's decimal separator, no grouping.

namespace {

template <class... F>
struct Casos : F...
{
    using F::operator()...;
};
template <class... F>
Casos(F...) -> Casos<F...>;

// An OLE date: whole days from 30 December 1899; the fraction, taken without its sign,
// is the time of day (so -1.25 is 29 December 1899, 06:00).
QString TextoFecha(double dias, const QLocale &regional)
{
    if (!std::isfinite(dias) || std::fabs(dias) > 3e6)
        return QString::number(dias);
    double entero = std::trunc(dias);
    qint64 segundos = qint64(std::llround(std::fabs(dias - entero) * 86400.0));
    if (segundos >= 86400) {
        segundos -= 86400;
        entero += dias < 0 ? -1 : 1;
    }
    const QDate fecha = QDate(1899, 12, 30).addDays(qint64(entero));
    QString texto = regional.toString(fecha, QLocale::ShortFormat);
    if (segundos != 0)
        texto += u' ' + QTime(0, 0).addSecs(int(segundos)).toString(QStringLiteral("HH:mm:ss"));
    return texto;
}

std::optional<double> NumeroDecimal(const ValorCampo::Decimal &valor)
{
    const std::string cifras = CifrasDecimal(valor);
    double numero = 0;
    const auto [fin, error] = std::from_chars(cifras.data(), cifras.data() + cifras.size(), numero);
    if (error != std::errc{} || fin != cifras.data() + cifras.size())
        return std::nullopt;
    return numero;
}

} // namespace

bool ValorCampo::EsNulo() const
{
    return std::holds_alternative<std::monostate>(valor_);
}

namespace {

std::optional<QString> TextoDe(const ValorCampo::Valor &valor, const QLocale &regional)
{
    using Moneda = ValorCampo::Moneda;
    using Decimal = ValorCampo::Decimal;
    using FechaHora = ValorCampo::FechaHora;
    return std::visit(
        Casos{
            [](std::monostate) -> std::optional<QString> { return std::nullopt; },
            [](bool b) -> std::optional<QString> { return b ? QStringLiteral("Verdadero") : QStringLiteral("Falso"); },
            [&](std::uint8_t n) -> std::optional<QString> { return TextoEntero(n, regional); },
            [&](std::int16_t n) -> std::optional<QString> { return TextoEntero(n, regional); },
            [&](std::int32_t n) -> std::optional<QString> { return TextoEntero(n, regional); },
            [&](float f) -> std::optional<QString> { return TextoComaFlotante(f, 7, regional); },
            [&](double d) -> std::optional<QString> { return TextoComaFlotante(d, 15, regional); },
            [&](const Moneda &m) -> std::optional<QString> { return TextoMoneda(m.diezmilesimas, regional); },
            [&](const Decimal &d) -> std::optional<QString> { return TextoDecimal(d, regional); },
            [&](const FechaHora &f) -> std::optional<QString> { return TextoFecha(f.dias, regional); },
            [](const QString &s) -> std::optional<QString> { return s; },
        },
        valor);
}

} // namespace

std::optional<QString> ValorCampo::Texto(const QLocale &regional) const
{
    return TextoDe(valor_, regional);
}

std::optional<double> ValorCampo::Numero(const QLocale &regional) const
{
    // The usual prices first.
    if (const auto *m = std::get_if<Moneda>(&valor_))
        return double(m->diezmilesimas) / 10000.0;
    if (const auto *d = std::get_if<double>(&valor_))
        return *d;
    if (const auto *f = std::get_if<float>(&valor_))
        return double(*f);
    if (const auto *n = std::get_if<std::int32_t>(&valor_))
        return *n;
    if (const auto *n = std::get_if<std::int16_t>(&valor_))
        return *n;
    if (const auto *n = std::get_if<std::uint8_t>(&valor_))
        return *n;
    if (const auto *d = std::get_if<Decimal>(&valor_))
        return NumeroDecimal(*d);
    if (const auto *b = std::get_if<bool>(&valor_))
        return *b ? -1.0 : 0.0;
    if (const auto *f = std::get_if<FechaHora>(&valor_))
        return f->dias;
    if (const auto *s = std::get_if<QString>(&valor_))
        return NumeroDesdeTexto(*s, regional);
    return std::nullopt; // a null
}
