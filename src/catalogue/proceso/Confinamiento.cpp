#include "Confinamiento.h"

#include <QByteArray>
#include <QList>

#include "Descriptor.h"
#include "LimitesLector.h"

#include <QString>

#include <cerrno>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

Fallo NoSeConfina(const char *paso, int error)
{
    return Fallo{QStringLiteral("el lector no se puede confinar (%1: %2)")
                     .arg(QString::fromLatin1(paso), QString::fromLocal8Bit(std::strerror(error)))};
}

// Landlock's ruleset as the newest kernels take it; an older one is given only the
// fields it knows (the system headers may be older than the kernel, hence the copy).
struct ReglasLandlock
{
    std::uint64_t handled_access_fs = 0;
    std::uint64_t handled_access_net = 0; // ABI 4
    std::uint64_t scoped = 0;             // ABI 6
};

int VersionLandlock()
{
    const long version = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return version < 0 ? 0 : int(version);
}

// Every file-system and network right the kernel knows, handled and granted to nothing.
Esperado<void> RestringirConLandlock()
{
    const int version = VersionLandlock();
    if (version < 1)
        return {}; // reported once by the window; the filter still holds
    ReglasLandlock reglas;
    reglas.handled_access_fs = (std::uint64_t(1) << 13) - 1; // execute .. make_sym (ABI 1)
    if (version >= 2)
        reglas.handled_access_fs |= std::uint64_t(1) << 13; // refer
    if (version >= 3)
        reglas.handled_access_fs |= std::uint64_t(1) << 14; // truncate
    if (version >= 5)
        reglas.handled_access_fs |= std::uint64_t(1) << 15; // ioctl on devices
    if (version >= 4)
        reglas.handled_access_net = 0b11; // bind and connect over TCP
    if (version >= 6)
        reglas.scoped = 0b11; // abstract Unix sockets and signals outside the domain
    const std::size_t tam = version >= 6 ? sizeof reglas : version >= 4 ? 2 * sizeof(std::uint64_t) : sizeof(std::uint64_t);
    const Descriptor conjunto(int(syscall(SYS_landlock_create_ruleset, &reglas, tam, 0)));
    if (!conjunto)
        return NoSeConfina("landlock_create_ruleset", errno);
    if constexpr (LectorConSanitizador) {
        // The sanitizers read this process's own maps and threads, at exit above all.
        const Descriptor propio(open("/proc/self", O_PATH | O_CLOEXEC));
        landlock_path_beneath_attr bajo{};
        bajo.allowed_access = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
        bajo.parent_fd = propio.Numero();
        if (!propio || syscall(SYS_landlock_add_rule, conjunto.Numero(), LANDLOCK_RULE_PATH_BENEATH, &bajo, 0) != 0)
            return NoSeConfina("landlock_add_rule", errno);
        // LeakSanitizer reads its suppressions only when it checks, at exit.
        for (const QByteArray &opcion : qgetenv("LSAN_OPTIONS").split(':')) {
            if (!opcion.startsWith("suppressions="))
                continue;
            const Descriptor supresiones(open(opcion.mid(13).constData(), O_PATH | O_CLOEXEC));
            landlock_path_beneath_attr fichero{};
            fichero.allowed_access = LANDLOCK_ACCESS_FS_READ_FILE;
            fichero.parent_fd = supresiones.Numero();
            if (supresiones)
                syscall(SYS_landlock_add_rule, conjunto.Numero(), LANDLOCK_RULE_PATH_BENEATH, &fichero, 0);
        }
    }
    if (syscall(SYS_landlock_restrict_self, conjunto.Numero(), 0) != 0)
        return NoSeConfina("landlock_restrict_self", errno);
    return {};
}

Esperado<void> Limitar(int recurso, rlim_t valor, const char *paso)
{
    const rlimit limite{valor, valor};
    if (setrlimit(recurso, &limite) != 0)
        return NoSeConfina(paso, errno);
    return {};
}

// Room for the descriptors the reader holds (its channel, its file, those of the
// sanitizers) and the few it may still dup; it can open none.
constexpr rlim_t MaximoDescriptores = 16;

Esperado<void> LimitarRecursos(std::uint64_t imagen)
{
    for (auto limitado : {Limitar(RLIMIT_NOFILE, MaximoDescriptores, "RLIMIT_NOFILE"),
                          Limitar(RLIMIT_FSIZE, 0, "RLIMIT_FSIZE"), Limitar(RLIMIT_CORE, 0, "RLIMIT_CORE")})
        if (!limitado)
            return limitado;
    if constexpr (!LectorConSanitizador) {
        // The sanitizers run threads of their own; their address space is bounded as a
        // resident size instead (see LimitesLector.h).
        if (auto limitado = Limitar(RLIMIT_NPROC, 0, "RLIMIT_NPROC"); !limitado)
            return limitado;
        if (auto limitado = Limitar(RLIMIT_AS, rlim_t(LimiteMemoriaLector + imagen), "RLIMIT_AS"); !limitado)
            return limitado;
    }
    return {};
}

struct LiberarFiltro
{
    void operator()(void *filtro) const { seccomp_release(filtro); }
};

// What the reader does once confined, and nothing else: read and answer on descriptors
// it holds, map and unmap memory (never executable), wait on its channel with a
// deadline, know the time, and end, by exit or by its own signal (an abort). Libmdb's
// messages go to standard error, which may be a descriptor it writes, seeks, truncates
// and reads back; stdio asks whether a descriptor is a terminal.
Esperado<void> FiltrarLlamadas()
{
    const std::unique_ptr<void, LiberarFiltro> filtro(seccomp_init(SCMP_ACT_KILL_PROCESS));
    if (!filtro)
        return NoSeConfina("seccomp_init", ENOMEM);
    int fallo = 0;
    const auto permitir = [&](int llamada, auto... condiciones) {
        const int r = seccomp_rule_add(filtro.get(), SCMP_ACT_ALLOW, llamada, sizeof...(condiciones), condiciones...);
        if (r != 0 && fallo == 0)
            fallo = -r;
    };
    for (int llamada : {SCMP_SYS(read), SCMP_SYS(pread64), SCMP_SYS(readv), SCMP_SYS(write), SCMP_SYS(writev),
                        SCMP_SYS(recvfrom), SCMP_SYS(recvmsg), SCMP_SYS(sendto), SCMP_SYS(sendmsg),
                        SCMP_SYS(lseek), SCMP_SYS(ftruncate), SCMP_SYS(fstat), SCMP_SYS(close),
                        SCMP_SYS(dup), SCMP_SYS(dup2), SCMP_SYS(dup3), SCMP_SYS(fcntl),
                        SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(brk), SCMP_SYS(madvise),
                        SCMP_SYS(poll), SCMP_SYS(ppoll), SCMP_SYS(clock_gettime), SCMP_SYS(gettimeofday),
                        SCMP_SYS(futex), SCMP_SYS(getrandom), SCMP_SYS(getpid), SCMP_SYS(gettid),
                        SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigreturn),
                        SCMP_SYS(restart_syscall), SCMP_SYS(exit), SCMP_SYS(exit_group)})
        permitir(llamada);
    // fstat as glibc makes it: on the descriptor itself, no path.
    permitir(SCMP_SYS(newfstatat), SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH));
    permitir(SCMP_SYS(ioctl), SCMP_A1(SCMP_CMP_EQ, TCGETS));
    permitir(SCMP_SYS(tgkill), SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(getpid())));
    if constexpr (LectorConSanitizador) {
        // AddressSanitizer's reports and LeakSanitizer's check at exit: the latter stops
        // the threads from a helper that shares the memory and traces them, after
        // reading /proc/self (which Landlock leaves it, and nothing else).
        for (int llamada : {SCMP_SYS(mmap), SCMP_SYS(mprotect), SCMP_SYS(ptrace), SCMP_SYS(wait4), SCMP_SYS(prctl),
                            SCMP_SYS(sched_yield), SCMP_SYS(sched_getaffinity), SCMP_SYS(open), SCMP_SYS(openat),
                            SCMP_SYS(readlink), SCMP_SYS(readlinkat), SCMP_SYS(getdents), SCMP_SYS(getdents64),
                            SCMP_SYS(stat), SCMP_SYS(sigaltstack), SCMP_SYS(getppid), SCMP_SYS(nanosleep),
                            SCMP_SYS(clock_nanosleep), SCMP_SYS(process_vm_readv), SCMP_SYS(pipe),
                            SCMP_SYS(pipe2)})
            permitir(llamada);
        // The helper shares the memory; a new process would not.
        permitir(SCMP_SYS(clone), SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_VM, CLONE_VM));
    } else {
        permitir(SCMP_SYS(mmap), SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
        permitir(SCMP_SYS(mprotect), SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    }
    if (fallo != 0)
        return NoSeConfina("seccomp_rule_add", fallo);
    if (const int r = seccomp_load(filtro.get()); r != 0)
        return NoSeConfina("seccomp_load", -r);
    return {};
}

} // namespace

Esperado<void> ConfinarLector(std::uint64_t imagen)
{
    // Without seccomp nothing else would stop a subverted reader from opening files.
    if (prctl(PR_GET_SECCOMP, 0, 0, 0, 0) < 0)
        return NoSeConfina("seccomp", errno);
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return NoSeConfina("PR_SET_NO_NEW_PRIVS", errno);
    // The filter goes last: it forbids the calls that set the rest.
    if (auto hecho = RestringirConLandlock(); !hecho)
        return hecho;
    if (auto hecho = LimitarRecursos(imagen); !hecho)
        return hecho;
    return FiltrarLlamadas();
}

bool HayLandlock()
{
    return VersionLandlock() >= 1;
}
