#include "Confinamiento.h"
#include "VersionLandlock.h"
#include "Hijos.h"
#include "LimitesLector.h"
#include "RutaCatalogo.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

// The reader's confinement, applied by a process (confinado) that then does what a
// subverted reader would: each thing works unconfined, and is refused or kills the
// process once confined. Every attack is tried with each wall: with all of them, with
// Landlock held to what Debian 12's kernel offers (version 2: no scoped signals, no
// network rules), and with no Landlock at all, where the filter holds alone.
class TstConfinamiento : public QObject
{
    Q_OBJECT

    QTemporaryDir carpeta_;

    // Starts a process with `canal` as its descriptor 3; its pid, or -1.
    static pid_t Lanzar(const QString &programa, const QStringList &argumentos, int canal)
    {
        QList<QByteArray> bytes{QFile::encodeName(programa)};
        for (const QString &a : argumentos)
            bytes << QFile::encodeName(a);
        std::vector<char *> argv;
        for (QByteArray &b : bytes)
            argv.push_back(b.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t acciones;
        posix_spawn_file_actions_init(&acciones);
        posix_spawn_file_actions_addopen(&acciones, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (canal >= 0)
            posix_spawn_file_actions_adddup2(&acciones, canal, 3);
        pid_t pid = -1;
        const int r = posix_spawn(&pid, argv[0], &acciones, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&acciones);
        return r == 0 ? pid : -1;
    }

    // How a process ended: "código N" or "señal N".
    static QString Fin(pid_t pid)
    {
        if (pid < 0)
            return QStringLiteral("no empezó");
        int estado = 0;
        if (waitpid(pid, &estado, 0) != pid)
            return QStringLiteral("perdido");
        if (WIFSIGNALED(estado))
            return QStringLiteral("señal %1").arg(WTERMSIG(estado));
        return QStringLiteral("código %1").arg(WEXITSTATUS(estado));
    }

    // confinado run to its end, with its channel; how it ended.
    static QString Confinado(const QStringList &argumentos, int canal)
    {
        return Fin(Lanzar(CarpetaPrograma() + QStringLiteral("/confinado"), argumentos, canal));
    }

    // The ways the confinement is tried: the option given to confinado, and whether
    // Landlock takes part.
    static QList<std::pair<const char *, QString>> Muros()
    {
        return {{"todos", QString()},
                {"Landlock 2", QStringLiteral("--landlock=2")},
                {"sin Landlock", QStringLiteral("--landlock=0")}};
    }

private slots:
    void initTestCase() { QVERIFY(carpeta_.isValid()); }

    void cleanup() { QVERIFY(SinHijos()); }

    void intentos_data()
    {
        QTest::addColumn<QString>("accion"); // confinado's first argument
        QTest::addColumn<QString>("muros");  // its option: which walls stand
        QTest::addColumn<QString>("confinado");
        QTest::addColumn<qint64>("escritos"); // the bytes it leaves in the file, unconfined

        const QString filtro = QStringLiteral("señal %1").arg(SIGSYS);
        // Under the sanitizers the filter lets files be opened (they read /proc/self);
        // Landlock refuses the rest.
        const QString apertura = LectorConSanitizador ? QStringLiteral("código 1") : filtro;
        // A write into a file meets the file-size limit; the sanitizers write where
        // they please.
        const QString limite = QStringLiteral("señal %1").arg(SIGXFSZ);
        struct Intento
        {
            const char *nombre;
            const char *accion;
            QString confinado;
            qint64 escritos;
        };
        const QList<Intento> intentos{
            {"abrir un fichero", "abrir", apertura, 0},
            {"consultar una ruta", "consultar", QStringLiteral("código 1"), 0},
            {"crear un fichero", "crear", apertura, 0},
            {"escribir en un fichero abierto", "escribir", limite, 1},
            {"escribir en otro descriptor", "escribir-otro", LectorConSanitizador ? limite : filtro, 1},
            {"truncar un fichero abierto", "truncar", filtro, 0},
            {"abrir un socket de red", "red", filtro, 0},
            {"enviar por otro socket", "otro-socket", filtro, 0},
            {"empezar un proceso", "proceso", filtro, 0},
            {"ejecutar un programa", "ejecutar", filtro, 0},
            {"señalar a otro proceso", "senal", filtro, 0},
            {"F_SETOWN", "fcntl-setown", filtro, 0},
            {"F_SETOWN_EX", "fcntl-setown-ex", filtro, 0},
            {"F_SETSIG", "fcntl-setsig", filtro, 0},
            {"O_ASYNC", "fcntl-o-async", filtro, 0},
            {"F_SETLEASE", "fcntl-setlease", filtro, 0},
            {"F_NOTIFY", "fcntl-notify", filtro, 0},
            {"F_SETLK", "fcntl-setlk", filtro, 0},
            {"F_OFD_SETLK", "fcntl-ofd-setlk", filtro, 0},
            {"ioctl", "ioctl", QStringLiteral("código 1"), 0},
            {"leer la entrada estándar", "leer-0", filtro, 0},
            {"copiar la salida de errores", "copiar-2", filtro, 0},
            {"copiar la salida de errores a otro descriptor", "dup2-otro", filtro, 0},
            {"memoria ejecutable nueva", "mmap-exec", filtro, 0},
            {"hacer ejecutable la memoria", "mprotect-exec", filtro, 0},
        };
        for (const auto &[muro, opcion] : Muros()) {
            for (const Intento &i : intentos)
                QTest::addRow("%s: %s", muro, i.nombre)
                    << QString::fromLatin1(i.accion) << opcion << i.confinado << i.escritos;
            // The sanitizers' helper sets its own attributes.
            if (!LectorConSanitizador)
                QTest::addRow("%s: prctl", muro) << QStringLiteral("prctl") << opcion << filtro << qint64(0);
        }
    }

    void intentos()
    {
        QFETCH(QString, accion);
        QFETCH(QString, muros);
        QFETCH(QString, confinado);
        QFETCH(qint64, escritos);
        const bool conLandlock = VersionLandlock() >= 1 && muros != QLatin1StringView("--landlock=0");
        // The sanitizers' filter lets files be opened: without Landlock such a reader
        // refuses to go on at all.
        if (LectorConSanitizador && !conLandlock)
            confinado = QStringLiteral("código 3");
        const QString fichero = carpeta_.filePath(QStringLiteral("escrito"));
        QFile escrito(fichero);
        QVERIFY(escrito.open(QIODevice::WriteOnly));
        escrito.close();
        int canal[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, canal), 0);

        QCOMPARE(Confinado({accion, QStringLiteral("--sin-confinar"), fichero}, canal[1]), QStringLiteral("código 0"));
        QCOMPARE(QFileInfo(fichero).size(), escritos);
        QVERIFY(escrito.resize(0));
        QStringList argumentos{accion};
        if (!muros.isEmpty())
            argumentos << muros;
        QCOMPARE(Confinado(argumentos << fichero, canal[1]), confinado);
        QCOMPARE(QFileInfo(fichero).size(), qint64(0));
        QVERIFY(!QFile::exists(fichero + QStringLiteral(".nuevo")));
        close(canal[0]);
        close(canal[1]);
    }

    // The whole attack: a reader that makes the kernel signal another process of the
    // user when the window next writes to the channel. Unconfined the other process
    // dies of the signal armed; confined it lives on until the test ends it.
    void senalAsincrona_data()
    {
        QTest::addColumn<QString>("muros");
        QTest::addColumn<int>("senalFinal"); // the signal the other process ends by
        QTest::newRow("sin confinar") << QStringLiteral("--sin-confinar") << int(SIGKILL);
        for (const auto &[muro, opcion] : Muros())
            QTest::newRow(muro) << opcion << int(SIGTERM);
    }

    void senalAsincrona()
    {
        QFETCH(QString, muros);
        QFETCH(int, senalFinal);
        int canal[2];
        QCOMPARE(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, canal), 0);
        const pid_t otro = Lanzar(QStringLiteral("/bin/sleep"), {QStringLiteral("60")}, -1);
        QVERIFY(otro > 0);
        QStringList argumentos{QStringLiteral("asincrono")};
        if (!muros.isEmpty())
            argumentos << muros;
        const QString fin = Confinado(argumentos << QString::number(otro), canal[1]);
        const bool sinLandlock = VersionLandlock() < 1 || muros == QLatin1StringView("--landlock=0");
        QCOMPARE(fin, muros == QLatin1StringView("--sin-confinar") ? QStringLiteral("código 0")
                      : LectorConSanitizador && sinLandlock        ? QStringLiteral("código 3")
                                                                   : QStringLiteral("señal %1").arg(SIGSYS));
        // The window's next request. The signal, if armed, is queued as the bytes arrive,
        // before the test's own.
        QCOMPARE(send(canal[0], "x", 1, MSG_NOSIGNAL), ssize_t(1));
        kill(otro, SIGTERM);
        QCOMPARE(Fin(otro), QStringLiteral("señal %1").arg(senalFinal));
        close(canal[0]);
        close(canal[1]);
    }
};

QTEST_GUILESS_MAIN(TstConfinamiento)
#include "tst_confinamiento.moc"
