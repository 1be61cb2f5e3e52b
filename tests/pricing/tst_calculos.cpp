#include "Calculos.h"
#include "NumeroTexto.h"
#include "TablaPrecios.h"

#include <QTest>

#include <limits>

class TstCalculos : public QObject
{
    Q_OBJECT

    const QLocale espanol{QLocale::Spanish, QLocale::Spain};

    static TablaPrecios Tabla(std::initializer_list<double> valores)
    {
        TablaPrecios tabla;
        for (double v : valores)
            tabla.Agregar(v);
        return tabla;
    }

private slots:
    void total_data()
    {
        QTest::addColumn<QString>("precio");
        QTest::addColumn<QString>("descuento");
        QTest::addColumn<QString>("iva");
        QTest::addColumn<QString>("total");

        QTest::newRow("iva 21") << "100"
                                << "0"
                                << "21"
                                << "121,00";
        QTest::newRow("descuento 10") << "100"
                                      << "10"
                                      << "21"
                                      << "108,90";
        QTest::newRow("descuento negativo") << "100"
                                            << "-10"
                                            << "0"
                                            << "110,00";
        QTest::newRow("descuento 100") << "100"
                                       << "100"
                                       << "21"
                                       << "0,00";
        QTest::newRow("descuento 150") << "100"
                                       << "150"
                                       << "0"
                                       << "-50,00";
        QTest::newRow("descuento vacio") << "100"
                                         << ""
                                         << "21"
                                         << "121,00";
        QTest::newRow("descuento palabra") << "100"
                                           << "mucho"
                                           << "21"
                                           << "121,00";
        QTest::newRow("iva vacio") << "100"
                                   << "10"
                                   << ""
                                   << "90,00";
        QTest::newRow("iva palabra") << "100"
                                     << "0"
                                     << "general"
                                     << "100,00";
        QTest::newRow("precio vacio") << ""
                                      << "0"
                                      << "21"
                                      << "0,00";
        QTest::newRow("precio palabra") << "caro"
                                        << "0"
                                        << "21"
                                        << "0,00";
        QTest::newRow("precio con decimales") << "600,30"
                                              << "0"
                                              << "21"
                                              << "726,36";
        QTest::newRow("precio con miles") << "1.000,50"
                                          << "0"
                                          << "0"
                                          << "1000,50";
        QTest::newRow("total infinito") << "1E308"
                                        << "-1E308"
                                        << "21" << QString::fromUtf16(TextoFueraDeRango);
        QTest::newRow("infinito por cero") << "1E308"
                                           << "-1E308"
                                           << "-100" << QString::fromUtf16(TextoFueraDeRango);
    }

    void total()
    {
        QFETCH(QString, precio);
        QFETCH(QString, descuento);
        QFETCH(QString, iva);
        QFETCH(QString, total);

        QCOMPARE(TextoTotal(descuento, iva, precio, espanol), total);
    }

    void totalSigueLaConfiguracionRegional()
    {
        const QLocale ingles(QLocale::English, QLocale::UnitedStates);
        QCOMPARE(TextoTotal("10", "21", "100", ingles), "108.90");
        QCOMPARE(TextoTotal("0", "21", "100,5", ingles), "0.00"); // not a number there
    }

    void tablaSeLlenaYVacia()
    {
        TablaPrecios tabla = Tabla({10, 20, 30});
        QCOMPARE(tabla.LimiteSuperior(), 3);
        QCOMPARE(tabla.Valor(1), 10.0);
        QCOMPARE(tabla.Valor(2), 20.0);
        QCOMPARE(tabla.Valor(3), 30.0);
        QVERIFY(!tabla.Valor(4));
        QVERIFY(!tabla.Valor(0));
        QVERIFY(!tabla.Valor(-1));

        tabla.Vaciar();
        QCOMPARE(tabla.LimiteSuperior(), 0);
        QVERIFY(!tabla.Valor(1));
        QVERIFY(tabla.Agregar(5));
        QCOMPARE(tabla.Valor(1), 5.0);
        QVERIFY(!tabla.Valor(2));
    }

    void tablaLlenaRechazaMas()
    {
        TablaPrecios tabla;
        for (int k = 1; k <= TablaPrecios::MaximoValores; ++k)
            QVERIFY(tabla.Agregar(k));
        QVERIFY(!tabla.Agregar(-1));
        QCOMPARE(tabla.LimiteSuperior(), 32767);
        QCOMPARE(tabla.Valor(32767), 32767.0);
        QCOMPARE(tabla.Valor(1), 1.0);
        QVERIFY(!tabla.Valor(32768));
    }

    void precioBase_data()
    {
        QTest::addColumn<int>("programa");
        QTest::addColumn<int>("anyo");
        QTest::addColumn<int>("puesto");
        QTest::addColumn<bool>("hayPrecio");
        QTest::addColumn<double>("precio");

        // Programs 1000, 850, 1500.5; years 0.5, 1; seats 1.2, 2.5 (one value short of a
        // three-entry seat list).
        QTest::newRow("primeros") << 0 << 0 << 0 << true << 600.0;
        QTest::newRow("otros") << 1 << 1 << 1 << true << 2125.0;
        QTest::newRow("sin programa") << -1 << 0 << 0 << false << 0.0;
        QTest::newRow("sin anyo") << 0 << -1 << 0 << false << 0.0;
        QTest::newRow("sin puesto") << 0 << 0 << -1 << false << 0.0;
        QTest::newRow("puesto sin valor") << 0 << 0 << 2 << false << 0.0;
        QTest::newRow("programa sin valor") << 3 << 0 << 0 << false << 0.0;
    }

    void precioBase()
    {
        QFETCH(int, programa);
        QFETCH(int, anyo);
        QFETCH(int, puesto);
        QFETCH(bool, hayPrecio);
        QFETCH(double, precio);

        const auto base =
            PrecioBase(Tabla({1000, 850, 1500.5}), programa, Tabla({0.5, 1}), anyo, Tabla({1.2, 2.5}), puesto);
        QCOMPARE(base.has_value(), hayPrecio);
        if (hayPrecio)
            QCOMPARE(*base, precio);
    }

    void precioBaseMultiplicaEnOrden()
    {
        // (price × year) × seat: 1234.5 × 0.1f first, then × 1.25.
        const double coefSingle = double(0.1f);
        const auto base = PrecioBase(Tabla({1234.5}), 0, Tabla({coefSingle}), 0, Tabla({1.25}), 0);
        QCOMPARE(*base, (1234.5 * coefSingle) * 1.25);
        QCOMPARE(MostrarDosDecimales(*base, espanol), "154,31");
    }

    void precioBaseFueraDeRangoNoEsPrecio()
    {
        const double maximo = std::numeric_limits<double>::max();
        QVERIFY(!PrecioBase(Tabla({maximo}), 0, Tabla({10}), 0, Tabla({1}), 0));
        QVERIFY(!PrecioBase(Tabla({maximo}), 0, Tabla({10}), 0, Tabla({0}), 0));
    }
};

QTEST_GUILESS_MAIN(TstCalculos)
#include "tst_calculos.moc"
