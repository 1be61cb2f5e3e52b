// lector_averiado: the catalogue reader with one fault, for the tests of the reader
// process. PRECIOS_PRUEBA_AVERIA="<paso>:<avería>" (the window passes its readers the
// variables of that prefix) chooses it: the step is "abrir" (before a file is opened), a
// table's name (before its query runs) or "siguiente <table>" (before each later batch
// of its rows); without it this is the real reader.
//   abortar    abort(), as glib does on a failed allocation
//   violacion  a write through a null pointer
//   colgarse   never answer
//   memoria    allocate and touch memory without end
//   salir      exit with code 3, without answering
//   basura     answer a well-framed payload that means nothing
//   cortar     answer half a frame, then exit normally

#include "LectorMdb.h"
#include "ServidorLector.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <unistd.h>

namespace {

// Straight onto the reader's channel, past the codec.
void Escribir(const void *datos, std::size_t n)
{
    constexpr int Canal = 3;
    if (write(Canal, datos, n) != ssize_t(n))
        _exit(1);
}

[[noreturn]] void Averiar(const QByteArray &averia)
{
    if (averia == "abortar")
        std::abort();
    if (averia == "violacion") {
        int *volatile nulo = nullptr;
        *nulo = 1;
    }
    // Waiting as a confined reader may: on nothing, for ever.
    if (averia == "colgarse") {
        for (;;)
            poll(nullptr, 0, -1);
    }
    if (averia == "memoria") {
        constexpr std::size_t Trozo = std::size_t(1) << 20;
        static char *volatile ultimo = nullptr; // kept, so no allocation can be elided
        for (;;) {
            ultimo = new char[Trozo];
            std::memset(ultimo, 1, Trozo);
        }
    }
    if (averia == "salir")
        _exit(3);
    if (averia == "basura") {
        const char trama[] = {5, 0, 0, 0, 'Z', 'b', 'a', 's', 'u'};
        Escribir(trama, sizeof trama);
        for (;;)
            poll(nullptr, 0, -1);
    }
    if (averia == "cortar") {
        const char trama[] = {char(0xe8), 3, 0, 0, 'R', 1, 4};
        Escribir(trama, sizeof trama);
        _exit(0);
    }
    _exit(99); // an unknown fault: a test mistake, still a failure
}

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray averia = qgetenv("PRECIOS_PRUEBA_AVERIA");
    const qsizetype dos = averia.indexOf(':');
    const QString paso = QString::fromUtf8(averia.left(dos));
    const QByteArray clase = averia.mid(dos + 1);
    PrepararConversionesMdb();
    return ServirCatalogo(argc, argv, AbrirImagenMdb, [&](const QString &ahora) {
        if (dos > 0 && ahora.compare(paso, Qt::CaseInsensitive) == 0)
            Averiar(clase);
    });
}
