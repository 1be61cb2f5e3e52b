#include "RutaBytes.h"
#include "RutaCatalogo.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Where the program looks for its catalogue.
class TstCatalogoRuta : public QObject
{
    Q_OBJECT

private slots:
    void rutaCatalogo_data()
    {
        QTest::addColumn<QString>("carpeta");
        QTest::addColumn<QString>("ruta");
        QTest::newRow("sin separador final") << "/opt/precios"
                                             << "/opt/precios/Precios_actualizaciones.mdb";
        QTest::newRow("con separador final") << "/opt/precios/"
                                             << "/opt/precios/Precios_actualizaciones.mdb";
        QTest::newRow("raiz") << "/"
                              << "/Precios_actualizaciones.mdb";
        QTest::newRow("relativa") << "programa"
                                  << "programa/Precios_actualizaciones.mdb";
    }

    void rutaCatalogo()
    {
        QFETCH(QString, carpeta);
        QFETCH(QString, ruta);
        QCOMPARE(RutaCatalogo(carpeta), ruta);
    }

    void existeFichero_data()
    {
        QTest::addColumn<QString>("relativa"); // inside a fresh temporary folder
        QTest::addColumn<bool>("existe");
        QTest::addColumn<QString>("inalcanzable"); // MotivoInalcanzable, %1 the path; empty for none
        QTest::newRow("fichero") << "catalogo.mdb" << true << QString();
        QTest::newRow("carpeta") << "sub" << true << QString();
        QTest::newRow("no existe") << "falta.mdb" << false << QString();
        QTest::newRow("en carpeta que no existe") << "no_hay/catalogo.mdb" << false << QString();
        QTest::newRow("bajo un fichero") << "catalogo.mdb/otro.mdb" << false << QString();
        QTest::newRow("enlace a nada") << "roto" << false << QString();
        QTest::newRow("enlace a un fichero") << "enlace" << true << QString();
        // Nothing ExisteFichero can call existing, though something is there.
        const QString bucle = QStringLiteral("no se puede consultar «%1»: demasiados enlaces simbólicos");
        QTest::newRow("bucle de enlaces") << "bucle" << false << bucle;
        QTest::newRow("dentro de un bucle") << "bucle/catalogo.mdb" << false << bucle;
    }

    void existeFichero()
    {
        QFETCH(QString, relativa);
        QFETCH(bool, existe);
        QFETCH(QString, inalcanzable);
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        QVERIFY(QDir(carpeta.path()).mkdir(QStringLiteral("sub")));
        QFile fichero(carpeta.filePath(QStringLiteral("catalogo.mdb")));
        QVERIFY(fichero.open(QIODevice::WriteOnly));
        fichero.close();
        const QByteArray dentro = QFile::encodeName(carpeta.path()) + '/';
        QCOMPARE(symlink("falta.mdb", dentro + "roto"), 0);
        QCOMPARE(symlink("catalogo.mdb", dentro + "enlace"), 0);
        QCOMPARE(symlink("bucle", dentro + "bucle"), 0);
        const QString ruta = carpeta.filePath(relativa);
        QCOMPARE(ExisteFichero(ruta), existe);
        QCOMPARE(MotivoInalcanzable(ruta),
                 inalcanzable.isEmpty() ? std::nullopt : std::optional(inalcanzable.arg(ruta)));
    }

    void existeFicheroNoRecuerdaFallos()
    {
        QTemporaryDir carpeta;
        const QString ruta = carpeta.filePath(QStringLiteral("tarde.mdb"));
        QVERIFY(!ExisteFichero(ruta));
        QFile fichero(ruta);
        QVERIFY(fichero.open(QIODevice::WriteOnly));
        fichero.close();
        QVERIFY(ExisteFichero(ruta));
        QVERIFY(QFile::remove(ruta));
        QVERIFY(!ExisteFichero(ruta));
        QVERIFY(!ExisteFichero(QString()));
    }

    // A path's bytes, valid UTF-8 or not, come back exactly from its text; the text of
    // valid UTF-8 is the ordinary one.
    void rutaEnBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("texto"); // empty: only the bytes must come back

        QTest::newRow("ascii") << QByteArray("/opt/precios") << QStringLiteral("/opt/precios");
        QTest::newRow("utf-8") << QByteArray("/opt/a\xc3\xb1o \xe2\x82\xac") << QStringLiteral("/opt/año €");
        QTest::newRow("fuera del plano básico") << QByteArray("/\xf0\x90\x82\x80") << QString::fromUcs4(U"/\U00010080");
        QTest::newRow("latin-1") << QByteArray("/opt/a\xf1o") << QString();
        QTest::newRow("byte suelto al final") << QByteArray("/opt/\xc3") << QString();
        QTest::newRow("sobrelarga") << QByteArray("/\xc0\xaf") << QString();
        QTest::newRow("suplente codificado") << QByteArray("/\xed\xb2\x80") << QString();
        QTest::newRow("más allá de U+10FFFF") << QByteArray("/\xf4\x90\x80\x80") << QString();
        QTest::newRow("mezcla") << QByteArray("\xff\xc3\xb1\x80\xf0\x90\x82\x80\xdc") << QString();
    }

    void rutaEnBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, texto);
        const QString leido = TextoDeRuta(bytes);
        if (!texto.isEmpty())
            QCOMPARE(leido, texto);
        QCOMPARE(BytesDeRuta(leido), bytes);
    }

    // A folder whose name is not UTF-8 holds a file that exists.
    void existeFicheroNoUtf8()
    {
        QTemporaryDir carpeta;
        const QByteArray ruta = QFile::encodeName(carpeta.path()) + "/a\xf1o\xff";
        QVERIFY(mkdir(ruta.constData(), 0700) == 0);
        const QString fichero = RutaCatalogo(TextoDeRuta(ruta));
        QVERIFY(!ExisteFichero(fichero));
        const int fd = open(BytesDeRuta(fichero).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        close(fd);
        QVERIFY(ExisteFichero(fichero));
        QCOMPARE(BytesDeRuta(fichero), ruta + "/Precios_actualizaciones.mdb");
    }

    // Started through a symlink in another folder, the program still finds the folder
    // of its real executable.
    void carpetaProgramaResuelveEnlaces()
    {
        QTemporaryDir carpeta;
        const QString enlace = carpeta.filePath(QStringLiteral("enlace"));
        const QString real = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        QVERIFY(QFile::link(real, enlace));

        QProcess proceso;
        proceso.start(enlace, {QStringLiteral("--carpeta-programa")});
        QVERIFY(proceso.waitForFinished(30000));
        QCOMPARE(proceso.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(proceso.readAllStandardOutput()).trimmed(), QFileInfo(real).absolutePath());
        QCOMPARE(CarpetaPrograma(), QFileInfo(real).absolutePath());
    }
};

int main(int argc, char **argv)
{
    // Child mode for the symlink test: just say where the program is.
    if (argc == 2 && qstrcmp(argv[1], "--carpeta-programa") == 0) {
        std::fputs(CarpetaPrograma().toUtf8().constData(), stdout);
        return 0;
    }
    QCoreApplication app(argc, argv);
    TstCatalogoRuta prueba;
    return QTest::qExec(&prueba, argc, argv);
}

#include "tst_catalogo_ruta.moc"
