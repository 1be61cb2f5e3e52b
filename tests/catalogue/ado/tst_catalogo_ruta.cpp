#include "RutaCatalogo.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

// Where the program looks for its catalogue.
class TstCatalogoRuta : public QObject
{
    Q_OBJECT

private slots:
    void rutaCatalogo_data()
    {
        QTest::addColumn<QString>("carpeta");
        QTest::addColumn<QString>("ruta");
        QTest::newRow("sin separador final") << "/opt/precios" << "/opt/precios/Precios_actualizaciones.mdb";
        QTest::newRow("con separador final") << "/opt/precios/" << "/opt/precios/Precios_actualizaciones.mdb";
        QTest::newRow("raiz") << "/" << "/Precios_actualizaciones.mdb";
        QTest::newRow("relativa") << "programa" << "programa/Precios_actualizaciones.mdb";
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
        QTest::newRow("fichero") << "catalogo.mdb" << true;
        QTest::newRow("carpeta") << "sub" << true;
        QTest::newRow("no existe") << "falta.mdb" << false;
        QTest::newRow("en carpeta que no existe") << "no_hay/catalogo.mdb" << false;
        QTest::newRow("bajo un fichero") << "catalogo.mdb/otro.mdb" << false;
    }

    void existeFichero()
    {
        QFETCH(QString, relativa);
        QFETCH(bool, existe);
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        QVERIFY(QDir(carpeta.path()).mkdir(QStringLiteral("sub")));
        QFile fichero(carpeta.filePath(QStringLiteral("catalogo.mdb")));
        QVERIFY(fichero.open(QIODevice::WriteOnly));
        fichero.close();
        QCOMPARE(ExisteFichero(carpeta.filePath(relativa)), existe);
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
        QCOMPARE(QString::fromUtf8(proceso.readAllStandardOutput()).trimmed(),
                 QFileInfo(real).absolutePath());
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
