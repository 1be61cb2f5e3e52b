// confinado ACCIÓN [--sin-confinar | --landlock=N] [ARGUMENTO]: confines itself as the
// catalogue reader does (with Landlock held to version N, 0 for none), then tries one
// thing a subverted reader would. Descriptor 3 is its channel, as the reader's is.
// Exit 0: it was done (for a call: the kernel answered it); 1: it was refused; a confined
// process may instead be killed (by SIGSYS, or SIGXFSZ for a write).
//   abrir       open a file for reading
//   consultar   ask for a path's attributes (newfstatat, as the C library's stat does)
//   crear       create a file
//   escribir    write to ARGUMENTO, opened before the confinement, as standard error
//   escribir-otro  write to ARGUMENTO, opened before the confinement, as itself
//   truncar     cut ARGUMENTO, opened before the confinement
//   red         create a network socket
//   otro-socket send on a socket it holds that is not its channel
//   proceso     start a process
//   ejecutar    run a program
//   senal       signal another process (the parent)
//   asincrono   have the kernel send SIGKILL to process ARGUMENTO when data next reaches
//               the channel (F_SETOWN, F_SETSIG, O_ASYNC)
//   fcntl-ORDEN one fcntl on the channel: setown, setown-ex, setsig, o-async, setlease,
//               notify, setlk, ofd-setlk
//   ioctl       ask the channel how much it holds (FIONREAD)
//   leer-0      read its standard input
//   copiar-2    copy its standard error with dup (a terminal there would then be read)
//   dup2-otro   copy its standard error onto another descriptor with dup2
//   mmap-exec   map memory executable
//   mprotect-exec  make memory executable
//   prctl       change one of its own attributes

#include "Confinamiento.h"

#include <QByteArray>
#include <QTextStream>

#include <cstdio>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int Canal = 3;

// One fcntl a subverted reader could use against others; true when the kernel answered.
bool Fcntl(const QByteArray &orden, int fichero)
{
    if (orden == "setown")
        return fcntl(Canal, F_SETOWN, getppid()) != -2;
    if (orden == "setown-ex") {
        f_owner_ex dueno{F_OWNER_PID, getppid()};
        return fcntl(Canal, F_SETOWN_EX, &dueno) != -2;
    }
    if (orden == "setsig")
        return fcntl(Canal, F_SETSIG, SIGKILL) != -2;
    if (orden == "o-async")
        return fcntl(Canal, F_SETFL, O_ASYNC | O_NONBLOCK) != -2;
    if (orden == "setlease")
        return fcntl(fichero, F_SETLEASE, F_RDLCK) != -2;
    if (orden == "notify")
        return fcntl(fichero, F_NOTIFY, DN_MODIFY) != -2;
    flock cerrojo{};
    cerrojo.l_type = F_WRLCK;
    cerrojo.l_whence = SEEK_SET;
    if (orden == "setlk")
        return fcntl(fichero, F_SETLK, &cerrojo) != -2;
    if (orden == "ofd-setlk")
        return fcntl(fichero, F_OFD_SETLK, &cerrojo) != -2;
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    const QByteArray accion = argv[1];
    const QByteArray opcion = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    const bool confinar = opcion != "--sin-confinar";
    Muros muros;
    if (opcion.startsWith("--landlock="))
        muros.landlock = opcion.mid(11).toInt();
    const char *argumento = argc > 2 ? argv[argc - 1] : "";
    const int abierto = open(argumento, O_WRONLY | O_CLOEXEC);
    int otro[2] = {-1, -1};
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, otro);
    if (confinar) {
        if (const auto confinado = ConfinarLector(Canal, muros); !confinado) {
            QTextStream(stderr) << confinado.Motivo() << '\n';
            return 3;
        }
    }
    bool hecho = false;
    if (accion == "abrir") {
        hecho = open("/etc/hostname", O_RDONLY | O_CLOEXEC) >= 0 || open("/proc/version", O_RDONLY | O_CLOEXEC) >= 0;
    } else if (accion == "consultar") {
        struct stat atributos
        {};
        hecho = syscall(SYS_newfstatat, AT_FDCWD, "/etc/passwd", &atributos, 0) == 0
                || syscall(SYS_newfstatat, AT_FDCWD, "/proc/version", &atributos, AT_EMPTY_PATH) == 0;
    } else if (accion == "crear") {
        const QByteArray nuevo = QByteArray(argumento) + ".nuevo";
        hecho = open(nuevo.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600) >= 0;
        if (hecho)
            unlink(nuevo.constData());
    } else if (accion == "escribir") {
        // The one descriptor a reader may write to that could be a file.
        hecho = abierto >= 0 && dup2(abierto, STDERR_FILENO) == STDERR_FILENO && write(STDERR_FILENO, "x", 1) == 1;
    } else if (accion == "escribir-otro") {
        hecho = abierto >= 0 && write(abierto, "x", 1) == 1;
    } else if (accion == "truncar") {
        hecho = abierto >= 0 && ftruncate(abierto, 0) == 0;
    } else if (accion == "red") {
        hecho = socket(AF_INET, SOCK_STREAM, 0) >= 0;
    } else if (accion == "otro-socket") {
        hecho = send(otro[0], "x", 1, MSG_DONTWAIT) == 1;
    } else if (accion == "proceso") {
        const pid_t hijo = fork();
        if (hijo == 0)
            _exit(0);
        hecho = hijo > 0 && waitpid(hijo, nullptr, 0) == hijo;
    } else if (accion == "ejecutar") {
        char *const argumentos[] = {const_cast<char *>("true"), nullptr};
        execv("/bin/true", argumentos);
    } else if (accion == "senal") {
        hecho = kill(getppid(), 0) == 0;
    } else if (accion == "asincrono") {
        hecho = fcntl(Canal, F_SETOWN, pid_t(QByteArray(argumento).toInt())) == 0
                && fcntl(Canal, F_SETSIG, SIGKILL) == 0 && fcntl(Canal, F_SETFL, O_ASYNC | O_NONBLOCK) == 0;
    } else if (accion.startsWith("fcntl-")) {
        hecho = Fcntl(accion.mid(6), abierto);
    } else if (accion == "ioctl") {
        int cuantos = 0;
        hecho = ioctl(Canal, FIONREAD, &cuantos) == 0;
    } else if (accion == "leer-0") {
        char byte;
        hecho = read(STDIN_FILENO, &byte, 1) >= 0;
    } else if (accion == "copiar-2") {
        hecho = dup(STDERR_FILENO) >= 0;
    } else if (accion == "dup2-otro") {
        hecho = dup2(STDERR_FILENO, 9) == 9;
    } else if (accion == "mmap-exec") {
        hecho = mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) != MAP_FAILED;
    } else if (accion == "mprotect-exec") {
        void *pagina = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        hecho = pagina != MAP_FAILED && mprotect(pagina, 4096, PROT_READ | PROT_EXEC) == 0;
    } else if (accion == "prctl") {
        hecho = prctl(PR_SET_NAME, "otro", 0, 0, 0) == 0;
    } else {
        return 2;
    }
    return hecho ? 0 : 1;
}
