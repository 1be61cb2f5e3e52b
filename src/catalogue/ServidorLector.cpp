#include "ServidorLector.h"

#include "LectorMdb.h"
#include "LimitesLector.h"
#include "ProtocoloLector.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <new>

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
std::optional<QByteArray> LeerPeticion()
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

} // namespace

int ServirCatalogo(int argc, char *argv[], const AntesDePaso &antes)
{
    AplicarLimites();
    if (argc != 2)
        return 2;
    // Whole answers go out in one write; a larger pipe lets them go in fewer turns.
    fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);

    const QString fichero = QFile::decodeName(argv[1]);
    if (antes)
        antes(QStringLiteral("abrir"));
    QString motivo;
    const auto lector = AbrirLectorMdb(fichero, motivo);
    if (!EscribirTodo(STDOUT_FILENO, lector ? ProtocoloLector::TramaAbierto()
                                            : ProtocoloLector::TramaFallo(motivo)))
        return 1;
    if (!lector)
        return 0;

    while (const auto peticion = LeerPeticion()) {
        const auto consulta = ProtocoloLector::LeerConsulta(*peticion);
        if (!consulta)
            return 1; // not the window speaking
        if (antes)
            antes(consulta->tabla);
        motivo.clear();
        {
            const auto resultado = lector->Ejecutar(*consulta, motivo);
            if (!EscribirTodo(STDOUT_FILENO, resultado ? ProtocoloLector::TramaResultado(*resultado)
                                                       : ProtocoloLector::TramaFallo(motivo)))
                return 1;
        }
        // The answer's memory goes back to the system while the window decodes it, not
        // while the window waits for this process to end.
        malloc_trim(0);
    }
    return 0;
}
