#include "NumeroTexto.h"

#include <QTest>

#include <cmath>
#include <limits>

// Reading and showing numbers under explicit regional settings, never the machine's own.
class TstNumeroTexto : public QObject
{
    Q_OBJECT

    const QLocale espanol{QLocale::Spanish, QLocale::Spain};
    const QLocale ingles{QLocale::English, QLocale::UnitedStates};

    const QLocale &Regional(const QString &nombre) const
    {
        return nombre == QLatin1String("es") ? espanol : ingles;
    }

private slots:
    void leeNumeros_data()
    {
        QTest::addColumn<QString>("regional");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("esNumero");
        QTest::addColumn<double>("valor");

        QTest::newRow("es entero") << "es" << "21" << true << 21.0;
        QTest::newRow("es decimales") << "es" << "12,5" << true << 12.5;
        QTest::newRow("es blancos alrededor") << "es" << " 1,25 " << true << 1.25;
        QTest::newRow("es miles") << "es" << "2.000,5" << true << 2000.5;
        QTest::newRow("es miles y decimales") << "es" << "1.000,50" << true << 1000.5;
        QTest::newRow("es varios grupos") << "es" << "-1.234.567,5" << true << -1234567.5;
        QTest::newRow("es signo mas") << "es" << "+4" << true << 4.0;
        QTest::newRow("es solo decimales") << "es" << ",5" << true << 0.5;
        QTest::newRow("es coma final") << "es" << "5," << true << 5.0;
        QTest::newRow("es exponente") << "es" << "1,5E3" << true << 1500.0;
        QTest::newRow("es punto no es decimal") << "es" << "1.5" << false << 0.0;
        QTest::newRow("es grupo mal puesto") << "es" << "1.0000,5" << false << 0.0;
        QTest::newRow("es grupo tras decimal") << "es" << "1,000.5" << false << 0.0;
        QTest::newRow("vacio") << "es" << "" << false << 0.0;
        QTest::newRow("solo blancos") << "es" << "   " << false << 0.0;
        QTest::newRow("palabra") << "es" << "n/d" << false << 0.0;
        QTest::newRow("signo solo") << "es" << "-" << false << 0.0;
        QTest::newRow("separador solo") << "es" << "," << false << 0.0;
        QTest::newRow("texto detras") << "es" << "10 %" << false << 0.0;
        QTest::newRow("infinito") << "es" << "inf" << false << 0.0;
        QTest::newRow("nan") << "es" << "nan" << false << 0.0;
        QTest::newRow("fuera de rango") << "es" << "1E400" << false << 0.0;
        QTest::newRow("exponente sin cifras") << "es" << "1E" << false << 0.0;
        QTest::newRow("en decimales") << "en" << "12.5" << true << 12.5;
        QTest::newRow("en miles") << "en" << "1,000.50" << true << 1000.5;
        QTest::newRow("en coma no es decimal") << "en" << "12,5" << false << 0.0;
    }

    void leeNumeros()
    {
        QFETCH(QString, regional);
        QFETCH(QString, texto);
        QFETCH(bool, esNumero);
        QFETCH(double, valor);

        const auto numero = NumeroDesdeTexto(texto, Regional(regional));
        QCOMPARE(numero.has_value(), esNumero);
        if (esNumero)
            QCOMPARE(*numero, valor);
    }

    void muestraDosDecimales_data()
    {
        QTest::addColumn<QString>("regional");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("texto");

        QTest::newRow("entero") << "es" << 121.0 << "121,00";
        QTest::newRow("un decimal") << "es" << 108.9 << "108,90";
        QTest::newRow("cero") << "es" << 0.0 << "0,00";
        QTest::newRow("menos de uno") << "es" << 0.5 << "0,50";
        QTest::newRow("negativo") << "es" << -50.0 << "-50,00";
        QTest::newRow("medio hacia arriba 2,675") << "es" << 2.675 << "2,68";
        QTest::newRow("medio hacia arriba 1,005") << "es" << 1.005 << "1,01";
        QTest::newRow("medio hacia arriba 0,125") << "es" << 0.125 << "0,13";
        QTest::newRow("medio negativo lejos de cero") << "es" << -2.675 << "-2,68";
        QTest::newRow("por debajo de medio") << "es" << 2.6749 << "2,67";
        QTest::newRow("suma inexacta") << "es" << 0.1 + 0.2 << "0,30";
        QTest::newRow("acarreo") << "es" << 9.995 << "10,00";
        QTest::newRow("acarreo largo") << "es" << 999.999 << "1000,00";
        QTest::newRow("sin agrupar") << "es" << 1234567.891 << "1234567,89";
        QTest::newRow("negativo que redondea a cero") << "es" << -0.004 << "0,00";
        QTest::newRow("cero negativo") << "es" << -0.0 << "0,00";
        QTest::newRow("enorme") << "es" << 1e20 << "100000000000000000000,00";
        QTest::newRow("diminuto") << "es" << 5e-324 << "0,00";
        QTest::newRow("ingles") << "en" << 1234.5 << "1234.50";
        QTest::newRow("infinito")
            << "es" << std::numeric_limits<double>::infinity() << QString::fromUtf16(TextoFueraDeRango);
        QTest::newRow("menos infinito")
            << "es" << -std::numeric_limits<double>::infinity() << QString::fromUtf16(TextoFueraDeRango);
        QTest::newRow("nan")
            << "es" << std::numeric_limits<double>::quiet_NaN() << QString::fromUtf16(TextoFueraDeRango);
    }

    void muestraDosDecimales()
    {
        QFETCH(QString, regional);
        QFETCH(double, valor);
        QFETCH(QString, texto);

        QCOMPARE(MostrarDosDecimales(valor, Regional(regional)), texto);
    }

    // A shown price is read back by the total as exactly the number it shows.
    void loMostradoSeLeeIgual_data()
    {
        QTest::addColumn<QString>("regional");
        QTest::addColumn<double>("valor");
        QTest::newRow("es") << "es" << 1234.5678;
        QTest::newRow("es negativo") << "es" << -0.125;
        QTest::newRow("es grande") << "es" << 98765432.105;
        QTest::newRow("en") << "en" << 1234.5678;
    }

    void loMostradoSeLeeIgual()
    {
        QFETCH(QString, regional);
        QFETCH(double, valor);

        const QString texto = MostrarDosDecimales(valor, Regional(regional));
        const auto leido = NumeroDesdeTexto(texto, Regional(regional));
        QVERIFY(leido.has_value());
        QCOMPARE(MostrarDosDecimales(*leido, Regional(regional)), texto);
        QVERIFY(std::fabs(*leido - valor) <= 0.005 + 1e-9 * std::fabs(valor));
    }
};

QTEST_GUILESS_MAIN(TstNumeroTexto)
#include "tst_numerotexto.moc"
