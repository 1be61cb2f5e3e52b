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

private slots:
    void leeNumeros_data()
    {
        QTest::addColumn<QLocale>("regional");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("esNumero");
        QTest::addColumn<double>("valor");

        QTest::newRow("es entero") << espanol << "21" << true << 21.0;
        QTest::newRow("es decimales") << espanol << "12,5" << true << 12.5;
        QTest::newRow("es blancos alrededor") << espanol << " 1,25 " << true << 1.25;
        QTest::newRow("es miles") << espanol << "2.000,5" << true << 2000.5;
        QTest::newRow("es miles y decimales") << espanol << "1.000,50" << true << 1000.5;
        QTest::newRow("es varios grupos") << espanol << "-1.234.567,5" << true << -1234567.5;
        QTest::newRow("es signo mas") << espanol << "+4" << true << 4.0;
        QTest::newRow("es solo decimales") << espanol << ",5" << true << 0.5;
        QTest::newRow("es coma final") << espanol << "5," << true << 5.0;
        QTest::newRow("es exponente") << espanol << "1,5E3" << true << 1500.0;
        QTest::newRow("es punto no es decimal") << espanol << "1.5" << false << 0.0;
        QTest::newRow("es grupo mal puesto") << espanol << "1.0000,5" << false << 0.0;
        QTest::newRow("es grupo tras decimal") << espanol << "1,000.5" << false << 0.0;
        QTest::newRow("vacio") << espanol << "" << false << 0.0;
        QTest::newRow("solo blancos") << espanol << "   " << false << 0.0;
        QTest::newRow("palabra") << espanol << "n/d" << false << 0.0;
        QTest::newRow("signo solo") << espanol << "-" << false << 0.0;
        QTest::newRow("separador solo") << espanol << "," << false << 0.0;
        QTest::newRow("texto detras") << espanol << "10 %" << false << 0.0;
        QTest::newRow("infinito") << espanol << "inf" << false << 0.0;
        QTest::newRow("nan") << espanol << "nan" << false << 0.0;
        QTest::newRow("fuera de rango") << espanol << "1E400" << false << 0.0;
        QTest::newRow("exponente sin cifras") << espanol << "1E" << false << 0.0;
        QTest::newRow("en decimales") << ingles << "12.5" << true << 12.5;
        QTest::newRow("en miles") << ingles << "1,000.50" << true << 1000.5;
        QTest::newRow("en coma no es decimal") << ingles << "12,5" << false << 0.0;
    }

    void leeNumeros()
    {
        QFETCH(QLocale, regional);
        QFETCH(QString, texto);
        QFETCH(bool, esNumero);
        QFETCH(double, valor);

        const auto numero = NumeroDesdeTexto(texto, regional);
        QCOMPARE(numero.has_value(), esNumero);
        if (esNumero)
            QCOMPARE(*numero, valor);
    }

    void muestraDosDecimales_data()
    {
        QTest::addColumn<QLocale>("regional");
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("texto");

        QTest::newRow("entero") << espanol << 121.0 << "121,00";
        QTest::newRow("un decimal") << espanol << 108.9 << "108,90";
        QTest::newRow("cero") << espanol << 0.0 << "0,00";
        QTest::newRow("menos de uno") << espanol << 0.5 << "0,50";
        QTest::newRow("negativo") << espanol << -50.0 << "-50,00";
        QTest::newRow("medio hacia arriba 2,675") << espanol << 2.675 << "2,68";
        QTest::newRow("medio hacia arriba 1,005") << espanol << 1.005 << "1,01";
        QTest::newRow("medio hacia arriba 0,125") << espanol << 0.125 << "0,13";
        QTest::newRow("medio negativo lejos de cero") << espanol << -2.675 << "-2,68";
        QTest::newRow("por debajo de medio") << espanol << 2.6749 << "2,67";
        QTest::newRow("suma inexacta") << espanol << 0.1 + 0.2 << "0,30";
        QTest::newRow("acarreo") << espanol << 9.995 << "10,00";
        QTest::newRow("acarreo largo") << espanol << 999.999 << "1000,00";
        QTest::newRow("sin agrupar") << espanol << 1234567.891 << "1234567,89";
        QTest::newRow("negativo que redondea a cero") << espanol << -0.004 << "0,00";
        QTest::newRow("cero negativo") << espanol << -0.0 << "0,00";
        QTest::newRow("enorme") << espanol << 1e20 << "100000000000000000000,00";
        QTest::newRow("diminuto") << espanol << 5e-324 << "0,00";
        QTest::newRow("ingles") << ingles << 1234.5 << "1234.50";
        QTest::newRow("infinito") << espanol << std::numeric_limits<double>::infinity()
                                  << QString::fromUtf16(TextoFueraDeRango);
        QTest::newRow("menos infinito") << espanol << -std::numeric_limits<double>::infinity()
                                        << QString::fromUtf16(TextoFueraDeRango);
        QTest::newRow("nan") << espanol << std::numeric_limits<double>::quiet_NaN()
                             << QString::fromUtf16(TextoFueraDeRango);
    }

    void muestraDosDecimales()
    {
        QFETCH(QLocale, regional);
        QFETCH(double, valor);
        QFETCH(QString, texto);

        QCOMPARE(MostrarDosDecimales(valor, regional), texto);
    }

    // A shown price is read back by the total as exactly the number it shows.
    void loMostradoSeLeeIgual_data()
    {
        QTest::addColumn<QLocale>("regional");
        QTest::addColumn<double>("valor");
        QTest::newRow("es") << espanol << 1234.5678;
        QTest::newRow("es negativo") << espanol << -0.125;
        QTest::newRow("es grande") << espanol << 98765432.105;
        QTest::newRow("en") << ingles << 1234.5678;
    }

    void loMostradoSeLeeIgual()
    {
        QFETCH(QLocale, regional);
        QFETCH(double, valor);

        const QString texto = MostrarDosDecimales(valor, regional);
        const auto leido = NumeroDesdeTexto(texto, regional);
        QVERIFY(leido.has_value());
        QCOMPARE(MostrarDosDecimales(*leido, regional), texto);
        QVERIFY(std::fabs(*leido - valor) <= 0.005 + 1e-9 * std::fabs(valor));
    }
};

QTEST_GUILESS_MAIN(TstNumeroTexto)
#include "tst_numerotexto.moc"
