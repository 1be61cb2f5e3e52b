#include "Procesos.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/prctl.h>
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

pid_t Engendrar(const std::vector<std::string> &argumentos, Acciones &acciones)
{
    std::vector<char *> argv;
    for (const std::string &a : argumentos)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    return posix_spawnp(&pid, argv[0], &acciones, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

double CpuDeHijos()
{
    rusage uso{};
    getrusage(RUSAGE_CHILDREN, &uso);
    return double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec)
           + double(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

int Estado(int estado)
{
    return WIFSIGNALED(estado) ? 128 + WTERMSIG(estado) : WEXITSTATUS(estado);
}

// Takes in whatever children have ended, orphans handed to the bench among them.
void RecogerHuerfanos()
{
    int estado = 0;
    while (waitpid(-1, &estado, WNOHANG) > 0) {
    }
}

} // namespace

double Ahora()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void AdoptarHuerfanos()
{
    prctl(PR_SET_CHILD_SUBREAPER, 1);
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

    const double cpu = CpuDeHijos();
    const double inicio = Ahora();
    const pid_t pid = Engendrar(argumentos, acciones);
    if (pid == 0)
        return ejecucion;
    ejecucion.lanzado = true;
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
    while (waitpid(pid, &estado, 0) < 0 && errno == EINTR) {
    }
    ejecucion.segundos = Ahora() - inicio;
    RecogerHuerfanos();
    // RUSAGE_CHILDREN sums the times of every child waited for and of what each waited for.
    ejecucion.cpu = CpuDeHijos() - cpu;
    ejecucion.estado = Estado(estado);
    return ejecucion;
}

long Lanzar(const std::vector<std::string> &argumentos)
{
    Acciones acciones;
    posix_spawn_file_actions_addopen(&acciones, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&acciones, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    return Engendrar(argumentos, acciones);
}

int Terminar(long pid, const std::vector<long> &descendientes, double limite)
{
    int estado = 0;
    bool fin = false;
    while (!fin) {
        const pid_t r = waitpid(pid_t(pid), &estado, WNOHANG);
        if (r == pid_t(pid) || (r < 0 && errno != EINTR))
            fin = true;
        else if (Ahora() > limite) {
            kill(pid_t(pid), SIGKILL);
            limite += 5;
        } else
            usleep(500);
    }
    // They are the bench's once the window has gone, or already gone.
    for (long d : descendientes) {
        for (;;) {
            int otro = 0;
            const pid_t r = waitpid(pid_t(d), &otro, WNOHANG);
            if (r == pid_t(d) || (r < 0 && kill(pid_t(d), 0) != 0))
                break;
            if (Ahora() > limite)
                kill(pid_t(d), SIGKILL);
            usleep(500);
        }
    }
    RecogerHuerfanos();
    return Estado(estado);
}

std::vector<long> Descendientes(long pid)
{
    std::multimap<long, long> hijos; // parent → child
    if (DIR *d = opendir("/proc")) {
        while (dirent *e = readdir(d)) {
            char *fin = nullptr;
            const long p = std::strtol(e->d_name, &fin, 10);
            if (!fin || *fin || p <= 0)
                continue;
            std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
            std::string linea;
            std::getline(stat, linea);
            // "pid (name) state ppid ...": the name may hold spaces and parentheses.
            const auto cierre = linea.rfind(')');
            if (cierre == std::string::npos)
                continue;
            std::istringstream resto(linea.substr(cierre + 1));
            char estado;
            long padre = 0;
            if (resto >> estado >> padre)
                hijos.emplace(padre, p);
        }
        closedir(d);
    }
    std::vector<long> todos;
    std::vector<long> pendientes = {pid};
    while (!pendientes.empty()) {
        const long p = pendientes.back();
        pendientes.pop_back();
        const auto [desde, hasta] = hijos.equal_range(p);
        for (auto it = desde; it != hasta; ++it) {
            todos.push_back(it->second);
            pendientes.push_back(it->second);
        }
    }
    return todos;
}

long PicoKb(long pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string linea; std::getline(status, linea);)
        if (linea.rfind("VmHWM:", 0) == 0)
            return std::strtol(linea.c_str() + 6, nullptr, 10);
    return 0;
}
