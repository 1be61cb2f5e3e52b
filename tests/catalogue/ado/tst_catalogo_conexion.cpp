/*
 * Checks the catalogue connection from its text to its closing: which texts are accepted, what
 * path is read out of them, and how opening, querying and closing go on whole, cut and damaged
 * files. initTestCase copies a whole catalogue into a temporary folder once; later tests open that
 * copy or copy it again, and those that damage or re-date a file do so in a folder of their own.
 * The bad files are made by small functions of one signature, which a data table carries as
 * pointers beside the outcome expected. Expected warnings are announced before the call that gives
 * them, since QTest also fails a test whose announced message never comes.
 */
#include "CadenaConexion.h"
#include "CargaListas.h"
#include "Catalogos.h"
#include "Conexion.h"
#include "Diagnostico.h"
#include "Recordset.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTest>

// What is put at the catalogue's path, given the bytes of a whole catalogue.
using FicheroMalo = void (*)(const QString &ruta, const QByteArray &completo);
// QTest::addColumn and QFETCH store and check each cell by its Qt meta-type, so the pointer type
// has to be known there.
Q_DECLARE_METATYPE(FicheroMalo)

// The connection: its text, opening and closing, and the files it must refuse.
class TstCatalogoConexion : public QObject
{
    Q_OBJECT

    QTemporaryDir carpeta_;
    // Path of the shared copy, set once by initTestCase. Later tests only open it or copy it;
    // writing to it would change the input of the tests that follow.
    QString catalogo_;

    // Opening with WriteOnly empties a file already there. A short or failed write gives false,
    // while empty content passes because 0 bytes written equals its size. The file is closed on
    // return, so the path can be opened at once.
    static bool Escribir(const QString &ruta, const QByteArray &contenido)
    {
        QFile fichero(ruta);
        return fichero.open(QIODevice::WriteOnly) && fichero.write(contenido) == contenido.size();
    }

    // Gives an empty array when the file cannot be read; ficherosMalos checks for that first,
    // because cutting or damaging nothing would not make the file its row describes.
    static QByteArray Completo()
    {
        QFile fichero(CatalogoPrueba(QStringLiteral("completo")));
        return fichero.open(QIODevice::ReadOnly) ? fichero.readAll() : QByteArray();
    }

    // The fixed seed gives the same bytes on every run, so a failure can be repeated. The array
    // may start uninitialized because the loop writes each byte, with values from 0 to 255.
    static QByteArray Ruido(qsizetype bytes, quint32 semilla)
    {
        QRandomGenerator generador(semilla);
        QByteArray ruido(bytes, Qt::Uninitialized);
        for (char &c : ruido)
            c = char(generador.bounded(256));
        return ruido;
    }

    // Writes nothing, so the path stays free and Open meets a file that does not exist.
    static void Nada(const QString &, const QByteArray &) {}

    // The path exists but is a directory. mkdir makes only the last level, so the folder above it
    // must already be there.
    static void Carpeta(const QString &ruta, const QByteArray &) { QVERIFY(QDir().mkdir(ruta)); }

    static void Vacio(const QString &ruta, const QByteArray &) { QVERIFY(Escribir(ruta, QByteArray())); }

    static void Texto(const QString &ruta, const QByteArray &)
    {
        // One repetition is 15 + 18 = 33 bytes, so 500 make 16500, a little over four pages of
        // 4096. The text is therefore not refused merely for being shorter than a page.
        QVERIFY(Escribir(ruta, QByteArray("Familia;Precio\nContabilidad;1000\n").repeated(500)));
    }

    // 40960 bytes are ten whole pages of 4096, so the size is that of a plausible file and only
    // the content is wrong.
    static void SoloRuido(const QString &ruta, const QByteArray &) { QVERIFY(Escribir(ruta, Ruido(40960, 7))); }

    template <int Bytes>
    static void Truncado(const QString &ruta, const QByteArray &completo)
    {
        // left() returns everything when Bytes exceeds the size, so the catalogue must be longer
        // than the cut. Pages are 4096 bytes: 4096 keeps page 0 alone, 16384 keeps pages 0 to 3,
        // and 131072 keeps pages 0 to 31, which loses page 32, the definition of puestos.
        QVERIFY(Escribir(ruta, completo.left(Bytes)));
    }

    template <int Pagina>
    static void RuidoEnPagina(const QString &ruta, const QByteArray &completo)
    {
        // Exactly one page is exchanged for another of the same length, so the pages behind it
        // keep their offsets. For page 32 the noise starts at byte 32 * 4096 = 131072.
        QVERIFY(Escribir(ruta, QByteArray(completo).replace(qsizetype(Pagina) * 4096, 4096, Ruido(4096, 11))));
    }

    // The definition of puestos (page 32) claiming 256 columns, one more than Jet makes.
    static void ColumnasDeMas(const QString &ruta, const QByteArray &completo)
    {
        QByteArray bytes = completo;
        constexpr qsizetype NumeroDeColumnas = 32 * 4096 + 45; // Jet 4's place for it
        // The count takes two bytes, the low one first: 0 and then 1 read as 0 + 1 * 256 = 256.
        bytes[NumeroDeColumnas] = 0;
        bytes[NumeroDeColumnas + 1] = 1;
        QVERIFY(Escribir(ruta, bytes));
    }

private slots:
    // When a check fails here QTest runs none of the test functions, so none of them has to ask
    // whether catalogo_ is set.
    void initTestCase()
    {
        QVERIFY(carpeta_.isValid());
        catalogo_ = CopiarAlPrograma(carpeta_, QStringLiteral("completo"));
        QVERIFY(!catalogo_.isEmpty());
    }

    void cadena_data()
    {
        QTest::addColumn<QString>("antes"); // the text, "%1" standing for the path
        QTest::addColumn<bool>("abre");

        // The first five rows name the same provider and file with other capitals, blanks and an
        // extra key: keys and provider are matched without regard to case, and blanks around keys
        // and unquoted values do not count.
        QTest::newRow("la del programa") << "Provider = microsoft.jet.OLEDB.4.0;Data Source=%1" << true;
        QTest::newRow("sin blancos") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1" << true;
        QTest::newRow("mayusculas") << "PROVIDER=MICROSOFT.JET.OLEDB.4.0;DATA SOURCE=%1" << true;
        QTest::newRow("blancos alrededor") << "  provider  =  Microsoft.Jet.OLEDB.4.0  ;  data source =  %1  " << true;
        QTest::newRow("otra clave") << "Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=%1"
                                    << true;
        // Only Jet 4.0 is accepted as provider; another engine or another Jet version fails even
        // though the file named is good.
        QTest::newRow("otro proveedor") << "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%1" << false;
        QTest::newRow("jet 3.51") << "Provider=Microsoft.Jet.OLEDB.3.51;Data Source=%1" << false;
        QTest::newRow("sin proveedor") << "Data Source=%1" << false;
        QTest::newRow("sin origen") << "Provider=Microsoft.Jet.OLEDB.4.0" << false;
        QTest::newRow("origen vacio") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" << false;
        QTest::newRow("origen en blanco") << "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=   " << false;
        // A part with no '=' spoils the whole text, although provider and data source are both
        // present and valid.
        QTest::newRow("parte sin igual") << "Provider=Microsoft.Jet.OLEDB.4.0;basura;Data Source=%1" << false;
        QTest::newRow("vacia") << "" << false;
    }

    void cadena()
    {
        QFETCH(QString, antes);
        QFETCH(bool, abre);
        // QString::arg warns when the text has no place marker, so rows without a path are used as
        // they are.
        const QString texto = antes.contains(u"%1") ? antes.arg(catalogo_) : antes;
        Conexion conexion;
        conexion.EstablecerConnectionString(texto);
        // The text is kept exactly as given, also when Open is going to refuse it.
        QCOMPARE(conexion.ConnectionString(), texto);
        // Announced only for the rows that must fail, and before Open, which is where the warning
        // comes. A refusal without this warning fails the test as well.
        if (!abre)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^No se puede abrir la conexión")));
        QCOMPARE(conexion.Open(), abre);
        QCOMPARE(conexion.EstaAbierta(), abre);
    }

    // The data source runs to the end of the text: ';' and '=' belong to the path.
    void rutaConPuntoYComaEIgual()
    {
        QTemporaryDir otra;
        // The folder's own name looks like the end of the source followed by a second Provider
        // key. If the path stopped at the first ';' it would end in "a", which does not exist, and
        // Open would fail.
        const QString carpeta = otra.filePath(QStringLiteral("a;b=c; Provider=x"));
        QVERIFY(QDir().mkpath(carpeta));
        const QString ruta = RutaCatalogo(carpeta);
        QVERIFY(QFile::copy(catalogo_, ruta));
        Conexion conexion;
        conexion.EstablecerConnectionString(CadenaJet(ruta));
        QVERIFY(conexion.Open());
        QCOMPARE(Filas(conexion, QStringLiteral("SELECT * FROM familias"), {QStringLiteral("indice")})->size(), 4);
    }

    // A quoted value is read exactly, up to its closing quote.
    void origenEntrecomillado_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("origen"); // empty: the text fails

        const QString jet = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;");
        QTest::newRow("comillas dobles") << jet + "Data Source=\"/a;b\""
                                         << "/a;b";
        QTest::newRow("comillas simples") << jet + "Data Source='/a;b'"
                                          << "/a;b";
        // Blanks inside the quotes belong to the path and stay; those between the '=' and the
        // opening quote, and after the closing one, are dropped.
        QTest::newRow("blancos dentro") << jet + "Data Source = \" /a \" "
                                        << " /a ";
        // Inside quotes the same quote written twice stands for one, so "/a""b" gives /a"b. The
        // other kind of quote needs no doubling, as the next row shows.
        QTest::newRow("comilla doblada") << jet + "Data Source=\"/a\"\"b\""
                                         << "/a\"b";
        QTest::newRow("la otra comilla") << jet + "Data Source=\"/a'b\""
                                         << "/a'b";
        QTest::newRow("simple doblada") << jet + "Data Source='/a''b'"
                                        << "/a'b";
        // A quoted source ends at its closing quote, so further keys may follow it; an unquoted
        // one would take ";Mode=Read" as part of the path.
        QTest::newRow("más claves detrás") << jet + "Data Source=\"/a\";Mode=Read"
                                           << "/a";
        QTest::newRow("proveedor entrecomillado") << "Provider=\"Microsoft.Jet.OLEDB.4.0\";Data Source=/a"
                                                  << "/a";
        // The last three rows fail as a whole text: a quote never closed, characters other than
        // blanks or ';' after the closing quote, and a quoted source with nothing in it.
        QTest::newRow("sin cerrar") << jet + "Data Source=\"/a"
                                    << "";
        QTest::newRow("algo tras las comillas") << jet + "Data Source=\"/a\"b"
                                                << "";
        QTest::newRow("vacío entre comillas") << jet + "Data Source=\"\""
                                              << "";
    }

    void origenEntrecomillado()
    {
        QFETCH(QString, texto);
        QFETCH(QString, origen);
        // The text is only analysed, not opened, so paths such as /a;b need not exist.
        const auto cadena = AnalizarCadenaConexion(texto);
        // An empty origen can stand for failure in the table because an empty data source is
        // itself refused, so no valid row could expect one.
        QCOMPARE(bool(cadena), !origen.isEmpty());
        if (cadena)
            QCOMPARE(cadena->origenDatos, origen);
    }

    // The program's connection text opens exactly the file it names: a name that would
    // read back as another is quoted; any other is written as it is. Beside each file lies
    // the one a careless reading would name, with other families.
    void textoDelPrograma_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("engano"); // the other file, or nothing
        QTest::addColumn<bool>("entrecomillado");

        QTest::newRow("corriente") << "cat.mdb"
                                   << "" << false;
        // Written without quotes, the last blank would be trimmed and the text would name cat.mdb,
        // which is the other file placed beside it.
        QTest::newRow("blanco detrás") << "cat.mdb "
                                       << "cat.mdb" << true;
        QTest::newRow("punto y coma") << "a;Data Source=cat.mdb"
                                      << "" << true;
        QTest::newRow("comillas dobles") << "\"cat.mdb\""
                                         << "" << true;
        QTest::newRow("comillas simples") << "'cat.mdb'"
                                          << "" << true;
        // An '=' in the name reads back unchanged, so the text stays the plain one that CadenaJet
        // gives.
        QTest::newRow("igual") << "a=b.mdb"
                               << "" << false;
    }

    void textoDelPrograma()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, engano);
        QFETCH(bool, entrecomillado);
        QTemporaryDir otra;
        const QString ruta = otra.filePath(nombre);
        QVERIFY(QFile::copy(catalogo_, ruta));
        // The other file holds families 10, 20 and 30, so opening it by mistake shows in the list
        // of indices compared at the end, not just in whether Open succeeds.
        if (!engano.isEmpty())
            QVERIFY(QFile::copy(CatalogoPrueba(QStringLiteral("indices_10_20_30")), otra.filePath(engano)));
        const QString texto = TextoConexion(ruta);
        // Whether the path was quoted is seen by comparison with CadenaJet, which writes the path
        // as it is.
        QCOMPARE(texto == CadenaJet(ruta), !entrecomillado);
        QCOMPARE(AnalizarCadenaConexion(texto)->origenDatos, ruta);
        Conexion conexion;
        conexion.EstablecerConnectionString(texto);
        QVERIFY(conexion.Open());
        const auto indices =
            Filas(conexion, QStringLiteral("SELECT * FROM familias ORDER BY indice"), {QStringLiteral("indice")});
        QVERIFY(indices);
        QCOMPARE(*indices, QStringList({"1", "2", "3", "4"}));
    }

    void abrirYCerrarVariasVeces()
    {
        Conexion conexion;
        conexion.EstablecerConnectionString(CadenaJet(catalogo_));
        QVERIFY(!conexion.EstaAbierta());
        // Closing what was never opened is answered with false, as is closing a second time at the
        // end of each round.
        QVERIFY(!conexion.Close());
        for (int vez = 0; vez < 3; ++vez) {
            QVERIFY(conexion.Open());
            QVERIFY(conexion.EstaAbierta());
            // A second Open is refused but leaves the first one working: the query that follows
            // still reads the four years.
            QTest::ignoreMessage(QtWarningMsg, "La conexión ya está abierta");
            QVERIFY(!conexion.Open());
            QCOMPARE(Filas(conexion, QStringLiteral("SELECT * FROM anyos"), {QStringLiteral("anyo")})->size(), 4);
            QVERIFY(conexion.Close());
            QVERIFY(!conexion.EstaAbierta());
            QVERIFY(!conexion.Close());
        }
    }

    void consultaEnConexionCerrada()
    {
        Conexion conexion;
        conexion.EstablecerConnectionString(CadenaJet(catalogo_));
        Recordset rs;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("la conexión no está abierta")));
        QVERIFY(!rs.Open(QStringLiteral("SELECT * FROM familias"), conexion, adOpenForwardOnly, adLockReadOnly));
        // Eof has three answers: true, false, and no value when there is no open row set. A failed
        // Open must leave it with no value, not at an end that looks like an empty table.
        QVERIFY(!rs.Eof().has_value());
    }

    // Files that are not catalogues: Open fails, or (when the damage is further in) only
    // the queries that need the damaged part fail. Nothing crashes or hangs.
    // A reason past LargoMaximoMotivo characters keeps that many, a pair of surrogates
    // counted as one and never split, and says how many it lost.
    void motivoAcotado_data()
    {
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<QString>("acotado");
        const QString lleno(LargoMaximoMotivo, u'x');
        const QString marca = QStringLiteral("… (motivo cortado: %1 caracteres más)");
        const QString cara = QStringLiteral("\U0001F600");
        QTest::newRow("corto") << QStringLiteral("no existe la tabla «puestos»")
                               << QStringLiteral("no existe la tabla «puestos»");
        QTest::newRow("vacío") << QString() << QString();
        // A reason of exactly the limit passes whole and without the mark; the mark appears from
        // one character more, as the next row shows.
        QTest::newRow("justo") << lleno << lleno;
        QTest::newRow("uno más") << lleno + u'y' << lleno + marca.arg(1);
        QTest::newRow("mucho más") << lleno + QString(1 << 20, u'y') << lleno + marca.arg(1 << 20);
        const QString casi = lleno.first(LargoMaximoMotivo - 1);
        // One place is left and the pair fills it, though it takes two QChar units. Only the 'y'
        // is lost, so the mark says 1.
        QTest::newRow("par en el último sitio") << casi + cara + u'y' << casi + cara + marca.arg(1);
        // Two surrogate pairs are lost, four QChar units in all, and the mark counts them as 2.
        QTest::newRow("pares cortados") << lleno + cara + cara << lleno + marca.arg(2);
        QTest::newRow("solo pares") << cara.repeated(LargoMaximoMotivo + 3)
                                    << cara.repeated(LargoMaximoMotivo) + marca.arg(3);
    }

    void motivoAcotado()
    {
        QFETCH(QString, motivo);
        QFETCH(QString, acotado);
        QCOMPARE(MotivoAcotado(motivo), acotado);
    }

    void ficherosMalos_data()
    {
        QTest::addColumn<FicheroMalo>("fichero");
        QTest::addColumn<bool>("abre");
        QTest::addColumn<QStringList>("tablasLegibles");

        const QStringList ninguna;
        // The conversion gives each cell the exact pointer type of the column; for the templates
        // it also settles which instance is meant.
        QTest::newRow("no existe") << FicheroMalo(Nada) << false << ninguna;
        QTest::newRow("carpeta") << FicheroMalo(Carpeta) << false << ninguna;
        QTest::newRow("vacio") << FicheroMalo(Vacio) << false << ninguna;
        QTest::newRow("texto") << FicheroMalo(Texto) << false << ninguna;
        QTest::newRow("ruido") << FicheroMalo(SoloRuido) << false << ninguna;
        QTest::newRow("solo la cabecera") << FicheroMalo(Truncado<4096>) << false << ninguna;
        QTest::newRow("catalogo cortado") << FicheroMalo(Truncado<16384>) << false << ninguna;
        QTest::newRow("catalogo a medias") << FicheroMalo(Truncado<40960>) << false << ninguna;
        // Pages 0 to 31 are enough to open the file and read familias and anyos. The definition of
        // puestos is on page 32, the first page missing, and programas needs pages beyond the cut
        // too.
        QTest::newRow("cortado en puestos") << FicheroMalo(Truncado<131072>) << true
                                            << QStringList{QStringLiteral("familias"), QStringLiteral("anyos")};
        // The file keeps its full length here, so programas can still be read and only puestos
        // fails, at its query and not at Open.
        QTest::newRow("definicion de puestos danada")
            << FicheroMalo(RuidoEnPagina<32>) << true
            << QStringList{QStringLiteral("familias"), QStringLiteral("anyos"), QStringLiteral("programas")};
        QTest::newRow("cabecera danada") << FicheroMalo(RuidoEnPagina<0>) << false << ninguna;
        QTest::newRow("256 columnas en puestos")
            << FicheroMalo(ColumnasDeMas) << true
            << QStringList{QStringLiteral("familias"), QStringLiteral("anyos"), QStringLiteral("programas")};
    }

    // A table that claims more columns than Jet makes says so, rather than pass for an
    // answer no reader of ours sends.
    void demasiadasColumnas()
    {
        QTemporaryDir programa;
        const QString ruta = RutaCatalogo(programa.path());
        ColumnasDeMas(ruta, Completo());
        Conexion conexion;
        conexion.EstablecerConnectionString(CadenaJet(ruta));
        QVERIFY(conexion.Open());
        const QString motivo = QStringLiteral("la tabla «puestos» dice tener 256 columnas; Jet admite 255");
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("No se puede abrir SELECT * FROM puestos - ") + motivo));
        // No value means that the query failed; a table without rows would give an empty list
        // instead.
        QCOMPARE(Filas(conexion, QStringLiteral("SELECT * FROM puestos"), {}), std::nullopt);
        // Errors holds the bare reason, without the query text that the warning puts before it.
        QCOMPARE(conexion.Errors(), QStringList{motivo});
    }

    void ficherosMalos()
    {
        QFETCH(FicheroMalo, fichero);
        QFETCH(bool, abre);
        QFETCH(QStringList, tablasLegibles);

        QTemporaryDir programa;
        const QString ruta = RutaCatalogo(programa.path());
        const QByteArray completo = Completo();
        QVERIFY(!completo.isEmpty());
        fichero(ruta, completo);
        // A QVERIFY that fails inside the writer function returns only from that function, so the
        // test has to stop by itself.
        if (QTest::currentTestFailed())
            return;

        // The negative lookahead matches any warning that does not begin with "No se puede abrir",
        // so an unexpected complaint from any layer fails the test, while refusals by Open and by
        // queries are let through.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!No se puede abrir)")));
        Conexion conexion;
        conexion.EstablecerConnectionString(CadenaJet(ruta));
        QCOMPARE(conexion.Open(), abre);
        // The queries also run when Open failed, and must then all fail. puestos comes before
        // programas, so a query that fails on damage must not spoil the next one on the same
        // connection.
        for (const char *tabla : {"familias", "anyos", "puestos", "programas"}) {
            const QString nombre = QString::fromLatin1(tabla);
            const auto filas = Filas(conexion, QStringLiteral("SELECT * FROM ") + nombre, {});
            QVERIFY2(filas.has_value() == tablasLegibles.contains(nombre), tabla);
        }
        if (abre)
            QVERIFY(conexion.Close());
    }

    // Reading never writes: same bytes and same modification time after every kind of
    // use, and a file without write permission opens just the same.
    void ficheroIntacto()
    {
        QTemporaryDir programa;
        const QString ruta = CopiarAlPrograma(programa, QStringLiteral("tipos"));
        QVERIFY(!ruta.isEmpty());
        // Three days back, so that a write, which would set the time to now, cannot be missed.
        const QDateTime antigua = QDateTime::currentDateTimeUtc().addDays(-3);
        {
            QFile fichero(ruta);
            QVERIFY(fichero.open(QIODevice::ReadWrite));
            QVERIFY(fichero.setFileTime(antigua, QFileDevice::FileModificationTime));
        }
        // Comes after the time is set, since the file had to be opened for writing to do that.
        QVERIFY(QFile::setPermissions(ruta, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // Gives an empty array when the file cannot be read; the check on antes keeps two failed
        // reads from passing as equal.
        auto huella = [&] {
            QFile fichero(ruta);
            return fichero.open(QIODevice::ReadOnly)
                       ? QCryptographicHash::hash(fichero.readAll(), QCryptographicHash::Sha256)
                       : QByteArray();
        };
        const QByteArray antes = huella();
        QVERIFY(!antes.isEmpty());

        for (int vez = 0; vez < 2; ++vez) {
            Conexion conexion;
            conexion.EstablecerConnectionString(CadenaJet(ruta));
            QVERIFY(conexion.Open());
            for (const char *consulta : {"SELECT * FROM familias", "SELECT * FROM anyos ORDER BY coeficiente",
                                         "SELECT * FROM puestos WHERE puestos=200", "SELECT * FROM programas"}) {
                Recordset rs;
                QVERIFY(rs.Open(QString::fromLatin1(consulta), conexion, adOpenForwardOnly, adLockReadOnly));
                // Comparing with false ends the loop both at the last row and when Eof has no
                // value.
                while (rs.Eof() == false)
                    QVERIFY(rs.MoveNext());
                QVERIFY(rs.Close());
            }
            // A query that fails is one of the uses that must leave the file as it was.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no existe la tabla")));
            QVERIFY(!Filas(conexion, QStringLiteral("SELECT * FROM nada"), {}));
            QVERIFY(conexion.Close());
        }

        QCOMPARE(huella(), antes);
        QCOMPARE(QFileInfo(ruta).lastModified().toUTC(), antigua);
    }
};

// Builds a QCoreApplication, not a graphical one, so these tests run without a display.
QTEST_GUILESS_MAIN(TstCatalogoConexion)
#include "tst_catalogo_conexion.moc"
