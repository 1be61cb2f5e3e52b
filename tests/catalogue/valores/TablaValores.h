#pragma once

// Values of every numeric type a catalogue column holds, for comparing text forms over
// many of them: each type's edges, the places where the notation changes, and random
// values (a fixed seed, so a failure repeats).

#include "ValorCampo.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <initializer_list>
#include <utility>
#include <vector>

enum class TipoValores
{
    Byte,
    Integer,
    Long,
    Single,
    Double,
    Currency,
    Decimal,
    Otros
};

inline std::vector<ValorCampo> TablaValores(TipoValores tipo)
{
    std::mt19937_64 azar(20261222);
    std::vector<ValorCampo> valores;
    const auto con = [&](auto v) { valores.push_back(ValorCampo(v)); };
    switch (tipo) {
    case TipoValores::Byte:
        for (int n = 0; n <= 255; ++n)
            con(std::uint8_t(n));
        break;
    case TipoValores::Integer:
        for (int n = -32768; n <= 32767; ++n)
            con(std::int16_t(n));
        break;
    case TipoValores::Long: {
        for (std::int64_t p = 1; p <= 1000000000; p *= 10)
            for (std::int64_t d : {-1, 0, 1})
                for (std::int64_t s : {-1, 1})
                    con(std::int32_t(s * (p + d)));
        con(std::numeric_limits<std::int32_t>::min());
        con(std::numeric_limits<std::int32_t>::max());
        for (int k = 0; k < 50000; ++k)
            con(std::int32_t(azar()));
        break;
    }
    case TipoValores::Single: {
        using L = std::numeric_limits<float>;
        for (float f : {0.0f,
                        -0.0f,
                        L::min(),
                        -L::min(),
                        L::denorm_min(),
                        -L::denorm_min(),
                        L::max(),
                        -L::max(),
                        L::infinity(),
                        -L::infinity(),
                        L::quiet_NaN(),
                        0.1f,
                        1.1f,
                        16777216.0f,
                        9999999.0f,
                        9999999.5f,
                        1e7f,
                        0.0001f,
                        0.00009999999f,
                        0.00001f})
            con(f);
        // Both sides of every power of ten, where %G's notation and rounding turn.
        for (int e = -45; e <= 38; ++e) {
            const float p = std::pow(10.0f, float(e));
            for (float f :
                 {p, std::nextafter(p, 0.0f), std::nextafter(p, L::infinity()), p * 0.99999995f, p * 9.9999995f})
                for (float s : {-1.0f, 1.0f})
                    con(s * f);
        }
        for (int k = 0; k < 50000; ++k) {
            const auto b = std::uint32_t(azar());
            float f;
            std::memcpy(&f, &b, sizeof f);
            con(f);
            con(float(std::int32_t(b) >> (b % 32)) / 100.0f);
        }
        break;
    }
    case TipoValores::Double: {
        using L = std::numeric_limits<double>;
        for (double d : {0.0,
                         -0.0,
                         L::min(),
                         -L::min(),
                         L::denorm_min(),
                         -L::denorm_min(),
                         L::max(),
                         -L::max(),
                         L::infinity(),
                         -L::infinity(),
                         L::quiet_NaN(),
                         -L::quiet_NaN(),
                         0.1 + 0.2,
                         1.0 / 3,
                         123456789012345.0,
                         999999999999999.0,
                         999999999999999.5,
                         1e15,
                         9.9999999999999999e14,
                         0.0001,
                         0.000099999999999999995,
                         1e-5,
                         2.675})
            con(d);
        for (int e = -324; e <= 308; ++e) {
            const double p = std::pow(10.0, double(e));
            for (double d : {p, std::nextafter(p, 0.0), std::nextafter(p, L::infinity()), p * 0.9999999999999995,
                             p * 9.999999999999995})
                for (double s : {-1.0, 1.0})
                    con(s * d);
        }
        for (int k = 0; k < 50000; ++k) {
            const std::uint64_t b = azar();
            double d;
            std::memcpy(&d, &b, sizeof d);
            con(d);
            // Subnormals: no exponent bits.
            const std::uint64_t sub = (b & ((std::uint64_t(1) << 52) - 1)) | (b & (std::uint64_t(1) << 63));
            std::memcpy(&d, &sub, sizeof d);
            con(d);
            // Prices as a table holds them.
            con(double(std::int64_t(b) >> (b % 64)) / 10000.0);
        }
        break;
    }
    case TipoValores::Currency: {
        for (std::int64_t m = -100000; m <= 100000; ++m)
            con(ValorCampo::Moneda{m});
        con(ValorCampo::Moneda{std::numeric_limits<std::int64_t>::min()});
        con(ValorCampo::Moneda{std::numeric_limits<std::int64_t>::max()});
        for (int k = 0; k < 50000; ++k) {
            const std::uint64_t b = azar();
            con(ValorCampo::Moneda{std::int64_t(b)});
            con(ValorCampo::Moneda{std::int64_t(b) >> (b % 64)});
        }
        break;
    }
    case TipoValores::Decimal: {
        // 10^28 - 1, the widest magnitude a Decimal holds.
        const std::uint64_t altoMaximo = 0x204fce5eull, bajoMaximo = 0x3e2502610fffffffull;
        for (int escala = 0; escala <= 28; ++escala) {
            for (bool negativo : {false, true}) {
                const auto con = [&](std::uint64_t alto, std::uint64_t bajo) {
                    valores.emplace_back(ValorCampo::Decimal{alto, bajo, negativo, std::uint8_t(escala)});
                };
                con(0, 0);
                con(altoMaximo, bajoMaximo);
                std::uint64_t p = 1;
                for (int k = 0; k <= 19; ++k, p *= 10)
                    for (std::uint64_t d : {p - 1, p, p + 1, 5 * p, 12345 * p})
                        con(0, d);
                for (int k = 0; k < 2000; ++k)
                    con(azar() >> 32, azar());
            }
        }
        break;
    }
    case TipoValores::Otros:
        for (const ValorCampo &v :
             {ValorCampo(), ValorCampo(true), ValorCampo(false), ValorCampo(ValorCampo::FechaHora{25569.0}),
              ValorCampo(ValorCampo::FechaHora{45292.5}), ValorCampo(ValorCampo::FechaHora{-1.25}),
              ValorCampo(ValorCampo::FechaHora{std::numeric_limits<double>::infinity()}),
              ValorCampo(ValorCampo::FechaHora{1e300}), ValorCampo(QString()), ValorCampo(QStringLiteral("Nóminas")),
              ValorCampo(QStringLiteral(" 1,25 ")), ValorCampo(QString(QChar(0x20ac)) + QStringLiteral("-5.0"))})
            valores.push_back(v);
        break;
    }
    return valores;
}

Q_DECLARE_METATYPE(TipoValores)

// A test's table of every kind of values under each locale named: columns "tipo" and
// "regional".
inline void TablaDeTiposYLocales(std::initializer_list<const char *> locales)
{
    QTest::addColumn<TipoValores>("tipo");
    QTest::addColumn<QLocale>("regional");
    const std::pair<const char *, TipoValores> tipos[] = {
        {"byte", TipoValores::Byte},       {"integer", TipoValores::Integer}, {"long", TipoValores::Long},
        {"single", TipoValores::Single},   {"double", TipoValores::Double},   {"currency", TipoValores::Currency},
        {"decimal", TipoValores::Decimal}, {"otros", TipoValores::Otros},
    };
    for (const char *nombre : locales)
        for (const auto &[tipo, valores] : tipos)
            QTest::addRow("%s %s", tipo, nombre) << valores << QLocale(QString::fromLatin1(nombre));
}
