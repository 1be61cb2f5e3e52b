#include "LectorProceso.h"

#include "LimitesLector.h"
#include "ProtocoloLector.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

using Reloj = std::chrono::steady_clock;

QString Numero(long long n)
{
    return QLocale::c().toString(n);
}

// Writing to a reader that has just died must fail with EPIPE, not end the window.
// QProcess does the same for the whole program.
void IgnorarSigpipe()
{
    struct sigaction actual {};
    if (sigaction(SIGPIPE, nullptr, &actual) == 0 && actual.sa_handler == SIG_DFL) {
        struct sigaction ignorar {};
        ignorar.sa_handler = SIG_IGN;
        sigemptyset(&ignorar.sa_mask);
        sigaction(SIGPIPE, &ignorar, nullptr);
    }
}

// Requests are written before any answer is awaited, so a reader that has just died is
// met by a write: it must fail with EPIPE whatever handler the program (or a test
// harness) has for SIGPIPE. The signal is held back around the writes, and one they
// raised is taken off before it is let through again.
class SinSigpipe
{
public:
    SinSigpipe()
    {
        sigemptyset(&tuberia_);
        sigaddset(&tuberia_, SIGPIPE);
        sigset_t pendientes;
        sigpending(&pendientes);
        yaPendiente_ = sigismember(&pendientes, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &tuberia_, &antes_);
    }
    ~SinSigpipe()
    {
        sigset_t pendientes;
        if (!yaPendiente_ && sigpending(&pendientes) == 0 && sigismember(&pendientes, SIGPIPE) == 1) {
            const timespec nada{};
            sigtimedwait(&tuberia_, nullptr, &nada);
        }
        pthread_sigmask(SIG_SETMASK, &antes_, nullptr);
    }
    SinSigpipe(const SinSigpipe &) = delete;
    SinSigpipe &operator=(const SinSigpipe &) = delete;

private:
    sigset_t tuberia_;
    sigset_t antes_;
    bool yaPendiente_ = false;
};

// Milliseconds left until the deadline, rounded up; 0 once it has passed.
int Restante(Reloj::time_point plazo)
{
    const auto queda = std::chrono::ceil<std::chrono::milliseconds>(plazo - Reloj::now()).count();
    return queda <= 0 ? 0 : queda > 1'000'000 ? 1'000'000 : int(queda);
}

// Waits for the process to end, reaping it; its wait status, or -1 when it ended but
// someone else reaped it. Nothing when it is still running at the deadline.
std::optional<int> EsperarFin(pid_t pid, int pidfd, Reloj::time_point plazo)
{
    for (;;) {
        int estado = 0;
        const pid_t r = waitpid(pid, &estado, WNOHANG);
        if (r == pid)
            return estado;
        if (r < 0 && errno != EINTR)
            return -1; // ECHILD: SIGCHLD ignored, the kernel reaped it
        const int queda = Restante(plazo);
        if (r == 0 && queda == 0)
            return std::nullopt;
        if (pidfd >= 0) {
            pollfd fd{pidfd, POLLIN, 0};
            poll(&fd, 1, queda);
        } else {
            usleep(useconds_t(std::min(queda, 2) * 1000));
        }
    }
}

void Matar(pid_t pid)
{
    kill(pid, SIGKILL);
    int estado = 0;
    while (waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
    }
}

QString DescribirFin(int estado)
{
    if (estado != -1 && WIFSIGNALED(estado)) {
        const int senal = WTERMSIG(estado);
        const char *nombre = sigabbrev_np(senal);
        return QStringLiteral("el lector terminó con la señal %1%2")
            .arg(Numero(senal),
                 nombre ? QStringLiteral(" (SIG%1)").arg(QString::fromLatin1(nombre)) : QString());
    }
    if (estado != -1 && WIFEXITED(estado)) {
        if (WEXITSTATUS(estado) == CodigoSinMemoriaLector)
            return QStringLiteral("el lector se quedó sin memoria (límite de %1 MiB)")
                .arg(Numero(qint64(LimiteMemoriaLector >> 20)));
        return QStringLiteral("el lector terminó con el código %1").arg(Numero(WEXITSTATUS(estado)));
    }
    return QStringLiteral("el lector terminó");
}

// The pipe ends kept by the window take numbers past stdin, stdout and stderr, so that
// the reader's redirection never collides with them.
bool Alto(int &fd)
{
    if (fd > STDERR_FILENO)
        return true;
    const int otro = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(fd);
    fd = otro;
    return fd >= 0;
}

bool Tuberia(int extremos[2])
{
    if (pipe2(extremos, O_CLOEXEC) != 0)
        return false;
    if (Alto(extremos[0]) && Alto(extremos[1]))
        return true;
    for (int i = 0; i < 2; ++i)
        if (extremos[i] >= 0)
            close(extremos[i]);
    return false;
}

// The window's environment, and under a sanitizer the reader's memory limit as its
// resident size: later ASAN_OPTIONS entries override earlier ones.
class Entorno
{
public:
    Entorno()
    {
        if constexpr (!LectorConSanitizador)
            return;
        const QByteArray limite = QByteArrayLiteral("hard_rss_limit_mb=")
                                  + QByteArray::number(qulonglong(LimiteMemoriaLector >> 20))
                                  + QByteArrayLiteral(":allocator_may_return_null=1");
        QByteArray asan = QByteArrayLiteral("ASAN_OPTIONS=");
        for (char **v = environ; *v; ++v) {
            const QByteArray variable(*v);
            if (variable.startsWith("ASAN_OPTIONS="))
                asan = variable + ':';
            else
                variables_.push_back(variable);
        }
        variables_.push_back(asan + limite);
        for (QByteArray &v : variables_)
            punteros_.push_back(v.data());
        punteros_.push_back(nullptr);
    }

    char **Variables() { return punteros_.empty() ? environ : punteros_.data(); }

private:
    std::vector<QByteArray> variables_;
    std::vector<char *> punteros_;
};

} // namespace

LectorProceso::LectorProceso(pid_t pid, int pidfd, int entrada, int salida)
    : pid_(pid), pidfd_(pidfd), entrada_(entrada), salida_(salida)
{
}

std::unique_ptr<LectorProceso> LectorProceso::Iniciar(const QString &programa, QString &motivo)
{
    IgnorarSigpipe();
    const auto noSePuede = [&](int error) {
        motivo = QStringLiteral("no se puede iniciar el lector «%1»: %2").arg(programa, qt_error_string(error));
        return nullptr;
    };
    int haciaLector[2];
    int desdeLector[2];
    if (!Tuberia(haciaLector))
        return noSePuede(errno);
    if (!Tuberia(desdeLector)) {
        const int error = errno;
        close(haciaLector[0]);
        close(haciaLector[1]);
        return noSePuede(error);
    }

    // The reader gets the pipes as stdin and stdout, the window's stderr, nothing else,
    // and the default signal handling.
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_adddup2(&acciones, haciaLector[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&acciones, desdeLector[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&acciones, STDERR_FILENO + 1);
    posix_spawnattr_t atributos;
    posix_spawnattr_init(&atributos);
    sigset_t senales;
    sigemptyset(&senales);
    posix_spawnattr_setsigmask(&atributos, &senales);
    sigaddset(&senales, SIGPIPE);
    posix_spawnattr_setsigdefault(&atributos, &senales);
    posix_spawnattr_setflags(&atributos, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    QByteArray ruta = QFile::encodeName(programa);
    char *argumentos[] = {ruta.data(), nullptr};
    Entorno entorno;
    pid_t pid = -1;
    const int error = posix_spawn(&pid, ruta.constData(), &acciones, &atributos, argumentos,
                                  entorno.Variables());
    posix_spawn_file_actions_destroy(&acciones);
    posix_spawnattr_destroy(&atributos);
    close(haciaLector[0]);
    close(desdeLector[1]);
    if (error != 0) {
        close(haciaLector[1]);
        close(desdeLector[0]);
        return noSePuede(error);
    }

    fcntl(haciaLector[1], F_SETFL, O_NONBLOCK);
    fcntl(desdeLector[0], F_SETFL, O_NONBLOCK);
    // Close-on-exec by itself; -1 on kernels without it, then the end is polled for.
    const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    return std::unique_ptr<LectorProceso>(new LectorProceso(pid, pidfd, haciaLector[1], desdeLector[0]));
}

LectorProceso::~LectorProceso()
{
    if (Perdido())
        return;
    close(entrada_);
    entrada_ = -1;
    if (!EsperarFin(pid_, pidfd_, Reloj::now() + LimiteCierreLector))
        Matar(pid_);
    pid_ = -1;
    CerrarDescriptores();
}

bool LectorProceso::AbrirFichero(const QString &fichero,
                                 const std::vector<std::pair<Consulta, std::uint32_t>> &despues, QString &motivo)
{
    if (Perdido()) {
        motivo = QStringLiteral("el lector ya no está");
        return false;
    }
    if (!RecibirAnticipadas(0, motivo))
        return false;
    anticipadas_.clear(); // an opening ends the queries of the file before
    // One write: the reader finds the queries waiting once it has opened the file.
    QByteArray peticion = ProtocoloLector::TramaAbrir(fichero);
    for (const auto &[consulta, cursor] : despues)
        peticion += ProtocoloLector::TramaConsulta(consulta, cursor);
    auto respuesta = Intercambiar(peticion, motivo);
    if (!respuesta)
        return false;
    for (const auto &[consulta, cursor] : despues)
        anticipadas_.push_back({cursor, std::nullopt});
    switch (respuesta->clase) {
    case ProtocoloLector::Respuesta::Clase::Abierto:
        return true;
    case ProtocoloLector::Respuesta::Clase::Fallo: {
        // The queries are answered as failed; their answers are let go.
        QString otro;
        if (RecibirAnticipadas(0, otro))
            anticipadas_.clear();
        motivo = respuesta->motivo;
        return false;
    }
    default:
        break;
    }
    motivo = Abandonar(Causa::Ilegible);
    return false;
}

void LectorProceso::CerrarFichero()
{
    // The answers still to come are let go with their queries.
    QString motivo;
    if (RecibirAnticipadas(0, motivo))
        anticipadas_.clear();
    Avisar(ProtocoloLector::TramaCerrar());
}

void LectorProceso::Anticipar(const Consulta &consulta, std::uint32_t cursor)
{
    if (Perdido())
        return;
    if (const auto fallo = Enviar(ProtocoloLector::TramaConsulta(consulta, cursor), Reloj::now() + LimiteTiempoLector)) {
        Abandonar(*fallo);
        return;
    }
    anticipadas_.push_back({cursor, std::nullopt});
}

bool LectorProceso::RecibirAnticipadas(std::uint32_t cursor, QString &motivo)
{
    for (Anticipada &anticipada : anticipadas_) {
        if (!anticipada.respuesta) {
            // Its time counts from here: the reader had it while earlier answers were read.
            auto respuesta = RecibirRespuesta(Reloj::now() + LimiteTiempoLector, motivo);
            if (!respuesta)
                return false; // the reader is gone, and every answer to come with it
            anticipada.respuesta = std::move(respuesta);
        }
        if (anticipada.cursor == cursor)
            break;
    }
    return true;
}

std::optional<Resultado> LectorProceso::Consultar(const Consulta &consulta, std::uint32_t cursor, bool &fin,
                                                  QString &motivo)
{
    if (Perdido()) {
        motivo = QStringLiteral("el lector ya no está");
        return std::nullopt;
    }
    const auto anticipada = std::find_if(anticipadas_.begin(), anticipadas_.end(),
                                         [&](const Anticipada &a) { return a.cursor == cursor; });
    if (!RecibirAnticipadas(cursor, motivo))
        return std::nullopt;
    std::optional<ProtocoloLector::Respuesta> respuesta;
    if (anticipada != anticipadas_.end()) {
        respuesta = std::move(anticipada->respuesta);
        anticipadas_.erase(anticipada);
    } else {
        respuesta = Intercambiar(ProtocoloLector::TramaConsulta(consulta, cursor), motivo);
    }
    if (!respuesta)
        return std::nullopt;
    switch (respuesta->clase) {
    case ProtocoloLector::Respuesta::Clase::Resultado:
        fin = respuesta->fin;
        return std::move(respuesta->datos);
    case ProtocoloLector::Respuesta::Clase::Fallo:
        motivo = respuesta->motivo;
        return std::nullopt;
    default:
        break;
    }
    motivo = Abandonar(Causa::Ilegible);
    return std::nullopt;
}

bool LectorProceso::Siguiente(std::uint32_t cursor, std::size_t ancho, std::vector<ValorCampo> &valores, bool &fin,
                              QString &motivo)
{
    if (Perdido()) {
        motivo = QStringLiteral("el lector ya no está");
        return false;
    }
    if (!RecibirAnticipadas(0, motivo))
        return false;
    auto respuesta = Intercambiar(ProtocoloLector::TramaSiguiente(cursor), motivo);
    if (!respuesta)
        return false;
    switch (respuesta->clase) {
    case ProtocoloLector::Respuesta::Clase::Lote: {
        std::vector<ValorCampo> &lote = respuesta->datos->valores;
        // Whole rows, and some unless they are the last: anything else is no reader of ours.
        if (ancho == 0 || lote.size() % ancho != 0 || (lote.empty() && !respuesta->fin))
            break;
        fin = respuesta->fin;
        if (valores.empty()) {
            valores = std::move(lote);
        } else {
            valores.reserve(valores.size() + lote.size());
            std::move(lote.begin(), lote.end(), std::back_inserter(valores));
        }
        return true;
    }
    case ProtocoloLector::Respuesta::Clase::Fallo:
        motivo = respuesta->motivo;
        return false;
    default:
        break;
    }
    motivo = Abandonar(Causa::Ilegible);
    return false;
}

void LectorProceso::Soltar(std::uint32_t cursor)
{
    // A query sent ahead goes with its answer; the reader keeps only one with rows to come.
    const auto anticipada = std::find_if(anticipadas_.begin(), anticipadas_.end(),
                                         [&](const Anticipada &a) { return a.cursor == cursor; });
    if (anticipada != anticipadas_.end()) {
        QString motivo;
        if (!RecibirAnticipadas(cursor, motivo))
            return;
        const bool abierta = anticipada->respuesta->clase == ProtocoloLector::Respuesta::Clase::Resultado
                             && !anticipada->respuesta->fin;
        anticipadas_.erase(anticipada);
        if (!abierta)
            return;
    }
    Avisar(ProtocoloLector::TramaSoltar(cursor));
}

void LectorProceso::Avisar(const QByteArray &peticion)
{
    if (Perdido())
        return;
    if (const auto fallo = Enviar(peticion, Reloj::now() + LimiteTiempoLector))
        Abandonar(*fallo);
}

std::optional<ProtocoloLector::Respuesta> LectorProceso::Intercambiar(const QByteArray &peticion,
                                                                      QString &motivo)
{
    const auto plazo = Reloj::now() + LimiteTiempoLector;
    if (const auto fallo = Enviar(peticion, plazo)) {
        motivo = Abandonar(*fallo);
        return std::nullopt;
    }
    return RecibirRespuesta(plazo, motivo);
}

std::optional<ProtocoloLector::Respuesta> LectorProceso::RecibirRespuesta(Reloj::time_point plazo, QString &motivo)
{
    char cabecera[ProtocoloLector::Cabecera];
    std::optional<Causa> fallo = Recibir(cabecera, sizeof cabecera, plazo);
    QByteArray carga;
    if (!fallo) {
        const std::uint32_t largo = ProtocoloLector::LargoCarga(cabecera);
        if (largo > ProtocoloLector::MaximoCarga) {
            fallo = Causa::Ilegible;
        } else {
            carga = QByteArray(qsizetype(largo), Qt::Uninitialized);
            fallo = Recibir(carga.data(), largo, plazo);
        }
    }
    std::optional<ProtocoloLector::Respuesta> respuesta;
    if (!fallo) {
        respuesta = ProtocoloLector::LeerRespuesta(carga);
        if (!respuesta)
            fallo = Causa::Ilegible;
    }
    if (fallo)
        motivo = Abandonar(*fallo);
    return respuesta;
}

std::optional<LectorProceso::Causa> LectorProceso::Enviar(const QByteArray &trama, Reloj::time_point plazo)
{
    const SinSigpipe sinSigpipe;
    const char *p = trama.constData();
    std::size_t n = std::size_t(trama.size());
    while (n > 0) {
        const ssize_t escritos = write(entrada_, p, n);
        if (escritos > 0) {
            p += escritos;
            n -= std::size_t(escritos);
            continue;
        }
        if (escritos < 0 && errno == EINTR)
            continue;
        if (escritos < 0 && errno == EAGAIN) {
            const int queda = Restante(plazo);
            if (queda == 0)
                return Causa::Tiempo;
            pollfd fd{entrada_, POLLOUT, 0};
            poll(&fd, 1, queda);
            continue;
        }
        return Causa::Fin; // EPIPE: nobody reads any more
    }
    return std::nullopt;
}

std::optional<LectorProceso::Causa> LectorProceso::Recibir(char *destino, std::size_t n,
                                                          Reloj::time_point plazo)
{
    while (n > 0) {
        const ssize_t leidos = read(salida_, destino, n);
        if (leidos > 0) {
            destino += leidos;
            n -= std::size_t(leidos);
            continue;
        }
        if (leidos < 0 && errno == EINTR)
            continue;
        if (leidos < 0 && errno == EAGAIN) {
            const int queda = Restante(plazo);
            if (queda == 0)
                return Causa::Tiempo;
            pollfd fd{salida_, POLLIN, 0};
            poll(&fd, 1, queda);
            continue;
        }
        return Causa::Fin; // its stdout closed: it has ended, or is ending
    }
    return std::nullopt;
}

QString LectorProceso::Abandonar(Causa causa)
{
    anticipadas_.clear();
    QString motivo;
    switch (causa) {
    case Causa::Tiempo:
        Matar(pid_);
        motivo = QStringLiteral("el lector no respondió en %1 s")
                     .arg(Numero(std::chrono::duration_cast<std::chrono::seconds>(LimiteTiempoLector).count()));
        break;
    case Causa::Ilegible:
        Matar(pid_);
        motivo = QStringLiteral("el lector respondió algo ilegible");
        break;
    case Causa::Fin:
        if (const auto estado = EsperarFin(pid_, pidfd_, Reloj::now() + LimiteCierreLector)) {
            motivo = DescribirFin(*estado);
        } else {
            Matar(pid_);
            motivo = QStringLiteral("el lector cerró su salida sin terminar");
        }
        break;
    }
    pid_ = -1;
    CerrarDescriptores();
    return motivo;
}

void LectorProceso::CerrarDescriptores()
{
    for (int *fd : {&entrada_, &salida_, &pidfd_}) {
        if (*fd >= 0)
            close(*fd);
        *fd = -1;
    }
}
