#include "Hijos.h"
#include "LimitesLector.h"
#include "RutaBytes.h"
#include "RutaCatalogo.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// The real programs, the window and the checker, installed in a program folder of the
// test's own whose name is awkward: not UTF-8, full of what a connection text treats
// specially, or longer than most buffers. Each finds its folder, its catalogue and its
// reader there; the window's reader runs confined, with an environment of its own.
class TstProgramaCarpeta : public QObject
{
    Q_OBJECT

    QTemporaryDir base_;
    QByteArray salida_; // where a program's output goes

    // Copies a file into the folder under `nombre`, by the folder's descriptor: the
    // whole path may be longer than one system call takes.
    static bool Copiar(const QString &origen, int carpeta, const char *nombre, mode_t modo)
    {
        QFile entrada(origen);
        if (!entrada.open(QIODevice::ReadOnly))
            return false;
        const QByteArray datos = entrada.readAll();
        const int fd = openat(carpeta, nombre, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, modo);
        if (fd < 0)
            return false;
        const bool escrito = write(fd, datos.constData(), std::size_t(datos.size())) == datos.size();
        return close(fd) == 0 && escrito;
    }

    // A program folder at `ruta` (bytes) with the three programs and, if given, a catalogue.
    static bool Instalar(const QByteArray &ruta, const QString &catalogo)
    {
        for (qsizetype barra = ruta.indexOf('/', 1); barra != -1; barra = ruta.indexOf('/', barra + 1))
            if (mkdir(ruta.left(barra).constData(), 0700) != 0 && errno != EEXIST)
                return false;
        if (mkdir(ruta.constData(), 0700) != 0 && errno != EEXIST)
            return false;
        const int carpeta = open(ruta.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (carpeta < 0)
            return false;
        bool hecho = true;
        for (const char *programa : {"precios-actualizaciones", "precios-catalogo", "precios-lector"})
            hecho = hecho && Copiar(CarpetaPrograma() + u'/' + QLatin1String(programa), carpeta, programa, 0700);
        if (!catalogo.isEmpty())
            hecho = hecho && Copiar(catalogo, carpeta, "Precios_actualizaciones.mdb", 0600);
        close(carpeta);
        return hecho;
    }

    static QString Catalogo(const char *nombre)
    {
        return QStringLiteral(PRECIOS_CATALOGOS_PRUEBA "/") + QLatin1String(nombre) + QStringLiteral(".mdb");
    }

    // The window's environment of the test plus what the user set: libmdb's debugging on
    // and another character set, which must change nothing.
    static QByteArrayList Entorno()
    {
        QByteArrayList entorno;
        for (char **v = environ; *v; ++v)
            if (!QByteArray(*v).startsWith("QT_QPA_PLATFORM="))
                entorno << QByteArray(*v);
        entorno << "QT_QPA_PLATFORM=offscreen"
                << "MDBOPTS=debug_all"
                << "MDBICONV=ISO-8859-1"
                << "MDB_JET3_CHARSET=KOI8-R"
                << "G_DEBUG=fatal-warnings";
        return entorno;
    }

    // Starts `programa` of the folder (or at that absolute path) from inside the folder,
    // as the user would, its output (both streams) into salida_; the process, or -1.
    pid_t Lanzar(const QByteArray &carpeta, const QByteArray &programa, const QByteArrayList &argumentos = {})
    {
        posix_spawn_file_actions_t acciones;
        posix_spawn_file_actions_init(&acciones);
        posix_spawn_file_actions_addopen(&acciones, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&acciones, STDOUT_FILENO, salida_.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_adddup2(&acciones, STDOUT_FILENO, STDERR_FILENO);
        posix_spawn_file_actions_addchdir_np(&acciones, carpeta.constData());
        QByteArrayList lista{programa.startsWith('/') ? programa : "./" + programa};
        lista += argumentos;
        std::vector<char *> argv;
        for (QByteArray &a : lista)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        QByteArrayList entorno = Entorno();
        std::vector<char *> envp;
        for (QByteArray &v : entorno)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        const int error = posix_spawn(&pid, argv[0], &acciones, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&acciones);
        return error == 0 ? pid : -1;
    }

    // How the process ended: "código N", "señal N", or "colgado" (killed after a minute).
    static QString Esperar(pid_t pid)
    {
        int estado = 0;
        for (int vez = 0; vez < 6000; ++vez) {
            if (waitpid(pid, &estado, WNOHANG) == pid)
                return WIFEXITED(estado) ? QStringLiteral("código %1").arg(WEXITSTATUS(estado))
                                         : QStringLiteral("señal %1").arg(WTERMSIG(estado));
            QTest::qSleep(10);
        }
        kill(pid, SIGKILL);
        waitpid(pid, &estado, 0);
        return QStringLiteral("colgado");
    }

    // The lines the program wrote; not the sanitizers' own ("==PID==..."), which note a
    // program name they cannot read.
    QStringList Salida() const
    {
        QFile f(QFile::decodeName(salida_));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lineas = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
        lineas.removeIf([](const QString &l) { return l.startsWith(u"=="); });
        return lineas;
    }

    static QByteArray Enlace(const QByteArray &ruta)
    {
        QByteArray destino(8192, Qt::Uninitialized);
        const ssize_t n = readlink(ruta.constData(), destino.data(), std::size_t(destino.size()));
        return n < 0 ? QByteArray() : destino.left(n);
    }

    // The children of `padre`.
    static QByteArrayList HijosDe(pid_t padre)
    {
        QByteArrayList hijos;
        const QByteArray propio = QByteArray::number(qint64(padre));
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray linea = stat.readAll();
            const QByteArrayList campos = linea.mid(linea.lastIndexOf(')') + 2).split(' ');
            if (campos.size() > 1 && campos[1] == propio)
                hijos << pid.toLatin1();
        }
        return hijos;
    }

    static QByteArray Leer(const QByteArray &ruta)
    {
        QFile f(QFile::decodeName(ruta));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A line of /proc/PID/status, such as "Seccomp:\t2".
    static QByteArray Linea(const QByteArray &estado, const char *clave)
    {
        for (const QByteArray &linea : estado.split('\n'))
            if (linea.startsWith(QByteArray(clave) + ':'))
                return linea.simplified();
        return QByteArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(base_.isValid());
        salida_ = QFile::encodeName(base_.filePath(QStringLiteral("salida.txt")));
    }

    void cleanup() { QVERIFY(SinHijos()); }

    // Paths longer than one system call takes, which QTemporaryDir cannot remove.
    void cleanupTestCase()
    {
        QCOMPARE(QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), base_.path()}), 0);
    }

    void carpetas_data()
    {
        QTest::addColumn<QByteArray>("nombre"); // under the test's folder

        QTest::newRow("no UTF-8") << QByteArray("a\xf1o \xff\xfe");
        QTest::newRow("punto y coma y comillas") << QByteArray(" a;Data Source=/x; \"b\" 'c' ");
        QByteArray larga;
        while (larga.size() < 4000)
            larga += QByteArray(199, 'l') + '/';
        larga.truncate(4040 - base_.path().size());
        if (larga.endsWith('/'))
            larga.back() = 'l';
        QTest::newRow("más de 4000 bytes") << larga;
    }

    void carpetas()
    {
        QFETCH(QByteArray, nombre);
        const QByteArray carpeta = QFile::encodeName(base_.path()) + '/' + nombre;
        QVERIFY(carpeta.size() < 4096 - qsizetype(sizeof "/precios-actualizaciones"));
        QVERIFY(Instalar(carpeta, Catalogo("completo")));
        const QByteArray catalogo = carpeta + "/Precios_actualizaciones.mdb";

        // The checker lists what the catalogue holds, as from the catalogue in any folder.
        const pid_t referencia =
            Lanzar(QFile::encodeName(CarpetaPrograma()), "precios-catalogo", {QFile::encodeName(Catalogo("completo"))});
        QCOMPARE(Esperar(referencia), QStringLiteral("código 0"));
        const QStringList esperado = Salida().mid(1);
        QVERIFY(esperado.size() > 20);
        const pid_t comprobador = Lanzar(carpeta, "precios-catalogo");
        QCOMPARE(Esperar(comprobador), QStringLiteral("código 0"));
        const QStringList salida = Salida();
        QCOMPARE(salida.mid(1), esperado);
        // Shown as UTF-8 text, bytes that are not replaced.
        QCOMPARE(salida.value(0), QStringLiteral("Catálogo: ") + QString::fromUtf8(catalogo));

        // The window's reader: the one beside it, confined, holding nothing of the user's
        // terminal (/dev/null in, a pipe the window drains out, its channel), with nothing of
        // the window's environment. It holds the catalogue only while a load reads it.
        const pid_t ventana = Lanzar(carpeta, "precios-actualizaciones");
        QVERIFY(ventana > 0);
        // A failed check must not leave the window running for the next case.
        const auto matar = qScopeGuard([ventana] {
            if (waitpid(ventana, nullptr, WNOHANG) == 0) {
                kill(ventana, SIGKILL);
                waitpid(ventana, nullptr, 0);
            }
        });
        QByteArray lector;
        QByteArray estado;
        for (int vez = 0; vez < 3000 && Linea(estado, "Seccomp") != "Seccomp: 2"; ++vez) {
            QTest::qSleep(10);
            const QByteArrayList hijos = HijosDe(ventana);
            lector = hijos.size() == 1 ? hijos[0] : QByteArray();
            estado = lector.isEmpty() ? QByteArray() : Leer("/proc/" + lector + "/status");
        }
        const QByteArray proc = "/proc/" + lector;
        // Looked at while it waits for a request, as it did before and after the look (it
        // has not run between): while libmdb runs, its lines are caught on descriptors of
        // its own.
        const auto espera = [&proc] {
            const QByteArray estado = Leer(proc + "/status");
            return Leer(proc + "/syscall").split(' ').value(0) + ' ' + Linea(estado, "voluntary_ctxt_switches") + ' '
                   + Linea(estado, "nonvoluntary_ctxt_switches");
        };
        QMap<int, QByteArray> abiertos;
        QSet<QByteArray> variables;
        bool quieto = false;
        for (int vez = 0; vez < 3000 && !quieto; ++vez) {
            QTest::qSleep(10);
            const QByteArray antes = espera();
            if (!antes.startsWith(QByteArray::number(SYS_poll) + ' '))
                continue;
            abiertos.clear();
            for (const QString &fd : QDir(QString::fromLatin1(proc + "/fd")).entryList(QDir::Files | QDir::System))
                abiertos.insert(fd.toInt(), Enlace(proc + "/fd/" + fd.toLatin1()));
            variables.clear();
            for (const QByteArray &v : Leer(proc + "/environ").split('\0'))
                if (!v.isEmpty())
                    variables << v;
            quieto = espera() == antes;
        }
        QVERIFY(quieto);
        QCOMPARE(Linea(estado, "NoNewPrivs"), "NoNewPrivs: 1");
        QCOMPARE(Linea(estado, "Seccomp"), "Seccomp: 2");
        QCOMPARE(Enlace(proc + "/exe"), carpeta + "/precios-lector");
        QCOMPARE(abiertos.value(0), QByteArray("/dev/null"));
        QVERIFY(abiertos.value(1).startsWith("pipe:"));
        QCOMPARE(abiertos.value(2), abiertos.value(1));
        QVERIFY(abiertos.value(3).startsWith("socket:"));
        for (auto fd = abiertos.cbegin(); fd != abiertos.cend(); ++fd)
            QVERIFY2(fd.key() <= 3 || fd->startsWith("pipe:") || *fd == catalogo, fd->constData());
        QSet<QByteArray> propias{"MDB_JET3_CHARSET=CP1252", "PRECIOS_PADRE=" + QByteArray::number(qint64(ventana))};
        QSet<QByteArray> nombres;
        for (const QByteArray &v : variables)
            if (!propias.contains(v))
                nombres << v.left(v.indexOf('='));
        QVERIFY(variables.contains(propias));
        const QSet<QByteArray> sanitizadores{"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"};
        QCOMPARE(nombres - sanitizadores, QSet<QByteArray>());
        if (!LectorConSanitizador)
            QCOMPARE(nombres, QSet<QByteArray>());

        kill(ventana, SIGTERM);
        QCOMPARE(Esperar(ventana), QStringLiteral("señal %1").arg(SIGTERM));
    }

    // Where the system cannot name the program's folder, nothing is read, and no reader
    // is started from anywhere else: the checker finds no catalogue (no folder, no path),
    // and a file it is given fails as an unreadable one, since it has no reader.
    void sinCarpeta_data()
    {
        QTest::addColumn<bool>("sinProc"); // /proc hidden; otherwise a path too long for it
        QTest::addColumn<bool>("conFichero");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<QString>("mensaje");

        const QString ausente = QStringLiteral("precios-catalogo: No se encuentra el fichero: ");
        QTest::newRow("ruta del programa demasiado larga") << false << false << "código 3" << ausente;
        QTest::newRow("sin /proc") << true << false << "código 3" << ausente;
        QTest::newRow("sin /proc, con fichero") << true << true << "código 4"
                                                << "precios-catalogo: No se puede leer el catálogo: no se encuentra la "
                                                   "carpeta del programa, ni el lector en ella";
    }

    void sinCarpeta()
    {
        QFETCH(bool, sinProc);
        QFETCH(bool, conFichero);
        QFETCH(QString, codigo);
        QFETCH(QString, mensaje);
        QByteArray carpeta = QFile::encodeName(base_.path()) + "/sin_carpeta";
        while (!sinProc && carpeta.size() < 4080)
            carpeta += '/' + QByteArray(std::min<qsizetype>(200, 4080 - carpeta.size() - 1), 'l');
        QVERIFY(Instalar(carpeta, Catalogo("completo")));
        const QString fichero = Catalogo("completo");
        pid_t pid = -1;
        if (sinProc) {
            if (LectorConSanitizador)
                QSKIP("Los sanitizadores mismos necesitan /proc");
            const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
            if (unshare.isEmpty() || system("unshare -m --propagation private true 2>/dev/null") != 0)
                QSKIP("Sin permiso para ocultar /proc en un espacio de montajes propio");
            QByteArrayList orden{
                "-m",      "--propagation",
                "private", "sh",
                "-c",      "mount -t tmpfs ninguno /proc && cd \"$1\" && shift && exec ./precios-catalogo \"$@\"",
                "sh",      carpeta};
            if (conFichero)
                orden << QFile::encodeName(fichero);
            pid = Lanzar("/", QFile::encodeName(unshare), orden);
        } else {
            pid = Lanzar(carpeta, "precios-catalogo");
        }
        QCOMPARE(Esperar(pid), codigo);
        QCOMPARE(Salida(), QStringList{mensaje});
    }
};

QTEST_GUILESS_MAIN(TstProgramaCarpeta)
#include "tst_programa_carpeta.moc"
