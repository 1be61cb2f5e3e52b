#include "EstadoFichero.h"

#include "RutaBytes.h"

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::optional<EstadoFichero> Regular(const struct stat &st)
{
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    return EstadoFichero{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool Antes(const timespec &a, const timespec &b)
{
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

} // namespace

bool EstadoFichero::operator==(const EstadoFichero &o) const
{
    return dispositivo == o.dispositivo && nodo == o.nodo && tam == o.tam && modificado.tv_sec == o.modificado.tv_sec
           && modificado.tv_nsec == o.modificado.tv_nsec && cambiado.tv_sec == o.cambiado.tv_sec
           && cambiado.tv_nsec == o.cambiado.tv_nsec;
}

std::optional<EstadoFichero> EstadoDe(const QString &fichero)
{
    struct stat st
    {};
    if (fichero.isEmpty() || stat(BytesDeRuta(fichero).constData(), &st) != 0)
        return std::nullopt;
    return Regular(st);
}

std::optional<EstadoFichero> EstadoDe(int descriptor)
{
    // By number: the C library's fstat is newfstatat with an empty path, a call that can
    // name any path, and the confined reader may make none.
    struct stat st
    {};
    if (syscall(SYS_fstat, descriptor, &st) != 0)
        return std::nullopt;
    return Regular(st);
}

bool CambiadoAntesDeAhora(const EstadoFichero &estado)
{
    timespec ahora{};
    clock_gettime(CLOCK_REALTIME_COARSE, &ahora);
    return Antes(estado.modificado, ahora) && Antes(estado.cambiado, ahora);
}
