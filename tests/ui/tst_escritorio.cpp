// What the desktop shows of the program besides its own texts: Qt's words in Spanish and
// the project's icon on the window, set up by the routines main runs.

#include "IconoPrograma.h"
#include "TraduccionQt.h"
#include "Ventana.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

template <typename T>
using RespuestaX = std::unique_ptr<T, decltype(&std::free)>;

// A window's property of 32-bit values, read from the X server by its name.
QList<quint32> PropiedadX(WId ventana, const QByteArray &nombre)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return {};
    xcb_connection_t *conexion = x11->connection();
    const RespuestaX<xcb_intern_atom_reply_t> atomo(
        xcb_intern_atom_reply(conexion, xcb_intern_atom(conexion, true, quint16(nombre.size()), nombre.constData()),
                              nullptr),
        &std::free);
    if (!atomo || atomo->atom == XCB_ATOM_NONE)
        return {};
    const RespuestaX<xcb_get_property_reply_t> propiedad(
        xcb_get_property_reply(
            conexion,
            xcb_get_property(conexion, false, xcb_window_t(ventana), atomo->atom, XCB_ATOM_CARDINAL, 0, 1u << 24),
            nullptr),
        &std::free);
    if (!propiedad || propiedad->format != 32)
        return {};
    const auto *valores = static_cast<const quint32 *>(xcb_get_property_value(propiedad.get()));
    return QList<quint32>(valores, valores + xcb_get_property_value_length(propiedad.get()) / 4);
}

// The context menu on screen, if one is.
QMenu *MenuVisible()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *menu = qobject_cast<QMenu *>(w); menu && menu->isVisible())
            return menu;
    return nullptr;
}

} // namespace

class TstEscritorio : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QApplication::setWindowIcon(QIcon()); }

    void botonDelMensaje_data()
    {
        QTest::addColumn<bool>("traducida");
        QTest::addColumn<QString>("boton");
        QTest::newRow("traducción de Qt") << true << "Aceptar";
        QTest::newRow("sin el fichero de la traducción") << false << "OK";
    }

    // The missing-file message's only button, in Spanish; where Qt's translation is not
    // installed, in Qt's own word, and the window still opens.
    void botonDelMensaje()
    {
        QFETCH(bool, traducida);
        QFETCH(QString, boton);
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        const auto traduccion = traducida ? InstalarTraduccionQt() : InstalarTraduccionQt(carpeta.path());
        QCOMPARE(bool(traduccion), traducida);

        auto v = std::make_unique<frmPrincipal>(carpeta.path());
        const MensajeVisto visto = CargarCerrandoMensajes(v.get());
        QCOMPARE(visto.cuantos, 1);
        QCOMPARE(visto.botones, 1);
        QCOMPARE(visto.textoBoton, boton);
        QVERIFY(Mostrar(std::move(v)));
    }

    // A right click on the price box, as a user makes it: through the window, where Qt
    // turns it into the box's context menu, Qt's entries in Spanish and the window's own
    // after them.
    void menuDelTexto()
    {
        const auto traduccion = InstalarTraduccionQt();
        QVERIFY(traduccion);
        QTemporaryDir carpeta;
        QVERIFY(PonerCatalogoIlegible(carpeta));
        Ventana v = Abrir(carpeta.path());
        QVERIFY(v);

        const QPoint punto = v->txtPrecio->mapTo(v.get(), v->txtPrecio->rect().center());
        QTest::mouseClick(v->windowHandle(), Qt::RightButton, {}, punto);
        QMenu *menu = nullptr;
        QVERIFY(QTest::qWaitFor([&] { return (menu = MenuVisible()) != nullptr; }));
        QStringList entradas;
        // Qt's own entries carry their keys in their text; the window's, as its shortcut.
        for (const QAction *accion : menu->actions())
            if (!accion->isSeparator())
                entradas << accion->text()
                                + (accion->shortcut().isEmpty()
                                       ? QString()
                                       : QLatin1Char('\t') + accion->shortcut().toString(QKeySequence::NativeText));
        menu->close();
        QCOMPARE(entradas, (QStringList{"&Deshacer\tControl+Z", "&Rehacer\tControl+Mayúsculas+Z", "Cor&tar\tControl+X",
                                        "&Copiar\tControl+C", "&Pegar\tControl+V", "Borrar",
                                        "Seleccionar todo\tControl+A", "Copiar pre&supuesto\tControl+Mayúsculas+C"}));
    }

    // What the window manager shows: the window's _NET_WM_ICON, each image its width, its
    // height and its pixels: the program's icon at every size it is built in, each one
    // the picture the build drew from the SVG.
    void iconoDeLaVentana()
    {
        PonerIconoPrograma();
        QTemporaryDir carpeta;
        QVERIFY(PonerCatalogoIlegible(carpeta));
        Ventana v = Abrir(carpeta.path());
        QVERIFY(v);
        QVERIFY(!v->windowIcon().isNull());

        const QList<quint32> icono = PropiedadX(v->winId(), "_NET_WM_ICON");
        QVERIFY2(icono.size() > 2, "la ventana no tiene _NET_WM_ICON");
        QList<int> lados;
        for (qsizetype k = 0; k + 2 <= icono.size();) {
            const int ancho = int(icono[k]);
            const int alto = int(icono[k + 1]);
            QCOMPARE(alto, ancho);
            QVERIFY(icono.size() >= k + 2 + qsizetype(ancho) * alto);
            // Through a pixmap, as Qt holds every icon (premultiplied where it has alpha).
            const QImage imagen = QPixmap::fromImage(QImage(QStringLiteral(PRECIOS_ICONOS_PNG "/%1.png").arg(ancho)))
                                      .toImage()
                                      .convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(imagen.size(), QSize(ancho, alto));
            int opacos = 0;
            for (int y = 0; y < alto; ++y)
                for (int x = 0; x < ancho; ++x) {
                    const quint32 pixel = icono[k + 2 + qsizetype(y) * ancho + x];
                    QCOMPARE(pixel, quint32(imagen.pixel(x, y)));
                    opacos += (pixel >> 24) == 0xff;
                }
            QVERIFY(opacos > 0);
            lados << ancho;
            k += 2 + qsizetype(ancho) * alto;
        }
        std::sort(lados.begin(), lados.end());
        QCOMPARE(lados, QList<int>(LadosIconoPrograma.begin(), LadosIconoPrograma.end()));
    }
};

QTEST_MAIN(TstEscritorio)
#include "tst_escritorio.moc"
