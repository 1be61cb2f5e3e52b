// The checker's own formatting, against what Qt does: its numbers must be QLocale's to the
// character, its JSON must read back through QJsonDocument, its visible texts must tell
// every text apart, its CSV fields must be safe to open.

#include "AvisosDeRevision.h"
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

    // A catalogue as read: families of these names and `indice` values (none read when
    // `indices` is empty), each with that many programs, and the `familia` values of the
    // programs no family reaches.
    static Revision Leida(const QStringList &nombres, const QList<int> &indices, const QList<int> &programas,
                          const QList<int> &inalcanzables)
    {
        Revision r;
        r.familias.forma = FormaEntradas::AlLeer;
        r.familias.textos = nombres;
        for (const int indice : indices)
            r.indices.emplace_back(ValorCampo::Valor(std::int32_t(indice)));
        for (const int cuantos : programas) {
            ListaLeida lista;
            lista.forma = FormaEntradas::AlLeer;
            lista.textos = QStringList(cuantos, QStringLiteral("1 - Programa"));
            r.programas.push_back(std::move(lista));
        }
        for (const int familia : inalcanzables) {
            Problema p{Problema::Clase::ProgramaInalcanzable, QStringLiteral("programas")};
            p.valorFamilia = ValorCampo(ValorCampo::Valor(std::int32_t(familia)));
            p.familias = int(nombres.size());
            r.problemas.push_back(std::move(p));
        }
        return r;
    }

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
        // Every other character that acts unseen: format characters (Cf), in and past the
        // first plane, and the line and paragraph separators.
        QTest::newRow("anchura cero") << QStringLiteral("a\u200bb\u200c\u200d\u2060")
                                      << QStringLiteral("a\\u200bb\\u200c\\u200d\\u2060");
        QTest::newRow("marcas de dirección")
            << QStringLiteral("\u200e\u200f\u061c") << QStringLiteral("\\u200e\\u200f\\u061c");
        QTest::newRow("guion blando y BOM")
            << QStringLiteral("Nó\u00adminas\ufeff") << QStringLiteral("Nó\\u00adminas\\ufeff");
        QTest::newRow("separadores de línea")
            << QStringLiteral("a\u2028b\u2029c") << QStringLiteral("a\\u2028b\\u2029c");
        QTest::newRow("Cf obsoleto") << QStringLiteral("\u206a\u206f") << QStringLiteral("\\u206a\\u206f");
        QTest::newRow("etiquetas") << QStringLiteral("x\U000E0001\U000E0041")
                                   << QStringLiteral("x\\U000e0001\\U000e0041");
        QTest::newRow("Cf de otro plano") << QStringLiteral("\U000110BD") << QStringLiteral("\\U000110bd");
        // Their neighbours, which are seen: a narrow blank, an unassigned code, a letter.
        QTest::newRow("vecinos") << QStringLiteral("\u202f\u2065\u00ac\U000E0080")
                                 << QStringLiteral("\u202f\u2065\u00ac\U000E0080");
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
        QTest::addColumn<char>("separador");
        QTest::newRow("llano") << QStringLiteral("Nóminas 2024") << QByteArray("Nóminas 2024") << ',';
        QTest::newRow("vacío") << QString() << QByteArray() << ',';
        QTest::newRow("=") << QStringLiteral("=1+1") << QByteArray("'=1+1") << ',';
        QTest::newRow("+") << QStringLiteral("+1") << QByteArray("'+1") << ',';
        QTest::newRow("-") << QStringLiteral("-5") << QByteArray("'-5") << ',';
        QTest::newRow("@") << QStringLiteral("@A1") << QByteArray("'@A1") << ',';
        QTest::newRow("tabulador") << QStringLiteral("\t=1") << QByteArray("'\\x09=1") << ',';
        QTest::newRow("retorno") << QStringLiteral("\r=1") << QByteArray("'\\x0d=1") << ',';
        QTest::newRow("salto de línea dentro") << QStringLiteral("a\nb") << QByteArray("a\\x0ab") << ',';
        QTest::newRow("coma") << QStringLiteral("a,b") << QByteArray("\"a,b\"") << ',';
        QTest::newRow("comillas") << QStringLiteral("a\"b") << QByteArray("\"a\"\"b\"") << ',';
        QTest::newRow("fórmula con coma") << QStringLiteral("=a,b") << QByteArray("\"'=a,b\"") << ',';
        QTest::newRow("apóstrofo delante") << QStringLiteral("'=1") << QByteArray("'=1") << ',';
        // A spreadsheet skips the blanks before a formula.
        QTest::newRow("blanco y =") << QStringLiteral(" =1+2") << QByteArray("' =1+2") << ',';
        QTest::newRow("blancos y @") << QStringLiteral("   @A1") << QByteArray("'   @A1") << ',';
        QTest::newRow("no separable y -") << QStringLiteral("\u00a0-5") << QByteArray("'\u00a0-5") << ',';
        QTest::newRow("solo blancos") << QStringLiteral("   ") << QByteArray("   ") << ',';
        QTest::newRow("blanco y letra") << QStringLiteral(" a=1") << QByteArray(" a=1") << ',';
        QTest::newRow("invisible delante") << QStringLiteral("\u200b=1") << QByteArray("\\u200b=1") << ',';
        // Quoted for its own separator only.
        QTest::newRow("punto y coma") << QStringLiteral("a;b") << QByteArray("\"a;b\"") << ';';
        QTest::newRow("coma con punto y coma") << QStringLiteral("1,5") << QByteArray("1,5") << ';';
        QTest::newRow("punto y coma con coma") << QStringLiteral("a;b") << QByteArray("a;b") << ',';
    }

    void campoCsv()
    {
        QFETCH(QString, texto);
        QFETCH(QByteArray, campo);
        QFETCH(char, separador);
        QByteArray csv("x,");
        AnadirCampoCsv(csv, texto, separador);
        QCOMPARE(csv, "x," + campo);
    }

    // The families' indices in programas.familia: named when they fit better than the
    // families' places, with what the window does and what was probably meant; not where
    // the places fit as well or better, or the indices are unknown.
    void familiaComoIndice_data()
    {
        QTest::addColumn<QList<int>>("indices");
        QTest::addColumn<QList<int>>("programas");     // each family's, by place
        QTest::addColumn<QList<int>>("inalcanzables"); // their `familia`
        QTest::addColumn<QString>("motivo");           // the warning's, or none

        const QString comun = QStringLiteral(
            "sus valores se ajustan más a los indice de las familias que a sus lugares en la lista; la ventana toma "
            "familia por el lugar de la familia (ordenadas por indice, desde 1): %1. Probablemente se quiso decir el "
            "indice: para que los programas de %2 salgan bajo ella, deben llevar familia %3");
        // indices_10_20_30.mdb: three by place, three by indice, those lost.
        QTest::newRow("10, 20, 30 con los perdidos")
            << QList<int>{10, 20, 30} << QList<int>{1, 1, 1} << QList<int>{30, 10, 20}
            << comun.arg("no muestra los programas de familia 10, 20, 30, "
                         "que ninguna familia alcanza",
                         "«Primera» (indice 10)", "1, no 10");
        QTest::newRow("un perdido, y es indice")
            << QList<int>{10, 20, 30} << QList<int>{4, 4, 4} << QList<int>{20}
            << comun.arg("no muestra los programas de familia 20, que ninguna familia alcanza", "«Segunda» (indice 20)",
                         "2, no 20");
        QTest::newRow("más de tres perdidos")
            << QList<int>{10, 20, 30, 40} << QList<int>{0, 0, 0, 0} << QList<int>{40, 30, 20, 10, 10}
            << comun.arg("no muestra los programas de familia 10, 20, 30, …, que ninguna familia alcanza",
                         "«Primera» (indice 10)", "1, no 10");
        // Indices from 0: family 1's programs go under the family of indice 0.
        QTest::newRow("desde 0, bajo otra")
            << QList<int>{0, 1, 2} << QList<int>{3, 2, 0} << QList<int>{}
            << comun.arg("pone los de familia 1 bajo la familia 1, «Primera» (indice 0), no bajo «Segunda» (indice 1)",
                         "«Segunda» (indice 1)", "2, no 1");
        QTest::newRow("desde 0, perdidos y bajo otra")
            << QList<int>{0, 1, 2} << QList<int>{1, 1, 0} << QList<int>{0}
            << comun.arg("no muestra los programas de familia 0, que ninguna familia alcanza y pone los de familia 1 "
                         "bajo la familia 1, «Primera» (indice 0), no bajo «Segunda» (indice 1)",
                         "«Primera» (indice 0)", "1, no 0");
        QTest::newRow("por lugar, indices 10, 20, 30")
            << QList<int>{10, 20, 30} << QList<int>{2, 1, 1} << QList<int>{} << QString();
        QTest::newRow("por lugar, desde 0") << QList<int>{0, 1, 2} << QList<int>{1, 1, 1} << QList<int>{} << QString();
        QTest::newRow("indices 1, 2, 3") << QList<int>{1, 2, 3} << QList<int>{1, 0, 5} << QList<int>{7} << QString();
        QTest::newRow("un perdido que no es indice")
            << QList<int>{10, 20, 30} << QList<int>{1, 1, 1} << QList<int>{10, 7} << QString();
        QTest::newRow("indices sin leer") << QList<int>{} << QList<int>{1, 1, 1} << QList<int>{10, 20} << QString();
    }

    void familiaComoIndice()
    {
        QFETCH(QList<int>, indices);
        QFETCH(QList<int>, programas);
        QFETCH(QList<int>, inalcanzables);
        QFETCH(QString, motivo);
        const QStringList nombres = QStringList{"Primera", "Segunda", "Tercera", "Cuarta"}.mid(0, programas.size());
        const Revision r = Leida(nombres, indices, programas, inalcanzables);
        std::vector<Aviso> avisos(1, Aviso{Aviso::Clase::NombreEnBlanco, QStringLiteral("familias")});
        AnadirAvisoFamiliaComoIndice(r, avisos);
        QCOMPARE(avisos.size(), motivo.isEmpty() ? 1U : 2U); // after those there were
        if (motivo.isEmpty())
            return;
        const Aviso &a = avisos.back();
        QCOMPARE(a.clase, Aviso::Clase::FamiliaComoIndice);
        QCOMPARE(a.tabla, QStringLiteral("programas"));
        QCOMPARE(a.columna, QStringLiteral("familia"));
        QCOMPARE(a.motivo, motivo);
        QCOMPARE(a.texto, QStringLiteral("Familia guardada como indice: tabla programas, columna familia: ") + motivo);
    }

    // What the writer writes, QJsonDocument reads back as written.
    void json()
    {
        const QString raro = QStringLiteral(
            "\"comillas\" \\ \x1b[2J\r\n\t\u0085 ñ € \U0001F600 \u200b\u00ad\ufeff\u2028\u2029\u202e\U000E0001");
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
        // What acts unseen is escaped as the text report shows it; a pair for one past the
        // first plane.
        for (const char *escapado :
             {"\\u200b", "\\u00ad", "\\ufeff", "\\u2028", "\\u2029", "\\u202e", "\\udb40\\udc01"})
            QVERIFY2(salida.contains(escapado), escapado);
        QVERIFY(salida.contains("\xf0\x9f\x98\x80")); // a character that is seen, as it is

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
