// The one walk of every program against the family changes it stands for: on every
// catalogue of the suite, the list of family n from the walk is, row for row, what the
// programs query of family n gives the window.

#include "CargaListas.h"
#include "Catalogos.h"
#include "RecorridoProgramas.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTest>

namespace {

// Flattens a list into text, so that one QCOMPARE covers its state, rows and omissions, and a
// mismatch prints both sides. A field left out here is a field the walk's test does not compare.
QString Describir(const ListaLeida &l)
{
    QStringList partes{QStringLiteral("tabla=%1 abierta=%2 fallo=%3 leidas=%4 llena=%5 sinDetalle=%6")
                           .arg(l.tabla)
                           .arg(l.abierta)
                           .arg(l.fallo)
                           .arg(l.filasLeidas)
                           .arg(l.llena)
                           .arg(l.omitidasSinDetalle)};
    // Text and value are paired by position, so `valores` needs an entry for each k below
    // Cantidad(). Seventeen significant digits keep unequal finite doubles apart.
    for (qsizetype k = 0; k < l.Cantidad(); ++k)
        partes << QStringLiteral("%1 = %2").arg(l.Texto(k)).arg(l.valores[std::size_t(k)], 0, 'g', 17);
    for (const Omision &o : l.omitidas) {
        QString claves;
        // A key whose value gives no text shows as ∅, which keeps it distinct from an empty one.
        for (const ClaveFila &c : o.claves)
            claves += c.columna + u'=' + c.valor.Texto(QLocale::c()).value_or(QStringLiteral("∅")) + u' ';
        // The last three go in a single arg call, so a "%1" inside a key or a reason is not taken
        // for a placeholder.
        partes
            << QStringLiteral("omitida %1 fila %2 %3%4: %5").arg(o.tabla).arg(o.fila).arg(claves, o.columna, o.motivo);
    }
    return partes.join(u'\n');
}

} // namespace

class TstRecorridoProgramas : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("precios.catalogo.warning=false")); }

    void programasDeUnaVez_data()
    {
        QTest::addColumn<QString>("fichero");
        const QDir carpeta(QStringLiteral(PRECIOS_CATALOGOS_PRUEBA));
        const QStringList catalogos = carpeta.entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name);
        // Without this, a wrong or empty folder would give no rows, and the comparison would pass
        // over nothing.
        QVERIFY(catalogos.size() >= 10);
        for (const QString &nombre : catalogos)
            QTest::newRow(qPrintable(nombre)) << carpeta.filePath(nombre);
    }

    void programasDeUnaVez()
    {
        QFETCH(QString, fichero);
        const QLocale es(QLocale::Spanish, QLocale::Spain);
        Conexion conexion;
        conexion.EstablecerConnectionString(CadenaJet(fichero));
        const ProgramasLeidos todos = LeerTodosLosProgramas(conexion, es);
        // Each of them reads to its end with a numeric `familia`.
        QVERIFY(todos.completa);
        QVERIFY(todos.fallo.isEmpty());
        // Every family number the walk met, and the numbers around them that it did not.
        std::vector<int> numeros{1, 2, 3};
        // The neighbours test the edges of each group: families 2 and 5 add 1, 2, 3 and 4, 5, 6 to
        // the starting 1, 2, 3.
        for (const auto &[numero, grupo] : todos.porFamilia)
            numeros.insert(numeros.end(), {numero - 1, numero, numero + 1});
        // std::unique drops only adjacent repeats, so the sort has to come first.
        std::sort(numeros.begin(), numeros.end());
        numeros.erase(std::unique(numeros.begin(), numeros.end()), numeros.end());
        for (const int numero : numeros) {
            // A neighbour can fall out of range, as 0 does beside family 1; such numbers are not
            // queried.
            if (numero < 1 || numero > MaximoEntradas)
                continue;
            const ListaLeida consulta = LeerProgramasDeFamilia(conexion, numero, es);
            // A number the walk did not meet has no group, yet its query still opens the table and
            // finds no rows. This stands for that result.
            ListaLeida vacia;
            vacia.tabla = QStringLiteral("programas");
            vacia.abierta = true;
            const auto grupo = todos.porFamilia.find(numero);
            const ListaLeida &deUnaVez = grupo == todos.porFamilia.end() ? vacia : grupo->second.lista;
            QCOMPARE(Describir(deUnaVez), Describir(consulta));
        }
    }

    // The family number a `familia` stands for: a whole number, compared exactly.
    void numeroDeFamilia_data()
    {
        QTest::addColumn<ValorCampo>("valor");
        QTest::addColumn<qint64>("numero"); // -1: none
        QTest::newRow("entero") << ValorCampo(std::int32_t(7)) << qint64(7);
        QTest::newRow("doble entero") << ValorCampo(2.0) << qint64(2);
        QTest::newRow("doble con decimales") << ValorCampo(2.5) << qint64(-1);
        // Moneda counts ten-thousandths: 30000 is exactly 3, while 30001 is 3.0001 and so no
        // family.
        QTest::newRow("moneda entera") << ValorCampo(ValorCampo::Moneda{30000}) << qint64(3);
        QTest::newRow("moneda con decimales") << ValorCampo(ValorCampo::Moneda{30001}) << qint64(-1);
        // The last member is the scale: 400 with two decimals is 4, and 401 is 4.01.
        QTest::newRow("decimal 4,00") << ValorCampo(ValorCampo::Decimal{0, 400, false, 2}) << qint64(4);
        QTest::newRow("decimal 4,01") << ValorCampo(ValorCampo::Decimal{0, 401, false, 2}) << qint64(-1);
        // Neither a boolean nor a text is converted, even where it looks like 1.
        QTest::newRow("verdadero") << ValorCampo(true) << qint64(-1);
        QTest::newRow("nulo") << ValorCampo() << qint64(-1);
        QTest::newRow("texto") << ValorCampo(QStringLiteral("1")) << qint64(-1);
    }

    void numeroDeFamilia()
    {
        QFETCH(ValorCampo, valor);
        QFETCH(qint64, numero);
        QCOMPARE(NumeroDeFamilia(valor).value_or(-1), numero);
    }
};

// Runs the slots without a GUI application. The .moc is included below because the Q_OBJECT class
// is defined in this .cpp.
QTEST_GUILESS_MAIN(TstRecorridoProgramas)
#include "tst_recorrido_programas.moc"
