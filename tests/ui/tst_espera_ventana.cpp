// The window while its reader keeps it waiting, hung on a step or stopped by a signal:
// on screen at once, answering every ping of the desktop, busy and deaf to input; and
// the close box ends the wait, the reader and, at start-up, the program, at once.

#include "EscritorioX.h"
#include "Hijos.h"
#include "LimitesLector.h"
#include "RutaCatalogo.h"
#include "RutaLector.h"
#include "Ventana.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <signal.h>

using namespace std::chrono_literals;
using Reloj = std::chrono::steady_clock;

namespace {

// How the reader keeps the window waiting.
enum class Espera
{
    Colgado, // the faulty reader never answers the step
    Detenido // the reader stopped with SIGSTOP
};

// The longest a ping may wait for its answer, and how often the desktop pings.
constexpr auto PingAtendido = 500ms;
constexpr auto EntrePings = 100ms;
// How long the window is pinged before it is closed, and how soon the close must end
// the wait: both far below the reader's own limit.
constexpr auto Pingueo = 1500ms;
constexpr auto CierreAtendido = 3s;
static_assert(Pingueo + CierreAtendido < LimiteTiempoLector);

QString Averiado()
{
    return CarpetaPrograma() + QStringLiteral("/lector_averiado");
}

// The desktop on a thread of its own: pings the window until it is time to close it,
// then closes it as its close box does.
class Escritorio
{
public:
    explicit Escritorio(std::function<std::optional<xcb_window_t>(EscritorioX &)> ventana)
        : hilo_([this, ventana = std::move(ventana)] { Correr(ventana); })
    {}
    ~Escritorio() { hilo_.join(); }

    void Esperar() { hecho_.wait(false); }
    bool conectado = false;
    bool encontrada = false;
    std::vector<std::optional<Reloj::duration>> pings;
    Reloj::time_point cerrada;

private:
    void Correr(const std::function<std::optional<xcb_window_t>(EscritorioX &)> &buscar)
    {
        EscritorioX x;
        conectado = x.Conectado();
        const std::optional<xcb_window_t> ventana = conectado ? buscar(x) : std::nullopt;
        encontrada = ventana.has_value();
        if (encontrada) {
            for (const auto fin = Reloj::now() + Pingueo; Reloj::now() < fin; std::this_thread::sleep_for(EntrePings))
                pings.push_back(x.Ping(*ventana, 4 * PingAtendido));
            cerrada = Reloj::now();
            x.Cerrar(*ventana);
        }
        hecho_ = true;
        hecho_.notify_all();
    }

    std::atomic<bool> hecho_{false};
    std::thread hilo_;
};

// Every ping answered, each within PingAtendido.
QString PingsMal(const std::vector<std::optional<Reloj::duration>> &pings)
{
    if (pings.size() < 5)
        return QStringLiteral("solo %1 pings").arg(pings.size());
    for (std::size_t k = 0; k < pings.size(); ++k) {
        if (!pings[k])
            return QStringLiteral("el ping %1 no tuvo respuesta").arg(k);
        if (*pings[k] > PingAtendido)
            return QStringLiteral("el ping %1 tardó %2 ms")
                .arg(k)
                .arg(std::chrono::duration_cast<std::chrono::milliseconds>(*pings[k]).count());
    }
    return {};
}

} // namespace

Q_DECLARE_METATYPE(Espera)

class TstEsperaVentana : public QObject
{
    Q_OBJECT

    static void Casos()
    {
        QTest::addColumn<Espera>("espera");
        QTest::newRow("lector colgado") << Espera::Colgado;
        QTest::newRow("lector detenido") << Espera::Detenido;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain)); }

    void cleanup()
    {
        qunsetenv("PRECIOS_PRUEBA_AVERIA");
        QVERIFY(SinHijos());
    }

    void arranque_data() { Casos(); }

    // The real program started on a catalogue whose reader keeps its start-up waiting:
    // its window is mapped long before the reader's limit, answers every ping, and its
    // close box ends the program, and the reader with it, at once.
    void arranque()
    {
        QFETCH(Espera, espera);
        QTemporaryDir carpeta;
        QVERIFY(carpeta.isValid());
        QVERIFY(QFile::copy(CarpetaPrograma() + QStringLiteral("/precios-actualizaciones"),
                            carpeta.filePath(QStringLiteral("precios-actualizaciones"))));
        QVERIFY(QFile::copy(Averiado(), carpeta.filePath(QStringLiteral("precios-lector"))));
        QVERIFY(QFile::copy(QStringLiteral(PRECIOS_CATALOGOS_PRUEBA "/completo.mdb"), RutaCatalogo(carpeta.path())));

        QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
        entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // Stopped while it waits before the families' query: it never gets to answer.
        entorno.insert(QStringLiteral("PRECIOS_PRUEBA_AVERIA"), espera == Espera::Colgado
                                                                    ? QStringLiteral("familias:colgarse")
                                                                    : QStringLiteral("familias:esperar"));
        QProcess programa;
        programa.setProcessEnvironment(entorno);
        programa.setWorkingDirectory(carpeta.path());
        const Reloj::time_point inicio = Reloj::now();
        programa.start(carpeta.filePath(QStringLiteral("precios-actualizaciones")), {});
        QVERIFY(programa.waitForStarted());
        const auto pid = pid_t(programa.processId());

        QByteArray lector;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QList<QByteArray> hijos = HijosDe(pid);
                lector = hijos.size() == 1 ? hijos[0] : QByteArray();
                return !lector.isEmpty();
            },
            5000));
        if (espera == Espera::Detenido)
            QCOMPARE(kill(pid_t(lector.toInt()), SIGSTOP), 0);

        Reloj::time_point mapeada;
        Escritorio escritorio([&](EscritorioX &x) -> std::optional<xcb_window_t> {
            for (const auto fin = inicio + LimiteTiempoLector; Reloj::now() < fin; std::this_thread::sleep_for(5ms))
                if (const auto ventana = x.VentanaDe(pid)) {
                    mapeada = Reloj::now();
                    return ventana;
                }
            return std::nullopt;
        });
        escritorio.Esperar();
        QVERIFY(escritorio.conectado);
        QVERIFY(escritorio.encontrada);
        QVERIFY2(mapeada - inicio < LimiteTiempoLector / 2,
                 qPrintable(QString::number((mapeada - inicio) / 1ms) + QStringLiteral(" ms")));
        const QString mal = PingsMal(escritorio.pings);
        QVERIFY2(mal.isEmpty(), qPrintable(mal));

        QVERIFY2(programa.waitForFinished(int(CierreAtendido / 1ms)), programa.readAllStandardError().constData());
        QVERIFY(Reloj::now() - escritorio.cerrada < CierreAtendido);
        QCOMPARE(programa.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programa.exitCode(), 0);
        // Ended and reaped by the program.
        QCOMPARE(kill(pid_t(lector.toInt()), 0), -1);
        QCOMPARE(errno, ESRCH);
    }

    void cambioDeFamilia_data() { Casos(); }

    // The window's change of family waiting on its reader: busy, deaf to the keys, every
    // ping answered; the close box ends the wait at once with nothing filled, and the
    // reader is ended and reaped.
    void cambioDeFamilia()
    {
        QFETCH(Espera, espera);
        QTemporaryDir carpeta;
        const QString ruta = RutaCatalogo(carpeta.path());
        QVERIFY(QFile::copy(QStringLiteral(PRECIOS_CATALOGOS_PRUEBA "/completo.mdb"), ruta));
        {
            // Put in place some time ago, so that the start-up's reader serves the change: a
            // file changed within the clock's last tick is read by a fresh reader each time.
            QFile f(ruta);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        }
        QTest::qSleep(50);
        // The second programs' query is the change's: the first was the start-up's.
        if (espera == Espera::Colgado)
            qputenv("PRECIOS_PRUEBA_AVERIA", "programas#2:colgarse");
        Ventana v = Abrir(carpeta.path(), espera == Espera::Colgado ? Averiado() : RutaLector());
        QVERIFY(v);
        QCOMPARE(v->cmbProgramas->count(), 3);
        const QList<QByteArray> lectores = NumerosHijos();
        QCOMPARE(lectores.size(), 1);
        if (espera == Espera::Detenido)
            QCOMPARE(kill(pid_t(lectores[0].toInt()), SIGSTOP), 0);
        while (QApplication::focusWidget() != v->cmbFamilias)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);

        // What the window shows while it waits, looked at from inside its wait; a key
        // pressed there, that must change nothing.
        bool ocupada = false;
        bool tecleado = false;
        QTimer vigia;
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (!v->isVisible())
                return;
            ocupada = ocupada || (v->testAttribute(Qt::WA_SetCursor) && v->cursor().shape() == Qt::BusyCursor);
            if (!tecleado) {
                tecleado = true;
                QTest::keyClick(v->cmbFamilias, Qt::Key_Down);
            }
        });
        vigia.start(100ms);
        const xcb_window_t id = xcb_window_t(v->winId());
        Escritorio escritorio([id](EscritorioX &) { return std::optional(id); });
        QTest::keyClick(v->cmbFamilias, Qt::Key_Down);
        const Reloj::time_point vuelta = Reloj::now();
        vigia.stop();
        escritorio.Esperar();

        QVERIFY(escritorio.conectado);
        const QString mal = PingsMal(escritorio.pings);
        QVERIFY2(mal.isEmpty(), qPrintable(mal));
        QVERIFY(vuelta - escritorio.cerrada < CierreAtendido);
        QVERIFY(ocupada);
        QVERIFY(tecleado);
        QCOMPARE(v->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!v->isVisible());
        QCOMPARE(v->cmbFamilias->currentText(), QStringLiteral("Nóminas"));
        QCOMPARE(v->cmbProgramas->count(), 0);
        QCOMPARE(v->preciosProgramas().LimiteSuperior(), 0);
    }
};

QTEST_MAIN(TstEsperaVentana)
#include "tst_espera_ventana.moc"
