#include "Memoria.h"

#include "Descriptor.h"
#include "Procesos.h"
#include "RutaCatalogo.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The peaks precios-bench-lector left for the readers of that window, one line each.
long PicoDeLectores(long ventana)
{
    const char *tmp = std::getenv("TMPDIR");
    QFile fichero(QFile::decodeName(tmp && *tmp ? tmp : "/tmp") + QStringLiteral("/precios-bench-lector.")
                  + QString::number(ventana));
    if (!fichero.open(QIODevice::ReadOnly))
        return 0;
    long pico = 0;
    for (const QByteArray &linea : fichero.readAll().split('\n')) {
        long kb = 0;
        if (std::from_chars(linea.constData(), linea.constData() + linea.size(), kb).ec == std::errc{})
            pico = std::max(pico, kb);
    }
    fichero.remove();
    return pico;
}

// Launcher side: one window on the folder; answers "<ok> <window kB> <reader kB>".
std::string LanzarHijo(const std::string &programas, const std::string &carpeta)
{
    const Ejecucion ventana = Ejecutar({programas + "/precios-bench-ventana", "--lector",
                                        programas + "/precios-bench-lector", carpeta},
                                       true);
    // It prints "<ns> 1" once a price shows.
    const auto espacio = ventana.salida.find(' ');
    const bool bien = ventana.lanzado && ventana.estado == 0 && espacio != std::string::npos
                      && ventana.salida.compare(espacio, 2, " 1") == 0;
    // A process the window started but never waited for is ours now, once it ends.
    long huerfanos = 0;
    for (int intentos = 0; intentos < 100; ++intentos) {
        int estado = 0;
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
    const long lector = std::max(huerfanos, PicoDeLectores(ventana.pid));
    return std::string(bien ? "1 " : "0 ") + Cifras(ventana.picoKb) + ' ' + Cifras(lector);
}

} // namespace

void IniciarLanzador(const char *carpetaProgramas)
{
    int haciaLanzador[2];
    int desdeLanzador[2];
    if (pipe(haciaLanzador) != 0 || pipe(desdeLanzador) != 0)
        return;
    const std::string programas(carpetaProgramas);
    const pid_t pid = fork();
    if (pid < 0)
        return;
    if (pid == 0) {
        close(haciaLanzador[1]);
        close(desdeLanzador[0]);
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        for (;;) {
            const std::string carpeta = LeerLinea(haciaLanzador[0]);
            if (carpeta.empty())
                _exit(0); // the bench has finished
            Escribir(desdeLanzador[1], LanzarHijo(programas, carpeta) + '\n');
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
    // The reader maps its file, and a page it touches maps with it the piece of the
    // system's cache that holds it: 64 kB when the reader's own reads brought the file in,
    // a whole 2 MB piece after libmdb's buffered reads (mdb-export, the floors), which
    // added 2.5 MB to the reader's peak on grande.mdb. The file leaves the cache first, so
    // that the peak is the program's and not what the bench read before.
    const Descriptor fichero(open(QFile::encodeName(RutaCatalogo(carpeta)).constData(), O_RDONLY | O_CLOEXEC));
    if (!fichero || posix_fadvise(fichero.Numero(), 0, 0, POSIX_FADV_DONTNEED) != 0)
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
    pico.correcto = leer(bien) && leer(pico.ventanaKb) && leer(pico.lectorKb) && bien == 1;
    return pico;
}
