#include "ServidorLector.h"

#include "LimitesLector.h"
#include "ProtocoloLector.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

#include <malloc.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

// Before libmdb touches anything: its runaway allocations must meet the limit here, not
// the machine's memory. A sanitizer build gets its limit from the window instead (as
// ASAN_OPTIONS), since its shadow memory alone exceeds any address-space limit.
void AplicarLimites()
{
    if constexpr (!LectorConSanitizador) {
        const rlimit limite{rlim_t(LimiteMemoriaLector), rlim_t(LimiteMemoriaLector)};
        setrlimit(RLIMIT_AS, &limite);
    }
    // A fresh process answers each connection: big results grow in the heap, in large
    // steps, rather than through a fresh mapping (and fresh page faults) per doubling.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    // Our own containers report exhaustion by this exit code; libmdb's g_malloc aborts.
    std::set_new_handler([] { _exit(CodigoSinMemoriaLector); });
    // A reader stuck in a loop must not outlive a window that died (the window starts
    // its readers from the thread that uses the connection, which outlives them).
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

bool LeerTodo(int fd, char *destino, std::size_t n)
{
    while (n > 0) {
        const ssize_t leidos = read(fd, destino, n);
        if (leidos < 0 && errno == EINTR)
            continue;
        if (leidos <= 0)
            return false;
        destino += leidos;
        n -= std::size_t(leidos);
    }
    return true;
}

bool EscribirTodo(int fd, const QByteArray &trama)
{
    const char *p = trama.constData();
    std::size_t n = std::size_t(trama.size());
    while (n > 0) {
        const ssize_t escritos = write(fd, p, n);
        if (escritos < 0 && errno == EINTR)
            continue;
        if (escritos <= 0)
            return false;
        p += escritos;
        n -= std::size_t(escritos);
    }
    return true;
}

// Whether a request comes within the time: the reader is not idle yet.
bool LlegaPeticion(std::chrono::milliseconds plazo)
{
    pollfd entrada{STDIN_FILENO, POLLIN, 0};
    int listo = 0;
    do
        listo = poll(&entrada, 1, int(plazo.count()));
    while (listo < 0 && errno == EINTR);
    return listo != 0;
}

// The next request's payload; nothing once stdin ends.
std::optional<QByteArray> RecibirPeticion()
{
    char cabecera[ProtocoloLector::Cabecera];
    if (!LeerTodo(STDIN_FILENO, cabecera, sizeof cabecera))
        return std::nullopt;
    const std::uint32_t largo = ProtocoloLector::LargoCarga(cabecera);
    if (largo > ProtocoloLector::MaximoCarga)
        return std::nullopt;
    QByteArray carga(qsizetype(largo), Qt::Uninitialized);
    if (!LeerTodo(STDIN_FILENO, carga.data(), largo))
        return std::nullopt;
    return carga;
}

// What tells one state of a file from another: a file replaced, rewritten, cut or
// removed differs from what it was in one of these.
struct EstadoFichero
{
    dev_t dispositivo;
    ino_t nodo;
    off_t tam;
    timespec modificado;
    timespec cambiado;

    bool operator==(const EstadoFichero &o) const
    {
        return dispositivo == o.dispositivo && nodo == o.nodo && tam == o.tam
               && modificado.tv_sec == o.modificado.tv_sec && modificado.tv_nsec == o.modificado.tv_nsec
               && cambiado.tv_sec == o.cambiado.tv_sec && cambiado.tv_nsec == o.cambiado.tv_nsec;
    }
};

std::optional<EstadoFichero> Estado(const QString &fichero)
{
    struct stat st{};
    if (stat(QFile::encodeName(fichero).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return EstadoFichero{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool Antes(const timespec &a, const timespec &b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

// The file's times come from the system's coarse clock: a file changed within the
// current tick could change again with the same times, unseen. Such a file is not kept.
bool CambiadoAntesDeAhora(const EstadoFichero &estado)
{
    timespec ahora{};
    clock_gettime(CLOCK_REALTIME_COARSE, &ahora);
    return Antes(estado.modificado, ahora) && Antes(estado.cambiado, ahora);
}

// The reader of a closed connection, kept for the next Open of the same file: the window
// closes its connection after the lists and opens it again for the programs, and
// reading libmdb's catalogue again is most of an Open. It serves again only while the
// file is as it was when it was opened.
struct LectorGuardado
{
    std::unique_ptr<LectorCatalogo> lector;
    QString fichero;
    EstadoFichero estado{};
};

std::unique_ptr<LectorCatalogo> AbrirFichero(const AbrirFicheroLector &abrir, const QString &fichero,
                                             LectorGuardado &guardado, QString &motivo)
{
    const auto estado = Estado(fichero);
    if (guardado.lector && estado && guardado.fichero == fichero && *estado == guardado.estado) {
        guardado.lector->Reanudar();
        return std::move(guardado.lector);
    }
    guardado.lector.reset();
    auto lector = abrir(fichero, motivo);
    // Kept later only when the file was the same before the opening as after it.
    if (lector && estado && Estado(fichero) == estado && CambiadoAntesDeAhora(*estado)) {
        guardado.fichero = fichero;
        guardado.estado = *estado;
    } else {
        guardado.fichero.clear();
    }
    return lector;
}

// The queries open on the file, each with its table for the faulty reader's hook.
struct ConsultaAbierta
{
    std::unique_ptr<CursorCatalogo> cursor;
    QString tabla;
};

// The first rows of a query, or why it fails; a query with rows still to come stays open.
QByteArray Consultar(LectorCatalogo *lector, const ProtocoloLector::Peticion &peticion,
                     std::unordered_map<std::uint32_t, ConsultaAbierta> &abiertas)
{
    abiertas.erase(peticion.cursor);
    QString motivo = QStringLiteral("la conexión no está abierta");
    std::vector<ColumnaResultado> columnas;
    auto cursor = lector ? lector->Abrir(peticion.consulta, columnas, motivo) : nullptr;
    std::vector<ValorCampo> valores;
    bool fin = false;
    if (!cursor || !cursor->Leer(ProtocoloLector::FilasPorLote, valores, fin, motivo))
        return ProtocoloLector::TramaFallo(motivo);
    if (!fin)
        abiertas[peticion.cursor] = {std::move(cursor), peticion.consulta.tabla};
    return ProtocoloLector::TramaResultado(columnas, valores, fin);
}

QByteArray Siguiente(std::unordered_map<std::uint32_t, ConsultaAbierta>::iterator abierta,
                     std::unordered_map<std::uint32_t, ConsultaAbierta> &abiertas)
{
    QString motivo;
    std::vector<ValorCampo> valores;
    bool fin = false;
    const bool leido = abierta->second.cursor->Leer(ProtocoloLector::FilasPorLote, valores, fin, motivo);
    if (!leido || fin)
        abiertas.erase(abierta);
    return leido ? ProtocoloLector::TramaLote(valores, fin) : ProtocoloLector::TramaFallo(motivo);
}

} // namespace

int ServirCatalogo(int argc, char *[], const AbrirFicheroLector &abrir, const AntesDePaso &antes)
{
    AplicarLimites();
    if (argc != 1)
        return 2;
    // Whole answers go out in one write; a larger pipe lets them go in fewer turns.
    fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);

    // The open file and its open queries: the queries go before the file they read.
    std::unique_ptr<LectorCatalogo> lector;
    LectorGuardado guardado;
    std::unordered_map<std::uint32_t, ConsultaAbierta> abiertas;
    const auto cerrar = [&] {
        abiertas.clear();
        if (lector && !guardado.fichero.isEmpty())
            guardado.lector = std::move(lector);
        lector.reset();
    };
    using Clase = ProtocoloLector::Peticion::Clase;
    bool recortar = false;
    for (;;) {
        // Once the file is closed nothing of the heap is needed until the next Open; it is
        // handed back when no request follows at once, so that a load opening the file
        // again right after (the window does, for the programs) does not wait for it.
        if (recortar && !LlegaPeticion(std::chrono::milliseconds(50))) {
            malloc_trim(0);
            recortar = false;
        }
        const auto carga = RecibirPeticion();
        if (!carga)
            break;
        const auto peticion = ProtocoloLector::LeerPeticion(*carga);
        if (!peticion)
            return 1; // not the window speaking
        {
            QByteArray respuesta;
            switch (peticion->clase) {
            case Clase::Abrir: {
                cerrar();
                if (antes)
                    antes(QStringLiteral("abrir"));
                QString motivo;
                lector = AbrirFichero(abrir, peticion->fichero, guardado, motivo);
                respuesta = lector ? ProtocoloLector::TramaAbierto() : ProtocoloLector::TramaFallo(motivo);
                break;
            }
            case Clase::Cerrar:
                cerrar();
                break;
            case Clase::Soltar:
                abiertas.erase(peticion->cursor);
                break;
            case Clase::Consulta:
                if (antes)
                    antes(peticion->consulta.tabla);
                respuesta = Consultar(lector.get(), *peticion, abiertas);
                break;
            case Clase::Siguiente: {
                const auto abierta = abiertas.find(peticion->cursor);
                if (abierta == abiertas.end()) {
                    respuesta = ProtocoloLector::TramaFallo(QStringLiteral("la consulta ya no está abierta"));
                    break;
                }
                if (antes)
                    antes(QStringLiteral("siguiente ") + abierta->second.tabla);
                respuesta = Siguiente(abierta, abiertas);
                break;
            }
            }
            if (!respuesta.isEmpty() && !EscribirTodo(STDOUT_FILENO, respuesta))
                return 1;
        }
        // Between the queries of a connection the heap is kept: handing it back after
        // each answer made every batch fault its pages in afresh.
        if (peticion->clase == Clase::Cerrar)
            recortar = true;
        else if (peticion->clase == Clase::Abrir)
            recortar = false;
    }
    return 0;
}
