#include "Procesos.h"

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// A pipe end, closed with its owner.
class Extremo
{
public:
    Extremo() = default;
    explicit Extremo(int fd) : fd_(fd) {}
    ~Extremo() { Cerrar(); }
    Extremo(const Extremo &) = delete;
    Extremo &operator=(const Extremo &) = delete;
    int Numero() const { return fd_; }
    void Cerrar()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// posix_spawn's file actions, destroyed with their owner.
class Acciones
{
public:
    Acciones() { posix_spawn_file_actions_init(&a_); }
    ~Acciones() { posix_spawn_file_actions_destroy(&a_); }
    Acciones(const Acciones &) = delete;
    Acciones &operator=(const Acciones &) = delete;
    posix_spawn_file_actions_t *operator&() { return &a_; }

private:
    posix_spawn_file_actions_t a_;
};

} // namespace

double Ahora()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Ejecucion Ejecutar(const std::vector<std::string> &argumentos, bool capturar)
{
    Ejecucion ejecucion;
    int tubo[2] = {-1, -1};
    if (capturar && pipe2(tubo, O_CLOEXEC) != 0)
        return ejecucion;
    Extremo lectura(tubo[0]);
    Extremo escritura(tubo[1]);
    Acciones acciones;
    posix_spawn_file_actions_addopen(&acciones, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (capturar)
        posix_spawn_file_actions_adddup2(&acciones, escritura.Numero(), STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&acciones, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char *> argv;
    for (const std::string &a : argumentos)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    ejecucion.inicio = Ahora();
    if (posix_spawnp(&pid, argv[0], &acciones, nullptr, argv.data(), environ) != 0)
        return ejecucion;
    ejecucion.lanzado = true;
    ejecucion.pid = pid;
    escritura.Cerrar();
    if (capturar) {
        char bloque[4096];
        for (ssize_t n; (n = read(lectura.Numero(), bloque, sizeof bloque)) != 0;)
            if (n > 0)
                ejecucion.salida.append(bloque, std::size_t(n));
            else if (errno != EINTR)
                break;
    }
    int estado = 0;
    rusage uso{};
    while (wait4(pid, &estado, 0, &uso) < 0 && errno == EINTR) {
    }
    ejecucion.segundos = Ahora() - ejecucion.inicio;
    ejecucion.picoKb = uso.ru_maxrss;
    ejecucion.estado = WIFSIGNALED(estado) ? 128 + WTERMSIG(estado) : WEXITSTATUS(estado);
    return ejecucion;
}
