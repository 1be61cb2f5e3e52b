// confinado ACCIÓN [--sin-confinar] [FICHERO]: confines itself as the catalogue reader
// does, then tries one thing a subverted reader would. Exit 0: it was done; 1: it was
// refused; a confined process may instead be killed (by SIGSYS, or SIGXFSZ for a write).
//   abrir      open a file for reading
//   crear      create a file
//   escribir   write to FICHERO, opened before the confinement
//   red        create a network socket
//   proceso    start a process
//   ejecutar   run a program
//   senal      signal another process (the parent)

#include "Confinamiento.h"

#include <QByteArray>
#include <QTextStream>

#include <cstdio>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    const QByteArray accion = argv[1];
    const bool confinar = !(argc > 2 && QByteArray(argv[2]) == "--sin-confinar");
    const char *fichero = argc > 2 ? argv[argc - 1] : "";
    const int abierto = open(fichero, O_WRONLY | O_CLOEXEC);
    if (confinar) {
        if (const auto confinado = ConfinarLector(0); !confinado) {
            QTextStream(stderr) << confinado.Motivo() << '\n';
            return 3;
        }
    }
    bool hecho = false;
    if (accion == "abrir") {
        hecho = open("/etc/hostname", O_RDONLY | O_CLOEXEC) >= 0 || open("/proc/version", O_RDONLY | O_CLOEXEC) >= 0;
    } else if (accion == "crear") {
        const QByteArray nuevo = QByteArray(fichero) + ".nuevo";
        hecho = open(nuevo.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600) >= 0;
        if (hecho)
            unlink(nuevo.constData());
    } else if (accion == "escribir") {
        hecho = abierto >= 0 && write(abierto, "x", 1) == 1;
    } else if (accion == "red") {
        hecho = socket(AF_INET, SOCK_STREAM, 0) >= 0;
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
    } else {
        return 2;
    }
    return hecho ? 0 : 1;
}
