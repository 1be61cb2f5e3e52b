/*
 * Drives the main window through focus changes, key presses and clicks, and checks its layout,
 * fonts, focus order, price calculation, closing and copied text. Tests open a fresh window over
 * one shared folder whose catalogue cannot be read, fill the lists and price tables themselves,
 * and compare the text of the boxes or pictures of them; the message-box test uses an empty folder
 * of its own instead. Where a test has a partner ending in _data, that partner supplies its rows,
 * and ways of acting on the window travel in those rows as plain function pointers. The default
 * locale is shared state: initTestCase sets Spanish, a guard object changes it for single tests,
 * and cleanupTestCase puts the first one back.
 */
#include "Ventana.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <memory>

// Something done to the window, as the user would.
using Gesto = void (*)(frmPrincipal *v);
// Lets a function pointer be stored in a test table, so that addColumn and QFETCH can carry a
// gesture from the data function to the test.
Q_DECLARE_METATYPE(Gesto)

// The main window on the test's X server, driven by focus, keys and clicks.
// The default locale set for one test, and the one before it back when the test ends.
class RegionalDeLaPrueba
{
public:
    // The body runs after the member initialiser of anterior_, so the old default has already been
    // saved when the new one is set.
    explicit RegionalDeLaPrueba(const QLocale &regional) { QLocale::setDefault(regional); }
    ~RegionalDeLaPrueba() { QLocale::setDefault(anterior_); }
    // A copy would restore the locale a second time, at the end of its own life, possibly over a
    // default set since.
    RegionalDeLaPrueba(const RegionalDeLaPrueba &) = delete;
    RegionalDeLaPrueba &operator=(const RegionalDeLaPrueba &) = delete;

private:
    // A default-constructed QLocale takes the default in force at that moment. It has to stay an
    // initialiser here: assigned after setDefault, it would hold the test's own locale.
    const QLocale anterior_ = QLocale();
};

// Qt Test runs the private slots one by one, calling x_data before x to fill its rows; the helpers
// above that section are not slots and are not run as tests. A QVERIFY or QCOMPARE that fails
// inside a helper returns from the helper alone, so a test that calls such a helper has to ask
// currentTestFailed before going on.
class TstFrmPrincipal : public QObject
{
    Q_OBJECT

    QLocale localeAnterior;

    // The program's folder for these tests: its catalogue is a file that is not a
    // database, so the window opens, with no message, on empty lists the tests fill.
    inline static QTemporaryDir carpeta;

    // The qualified name is needed because this member hides the free function of the same name;
    // unqualified, the call would look no further than the class.
    static Ventana Abrir() { return ::Abrir(carpeta.path()); }

    // Clicks a control and waits for the focus to reach it.
    static bool Pulsar(QWidget *control)
    {
        // Lets the result of a failed findChild be passed straight in: the caller's QVERIFY fails
        // instead of the click crashing.
        if (!control)
            return false;
        // The point is 4 pixels in from the left edge at half height, which is inside the control
        // whatever its width in the layout.
        QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(4, control->height() / 2));
        // Polls while events are processed and gives false if the focus has not arrived when the
        // wait runs out, so callers must check the result.
        return QTest::qWaitFor([&] { return Foco() == control; });
    }

    // Replaces a box's text by typing, the box keeping the focus.
    static void Escribir(QLineEdit *caja, const QString &texto)
    {
        // With the whole text selected, the first character typed replaces it and the rest follow.
        // The keys arrive one at a time, so the box goes through user editing, which setText would
        // bypass.
        caja->selectAll();
        QTest::keyClicks(caja, texto);
    }

    // Object names in tab order, beginning with the control that has the focus when the window
    // opens. Several tables are built from this list, so a control added to the tab order must be
    // added here, at its place, for the focus and key tests to stay right.
    static QStringList OrdenDeFoco()
    {
        return {"cmbProgramas", "cmbFamilias",  "cmbAnyos", "cmbPuestos", "txtPrecio",
                "cmdSalir",     "txtDescuento", "txtTotal", "txtIva"};
    }

    // The key is a template argument rather than a parameter so that each instance has exactly the
    // signature of Gesto and can be put in a table.
    template <Qt::Key K>
    static void TeclaEnSalir(frmPrincipal *v)
    {
        v->cmdSalir->setFocus(Qt::TabFocusReason);
        QTest::keyClick(v->cmdSalir, K);
    }

    static void ClicEnSalir(frmPrincipal *v) { QTest::mouseClick(v->cmdSalir, Qt::LeftButton); }

    // What the close box asks for: the platform window's close.
    static void CuadroDeCierre(frmPrincipal *v) { v->windowHandle()->close(); }

    // The unnamed window is there to match Gesto; the key goes through the shared helper rather
    // than to a control of that window chosen here.
    static void Tabulador(frmPrincipal *) { Tecla(Qt::Key_Tab); }

    static void TabuladorAtras(frmPrincipal *) { Tecla(Qt::Key_Tab, Qt::ShiftModifier); }

    // A click on one of the window's controls, once the focus is there; a list's popup
    // closed again.
    template <auto Control>
    static void ClicEn(frmPrincipal *v)
    {
        // The member pointer is a template argument, so ClicEn<&frmPrincipal::txtPrecio> is an
        // ordinary function of the Gesto type that finds its control in whichever window it is
        // given.
        QWidget *control = v->*Control;
        QVERIFY(Pulsar(control));
        // Clicking a list opens its popup, which would take the keys and clicks that follow. Once
        // it is hidden, the focus has to be seen back on the list before the gesture counts as
        // done.
        if (auto *lista = qobject_cast<QComboBox *>(control)) {
            lista->hidePopup();
            QTRY_COMPARE(Foco(), control);
        }
    }

    // One entry in each list, the window pricing it: 100 × 1,5 × 1 and 21 % of VAT. The
    // family first: choosing it empties the program list.
    static void PonerPresupuesto(frmPrincipal *v)
    {
        // The result is 100 × 1.5 × 1 = 150, and with 21 % added 181.50, the figures that
        // copiarPresupuesto expects. The checks here end this helper alone, so its caller must
        // look at currentTestFailed.
        QCOMPARE(v->cmbFamilias->AgregarVarias({QStringLiteral("Contabilidad")}), 1);
        QVERIFY(v->cmbFamilias->FijarSeleccion(0));
        v->AgregarPrecioPrograma(100);
        v->AgregarCoefAnyo(1.5);
        v->AgregarCoefPuesto(1);
        QCOMPARE(v->cmbProgramas->AgregarVarias({QStringLiteral("390 - Contabilidad Estándar")}), 1);
        QCOMPARE(v->cmbAnyos->AgregarVarias({QStringLiteral("2024")}), 1);
        QCOMPARE(v->cmbPuestos->AgregarVarias({QStringLiteral("Monopuesto")}), 1);
        // Selected last, when the prices and coefficients are already in place, so that the
        // recalculation each selection sets off has values to work with once the three are chosen.
        for (ListaDesplegable *lista : {v->cmbProgramas, v->cmbAnyos, v->cmbPuestos})
            QVERIFY(lista->FijarSeleccion(0));
    }

    // Where two pictures of the same control differ.
    static QRect Diferencia(const QImage &una, const QImage &otra)
    {
        // Starts as a null rectangle, and uniting a null rectangle with another gives the other,
        // so the result is the bounding box of the differing pixels and stays null when the
        // pictures are equal. The loops follow the first picture's size, so the second must be at
        // least as large.
        QRect zona;
        for (int y = 0; y < una.height(); ++y)
            for (int x = 0; x < una.width(); ++x)
                if (una.pixel(x, y) != otra.pixel(x, y))
                    zona |= QRect(x, y, 1, 1);
        return zona;
    }

    // What a text covers drawn alone in a letter, on a plain background.
    static QRect TintaSola(const QFont &letra, const QString &texto)
    {
        // The image leaves 20 pixels on each side of the text's advance and 5 above and below its
        // height, so that strokes reaching beyond their nominal box are not cut and the measured
        // width is the real one.
        const QFontMetrics medidas(letra);
        QImage imagen(medidas.horizontalAdvance(texto) + 40, medidas.height() + 10, QImage::Format_RGB32);
        imagen.fill(Qt::white);
        // Taken before anything is drawn. The copy shares its pixels until the painter writes to
        // the first image, which then gets its own, so this one stays white.
        QImage vacia = imagen;
        {
            // The inner block destroys the painter, and so finishes the painting, before the
            // pictures are compared.
            QPainter pintor(&imagen);
            pintor.setFont(letra);
            pintor.setPen(Qt::black);
            pintor.drawText(20, 5 + medidas.ascent(), texto);
        }
        return Diferencia(imagen, vacia);
    }

    // Opens the context menu of a box with the mouse's right button, through the window
    // system as a real click, and returns the menu once it is up.
    static QMenu *AbrirMenu(frmPrincipal *v, QWidget *caja)
    {
        // Sent to the platform window and not to the box, because Qt derives the context menu
        // event from mouse events that arrive that way. The position therefore has to be in window
        // coordinates, hence the mapTo.
        QTest::mouseClick(v->windowHandle(), Qt::RightButton, {}, caja->mapTo(v, QPoint(6, caja->height() / 2)));
        QMenu *menu = nullptr;
        // The lambda assigns on each poll, so menu holds the popup found last, or null when the
        // wait ran out or the popup is not a QMenu. The wait's own result is dropped because the
        // pointer already tells the caller.
        static_cast<void>(
            QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }));
        return menu;
    }

    // Counts the window's close events and keeps the total shown at the first one.
    struct Cierres : QObject
    {
        // Not owned: the window must still exist whenever a close event reaches the filter. The
        // tests declare the counter after the window, so it is destroyed first.
        frmPrincipal *ventana;
        int cuantos = 0;
        QString totalAlCerrar;
        explicit Cierres(frmPrincipal *v) : ventana(v) { v->installEventFilter(this); }
        bool eventFilter(QObject *, QEvent *e) override
        {
            // The && keeps the counter from moving on other events, and the post-increment makes
            // the first close compare as 0. A filter runs before the window handles the event, so
            // the total kept is the one shown when the close arrived.
            if (e->type() == QEvent::Close && cuantos++ == 0)
                totalAlCerrar = ventana->txtTotal->text();
            // False lets the event go on to the window; returning true would swallow the close and
            // the window would stay open.
            return false;
        }
    };

private slots:
    void initTestCase()
    {
        localeAnterior = QLocale();
        // The expected figures are written with a decimal comma, as in 121,00, so the locale must
        // be in place before a window is opened.
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
        QVERIFY(PonerCatalogoIlegible(carpeta));
    }

    void cleanupTestCase() { QLocale::setDefault(localeAnterior); }

    void ventanaFija()
    {
        Ventana v = Abrir();
        QVERIFY(v);
        QCOMPARE(v->windowTitle(), QStringLiteral("Precios actualizaciones"));
        QCOMPARE(v->size(), QSize(552, 214));
        // Minimum and maximum equal to the size are what keep the user from resizing the window.
        QCOMPARE(v->minimumSize(), QSize(552, 214));
        QCOMPARE(v->maximumSize(), QSize(552, 214));
        const Qt::WindowFlags marcas = v->windowFlags();
        QVERIFY(marcas.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(marcas.testFlag(Qt::WindowTitleHint));
        QVERIFY(marcas.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!marcas.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!marcas.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(v->isWindow());
        const QPoint centro = v->screen()->availableGeometry().center();
        // Up to 2 pixels of horizontal and vertical offset together are allowed, because halving
        // odd sizes shifts a centre by a pixel.
        QVERIFY2(
            (v->geometry().center() - centro).manhattanLength() <= 2,
            qPrintable(
                QStringLiteral("centro en %1,%2").arg(v->geometry().center().x()).arg(v->geometry().center().y())));
        QCOMPARE(v->carpetaPrograma(), carpeta.path());
    }

    void disposicion_data()
    {
        QTest::addColumn<QString>("nombre");
        // The QRect serves here as a carrier of four numbers in twips, not as an area on the
        // screen.
        QTest::addColumn<QRect>("twips"); // left, top, width, height
        QTest::addColumn<QString>("leyenda");

        // For the lists the caption is left empty because disposicion does not compare it. The
        // labels include Año, which is not ASCII, so captions are converted from UTF-8.
        const struct
        {
            const char *nombre;
            int l, t, w, h;
            const char *leyenda;
        } filas[] = {
            {"cmbProgramas", 60, 360, 8055, 315, ""},       {"cmbFamilias", 120, 1140, 3255, 315, ""},
            {"cmbAnyos", 3525, 1140, 1575, 315, ""},        {"cmbPuestos", 5205, 1140, 1155, 315, ""},
            {"txtPrecio", 6585, 1080, 1515, 480, ""},       {"cmdSalir", 3473, 1680, 1335, 375, "Salir"},
            {"Label1", 3525, 840, 1575, 255, "Año:"},       {"Label2", 60, 120, 2355, 255, "Programas:"},
            {"Label3", 6585, 780, 1515, 255, "Precio:"},    {"Label4", 5205, 840, 1155, 255, "Puestos:"},
            {"Label5", 120, 840, 2355, 255, "Familias:"},   {"txtDescuento", 6600, 1920, 915, 300, "0"},
            {"Label6", 6600, 1620, 915, 255, "Descuento:"}, {"txtTotal", 6600, 2580, 1515, 480, ""},
            {"Label7", 6600, 2280, 1515, 255, "Total:"},    {"txtIva", 7620, 1920, 495, 300, "21"},
            {"Label8", 7620, 1620, 495, 255, "Iva:"},
        };
        for (const auto &f : filas)
            QTest::newRow(f.nombre) << QString::fromLatin1(f.nombre) << QRect(f.l, f.t, f.w, f.h)
                                    << QString::fromUtf8(f.leyenda);
    }

    // 15 twips to a pixel at 96 dpi; each edge at the nearest pixel.
    void disposicion()
    {
        QFETCH(QString, nombre);
        QFETCH(QRect, twips);
        QFETCH(QString, leyenda);

        Ventana v = Abrir();
        QVERIFY(v);
        auto *control = v->findChild<QWidget *>(nombre);
        QVERIFY(control);
        // Adding a half and rounding down goes to the nearest pixel, halves upwards: the left edge
        // of cmdSalir, 3473 twips, is 231.53 pixels and becomes 232, while its width of 1335 is
        // exactly 89. Position and size are converted separately, so the right edge is not rounded
        // by itself.
        const auto px = [](int t) { return int(std::floor(t / 15.0 + 0.5)); };
        QCOMPARE(control->geometry(), QRect(px(twips.x()), px(twips.y()), px(twips.width()), px(twips.height())));
        QVERIFY(control->isVisible());
        // The control's class decides what is compared: the text and the lack of focus for a
        // label, the text for a button, the text and being editable for a box. The lists match
        // none of the branches and are checked for place and visibility alone.
        if (auto *etiqueta = qobject_cast<QLabel *>(control)) {
            QCOMPARE(etiqueta->text(), leyenda);
            QCOMPARE(etiqueta->focusPolicy(), Qt::NoFocus);
        } else if (auto *boton = qobject_cast<QAbstractButton *>(control)) {
            QCOMPARE(boton->text(), leyenda);
        } else if (auto *caja = qobject_cast<QLineEdit *>(control)) {
            QCOMPARE(caja->text(), leyenda);
            QVERIFY(!caja->isReadOnly());
        }
    }

    void letras_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<double>("puntos"); // 0: the toolkit's own letter
        QTest::addColumn<bool>("negrita");

        QTest::newRow("txtPrecio") << "txtPrecio" << 13.5 << true;
        QTest::newRow("txtTotal") << "txtTotal" << 13.5 << true;
        QTest::newRow("txtDescuento") << "txtDescuento" << 9.75 << false;
        QTest::newRow("txtIva") << "txtIva" << 9.75 << false;
        QTest::newRow("cmbProgramas") << "cmbProgramas" << 0.0 << false;
        QTest::newRow("cmdSalir") << "cmdSalir" << 0.0 << false;
        QTest::newRow("Label3") << "Label3" << 0.0 << false;
    }

    void letras()
    {
        QFETCH(QString, nombre);
        QFETCH(double, puntos);
        QFETCH(bool, negrita);

        Ventana v = Abrir();
        QVERIFY(v);
        auto *control = v->findChild<QWidget *>(nombre);
        QVERIFY(control);
        // A size of 0 in the table asks for a control that has had no font set on it: Qt raises
        // WA_SetFont when setFont is called on the widget itself, so its absence shows that the
        // letter is inherited.
        if (puntos == 0) {
            QVERIFY(!control->testAttribute(Qt::WA_SetFont));
            return;
        }
        QCOMPARE(control->font().pointSizeF(), puntos);
        QCOMPARE(control->font().bold(), negrita);
        // QFontInfo tells which font was really found, where font() would merely repeat the one
        // asked for. The test thus fails on a machine that replaces the family with another.
        QCOMPARE(QFontInfo(control->font()).family(), QStringLiteral("Liberation Sans"));
    }

    void totalEnRojo()
    {
        Ventana v = Abrir();
        QVERIFY(v);
        // Both groups are checked so that the total stays red when the window loses activation,
        // when Qt draws with the inactive colours.
        for (auto grupo : {QPalette::Active, QPalette::Inactive})
            QCOMPARE(v->txtTotal->palette().color(grupo, QPalette::Text), QColor(255, 0, 0));
    }

    void focoInicial()
    {
        Ventana v = Abrir();
        QVERIFY(v);
        QCOMPARE(Foco(), v->cmbProgramas);
    }

    void ordenDeFoco_data()
    {
        QTest::addColumn<int>("tecla");
        QTest::addColumn<int>("modificadores");
        QTest::addColumn<QStringList>("recorrido");

        // The round has nine steps: the eight names after cmbProgramas, then cmbProgramas itself
        // again.
        QStringList adelante = OrdenDeFoco().mid(1);
        adelante << "cmbProgramas";
        QStringList atras;
        // Prepending reverses the first eight names, giving txtTotal back to cmbProgramas. With
        // txtIva then put in front, the list reads txtIva, txtTotal, txtDescuento and so on, which
        // is the way Shift+Tab goes from cmbProgramas.
        for (const QString &n : OrdenDeFoco().mid(0, 8))
            atras.prepend(n);
        atras.prepend("txtIva");
        QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << adelante;
        QTest::newRow("Mayúsculas+Tab") << int(Qt::Key_Tab) << int(Qt::ShiftModifier) << atras;
        // Qt can report Shift+Tab as a key of its own, Backtab, so both forms must walk the same
        // way.
        QTest::newRow("Backtab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << atras;
    }

    // From cmbProgramas round the whole window back to it; labels are never visited.
    void ordenDeFoco()
    {
        QFETCH(int, tecla);
        QFETCH(int, modificadores);
        QFETCH(QStringList, recorrido);

        Ventana v = Abrir();
        QVERIFY(v);
        QCOMPARE(Foco(), v->cmbProgramas);
        QStringList visitados;
        for (qsizetype i = 0; i < recorrido.size(); ++i) {
            Tecla(tecla, Qt::KeyboardModifiers(modificadores));
            // Stops the test if a step leaves no control with the focus, before its name is asked
            // for.
            QVERIFY(Foco());
            visitados << Foco()->objectName();
        }
        QCOMPARE(visitados, recorrido);
    }

    void etiquetaNoTomaFoco()
    {
        Ventana v = Abrir();
        QVERIFY(v);
        v->txtPrecio->setText(QStringLiteral("100"));
        QVERIFY(Pulsar(v->txtDescuento));
        Escribir(v->txtDescuento, QStringLiteral("10"));
        // Had a label taken the focus, leaving the discount box would have applied the 10 % and
        // the total would read 108,90. Staying at 121,00 shows that the box was never left.
        QTest::mouseClick(v->Label6, Qt::LeftButton);
        QTest::mouseClick(v->Label1, Qt::LeftButton);
        QCOMPARE(Foco(), v->txtDescuento);
        QCOMPARE(v->txtTotal->text(), QStringLiteral("121,00"));
    }

    void teclasQueNoCierran_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("tecla");

        for (const QString &n : OrdenDeFoco())
            QTest::newRow(qPrintable("Escape en " + n)) << n << int(Qt::Key_Escape);
        for (const QString &n : OrdenDeFoco()) {
            // Enter on this button closes the window by design, which terminaElPrograma covers;
            // Escape on it must not, so it stays in the rows above.
            if (n == QLatin1String("cmdSalir"))
                continue;
            QTest::newRow(qPrintable("Intro en " + n)) << n << int(Qt::Key_Return);
            QTest::newRow(qPrintable("Intro numérico en " + n)) << n << int(Qt::Key_Enter);
        }
    }

    void teclasQueNoCierran()
    {
        QFETCH(QString, control);
        QFETCH(int, tecla);

        Ventana v = Abrir();
        QVERIFY(v);
        Cierres cierres(v.get());
        auto *w = v->findChild<QWidget *>(control);
        w->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(Foco(), w);
        Tecla(tecla);
        // Gives a close that was merely queued by the key time to be delivered before none is
        // claimed to have happened.
        QTest::qWait(20);
        QCOMPARE(cierres.cuantos, 0);
        QVERIFY(v->isVisible());
        QCOMPARE(Foco(), w);
    }

    void terminaElPrograma_data()
    {
        // The casts in the rows below turn each function, or template instance, into the exact
        // pointer type of the column; without them the row would be given a different type from
        // the one declared.
        QTest::addColumn<Gesto>("como");
        QTest::newRow("Intro en Salir") << Gesto(TeclaEnSalir<Qt::Key_Return>);
        QTest::newRow("Intro numérico en Salir") << Gesto(TeclaEnSalir<Qt::Key_Enter>);
        QTest::newRow("Espacio en Salir") << Gesto(TeclaEnSalir<Qt::Key_Space>);
        QTest::newRow("clic en Salir") << Gesto(ClicEnSalir);
        QTest::newRow("cuadro de cierre") << Gesto(CuadroDeCierre);
    }

    // The window goes at once and, being the only one, ends the program's event loop.
    void terminaElPrograma()
    {
        QFETCH(Gesto, como);

        Ventana v = Abrir();
        QVERIFY(v);
        Cierres cierres(v.get());
        QSignalSpy ultima(qApp, &QGuiApplication::lastWindowClosed);
        // Queued with a zero delay so that the gesture runs inside exec. Closed before the loop
        // started, the window could not end it and the test would sit until the time limit.
        QTimer::singleShot(0, v.get(), [&] { como(v.get()); });
        QTimer tope;
        tope.setSingleShot(true);
        connect(&tope, &QTimer::timeout, qApp, &QCoreApplication::quit);
        tope.start(5000);
        QApplication::exec();
        // The single-shot timer is still active if the loop ended through the window. Had its 5
        // seconds run out, it would have called quit itself and be inactive, which is how a hang
        // is told from a real exit.
        QVERIFY(tope.isActive());
        tope.stop();
        QCOMPARE(ultima.count(), 1);
        QCOMPARE(cierres.cuantos, 1);
        QVERIFY(!v->isVisible());
    }

    void validarAlSalir_data()
    {
        QTest::addColumn<QString>("caja");
        QTest::addColumn<Gesto>("salida");
        QTest::addColumn<QString>("total");

        const struct
        {
            const char *nombre;
            Gesto salida;
        } salidas[] = {
            {"Tab", Tabulador},
            {"Mayúsculas+Tab", TabuladorAtras},
            {"clic en txtPrecio", ClicEn<&frmPrincipal::txtPrecio>},
            {"clic en txtTotal", ClicEn<&frmPrincipal::txtTotal>},
            {"clic en cmbPuestos", ClicEn<&frmPrincipal::cmbPuestos>},
        };
        // Each way out is tried from both boxes with 10 typed in them over a price of 100. As a
        // discount it gives 90 and, with 21 % added, 108,90; as VAT, with no discount, it gives
        // 110,00.
        for (const auto &s : salidas) {
            QTest::newRow(qPrintable(QStringLiteral("txtDescuento, ") + QString::fromUtf8(s.nombre)))
                << "txtDescuento" << s.salida << "108,90";
            QTest::newRow(qPrintable(QStringLiteral("txtIva, ") + QString::fromUtf8(s.nombre)))
                << "txtIva" << s.salida << "110,00";
        }
    }

    // Typing into the box changes nothing; leaving it for another control recalculates.
    void validarAlSalir()
    {
        QFETCH(QString, caja);
        QFETCH(Gesto, salida);
        QFETCH(QString, total);

        Ventana v = Abrir();
        QVERIFY(v);
        v->txtPrecio->setText(QStringLiteral("100"));
        QCOMPARE(v->txtTotal->text(), QStringLiteral("121,00"));
        auto *box = v->findChild<QLineEdit *>(caja);
        QVERIFY(Pulsar(box));
        Escribir(box, QStringLiteral("10"));
        QCOMPARE(box->text(), QStringLiteral("10"));
        // The first half of the rule: the 10 is in the box and the total still uses the old value.
        QCOMPARE(v->txtTotal->text(), QStringLiteral("121,00"));

        salida(v.get());
        // The click gestures check their own steps, and a failure there returns to this point, not
        // out of the test.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(Foco() != box);
        QCOMPARE(v->txtTotal->text(), total);
    }

    // Salir validates the box it takes the focus from before the window goes.
    void clicEnSalirValidaAntesDeCerrar()
    {
        Ventana v = Abrir();
        QVERIFY(v);
        Cierres cierres(v.get());
        v->txtPrecio->setText(QStringLiteral("100"));
        QVERIFY(Pulsar(v->txtDescuento));
        Escribir(v->txtDescuento, QStringLiteral("10"));
        // The press moves the focus out of the discount box and the release is what activates the
        // button, so the recalculation comes first. The filter proves that order by having 108,90
        // as the total when the close event arrived.
        QTest::mouseClick(v->cmdSalir, Qt::LeftButton);
        QCOMPARE(cierres.cuantos, 1);
        QCOMPARE(cierres.totalAlCerrar, QStringLiteral("108,90"));
        QVERIFY(!v->isVisible());
    }

    // The close box takes the window away with the focus still in the box: no Validate.
    void cerrarNoValida()
    {
        Ventana v = Abrir();
        QVERIFY(v);
        Cierres cierres(v.get());
        v->txtPrecio->setText(QStringLiteral("100"));
        QVERIFY(Pulsar(v->txtDescuento));
        Escribir(v->txtDescuento, QStringLiteral("10"));
        v->windowHandle()->close();
        QTRY_VERIFY(!v->isVisible());
        // Leaves time for a late recalculation or a second close event to show itself before the
        // count and the total are checked.
        QTest::qWait(20);
        QCOMPARE(cierres.cuantos, 1);
        QCOMPARE(v->txtTotal->text(), QStringLiteral("121,00"));
    }

    void desactivarNoValida()
    {
        Ventana v = Abrir();
        QVERIFY(v);
        v->txtPrecio->setText(QStringLiteral("100"));
        QVERIFY(Pulsar(v->txtDescuento));
        Escribir(v->txtDescuento, QStringLiteral("10"));

        // A second window of the same program takes the keyboard away from the discount box, while
        // that box remains the focus control of its own window. That is why it gets the focus back
        // on reactivation with its new value still not applied.
        QWidget otra;
        auto *cajaOtra = new QLineEdit(&otra);
        otra.move(10, 10);
        otra.show();
        otra.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&otra));
        cajaOtra->setFocus();
        QTRY_COMPARE(Foco(), cajaOtra);
        QCOMPARE(v->txtTotal->text(), QStringLiteral("121,00"));

        v->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(v.get()));
        QTRY_COMPARE(Foco(), v->txtDescuento);
        QCOMPARE(v->txtTotal->text(), QStringLiteral("121,00"));

        otra.close();
        // Leaving the box for another control of the same window is what applies the pending 10:
        // the total goes from 121,00 to 108,90.
        Tecla(Qt::Key_Tab);
        QCOMPARE(v->txtTotal->text(), QStringLiteral("108,90"));
    }

    void precioEscrito_data()
    {
        QTest::addColumn<QLocale>("regional");
        QTest::addColumn<QStringList>("totales");

        // One total for each prefix typed of the price 100, with 21 % added: 1 gives 1.21, 10
        // gives 12.10 and 100 gives 121.00, written with the locale's decimal sign.
        QTest::newRow("español") << QLocale(QLocale::Spanish, QLocale::Spain) << QStringList{"1,21", "12,10", "121,00"};
        QTest::newRow("inglés") << QLocale(QLocale::English, QLocale::UnitedStates)
                                << QStringList{"1.21", "12.10", "121.00"};
    }

    // Each keystroke in the price recalculates the total under the user's settings.
    void precioEscrito()
    {
        QFETCH(QLocale, regional);
        QFETCH(QStringList, totales);

        // Declared before the window so that the locale is in force when it opens and, as locals
        // are destroyed in reverse, goes back after the window is gone.
        const RegionalDeLaPrueba restaurar(regional);

        Ventana v = Abrir();
        QVERIFY(v);
        QVERIFY(Pulsar(v->txtPrecio));
        QStringList vistos;
        for (QChar c : QStringLiteral("100")) {
            QTest::keyClicks(Foco(), QString(c));
            vistos << v->txtTotal->text();
        }
        QCOMPARE(vistos, totales);
    }

    void totalEditableYSobrescrito()
    {
        Ventana v = Abrir();
        QVERIFY(v);
        QVERIFY(Pulsar(v->txtTotal));
        Escribir(v->txtTotal, QStringLiteral("999"));
        QCOMPARE(v->txtTotal->text(), QStringLiteral("999"));
        // Leaving the total does not recalculate it: the typed 999 stands until a change in the
        // price writes over it.
        Tecla(Qt::Key_Tab);
        QCOMPARE(v->txtTotal->text(), QStringLiteral("999"));
        v->txtPrecio->setText(QStringLiteral("100"));
        QCOMPARE(v->txtTotal->text(), QStringLiteral("121,00"));
    }

    // Typing is plain editing at the box's own letter: a figure the program wrote smaller
    // to fit goes back to 13.5 pt at the user's first keystroke, focus alone changing
    // nothing, while the total the program writes from it is fitted again.
    void escribirDevuelveLaLetra()
    {
        Ventana v = Abrir();
        QVERIFY(v);
        // With no VAT and coefficients of 1 the total is the same figure as the price, and both
        // boxes are equally wide and use the same letter, so they must be reduced to the same
        // size.
        v->txtIva->setText(QStringLiteral("0"));
        v->AgregarPrecioPrograma(-99999999.99);
        v->AgregarCoefAnyo(1);
        v->AgregarCoefPuesto(1);
        for (ListaDesplegable *lista : {v->cmbProgramas, v->cmbAnyos, v->cmbPuestos}) {
            QCOMPARE(lista->AgregarVarias({"uno"}), 1);
            QVERIFY(lista->FijarSeleccion(0));
        }
        QCOMPARE(v->txtPrecio->text(), QStringLiteral("-99999999,99"));
        const double reducida = v->txtPrecio->font().pointSizeF();
        QVERIFY(reducida < 13.5);
        QCOMPARE(v->txtTotal->font().pointSizeF(), reducida);

        QVERIFY(Pulsar(v->txtPrecio));
        QCOMPARE(v->txtPrecio->font().pointSizeF(), reducida);
        // Deletes the last decimal. The price box now holds the user's text and returns to 13.5
        // points, though it is nearly as long as before; the total is written back with two
        // decimals, is as long as it was, and so gets the reduced size again.
        Tecla(Qt::Key_End);
        Tecla(Qt::Key_Backspace);
        QCOMPARE(v->txtPrecio->text(), QStringLiteral("-99999999,9"));
        QCOMPARE(v->txtPrecio->font().pointSizeF(), 13.5);
        QCOMPARE(v->txtTotal->text(), QStringLiteral("-99999999,90"));
        QCOMPARE(v->txtTotal->font().pointSizeF(), reducida);

        // A short figure fits at full size, so this shows the total growing back too, not just
        // shrinking.
        Escribir(v->txtPrecio, QStringLiteral("5"));
        QCOMPARE(v->txtPrecio->font().pointSizeF(), 13.5);
        QCOMPARE(v->txtTotal->text(), QStringLiteral("5,00"));
        QCOMPARE(v->txtTotal->font().pointSizeF(), 13.5);
        for (CajaCifra *caja : {v->txtPrecio, v->txtTotal}) {
            QCOMPARE(QFontInfo(caja->font()).family(), QStringLiteral("Liberation Sans"));
            QVERIFY(caja->font().bold());
        }
    }

    void calcularPrecio_data()
    {
        QTest::addColumn<QList<double>>("programas");
        QTest::addColumn<QList<double>>("anyos");
        QTest::addColumn<QList<double>>("puestos");
        QTest::addColumn<int>("u");
        QTest::addColumn<QString>("precio");
        QTest::addColumn<QString>("total");

        const QList<double> dos{100, 200}, anyos{1, 1.5}, puestos{1, 2};
        // The second entry is chosen in each list: 200 × 1.5 × 2 is 600, and 726 with 21 % added.
        // In the other rows a value is missing, or no seat is chosen, and the starting price of
        // 50,00 stays with its total of 60,50.
        QTest::newRow("tablas completas") << dos << anyos << puestos << 1 << "600,00"
                                          << "726,00";
        QTest::newRow("falta un programa") << QList<double>{100} << anyos << puestos << 1 << "50,00"
                                           << "60,50";
        QTest::newRow("falta un año") << dos << QList<double>{1} << puestos << 1 << "50,00"
                                      << "60,50";
        QTest::newRow("falta un puesto") << dos << anyos << QList<double>{1} << 1 << "50,00"
                                         << "60,50";
        QTest::newRow("ningún puesto") << dos << anyos << puestos << -1 << "50,00"
                                       << "60,50";
    }

    // Every list's Click recalculates the price; with a value missing the price stays.
    void calcularPrecio()
    {
        QFETCH(QList<double>, programas);
        QFETCH(QList<double>, anyos);
        QFETCH(QList<double>, puestos);
        QFETCH(int, u);
        QFETCH(QString, precio);
        QFETCH(QString, total);

        Ventana v = Abrir();
        QVERIFY(v);
        for (double x : programas)
            v->AgregarPrecioPrograma(x);
        for (double x : anyos)
            v->AgregarCoefAnyo(x);
        for (double x : puestos)
            v->AgregarCoefPuesto(x);
        // The upper limit equals the number of values added, not one less.
        QCOMPARE(v->preciosProgramas().LimiteSuperior(), programas.size());
        QCOMPARE(v->coefAnyos().LimiteSuperior(), anyos.size());
        QCOMPARE(v->coefPuestos().LimiteSuperior(), puestos.size());
        // The lists get two entries even where a table was given one value, so that choosing the
        // second entry asks for a price or coefficient that is not there.
        for (ListaDesplegable *lista : {v->cmbProgramas, v->cmbAnyos, v->cmbPuestos})
            QCOMPARE(lista->AgregarVarias({"uno", "dos"}), 2);

        // A starting price that none of the products gives, so an unwanted recalculation cannot go
        // unnoticed.
        v->txtPrecio->setText(QStringLiteral("50,00"));
        QVERIFY(v->cmbProgramas->FijarSeleccion(1));
        QVERIFY(v->cmbAnyos->FijarSeleccion(1));
        // A value of -1 leaves the list with nothing chosen, the case of the last row.
        QVERIFY(v->cmbPuestos->FijarSeleccion(u));
        QCOMPARE(v->txtPrecio->text(), precio);
        QCOMPARE(v->txtTotal->text(), total);
    }

    void elegirConTecladoRecalcula()
    {
        Ventana v = Abrir();
        QVERIFY(v);
        for (double x : {100.0, 200.0})
            v->AgregarPrecioPrograma(x);
        v->AgregarCoefAnyo(1);
        for (double x : {1.0, 2.0, 3.0})
            v->AgregarCoefPuesto(x);
        v->cmbProgramas->AgregarVarias({"A", "B"});
        v->cmbAnyos->AgregarVarias({"2024"});
        v->cmbPuestos->AgregarVarias({"1", "2", "3"});
        v->cmbAnyos->FijarSeleccion(0);
        v->cmbPuestos->FijarSeleccion(0);
        v->cmbProgramas->FijarSeleccion(0);
        QCOMPARE(v->txtPrecio->text(), QStringLiteral("100,00"));

        QCOMPARE(Foco(), v->cmbProgramas);
        // Moves to the second program without opening the list: 200 × 1 × 1 replaces the 100.
        Tecla(Qt::Key_Down);
        QCOMPARE(v->txtPrecio->text(), QStringLiteral("200,00"));
        // Three steps, past the families and the years, to reach the seats. End then picks the
        // third entry, whose coefficient is 3, so 200 × 1 × 3 gives 600 and the total 726.
        Tecla(Qt::Key_Tab);
        Tecla(Qt::Key_Tab);
        Tecla(Qt::Key_Tab);
        QCOMPARE(Foco(), v->cmbPuestos);
        Tecla(Qt::Key_End);
        QCOMPARE(v->txtPrecio->text(), QStringLiteral("600,00"));
        QCOMPARE(v->txtTotal->text(), QStringLiteral("726,00"));
    }

    void copiarPresupuesto_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("conMenu"); // the box's menu entry rather than the shortcut
        QTest::addColumn<QLocale>("regional");
        QTest::addColumn<QString>("linea");

        const QLocale es(QLocale::Spanish, QLocale::Spain), en(QLocale::English, QLocale::UnitedStates);
        const QString enEspanol = QStringLiteral("Familias: Contabilidad\tProgramas: 390 - Contabilidad Estándar\t"
                                                 "Año: 2024\tPuestos: Monopuesto\tPrecio: 150,00\tDescuento: 0\t"
                                                 "Iva: 21\tTotal: 181,50");
        const QString enIngles = QStringLiteral("Familias: Contabilidad\tProgramas: 390 - Contabilidad Estándar\t"
                                                "Año: 2024\tPuestos: Monopuesto\tPrecio: 150.00\tDescuento: 0\t"
                                                "Iva: 21\tTotal: 181.50");
        // The shortcut is tried with the focus on each of the nine controls, the menu from the
        // four boxes. The two English rows change just the decimal sign of the price and the
        // total, since the other fields are copied as they stand.
        for (const QString &n : OrdenDeFoco())
            QTest::newRow(qPrintable("Ctrl+Mayús+C en " + n)) << n << false << es << enEspanol;
        for (const char *n : {"txtPrecio", "txtDescuento", "txtTotal", "txtIva"})
            QTest::newRow(qPrintable(QStringLiteral("menú de ") + QLatin1String(n)))
                << QString::fromLatin1(n) << true << es << enEspanol;
        QTest::newRow("Ctrl+Mayús+C, inglés") << "cmbPuestos" << false << en << enIngles;
        QTest::newRow("menú de txtTotal, inglés") << "txtTotal" << true << en << enIngles;
    }

    // One line on the clipboard with what the window shows, from anywhere in it; the box
    // whose menu it comes from keeps its text and focus.
    void copiarPresupuesto()
    {
        QFETCH(QString, control);
        QFETCH(bool, conMenu);
        QFETCH(QLocale, regional);
        QFETCH(QString, linea);

        const RegionalDeLaPrueba restaurar(regional);

        Ventana v = Abrir();
        QVERIFY(v);
        PonerPresupuesto(v.get());
        if (QTest::currentTestFailed())
            return;
        QClipboard *portapapeles = QGuiApplication::clipboard();
        // A known text put there first, so that a line left by the previous row cannot pass for a
        // new copy.
        portapapeles->setText(QStringLiteral("antes"));
        auto *w = v->findChild<QWidget *>(control);
        QVERIFY(w);
        w->setFocus(Qt::OtherFocusReason);
        QTRY_COMPARE(Foco(), w);

        if (conMenu) {
            QMenu *menu = AbrirMenu(v.get(), w);
            QVERIFY(menu);
            QVERIFY(menu->actions().contains(v->mnuCopiarPresupuesto));
            QVERIFY(menu->actions().size() > 2); // the editing entries stay
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(v->mnuCopiarPresupuesto).center());
            // The menu must be gone before the focus is checked, as it holds the keyboard while it
            // is open.
            QTRY_VERIFY(!QApplication::activePopupWidget());
        } else {
            QTest::keyClick(v.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        }
        QTRY_COMPARE(portapapeles->text(), linea);
        QCOMPARE(Foco(), w);
        // Takes what follows the last label of the expected line, 181,50 in the Spanish rows, and
        // compares it with the box: copying must not alter the total shown.
        QCOMPARE(v->txtTotal->text(), linea.section(QStringLiteral("Total: "), 1));
    }

    // A catalogue's text with tabs or line breaks in it still makes one line, of eight
    // fields.
    void presupuestoEnUnaLinea()
    {
        Ventana v = Abrir();
        QVERIFY(v);
        // Holds a tab, a carriage return with a line feed, and the Unicode line separator. Each
        // character becomes one space, so the pair leaves two between Dos and Tres.
        QCOMPARE(v->cmbFamilias->AgregarVarias({QStringLiteral("Uno\tDos\r\nTres\u2028Cuatro")}), 1);
        QVERIFY(v->cmbFamilias->FijarSeleccion(0));
        QTest::keyClick(v.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        const QString linea = QGuiApplication::clipboard()->text();
        // Eight fields need exactly seven tabs; one let through from the family's name would make
        // nine. Choosing a family leaves the program list empty, hence the blank second field
        // expected next.
        QCOMPARE(linea.split(QLatin1Char('\t')).size(), 8);
        QVERIFY(linea.startsWith(QStringLiteral("Familias: Uno Dos  Tres Cuatro\tProgramas: \t")));
        QVERIFY(!linea.contains(QLatin1Char('\n')));
    }

    void cifraEscritaDesdeSuInicio_data()
    {
        QTest::addColumn<QString>("caja");
        QTest::addColumn<QString>("cifra");
        QTest::addColumn<int>("salida"); // 0 Tab, 1 a click on another box, 2 another window

        const struct
        {
            const char *caja, *cifra;
        } cajas[] = {
            {"txtPrecio", "123456789012"},
            {"txtDescuento", "12345678901"},
            {"txtTotal", "123456789012"},
            {"txtIva", "1234567"},
        };
        for (const auto &c : cajas) {
            int salida = 0;
            // The counter moves with the names, so Tab is 0, the click 1 and the other window 2,
            // the codes the test branches on.
            for (const char *como : {"Tab", "clic", "otra ventana"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(c.caja), QLatin1String(como))))
                    << QString::fromLatin1(c.caja) << QString::fromLatin1(c.cifra) << salida++;
        }
    }

    // A figure typed wider than its box shows from its first character once the focus has
    // left: the box's picture is that of a box of the same size and letter showing the
    // figure from its start. Back from another window, typing goes on where it was.
    void cifraEscritaDesdeSuInicio()
    {
        QFETCH(QString, caja);
        QFETCH(QString, cifra);
        QFETCH(int, salida);

        Ventana v = Abrir();
        QVERIFY(v);
        auto *box = v->findChild<CajaCifra *>(caja);
        QVERIFY(box);
        QVERIFY(Pulsar(box));
        Escribir(box, cifra);
        QCOMPARE(box->text(), cifra);
        // The test means something only while the figure overflows the box: one that fitted would
        // look the same whichever end the box was showing.
        QVERIFY(QFontMetrics(box->font()).horizontalAdvance(cifra) > box->width());

        // Declared outside the branches because in the third case it has to stay open, and keep
        // the activation, until the pictures have been compared.
        QWidget otra;
        if (salida == 0) {
            Tecla(Qt::Key_Tab);
        } else if (salida == 1) {
            QVERIFY(Pulsar(box == v->txtPrecio ? v->txtTotal : v->txtPrecio));
        } else {
            otra.move(10, 10);
            otra.show();
            otra.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&otra));
        }
        QTRY_VERIFY(!box->hasFocus());

        // Built as a child of the same window so that it is drawn in the same style, and never
        // shown, since grab can draw a hidden widget. It copies the size, font and palette, takes
        // no focus, and has its cursor at 0 so that its text begins at the left edge.
        QLineEdit referencia(v.get());
        referencia.setGeometry(box->geometry());
        referencia.setFont(box->font());
        referencia.setPalette(box->palette());
        referencia.setFocusPolicy(Qt::NoFocus);
        referencia.setText(cifra);
        referencia.setCursorPosition(0);
        QCOMPARE(box->grab().toImage(), referencia.grab().toImage());

        if (salida == 2) {
            otra.close();
            v->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(v.get()));
            QTRY_COMPARE(Foco(), box);
            // The 9 must land after the last digit, so showing the figure from its start must not
            // have lost the place where the user was typing.
            QTest::keyClicks(box, QStringLiteral("9"));
            QCOMPARE(box->text(), cifra + QLatin1Char('9'));
        }
    }

    // The control where the keyboard starts shows the focus frame it shows once the
    // keyboard has gone round the window back to it, and a frame it is: without the focus
    // the list is drawn otherwise.
    void marcoDeFocoDesdeElPrincipio()
    {
        Ventana v = Abrir();
        QVERIFY(v);
        QCOMPARE(Foco(), v->cmbProgramas);
        const QImage alAbrir = v->cmbProgramas->grab().toImage();
        Tecla(Qt::Key_Tab);
        const QImage sinFoco = v->cmbProgramas->grab().toImage();
        // Eight more steps after the first one make nine, one for each control in the order, which
        // ends the round where it began.
        for (qsizetype i = 1; i < OrdenDeFoco().size(); ++i)
            Tecla(Qt::Key_Tab);
        QCOMPARE(Foco(), v->cmbProgramas);
        QCOMPARE(alAbrir, v->cmbProgramas->grab().toImage());
        // Guards against an empty comparison: were the list drawn alike with and without the
        // focus, the equality above would prove nothing about the frame.
        QVERIFY(alAbrir != sinFoco);
    }

    void entradasEnteras_data()
    {
        QTest::addColumn<QString>("lista");
        QTest::addColumn<QString>("entrada");

        for (const char *puesto : {"Monopuesto", "Multipuesto", "Ilimitados", "6 a 10", "Puesto 100"})
            QTest::newRow(puesto) << "cmbPuestos" << QString::fromUtf8(puesto);
        for (const char *anyo : {"2027", "40000"})
            QTest::newRow(anyo) << "cmbAnyos" << QString::fromUtf8(anyo);
    }

    // Each seat and year entry shows whole in its closed list, at the list's size in the
    // layout: what the entry adds to the list's picture is as wide as the entry drawn alone
    // in the list's letter.
    void entradasEnteras()
    {
        QFETCH(QString, lista);
        QFETCH(QString, entrada);

        Ventana v = Abrir();
        QVERIFY(v);
        auto *control = v->findChild<ListaDesplegable *>(lista);
        QVERIFY(control);
        // The empty entry gives a picture of the list with its frame and arrow but no text. Taking
        // it away from the picture with the entry chosen leaves the text alone.
        QCOMPARE(control->AgregarVarias({QString(), entrada}), 2);
        QVERIFY(control->FijarSeleccion(0));
        const QImage vacia = control->grab().toImage();
        QVERIFY(control->FijarSeleccion(1));
        QCOMPARE(control->currentText(), entrada);
        const QRect vista = Diferencia(control->grab().toImage(), vacia);
        const QRect sola = TintaSola(control->font(), entrada);
        // An entry cut off by the edge or the arrow of the list would cover fewer pixels than the
        // same text drawn with room to spare.
        QVERIFY2(vista.width() >= sola.width(),
                 qPrintable(QStringLiteral("a la vista %1 de %2 px").arg(vista.width()).arg(sola.width())));
    }

    // The missing catalogue's message box is drawn in the window's letter: its text and
    // button in that face and size, and its text as wide as that letter makes it.
    void mensajeEnLaLetraDeLaVentana()
    {
        QTemporaryDir sinCatalogo;
        QVERIFY(sinCatalogo.isValid());
        // Built directly and not through the shared helper, because Form_Load has to be called
        // here with the timer already running: the message box holds that call until something
        // closes it.
        auto v = std::make_unique<frmPrincipal>(sinCatalogo.path());
        const QFont deLaVentana = v->Label1->font();
        QCOMPARE(QFontInfo(deLaVentana).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(deLaVentana.pointSizeF(), 8.0);

        QList<QFont> letras;
        QImage texto;
        QString leido;
        QTimer vigia;
        vigia.setInterval(20);
        // The timer keeps firing in the message box's own event loop, which is what allows the box
        // to be examined and closed from here. Ticks that find no visible box do nothing.
        connect(&vigia, &QTimer::timeout, [&] {
            QMessageBox *caja = CajaDeMensaje();
            if (!caja || !caja->isVisible())
                return;
            // Filled once, from the first box seen, so a later tick neither repeats the fonts nor
            // replaces the picture.
            if (letras.isEmpty()) {
                for (QWidget *w : caja->findChildren<QWidget *>())
                    if (qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w))
                        letras << w->font();
                // The box holds other labels, such as the one for its icon, so the one that
                // carries the message is recognised by its text.
                for (QLabel *etiqueta : caja->findChildren<QLabel *>())
                    if (etiqueta->text() == caja->text()) {
                        texto = etiqueta->grab().toImage();
                        leido = etiqueta->text();
                    }
            }
            // Ends the message box's loop, so that Form_Load can return; without it the test would
            // never get past that call.
            caja->done(QMessageBox::Ok);
        });
        vigia.start();
        v->Form_Load();
        vigia.stop();

        QVERIFY(!letras.isEmpty());
        for (const QFont &letra : letras) {
            QCOMPARE(QFontInfo(letra).family(), QStringLiteral("Liberation Sans"));
            QCOMPARE(letra.pointSizeF(), 8.0);
        }
        QVERIFY(!texto.isNull());
        QImage fondo(texto.size(), texto.format());
        // The corner pixel stands for the label's background, so the difference from a picture
        // filled with that colour is the ink of the text. This relies on no letter reaching the
        // corner.
        fondo.fill(texto.pixel(0, 0));
        fondo.setDevicePixelRatio(texto.devicePixelRatio());
        const int ancho = Diferencia(texto, fondo).width();
        const int esperado = TintaSola(deLaVentana, leido).width();
        // One pixel is allowed for the smoothing of the letters' edges, which may differ between
        // the label's background and plain white.
        QVERIFY2(std::abs(ancho - esperado) <= 1,
                 qPrintable(QStringLiteral("%1 px, %2 esperados").arg(ancho).arg(esperado)));
    }
};

// Provides a main that creates the QApplication and runs the slots. The moc output is included
// below because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TstFrmPrincipal)
#include "tst_frmprincipal.moc"
