// The built precios-catalogo command, run as a separate process on copies of the real
// catalogues, under Spanish regional settings.

#include "Catalogos.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

class TstPreciosCatalogo : public QObject
{
    Q_OBJECT

    struct Salida
    {
        bool terminado = false;
        int estado = -1;
        QStringList lineas; // standard output
        QString errores;    // standard error
    };

    static QString Programa()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/precios-catalogo");
    }

    // Runs the command with LANG=es_ES.UTF-8 and no LC_ALL or other LC_* to override it,
    // plus the variables given.
    static Salida Ejecutar(const QStringList &argumentos, const QStringList &variables = {})
    {
        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        for (const QString &nombre : entorno.keys())
            if (nombre.startsWith(QLatin1String("LC_")))
                entorno.remove(nombre);
        entorno.remove(QStringLiteral("LANGUAGE"));
        entorno.insert(QStringLiteral("LANG"), QStringLiteral("es_ES.UTF-8"));
        for (const QString &variable : variables)
            entorno.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));

        QProcess proceso;
        proceso.setProcessEnvironment(entorno);
        proceso.start(Programa(), argumentos);
        Salida salida;
        salida.terminado = proceso.waitForFinished(60000)
                           && proceso.exitStatus() == QProcess::NormalExit;
        salida.estado = proceso.exitCode();
        QString texto = QString::fromUtf8(proceso.readAllStandardOutput());
        if (texto.endsWith(u'\n'))
            texto.chop(1);
        salida.lineas = texto.isEmpty() ? QStringList() : texto.split(u'\n');
        salida.errores = QString::fromUtf8(proceso.readAllStandardError());
        return salida;
    }

    // The `cuantas` lines after the line `titulo`, or nothing when that line is missing.
    static QStringList Seccion(const QStringList &lineas, const QString &titulo, int cuantas)
    {
        const qsizetype k = lineas.indexOf(titulo);
        if (k < 0)
            return {QStringLiteral("(no hay línea «%1»)").arg(titulo)};
        return lineas.mid(k + 1, cuantas);
    }

    QTemporaryDir carpeta;

private slots:
    void initTestCase()
    {
        QVERIFY2(QFile::exists(Programa()), qPrintable(Programa()));
        QVERIFY(carpeta.isValid());
    }

    void completo()
    {
        const QString fichero = CopiarAlPrograma(carpeta, QStringLiteral("completo"));
        QVERIFY(!fichero.isEmpty());
        const Salida s = Ejecutar({fichero});
        QVERIFY(s.terminado);
        QCOMPARE(s.estado, 0);
        const QStringList &l = s.lineas;
        QVERIFY(!l.isEmpty());
        QCOMPARE(l.first(), QStringLiteral("Catálogo: ") + fichero);

        QCOMPARE(Seccion(l, "Familias (4):", 4),
                 (QStringList{"  1. Contabilidad", "  2. Nóminas", "  3. Facturación",
                              "  4. Sin programas"}));
        QCOMPARE(Seccion(l, "Años (4):", 4),
                 (QStringList{"  1. 2023  [coeficiente 0,5]", "  2. 2024  [coeficiente 0,7]",
                              "  3. 2025  [coeficiente 0,85]", "  4. 2026  [coeficiente 1]"}));
        QCOMPARE(Seccion(l, "Puestos (4):", 4),
                 (QStringList{"  1. 1  [coeficiente 1,2]", "  2. 2 a 5  [coeficiente 2,5]",
                              "  3. 6 a 10  [coeficiente 4]",
                              "  4. Ilimitados  [coeficiente 7,5]"}));
        QCOMPARE(Seccion(l, "Programas de la familia 1, «Contabilidad» (3):", 3),
                 (QStringList{"  1. 1000 - Contabilidad Base  [precio 1000]",
                              "  2. 1500,5 - Contabilidad Profesional  [precio 1500,5]",
                              "  3. 99,99 - Contabilidad Módulo Bancos  [precio 99,99]"}));
        QCOMPARE(Seccion(l, "Programas de la familia 2, «Nóminas» (2):", 2),
                 (QStringList{"  1. 850 - Nóminas Estándar  [precio 850]",
                              "  2. 1234,5678 - Nóminas Plus  [precio 1234,5678]"}));
        QVERIFY(l.contains("Programas de la familia 3, «Facturación» (2):"));
        QVERIFY(l.contains("Programas de la familia 4, «Sin programas» (0):"));
        QCOMPARE(l.last(), QStringLiteral("Filas omitidas (0):"));
    }

    // Every row left out, with its table, row, column and reason; the null-named family
    // still listed, and the family after it with its own programs.
    void nulos()
    {
        const QString fichero = CopiarAlPrograma(carpeta, QStringLiteral("nulos"));
        QVERIFY(!fichero.isEmpty());
        const Salida s = Ejecutar({fichero});
        QVERIFY(s.terminado);
        QCOMPARE(s.estado, 0);
        const QStringList &l = s.lineas;
        QCOMPARE(Seccion(l, "Familias (3):", 3),
                 (QStringList{"  1. Primera", "  2. ", "  3. Tercera"}));
        QCOMPARE(Seccion(l, "Años (2):", 2),
                 (QStringList{"  1. 2024  [coeficiente 1]", "  2. 2025  [coeficiente 1,1]"}));
        QCOMPARE(Seccion(l, "Puestos (2):", 2),
                 (QStringList{"  1. 1  [coeficiente 1]", "  2. 4  [coeficiente 3]"}));
        QCOMPARE(Seccion(l, "Programas de la familia 1, «Primera» (2):", 2),
                 (QStringList{"  1. 100 -   [precio 100]",
                              "  2. 300 - Trescientos  [precio 300]"}));
        QCOMPARE(Seccion(l, "Programas de la familia 3, «Tercera» (1):", 1),
                 QStringList{"  1. 333 - Familia número 3  [precio 333]"});
        // Null anyo sorts first, so the year rows left out are the first two in order.
        QCOMPARE(Seccion(l, "Filas omitidas (5):", 6), // and nothing after them
                 (QStringList{"  anyos, fila 1, columna anyo: valor nulo",
                              "  anyos, fila 2, columna coeficiente: valor nulo",
                              "  puestos, fila 2, columna puestos: valor nulo",
                              "  puestos, fila 3, columna coeficiente: valor nulo",
                              "  programas, fila 2, columna precio: valor nulo"}));
        // The report says it once: the load's own warnings are silenced.
        QVERIFY2(!s.errores.contains(QLatin1String("Fila omitida")), qPrintable(s.errores));
    }

    // Without an argument: the catalogue beside the program.
    void sinArgumento()
    {
        const QString fichero = RutaCatalogo(QCoreApplication::applicationDirPath());
        if (!QFile::exists(fichero))
            QSKIP("no demo catalogue beside the program");
        const Salida s = Ejecutar({});
        QVERIFY(s.terminado);
        QCOMPARE(s.estado, 0);
        QVERIFY(!s.lineas.isEmpty());
        QCOMPARE(s.lineas.first(), QStringLiteral("Catálogo: ") + fichero);
    }

    // libmdb's variables in the user's environment change nothing the checker shows:
    // neither its debugging output, nor another character set, nor a search path.
    void entornoDeLibmdb()
    {
        const QString fichero = CopiarAlPrograma(carpeta, QStringLiteral("completo"));
        QVERIFY(!fichero.isEmpty());
        const Salida sin = Ejecutar({fichero});
        QCOMPARE(sin.estado, 0);
        const Salida con = Ejecutar({fichero}, {QStringLiteral("MDBOPTS=debug_all"), QStringLiteral("MDBICONV=ISO-8859-1"),
                                                QStringLiteral("MDB_JET3_CHARSET=KOI8-R"),
                                                QStringLiteral("MDBPATH=") + carpeta.path()});
        QVERIFY(con.terminado);
        QCOMPARE(con.estado, 0);
        QCOMPARE(con.lineas, sin.lineas);
        QCOMPARE(con.errores, sin.errores);
    }

    // The file given is the file read, a blank at the end of its name included; the name
    // without it is another file.
    void nombreConBlancoFinal()
    {
        QTemporaryDir otra;
        const QString fichero = otra.filePath(QStringLiteral("cat.mdb "));
        QVERIFY(QFile::copy(CatalogoPrueba(QStringLiteral("completo")), otra.filePath(QStringLiteral("cat.mdb"))));
        Salida s = Ejecutar({fichero});
        QCOMPARE(s.estado, 3);
        QCOMPARE(s.errores, QStringLiteral("No se encuentra el fichero: ") + fichero + u'\n');

        QVERIFY(QFile::copy(CatalogoPrueba(QStringLiteral("indices_10_20_30")), fichero));
        s = Ejecutar({fichero});
        QCOMPARE(s.estado, 0);
        QCOMPARE(s.lineas.value(0), QStringLiteral("Catálogo: ") + fichero);
        QCOMPARE(Seccion(s.lineas, "Familias (3):", 3), (QStringList{"  1. Diez", "  2. Veinte", "  3. Treinta"}));
    }

    void ficheroAusente()
    {
        const QString fichero = carpeta.filePath(QStringLiteral("no_existe.mdb"));
        const Salida s = Ejecutar({fichero});
        QVERIFY(s.terminado);
        QVERIFY(s.estado != 0);
        QCOMPARE(s.lineas, QStringList());
        QVERIFY2(s.errores.contains(QStringLiteral("No se encuentra el fichero: ") + fichero),
                 qPrintable(s.errores));
    }

    void ficheroIlegible_data()
    {
        QTest::addColumn<QByteArray>("contenido");
        QFile completo(CatalogoPrueba(QStringLiteral("completo")));
        QVERIFY(completo.open(QIODevice::ReadOnly));
        QTest::newRow("texto") << QByteArray("Esto no es una base de datos.\n");
        QTest::newRow("vacío") << QByteArray();
        QTest::newRow("completo.mdb cortado") << completo.read(4096);
    }

    void ficheroIlegible()
    {
        QFETCH(QByteArray, contenido);
        const QString fichero = carpeta.filePath(QStringLiteral("ilegible.mdb"));
        {
            QFile f(fichero);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(f.write(contenido), contenido.size());
        }
        const Salida s = Ejecutar({fichero});
        QVERIFY(s.terminado);
        QVERIFY(s.estado != 0);
        QCOMPARE(s.lineas, QStringList());
        QVERIFY2(s.errores.contains(QStringLiteral("No se puede leer el catálogo: ") + fichero),
                 qPrintable(s.errores));
    }

    void usoIncorrecto()
    {
        const Salida s = Ejecutar({QStringLiteral("uno.mdb"), QStringLiteral("dos.mdb")});
        QVERIFY(s.terminado);
        QVERIFY(s.estado != 0);
        QVERIFY2(s.errores.contains(QLatin1String("Uso: precios-catalogo [FICHERO]")),
                 qPrintable(s.errores));
    }
};

QTEST_GUILESS_MAIN(TstPreciosCatalogo)
#include "tst_precios_catalogo.moc"
