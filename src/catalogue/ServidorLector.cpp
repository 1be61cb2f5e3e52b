#include "ServidorLector.h"

#include "LectorMdb.h"
#include "LimitesLector.h"
#include "ProtocoloLector.h"

#include <QByteArray>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include <malloc.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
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

int ServirCatalogo(int argc, char *[], const AntesDePaso &antes)
{
    AplicarLimites();
    if (argc != 1)
        return 2;
    // Whole answers go out in one write; a larger pipe lets them go in fewer turns.
    fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);

    // The open file and its open queries: the queries go before the file they read.
    std::unique_ptr<LectorCatalogo> lector;
    std::unordered_map<std::uint32_t, ConsultaAbierta> abiertas;
    const auto cerrar = [&] {
        abiertas.clear();
        lector.reset();
    };
    using Clase = ProtocoloLector::Peticion::Clase;
    while (const auto carga = RecibirPeticion()) {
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
                lector = AbrirLectorMdb(peticion->fichero, motivo);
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
        // each answer made every batch fault its pages in afresh. Once the file is closed
        // nothing of it is needed until the next Open.
        if (peticion->clase == Clase::Cerrar)
            malloc_trim(0);
    }
    return 0;
}
