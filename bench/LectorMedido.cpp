// precios-bench-lector: stands where the window expects its catalogue reader, during the
// bench's memory measure only. A process keeps the peak size of whatever it was started
// from, so the reader started straight from the window would show the window's size.
// This one starts the real reader (precios-lector beside it) from its own small process,
// passes its arguments, pipes and exit status through, and leaves the reader's own peak
// (kB) in $TMPDIR/precios-bench-lector.<window pid>, one line per reader.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc < 1)
        return 127;
    char propio[4096];
    const ssize_t largo = readlink("/proc/self/exe", propio, sizeof propio - 1);
    if (largo <= 0)
        return 127;
    std::string lector(propio, std::size_t(largo));
    lector = lector.substr(0, lector.rfind('/') + 1) + "precios-lector";

    const pid_t ventana = getppid();
    // The reader only serves the process that started it, named to it by the window.
    const std::string esteProceso = std::to_string(long(getpid()));
    const pid_t hijo = fork();
    if (hijo < 0)
        return 127;
    if (hijo == 0) {
        setenv("PRECIOS_PADRE", esteProceso.c_str(), 1);
        argv[0] = lector.data();
        execv(lector.c_str(), argv);
        _exit(127);
    }
    int estado = 0;
    rusage uso{};
    while (wait4(hijo, &estado, 0, &uso) < 0) {
    }

    const char *tmp = std::getenv("TMPDIR");
    std::string nombre = std::string(tmp && *tmp ? tmp : "/tmp") + "/precios-bench-lector.";
    char cifras[24];
    nombre.append(cifras, std::to_chars(cifras, cifras + sizeof cifras, long(ventana)).ptr);
    std::string linea(cifras, std::to_chars(cifras, cifras + sizeof cifras, long(uso.ru_maxrss)).ptr);
    linea += '\n';
    const int fd = open(nombre.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (fd >= 0) {
        if (write(fd, linea.data(), linea.size()) < 0) {
        }
        close(fd);
    }
    if (WIFSIGNALED(estado))
        return 128 + WTERMSIG(estado);
    return WEXITSTATUS(estado);
}
