#include "Confinamiento.h"

#include <QByteArray>
#include <QList>

#include "Descriptor.h"
#include "LimitesLector.h"
#include "VersionLandlock.h"

#include <QString>

#include <algorithm>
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

// Every file-system and network right the kernel knows (up to `hasta`, the newest
// version to use), handled and granted to nothing.
Esperado<void> RestringirConLandlock(int hasta)
{
    const int version = std::min(VersionLandlock(), hasta);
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
    const std::size_t tam = version >= 6   ? sizeof reglas
                            : version >= 4 ? 2 * sizeof(std::uint64_t)
                                           : sizeof(std::uint64_t);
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

Esperado<void> LimitarRecursos()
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
        // The hard limit leaves room for the largest file; each opening raises the soft
        // one by its own file's size.
        const rlimit memoria{rlim_t(LimiteMemoriaLector), rlim_t(LimiteMemoriaLector + MaximoFicheroJet)};
        if (setrlimit(RLIMIT_AS, &memoria) != 0)
            return NoSeConfina("RLIMIT_AS", errno);
    }
    return {};
}

struct LiberarFiltro
{
    void operator()(void *filtro) const { seccomp_release(filtro); }
};

// Every call a confined reader may make, each only with the arguments it uses; any other
// call, or these with other arguments, kills the process. The filter holds by itself: on
// a kernel without Landlock, or with an older Landlock that neither scopes signals nor
// handles sockets, nothing else stands between a subverted reader and the user's files
// and processes.
//   read                 only on descriptors it made (the pipe that catches libmdb's
//                        lines) or was handed, never on 0-2.
//   write                only on 1 and 2, where libmdb's lines go: into that pipe while
//                        it is read, the pipe its window drains otherwise.
//   sendmsg, recvmsg     only on the channel: the answers out, the requests in, and the
//                        files handed over with them (the reader takes one at a time).
//   poll                 waiting on the channel with a deadline.
//   close                nothing is opened, so this reaches only descriptors it holds.
//   dup2, fcntl          dup2 only onto 1 and 2, F_DUPFD_CLOEXEC only of 1 and 2: moving
//                        them to the pipe and back. Besides, only F_GETFD and F_GETFL.
//                        Never F_SETOWN, F_SETSIG or O_ASYNC, which would have the kernel
//                        signal any process of the user when the window next writes to
//                        the channel; nor leases, notices or locks.
//   fstat                a file's state, on its descriptor. newfstatat, which can name a
//                        path, fails (EACCES) rather than tell whether the path exists.
//   prlimit64            only its own address space (AmpliarMemoriaLector), within the
//                        hard limit the confinement set.
//   mmap, mprotect       never with PROT_EXEC: no new code.
//   munmap, mremap, brk  the heap and the file's image.
//   madvise              only MADV_DONTNEED: the file's pages read are let go.
//   clock_gettime, gettimeofday   deadlines.
//   futex, getrandom, getpid, gettid, rt_sigprocmask, rt_sigaction, rt_sigreturn,
//   restart_syscall      what the C and C++ libraries need of themselves.
//   tgkill               only to itself: abort() on a failed check.
//   exit, exit_group     the end.
//   ioctl                fails as on no terminal (ENOTTY), which is all stdio asks.
// Not prctl, nor any call that opens, makes or names a file, socket or process.
Esperado<void> FiltrarLlamadas(int canal)
{
    const std::unique_ptr<void, LiberarFiltro> filtro(seccomp_init(SCMP_ACT_KILL_PROCESS));
    if (!filtro)
        return NoSeConfina("seccomp_init", ENOMEM);
    int fallo = 0;
    const auto regla = [&](std::uint32_t accion, int llamada, auto... condiciones) {
        const int r = seccomp_rule_add(filtro.get(), accion, llamada, sizeof...(condiciones), condiciones...);
        if (r != 0 && fallo == 0)
            fallo = -r;
    };
    const auto permitir = [&](int llamada, auto... condiciones) { regla(SCMP_ACT_ALLOW, llamada, condiciones...); };
    const auto canalSolo = SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(canal));
    for (int llamada :
         {SCMP_SYS(close), SCMP_SYS(fstat), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(brk), SCMP_SYS(poll),
          SCMP_SYS(clock_gettime), SCMP_SYS(gettimeofday), SCMP_SYS(futex), SCMP_SYS(getrandom), SCMP_SYS(getpid),
          SCMP_SYS(gettid), SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigreturn),
          SCMP_SYS(restart_syscall), SCMP_SYS(exit), SCMP_SYS(exit_group)})
        permitir(llamada);
    permitir(SCMP_SYS(read), SCMP_A0(SCMP_CMP_GE, scmp_datum_t(STDERR_FILENO + 1)));
    for (int salida : {STDOUT_FILENO, STDERR_FILENO})
        permitir(SCMP_SYS(write), SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(salida)));
    permitir(SCMP_SYS(sendmsg), canalSolo);
    permitir(SCMP_SYS(recvmsg), canalSolo);
    for (int salida : {STDOUT_FILENO, STDERR_FILENO}) {
        permitir(SCMP_SYS(dup2), SCMP_A1(SCMP_CMP_EQ, scmp_datum_t(salida)));
        permitir(SCMP_SYS(fcntl), SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(salida)),
                 SCMP_A1(SCMP_CMP_EQ, scmp_datum_t(F_DUPFD_CLOEXEC)));
    }
    for (int orden : {F_GETFD, F_GETFL})
        permitir(SCMP_SYS(fcntl), SCMP_A1(SCMP_CMP_EQ, scmp_datum_t(orden)));
    regla(SCMP_ACT_ERRNO(EACCES), SCMP_SYS(newfstatat));
    permitir(SCMP_SYS(prlimit64), SCMP_A0(SCMP_CMP_EQ, 0), SCMP_A1(SCMP_CMP_EQ, scmp_datum_t(RLIMIT_AS)));
    permitir(SCMP_SYS(madvise), SCMP_A2(SCMP_CMP_EQ, MADV_DONTNEED));
    permitir(SCMP_SYS(tgkill), SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(getpid())));
    permitir(SCMP_SYS(mmap), SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    permitir(SCMP_SYS(mprotect), SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    regla(SCMP_ACT_ERRNO(ENOTTY), SCMP_SYS(ioctl));
    if constexpr (LectorConSanitizador) {
        // AddressSanitizer's reports and LeakSanitizer's check at exit: the latter stops
        // the threads from a helper that shares the memory and traces them, after
        // reading /proc/self (which Landlock leaves it, and nothing else). Files opened
        // here are stopped by Landlock alone: this build is for the tests, never shipped.
        for (int llamada : {SCMP_SYS(ptrace),
                            SCMP_SYS(wait4),
                            SCMP_SYS(prctl),
                            SCMP_SYS(sched_yield),
                            SCMP_SYS(sched_getaffinity),
                            SCMP_SYS(open),
                            SCMP_SYS(openat),
                            SCMP_SYS(readlink),
                            SCMP_SYS(readlinkat),
                            SCMP_SYS(getdents),
                            SCMP_SYS(getdents64),
                            SCMP_SYS(stat),
                            SCMP_SYS(sigaltstack),
                            SCMP_SYS(getppid),
                            SCMP_SYS(nanosleep),
                            SCMP_SYS(clock_nanosleep),
                            SCMP_SYS(process_vm_readv),
                            SCMP_SYS(pipe),
                            SCMP_SYS(pipe2),
                            SCMP_SYS(fstat),
                            SCMP_SYS(lseek),
                            SCMP_SYS(pread64)})
            permitir(llamada);
        // Its shadow memory is kept out of huge pages and core files.
        permitir(SCMP_SYS(madvise));
        // AddressSanitizer tells readable memory by writing it into a pipe of its own.
        permitir(SCMP_SYS(write), SCMP_A0(SCMP_CMP_GT, scmp_datum_t(STDERR_FILENO)));
        // The helper shares the memory; a new process would not.
        permitir(SCMP_SYS(clone), SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_VM, CLONE_VM));
    }
    if (fallo != 0)
        return NoSeConfina("seccomp_rule_add", fallo);
    if (const int r = seccomp_load(filtro.get()); r != 0)
        return NoSeConfina("seccomp_load", -r);
    return {};
}

} // namespace

Esperado<void> ConfinarLector(int canal, Muros muros)
{
    // Without seccomp nothing else would stop a subverted reader from opening files.
    if (prctl(PR_GET_SECCOMP, 0, 0, 0, 0) < 0)
        return NoSeConfina("seccomp", errno);
    // The sanitizers' filter lets files be opened: only Landlock then stops the rest.
    if (LectorConSanitizador && std::min(VersionLandlock(), muros.landlock) < 1)
        return Fallo{QStringLiteral("el lector con sanitizadores no lee sin Landlock: su filtro deja abrir ficheros")};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return NoSeConfina("PR_SET_NO_NEW_PRIVS", errno);
    // The filter goes last: it forbids the calls that set the rest.
    if (auto hecho = RestringirConLandlock(muros.landlock); !hecho)
        return hecho;
    if (auto hecho = LimitarRecursos(); !hecho)
        return hecho;
    return FiltrarLlamadas(canal);
}

void AmpliarMemoriaLector(std::uint64_t imagen)
{
    if constexpr (!LectorConSanitizador) {
        rlimit memoria{};
        getrlimit(RLIMIT_AS, &memoria);
        memoria.rlim_cur = std::min(memoria.rlim_max, rlim_t(LimiteMemoriaLector + imagen));
        setrlimit(RLIMIT_AS, &memoria);
    }
}
