#include "CatalogoGenerado.h"
#include "Catalogos.h"
#include "Consulta.h"
#include "CatalogoMdb.h"

#include <QDir>
#include <QTest>

#include <functional>
#include <vector>

// generar-catalogo's catalogues as the reader process would read them: the table holds the
// other table's rows in order, as many times as asked, and every other table reads as in
// grande; what it refuses leaves no file behind.
class TstGenerarCatalogo : public QObject
{
    Q_OBJECT

    // The one place that speaks the reader's interface: a query's rows read in this process
    // through AbrirCatalogoMdb, CatalogoAbierto::Abrir and CursorCatalogo::Leer, handed to
    // `bloque` some rows at a time (row after row, `columnas` values each), so that millions
    // of rows never sit in memory at once.
    static bool Recorrer(const QString &ruta, const QString &texto, QStringList &columnas,
                         const std::function<void(const std::vector<ValorCampo> &)> &bloque, QString &motivo)
    {
        const auto consulta = AnalizarConsulta(texto);
        if (!consulta) {
            motivo = consulta.Motivo();
            return false;
        }
        const auto lector = AbrirCatalogoMdb(ruta);
        if (!lector) {
            motivo = lector.Motivo();
            return false;
        }
        auto cursor = (*lector)->Abrir(*consulta);
        if (!cursor) {
            motivo = cursor.Motivo();
            return false;
        }
        columnas.clear();
        for (const ColumnaResultado &columna : (*cursor)->Columnas())
            columnas << columna.nombre;
        for (LoteFilas lote; !lote.fin;) {
            if (auto leido = (*cursor)->Leer(65536, lote); !leido) {
                motivo = leido.Motivo();
                return false;
            }
            bloque(lote.valores);
        }
        return true;
    }

    static QString TodasDe(const QString &tabla) { return QStringLiteral("SELECT * FROM ") + tabla; }

    // The generator's exit status, or -1 when it did not end by itself.
    static int Estado(const QStringList &argumentos)
    {
        QProcess generador;
        generador.start(QStringLiteral(PRECIOS_GENERADOR), argumentos);
        const bool terminado = generador.waitForFinished(60000) && generador.exitStatus() == QProcess::NormalExit;
        return terminado ? generador.exitCode() : -1;
    }

private slots:
    // The catalogue the loader leaves out every seat row of, as other tests get it.
    void sinPuestos()
    {
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        const QString ruta = CatalogoSinPuestos(carpeta, 2);
        QVERIFY(!ruta.isEmpty());
        QString motivo;
        QStringList columnas;
        std::size_t filas = 0;
        auto contar = [&](const std::vector<ValorCampo> &v) { filas += v.size() / std::size_t(columnas.size()); };
        QVERIFY2(Recorrer(ruta, QStringLiteral("SELECT * FROM puestos"), columnas, contar, motivo), qPrintable(motivo));
        QCOMPARE(filas, std::size_t(2 * 240010));
        QVERIFY(!columnas.contains(QStringLiteral("puestos"), Qt::CaseInsensitive));
        QVERIFY(!columnas.contains(QStringLiteral("coeficiente"), Qt::CaseInsensitive));
        filas = 0;
        QVERIFY2(Recorrer(ruta, QStringLiteral("SELECT * FROM anyos ORDER BY anyo"), columnas, contar, motivo),
                 qPrintable(motivo));
        QCOMPARE(filas, std::size_t(40000));
    }

    void filasRepetidas_data()
    {
        QTest::addColumn<QString>("tabla");
        QTest::addColumn<QString>("filasDe");
        QTest::addColumn<int>("copias");
        // Past 32736 pages: the usage map lists a second bitmap page.
        QTest::newRow("diez veces, en dos páginas de bits")
            << QStringLiteral("puestos") << QStringLiteral("programas") << 10;
        QTest::newRow("familias con los años tres veces") << QStringLiteral("familias") << QStringLiteral("anyos") << 3;
    }

    void filasRepetidas()
    {
        QFETCH(QString, tabla);
        QFETCH(QString, filasDe);
        QFETCH(int, copias);
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        const QString ruta = CatalogoGenerado(carpeta, {QStringLiteral("--tabla"), tabla, QStringLiteral("--filas-de"),
                                                        filasDe, QStringLiteral("--copias"), QString::number(copias)});
        QVERIFY(!ruta.isEmpty());

        QString motivo;
        QStringList columnasFuente;
        std::vector<ValorCampo> fuente;
        QVERIFY2(Recorrer(
                     ruta, TodasDe(filasDe), columnasFuente,
                     [&](const std::vector<ValorCampo> &v) { fuente.insert(fuente.end(), v.begin(), v.end()); },
                     motivo),
                 qPrintable(motivo));
        QVERIFY(!fuente.empty());
        QStringList columnas;
        std::size_t leidos = 0;
        std::size_t distintos = 0;
        QVERIFY2(Recorrer(
                     ruta, TodasDe(tabla), columnas,
                     [&](const std::vector<ValorCampo> &v) {
                         for (const ValorCampo &valor : v)
                             distintos += !(valor == fuente[leidos++ % fuente.size()]);
                     },
                     motivo),
                 qPrintable(motivo));
        QCOMPARE(columnas, columnasFuente);
        QCOMPARE(leidos, std::size_t(copias) * fuente.size());
        QCOMPARE(distintos, std::size_t(0));

        // The other tables, filasDe included, are grande's.
        const struct
        {
            const char *tabla;
            const char *consulta;
            std::size_t filas;
        } grande[] = {{"familias", "SELECT * FROM familias", 3},
                      {"anyos", "SELECT * FROM anyos ORDER BY anyo", 40000},
                      {"puestos", "SELECT * FROM puestos", 40000},
                      {"programas", "SELECT * FROM programas", 240010}};
        for (const auto &otra : grande) {
            if (tabla == QLatin1String(otra.tabla))
                continue;
            QStringList suyas;
            std::size_t filas = 0;
            QVERIFY2(Recorrer(
                         ruta, QString::fromLatin1(otra.consulta), suyas,
                         [&](const std::vector<ValorCampo> &v) { filas += v.size() / std::size_t(suyas.size()); },
                         motivo),
                     qPrintable(motivo));
            QCOMPARE(filas, otra.filas);
        }
    }

    void rechaza_data()
    {
        QTest::addColumn<QStringList>("argumentos"); // %1: the test's folder
        QTest::addColumn<int>("estado");
        const QString grande = CatalogoPrueba(QStringLiteral("grande"));
        const QString destino = QStringLiteral("%1/destino.mdb");
        QTest::newRow("sin tabla puestos")
            << QStringList{CatalogoPrueba(QStringLiteral("sin_tabla_puestos")), destino} << 1;
        QTest::newRow("origen que no es un catálogo") << QStringList{QStringLiteral("%1/texto.mdb"), destino} << 1;
        QTest::newRow("origen que no existe") << QStringList{QStringLiteral("%1/no.mdb"), destino} << 1;
        QTest::newRow("destino en una carpeta que no existe")
            << QStringList{grande, QStringLiteral("%1/no/destino.mdb")} << 1;
        QTest::newRow("cero copias") << QStringList{grande, destino, QStringLiteral("--copias"), QStringLiteral("0")}
                                     << 2;
        QTest::newRow("copias que no son un número")
            << QStringList{grande, destino, QStringLiteral("--copias"), QStringLiteral("dos")} << 2;
        QTest::newRow("sin destino") << QStringList{grande} << 2;
        QTest::newRow("opción desconocida") << QStringList{grande, destino, QStringLiteral("--veces")} << 2;
    }

    void rechaza()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(int, estado);
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        QFile texto(carpeta.filePath(QStringLiteral("texto.mdb")));
        QVERIFY(texto.open(QIODevice::WriteOnly));
        QVERIFY(texto.write(QByteArray(3 * qsizetype(4096), 'x')) == 3 * qsizetype(4096));
        texto.close();
        for (QString &argumento : argumentos)
            argumento.replace(QStringLiteral("%1"), carpeta.path());
        QCOMPARE(Estado(argumentos), estado);
        QCOMPARE(QDir(carpeta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("texto.mdb")});
    }
};

QTEST_GUILESS_MAIN(TstGenerarCatalogo)
#include "tst_generar_catalogo.moc"
