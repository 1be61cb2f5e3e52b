#include "Memoria.h"

#include "CasosVentana.h"
#include "RutaCatalogo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>

#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// The peaks precios-bench-lector left for this process's readers; nothing when the
// reading happens in this process.
std::optional<long> PicoDeLectores()
{
    const QByteArray tmp = qgetenv("TMPDIR");
    QFile fichero((tmp.isEmpty() ? QStringLiteral("/tmp") : QFile::decodeName(tmp))
                  + QStringLiteral("/precios-bench-lector.") + QString::number(getpid()));
    if (!fichero.open(QIODevice::ReadOnly))
        return std::nullopt;
    long pico = 0;
    for (const QByteArray &linea : fichero.readAll().split('\n')) {
        long kb = 0;
        if (std::from_chars(linea.constData(), linea.constData() + linea.size(), kb).ec == std::errc{})
            pico = std::max(pico, kb);
    }
    fichero.remove();
    return pico;
}

} // namespace

QString LectorDelHijo()
{
    const QString bin = CarpetaPrograma();
    return QFileInfo::exists(bin + QStringLiteral("/precios-lector")) ? bin + QStringLiteral("/precios-bench-lector")
                                                                       : QString();
}

int EjecutarHijoMemoria(const QString &carpeta, std::chrono::steady_clock::time_point inicio)
{
    const bool conLector = !LectorDelHijo().isEmpty();
    Apertura apertura = AbrirVentana(carpeta, LectorDelHijo());
    const std::chrono::duration<double> frio = std::chrono::steady_clock::now() - inicio;
    const bool correcto = apertura.pintada;
    apertura.ventana.reset();
    QCoreApplication::processEvents();

    rusage propio{};
    rusage hijos{};
    getrusage(RUSAGE_SELF, &propio);
    getrusage(RUSAGE_CHILDREN, &hijos);
    char linea[96];
    char *fin = linea;
    const auto escribir = [&](auto valor) {
        fin = std::to_chars(fin, linea + sizeof linea - 2, valor).ptr;
        *fin++ = ' ';
    };
    escribir(long(propio.ru_maxrss));
    // Through the stand-in, the reader's own peak; otherwise whatever this process waited
    // for (nothing, while the window reads the file itself).
    escribir(conLector ? PicoDeLectores().value_or(0) : long(hijos.ru_maxrss));
    escribir(frio.count());
    *fin++ = '\n';
    std::fwrite(linea, 1, std::size_t(fin - linea), stdout);
    std::fflush(stdout);
    return correcto ? 0 : 1;
}

namespace {

int peticiones = -1; // bench → launcher: one folder a line
int respuestas = -1; // launcher → bench: one result a line

std::string LeerLinea(int fd)
{
    std::string linea;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n')
        linea += c;
    return linea;
}

void Escribir(int fd, const std::string &texto)
{
    for (std::size_t hecho = 0; hecho < texto.size();) {
        const ssize_t n = write(fd, texto.data() + hecho, texto.size() - hecho);
        if (n <= 0)
            return;
        hecho += std::size_t(n);
    }
}

std::string Cifras(long valor)
{
    char cifras[24];
    return std::string(cifras, std::to_chars(cifras, cifras + sizeof cifras, valor).ptr);
}

// Launcher side: runs `programa --memoria <folder>` and answers
// "<exit ok> <window kB> <reader kB> <cold seconds>".
std::string LanzarHijo(const char *programa, const std::string &carpeta)
{
    int tubo[2];
    if (pipe(tubo) != 0)
        return "0 0 0 0";
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_adddup2(&acciones, tubo[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&acciones, tubo[0]);
    posix_spawn_file_actions_addclose(&acciones, tubo[1]);
    char *argumentos[] = {const_cast<char *>(programa), const_cast<char *>("--memoria"),
                          const_cast<char *>(carpeta.c_str()), nullptr};
    pid_t hijo = 0;
    const int error = posix_spawn(&hijo, programa, &acciones, nullptr, argumentos, environ);
    posix_spawn_file_actions_destroy(&acciones);
    close(tubo[1]);
    if (error != 0) {
        close(tubo[0]);
        return "0 0 0 0";
    }
    std::string salida = LeerLinea(tubo[0]);
    char resto[256];
    while (read(tubo[0], resto, sizeof resto) > 0) {
    }
    close(tubo[0]);

    int estado = 0;
    rusage uso{};
    if (wait4(hijo, &estado, 0, &uso) != hijo)
        return "0 0 0 0";
    const bool bien = WIFEXITED(estado) && WEXITSTATUS(estado) == 0;

    // A process the window started but never waited for is ours now, once it ends.
    long huerfanos = 0;
    for (int intentos = 0; intentos < 100; ++intentos) {
        rusage otro{};
        const pid_t pid = wait4(-1, &estado, WNOHANG, &otro);
        if (pid < 0)
            break; // nothing left under the launcher
        if (pid == 0) {
            usleep(10'000);
            continue;
        }
        huerfanos = std::max<long>(huerfanos, otro.ru_maxrss);
    }
    // The child wrote "<own kB> <waited-for kB> <cold seconds>"; its own peak is taken
    // from wait4 instead, which covers its whole life.
    return std::string(bien ? "1 " : "0 ") + Cifras(uso.ru_maxrss) + ' ' + Cifras(huerfanos) + ' ' + salida;
}

} // namespace

void IniciarLanzador()
{
    int haciaLanzador[2];
    int desdeLanzador[2];
    if (pipe(haciaLanzador) != 0 || pipe(desdeLanzador) != 0)
        return;
    const pid_t pid = fork();
    if (pid < 0)
        return;
    if (pid == 0) {
        close(haciaLanzador[1]);
        close(desdeLanzador[0]);
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        char programa[4096];
        const ssize_t largo = readlink("/proc/self/exe", programa, sizeof programa - 1);
        programa[largo > 0 ? largo : 0] = '\0';
        for (;;) {
            const std::string carpeta = LeerLinea(haciaLanzador[0]);
            if (carpeta.empty())
                _exit(0); // the bench has finished
            Escribir(desdeLanzador[1], LanzarHijo(programa, carpeta) + '\n');
        }
    }
    close(haciaLanzador[0]);
    close(desdeLanzador[1]);
    peticiones = haciaLanzador[1];
    respuestas = desdeLanzador[0];
}

PicoMemoria MedirEnHijo(const QString &carpeta)
{
    PicoMemoria pico;
    if (peticiones < 0)
        return pico;
    Escribir(peticiones, QFile::encodeName(carpeta).toStdString() + '\n');
    const std::string respuesta = LeerLinea(respuestas);

    const char *p = respuesta.data();
    const char *final = p + respuesta.size();
    auto leer = [&](auto &valor) {
        while (p < final && *p == ' ')
            ++p;
        const auto r = std::from_chars(p, final, valor);
        p = r.ptr;
        return r.ec == std::errc{};
    };
    int bien = 0;
    long huerfanos = 0;
    long propio = 0;
    long esperados = 0;
    const bool leido = leer(bien) && leer(pico.ventanaKb) && leer(huerfanos) && leer(propio)
                       && leer(esperados) && leer(pico.arranqueFrio);
    pico.correcto = leido && bien == 1;
    pico.lectorKb = std::max(huerfanos, esperados);
    return pico;
}
