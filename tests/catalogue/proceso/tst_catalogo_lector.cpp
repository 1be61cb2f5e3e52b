#include "Catalogos.h"
#include "Hijos.h"
#include "RespuestaCompleta.h"
#include "Canal.h"
#include "Conexion.h"
#include "Descriptor.h"
#include "CatalogoMdb.h"
#include "LimitesLector.h"
#include "ProtocoloLector.h"
#include "Recordset.h"
#include "RutaLector.h"

#include <QDateTime>
#include <QMutex>
#include <QDir>
#include <QStandardPaths>
#include <QTest>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The catalogue read in its own process: values cross the pipe exactly, and a reader that
// crashes, hangs, eats memory or talks nonsense fails only the step it spoils.
class TstCatalogoLector : public QObject
{
    Q_OBJECT

public:
    // The step a fault of the reader makes fail.
    enum class Paso
    {
        Apertura,
        Consulta
    };
    Q_ENUM(Paso)

    // What is done with queries sent ahead.

private:
    QLocale localeAnterior_;
    QTemporaryDir carpeta_;
    QString catalogo_;

    static QString Averiado() { return CarpetaPrograma() + QStringLiteral("/lector_averiado"); }

    // Gone, or a zombie waiting for the process it was handed to.
    static bool Terminado(pid_t pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray linea = stat.readAll();
        return linea.mid(linea.lastIndexOf(')') + 2, 1) == "Z";
    }

    // Same alternative and same bits: a NaN equals itself, -0 differs from 0.
    static bool Identicos(const ValorCampo &a, const ValorCampo &b)
    {
        const auto &va = a.Contenido();
        const auto &vb = b.Contenido();
        if (va.index() != vb.index())
            return false;
        if (const auto *x = std::get_if<double>(&va))
            return std::bit_cast<quint64>(*x) == std::bit_cast<quint64>(*std::get_if<double>(&vb));
        if (const auto *x = std::get_if<float>(&va))
            return std::bit_cast<quint32>(*x) == std::bit_cast<quint32>(*std::get_if<float>(&vb));
        if (const auto *x = std::get_if<ValorCampo::FechaHora>(&va))
            return std::bit_cast<quint64>(x->dias)
                   == std::bit_cast<quint64>(std::get_if<ValorCampo::FechaHora>(&vb)->dias);
        return a == b;
    }

    // Whether that process has the file mapped in its memory.
    static bool Mapeado(const QByteArray &pid, const QString &fichero)
    {
        QFile mapas(QStringLiteral("/proc/%1/maps").arg(QString::fromLatin1(pid)));
        if (!mapas.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &linea : mapas.readAll().split('\n'))
            if (linea.endsWith(' ' + QFile::encodeName(fichero)))
                return true;
        return false;
    }

    // Bytes written over the file from its start, and the file cut to them: as a keeper
    // rewrites a catalogue in place.
    static bool Reescribir(const QString &fichero, const QByteArray &bytes)
    {
        QFile f(fichero);
        return f.open(QIODevice::ReadWrite) && f.write(bytes) == bytes.size() && f.resize(bytes.size());
    }

    // A copy as a keeper put it in place some time ago.
    static QString CopiaAsentada(const QTemporaryDir &carpeta, const QString &catalogo)
    {
        QString ruta = carpeta.filePath(catalogo + QStringLiteral(".mdb"));
        QFile::remove(ruta);
        QFile copia(ruta);
        if (!QFile::copy(CatalogoPrueba(catalogo), ruta) || !copia.open(QIODevice::ReadWrite)
            || !copia.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime))
            return QString();
        return ruta;
    }

    static QByteArray Carga(const QByteArray &trama) { return trama.mid(qsizetype(ProtocoloLector::Cabecera)); }

    // Rows stored one after another from the first, as a query without a filter gives them.
    static std::vector<std::uint32_t> Posiciones(const Resultado &resultado)
    {
        std::vector<std::uint32_t> posiciones(resultado.Filas());
        for (std::size_t i = 0; i < posiciones.size(); ++i)
            posiciones[i] = std::uint32_t(i + 1);
        return posiciones;
    }

    // A query's first and last answer, holding every row of `resultado`.
    static QByteArray Trama(const Resultado &resultado)
    {
        LoteFilas lote{resultado.valores, Posiciones(resultado), true};
        std::size_t desde = 0;
        return ProtocoloLector::TramaResultado(resultado.columnas, lote, desde);
    }

private slots:
    void initTestCase()
    {
        localeAnterior_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        QVERIFY(carpeta_.isValid());
        catalogo_ = CopiarAlPrograma(carpeta_, QStringLiteral("completo"));
        QVERIFY(!catalogo_.isEmpty());
        QVERIFY(QFileInfo(RutaLector()).isExecutable());
        QVERIFY(QFileInfo(Averiado()).isExecutable());
    }

    void cleanupTestCase() { QLocale::setDefault(localeAnterior_); }

    void cleanup()
    {
        qunsetenv("PRECIOS_PRUEBA_AVERIA");
        QVERIFY(SinHijos());
    }

    // Every value of every table, through the reader process, exactly as libmdb gives it
    // in this process: same type, same bits.
    void mismosValores_data()
    {
        QTest::addColumn<QString>("catalogo");
        QTest::addColumn<QString>("consulta");
        for (const char *catalogo : {"tipos", "nulos", "completo_2003"})
            for (const char *consulta :
                 {"SELECT * FROM familias ORDER BY indice", "SELECT * FROM anyos", "SELECT * FROM puestos",
                  "SELECT * FROM programas WHERE familia=1", "SELECT * FROM programas"})
                QTest::addRow("%s: %s", catalogo, consulta) << catalogo << consulta;
    }

    void mismosValores()
    {
        QFETCH(QString, catalogo);
        QFETCH(QString, consulta);
        const QString ruta = CatalogoPrueba(catalogo);
        const auto directo = AbrirCatalogoMdb(ruta);
        QVERIFY(directo);
        const auto analizada = AnalizarConsulta(consulta);
        QVERIFY(analizada);
        const auto respuesta = Ejecutar(**directo, *analizada);
        QVERIFY2(respuesta, qPrintable(respuesta ? QString() : respuesta.Motivo()));
        const Resultado *esperado = &respuesta->filas;
        QVERIFY(esperado->Filas() > 0);

        Conexion conexion;
        conexion.EstablecerConnectionString(CadenaJet(ruta));
        QVERIFY(conexion.Open());
        Recordset rs;
        QVERIFY(rs.Open(consulta, conexion, adOpenForwardOnly, adLockReadOnly));
        for (std::size_t fila = 0; fila < esperado->Filas(); ++fila) {
            QCOMPARE(rs.Eof(), false);
            for (std::size_t c = 0; c < esperado->columnas.size(); ++c) {
                const auto valor = rs.Fields(esperado->columnas[c].nombre);
                QVERIFY(valor);
                QVERIFY2(Identicos(*valor, esperado->Valor(fila, c)),
                         qPrintable(QStringLiteral("fila %1, columna %2").arg(fila).arg(esperado->columnas[c].nombre)));
            }
            QVERIFY(rs.MoveNext());
        }
        QCOMPARE(rs.Eof(), true);
        QVERIFY(conexion.Close());
    }

    // The values no catalogue of ours holds, encoded and decoded as the pipe carries them.
    void codificacion()
    {
        using V = ValorCampo::Valor;
        const double nanConCarga = std::bit_cast<double>(std::uint64_t(0x7ff4'0000'dead'beefULL));
        const float nanCorto = std::bit_cast<float>(std::uint32_t(0xffc0'1234U));
        const std::vector<ValorCampo> valores = {
            ValorCampo(),
            ValorCampo(V(true)),
            ValorCampo(V(false)),
            ValorCampo(V(std::uint8_t(255))),
            ValorCampo(V(std::int16_t(-32768))),
            ValorCampo(V(std::numeric_limits<std::int32_t>::min())),
            ValorCampo(V(nanCorto)),
            ValorCampo(V(-0.0f)),
            ValorCampo(V(nanConCarga)),
            ValorCampo(V(-0.0)),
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
            ValorCampo(V(QString(MaximoTextoCatalogo, u'ñ'))),
        };
        Resultado resultado;
        resultado.columnas = {{QStringLiteral("Año €"), TipoColumna::Text}, {QString(), TipoColumna::Otro}};
        for (const auto &valor : valores) {
            resultado.valores.push_back(valor);
            resultado.valores.emplace_back(V(std::int32_t(7)));
        }
        const auto respuesta = ProtocoloLector::LeerRespuesta(Carga(Trama(resultado)));
        QVERIFY(respuesta && respuesta->clase == ProtocoloLector::Respuesta::Clase::Resultado);
        QCOMPARE(respuesta->columnas.size(), resultado.columnas.size());
        for (std::size_t c = 0; c < respuesta->columnas.size(); ++c) {
            QCOMPARE(respuesta->columnas[c].nombre, resultado.columnas[c].nombre);
            QCOMPARE(respuesta->columnas[c].tipo, resultado.columnas[c].tipo);
        }
        const LoteFilas &leido = respuesta->lote;
        QCOMPARE(leido.valores.size(), resultado.valores.size());
        for (std::size_t i = 0; i < leido.valores.size(); ++i)
            QVERIFY2(Identicos(leido.valores[i], resultado.valores[i]), qPrintable(QString::number(i)));
        QCOMPARE(leido.posiciones, Posiciones(resultado));
        QVERIFY(leido.fin);

        const QString motivo = QStringLiteral("no existe la tabla «Años €»");
        const auto fallo = ProtocoloLector::LeerRespuesta(Carga(ProtocoloLector::TramaFallo(motivo)));
        QVERIFY(fallo && fallo->clase == ProtocoloLector::Respuesta::Clase::Fallo);
        QCOMPARE(fallo->motivo, motivo);

        Consulta consulta{QStringLiteral("prógramas"),
                          Consulta::Filtro{QStringLiteral("familia"), -(std::int64_t(1) << 40)},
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
        resultado.columnas = {{QStringLiteral("nombre"), TipoColumna::Text},
                              {QStringLiteral("precio"), TipoColumna::Decimal}};
        resultado.valores = {ValorCampo(ValorCampo::Valor(QStringLiteral("Contabilidad €"))),
                             ValorCampo(ValorCampo::Valor(ValorCampo::Decimal{0, 12345, false, 2}))};
        const QByteArray carga = Carga(Trama(resultado));
        QVERIFY(ProtocoloLector::LeerRespuesta(carga));
        for (qsizetype largo = 0; largo < carga.size(); ++largo)
            QVERIFY2(!ProtocoloLector::LeerRespuesta(carga.left(largo)), qPrintable(QString::number(largo)));
        QVERIFY(!ProtocoloLector::LeerRespuesta(carga + '\0'));
    }

    // A batch's texts, as the window reads them: each is exactly the text sent, short or
    // long, Latin-1 or not, many of them in one batch.
    void textosDeUnLote_data()
    {
        QTest::addColumn<QStringList>("textos");

        const auto largos = [](std::initializer_list<int> largos, QChar letra) {
            QStringList textos;
            for (const int largo : largos)
                textos.append(QString(largo, letra) + (largo > 0 ? QStringLiteral("¿") : QString()));
            return textos;
        };
        QTest::newRow("cortos Latin-1") << largos({0, 1, 6, 7, 8, 9, 15, 16, 17}, u'ñ');
        QTest::newRow("cortos anchos") << largos({0, 1, 7, 8, 9}, u'€');
        QTest::newRow("largos") << largos({253, 254, 0, 5}, u'a'); // with their last character, 255 at most
        QStringList muchos;
        for (int i = 0; i < 3000; ++i)
            muchos.append(QStringLiteral("Programa %1 ").arg(i).repeated(1 + i % 7)
                          + (i % 11 == 0 ? QStringLiteral("€") : QString()));
        QTest::newRow("muchos") << muchos;
    }

    void textosDeUnLote()
    {
        QFETCH(QStringList, textos);
        Resultado resultado;
        resultado.columnas = {{QStringLiteral("programa"), TipoColumna::Text}};
        for (const QString &texto : textos)
            resultado.valores.emplace_back(ValorCampo::Valor(texto));
        const auto respuesta = ProtocoloLector::LeerRespuesta(Carga(Trama(resultado)));
        QVERIFY(respuesta);
        QCOMPARE(respuesta->lote.valores.size(), std::size_t(textos.size()));
        for (qsizetype i = 0; i < textos.size(); ++i)
            QCOMPARE(std::get<QString>(respuesta->lote.valores[std::size_t(i)].Contenido()), textos[i]);
    }

    // A file handed over the channel comes with its frame, as the same file; a frame that
    // brings one where none is taken, or two, is no frame of ours.
    void descriptoresDelCanal()
    {
        const auto par = [] {
            int fd[2];
            socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd);
            return std::pair{Canal(Descriptor(fd[0])), Canal(Descriptor(fd[1]))};
        };
        const auto plazo = Canal::Reloj::now() + std::chrono::seconds(5);
        const QByteArray trama = ProtocoloLector::TramaAbrir(catalogo_);
        const Descriptor fichero(open(QFile::encodeName(catalogo_).constData(), O_RDONLY | O_CLOEXEC));
        QVERIFY(fichero);
        struct stat original
        {};
        QCOMPARE(fstat(fichero.Numero(), &original), 0);
        {
            auto [ventana, lector] = par();
            QCOMPARE(ventana.Enviar(trama, plazo, fichero.Numero()), std::nullopt);
            QByteArray carga;
            Descriptor recibido;
            QCOMPARE(lector.Recibir(carga, ProtocoloLector::MaximoCarga, plazo, &recibido), std::nullopt);
            QCOMPARE(carga, trama.mid(qsizetype(ProtocoloLector::Cabecera)));
            struct stat visto
            {};
            QCOMPARE(fstat(recibido.Numero(), &visto), 0);
            QCOMPARE(visto.st_ino, original.st_ino);
        }
        {
            auto [ventana, lector] = par();
            QCOMPARE(ventana.Enviar(trama, plazo, fichero.Numero()), std::nullopt);
            QByteArray carga;
            QCOMPARE(lector.Recibir(carga, ProtocoloLector::MaximoCarga, plazo), Canal::Falla::Ilegible);
        }
        {
            auto [ventana, lector] = par();
            // Two at once, as no window of ours sends them.
            int dos[2] = {fichero.Numero(), fichero.Numero()};
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof dos)] = {};
            iovec bytes{const_cast<char *>(trama.constData()), std::size_t(trama.size())};
            msghdr mensaje{};
            mensaje.msg_iov = &bytes;
            mensaje.msg_iovlen = 1;
            mensaje.msg_control = control;
            mensaje.msg_controllen = sizeof control;
            cmsghdr *c = CMSG_FIRSTHDR(&mensaje);
            c->cmsg_level = SOL_SOCKET;
            c->cmsg_type = SCM_RIGHTS;
            c->cmsg_len = CMSG_LEN(sizeof dos);
            std::memcpy(CMSG_DATA(c), dos, sizeof dos);
            QCOMPARE(sendmsg(ventana.Numero(), &mensaje, MSG_NOSIGNAL), ssize_t(trama.size()));
            QByteArray carga;
            Descriptor recibido;
            QCOMPARE(lector.Recibir(carga, ProtocoloLector::MaximoCarga, plazo, &recibido), Canal::Falla::Ilegible);
        }
    }

    // No value of a catalogue is a longer text than a Jet Text column's: an answer with one
    // is no reader's of ours.
    void textoMasLargoQueUnCatalogo()
    {
        for (const qsizetype largo : {MaximoTextoCatalogo, MaximoTextoCatalogo + 1}) {
            Resultado resultado;
            resultado.columnas = {{QStringLiteral("nombre"), TipoColumna::Memo}};
            resultado.valores.emplace_back(ValorCampo::Valor(QString(largo, u'ñ')));
            QCOMPARE(bool(ProtocoloLector::LeerRespuesta(Carga(Trama(resultado)))), largo <= MaximoTextoCatalogo);
        }
    }

    // Each fault fails its step with the reason, closes the connection, leaves no process,
    // and the next Open starts a fresh reader that reads.
    void averias_data()
    {
        QTest::addColumn<Paso>("paso");
        QTest::addColumn<QByteArray>("averia");        // the faulty reader's step and fault
        QTest::addColumn<QString>("motivo");           // a pattern
        QTest::addColumn<QString>("motivoSanitizado"); // when built with AddressSanitizer

        const QString senal = QStringLiteral("el lector terminó con la señal %1");
        const QString asan = QStringLiteral("el lector terminó con el código 1");
        QTest::newRow("violación al abrir") << Paso::Apertura << QByteArray("abrir:violacion") << senal.arg(11) << asan;
        QTest::newRow("salida al abrir") << Paso::Apertura << QByteArray("abrir:salir")
                                         << "el lector terminó con el código 3"
                                         << "";
        QTest::newRow("aborto en la consulta")
            << Paso::Consulta << QByteArray("programas:abortar") << senal.arg(6) << "";
        QTest::newRow("violación en la consulta")
            << Paso::Consulta << QByteArray("programas:violacion") << senal.arg(11) << asan;
        QTest::newRow("sin memoria") << Paso::Consulta << QByteArray("programas:memoria")
                                     << "el lector se quedó sin memoria \\(límite de 1024 MiB\\)" << asan;
        QTest::newRow("respuesta cortada")
            << Paso::Consulta << QByteArray("programas:cortar") << "el lector terminó con el código 0"
            << "";
        QTest::newRow("respuesta ilegible")
            << Paso::Consulta << QByteArray("programas:basura") << "el lector respondió algo ilegible"
            << "";
        QTest::newRow("sin respuesta") << Paso::Consulta << QByteArray("programas:colgarse")
                                       << "el lector no respondió en 10 s"
                                       << "";
    }

    void averias()
    {
        QFETCH(Paso, paso);
        QFETCH(QByteArray, averia);
        QFETCH(QString, motivo);
        QFETCH(QString, motivoSanitizado);
        if (LectorConSanitizador && !motivoSanitizado.isEmpty())
            motivo = motivoSanitizado;
        qputenv("PRECIOS_PRUEBA_AVERIA", averia);

        const QString programas = QStringLiteral("SELECT * FROM programas");
        Conexion conexion(LectorEn(Averiado()));
        conexion.EstablecerConnectionString(CadenaJet(catalogo_));
        if (paso == Paso::Apertura) {
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^No se puede abrir la conexión: ") + motivo));
            QVERIFY(!conexion.Open());
            QCOMPARE(conexion.Errors().size(), 1);
            QVERIFY2(QRegularExpression(u'^' + motivo).match(conexion.Errors().first()).hasMatch(),
                     qPrintable(conexion.Errors().first()));
        } else {
            QVERIFY(conexion.Open());
            QCOMPARE(Filas(conexion, QStringLiteral("SELECT * FROM familias"), {QStringLiteral("nombre")})->size(), 4);
            QCOMPARE(conexion.Errors(), QStringList());
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^No se puede abrir ")
                                                                  + QRegularExpression::escape(programas)
                                                                  + QStringLiteral(" - ") + motivo));
            QVERIFY(!Filas(conexion, programas, {}));
            // As ADO, the connection keeps why its last step failed, for the checker to say.
            QCOMPARE(conexion.Errors().size(), 1);
            QVERIFY2(QRegularExpression(u'^' + motivo).match(conexion.Errors().first()).hasMatch(),
                     qPrintable(conexion.Errors().first()));
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("la conexión no está abierta$")));
            QVERIFY(!Filas(conexion, QStringLiteral("SELECT * FROM familias"), {}));
            QVERIFY(!conexion.Close());
        }
        QVERIFY(!conexion.EstaAbierta());
        QVERIFY(SinHijos());

        qunsetenv("PRECIOS_PRUEBA_AVERIA");
        QVERIFY(conexion.Open());
        QCOMPARE(Filas(conexion, programas, {QStringLiteral("programa")})->size(), 7);
        QVERIFY(conexion.Close());

        Conexion real;
        real.EstablecerConnectionString(CadenaJet(catalogo_));
        QVERIFY(real.Open());
        QCOMPARE(Filas(real, programas, {QStringLiteral("programa")})->size(), 7);
        QVERIFY(real.Close());
    }

    // A reader that a file has subverted: whatever it sends, the query fails within its
    // time, the window's memory stays that of one batch, and no process is left.
    void contencion_data()
    {
        QTest::addColumn<QString>("averia");
        QTest::addColumn<QString>("aviso"); // a pattern
        const QString consulta = QRegularExpression::escape(QStringLiteral("SELECT * FROM programas"));
        QTest::newRow("lotes de una fila sin fin")
            << "lotes" << QStringLiteral("^No se puede leer %1 - el lector no respondió en 10 s$").arg(consulta);
        QTest::newRow("20 MB de nulos")
            << "enorme" << QStringLiteral("^No se puede abrir %1 - el lector respondió algo ilegible$").arg(consulta);
        QTest::newRow("un lote mayor que el pedido")
            << "ancho" << QStringLiteral("^No se puede leer %1 - el lector respondió algo ilegible$").arg(consulta);
    }

    void contencion()
    {
        QFETCH(QString, averia);
        QFETCH(QString, aviso);
        qputenv("PRECIOS_PRUEBA_AVERIA", ("programas:" + averia).toUtf8());
        Conexion conexion(LectorEn(Averiado()));
        conexion.EstablecerConnectionString(CadenaJet(catalogo_));
        QVERIFY(conexion.Open());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(aviso));
        QVERIFY(!Filas(conexion, QStringLiteral("SELECT * FROM programas"), {}));
        QVERIFY(!conexion.EstaAbierta());
        QVERIFY(SinHijos());
    }

    // What the reader starts goes with it: its whole process group is ended, whether
    // the reader ends as asked or is ended for a fault.
    void hijosDelLector_data()
    {
        QTest::addColumn<QByteArray>("averia");
        QTest::addColumn<bool>("leeProgramas"); // the programs query, spoilt or not by the fault
        QTest::newRow("el lector termina") << QByteArray("abrir:hijo") << true;
        QTest::newRow("el lector cae") << QByteArray("abrir:hijo,programas:violacion") << false;
        QTest::newRow("el lector se cuelga") << QByteArray("abrir:hijo,programas:lotes") << false;
    }

    void hijosDelLector()
    {
        QFETCH(QByteArray, averia);
        QFETCH(bool, leeProgramas);
        const QString fichero = carpeta_.filePath(QStringLiteral("hijo"));
        QFile::remove(fichero);
        qputenv("PRECIOS_PRUEBA_AVERIA", averia);
        qputenv("PRECIOS_PRUEBA_AVERIA_HIJO", QFile::encodeName(fichero));
        {
            Conexion conexion(LectorEn(Averiado()));
            conexion.EstablecerConnectionString(CadenaJet(catalogo_));
            QVERIFY(conexion.Open());
            if (!leeProgramas)
                QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^No se puede (abrir|leer) ")));
            QCOMPARE(Filas(conexion, QStringLiteral("SELECT * FROM programas"), {}).has_value(), leeProgramas);
        }
        qunsetenv("PRECIOS_PRUEBA_AVERIA_HIJO");
        QFile numero(fichero);
        QVERIFY(numero.open(QIODevice::ReadOnly));
        const pid_t hijo = pid_t(numero.readAll().toLongLong());
        QVERIFY(hijo > 0);
        // Killed with the group; its new parent reaps it in its own time.
        QTRY_VERIFY(Terminado(hijo));
        QVERIFY(SinHijos());
    }

    // The reader never holds the user's terminal: with one as the window's standard error
    // (not the reader's controlling one), a reader that reads through a copy of its own
    // standard error takes nothing the user typed, and what it writes there, escapes and
    // all, reaches only the window's log, made visible.
    void sinTerminal()
    {
        int maestro = -1, esclavo = -1;
        QCOMPARE(openpty(&maestro, &esclavo, nullptr, nullptr, nullptr), 0);
        const Descriptor terminal(maestro), suyo(esclavo);
        // Without echo, whatever comes out of it was written to it.
        termios modo{};
        QCOMPARE(tcgetattr(esclavo, &modo), 0);
        modo.c_lflag &= ~tcflag_t(ECHO);
        QCOMPARE(tcsetattr(esclavo, TCSANOW, &modo), 0);
        QCOMPARE(write(maestro, "secreto\n", 8), ssize_t(8));
        static QStringList vistos;
        static QMutex cerrojo;
        vistos.clear();
        const QtMessageHandler anterior =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &texto) {
                const QMutexLocker bloqueo(&cerrojo);
                vistos << texto;
            });
        const Descriptor errores(dup(STDERR_FILENO));
        QCOMPARE(dup2(esclavo, STDERR_FILENO), STDERR_FILENO);
        qputenv("PRECIOS_PRUEBA_AVERIA", "abrir:terminal");
        {
            Conexion conexion(LectorEn(Averiado()));
            conexion.EstablecerConnectionString(CadenaJet(catalogo_));
            QVERIFY(conexion.Open());
            QVERIFY(conexion.Close());
        } // the reader ends, and all it wrote is in the log
        qunsetenv("PRECIOS_PRUEBA_AVERIA");
        dup2(errores.Numero(), STDERR_FILENO);
        qInstallMessageHandler(anterior);
        QCOMPARE(vistos, QStringList{QStringLiteral("El lector dice: \\x1b]0;robado\\x07leídos -1")});
        // Nothing reached the terminal, and the line typed there is still to be read.
        pollfd salida{maestro, POLLIN, 0};
        QCOMPARE(poll(&salida, 1, 0), 0);
        char linea[16] = {};
        QCOMPARE(read(esclavo, linea, sizeof linea), ssize_t(8));
        QCOMPARE(QByteArray(linea), QByteArray("secreto\n"));
    }

    // A reader's program that is missing, or that is not a reader at all.
    void otroPrograma_data()
    {
        QTest::addColumn<QString>("programa");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("no existe") << carpeta_.filePath(QStringLiteral("precios-lector"))
                                   << "no se puede iniciar el lector «.*»: ";
        QTest::newRow("un fichero de datos") << catalogo_ << "no se puede iniciar el lector «.*»: ";
        QTest::newRow("true") << QStandardPaths::findExecutable(QStringLiteral("true"))
                              << "el lector terminó con el código 0";
        // The program's folder unknown: no reader is looked for anywhere else.
        QTest::newRow("ninguno") << QString() << "no se encuentra la carpeta del programa";
    }

    void otroPrograma()
    {
        QFETCH(QString, programa);
        QFETCH(QString, motivo);
        Conexion conexion(LectorEn(programa));
        conexion.EstablecerConnectionString(CadenaJet(catalogo_));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^No se puede abrir la conexión: ") + motivo));
        QVERIFY(!conexion.Open());
        QVERIFY(!conexion.EstaAbierta());
    }

    // A reader per connection: started at its first Open, kept through Close for the next
    // Open, and ended with the connection, open or not; none is left behind.
    void unLectorPorConexion()
    {
        auto primera = std::make_unique<Conexion>();
        auto segunda = std::make_unique<Conexion>();
        for (Conexion *c : {primera.get(), segunda.get()}) {
            c->EstablecerConnectionString(CadenaJet(catalogo_));
            QVERIFY(c->Open());
        }
        QCOMPARE(Hijos(), 2);
        QCOMPARE(Filas(*primera, QStringLiteral("SELECT * FROM anyos"), {QStringLiteral("anyo")})->size(), 4);
        for (int vez = 0; vez < 2; ++vez) {
            QCOMPARE(Filas(*segunda, QStringLiteral("SELECT * FROM puestos"), {QStringLiteral("puestos")})->size(), 4);
            QVERIFY(segunda->Close());
            QCOMPARE(Hijos(), 2);
            QVERIFY(segunda->Open());
            QCOMPARE(Hijos(), 2);
        }
        QVERIFY(segunda->Close());
        primera.reset(); // still open
        QCOMPARE(Hijos(), 1);
        segunda.reset(); // closed
        QVERIFY(SinHijos());
    }

    // One reader for the connection's life, confined from its start, is handed each file
    // as it is at that opening: the same file again, another one, another file put at
    // the same name; each read as it is then.
    void unFicheroPorLector()
    {
        QTemporaryDir otra;
        const QString otro = otra.filePath(QStringLiteral("otro.mdb"));
        QVERIFY(QFile::copy(CatalogoPrueba(QStringLiteral("indices_10_20_30")), otro));
        Conexion conexion;
        const auto indices = [&] {
            const auto filas =
                Filas(conexion, QStringLiteral("SELECT * FROM familias ORDER BY indice"), {QStringLiteral("indice")});
            return filas ? filas->join(u' ') : QStringLiteral("no abre");
        };
        const auto abrir = [&](const QString &fichero) {
            conexion.Close();
            conexion.EstablecerConnectionString(CadenaJet(fichero));
            const QList<QByteArray> hijos = conexion.Open() ? NumerosHijos() : QList<QByteArray>();
            return hijos.size() == 1 ? hijos[0] : QByteArray();
        };
        const QByteArray primero = abrir(catalogo_);
        QVERIFY(!primero.isEmpty());
        QCOMPARE(indices(), QStringLiteral("1 2 3 4"));
        QCOMPARE(abrir(catalogo_), primero);
        QCOMPARE(indices(), QStringLiteral("1 2 3 4"));

        QCOMPARE(abrir(otro), primero);
        QCOMPARE(indices(), QStringLiteral("10 20 30"));
        // The same name, another file.
        QVERIFY(QFile::remove(otro));
        QVERIFY(QFile::copy(catalogo_, otro));
        QCOMPARE(abrir(otro), primero);
        QCOMPARE(indices(), QStringLiteral("1 2 3 4"));
        QCOMPARE(abrir(catalogo_), primero);
        QCOMPARE(indices(), QStringLiteral("1 2 3 4"));
        QVERIFY(conexion.Close());
    }

    // A file larger than any Access file is refused with its reason before a reader is
    // asked: none starts, and none maps it. The largest an Access file can be, a real
    // catalogue padded to 2 GiB with a hole, reads, and its reader has it mapped.
    void demasiadoGrande_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("lee");
        QTest::newRow("2 GiB justos") << (qint64(1) << 31) << true;
        QTest::newRow("un byte más") << (qint64(1) << 31) + 1 << false;
        QTest::newRow("2,28 GB") << qint64(2'280'000'000) << false;
    }

    void demasiadoGrande()
    {
        QFETCH(qint64, bytes);
        QFETCH(bool, lee);
        const QString fichero = carpeta_.filePath(QStringLiteral("grande_y_hueco.mdb"));
        QFile::remove(fichero);
        QVERIFY(QFile::copy(catalogo_, fichero));
        QVERIFY(QFile::resize(fichero, bytes));
        Conexion conexion;
        conexion.EstablecerConnectionString(CadenaJet(fichero));
        const QString motivo =
            QStringLiteral("«%1» es demasiado grande para ser un catálogo: un fichero de Access no pasa "
                           "de 2 GiB")
                .arg(fichero);
        if (!lee)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("No se puede abrir la conexión: ") + motivo));
        QCOMPARE(conexion.Open(), lee);
        QCOMPARE(conexion.Errors(), lee ? QStringList() : QStringList{motivo});
        const QList<QByteArray> lectores = NumerosHijos();
        QCOMPARE(lectores.size(), lee ? 1 : 0);
        if (lee)
            QVERIFY(Mapeado(lectores[0], fichero));
        if (lee)
            QCOMPARE(
                Filas(conexion, QStringLiteral("SELECT * FROM familias ORDER BY indice"), {QStringLiteral("indice")}),
                QStringList({"1", "2", "3", "4"}));
        conexion.Close();
        QVERIFY(QFile::remove(fichero));
    }

    // A catalogue rewritten in place while a connection reads it: the reader's next
    // answer, a query's or a later batch of one, says that the file changed instead of
    // giving what it would read now, whether the new bytes are another catalogue's or the
    // same ones written again.
    void reescritoAlLeer_data()
    {
        QTest::addColumn<QString>("catalogo");
        QTest::addColumn<QString>("nuevo"); // whose bytes are written over it
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<int>("familias"); // read before the change
        QTest::addColumn<int>("antes");    // rows read of the query before the change; 0: before it opens
        QTest::newRow("otro catálogo, entre dos consultas") << "completo"
                                                            << "indices_10_20_30"
                                                            << "SELECT * FROM anyos ORDER BY anyo" << 4 << 0;
        QTest::newRow("los mismos bytes, entre dos consultas") << "completo"
                                                               << "completo"
                                                               << "SELECT * FROM puestos" << 4 << 0;
        QTest::newRow("los mismos bytes, entre dos lotes")
            << "grande"
            << "grande"
            << "SELECT * FROM programas WHERE familia=1" << 3 << int(ProtocoloLector::FilasPorLote);
    }

    void reescritoAlLeer()
    {
        QFETCH(QString, catalogo);
        QFETCH(QString, nuevo);
        QFETCH(QString, consulta);
        QFETCH(int, familias);
        QFETCH(int, antes);
        QTemporaryDir carpeta;
        const QString fichero = CopiaAsentada(carpeta, catalogo);
        QVERIFY(!fichero.isEmpty());
        const QByteArray bytes = [&] {
            QFile f(CatalogoPrueba(nuevo));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        QVERIFY(!bytes.isEmpty());
        const QString motivo = QStringLiteral("el fichero cambió mientras se leía");

        Conexion conexion;
        conexion.EstablecerConnectionString(CadenaJet(fichero));
        QVERIFY(conexion.Open());
        QCOMPARE(Filas(conexion, QStringLiteral("SELECT * FROM familias ORDER BY indice"), {QStringLiteral("nombre")})
                     ->size(),
                 familias);
        Recordset rs;
        if (antes > 0) {
            QVERIFY(rs.Open(consulta, conexion, adOpenForwardOnly, adLockReadOnly));
            for (int fila = 1; fila < antes; ++fila)
                QVERIFY(rs.MoveNext());
            QCOMPARE(rs.Eof(), false);
        }
        QVERIFY(Reescribir(fichero, bytes));
        if (antes > 0) {
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable(QStringLiteral("No se puede leer %1 - %2").arg(consulta, motivo)));
            QVERIFY(!rs.MoveNext());
        } else {
            QTest::ignoreMessage(QtWarningMsg,
                                 qPrintable(QStringLiteral("No se puede abrir %1 - %2").arg(consulta, motivo)));
            QVERIFY(!rs.Open(consulta, conexion, adOpenForwardOnly, adLockReadOnly));
        }
        QCOMPARE(conexion.Errors(), QStringList{motivo});
    }

    // A table whose definition lists no columns: its query fails with that reason, in
    // the reader as in this process, and the reader, which said it, stays to answer the
    // next query. The ordered and filtered queries fail on it before their column is
    // looked for.
    void tablaSinColumnas_data()
    {
        QTest::addColumn<int>("pagina"); // of the table's definition
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QString>("tabla");
        QTest::newRow("familias, ordenada") << 24 << "SELECT * FROM familias ORDER BY indice"
                                            << "familias";
        QTest::newRow("anyos, ordenada") << 28 << "SELECT * FROM anyos ORDER BY anyo"
                                         << "anyos";
        QTest::newRow("puestos") << 32 << "SELECT * FROM puestos"
                                 << "puestos";
        QTest::newRow("programas, filtrada") << 36 << "SELECT * FROM programas WHERE familia=1"
                                             << "programas";
    }

    void tablaSinColumnas()
    {
        QFETCH(int, pagina);
        QFETCH(QString, consulta);
        QFETCH(QString, tabla);
        QFile completo(CatalogoPrueba(QStringLiteral("completo")));
        QVERIFY(completo.open(QIODevice::ReadOnly));
        const QByteArray bytes = SinColumnas(completo.readAll(), pagina);
        QVERIFY(!bytes.isEmpty());
        const QString ruta = carpeta_.filePath(QStringLiteral("sin_columnas.mdb"));
        QFile fichero(ruta);
        QVERIFY(fichero.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(fichero.write(bytes), bytes.size());
        fichero.close();
        const QString motivo = QStringLiteral("la tabla «%1» no tiene columnas").arg(tabla);

        const auto directo = AbrirCatalogoMdb(ruta);
        QVERIFY(directo);
        const auto analizada = AnalizarConsulta(consulta);
        QVERIFY(analizada);
        const auto abierta = (*directo)->Abrir(*analizada);
        QVERIFY(!abierta);
        QCOMPARE(abierta.Motivo(), motivo);

        Conexion conexion;
        conexion.EstablecerConnectionString(CadenaJet(ruta));
        QVERIFY(conexion.Open());
        const QList<QByteArray> lector = NumerosHijos();
        QCOMPARE(lector.size(), 1);
        QTest::ignoreMessage(QtWarningMsg,
                             qPrintable(QStringLiteral("No se puede abrir %1 - %2").arg(consulta, motivo)));
        QVERIFY(!Filas(conexion, consulta, {}));
        QCOMPARE(conexion.Errors(), QStringList{motivo});
        QVERIFY(conexion.EstaAbierta());
        const QString otra = tabla == QLatin1String("puestos") ? QStringLiteral("anyos") : QStringLiteral("puestos");
        const auto filas = Filas(conexion, QStringLiteral("SELECT * FROM ") + otra, {QStringLiteral("coeficiente")});
        QVERIFY(filas);
        QCOMPARE(filas->size(), 4);
        QCOMPARE(NumerosHijos(), lector);
        QVERIFY(conexion.Close());
    }

    // Queries of more rows than one answer holds, read a few rows at a time by turns: each
    // gives every row of the query, in order. The connection's Close then ends them.
    void consultasEnLotes()
    {
        const QString ruta = CatalogoPrueba(QStringLiteral("grande"));
        const QStringList consultas = {QStringLiteral("SELECT * FROM programas WHERE familia=1"),
                                       QStringLiteral("SELECT * FROM puestos"),
                                       QStringLiteral("SELECT * FROM anyos ORDER BY anyo")};
        const auto directo = AbrirCatalogoMdb(ruta);
        QVERIFY(directo);
        std::vector<Resultado> esperados;
        for (const QString &consulta : consultas) {
            const auto analizada = AnalizarConsulta(consulta);
            QVERIFY(analizada);
            auto esperado = Ejecutar(**directo, *analizada);
            QVERIFY(esperado);
            QVERIFY(esperado->filas.Filas() > ProtocoloLector::FilasPorLote);
            esperados.push_back(std::move(esperado->filas));
        }

        Conexion conexion;
        conexion.EstablecerConnectionString(CadenaJet(ruta));
        QVERIFY(conexion.Open());
        std::vector<Recordset> rs(consultas.size());
        std::vector<std::size_t> filas(consultas.size(), 0);
        for (qsizetype i = 0; i < consultas.size(); ++i)
            QVERIFY(rs[std::size_t(i)].Open(consultas[i], conexion, adOpenForwardOnly, adLockReadOnly));
        for (bool quedan = true; quedan;) {
            quedan = false;
            for (std::size_t i = 0; i < rs.size(); ++i) {
                const Resultado &esperado = esperados[i];
                for (int paso = 0; paso < 1000 && filas[i] < esperado.Filas(); ++paso, ++filas[i]) {
                    QCOMPARE(rs[i].Eof(), false);
                    for (std::size_t c = 0; c < esperado.columnas.size(); ++c) {
                        const auto valor = rs[i].Fields(esperado.columnas[c].nombre);
                        QVERIFY(valor);
                        QVERIFY2(Identicos(*valor, esperado.Valor(filas[i], c)),
                                 qPrintable(QStringLiteral("%1, fila %2").arg(consultas[qsizetype(i)]).arg(filas[i])));
                    }
                    QVERIFY(rs[i].MoveNext());
                }
                quedan = quedan || filas[i] < esperado.Filas();
            }
        }
        for (Recordset &r : rs) {
            QCOMPARE(r.Eof(), true);
            QVERIFY(!r.MoveNext());
        }
        QVERIFY(conexion.Close());
        for (Recordset &r : rs)
            QVERIFY(!r.Eof().has_value());
    }

    // A family's programs asked for again on the same unchanged file, by the reader kept
    // from the first opening: the rows and their stored places are the file's both times.
    void reabiertaEnElMismoLector()
    {
        const QString ruta = CatalogoPrueba(QStringLiteral("grande"));
        const QString consulta = QStringLiteral("SELECT * FROM programas WHERE familia=1");
        const auto directo = AbrirCatalogoMdb(ruta);
        QVERIFY(directo);
        const auto esperado = Ejecutar(**directo, *AnalizarConsulta(consulta));
        QVERIFY(esperado);
        QVERIFY(esperado->filas.Filas() > ProtocoloLector::FilasPorLote);
        const auto mismasFilas = [&](Conexion &conexion) {
            Recordset rs;
            if (!rs.Open(consulta, conexion, adOpenForwardOnly, adLockReadOnly))
                return false;
            const Resultado &filas = esperado->filas;
            for (std::size_t fila = 0; fila < filas.Filas(); ++fila) {
                if (rs.Eof() != false || rs.FilaAlmacenada() != esperado->posiciones[fila])
                    return false;
                for (std::size_t c = 0; c < filas.columnas.size(); ++c) {
                    const auto valor = rs.Fields(filas.columnas[c].nombre);
                    if (!valor || !Identicos(*valor, filas.Valor(fila, c)))
                        return false;
                }
                rs.MoveNext();
            }
            return rs.Eof() == true;
        };
        Conexion conexion;
        conexion.EstablecerConnectionString(CadenaJet(ruta));
        QVERIFY(conexion.Open());
        QVERIFY(mismasFilas(conexion));
        const QList<QByteArray> lector = NumerosHijos();
        QCOMPARE(lector.size(), 1);
        QVERIFY(conexion.Close());
        QVERIFY(conexion.Open());
        QVERIFY(mismasFilas(conexion));
        QCOMPARE(NumerosHijos(), lector);
        QVERIFY(conexion.Close());
    }

    void lectorMuereEntreLotes_data()
    {
        QTest::addColumn<QByteArray>("averia");
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<int>("lotes"); // the answers that came whole before it died
        // Asked for the second answer.
        QTest::newRow("al pedirle más") << QByteArray("siguiente programas:violacion")
                                        << QStringLiteral("SELECT * FROM programas WHERE familia=1") << 1;
        // Reading the third ahead, once it had given the second, which the window then takes in.
        QTest::newRow("leyendo por adelantado")
            << QByteArray("siguiente programas#2:violacion") << QStringLiteral("SELECT * FROM programas") << 2;
    }

    // A reader that dies between two answers of a query: the rows given stay, the next
    // MoveNext fails with the reason, the connection closes, and the next Open reads.
    void lectorMuereEntreLotes()
    {
        QFETCH(QByteArray, averia);
        QFETCH(QString, consulta);
        QFETCH(int, lotes);
        qputenv("PRECIOS_PRUEBA_AVERIA", averia);
        Conexion conexion(LectorEn(Averiado()));
        conexion.EstablecerConnectionString(CadenaJet(CatalogoPrueba(QStringLiteral("grande"))));
        QVERIFY(conexion.Open());
        Recordset rs;
        QVERIFY(rs.Open(consulta, conexion, adOpenForwardOnly, adLockReadOnly));
        for (std::size_t fila = 1; fila < std::size_t(lotes) * ProtocoloLector::FilasPorLote; ++fila)
            QVERIFY(rs.MoveNext());
        QCOMPARE(rs.Eof(), false);
        QVERIFY(rs.Fields(QStringLiteral("programa")));
        const QString motivo = LectorConSanitizador ? QStringLiteral("el lector terminó con el código 1")
                                                    : QStringLiteral("el lector terminó con la señal 11");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^No se puede leer ")
                                                              + QRegularExpression::escape(consulta) + " - " + motivo));
        QVERIFY(!rs.MoveNext());
        QVERIFY(!rs.Eof().has_value());
        QVERIFY(!rs.Fields(QStringLiteral("programa")));
        QVERIFY(!rs.MoveNext());
        QVERIFY(!conexion.EstaAbierta());
        QVERIFY(SinHijos());

        qunsetenv("PRECIOS_PRUEBA_AVERIA");
        QVERIFY(conexion.Open());
        QCOMPARE(
            Filas(conexion, QStringLiteral("SELECT * FROM programas WHERE familia=2"), {QStringLiteral("programa")})
                ->size(),
            10);
    }
};

QTEST_GUILESS_MAIN(TstCatalogoLector)
#include "tst_catalogo_lector.moc"
