// The checker's own formatting, against what Qt does: its numbers must be QLocale's to the
// character, its JSON must read back through QJsonDocument, its visible texts must tell
// every text apart, its CSV fields must be safe to open.

#include "CampoCsv.h"
#include "EscritorJson.h"
#include "NumeroCorto.h"
#include "TextoVisible.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

class TstRevision : public QObject
{
    Q_OBJECT

    // Numbers of every kind a catalogue holds and some it should not: prices, small and
    // huge magnitudes, the thresholds of the exponent form, random bit patterns.
    static QList<double> Numeros()
    {
        QList<double> numeros{0.0,
                              -0.0,
                              1,
                              -1,
                              0.1,
                              0.5,
                              0.7,
                              0.85,
                              1.2,
                              7.5,
                              99.99,
                              1234.5678,
                              1500.5,
                              1e-5,
                              1.2e-5,
                              1e-4,
                              1.5e-4,
                              0.001,
                              123456,
                              1e5,
                              1e6,
                              1234567,
                              1e15,
                              1e16,
                              1.5e16,
                              1e21,
                              1.25e21,
                              1e22,
                              123456789012345678.0,
                              1e100,
                              1e-300,
                              5e-324,
                              std::numeric_limits<double>::max(),
                              1.0 / 3,
                              2.0 / 3 * 1e10,
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};
        QRandomGenerator azar(13);
        for (int i = 0; i < 20000; ++i) {
            quint64 bits = azar.generate64();
            double d;
            std::memcpy(&d, &bits, sizeof d);
            numeros << d << std::round(azar.bounded(1e7)) / 100 << azar.bounded(2.0);
        }
        return numeros;
    }

private slots:
    void numeroRegional_data()
    {
        QTest::addColumn<QLocale>("regional");
        QTest::newRow("es_ES") << QLocale(QLocale::Spanish, QLocale::Spain);
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("de_CH") << QLocale(QLocale::German, QLocale::Switzerland);
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("ar_EG (no ASCII digits)") << QLocale(QLocale::Arabic, QLocale::Egypt);
    }

    void numeroRegional()
    {
        QFETCH(QLocale, regional);
        regional.setNumberOptions(QLocale::OmitGroupSeparator);
        const NumeroRegional numero(regional);
        for (const double d : Numeros())
            QCOMPARE(numero.Texto(d), regional.toString(d, 'g', QLocale::FloatingPointShortest));
    }

    // Without a locale: the shortest text that reads back as the same double.
    void numeroSinRegional()
    {
        for (const double d : Numeros()) {
            if (!std::isfinite(d))
                continue;
            QByteArray texto;
            AnadirNumero(texto, d);
            bool ok = false;
            const double leido = texto.toDouble(&ok);
            QVERIFY2(ok && std::bit_cast<quint64>(leido) == std::bit_cast<quint64>(d), texto.constData());
            // No longer than Qt's own shortest form (which writes -0 as 0, losing its sign).
            if (d != 0)
                QVERIFY2(texto.size() <= QByteArray::number(d, 'g', QLocale::FloatingPointShortest).size(),
                         texto.constData());
        }
    }

    // A Single's number as its keeper typed it: the float's shortest text, under regional
    // settings as in C form; any other column's number as the shortest text of its double.
    void comoSeEscribio_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<bool>("simple");
        QTest::addColumn<QString>("regional"); // es_ES
        QTest::addColumn<QByteArray>("c");
        const auto simple = [](float f) { return double(f); };
        QTest::newRow("0,1 de un Single") << simple(0.1f) << true << "0,1" << QByteArray("0.1");
        QTest::newRow("1,1 de un Single") << simple(1.1f) << true << "1,1" << QByteArray("1.1");
        QTest::newRow("1/3 de un Single") << simple(1.0f / 3) << true << "0,33333334" << QByteArray("0.33333334");
        QTest::newRow("el mayor Single") << simple(std::numeric_limits<float>::max()) << true << "3,4028235E+38"
                                         << QByteArray("3.4028235e+38");
        QTest::newRow("el menor Single, subnormal")
            << simple(std::numeric_limits<float>::denorm_min()) << true << "1E-45" << QByteArray("1e-45");
        QTest::newRow("-0 de un Single") << simple(-0.0f) << true << "0" << QByteArray("-0");
        QTest::newRow("16777217 guardado en un Single")
            << simple(float(16777217)) << true << "16777216" << QByteArray("16777216");
        QTest::newRow("-5,25 de un Single") << simple(-5.25f) << true << "-5,25" << QByteArray("-5.25");
        QTest::newRow("infinito de un Single")
            << simple(std::numeric_limits<float>::infinity()) << true << "inf" << QByteArray("inf");
        // The same bits from a Double column are what its keeper typed.
        QTest::newRow("el valor de 0,1 en Single, de un Double")
            << simple(0.1f) << false << "0,10000000149011612" << QByteArray("0.10000000149011612");
        QTest::newRow("0,1 de un Double") << 0.1 << false << "0,1" << QByteArray("0.1");
        QTest::newRow("0,1 + 0,2 de un Double")
            << 0.1 + 0.2 << false << "0,30000000000000004" << QByteArray("0.30000000000000004");
    }

    void comoSeEscribio()
    {
        QFETCH(double, valor);
        QFETCH(bool, simple);
        QFETCH(QString, regional);
        QFETCH(QByteArray, c);
        const double escrito = ComoSeEscribio(valor, simple);
        QCOMPARE(NumeroRegional(QLocale(QLocale::Spanish, QLocale::Spain)).Texto(escrito), regional);
        QByteArray texto;
        AnadirNumero(texto, escrito);
        QCOMPARE(texto, c);
        // Read back as a Single it is the stored value, bit for bit.
        if (simple) {
            const float guardado = float(valor), leido = float(escrito);
            QVERIFY(std::bit_cast<quint32>(guardado) == std::bit_cast<quint32>(leido));
        }
    }

    // Every finite Single: its text reads back as the same float, and is no longer than
    // the text of the double it widens to.
    void comoSeEscribioCadaSingle()
    {
        QRandomGenerator azar(7);
        for (int i = 0; i < 100000; ++i) {
            const quint32 bits = azar.generate();
            float f;
            std::memcpy(&f, &bits, sizeof f);
            if (!std::isfinite(f))
                continue;
            QByteArray texto, ancho;
            AnadirNumero(texto, ComoSeEscribio(double(f), true));
            AnadirNumero(ancho, double(f));
            bool ok = false;
            const float leido = texto.toFloat(&ok);
            QVERIFY2(ok && std::bit_cast<quint32>(leido) == std::bit_cast<quint32>(f), texto.constData());
            QVERIFY2(texto.size() <= ancho.size(), texto.constData());
        }
    }

    void textoVisible_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("visible");
        QTest::newRow("llano") << QStringLiteral("Nóminas 2024") << QStringLiteral("Nóminas 2024");
        QTest::newRow("escape") << QStringLiteral("\x1b[2J") << QStringLiteral("\\x1b[2J");
        QTest::newRow("CR LF") << QStringLiteral("a\r\nb") << QStringLiteral("a\\x0d\\x0ab");
        QTest::newRow("tabulador y NUL") << QString(QStringLiteral("\t")) + QChar(0) << QStringLiteral("\\x09\\x00");
        QTest::newRow("DEL y C1") << QStringLiteral("\x7f\u0085\u009b") << QStringLiteral("\\x7f\\x85\\x9b");
        QTest::newRow("barra invertida") << QStringLiteral("\\x1b") << QStringLiteral("\\\\x1b");
        QTest::newRow("fuera del plano básico") << QStringLiteral("€ \U0001F600") << QStringLiteral("€ \U0001F600");
        QTest::newRow("suplente suelto") << QString(QChar(0xd800)) << QStringLiteral("\ufffd");
        // The controls that reorder text, and their neighbours, which do not.
        QTest::newRow("LRE y RLO") << QStringLiteral("a\u202ab\u202ec") << QStringLiteral("a\\u202ab\\u202ec");
        QTest::newRow("PDF y LRO") << QStringLiteral("\u202c\u202d") << QStringLiteral("\\u202c\\u202d");
        QTest::newRow("RLE") << QStringLiteral("\u202b") << QStringLiteral("\\u202b");
        QTest::newRow("aislamientos") << QStringLiteral("\u2066\u2067\u2068x\u2069")
                                      << QStringLiteral("\\u2066\\u2067\\u2068x\\u2069");
        QTest::newRow("vecinos") << QStringLiteral("\u2029\u202f\u2065\u206a")
                                 << QStringLiteral("\u2029\u202f\u2065\u206a");
    }

    void textoVisible()
    {
        QFETCH(QString, texto);
        QFETCH(QString, visible);
        QCOMPARE(TextoVisible(texto), visible);
    }

    // A CSV text field: a formula's first characters after an apostrophe, control
    // characters visible, quotes only where a comma or a quote needs them.
    void campoCsv_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QByteArray>("campo");
        QTest::newRow("llano") << QStringLiteral("Nóminas 2024") << QByteArray("Nóminas 2024");
        QTest::newRow("vacío") << QString() << QByteArray();
        QTest::newRow("=") << QStringLiteral("=1+1") << QByteArray("'=1+1");
        QTest::newRow("+") << QStringLiteral("+1") << QByteArray("'+1");
        QTest::newRow("-") << QStringLiteral("-5") << QByteArray("'-5");
        QTest::newRow("@") << QStringLiteral("@A1") << QByteArray("'@A1");
        QTest::newRow("tabulador") << QStringLiteral("\t=1") << QByteArray("'\\x09=1");
        QTest::newRow("retorno") << QStringLiteral("\r=1") << QByteArray("'\\x0d=1");
        QTest::newRow("salto de línea dentro") << QStringLiteral("a\nb") << QByteArray("a\\x0ab");
        QTest::newRow("coma") << QStringLiteral("a,b") << QByteArray("\"a,b\"");
        QTest::newRow("comillas") << QStringLiteral("a\"b") << QByteArray("\"a\"\"b\"");
        QTest::newRow("fórmula con coma") << QStringLiteral("=a,b") << QByteArray("\"'=a,b\"");
        QTest::newRow("apóstrofo delante") << QStringLiteral("'=1") << QByteArray("'=1");
    }

    void campoCsv()
    {
        QFETCH(QString, texto);
        QFETCH(QByteArray, campo);
        QByteArray csv("x,");
        AnadirCampoCsv(csv, texto);
        QCOMPARE(csv, "x," + campo);
    }

    // What the writer writes, QJsonDocument reads back as written.
    void json()
    {
        const QString raro = QStringLiteral("\"comillas\" \\ \x1b[2J\r\n\t\u0085 ñ € \U0001F600");
        QByteArray salida;
        EscritorJson json(salida);
        json.AbrirObjeto();
        json.Clave("texto");
        json.Texto(raro);
        json.Clave(raro);
        json.Logico(true);
        json.Clave("lista");
        json.AbrirLista();
        for (const double d : {0.1, 1234.5678, 1e21, -0.0, 5e-324})
            json.Numero(d);
        json.Numero(std::numeric_limits<double>::quiet_NaN());
        json.Entero(-7);
        json.Nulo();
        json.AbrirObjeto();
        json.CerrarObjeto();
        json.AbrirLista();
        json.CerrarLista();
        json.CerrarLista();
        json.CerrarObjeto();
        QVERIFY(!salida.contains('\x1b') && !salida.contains('\r') && !salida.contains('\n'));

        QJsonParseError error;
        const QJsonObject d = QJsonDocument::fromJson(salida, &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(d.value("texto").toString(), raro);
        QCOMPARE(d.value(raro).toBool(), true);
        const QJsonArray lista = d.value("lista").toArray();
        QCOMPARE(lista.size(), 10);
        QCOMPARE(lista[0].toDouble(), 0.1);
        QCOMPARE(lista[1].toDouble(), 1234.5678);
        QCOMPARE(lista[2].toDouble(), 1e21);
        QCOMPARE(lista[4].toDouble(), 5e-324);
        QVERIFY(lista[5].isNull()); // JSON has no not-a-number
        QCOMPARE(lista[6].toInt(), -7);
        QVERIFY(lista[7].isNull());
        QVERIFY(lista[8].isObject() && lista[9].isArray());
    }
};

QTEST_GUILESS_MAIN(TstRevision)
#include "tst_revision.moc"
