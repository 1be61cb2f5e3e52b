// The real window program's log, as its standard error carries it: one line for each
// cause of a catalogue that does not load, none for what only follows from it.

#include "Catalogos.h"
#include "VersionLandlock.h"
#include "Hijos.h"
#include "RutaCatalogo.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An unprivileged user: the suite runs as root in CI, and root reads any file.
constexpr uid_t Nadie = 65534;

template <typename T>
using RespuestaX = std::unique_ptr<T, decltype(&std::free)>;

// Whether a window of that process is mapped on the X server. The program maps its window
// once the load is over: by then it has written every warning of it.
bool VentanaVisible(xcb_connection_t *x, pid_t pid)
{
    const RespuestaX<xcb_intern_atom_reply_t> atomo(
        xcb_intern_atom_reply(x, xcb_intern_atom(x, false, 11, "_NET_WM_PID"), nullptr), &std::free);
    if (!atomo)
        return false;
    const xcb_window_t raiz = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const RespuestaX<xcb_query_tree_reply_t> arbol(xcb_query_tree_reply(x, xcb_query_tree(x, raiz), nullptr),
                                                   &std::free);
    if (!arbol)
        return false;
    const xcb_window_t *hijas = xcb_query_tree_children(arbol.get());
    for (int k = 0; k < xcb_query_tree_children_length(arbol.get()); ++k) {
        const RespuestaX<xcb_get_property_reply_t> propiedad(
            xcb_get_property_reply(x, xcb_get_property(x, false, hijas[k], atomo->atom, XCB_ATOM_CARDINAL, 0, 1),
                                   nullptr),
            &std::free);
        if (!propiedad || propiedad->format != 32 || xcb_get_property_value_length(propiedad.get()) != 4
            || *static_cast<const quint32 *>(xcb_get_property_value(propiedad.get())) != quint32(pid))
            continue;
        const RespuestaX<xcb_get_window_attributes_reply_t> atributos(
            xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, hijas[k]), nullptr), &std::free);
        if (atributos && atributos->map_state == XCB_MAP_STATE_VIEWABLE)
            return true;
    }
    return false;
}

} // namespace

class TstAvisosVentana : public QObject
{
    Q_OBJECT

    // The X server's cookie where the unprivileged user may read it.
    QTemporaryDir galleta_;

private slots:
    void cleanup() { QVERIFY(SinHijos()); }

    void avisos_data()
    {
        QTest::addColumn<QString>("catalogo");   // copied as the program's catalogue
        QTest::addColumn<bool>("legible");       // by the user who runs the window
        QTest::addColumn<QStringList>("avisos"); // exactly, %1 the catalogue's path

        QTest::newRow("completo") << "completo" << true << QStringList();
        // Its connection does not open: the three start-up queries on it fail by that cause.
        QTest::newRow("sin permiso de lectura")
            << "completo" << false << QStringList{"No se puede abrir la conexión: no hay permiso para leer «%1»"};
        // A cause of its own on an open connection: one line for it, not one more for its list.
        QTest::newRow("sin tabla puestos")
            << "sin_tabla_puestos" << true
            << QStringList{"No se puede abrir SELECT * FROM puestos - no existe la tabla «puestos»"};
    }

    // The window started as a user starts it, from a program folder holding its catalogue;
    // as root, as an unprivileged user (on a catalogue only root may read, where the user
    // may not read it). Once its window is on screen, the warnings of its catalogue's
    // category are those, exactly.
    void avisos()
    {
        QFETCH(QString, catalogo);
        QFETCH(bool, legible);
        QFETCH(QStringList, avisos);
        const bool raiz = geteuid() == 0;
        const auto todos = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
                           | QFile::ReadOther | QFile::ExeOther;
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        QVERIFY(QFile::setPermissions(carpeta.path(), todos));
        for (const QString &nombre : {QStringLiteral("precios-actualizaciones"), QStringLiteral("precios-lector")}) {
            QVERIFY(QFile::copy(CarpetaPrograma() + u'/' + nombre, carpeta.filePath(nombre)));
            QVERIFY(QFile::setPermissions(carpeta.filePath(nombre), todos));
        }
        const QString fichero = CopiarAlPrograma(carpeta, catalogo);
        QVERIFY(!fichero.isEmpty());
        const mode_t modo = legible ? 0644 : raiz ? 0600 : 0;
        QVERIFY(chmod(QFile::encodeName(fichero).constData(), modo) == 0);

        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        entorno.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{category}: %{message}"));
        // How the reader is confined is a debug line, shown only when asked for.
        entorno.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("precios.catalogo.debug=true"));
        const QString xauthority = entorno.value(QStringLiteral("XAUTHORITY"));
        if (raiz && !xauthority.isEmpty()) {
            QVERIFY(galleta_.isValid());
            QVERIFY(QFile::setPermissions(galleta_.path(), todos));
            const QString copia = galleta_.filePath(QStringLiteral("Xauthority"));
            QFile::remove(copia);
            QVERIFY(QFile::copy(xauthority, copia));
            QVERIFY(QFile::setPermissions(copia, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            entorno.insert(QStringLiteral("XAUTHORITY"), copia);
        }
        QProcess ventana;
        ventana.setProcessEnvironment(entorno);
        ventana.setWorkingDirectory(carpeta.path());
        if (raiz)
            ventana.setChildProcessModifier([] {
                if (setgroups(0, nullptr) != 0 || setgid(Nadie) != 0 || setuid(Nadie) != 0)
                    _exit(120);
            });
        ventana.start(carpeta.filePath(QStringLiteral("precios-actualizaciones")), {});
        QVERIFY(ventana.waitForStarted());

        xcb_connection_t *x = xcb_connect(nullptr, nullptr);
        const auto cerrarX = qScopeGuard([x] { xcb_disconnect(x); });
        QVERIFY(!xcb_connection_has_error(x));
        const bool vista = QTest::qWaitFor(
            [&] { return VentanaVisible(x, pid_t(ventana.processId())) || ventana.state() != QProcess::Running; },
            60000);
        const bool abierta = vista && ventana.state() == QProcess::Running;
        ventana.terminate();
        QVERIFY(ventana.waitForFinished(60000));
        const QString errores = QString::fromUtf8(ventana.readAllStandardError());
        QVERIFY2(abierta, qPrintable(errores));

        QStringList lineas;
        const QString categoria = QStringLiteral("precios.catalogo: ");
        for (const QString &linea : errores.split(u'\n', Qt::SkipEmptyParts))
            if (linea.startsWith(categoria))
                lineas << linea.mid(categoria.size());
        QStringList esperadas;
        // How the readers are confined is told once, whatever the catalogue.
        if (const int landlock = VersionLandlock(); landlock < 1)
            esperadas << QStringLiteral("El núcleo no tiene Landlock: el lector se confina solo con seccomp y límites");
        else
            esperadas << QStringLiteral("El lector se confina con seccomp, límites y Landlock (ABI %1)").arg(landlock);
        for (const QString &aviso : avisos)
            esperadas << (aviso.contains(u"%1") ? aviso.arg(fichero) : aviso);
        QCOMPARE(lineas, esperadas);
    }
};

QTEST_GUILESS_MAIN(TstAvisosVentana)
#include "tst_avisos_ventana.moc"
