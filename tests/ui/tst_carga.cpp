// End to end: the real window, on the test's X server, loading the real catalogue files
// from a temporary program folder, driven by keys and clicks as a user would.

#include "Ventana.h"

#include "Catalogos.h"
#include "Hijos.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <memory>

#include <unistd.h>

namespace {

// The messages of the catalogue's logging category, while one of these lives.
struct AvisosCatalogo
{
    struct Aviso
    {
        QtMsgType tipo;
        QString texto;
    };
    inline static QList<Aviso> recogidos;
    inline static QtMessageHandler anterior = nullptr;

    AvisosCatalogo()
    {
        recogidos.clear();
        anterior = qInstallMessageHandler(&Recoger);
    }
    ~AvisosCatalogo() { qInstallMessageHandler(anterior); }

    static void Recoger(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto)
    {
        if (contexto.category && QLatin1String(contexto.category) == QLatin1String("precios.catalogo"))
            recogidos.append({tipo, texto});
        if (anterior)
            anterior(tipo, contexto, texto);
    }
};

// The window's load, its messages closed as they come; the catalogue's warnings it gave.
MensajeVisto CargarRecogiendo(frmPrincipal *v, QStringList &avisos)
{
    AvisosCatalogo recogida;
    MensajeVisto visto = CargarCerrandoMensajes(v);
    for (const auto &aviso : AvisosCatalogo::recogidos)
        avisos << aviso.texto;
    return visto;
}

} // namespace

class TstCarga : public QObject
{
    Q_OBJECT

    QLocale localeAnterior;

    // A program folder of its own for each test, holding the named catalogue.
    static std::unique_ptr<QTemporaryDir> Carpeta(const QString &catalogo = QString())
    {
        auto carpeta = std::make_unique<QTemporaryDir>();
        if (!carpeta->isValid())
            return {};
        if (!catalogo.isEmpty() && CopiarAlPrograma(*carpeta, catalogo).isEmpty())
            return {};
        return carpeta;
    }

    // Moves the focus with Tab (or Shift+Tab) until it reaches the control.
    static bool TabularHasta(QWidget *control, bool atras = false)
    {
        for (int i = 0; i < 12 && Foco() != control; ++i)
            Tecla(Qt::Key_Tab, atras ? Qt::ShiftModifier : Qt::NoModifier);
        return Foco() == control;
    }

    static QList<double> Valores(const TablaPrecios &tabla)
    {
        QList<double> valores;
        for (int k = 1; k <= tabla.LimiteSuperior(); ++k)
            valores << tabla.Valor(k).value_or(-1);
        return valores;
    }

    // Chooses an entry with the mouse from the list's popup: a click on the list opens
    // it, a click on the entry chooses it.
    static bool ElegirConRaton(QComboBox *lista, int posicion)
    {
        QTest::mouseClick(lista, Qt::LeftButton, {}, QPoint(4, lista->height() / 2));
        QAbstractItemView *vista = lista->view();
        if (!QTest::qWaitFor([&] { return vista->isVisible(); }))
            return false;
        // The popup ignores a release that comes as quickly as a double click's would.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        const QModelIndex indice = vista->model()->index(posicion, lista->modelColumn(), vista->rootIndex());
        vista->scrollTo(indice);
        // The entry's rectangle may be wider than the popup: aim inside both.
        const QRect entrada = vista->visualRect(indice);
        const QPoint punto(std::min(entrada.center().x(), vista->viewport()->width() / 2), entrada.center().y());
        QTest::mouseMove(vista->viewport(), punto);
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, punto);
        const bool cerrada = QTest::qWaitFor([&] { return !vista->isVisible(); });
        return cerrada && QTest::qWaitFor([&] { return Foco() == lista; });
    }

    // Opens the focused list's popup from the keyboard, moves down `pasos` entries in it
    // and chooses with Enter.
    static bool ElegirEnDesplegableConTeclado(QComboBox *lista, int pasos)
    {
        if (Foco() != lista)
            return false;
        Tecla(Qt::Key_F4);
        QAbstractItemView *vista = lista->view();
        if (!QTest::qWaitFor([&] { return vista->isVisible(); }))
            return false;
        for (int i = 0; i < pasos; ++i)
            QTest::keyClick(vista, Qt::Key_Down);
        QTest::keyClick(vista, Qt::Key_Return);
        return QTest::qWaitFor([&] { return !vista->isVisible(); }) && Foco() == lista;
    }

    // The whole start state of a complete catalogue (completo, completo_2003).
    static void ComprobarInicioCompleto(frmPrincipal *v)
    {
        QCOMPARE(Entradas(v->cmbFamilias), (QStringList{"Contabilidad", "Nóminas", "Facturación", "Sin programas"}));
        QCOMPARE(Entradas(v->cmbAnyos), (QStringList{"2023", "2024", "2025", "2026"}));
        QCOMPARE(Entradas(v->cmbPuestos), (QStringList{"1", "2 a 5", "6 a 10", "Ilimitados"}));
        QCOMPARE(Entradas(v->cmbProgramas),
                 (QStringList{"1000 - Contabilidad Base", "1500,5 - Contabilidad Profesional",
                              "99,99 - Contabilidad Módulo Bancos"}));
        QCOMPARE(Valores(v->coefAnyos()), (QList<double>{0.5, 0.7, 0.85, 1}));
        QCOMPARE(Valores(v->coefPuestos()), (QList<double>{1.2, 2.5, 4, 7.5}));
        QCOMPARE(Valores(v->preciosProgramas()), (QList<double>{1000, 1500.5, 99.99}));
        QCOMPARE(v->cmbFamilias->Seleccion(), 0);
        QCOMPARE(v->cmbAnyos->Seleccion(), 0);
        QCOMPARE(v->cmbPuestos->Seleccion(), 0);
        QCOMPARE(v->cmbProgramas->Seleccion(), 0);
        QCOMPARE(v->cmbProgramas->currentText(), QStringLiteral("1000 - Contabilidad Base"));
        QCOMPARE(v->txtPrecio->text(), QStringLiteral("600,00"));
        QCOMPARE(v->txtTotal->text(), QStringLiteral("726,00"));
        QCOMPARE(v->txtDescuento->text(), QStringLiteral("0"));
        QCOMPARE(v->txtIva->text(), QStringLiteral("21"));
    }

private slots:
    void initTestCase()
    {
        localeAnterior = QLocale();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        QVERIFY(QFileInfo::exists(CatalogoPrueba(QStringLiteral("completo"))));
    }

    void cleanupTestCase() { QLocale::setDefault(localeAnterior); }

    void completoInicioYEleccion_data()
    {
        QTest::addColumn<QString>("catalogo");
        QTest::newRow("Access 2000") << "completo";
        QTest::newRow("Access 2002-2003") << "completo_2003";
    }

    // The start state, then a program, family, year and seat chosen as a user would.
    void completoInicioYEleccion()
    {
        QFETCH(QString, catalogo);
        auto carpeta = Carpeta(catalogo);
        QVERIFY(carpeta);
        Ventana v = Abrir(carpeta->path());
        QVERIFY(v);
        ComprobarInicioCompleto(v.get());
        if (QTest::currentTestFailed())
            return;

        // Another program: Down on the focused list.
        QCOMPARE(Foco(), v->cmbProgramas);
        Tecla(Qt::Key_Down);
        QCOMPARE(v->cmbProgramas->currentText(), QStringLiteral("1500,5 - Contabilidad Profesional"));
        QCOMPARE(v->txtPrecio->text(), QStringLiteral("900,30")); // 1500,5 × 0,5 × 1,2
        QCOMPARE(v->txtTotal->text(), QStringLiteral("1089,36"));

        // Another family: its programs replace the old ones, the first one chosen.
        QVERIFY(TabularHasta(v->cmbFamilias));
        Tecla(Qt::Key_Down);
        QCOMPARE(v->cmbFamilias->currentText(), QStringLiteral("Nóminas"));
        QCOMPARE(Entradas(v->cmbProgramas), (QStringList{"850 - Nóminas Estándar", "1234,5678 - Nóminas Plus"}));
        QCOMPARE(Valores(v->preciosProgramas()), (QList<double>{850, 1234.5678}));
        QCOMPARE(v->cmbProgramas->Seleccion(), 0);
        QCOMPARE(v->txtPrecio->text(), QStringLiteral("510,00"));
        QCOMPARE(v->txtTotal->text(), QStringLiteral("617,10"));

        // Another year: End on the focused list.
        QVERIFY(TabularHasta(v->cmbAnyos));
        Tecla(Qt::Key_End);
        QCOMPARE(v->cmbAnyos->currentText(), QStringLiteral("2026"));
        QCOMPARE(v->txtPrecio->text(), QStringLiteral("1020,00")); // 850 × 1 × 1,2
        QCOMPARE(v->txtTotal->text(), QStringLiteral("1234,20"));

        // Another seat count, from the popup opened with the keyboard.
        QVERIFY(TabularHasta(v->cmbPuestos));
        QVERIFY(ElegirEnDesplegableConTeclado(v->cmbPuestos, 3));
        QCOMPARE(v->cmbPuestos->currentText(), QStringLiteral("Ilimitados"));
        QCOMPARE(v->txtPrecio->text(), QStringLiteral("6375,00")); // 850 × 1 × 7,5
        QCOMPARE(v->txtTotal->text(), QStringLiteral("7713,75"));

        // Another program of the new family, from the popup with the mouse.
        QVERIFY(ElegirConRaton(v->cmbProgramas, 1));
        QCOMPARE(v->cmbProgramas->currentText(), QStringLiteral("1234,5678 - Nóminas Plus"));
        QCOMPARE(v->txtPrecio->text(), QStringLiteral("9259,26")); // 1234,5678 × 1 × 7,5
        QCOMPARE(v->txtTotal->text(), QStringLiteral("11203,70"));

        // Back to the first family: year and seat stay chosen.
        QVERIFY(TabularHasta(v->cmbFamilias));
        Tecla(Qt::Key_Home);
        QCOMPARE(v->cmbFamilias->currentText(), QStringLiteral("Contabilidad"));
        QCOMPARE(v->cmbProgramas->Seleccion(), 0);
        QCOMPARE(v->cmbProgramas->count(), 3);
        QCOMPARE(v->txtPrecio->text(), QStringLiteral("7500,00")); // 1000 × 1 × 7,5
        QCOMPARE(v->txtTotal->text(), QStringLiteral("9075,00"));
    }

    void inicio_data()
    {
        QTest::addColumn<QString>("catalogo");
        QTest::addColumn<QStringList>("familias");
        QTest::addColumn<QStringList>("anyos");
        QTest::addColumn<QStringList>("puestos");
        QTest::addColumn<QStringList>("programas");
        QTest::addColumn<QString>("precio");
        QTest::addColumn<QString>("total");

        const QStringList completoFamilias{"Contabilidad", "Nóminas", "Facturación", "Sin programas"};
        const QStringList completoAnyos{"2023", "2024", "2025", "2026"};
        const QStringList completoPuestos{"1", "2 a 5", "6 a 10", "Ilimitados"};
        const QStringList completoProgramas{"1000 - Contabilidad Base", "1500,5 - Contabilidad Profesional",
                                            "99,99 - Contabilidad Módulo Bancos"};
        QTest::newRow("completo") << "completo" << completoFamilias << completoAnyos << completoPuestos
                                  << completoProgramas << "600,00"
                                  << "726,00";
        QTest::newRow("completo_2003") << "completo_2003" << completoFamilias << completoAnyos << completoPuestos
                                       << completoProgramas << "600,00"
                                       << "726,00";
        QTest::newRow("indices_10_20_30")
            << "indices_10_20_30" << QStringList{"Diez", "Veinte", "Treinta"} << QStringList{"2024"} << QStringList{"1"}
            << QStringList{"100 - Uno"} << "100,00"
            << "121,00";
        QTest::newRow("familias_vacia") << "familias_vacia" << QStringList{} << QStringList{"2024", "2025"}
                                        << QStringList{"1", "2"} << QStringList{} << ""
                                        << "";
        // The README names the one family of these two files only as "one family".
        QTest::newRow("sin_tabla_puestos") << "sin_tabla_puestos" << QStringList{"Única"} << QStringList{"2024"}
                                           << QStringList{} << QStringList{"500 - Programa"} << ""
                                           << "";
        QTest::newRow("sin_columna") << "sin_columna" << QStringList{"Única"} << QStringList{} << QStringList{"1"}
                                     << QStringList{"500 - Programa"} << ""
                                     << "";
        QTest::newRow("nulos") << "nulos" << QStringList{"Primera", "", "Tercera"} << QStringList{"2024", "2025"}
                               << QStringList{"1", "4"} << QStringList{"100 - ", "300 - Trescientos"} << "100,00"
                               << "121,00";
        QTest::newRow("coef_texto") << "coef_texto" << QStringList{"Única"} << QStringList{"2024", "2026", "999"}
                                    << QStringList{"1", "5"}
                                    << QStringList{"1.000,50 - Con separador de miles", "12,5 - Doce y medio"}
                                    << "600,30"
                                    << "726,36";
        QTest::newRow("tipos") << "tipos" << QStringList{"Familia en campo memo"} << QStringList{"2024", "2025"}
                               << QStringList{"1", "200"}
                               << QStringList{"1234,5 - Doble", "0,3 - Suma inexacta", "1E+20 - Enorme",
                                              "2,675 - Redondeo", "-5 - Negativo"}
                               << "154,31"
                               << "186,72";
        QTest::newRow("ejemplo") << "ejemplo"
                                 << QStringList{"Contabilidad", "Nóminas y Seguros Sociales", "Facturación",
                                                "Gestión Comercial", "Terminal Punto de Venta"}
                                 << QStringList{"2020", "2021", "2022", "2023", "2024", "2025", "2026", "2027"}
                                 << QStringList{"1", "2", "3", "5", "10", "25", "50", "Ilimitados"}
                                 << QStringList{"390 - Contabilidad Estándar",
                                                "595 - Contabilidad Profesional",
                                                "895 - Contabilidad Financiera",
                                                "149,95 - Módulo de Conciliación Bancaria",
                                                "210 - Módulo de Activos Fijos",
                                                "99 - Módulo de Presupuestos"}
                                 << "175,50"
                                 << "212,36"; // 390 × 0,45 × 1
    }

    // What the window shows once loaded: every list, each non-empty one on its first
    // entry, each price table as long as its list, the price and the total.
    void inicio()
    {
        QFETCH(QString, catalogo);
        QFETCH(QStringList, familias);
        QFETCH(QStringList, anyos);
        QFETCH(QStringList, puestos);
        QFETCH(QStringList, programas);
        QFETCH(QString, precio);
        QFETCH(QString, total);

        auto carpeta = Carpeta(catalogo);
        QVERIFY(carpeta);
        Ventana v = Abrir(carpeta->path());
        QVERIFY(v);
        QCOMPARE(Entradas(v->cmbFamilias), familias);
        QCOMPARE(Entradas(v->cmbAnyos), anyos);
        QCOMPARE(Entradas(v->cmbPuestos), puestos);
        QCOMPARE(Entradas(v->cmbProgramas), programas);
        QCOMPARE(v->coefAnyos().LimiteSuperior(), anyos.size());
        QCOMPARE(v->coefPuestos().LimiteSuperior(), puestos.size());
        QCOMPARE(v->preciosProgramas().LimiteSuperior(), programas.size());
        for (ListaDesplegable *lista : {v->cmbFamilias, v->cmbAnyos, v->cmbPuestos, v->cmbProgramas})
            QCOMPARE(int(lista->Seleccion()), lista->count() > 0 ? 0 : -1);
        QCOMPARE(v->txtPrecio->text(), precio);
        QCOMPARE(v->txtTotal->text(), total);
        QCOMPARE(v->txtDescuento->text(), QStringLiteral("0"));
        QCOMPARE(v->txtIva->text(), QStringLiteral("21"));
    }

    // Family numbers are list positions, not indice values.
    void familiaPorPosicion()
    {
        auto carpeta = Carpeta(QStringLiteral("indices_10_20_30"));
        QVERIFY(carpeta);
        Ventana v = Abrir(carpeta->path());
        QVERIFY(v);
        QVERIFY(TabularHasta(v->cmbFamilias));
        Tecla(Qt::Key_Down);
        QCOMPARE(v->cmbFamilias->currentText(), QStringLiteral("Veinte"));
        QCOMPARE(Entradas(v->cmbProgramas), QStringList{"200 - Dos"});
        QCOMPARE(Valores(v->preciosProgramas()), QList<double>{200});
        QCOMPARE(v->txtPrecio->text(), QStringLiteral("200,00"));
        QCOMPARE(v->txtTotal->text(), QStringLiteral("242,00"));
        Tecla(Qt::Key_Down);
        QCOMPARE(Entradas(v->cmbProgramas), QStringList{"300 - Tres"});
        QCOMPARE(v->txtPrecio->text(), QStringLiteral("300,00"));
    }

    // A family without programs leaves no program and no price; the total follows the
    // empty price. Choosing a year or seat then writes no price either.
    void familiaSinProgramas()
    {
        auto carpeta = Carpeta(QStringLiteral("completo"));
        QVERIFY(carpeta);
        Ventana v = Abrir(carpeta->path());
        QVERIFY(v);
        QCOMPARE(v->txtPrecio->text(), QStringLiteral("600,00"));
        QVERIFY(TabularHasta(v->cmbFamilias));
        QVERIFY(ElegirEnDesplegableConTeclado(v->cmbFamilias, 3));
        QCOMPARE(v->cmbFamilias->currentText(), QStringLiteral("Sin programas"));
        QCOMPARE(v->cmbProgramas->count(), 0);
        QCOMPARE(v->cmbProgramas->Seleccion(), -1);
        QCOMPARE(v->cmbProgramas->currentText(), QString());
        QCOMPARE(v->preciosProgramas().LimiteSuperior(), 0);
        QCOMPARE(v->txtPrecio->text(), QString());
        QCOMPARE(v->txtTotal->text(), QStringLiteral("0,00"));

        QVERIFY(TabularHasta(v->cmbPuestos));
        Tecla(Qt::Key_Down);
        QCOMPARE(v->cmbPuestos->Seleccion(), 1);
        QCOMPARE(v->txtPrecio->text(), QString());
        QCOMPARE(v->txtTotal->text(), QStringLiteral("0,00"));

        // And back to a family with programs: the price returns.
        QVERIFY(TabularHasta(v->cmbFamilias, true));
        Tecla(Qt::Key_Up);
        QCOMPARE(v->cmbFamilias->currentText(), QStringLiteral("Facturación"));
        QCOMPARE(Entradas(v->cmbProgramas), (QStringList{"420,75 - Facturación Lite", "0,1 - Facturación TPV"}));
        QCOMPARE(v->txtPrecio->text(), QStringLiteral("525,94")); // 420,75 × 0,5 × 2,5
    }

    // A family with a null name keeps its place, so the ones after it keep their numbers.
    void nulosFamiliaTercera()
    {
        auto carpeta = Carpeta(QStringLiteral("nulos"));
        QVERIFY(carpeta);
        Ventana v = Abrir(carpeta->path());
        QVERIFY(v);
        QVERIFY(ElegirConRaton(v->cmbFamilias, 2));
        QCOMPARE(v->cmbFamilias->Seleccion(), 2);
        QCOMPARE(v->cmbFamilias->currentText(), QStringLiteral("Tercera"));
        QCOMPARE(Entradas(v->cmbProgramas), QStringList{"333 - Familia número 3"});
        QCOMPARE(v->txtPrecio->text(), QStringLiteral("333,00"));
        QCOMPARE(v->txtTotal->text(), QStringLiteral("402,93"));

        QVERIFY(ElegirConRaton(v->cmbFamilias, 1));
        QCOMPARE(v->cmbFamilias->currentText(), QString());
        QCOMPARE(Entradas(v->cmbProgramas), QStringList{"222 - Familia número 2"});
        QCOMPARE(v->txtPrecio->text(), QStringLiteral("222,00"));
    }

    // A skipped row is reported as a warning of the catalogue's logging category.
    void filaOmitidaAvisada()
    {
        auto carpeta = Carpeta(QStringLiteral("sin_columna"));
        QVERIFY(carpeta);
        QStringList avisos;
        {
            AvisosCatalogo recogida;
            Ventana v = Abrir(carpeta->path());
            QVERIFY(v);
            QCOMPARE(v->cmbAnyos->count(), 0);
            for (const auto &aviso : AvisosCatalogo::recogidos)
                if (aviso.tipo == QtWarningMsg)
                    avisos << aviso.texto;
        }
        QVERIFY2(avisos.contains(QStringLiteral(
                     "Fila omitida: tabla anyos, fila 1 (anyo 2024), columna coeficiente: no hay tal columna")),
                 qPrintable(avisos.join(u'\n')));
        QVERIFY2(avisos.contains(QStringLiteral(
                     "Fila omitida: tabla anyos, fila 2 (anyo 2025), columna coeficiente: no hay tal columna")),
                 qPrintable(avisos.join(u'\n')));
    }

    void noEsBaseDeDatos_data()
    {
        QTest::addColumn<QByteArray>("contenido");
        QTest::addColumn<QString>("aviso"); // how the first warning begins, %1 the file's path

        QFile completo(CatalogoPrueba(QStringLiteral("completo")));
        QVERIFY(completo.open(QIODevice::ReadOnly));
        const QByteArray entero = completo.readAll();
        QVERIFY(entero.size() > 8192);
        const QString conexion = QStringLiteral("No se puede abrir la conexión: «%1» ");
        QTest::newRow("texto") << QByteArray("Esto no es una base de datos.\n")
                               << conexion + "no es un fichero de Access";
        QTest::newRow("vacío") << QByteArray() << conexion + "está vacío";
        QTest::newRow("completo.mdb cortado tras su cabecera")
            << entero.left(4096)
            << conexion + "está dañado: no se puede leer su lista de tablas (MSysObjects, página 2)";
        // Its list of tables is there; the tables are not.
        QTest::newRow("completo.mdb cortado por la mitad")
            << entero.left(entero.size() / 2)
            << "No se puede abrir SELECT * FROM familias ORDER BY indice - no se puede leer la definición de la tabla "
               "«familias» (página 24)";
    }

    // No message, nothing loaded, and the window still opens; the catalogue's warning
    // says why the file could not be read.
    void noEsBaseDeDatos()
    {
        QFETCH(QByteArray, contenido);
        QFETCH(QString, aviso);
        auto carpeta = Carpeta();
        QVERIFY(carpeta);
        const QString fichero = RutaCatalogo(carpeta->path());
        {
            QFile f(fichero);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(contenido), contenido.size());
        }
        auto v = std::make_unique<frmPrincipal>(carpeta->path());
        QStringList avisos;
        const MensajeVisto visto = CargarRecogiendo(v.get(), avisos);
        const QString esperado = aviso.contains(QLatin1String("%1")) ? aviso.arg(fichero) : aviso;
        QVERIFY2(!avisos.isEmpty() && avisos.first().startsWith(esperado), qPrintable(avisos.join(u'\n')));
        QCOMPARE(visto.cuantos, 0);
        v = Mostrar(std::move(v));
        QVERIFY(v);
        for (ListaDesplegable *lista : {v->cmbFamilias, v->cmbAnyos, v->cmbPuestos, v->cmbProgramas}) {
            QCOMPARE(lista->count(), 0);
            QCOMPARE(lista->Seleccion(), -1);
        }
        QCOMPARE(v->coefAnyos().LimiteSuperior(), 0);
        QCOMPARE(v->coefPuestos().LimiteSuperior(), 0);
        QCOMPARE(v->preciosProgramas().LimiteSuperior(), 0);
        QCOMPARE(v->txtPrecio->text(), QString());
        QCOMPARE(v->txtTotal->text(), QString());
    }

    // A table whose definition lists no columns: its list stays empty, the warning names
    // that, and the rest of the catalogue is read, the programs after it included.
    void tablaSinColumnas()
    {
        auto carpeta = Carpeta();
        QVERIFY(carpeta);
        QFile completo(CatalogoPrueba(QStringLiteral("completo")));
        QVERIFY(completo.open(QIODevice::ReadOnly));
        const QByteArray bytes = SinColumnas(completo.readAll(), 32);
        QVERIFY(!bytes.isEmpty());
        {
            QFile f(RutaCatalogo(carpeta->path()));
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(bytes), bytes.size());
        }
        auto v = std::make_unique<frmPrincipal>(carpeta->path());
        QStringList avisos;
        const MensajeVisto visto = CargarRecogiendo(v.get(), avisos);
        QCOMPARE(visto.cuantos, 0);
        // One line for the one cause: the row set's.
        QCOMPARE(avisos, QStringList{"No se puede abrir SELECT * FROM puestos - la tabla «puestos» no tiene columnas"});
        QCOMPARE(v->cmbPuestos->count(), 0);
        QCOMPARE(Entradas(v->cmbFamilias).size(), 4);
        QCOMPARE(Entradas(v->cmbAnyos).size(), 4);
        QCOMPARE(Entradas(v->cmbProgramas).size(), 3);
        QCOMPARE(v->txtPrecio->text(), QString());
    }

    // Whatever makes the request for the path's attributes fail shows the missing file's
    // message, as it is; a loop of symlinks, which is something at the path, is named in
    // the catalogue's warning.
    void comoAusente_data()
    {
        QTest::addColumn<QByteArray>("destino"); // of the symlink at the catalogue's path
        QTest::addColumn<QStringList>("avisos"); // %1 the path
        QTest::newRow("enlace a nada") << QByteArray("falta.mdb") << QStringList();
        QTest::newRow("bucle de enlaces")
            << QByteArray("Precios_actualizaciones.mdb")
            << QStringList{QStringLiteral("no se puede consultar «%1»: demasiados enlaces simbólicos")};
    }

    void comoAusente()
    {
        QFETCH(QByteArray, destino);
        QFETCH(QStringList, avisos);
        auto carpeta = Carpeta();
        QVERIFY(carpeta);
        const QString fichero = RutaCatalogo(carpeta->path());
        QCOMPARE(symlink(destino.constData(), QFile::encodeName(fichero).constData()), 0);

        auto v = std::make_unique<frmPrincipal>(carpeta->path());
        QStringList vistos;
        const MensajeVisto visto = CargarRecogiendo(v.get(), vistos);
        QCOMPARE(visto.cuantos, 1);
        QCOMPARE(visto.texto, QStringLiteral("No se encuentra el fichero: ") + fichero);
        QCOMPARE(visto.titulo, QStringLiteral("Precios actualizaciones"));
        QCOMPARE(visto.icono, QMessageBox::NoIcon);
        QCOMPARE(visto.estandar, QMessageBox::StandardButtons(QMessageBox::Ok));
        for (QString &aviso : avisos)
            aviso = aviso.arg(fichero);
        QCOMPARE(vistos, avisos);
        for (ListaDesplegable *lista : {v->cmbFamilias, v->cmbAnyos, v->cmbPuestos, v->cmbProgramas})
            QCOMPARE(lista->count(), 0);
        QVERIFY(SinHijos());
    }

    // The message names the full path; once it is closed the window opens, empty but
    // still a calculator.
    void ficheroAusente()
    {
        auto carpeta = Carpeta();
        QVERIFY(carpeta);
        const QString fichero = carpeta->path() + QStringLiteral("/Precios_actualizaciones.mdb");
        QVERIFY(!QFileInfo::exists(fichero));

        auto v = std::make_unique<frmPrincipal>(carpeta->path());
        const MensajeVisto visto = CargarCerrandoMensajes(v.get());
        QCOMPARE(visto.cuantos, 1);
        QCOMPARE(visto.texto, QStringLiteral("No se encuentra el fichero: ") + fichero);
        QCOMPARE(visto.titulo, QStringLiteral("Precios actualizaciones"));
        QCOMPARE(visto.icono, QMessageBox::NoIcon);
        QVERIFY(visto.pixmapNulo);
        QCOMPARE(visto.estandar, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(visto.botones, 1);
        QVERIFY(!visto.ventanaVisible); // shown before the window
        QVERIFY(!CajaDeMensaje());
        // The button shows its text and nothing else: no icon, and what is drawn dark inside
        // its frame is as wide as the text alone (a check mark beside it would add its own).
        QVERIFY(visto.iconoBotonNulo);
        const QImage &boton = visto.imagenBoton;
        const qreal escala = boton.devicePixelRatio();
        const int marco = int(std::ceil(3 * escala));
        int izquierda = boton.width(), derecha = -1;
        for (int y = marco; y < boton.height() - marco; ++y)
            for (int x = marco; x < boton.width() - marco; ++x)
                if (qGray(boton.pixel(x, y)) < 192) {
                    izquierda = std::min(izquierda, x);
                    derecha = std::max(derecha, x);
                }
        const double texto = QFontMetricsF(visto.letraBoton).tightBoundingRect(visto.textoBoton).width() * escala;
        QVERIFY2(std::abs((derecha - izquierda + 1) - texto) <= 2 * escala,
                 qPrintable(QStringLiteral("tinta %1, texto %2").arg(derecha - izquierda + 1).arg(texto)));

        v = Mostrar(std::move(v));
        QVERIFY(v);
        for (ListaDesplegable *lista : {v->cmbFamilias, v->cmbAnyos, v->cmbPuestos, v->cmbProgramas})
            QCOMPARE(lista->count(), 0);
        QCOMPARE(v->txtPrecio->text(), QString());
        QCOMPARE(v->txtTotal->text(), QString());

        // Choosing in the empty family list reads nothing and breaks nothing.
        QVERIFY(TabularHasta(v->cmbFamilias));
        Tecla(Qt::Key_Down);
        QCOMPARE(v->cmbProgramas->count(), 0);

        QVERIFY(TabularHasta(v->txtPrecio));
        QTest::keyClicks(Foco(), QStringLiteral("100"));
        QCOMPARE(v->txtPrecio->text(), QStringLiteral("100"));
        QCOMPARE(v->txtTotal->text(), QStringLiteral("121,00"));
    }

    // Every list stops at 32767 entries, and each table with it.
    void limiteDeEntradas()
    {
        auto carpeta = Carpeta(QStringLiteral("grande"));
        QVERIFY(carpeta);
        Ventana v = Abrir(carpeta->path());
        QVERIFY(v);
        QCOMPARE(Entradas(v->cmbFamilias), (QStringList{"Muchos programas", "Pocos programas", "Enorme"}));

        QCOMPARE(v->cmbAnyos->count(), 32767);
        QCOMPARE(v->cmbAnyos->itemText(0), QStringLiteral("1"));
        QCOMPARE(v->cmbAnyos->itemText(1), QStringLiteral("2"));
        QCOMPARE(v->cmbAnyos->itemText(32766), QStringLiteral("32767"));
        QCOMPARE(v->coefAnyos().LimiteSuperior(), 32767);
        QCOMPARE(*v->coefAnyos().Valor(32767), 1 + 32767 / 100000.0);

        QCOMPARE(v->cmbPuestos->count(), 32767);
        QCOMPARE(v->cmbPuestos->itemText(0), QStringLiteral("Puesto 1"));
        QCOMPARE(v->cmbPuestos->itemText(32766), QStringLiteral("Puesto 32767"));
        QCOMPARE(v->coefPuestos().LimiteSuperior(), 32767);

        QCOMPARE(v->cmbProgramas->count(), 32767);
        QCOMPARE(v->preciosProgramas().LimiteSuperior(), 32767);
        QCOMPARE(v->txtPrecio->text(), QStringLiteral("101,35"));

        // The last year, from the keyboard: the selection reaches the last entry.
        QVERIFY(TabularHasta(v->cmbAnyos));
        Tecla(Qt::Key_End);
        QCOMPARE(v->cmbAnyos->Seleccion(), 32766);
        QCOMPARE(v->cmbAnyos->currentText(), QStringLiteral("32767"));

        QVERIFY(TabularHasta(v->cmbFamilias, true));
        Tecla(Qt::Key_End);
        QCOMPARE(v->cmbFamilias->currentText(), QStringLiteral("Enorme"));
        QCOMPARE(v->cmbProgramas->count(), 32767);
        QCOMPARE(v->preciosProgramas().LimiteSuperior(), 32767);
        QCOMPARE(v->cmbProgramas->Seleccion(), 0);
        QVERIFY(!v->txtPrecio->text().isEmpty());

        Tecla(Qt::Key_Up);
        QCOMPARE(v->cmbFamilias->currentText(), QStringLiteral("Pocos programas"));
        QCOMPARE(v->cmbProgramas->count(), 10);
        QCOMPARE(v->preciosProgramas().LimiteSuperior(), 10);
    }

    // The catalogue is only read: neither a load nor family changes touch the file or
    // leave anything in the program's folder.
    void ficheroIntacto()
    {
        auto carpeta = Carpeta(QStringLiteral("completo"));
        QVERIFY(carpeta);
        const QString fichero = RutaCatalogo(carpeta->path());
        {
            // An old time, so that any write would surely show.
            QFile f(fichero);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC),
                                  QFileDevice::FileModificationTime));
        }
        const auto huella = [&] {
            QFile f(fichero);
            return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                               : QByteArray();
        };
        const QByteArray antes = huella();
        QVERIFY(!antes.isEmpty());
        const QDateTime modificadoAntes = QFileInfo(fichero).lastModified();
        const qint64 tamanyoAntes = QFileInfo(fichero).size();
        const QStringList contenidoAntes =
            QDir(carpeta->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

        {
            Ventana v = Abrir(carpeta->path());
            QVERIFY(v);
            QCOMPARE(v->txtPrecio->text(), QStringLiteral("600,00"));
            QVERIFY(TabularHasta(v->cmbFamilias));
            for (int tecla : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Home, Qt::Key_End})
                Tecla(tecla);
            Tecla(Qt::Key_Up);
            QCOMPARE(v->cmbFamilias->currentText(), QStringLiteral("Facturación"));
            QCOMPARE(v->cmbProgramas->count(), 2);
            v->close();
        }

        QCOMPARE(QFileInfo(fichero).size(), tamanyoAntes);
        QCOMPARE(huella(), antes);
        QCOMPARE(QFileInfo(fichero).lastModified(), modificadoAntes);
        QCOMPARE(QDir(carpeta->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 contenidoAntes);
    }
};

QTEST_MAIN(TstCarga)
#include "tst_carga.moc"
