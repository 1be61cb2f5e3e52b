#include "Confinamiento.h"
#include "Hijos.h"
#include "LimitesLector.h"
#include "RutaCatalogo.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

// The reader's confinement, applied by a process (confinado) that then does what a
// subverted reader would: each thing works unconfined, and is refused or kills the
// process once confined.
class TstConfinamiento : public QObject
{
    Q_OBJECT

    QTemporaryDir carpeta_;

    // How the process ended: "código N" or "señal N".
    static QString Fin(const QStringList &argumentos)
    {
        QList<QByteArray> bytes{QFile::encodeName(CarpetaPrograma() + QStringLiteral("/confinado"))};
        for (const QString &a : argumentos)
            bytes << QFile::encodeName(a);
        std::vector<char *> argv;
        for (QByteArray &b : bytes)
            argv.push_back(b.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
            return QStringLiteral("no empezó");
        int estado = 0;
        if (waitpid(pid, &estado, 0) != pid)
            return QStringLiteral("perdido");
        if (WIFSIGNALED(estado))
            return QStringLiteral("señal %1").arg(WTERMSIG(estado));
        return QStringLiteral("código %1").arg(WEXITSTATUS(estado));
    }

private slots:
    void initTestCase() { QVERIFY(carpeta_.isValid()); }

    void cleanup() { QVERIFY(SinHijos()); }

    void intentos_data()
    {
        QTest::addColumn<QString>("accion");    // confinado's first argument
        QTest::addColumn<bool>("abreFichero");  // under the sanitizers only Landlock refuses it
        QTest::addColumn<QString>("confinado");
        QTest::addColumn<qint64>("escritos");   // the bytes it leaves in the file, unconfined

        const QString filtro = QStringLiteral("señal %1").arg(SIGSYS);
        // Under the sanitizers the filter lets files be opened (they read /proc/self);
        // Landlock refuses the rest.
        const QString apertura = LectorConSanitizador ? QStringLiteral("código 1") : filtro;
        QTest::newRow("abrir un fichero") << "abrir" << true << apertura << qint64(0);
        QTest::newRow("crear un fichero") << "crear" << true << apertura << qint64(0);
        QTest::newRow("escribir en un fichero abierto")
            << "escribir" << false << QStringLiteral("señal %1").arg(SIGXFSZ) << qint64(1);
        QTest::newRow("abrir un socket de red") << "red" << false << filtro << qint64(0);
        QTest::newRow("empezar un proceso") << "proceso" << false << filtro << qint64(0);
        QTest::newRow("ejecutar un programa") << "ejecutar" << false << filtro << qint64(0);
        QTest::newRow("señalar a otro proceso") << "senal" << false << filtro << qint64(0);
    }

    void intentos()
    {
        QFETCH(QString, accion);
        QFETCH(bool, abreFichero);
        QFETCH(QString, confinado);
        QFETCH(qint64, escritos);
        if (LectorConSanitizador && abreFichero && !HayLandlock())
            QSKIP("Sin Landlock, un lector con sanitizadores abre ficheros");
        const QString fichero = carpeta_.filePath(QStringLiteral("escrito"));
        QFile escrito(fichero);
        QVERIFY(escrito.open(QIODevice::WriteOnly));
        escrito.close();

        QCOMPARE(Fin({accion, QStringLiteral("--sin-confinar"), fichero}), QStringLiteral("código 0"));
        QCOMPARE(Fin({accion, fichero}), confinado);
        QCOMPARE(QFileInfo(fichero).size(), escritos);
        QVERIFY(!QFile::exists(fichero + QStringLiteral(".nuevo")));
    }
};

QTEST_GUILESS_MAIN(TstConfinamiento)
#include "tst_confinamiento.moc"
