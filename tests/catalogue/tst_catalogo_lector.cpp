/*
 * Reads catalogues through a child reader process and checks both what arrives and how failures
 * end. Expected values come from opening the same file with libmdb in this process, or from
 * encoding a frame and decoding it again in memory. Faults come from a second reader program,
 * which learns what to do from the PRECIOS_AVERIA environment variable, so that must be set before
 * the connection starts its reader. The tests share one catalogue copy, made once before them, and
 * after each row the variable is cleared and no child process may remain.
 */
#include "Catalogos.h"
#include "Conexion.h"
#include "LectorMdb.h"
#include "LimitesLector.h"
#include "ProtocoloLector.h"
#include "Recordset.h"
#include "RutaLector.h"

#include <QStandardPaths>
#include <QTest>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <sys/wait.h>

// The catalogue read in its own process: values cross the pipe exactly, and a reader that
// crashes, hangs, eats memory or talks nonsense fails only the step it spoils.
class TstCatalogoLector : public QObject
{
    Q_OBJECT

    QLocale localeAnterior_;
    // Holds the catalogue copy for as long as the test object lives. otroPrograma also takes from
    // it a path where no program exists.
    QTemporaryDir carpeta_;
    // Set by initTestCase, which runs before the data functions, so otroPrograma_data can already
    // use it as a file that is no program.
    QString catalogo_;

    // Passed to Conexion in place of the default reader. With PRECIOS_AVERIA unset it reads like a
    // normal one, which the end of averias relies on.
    static QString Averiado() { return CarpetaPrograma() + QStringLiteral("/lector_averiado"); }

    // Neither a running child nor a zombie: this test starts no process but readers.
    static bool SinHijos()
    {
        // Cleared first, so an ECHILD seen afterwards comes from this waitpid. The call gives 0
        // while a child runs and its pid if it is a zombie, and both count as children left. A
        // zombie is reaped by the asking, so a second call would no longer see it.
        errno = 0;
        return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
    }

    // Same alternative and same bits: a NaN equals itself, -0 differs from 0.
    static bool Identicos(const ValorCampo &a, const ValorCampo &b)
    {
        const auto &va = a.Contenido();
        const auto &vb = b.Contenido();
        // An int16 7 and an int32 7 differ here. Once the indexes match, get_if on vb cannot be
        // null below, which is why it is dereferenced without a check.
        if (va.index() != vb.index())
            return false;
        if (const auto *x = std::get_if<double>(&va))
            return std::memcmp(x, std::get_if<double>(&vb), sizeof *x) == 0;
        if (const auto *x = std::get_if<float>(&va))
            return std::memcmp(x, std::get_if<float>(&vb), sizeof *x) == 0;
        // A date is compared by the bits of its day count, a floating-point number like the ones
        // above.
        if (const auto *x = std::get_if<ValorCampo::FechaHora>(&va))
            return std::memcmp(&x->dias, &std::get_if<ValorCampo::FechaHora>(&vb)->dias, sizeof x->dias) == 0;
        // What is left (null, booleans, integers, currency, decimals, text) has no NaN or signed
        // zero to tell apart, so plain equality will do.
        return a == b;
    }

    // Strips the length header from a frame: LeerRespuesta and LeerConsulta take the payload
    // alone.
    static QByteArray Carga(const QByteArray &trama) { return trama.mid(qsizetype(ProtocoloLector::Cabecera)); }

private slots:
    void initTestCase()
    {
        // The default locale belongs to the whole process, so it is kept here for cleanupTestCase
        // to put back. The tests run with a decimal comma as the default.
        localeAnterior_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        QVERIFY(carpeta_.isValid());
        catalogo_ = CopiarAlPrograma(carpeta_, QStringLiteral("completo"));
        QVERIFY(!catalogo_.isEmpty());
        // Checked up front: a program not built fails here, and not later as a reader that would
        // not start, which otroPrograma expects as a proper result.
        QVERIFY(QFileInfo(RutaLector()).isExecutable());
        QVERIFY(QFileInfo(Averiado()).isExecutable());
    }

    void cleanupTestCase() { QLocale::setDefault(localeAnterior_); }

    void cleanup()
    {
        // Runs even when averias stops at a failed check before its own qunsetenv; otherwise the
        // next row's reader would inherit the fault.
        qunsetenv("PRECIOS_AVERIA");
        // The test function's connections are destroyed by now, so a child found here outlived its
        // connection.
        QVERIFY(SinHijos());
    }

    // Every value of every table, through the reader process, exactly as libmdb gives it
    // in this process: same type, same bits.
    void mismosValores_data()
    {
        QTest::addColumn<QString>("catalogo");
        QTest::addColumn<QString>("consulta");
        // Three catalogues by five queries, 15 rows, named like "tipos: SELECT * FROM anyos".
        for (const char *catalogo : {"tipos", "nulos", "completo_2003"})
            for (const char *consulta : {"SELECT * FROM familias ORDER BY indice", "SELECT * FROM anyos",
                                         "SELECT * FROM puestos", "SELECT * FROM programas WHERE familia=1",
                                         "SELECT * FROM programas"})
                QTest::addRow("%s: %s", catalogo, consulta) << catalogo << consulta;
    }

    void mismosValores()
    {
        QFETCH(QString, catalogo);
        QFETCH(QString, consulta);
        const QString ruta = CatalogoPrueba(catalogo);
        QString motivo;
        const auto directo = AbrirLectorMdb(ruta, motivo);
        QVERIFY2(directo, qPrintable(motivo));
        // The direct reader takes a parsed query, while the Recordset below gets the same text and
        // has it parsed on its own path.
        const auto analizada = AnalizarConsulta(consulta, motivo);
        QVERIFY(analizada);
        const auto esperado = directo->Ejecutar(*analizada, motivo);
        QVERIFY2(esperado, qPrintable(motivo));
        // With no rows the loop below would compare nothing and the test would pass.
        QVERIFY(esperado->Filas() > 0);

        Conexion conexion;
        conexion.EstablecerConnectionString(CadenaJet(ruta));
        QVERIFY(conexion.Open());
        Recordset rs;
        QVERIFY(rs.Open(consulta, conexion, adOpenForwardOnly, adLockReadOnly));
        for (std::size_t fila = 0; fila < esperado->Filas(); ++fila) {
            QCOMPARE(rs.Eof(), false);
            for (std::size_t c = 0; c < esperado->columnas.size(); ++c) {
                // Looked up by name, so the column names must cross the pipe intact too.
                const auto valor = rs.Fields(esperado->columnas[c].nombre);
                QVERIFY(valor);
                QVERIFY2(Identicos(*valor, esperado->Valor(fila, c)),
                         qPrintable(QStringLiteral("fila %1, columna %2").arg(fila).arg(esperado->columnas[c].nombre)));
            }
            // Moving off the last row also succeeds; it is the Eof check after the loop that shows
            // no extra row came.
            QVERIFY(rs.MoveNext());
        }
        QCOMPARE(rs.Eof(), true);
        QVERIFY(conexion.Close());
    }

    // The values no catalogue of ours holds, encoded and decoded as the pipe carries them.
    void codificacion()
    {
        using V = ValorCampo::Valor;
        // NaNs with bits of their own below the exponent: one rebuilt as a generic NaN would still
        // be a NaN, but Identicos would tell it apart.
        const double nanConCarga = std::bit_cast<double>(std::uint64_t(0x7ff4'0000'dead'beefULL));
        const float nanCorto = std::bit_cast<float>(std::uint32_t(0xffc0'1234U));
        // Mostly the edges of each type. 0.1 + 0.2 is not the double nearest 0.3, so rounding on
        // the way would show. The texts end at ÿ, the last Latin-1 character, then go past it with
        // Ā, a character outside the BMP, a lone surrogate and an embedded null; the last one is
        // longer than a 16-bit count can hold.
        const std::vector<ValorCampo> valores = {
            ValorCampo(),
            ValorCampo(V(true)), ValorCampo(V(false)),
            ValorCampo(V(std::uint8_t(255))),
            ValorCampo(V(std::int16_t(-32768))),
            ValorCampo(V(std::numeric_limits<std::int32_t>::min())),
            ValorCampo(V(nanCorto)), ValorCampo(V(-0.0f)),
            ValorCampo(V(nanConCarga)), ValorCampo(V(-0.0)),
            ValorCampo(V(std::numeric_limits<double>::denorm_min())),
            ValorCampo(V(-std::numeric_limits<double>::infinity())),
            ValorCampo(V(0.1 + 0.2)),
            ValorCampo(V(ValorCampo::Moneda{std::numeric_limits<std::int64_t>::min()})),
            ValorCampo(V(ValorCampo::Decimal{~std::uint64_t(0), ~std::uint64_t(0), true, 28})),
            ValorCampo(V(ValorCampo::Decimal{0, 0, true, 4})),
            ValorCampo(V(ValorCampo::FechaHora{-657434.999})),
            ValorCampo(V(QString())),
            ValorCampo(V(QStringLiteral("Nóminas ÿ"))),
            ValorCampo(V(QStringLiteral("€ 𝄞 Ā"))),
            ValorCampo(V(QString(QChar(0xd800)) + QChar(0) + QStringLiteral("x"))),
            ValorCampo(V(QString(70000, u'ñ'))),
        };
        // Values are stored row by row, so row f has its value at 2f and a 7 at 2f + 1. The 7 is a
        // sentinel: a value decoded with the wrong number of bytes would spoil the one after it.
        // One column name is outside Latin-1 and the other is empty.
        Resultado resultado;
        resultado.columnas = {{QStringLiteral("Año €"), TipoColumna::Text}, {QString(), TipoColumna::Otro}};
        for (const auto &valor : valores) {
            resultado.valores.push_back(valor);
            resultado.valores.push_back(ValorCampo(V(std::int32_t(7))));
        }
        const auto respuesta = ProtocoloLector::LeerRespuesta(Carga(ProtocoloLector::TramaResultado(resultado)));
        QVERIFY(respuesta && respuesta->datos);
        const Resultado &leido = *respuesta->datos;
        QCOMPARE(leido.columnas.size(), resultado.columnas.size());
        for (std::size_t c = 0; c < leido.columnas.size(); ++c) {
            QCOMPARE(leido.columnas[c].nombre, resultado.columnas[c].nombre);
            QCOMPARE(leido.columnas[c].tipo, resultado.columnas[c].tipo);
        }
        QCOMPARE(leido.valores.size(), resultado.valores.size());
        for (std::size_t i = 0; i < leido.valores.size(); ++i)
            QVERIFY2(Identicos(leido.valores[i], resultado.valores[i]), qPrintable(QString::number(i)));

        const QString motivo = QStringLiteral("no existe la tabla «Años €»");
        const auto fallo = ProtocoloLector::LeerRespuesta(Carga(ProtocoloLector::TramaFallo(motivo)));
        QVERIFY(fallo && fallo->clase == ProtocoloLector::Respuesta::Clase::Fallo);
        QCOMPARE(fallo->motivo, motivo);

        // The filter's value needs more than 32 bits: cut to its low 32, -(2^40) would come back
        // as 0.
        Consulta consulta{QStringLiteral("prógramas"), Consulta::Filtro{QStringLiteral("familia"), -(std::int64_t(1) << 40)},
                          QStringLiteral("precio")};
        const auto devuelta = ProtocoloLector::LeerConsulta(Carga(ProtocoloLector::TramaConsulta(consulta)));
        QVERIFY(devuelta);
        QCOMPARE(devuelta->tabla, consulta.tabla);
        QCOMPARE(devuelta->filtro->columna, consulta.filtro->columna);
        QCOMPARE(devuelta->filtro->valor, consulta.filtro->valor);
        QCOMPARE(devuelta->orden, consulta.orden);
    }

    // An answer cut short anywhere is refused, never read past its end.
    void respuestaCortada()
    {
        Resultado resultado;
        resultado.columnas = {{QStringLiteral("nombre"), TipoColumna::Text}, {QStringLiteral("precio"), TipoColumna::Decimal}};
        resultado.valores = {ValorCampo(ValorCampo::Valor(QStringLiteral("Contabilidad €"))),
                             ValorCampo(ValorCampo::Valor(ValorCampo::Decimal{0, 12345, false, 2}))};
        const QByteArray carga = Carga(ProtocoloLector::TramaResultado(resultado));
        // The whole payload must be accepted first, or the refusals below would prove nothing
        // about the cut.
        QVERIFY(ProtocoloLector::LeerRespuesta(carga));
        // From the empty payload to one byte short of the whole.
        for (qsizetype largo = 0; largo < carga.size(); ++largo)
            QVERIFY2(!ProtocoloLector::LeerRespuesta(carga.left(largo)), qPrintable(QString::number(largo)));
        // A byte too many is refused as well: a payload has to be used up exactly.
        QVERIFY(!ProtocoloLector::LeerRespuesta(carga + '\0'));
    }

    // Each fault fails its step with the reason, closes the connection, leaves no process,
    // and the next Open starts a fresh reader that reads.
    void averias_data()
    {
        QTest::addColumn<QString>("paso");
        QTest::addColumn<QString>("averia");
        // It goes into a regular expression unescaped, so literal parentheses are escaped in the
        // row itself, as in "sin memoria".
        QTest::addColumn<QString>("motivo");           // a pattern
        // Empty when the reason is the same in both builds.
        QTest::addColumn<QString>("motivoSanitizado"); // when built with AddressSanitizer

        // Signal 11 is a segmentation fault and 6 an abort. AddressSanitizer catches the first and
        // exits with code 1 instead, hence the other reason.
        const QString senal = QStringLiteral("el lector terminó con la señal %1");
        const QString asan = QStringLiteral("el lector terminó con el código 1");
        QTest::newRow("violación al abrir") << "abrir" << "violacion" << senal.arg(11) << asan;
        QTest::newRow("salida al abrir") << "abrir" << "salir" << "el lector terminó con el código 3" << "";
        QTest::newRow("aborto en la consulta") << "programas" << "abortar" << senal.arg(6) << "";
        QTest::newRow("violación en la consulta") << "programas" << "violacion" << senal.arg(11) << asan;
        QTest::newRow("sin memoria") << "programas" << "memoria"
                                     << "el lector se quedó sin memoria \\(límite de 1024 MiB\\)" << asan;
        QTest::newRow("respuesta cortada") << "programas" << "cortar" << "el lector terminó con el código 0" << "";
        QTest::newRow("respuesta ilegible") << "programas" << "basura" << "el lector respondió algo ilegible" << "";
        // The slow row: it lasts as long as the connection waits for an answer.
        QTest::newRow("sin respuesta") << "programas" << "colgarse" << "el lector no respondió en 10 s" << "";
    }

    void averias()
    {
        QFETCH(QString, paso);
        QFETCH(QString, averia);
        QFETCH(QString, motivo);
        QFETCH(QString, motivoSanitizado);
        if (LectorConSanitizador && !motivoSanitizado.isEmpty())
            motivo = motivoSanitizado;
        // Step and fault joined, as in "programas:cortar". The reader inherits the environment
        // when it starts, so this comes before Open.
        qputenv("PRECIOS_AVERIA", (paso + u':' + averia).toUtf8());

        const QString programas = QStringLiteral("SELECT * FROM programas");
        Conexion conexion(Averiado());
        conexion.EstablecerConnectionString(CadenaJet(catalogo_));
        if (paso == u"abrir") {
            // Registered before the call that warns. An expected message that never arrives fails
            // the test, so this checks the reason as well as silencing it.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^No se puede abrir la conexión: ") + motivo));
            QVERIFY(!conexion.Open());
        } else {
            QVERIFY(conexion.Open());
            // A query before the faulty one works, so the fault spoils its own step and not the
            // connection from the start.
            QCOMPARE(Filas(conexion, QStringLiteral("SELECT * FROM familias"), {QStringLiteral("nombre")})->size(), 4);
            // The query is escaped because its * would be an operator in the pattern; motivo is a
            // pattern already.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^No se puede abrir ") + QRegularExpression::escape(programas) + QStringLiteral(" - ") + motivo));
            QVERIFY(!Filas(conexion, programas, {}));
            // The connection closed itself on the fault. A further query fails for that reason and
            // does not start another reader behind the caller's back.
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("la conexión no está abierta$")));
            QVERIFY(!Filas(conexion, QStringLiteral("SELECT * FROM familias"), {}));
            // False because the fault has already left nothing open to close.
            QVERIFY(!conexion.Close());
        }
        QVERIFY(!conexion.EstaAbierta());
        // Asked while the connection object still exists: the failure itself must have reaped the
        // reader, without waiting for the destructor.
        QVERIFY(SinHijos());

        // The same object and the same program read all 7 rows once the variable is gone, so
        // nothing of the failure stays in the connection.
        qunsetenv("PRECIOS_AVERIA");
        QVERIFY(conexion.Open());
        QCOMPARE(Filas(conexion, programas, {QStringLiteral("programa")})->size(), 7);
        QVERIFY(conexion.Close());

        // The ordinary reader on the same copy shows that the catalogue is still whole after the
        // fault.
        Conexion real;
        real.EstablecerConnectionString(CadenaJet(catalogo_));
        QVERIFY(real.Open());
        QCOMPARE(Filas(real, programas, {QStringLiteral("programa")})->size(), 7);
        QVERIFY(real.Close());
    }

    // A reader's program that is missing, or that is not a reader at all.
    void otroPrograma_data()
    {
        QTest::addColumn<QString>("programa");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("no existe") << carpeta_.filePath(QStringLiteral("precios-lector"))
                                   << "no se puede iniciar el lector «.*»: ";
        // Existing but not executable, it fails at the start like a missing file. The path is
        // matched loosely, since it changes with each run.
        QTest::newRow("un fichero de datos") << catalogo_ << "no se puede iniciar el lector «.*»: ";
        // This one does start, then exits with 0 without answering, so the reason is its end and
        // not its start.
        QTest::newRow("true") << QStandardPaths::findExecutable(QStringLiteral("true"))
                              << "el lector terminó con el código 0";
    }

    void otroPrograma()
    {
        QFETCH(QString, programa);
        QFETCH(QString, motivo);
        Conexion conexion(programa);
        conexion.EstablecerConnectionString(CadenaJet(catalogo_));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^No se puede abrir la conexión: ") + motivo));
        QVERIFY(!conexion.Open());
        QVERIFY(!conexion.EstaAbierta());
    }

    // A reader per open connection; each ends with its connection's Close or its end,
    // whichever comes first, and none is left behind.
    void unLectorPorConexion()
    {
        // On the heap so that it can be destroyed halfway, while the second connection stays open.
        auto primera = std::make_unique<Conexion>();
        Conexion segunda;
        for (Conexion *c : {primera.get(), &segunda}) {
            c->EstablecerConnectionString(CadenaJet(catalogo_));
            QVERIFY(c->Open());
        }
        // Both readers are running, so waitpid gives 0 and reaps neither; the queries below still
        // have them.
        QVERIFY(!SinHijos());
        QCOMPARE(Filas(*primera, QStringLiteral("SELECT * FROM anyos"), {QStringLiteral("anyo")})->size(), 4);
        QCOMPARE(Filas(segunda, QStringLiteral("SELECT * FROM puestos"), {QStringLiteral("puestos")})->size(), 4);
        // No Close here: the destructor alone has to end the reader, and the second connection
        // must not notice.
        primera.reset(); // still open
        QVERIFY(segunda.Close());
        // The second connection is still in scope, so its Close has already waited for its reader.
        QVERIFY(SinHijos());
    }
};

// No GUI application is created, so the test needs no display. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TstCatalogoLector)
#include "tst_catalogo_lector.moc"
