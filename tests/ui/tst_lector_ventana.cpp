#include "CargaListas.h"
#include "CatalogoGenerado.h"
#include "Hijos.h"
#include "Ventana.h"
#include "RutaCatalogo.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <functional>
#include <memory>

#include <sys/wait.h>

// What is done to the open window's catalogue, at its path.
using CambioCatalogo = void (*)(const QString &ruta);
Q_DECLARE_METATYPE(CambioCatalogo)

// A source of the window's that changes the catalogue just before its second opening
// (the first family's, after the lists'), then opens it as it would.
class CambioEntreAperturas final : public FuenteCatalogo
{
public:
    CambioEntreAperturas(std::unique_ptr<FuenteCatalogo> fuente, std::function<void()> cambio)
        : fuente_(std::move(fuente)),
          cambio_(std::move(cambio))
    {}
    Esperado<std::unique_ptr<CatalogoAbierto>> AbrirFichero(const QString &fichero) override
    {
        if (++aperturas_ == 2)
            cambio_();
        return fuente_->AbrirFichero(fichero);
    }

private:
    std::unique_ptr<FuenteCatalogo> fuente_;
    std::function<void()> cambio_;
    int aperturas_ = 0;
};

// The window on the test's X server while its catalogue reader fails, or its catalogue
// changes under it: it stays open, and only the lists that could not be read are empty.
class TstLectorVentana : public QObject
{
    Q_OBJECT

    QLocale localeAnterior;

    static QString Catalogo(const char *nombre)
    {
        return QStringLiteral(PRECIOS_CATALOGOS_PRUEBA "/") + QLatin1String(nombre) + QStringLiteral(".mdb");
    }

    // The next family, chosen from the keyboard as the user would.
    static bool SiguienteFamilia(frmPrincipal *v)
    {
        for (int tab = 0; tab < 10 && QApplication::focusWidget() != v->cmbFamilias; ++tab)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (QApplication::focusWidget() != v->cmbFamilias)
            return false;
        QTest::keyClick(v->cmbFamilias, Qt::Key_Down);
        return true;
    }

    static void Sustituir(const QString &ruta)
    {
        QVERIFY(QFile::remove(ruta));
        QVERIFY(QFile::copy(Catalogo("indices_10_20_30"), ruta));
    }

    static void BorrarCabecera(const QString &ruta)
    {
        QFile fichero(ruta);
        QVERIFY(fichero.open(QIODevice::ReadWrite));
        const QByteArray ceros(4096, '\0');
        QCOMPARE(fichero.write(ceros), ceros.size());
    }

    template <qint64 Bytes>
    static void Cortar(const QString &ruta)
    {
        QFile fichero(ruta);
        QVERIFY(fichero.open(QIODevice::ReadWrite));
        QVERIFY(fichero.resize(Bytes));
    }

    static void Borrar(const QString &ruta) { QVERIFY(QFile::remove(ruta)); }

private slots:
    void initTestCase()
    {
        localeAnterior = QLocale();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    }

    void cleanupTestCase() { QLocale::setDefault(localeAnterior); }

    void cleanup()
    {
        qunsetenv("PRECIOS_PRUEBA_AVERIA");
        qunsetenv("PRECIOS_PRUEBA_PLAZO");
        QVERIFY(SinHijos());
    }

    // Where the system cannot name the program's folder: no message, no list, and no
    // reader started from anywhere.
    void sinCarpetaDelPrograma()
    {
        frmPrincipal v{QString()};
        QTest::ignoreMessage(QtWarningMsg, "No se encuentra la carpeta del programa");
        v.Form_Load();
        QCOMPARE(v.cmbFamilias->count(), 0);
        QCOMPARE(v.cmbAnyos->count(), 0);
        QVERIFY(SinHijos());
    }

    // A catalogue of 261 MB whose seat rows the loader leaves out, every one of its four
    // million: the window opens with its other lists filled and no seats, and the rows
    // left out are recorded one by one only up to the limit, the rest as a count.
    void todasLasFilasOmitidas()
    {
        QTemporaryDir carpeta;
        QVERIFY(!CatalogoSinPuestos(carpeta, 17).isEmpty());
        static int omitidas = 0;
        static QStringList otras; // the other warnings of the seats
        omitidas = 0;
        otras.clear();
        const QtMessageHandler anterior = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &contexto,
                                                                    const QString &texto) {
            if (QByteArrayView(contexto.category) != "precios.catalogo" || !texto.contains(QStringLiteral("puestos")))
                return;
            if (texto.startsWith(QStringLiteral("Fila omitida: tabla puestos")))
                ++omitidas;
            else
                otras << texto;
        });
        Ventana v = Abrir(carpeta.path());
        qInstallMessageHandler(anterior);
        QVERIFY(v);
        QCOMPARE(Entradas(v->cmbFamilias).size(), 3);
        QCOMPARE(v->cmbAnyos->count(), 32767);
        QCOMPARE(v->cmbPuestos->count(), 0);
        QCOMPARE(v->cmbProgramas->count(), 32767);
        QVERIFY(v->txtPrecio->text().isEmpty());
        // Under the sanitizers the reading may run past the query's time and fail: either
        // way no more than the limit is recorded and one line counts the rest; a query that
        // stopped says so, as the row set and as the list.
        QCOMPARE(omitidas, 1000);
        const bool interrumpida = otras.size() == 3;
        QVERIFY2(otras.size() == (interrumpida ? 3 : 1), qPrintable(otras.join(u'\n')));
        QVERIFY(otras.filter(QRegularExpression(QStringLiteral("^Tabla puestos: \\d+ filas omitidas más$"))).size()
                == 1);
        if (interrumpida)
            QVERIFY(!otras.filter(QStringLiteral("Tabla puestos: la lectura se interrumpió tras")).isEmpty());
    }

    // The start-up's warnings come in the order its queries are asked, family 1's programs
    // last, though those are read beside the years and seats over a reader of their own:
    // here the seats' query waits until the programs have long been read.
    void avisosEnOrdenDeLectura()
    {
        QTemporaryDir carpeta;
        QVERIFY(QFile::copy(Catalogo("nulos"), RutaCatalogo(carpeta.path())));
        qputenv("PRECIOS_PRUEBA_AVERIA", "puestos:esperar");
        static QStringList avisos;
        avisos.clear();
        const QtMessageHandler anterior =
            qInstallMessageHandler([](QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto) {
                if (tipo == QtWarningMsg && QByteArrayView(contexto.category) == "precios.catalogo")
                    avisos << texto;
            });
        Ventana v = Abrir(carpeta.path(), CarpetaPrograma() + QStringLiteral("/lector_averiado"));
        qInstallMessageHandler(anterior);
        QVERIFY(v);
        QCOMPARE(Entradas(v->cmbProgramas), (QStringList{"100 - ", "300 - Trescientos"}));
        QCOMPARE(avisos,
                 (QStringList{
                     "Fila omitida: tabla anyos, fila 3 (anyo nulo), columna anyo: valor nulo",
                     "Fila omitida: tabla anyos, fila 2 (anyo 2023), columna coeficiente: valor nulo",
                     "Fila omitida: tabla puestos, fila 2 (puestos nulo), columna puestos: valor nulo",
                     "Fila omitida: tabla puestos, fila 3 (puestos «3»), columna coeficiente: valor nulo",
                     "Fila omitida: tabla programas, fila 2 (programa «Sin precio»), columna precio: valor nulo",
                 }));
    }

    // A reader that crashes on every programs query: the other lists are filled, the
    // programs list stays empty, and the window goes on taking keys.
    void lectorQueFallaEnProgramas()
    {
        QTemporaryDir carpeta;
        QVERIFY(QFile::copy(Catalogo("completo"), RutaCatalogo(carpeta.path())));
        qputenv("PRECIOS_PRUEBA_AVERIA", "programas:violacion");
        const QRegularExpression aviso(
            QStringLiteral("^No se puede abrir SELECT \\* FROM programas WHERE familia=\\d - el lector terminó con "));
        QTest::ignoreMessage(QtWarningMsg, aviso);
        Ventana v = Abrir(carpeta.path(), CarpetaPrograma() + QStringLiteral("/lector_averiado"));
        QVERIFY(v);
        QCOMPARE(Entradas(v->cmbFamilias).size(), 4);
        QCOMPARE(Entradas(v->cmbAnyos).size(), 4);
        QCOMPARE(Entradas(v->cmbPuestos).size(), 4);
        QCOMPARE(v->cmbProgramas->count(), 0);
        QVERIFY(v->txtPrecio->text().isEmpty());

        QTest::ignoreMessage(QtWarningMsg, aviso);
        QVERIFY(SiguienteFamilia(v.get()));
        QCOMPARE(v->cmbFamilias->currentText(), QStringLiteral("Nóminas"));
        QCOMPARE(v->cmbProgramas->count(), 0);
        QVERIFY(v->isVisible());
        QVERIFY(v->isActiveWindow());
        QVERIFY(SinHijos());
    }

    // A reader that answers the programs' queries at once with the same rows again, rows
    // the loader leaves out, without end: the start-up and then a change of family each
    // end at their own deadline (made short here), each warned of, and the window keeps
    // the lists that came; a fresh reader serves the change.
    void lectorQueRepite()
    {
        QTemporaryDir carpeta;
        QVERIFY(QFile::copy(Catalogo("completo"), RutaCatalogo(carpeta.path())));
        qputenv("PRECIOS_PRUEBA_AVERIA", "programas:repetir");
        qputenv("PRECIOS_PRUEBA_PLAZO", "2000");
        static QStringList avisos; // but the rows left out, only counted
        static int omitidas = 0;
        const auto recoger = [] {
            avisos.clear();
            omitidas = 0;
            return qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &texto) {
                if (texto.startsWith(QStringLiteral("Fila omitida: tabla programas, fila ")))
                    ++omitidas;
                else
                    avisos << texto;
            });
        };
        const auto comprobar = [](int familia) {
            QCOMPARE(omitidas, 1000);
            QCOMPARE(avisos.size(), 3);
            const QString cortada = QStringLiteral("la lectura no terminó en 2 s");
            QCOMPARE(avisos[0],
                     QStringLiteral("No se puede leer SELECT * FROM programas WHERE familia=%1 - ").arg(familia)
                         + cortada);
            QVERIFY2(QRegularExpression(QStringLiteral("^Tabla programas: la lectura se interrumpió tras \\d+ filas: ")
                                        + cortada + u'$')
                         .match(avisos[1])
                         .hasMatch(),
                     qPrintable(avisos[1]));
            QVERIFY2(QRegularExpression(QStringLiteral("^Tabla programas: \\d+ filas omitidas más$"))
                         .match(avisos[2])
                         .hasMatch(),
                     qPrintable(avisos[2]));
        };
        QtMessageHandler anterior = recoger();
        Ventana v = Abrir(carpeta.path(), CarpetaPrograma() + QStringLiteral("/lector_averiado"));
        qInstallMessageHandler(anterior);
        QVERIFY(v);
        comprobar(1);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(Entradas(v->cmbFamilias).size(), 4);
        QCOMPARE(Entradas(v->cmbAnyos).size(), 4);
        QCOMPARE(Entradas(v->cmbPuestos).size(), 4);
        QCOMPARE(v->cmbProgramas->count(), 0);
        QVERIFY(v->txtPrecio->text().isEmpty());

        anterior = recoger();
        const bool cambiada = SiguienteFamilia(v.get());
        qInstallMessageHandler(anterior);
        QVERIFY(cambiada);
        comprobar(2);
        QCOMPARE(v->cmbFamilias->currentText(), QStringLiteral("Nóminas"));
        QCOMPARE(Entradas(v->cmbAnyos).size(), 4);
        QCOMPARE(Entradas(v->cmbPuestos).size(), 4);
        QCOMPARE(v->cmbProgramas->count(), 0);
        QVERIFY(v->txtPrecio->text().isEmpty());
        QVERIFY(v->isVisible());
        QVERIFY(v->isActiveWindow());
        QVERIFY(SinHijos());
    }

    // libmdb's variables in the window's environment change nothing it shows: its reader
    // gets an environment of its own.
    void entornoDeLibmdb()
    {
        QTemporaryDir carpeta;
        QVERIFY(QFile::copy(Catalogo("completo"), RutaCatalogo(carpeta.path())));
        const auto mostrado = [&] {
            Ventana v = Abrir(carpeta.path());
            if (!v)
                return QStringList{QStringLiteral("no se abrió")};
            return Entradas(v->cmbFamilias) + Entradas(v->cmbProgramas) + Entradas(v->cmbAnyos)
                   + Entradas(v->cmbPuestos) + QStringList{v->txtPrecio->text(), v->txtTotal->text()};
        };
        const QStringList sin = mostrado();
        QCOMPARE(sin.size(), 4 + 3 + 4 + 4 + 2);
        const QList<QByteArray> variables{"MDBOPTS", "MDBICONV", "MDB_JET3_CHARSET", "MDBPATH"};
        qputenv("MDBOPTS", "debug_all");
        qputenv("MDBICONV", "ISO-8859-1");
        qputenv("MDB_JET3_CHARSET", "KOI8-R");
        qputenv("MDBPATH", "/");
        const QStringList con = mostrado();
        for (const QByteArray &variable : variables)
            qunsetenv(variable.constData());
        QCOMPARE(con, sin);
    }

    // The catalogue changed during the window's load: another file put at the path
    // between the lists' opening and the first family's, so that the programs come from
    // it (the real reader, the change made just before the second opening); or the file
    // rewritten in place before the seats are read (the faulty reader waits at that step
    // until the change is made). Each list shows what it read and warns of what it could
    // not; the programs are read from the file at the path as it is then, as at every
    // change of family.
    void cambiadoAlCargar_data()
    {
        QTest::addColumn<QByteArray>("averia");       // the faulty reader's, or none for the real reader
        QTest::addColumn<CambioCatalogo>("entreDos"); // made before the second opening
        QTest::addColumn<QStringList>("puestos");
        QTest::addColumn<QStringList>("avisos");
        const QString cambio = QStringLiteral("el fichero cambió mientras se leía");
        QTest::newRow("sustituido entre las listas y los programas")
            << QByteArray() << CambioCatalogo(Sustituir) << QStringList{"1", "2 a 5", "6 a 10", "Ilimitados"}
            << QStringList();
        QTest::newRow("reescrito antes de los puestos")
            << QByteArray("puestos:reescribir") << CambioCatalogo(nullptr) << QStringList()
            << QStringList{QStringLiteral("No se puede abrir SELECT * FROM puestos - ") + cambio};
    }

    void cambiadoAlCargar()
    {
        QFETCH(QByteArray, averia);
        QFETCH(CambioCatalogo, entreDos);
        QFETCH(QStringList, puestos);
        QFETCH(QStringList, avisos);
        QTemporaryDir carpeta;
        const QString ruta = RutaCatalogo(carpeta.path());
        QVERIFY(QFile::copy(Catalogo("completo"), ruta));
        {
            // Put in place some time ago: any write now gives it new times.
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        if (!averia.isEmpty()) {
            qputenv("PRECIOS_PRUEBA_AVERIA", averia);
            qputenv("PRECIOS_PRUEBA_AVERIA_FICHERO", QFile::encodeName(ruta));
            qputenv("PRECIOS_PRUEBA_AVERIA_NUEVO", QFile::encodeName(Catalogo("indices_10_20_30")));
        }
        const FabricaFuente lector =
            LectorEn(averia.isEmpty() ? RutaLector() : CarpetaPrograma() + QStringLiteral("/lector_averiado"));
        const FabricaFuente fuente = [&]() -> std::unique_ptr<FuenteCatalogo> {
            return std::make_unique<CambioEntreAperturas>(lector(), [&] { entreDos(ruta); });
        };
        static QStringList vistos;
        vistos.clear();
        const QtMessageHandler anterior = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &texto) { vistos << texto; });
        auto v = std::make_unique<frmPrincipal>(carpeta.path(), nullptr, entreDos ? fuente : lector);
        v->Form_Load();
        qInstallMessageHandler(anterior);
        qunsetenv("PRECIOS_PRUEBA_AVERIA_FICHERO");
        qunsetenv("PRECIOS_PRUEBA_AVERIA_NUEVO");
        QCOMPARE(vistos.join(u'\n'), avisos.join(u'\n'));
        QCOMPARE(Entradas(v->cmbFamilias), QStringList({"Contabilidad", "Nóminas", "Facturación", "Sin programas"}));
        QCOMPARE(Entradas(v->cmbPuestos), puestos);
        // The first family's programs are the new file's.
        QCOMPARE(Entradas(v->cmbProgramas), QStringList{"100 - Uno"});
    }

    // The catalogue replaced, cut or removed while the window is open: the next family
    // change reads what is there now, or fails cleanly with no programs.
    void catalogoCambiado_data()
    {
        QTest::addColumn<CambioCatalogo>("cambio");
        QTest::addColumn<QStringList>("programas");

        QTest::newRow("sustituido") << CambioCatalogo(Sustituir) << QStringList{QStringLiteral("200 - Dos")};
        // Same file, same size, its tables where they were: only its times tell that its
        // first page is gone, and with it the database.
        QTest::newRow("cabecera borrada en su sitio") << CambioCatalogo(BorrarCabecera) << QStringList();
        QTest::newRow("cortado en la cabecera") << CambioCatalogo(Cortar<4096>) << QStringList();
        QTest::newRow("copiado a medias") << CambioCatalogo(Cortar<131072>) << QStringList();
        QTest::newRow("borrado") << CambioCatalogo(Borrar) << QStringList();
    }

    void catalogoCambiado()
    {
        QFETCH(CambioCatalogo, cambio);
        QFETCH(QStringList, programas);
        QTemporaryDir carpeta;
        const QString ruta = RutaCatalogo(carpeta.path());
        QVERIFY(QFile::copy(Catalogo("completo"), ruta));
        Ventana v = Abrir(carpeta.path());
        QVERIFY(v);
        QCOMPARE(v->cmbProgramas->count(), 3);

        cambio(ruta);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(SiguienteFamilia(v.get()));
        QCOMPARE(v->cmbFamilias->currentText(), QStringLiteral("Nóminas"));
        QCOMPARE(Entradas(v->cmbProgramas), programas);
        QCOMPARE(v->preciosProgramas().LimiteSuperior(), programas.size());
        QVERIFY(v->isVisible());
    }
};

QTEST_MAIN(TstLectorVentana)
#include "tst_lector_ventana.moc"
