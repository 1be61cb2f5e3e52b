#include "ProcesoLector.h"

#include "LimitesLector.h"
#include "RutaBytes.h"
#include "TextoVisible.h"

#include <QByteArray>
#include <QLocale>
#include <QLoggingCategory>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

Q_LOGGING_CATEGORY(lcLector, "precios.lector")

namespace {

// The reader's channel, where the reader looks for it.
constexpr int DescriptorCanal = 3;

QString Numero(long long n)
{
    return QLocale::c().toString(n);
}

// A descriptor numbered past the reader's channel, so that the redirections made for the
// reader never collide with it (close-on-exec, as every descriptor of the window's).
Descriptor Alto(int fd)
{
    if (fd > DescriptorCanal)
        return Descriptor(fd);
    Descriptor bajo(fd);
    return Descriptor(fcntl(fd, F_DUPFD_CLOEXEC, DescriptorCanal + 1));
}

// The reader's environment is its own: nothing of the window's reaches libmdb or glib,
// where MDBOPTS would mix libmdb's debugging into its output, MDBICONV change the texts'
// character set, MDB_JET3_CHARSET or G_DEBUG change what a file does to it. It gets:
//   - MDB_JET3_CHARSET=CP1252, the code page of Jet 3 texts: the reader loads its
//     conversion before it is confined, and could not load the one a file names;
//   - PRECIOS_PADRE, its parent, to notice one that died before the reader could ask to
//     die with it;
//   - under a sanitizer, the sanitizers' options, with the reader's memory limit as its
//     resident size (later ASAN_OPTIONS entries override earlier ones);
//   - the variables whose names start with PRECIOS_PRUEBA_, which only the test suite
//     reads (its faulty reader, and a test build's deadline).
class Entorno
{
public:
    Entorno()
    {
        QByteArray asan = QByteArrayLiteral("ASAN_OPTIONS=");
        for (char **v = environ; *v; ++v) {
            const QByteArray variable(*v);
            if (variable.startsWith("PRECIOS_PRUEBA_"))
                variables_.push_back(variable);
            if constexpr (LectorConSanitizador) {
                if (variable.startsWith("ASAN_OPTIONS="))
                    asan = variable + ':';
                else if (variable.startsWith("UBSAN_OPTIONS=") || variable.startsWith("LSAN_OPTIONS="))
                    variables_.push_back(variable);
            }
        }
        if constexpr (LectorConSanitizador)
            variables_.push_back(asan + QByteArrayLiteral("hard_rss_limit_mb=")
                                 + QByteArray::number(qulonglong(LimiteMemoriaLector >> 20))
                                 + QByteArrayLiteral(":allocator_may_return_null=1"));
        variables_.push_back(QByteArrayLiteral("MDB_JET3_CHARSET=CP1252"));
        variables_.push_back(QByteArrayLiteral("PRECIOS_PADRE=") + QByteArray::number(qint64(getpid())));
        for (QByteArray &v : variables_)
            punteros_.push_back(v.data());
        punteros_.push_back(nullptr);
    }

    char **Variables() { return punteros_.data(); }

private:
    std::vector<QByteArray> variables_;
    std::vector<char *> punteros_;
};

// posix_spawn's attributes and file actions, destroyed with their scope.
struct Lanzamiento
{
    posix_spawn_file_actions_t acciones;
    posix_spawnattr_t atributos;
    Lanzamiento()
    {
        posix_spawn_file_actions_init(&acciones);
        posix_spawnattr_init(&atributos);
    }
    ~Lanzamiento()
    {
        posix_spawn_file_actions_destroy(&acciones);
        posix_spawnattr_destroy(&atributos);
    }
    Lanzamiento(const Lanzamiento &) = delete;
    Lanzamiento &operator=(const Lanzamiento &) = delete;
};

QString DescribirFin(const siginfo_t &info)
{
    if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED) {
        const int senal = info.si_status;
        const char *nombre = sigabbrev_np(senal);
        return QStringLiteral("el lector terminó con la señal %1%2")
            .arg(Numero(senal), nombre ? QStringLiteral(" (SIG%1)").arg(QString::fromLatin1(nombre)) : QString());
    }
    if (info.si_code == CLD_EXITED) {
        if (info.si_status == CodigoSinMemoriaLector)
            return QStringLiteral("el lector se quedó sin memoria (límite de %1 MiB)")
                .arg(Numero(qint64(LimiteMemoriaLector >> 20)));
        return QStringLiteral("el lector terminó con el código %1").arg(Numero(info.si_status));
    }
    return QStringLiteral("el lector terminó");
}

// A line of the reader's longer than this is cut: the log is no place for a file's worth.
constexpr qsizetype MaximoLinea = 4096;

// Each line the reader writes, made visible, to the log, until its end of the pipe closes.
void Registrar(Descriptor salida)
{
    QByteArray linea;
    bool cortada = false;
    const auto decir = [&] {
        qCWarning(lcLector).noquote() << QStringLiteral("El lector dice: ") + TextoVisible(QString::fromUtf8(linea))
                                             + (cortada ? QStringLiteral("…") : QString());
        linea.clear();
        cortada = false;
    };
    char trozo[4096];
    for (;;) {
        const ssize_t leidos = read(salida.Numero(), trozo, sizeof trozo);
        if (leidos < 0 && errno == EINTR)
            continue;
        if (leidos <= 0)
            break;
        for (ssize_t i = 0; i < leidos; ++i) {
            if (trozo[i] == '\n')
                decir();
            else if (linea.size() < MaximoLinea)
                linea.append(trozo[i]);
            else
                cortada = true;
        }
    }
    if (!linea.isEmpty())
        decir();
}

} // namespace

ProcesoLector::ProcesoLector(pid_t pid, Descriptor pidfd, Descriptor canal, Descriptor salida)
    : pid_(pid),
      pidfd_(std::move(pidfd)),
      canal_(std::move(canal), pidfd_.Numero())
{
    if (salida)
        registro_ = std::thread(Registrar, std::move(salida));
}

Esperado<std::unique_ptr<ProcesoLector>> ProcesoLector::Iniciar(const QString &programa)
{
    const auto noSePuede = [&](int error) {
        return Fallo{QStringLiteral("no se puede iniciar el lector «%1»: %2").arg(programa, qt_error_string(error))};
    };
    // Only the program found beside this one, never one looked for elsewhere.
    if (programa.isEmpty())
        return Fallo{QStringLiteral("no se encuentra la carpeta del programa, ni el lector en ella")};
    int extremos[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, extremos) != 0)
        return noSePuede(errno);
    Descriptor propio = Alto(extremos[0]);
    Descriptor delLector = Alto(extremos[1]);
    int tubo[2];
    if (pipe2(tubo, O_CLOEXEC) != 0)
        return noSePuede(errno);
    Descriptor salida = Alto(tubo[0]);
    Descriptor salidaDelLector = Alto(tubo[1]);
    if (!propio || !delLector || !salida || !salidaDelLector)
        return noSePuede(errno);

    // The reader gets its channel, /dev/null as standard input, the pipe as standard
    // output and error (libmdb's output must never pass for an answer, nor reach a
    // terminal), nothing else, a group of its own and the default signal handling.
    Lanzamiento l;
    posix_spawn_file_actions_addopen(&l.acciones, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&l.acciones, salidaDelLector.Numero(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&l.acciones, salidaDelLector.Numero(), STDERR_FILENO);
    posix_spawn_file_actions_adddup2(&l.acciones, delLector.Numero(), DescriptorCanal);
    posix_spawn_file_actions_addclosefrom_np(&l.acciones, DescriptorCanal + 1);
    sigset_t senales;
    sigemptyset(&senales);
    posix_spawnattr_setsigmask(&l.atributos, &senales);
    sigaddset(&senales, SIGPIPE);
    posix_spawnattr_setsigdefault(&l.atributos, &senales);
    posix_spawnattr_setpgroup(&l.atributos, 0);
    posix_spawnattr_setflags(&l.atributos, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    QByteArray ruta = BytesDeRuta(programa);
    char *argumentos[] = {ruta.data(), nullptr};
    Entorno entorno;
    pid_t pid = -1;
    const int error = posix_spawn(&pid, ruta.constData(), &l.acciones, &l.atributos, argumentos, entorno.Variables());
    if (error != 0)
        return noSePuede(error);
    delLector.Cerrar();
    salidaDelLector.Cerrar();
    fcntl(propio.Numero(), F_SETFL, O_NONBLOCK);
    // Close-on-exec by itself; none on kernels without it, and then the end is polled for.
    Descriptor pidfd(int(syscall(SYS_pidfd_open, pid, 0)));
    return std::unique_ptr<ProcesoLector>(
        new ProcesoLector(pid, std::move(pidfd), std::move(propio), std::move(salida)));
}

std::unique_ptr<ProcesoLector> ProcesoLector::SobreCanal(Descriptor extremo)
{
    fcntl(extremo.Numero(), F_SETFL, O_NONBLOCK);
    return std::unique_ptr<ProcesoLector>(new ProcesoLector(-1, Descriptor(), std::move(extremo)));
}

ProcesoLector::~ProcesoLector()
{
    if (pid_ > 0) {
        // The end of its channel tells the reader to finish.
        canal_ = ::Canal(Descriptor());
        EsperarFin(Canal::Reloj::now() + LimiteCierreLector);
        Terminar();
    }
    // Its group is gone, and with it every writer of its output.
    if (registro_.joinable())
        registro_.join();
}

bool ProcesoLector::EsperarFin(Canal::Reloj::time_point plazo, QString *fin)
{
    for (;;) {
        siginfo_t info{};
        const int r = waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT);
        if (r == 0 && info.si_pid == pid_) {
            if (fin)
                *fin = DescribirFin(info);
            return true;
        }
        if (r < 0 && errno == ECHILD) {
            if (fin)
                *fin = QStringLiteral("el lector terminó"); // SIGCHLD ignored: the kernel reaped it
            return true;
        }
        const auto queda = std::chrono::ceil<std::chrono::milliseconds>(plazo - Canal::Reloj::now()).count();
        if (queda <= 0)
            return false;
        if (pidfd_) {
            pollfd fd{pidfd_.Numero(), POLLIN, 0};
            poll(&fd, 1, int(std::min<long long>(queda, 1'000'000)));
        } else {
            usleep(useconds_t(std::min<long long>(queda, 2) * 1000));
        }
    }
}

void ProcesoLector::Terminar()
{
    if (pid_ <= 0)
        return;
    // The group first, while the unreaped leader keeps its number from being reused.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    int estado = 0;
    while (waitpid(pid_, &estado, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

QString ProcesoLector::Abandonar(Canal::Falla falla)
{
    QString motivo;
    switch (falla) {
    case Canal::Falla::Tiempo:
        motivo = QStringLiteral("el lector no respondió en %1 s")
                     .arg(Numero(std::chrono::duration_cast<std::chrono::seconds>(LimiteTiempoLector).count()));
        break;
    case Canal::Falla::Ilegible:
        motivo = QStringLiteral("el lector respondió algo ilegible");
        break;
    case Canal::Falla::Fin:
        if (pid_ <= 0)
            motivo = QStringLiteral("el lector cerró su canal"); // no process of ours to wait for
        else if (!EsperarFin(Canal::Reloj::now() + LimiteCierreLector, &motivo))
            motivo = QStringLiteral("el lector cerró su canal sin terminar");
        break;
    }
    Terminar();
    return motivo;
}
