#include "Resultado.h"
#include "ValorCampo.h"

#include <QTest>

#include <cmath>
#include <limits>

using Valor = ValorCampo::Valor;
Q_DECLARE_METATYPE(ValorCampo)

namespace {

ValorCampo Decimal(bool negativo, std::uint64_t magnitud, std::uint8_t escala, std::uint64_t alto = 0)
{
    return ValorCampo(ValorCampo::Decimal{alto, magnitud, negativo, escala});
}

ValorCampo Moneda(std::int64_t diezmilesimas)
{
    return ValorCampo(ValorCampo::Moneda{diezmilesimas});
}

} // namespace

// A field's text form (list entries) and number form (price tables), under explicit
// regional settings.
class TstCatalogoValor : public QObject
{
    Q_OBJECT

    const QLocale espanol{QLocale::Spanish, QLocale::Spain};
    const QLocale ingles{QLocale::English, QLocale::UnitedStates};

private slots:
    void texto_data()
    {
        QTest::addColumn<ValorCampo>("valor");
        QTest::addColumn<bool>("enIngles");
        QTest::addColumn<QString>("texto");

        auto fila = [](const char *nombre, const ValorCampo &v, const char *texto, bool enIngles = false) {
            QTest::newRow(nombre) << v << enIngles << QString::fromUtf8(texto);
        };
        fila("double decimales", ValorCampo(1234.5), "1234,5");
        fila("double suma inexacta", ValorCampo(0.1 + 0.2), "0,3");
        fila("double tercio", ValorCampo(1.0 / 3), "0,333333333333333");
        fila("double 15 cifras", ValorCampo(123456789012345.0), "123456789012345");
        fila("double 1E+15", ValorCampo(1e15), "1E+15");
        fila("double 1E+20", ValorCampo(1e20), "1E+20");
        fila("double 1,5E+20", ValorCampo(1.5e20), "1,5E+20");
        fila("double 1E+100", ValorCampo(1e100), "1E+100");
        fila("double 0,0001", ValorCampo(0.0001), "0,0001");
        fila("double 1E-05", ValorCampo(1e-5), "1E-05");
        fila("double exponente redondeado", ValorCampo(1.23456789012345678e-7), "1,23456789012346E-07");
        fila("double redondeo sube exponente", ValorCampo(9.9999999999999999e14), "1E+15");
        fila("double redondeo", ValorCampo(2.675), "2,675");
        fila("double negativo", ValorCampo(-5.0), "-5");
        fila("double cero negativo", ValorCampo(-0.0), "0");
        fila("double ingles", ValorCampo(1.5e20), "1.5E+20", true);
        fila("double ingles decimales", ValorCampo(0.85), "0.85", true);
        fila("single 0,1", ValorCampo(0.1f), "0,1");
        fila("single 1,1", ValorCampo(1.1f), "1,1");
        fila("single 7 cifras", ValorCampo(1234567.0f), "1234567");
        fila("single exponente", ValorCampo(16777216.0f), "1,677722E+07");
        fila("single cero negativo", ValorCampo(-0.0f), "0");
        fila("moneda cuatro decimales", Moneda(12345678), "1234,5678");
        fila("moneda un decimal", Moneda(15005000), "1500,5");
        fila("moneda entera", Moneda(10000000), "1000");
        fila("moneda menor que uno", Moneda(1000), "0,1");
        fila("moneda diezmilesima", Moneda(1), "0,0001");
        fila("moneda negativa", Moneda(-15000), "-1,5");
        fila("moneda maxima", Moneda(std::numeric_limits<std::int64_t>::max()), "922337203685477,5807");
        fila("moneda minima", Moneda(std::numeric_limits<std::int64_t>::min()), "-922337203685477,5808");
        fila("moneda ingles", Moneda(12345678), "1234.5678", true);
        fila("decimal escala 4", Decimal(false, 12500, 4), "1,25");
        fila("decimal negativo", Decimal(true, 37500, 4), "-3,75");
        fila("decimal cero negativo", Decimal(true, 0, 4), "0");
        fila("decimal entero", Decimal(false, 42, 0), "42");
        fila("decimal menor que uno", Decimal(false, 5, 3), "0,005");
        // 10^28 - 1, Decimal's widest magnitude, at scale 10.
        fila("decimal 28 cifras", Decimal(false, 0x3e2502610fffffffull, 10, 0x204fce5eull),
             "999999999999999999,9999999999");
        fila("byte", ValorCampo(std::uint8_t(200)), "200");
        fila("integer minimo", ValorCampo(std::int16_t(-32768)), "-32768");
        fila("long sin grupos", ValorCampo(std::int32_t(2147483647)), "2147483647");
        fila("verdadero", ValorCampo(true), "Verdadero");
        fila("falso", ValorCampo(false), "Falso");
        fila("fecha medianoche", ValorCampo(ValorCampo::FechaHora{25569.0}), "1/1/70");
        fila("fecha con hora", ValorCampo(ValorCampo::FechaHora{45292.5}), "1/1/24 12:00:00");
        fila("fecha un segundo", ValorCampo(ValorCampo::FechaHora{45292.0 + 1.0 / 86400}), "1/1/24 00:00:01");
        fila("fecha anterior a 1899", ValorCampo(ValorCampo::FechaHora{-1.25}), "29/12/99 06:00:00");
        fila("fecha ingles", ValorCampo(ValorCampo::FechaHora{45292.75}), "1/1/24 18:00:00", true);
        fila("texto tal cual", ValorCampo(QStringLiteral(" 1,25 ")), " 1,25 ");
        fila("texto vacio", ValorCampo(QString()), "");
        fila("texto acentos", ValorCampo(QStringLiteral("Nóminas")), "Nóminas");
    }

    void texto()
    {
        QFETCH(ValorCampo, valor);
        QFETCH(bool, enIngles);
        QFETCH(QString, texto);
        QVERIFY(!valor.EsNulo());
        QCOMPARE(valor.Texto(enIngles ? ingles : espanol), std::optional<QString>(texto));
    }

    void numero_data()
    {
        QTest::addColumn<ValorCampo>("valor");
        QTest::addColumn<bool>("enIngles");
        QTest::addColumn<bool>("esNumero");
        QTest::addColumn<double>("numero");

        auto fila = [](const char *nombre, const ValorCampo &v, bool esNumero, double n, bool enIngles = false) {
            QTest::newRow(nombre) << v << enIngles << esNumero << n;
        };
        fila("double", ValorCampo(0.1 + 0.2), true, 0.1 + 0.2);
        fila("single ensanchado", ValorCampo(0.1f), true, 0.100000001490116119384765625);
        fila("moneda", Moneda(12345678), true, 1234.5678);
        fila("moneda negativa", Moneda(-1000), true, -0.1);
        fila("decimal", Decimal(false, 12500, 4), true, 1.25);
        fila("decimal negativo", Decimal(true, 37500, 4), true, -3.75);
        fila("byte", ValorCampo(std::uint8_t(255)), true, 255);
        fila("integer", ValorCampo(std::int16_t(-5)), true, -5);
        fila("long", ValorCampo(std::int32_t(2026)), true, 2026);
        fila("verdadero", ValorCampo(true), true, -1);
        fila("falso", ValorCampo(false), true, 0);
        fila("fecha", ValorCampo(ValorCampo::FechaHora{25569.5}), true, 25569.5);
        fila("texto con miles", ValorCampo(QStringLiteral("1.000,50")), true, 1000.5);
        fila("texto con blancos", ValorCampo(QStringLiteral(" 1,25 ")), true, 1.25);
        fila("texto ingles", ValorCampo(QStringLiteral("12.5")), true, 12.5, true);
        fila("texto punto en espanol", ValorCampo(QStringLiteral("12.5")), false, 0);
        fila("texto no numerico", ValorCampo(QStringLiteral("n/d")), false, 0);
        fila("texto vacio", ValorCampo(QString()), false, 0);
        fila("nulo", ValorCampo(), false, 0);
    }

    void numero()
    {
        QFETCH(ValorCampo, valor);
        QFETCH(bool, enIngles);
        QFETCH(bool, esNumero);
        QFETCH(double, numero);
        const auto leido = valor.Numero(enIngles ? ingles : espanol);
        QCOMPARE(leido.has_value(), esNumero);
        if (esNumero)
            QCOMPARE(*leido, numero); // exact: no rounding on the way
    }

    void nuloNoTieneTexto()
    {
        const ValorCampo nulo;
        QVERIFY(nulo.EsNulo());
        QVERIFY(!nulo.Texto(espanol));
        QVERIFY(!nulo.Numero(espanol));
    }

    // Sorting rows: nulls first, numbers by value, texts without regard to case, equal
    // keys in their stored order.
    void ordenarFilas_data()
    {
        QTest::addColumn<QList<ValorCampo>>("claves");
        QTest::addColumn<QList<int>>("orden"); // stored positions, sorted

        QTest::newRow("numeros por valor")
            << QList<ValorCampo>{ValorCampo(std::int32_t(10)), ValorCampo(std::int32_t(9)),
                                 ValorCampo(std::int32_t(-1))}
            << QList<int>{2, 1, 0};
        QTest::newRow("nulos primero y estable")
            << QList<ValorCampo>{ValorCampo(2.5), ValorCampo(), ValorCampo(1.0), ValorCampo(), ValorCampo(1.0)}
            << QList<int>{1, 3, 2, 4, 0};
        QTest::newRow("textos sin mayusculas")
            << QList<ValorCampo>{ValorCampo(QStringLiteral("beta")), ValorCampo(QStringLiteral("Alfa")),
                                 ValorCampo(QStringLiteral("alfa")), ValorCampo(QStringLiteral("ALFA")),
                                 ValorCampo(QStringLiteral("Gamma"))}
            << QList<int>{1, 2, 3, 0, 4};
        QTest::newRow("textos no son numeros")
            << QList<ValorCampo>{ValorCampo(QStringLiteral("999")), ValorCampo(QStringLiteral("2024"))}
            << QList<int>{1, 0};
        QTest::newRow("moneda exacta") << QList<ValorCampo>{Moneda(10001), Moneda(10000), Moneda(-1)}
                                       << QList<int>{2, 1, 0};
        QTest::newRow("enteros con nulos y repetidos")
            << QList<ValorCampo>{ValorCampo(std::int16_t(7)), ValorCampo(), ValorCampo(std::int16_t(-3)),
                                 ValorCampo(std::int16_t(7)), ValorCampo(), ValorCampo(std::int16_t(-32768))}
            << QList<int>{1, 4, 5, 2, 0, 3};
        QTest::newRow("bytes") << QList<ValorCampo>{ValorCampo(std::uint8_t(255)), ValorCampo(std::uint8_t(0)),
                                                    ValorCampo(std::uint8_t(128))}
                               << QList<int>{1, 2, 0};
        QTest::newRow("moneda en los extremos")
            << QList<ValorCampo>{Moneda(std::numeric_limits<std::int64_t>::max()), Moneda(0),
                                 Moneda(std::numeric_limits<std::int64_t>::min()), ValorCampo()}
            << QList<int>{3, 2, 1, 0};
        // A Boolean counts as -1 or 0: true goes first.
        QTest::newRow("booleanos") << QList<ValorCampo>{ValorCampo(false), ValorCampo(true), ValorCampo(),
                                                        ValorCampo(true)}
                                   << QList<int>{2, 1, 3, 0};
        QTest::newRow("decimal con signo")
            << QList<ValorCampo>{Decimal(false, 5, 2), Decimal(true, 7, 2), Decimal(true, 0, 2), Decimal(false, 1, 2)}
            << QList<int>{1, 2, 3, 0};
    }

    void ordenarFilas()
    {
        QFETCH(QList<ValorCampo>, claves);
        QFETCH(QList<int>, orden);
        // Rows of a key and the row's place, kept as the reader keeps a sorted query's.
        std::vector<ValorCampo> filas;
        for (int i = 0; i < claves.size(); ++i) {
            filas.push_back(claves[i]);
            filas.emplace_back(ValorCampo::Valor(std::int32_t(i)));
        }
        QList<int> obtenido;
        for (const std::size_t fila : OrdenDeFilas(filas, 2, 0))
            obtenido << int(*filas[fila * 2 + 1].Numero(espanol));
        QCOMPARE(obtenido, orden);
    }
};

QTEST_GUILESS_MAIN(TstCatalogoValor)
#include "tst_catalogo_valor.moc"
