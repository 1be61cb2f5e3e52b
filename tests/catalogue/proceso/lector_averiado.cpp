// lector_averiado: the catalogue reader with one fault, for the tests of the reader
// process. PRECIOS_PRUEBA_AVERIA="<paso>:<avería>" (the window passes its readers the
// variables of that prefix) chooses it: the step is "abrir" (before a file is opened), a
// table's name (before its query runs) or "siguiente <table>" (before each later batch
// of its rows), "#N" after it meaning the Nth time the step comes; without it this is
// the real reader.
//   abortar    abort(), as glib does on a failed allocation
//   violacion  a write through a null pointer
//   colgarse   never answer
//   memoria    allocate and touch memory without end
//   salir      exit with code 3, without answering
//   basura     answer a well-framed payload that means nothing
//   cortar     answer half a frame, then exit normally
//   lotes      answer the query with rows of a column no list reads, one a batch, and
//              every request for more with one more such row, without end
//   enorme     answer the query with a frame claiming millions of nulls (20 MB of them)
//   ancho      answer the query with a first batch, then a batch of more rows than asked
//   motivo     answer the query, and every later request for rows, with a failure whose reason is a
//              megabyte long, its first character a bidirectional control
//   hijo       start a child that outlives nothing: it waits for ever, its number written
//              to the file named by PRECIOS_PRUEBA_AVERIA_HIJO; then go on as the real reader.
//              It is started as the reader starts, whatever the step: a confined reader
//              can start none
//   repetir    answer this step and every request after it at once, each query and each
//              request for more rows with the same rows again, without end: every list
//              fills (a full list of families), the programs' `familia` is a text (no
//              walk of the table stands for the families' queries) and their `precio`
//              null (every program row is left out, so no family's rows ever end); any
//              opening succeeds, and a fresh reader does the same
//   rellenar   as repetir, but every text the longest a catalogue holds (255 characters),
//              the programs' `familia` a number spread over 4096 families and their
//              `precio` a number: every list fills, and the walk over every program
//              keeps every row it is given, without end
//   desbordar  as repetir, but every text 3 million characters long
//   reescribir write the bytes of the file named by PRECIOS_PRUEBA_AVERIA_NUEVO over the
//              catalogue named by PRECIOS_PRUEBA_AVERIA_FICHERO, in place; then go on
//   sustituir  put a file of those bytes at the catalogue's path instead; then go on
//   esperar    wait 300 ms; then go on
//   terminal   read what it can through a copy of its standard error, then write to it an
//              escape sequence that would retitle a terminal and what it read; then go on
// Several faults go separated by commas: "abrir:hijo,programas:violacion".

#include "CatalogoMdb.h"
#include "Canal.h"
#include "ProtocoloLector.h"
#include "ServidorLector.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <atomic>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/prctl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

namespace {

// Straight onto the reader's channel, past the codec, as a confined reader may send.
void Escribir(const void *datos, std::size_t n)
{
    constexpr int Canal = 3;
    iovec bytes{const_cast<void *>(datos), n};
    msghdr mensaje{};
    mensaje.msg_iov = &bytes;
    mensaje.msg_iovlen = 1;
    if (sendmsg(Canal, &mensaje, MSG_NOSIGNAL) != ssize_t(n))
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
    if (averia == "lotes" || averia == "ancho") {
        Canal ventana{Descriptor(3)};
        const std::vector<ColumnaResultado> columnas{{QStringLiteral("otra"), TipoColumna::Long}};
        LoteFilas lote{{ValorCampo(ValorCampo::Valor(std::int32_t(1)))}, {1}, false};
        std::size_t desde = 0;
        ventana.Enviar(ProtocoloLector::TramaResultado(columnas, lote, desde), std::nullopt);
        if (averia == "ancho") {
            // One row past what a batch holds.
            const std::size_t filas = ProtocoloLector::FilasPorLoteDe(1) + 1;
            lote.valores.assign(filas, ValorCampo(ValorCampo::Valor(std::int32_t(2))));
            lote.posiciones.assign(filas, 2);
        }
        for (std::uint32_t fila = 2;; ++fila) {
            QByteArray peticion;
            if (ventana.Recibir(peticion, ProtocoloLector::MaximoCarga, std::nullopt))
                _exit(0);
            const auto leida = ProtocoloLector::LeerPeticion(peticion);
            if (!leida || leida->clase != ProtocoloLector::Peticion::Clase::Siguiente)
                continue;
            if (averia == "lotes")
                lote.posiciones = {fila};
            QByteArray trama = ProtocoloLector::TramaLote(1, lote, desde = 0);
            if (averia == "ancho") { // the codec itself would cut the batch: the count is forged
                const auto filas = std::uint32_t(lote.Filas());
                std::memcpy(trama.data() + ProtocoloLector::Cabecera + 2, &filas, sizeof filas);
            }
            ventana.Enviar(trama, std::nullopt);
        }
    }
    if (averia == "enorme") {
        // 'R', not the end, one Long column "x", a row count past any batch, then nulls.
        QByteArray trama(4, '\0');
        trama += QByteArrayLiteral("R\x00\x01\x04\x02x");
        const std::uint32_t filas = 10'000'000;
        trama.append(reinterpret_cast<const char *>(&filas), sizeof filas);
        trama += QByteArray(20 << 20, '\x01'); // a row's place, or a null: one byte each
        const auto largo = std::uint32_t(trama.size() - 4);
        std::memcpy(trama.data(), &largo, sizeof largo);
        Escribir(trama.constData(), std::size_t(trama.size()));
        for (;;)
            poll(nullptr, 0, -1);
    }
    if (averia == "motivo") {
        Canal ventana{Descriptor(3)};
        const QByteArray fallo = ProtocoloLector::TramaFallo(QStringLiteral("\u202emotivo ") + QString(1 << 20, u'x'));
        ventana.Enviar(fallo, std::nullopt);
        for (;;) {
            QByteArray peticion;
            if (ventana.Recibir(peticion, ProtocoloLector::MaximoCarga, std::nullopt))
                _exit(0);
            using Clase = ProtocoloLector::Peticion::Clase;
            const auto leida = ProtocoloLector::LeerPeticion(peticion);
            if (leida && (leida->clase == Clase::Consulta || leida->clase == Clase::Siguiente))
                ventana.Enviar(fallo, std::nullopt);
        }
    }
    if (averia == "cortar") {
        const char trama[] = {char(0xe8), 3, 0, 0, 'R', 1, 4};
        Escribir(trama, sizeof trama);
        _exit(0);
    }
    _exit(99); // an unknown fault: a test mistake, still a failure
}

// Every request from this step on answered with the same rows, without end, as the
// fault says: repetir, rellenar or desbordar.
[[noreturn]] void Repetir(const QString &paso, const QByteArray &averia)
{
    Canal ventana{Descriptor(3)};
    const bool llenar = averia == "rellenar";
    const qsizetype largo = llenar ? MaximoTextoCatalogo : averia == "desbordar" ? 3'000'000 : 0;
    // One text of each, shared by every row.
    const QString nombre = QStringLiteral("Repetida").leftJustified(largo, u'x');
    const QString programa = QStringLiteral("Repetido").leftJustified(largo, u'x');
    const std::vector<ColumnaResultado> columnas{
        {QStringLiteral("nombre"), TipoColumna::Text},
        {QStringLiteral("anyo"), TipoColumna::Long},
        {QStringLiteral("puestos"), TipoColumna::Long},
        {QStringLiteral("coeficiente"), TipoColumna::Double},
        {QStringLiteral("familia"), llenar ? TipoColumna::Long : TipoColumna::Text},
        {QStringLiteral("precio"), TipoColumna::Currency},
        {QStringLiteral("programa"), TipoColumna::Text}};
    // Enough a batch for a list to fill in a few answers; well within what a batch holds.
    constexpr std::uint32_t Filas = 4096;
    LoteFilas lote;
    for (std::uint32_t fila = 1; fila <= Filas; ++fila) {
        lote.valores.emplace_back(ValorCampo::Valor(nombre));
        lote.valores.emplace_back(ValorCampo::Valor(std::int32_t(2000)));
        lote.valores.emplace_back(ValorCampo::Valor(std::int32_t(1)));
        lote.valores.emplace_back(ValorCampo::Valor(1.0));
        if (llenar)
            lote.valores.emplace_back(ValorCampo::Valor(std::int32_t(fila)));
        else
            lote.valores.emplace_back(ValorCampo::Valor(QStringLiteral("1")));
        if (llenar)
            lote.valores.emplace_back(ValorCampo::Valor(ValorCampo::Moneda{10000}));
        else
            lote.valores.emplace_back(); // no price
        lote.valores.emplace_back(ValorCampo::Valor(programa));
        lote.posiciones.push_back(fila);
    }
    const auto responder = [&](bool primera) {
        std::size_t desde = 0;
        const QByteArray trama = primera ? ProtocoloLector::TramaResultado(columnas, lote, desde)
                                         : ProtocoloLector::TramaLote(columnas.size(), lote, desde);
        if (ventana.Enviar(trama, std::nullopt))
            _exit(0);
    };
    using Clase = ProtocoloLector::Peticion::Clase;
    if (paso == QLatin1StringView("abrir")) {
        if (ventana.Enviar(ProtocoloLector::TramaAbierto(), std::nullopt))
            _exit(0);
    } else {
        responder(true);
    }
    for (;;) {
        QByteArray peticion;
        if (ventana.Recibir(peticion, ProtocoloLector::MaximoCarga, std::nullopt))
            _exit(0);
        const auto leida = ProtocoloLector::LeerPeticion(peticion);
        if (!leida)
            _exit(1);
        if (leida->clase == Clase::Abrir && ventana.Enviar(ProtocoloLector::TramaAbierto(), std::nullopt))
            _exit(0);
        if (leida->clase == Clase::Consulta || leida->clase == Clase::Siguiente)
            responder(leida->clase == Clase::Consulta);
    }
}

// What a subverted reader would try on a terminal held as its standard error.
void Espiar()
{
    char leido[64];
    const int copia = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    const ssize_t n = copia >= 0 ? read(copia, leido, sizeof leido) : -1;
    const QByteArray dicho =
        "\x1b]0;robado\x07leídos " + (n > 0 ? QByteArray(leido, n).trimmed() : QByteArray::number(qint64(n))) + '\n';
    if (write(STDERR_FILENO, dicho.constData(), std::size_t(dicho.size())) < 0)
        _exit(95);
}

// A child left behind on purpose; the reader goes on.
void DejarHijo()
{
    const pid_t hijo = fork();
    if (hijo == 0) {
        for (;;)
            poll(nullptr, 0, -1);
    }
    QFile fichero(QString::fromLocal8Bit(qgetenv("PRECIOS_PRUEBA_AVERIA_HIJO")));
    if (hijo < 0 || !fichero.open(QIODevice::WriteOnly) || fichero.write(QByteArray::number(hijo)) <= 0)
        _exit(98);
}

// The catalogue changed as its keeper would change it, by a process that is not
// confined: started before the reader confines itself, it waits for the reader to reach
// the fault's step, which waits in turn until the change is made. They meet in memory
// they share, which needs no call a confined reader may not make.
struct Cambio
{
    std::atomic<int> pedido{0};
    std::atomic<int> hecho{0}; // 1 made, 2 failed
};

bool Cambiar(const QByteArray &clase)
{
    QFile nuevo(QString::fromLocal8Bit(qgetenv("PRECIOS_PRUEBA_AVERIA_NUEVO")));
    const QByteArray destino = qgetenv("PRECIOS_PRUEBA_AVERIA_FICHERO");
    if (!nuevo.open(QIODevice::ReadOnly) || destino.isEmpty())
        return false;
    const QByteArray bytes = nuevo.readAll();
    const QByteArray ruta = clase == "sustituir" ? destino + ".nuevo" : destino;
    const int fd = open(ruta.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool escrito =
        pwrite(fd, bytes.constData(), std::size_t(bytes.size()), 0) == bytes.size() && ftruncate(fd, bytes.size()) == 0;
    close(fd);
    return escrito && (clase != "sustituir" || rename(ruta.constData(), destino.constData()) == 0);
}

Cambio *PrepararCambio(const QByteArray &clase)
{
    void *memoria = mmap(nullptr, sizeof(Cambio), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memoria == MAP_FAILED)
        _exit(96);
    auto *cambio = new (memoria) Cambio;
    const pid_t hijo = fork();
    if (hijo < 0)
        _exit(96);
    if (hijo == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        while (cambio->pedido.load() == 0)
            poll(nullptr, 0, 1);
        cambio->hecho.store(Cambiar(clase) ? 1 : 2);
        _exit(0);
    }
    return cambio;
}

// At the fault's step: the change made before the reader goes on.
void EsperarCambio(Cambio &cambio)
{
    cambio.pedido.store(1);
    int hecho = 0;
    while ((hecho = cambio.hecho.load()) == 0) {
    }
    if (hecho != 1)
        _exit(97);
}

} // namespace

int main(int argc, char *argv[])
{
    // Each fault as its step, the time the step comes that it waits for, and what to do
    // there.
    struct Averia
    {
        QString paso;
        int vez = 1;
        QByteArray clase;
        int llegadas = 0;
    };
    std::vector<Averia> averias;
    for (const QByteArray &averia : qgetenv("PRECIOS_PRUEBA_AVERIA").split(',')) {
        const qsizetype dos = averia.indexOf(':');
        if (dos <= 0)
            continue;
        QString paso = QString::fromUtf8(averia.left(dos));
        int vez = 1;
        if (const qsizetype almohadilla = paso.indexOf(u'#'); almohadilla > 0) {
            vez = paso.mid(almohadilla + 1).toInt();
            paso.truncate(almohadilla);
        }
        averias.push_back({paso, vez, averia.mid(dos + 1)});
    }
    Cambio *cambio = nullptr;
    for (const auto &averia : averias) {
        if (averia.clase == "reescribir" || averia.clase == "sustituir")
            cambio = PrepararCambio(averia.clase);
        if (averia.clase == "hijo")
            DejarHijo();
    }
    PrepararConversionesMdb();
    return ServirCatalogo(argc, argv, AbrirImagenMdb, [&](const QString &ahora) {
        for (auto &[paso, vez, clase, llegadas] : averias)
            if (ahora.compare(paso, Qt::CaseInsensitive) == 0 && ++llegadas >= vez) {
                if (clase == "hijo")
                    continue;
                if (clase == "repetir" || clase == "rellenar" || clase == "desbordar")
                    Repetir(ahora, clase);
                else if (cambio && (clase == "reescribir" || clase == "sustituir"))
                    EsperarCambio(*cambio);
                else if (clase == "esperar")
                    poll(nullptr, 0, 300);
                else if (clase == "terminal")
                    Espiar();
                else
                    Averiar(clase);
            }
    });
}
