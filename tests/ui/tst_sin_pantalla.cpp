#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

// The real program started where there is no display: it says so and ends with status 1,
// before the toolkit would abort it.
class TstSinPantalla : public QObject
{
    Q_OBJECT

private slots:
    void sinPantalla_data()
    {
        QTest::addColumn<QStringList>("variables"); // NAME=value set over the cleared ones

        QTest::newRow("sin variables") << QStringList{};
        QTest::newRow("variables vacías") << QStringList{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
        QTest::newRow("sesión Wayland sin su pantalla") << QStringList{"XDG_SESSION_TYPE=wayland"};
    }

    void sinPantalla()
    {
        QFETCH(QStringList, variables);

        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        for (const char *nombre : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            entorno.remove(QLatin1String(nombre));
        for (const QString &v : variables)
            entorno.insert(v.section(u'=', 0, 0), v.section(u'=', 1));

        QProcess programa;
        programa.setProcessEnvironment(entorno);
        programa.start(QCoreApplication::applicationDirPath() + QStringLiteral("/precios-actualizaciones"), {});
        QVERIFY(programa.waitForFinished(30000));
        QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programa.exitCode(), 1);
        QCOMPARE(programa.readAllStandardError(),
                 QByteArray("precios-actualizaciones: no hay pantalla en la que abrir la ventana "
                            "(ni DISPLAY ni WAYLAND_DISPLAY tienen valor)\n"));
        QCOMPARE(programa.readAllStandardOutput(), QByteArray());
    }
};

QTEST_GUILESS_MAIN(TstSinPantalla)
#include "tst_sin_pantalla.moc"
