#include "RespuestasLector.h"

#include "Conexion.h"
#include "Canal.h"
#include "Descriptor.h"
#include "FuenteSobreCanal.h"
#include "ProcesoLector.h"
#include "ProtocoloLector.h"

#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <thread>

#include <poll.h>
#include <sys/socket.h>

namespace {

// The two ends of a fresh channel: the window's, and the one speaking for the reader.
struct Extremos
{
    Descriptor ventana;
    Descriptor lector;
};

std::optional<Extremos> Par()
{
    int fd[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fd) != 0)
        return std::nullopt;
    return Extremos{Descriptor(fd[0]), Descriptor(fd[1])};
}

// The descriptors handed over in a stream, each with the place of the byte it came with.
using Entregados = std::deque<std::pair<qsizetype, Descriptor>>;

// How many bytes of the stream `hacia` are still to come of its last frame (its header
// first), for a read that stops where a frame ends: a descriptor comes with a frame's
// first bytes, and a read that went past a frame's end would take it with the frame
// before.
std::size_t RestoDeTrama(const QByteArray &hacia)
{
    qsizetype trama = 0;
    for (;;) {
        const qsizetype tiene = hacia.size() - trama;
        if (tiene < qsizetype(ProtocoloLector::Cabecera))
            return ProtocoloLector::Cabecera - std::size_t(tiene);
        const auto fin = trama + qsizetype(ProtocoloLector::Cabecera)
                         + qsizetype(ProtocoloLector::LargoCarga(hacia.constData() + trama));
        if (fin > hacia.size())
            return std::size_t(fin - hacia.size());
        trama = fin;
    }
}

// Moves what waits at `desde` to the end of `hacia`, the descriptors that came with it to
// `entregados` when given (closed otherwise), frame by frame then; false once `desde` has
// nothing more.
bool Tomar(int desde, QByteArray &hacia, Entregados *entregados = nullptr)
{
    char trozo[1 << 16];
    std::vector<Descriptor> recibidos;
    bool ajeno = false;
    const ssize_t n = RecibirTrozo(
        desde, trozo, entregados ? std::min(sizeof trozo, RestoDeTrama(hacia)) : sizeof trozo, recibidos, ajeno);
    for (Descriptor &recibido : recibidos)
        if (entregados)
            entregados->emplace_back(hacia.size(), std::move(recibido));
    if (n > 0)
        hacia.append(trozo, qsizetype(n));
    return n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR));
}

// Sends what it can of `pendiente` from `desde` on, each descriptor of `entregados` with
// its byte; false once nobody reads at `hacia`.
bool Dar(int hacia, QByteArrayView pendiente, qsizetype &desde, Entregados *entregados = nullptr)
{
    qsizetype hasta = pendiente.size();
    int descriptor = -1;
    if (entregados && !entregados->empty()) {
        if (entregados->front().first == desde)
            descriptor = entregados->front().second.Numero();
        else
            hasta = std::min(hasta, entregados->front().first);
    }
    const ssize_t n = EnviarTrozo(hacia, pendiente.data() + desde, std::size_t(hasta - desde), descriptor);
    if (n > 0) {
        desde += n;
        if (descriptor >= 0)
            entregados->pop_front();
    }
    return n >= 0 || errno == EAGAIN || errno == EINTR;
}

// The reader's end of a replay: the whole stream goes out, then the end of it; the
// window's requests are taken in all along, so that neither side waits on the other,
// until the window closes its end.
void Responder(int extremo, QByteArrayView respuestas)
{
    qsizetype enviados = 0;
    bool enviando = true;
    QByteArray peticiones;
    for (;;) {
        if (enviando && enviados == respuestas.size()) {
            shutdown(extremo, SHUT_WR);
            enviando = false;
        }
        pollfd fd{extremo, short(POLLIN | (enviando ? POLLOUT : 0)), 0};
        if (poll(&fd, 1, -1) < 0 && errno != EINTR)
            return;
        if (fd.revents & (POLLIN | POLLHUP | POLLERR)) {
            if (!Tomar(extremo, peticiones))
                return;
            peticiones.clear();
        }
        if (enviando && (fd.revents & POLLOUT) && !Dar(extremo, respuestas, enviados))
            enviando = false; // the window is gone
    }
}

// Between the window's end and a real reader's: each side's bytes to the other, the
// reader's kept too, until the window closes its end.
QByteArray Retransmitir(int ventana, int lector)
{
    QByteArray grabado, haciaLector, haciaVentana;
    Entregados ficheros; // what the window hands the reader, passed on as it came
    qsizetype dadosLector = 0, dadosVentana = 0;
    bool lectorAbierto = true, cerrada = false;
    for (;;) {
        // A reader that has ended has its end passed on once all it said has gone.
        if (!lectorAbierto && !cerrada && dadosVentana == haciaVentana.size()) {
            shutdown(ventana, SHUT_WR);
            cerrada = true;
        }
        pollfd fd[2] = {
            {ventana, short(POLLIN | (dadosVentana < haciaVentana.size() ? POLLOUT : 0)), 0},
            {lectorAbierto ? lector : -1, short(POLLIN | (dadosLector < haciaLector.size() ? POLLOUT : 0)), 0}};
        if (poll(fd, 2, -1) < 0 && errno != EINTR)
            return grabado;
        if ((fd[0].revents & (POLLIN | POLLHUP | POLLERR)) && !Tomar(ventana, haciaLector, &ficheros))
            return grabado;
        if (lectorAbierto && (fd[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            const qsizetype antes = haciaVentana.size();
            lectorAbierto = Tomar(lector, haciaVentana);
            grabado.append(haciaVentana.constData() + antes, haciaVentana.size() - antes);
        }
        if (dadosVentana < haciaVentana.size() && (fd[0].revents & POLLOUT)
            && !Dar(ventana, haciaVentana, dadosVentana))
            return grabado;
        if (lectorAbierto && dadosLector < haciaLector.size() && (fd[1].revents & POLLOUT)
            && !Dar(lector, haciaLector, dadosLector, &ficheros))
            lectorAbierto = false;
    }
}

// The loader's reads, as the window makes them at start-up and at each family change.
LecturaRespuestas Leer(Conexion &conexion, const QString &fichero)
{
    static const QLocale espanol(QLocale::Spanish, QLocale::Spain);
    conexion.EstablecerConnectionString(TextoConexion(fichero));
    LecturaRespuestas leido;
    leido.listas = LeerListas(conexion, espanol);
    const int familias = int(std::min<qsizetype>(leido.listas.familias.Cantidad(), MaximoFamiliasLeidas));
    for (int familia = 1; familia <= std::max(familias, 1); ++familia)
        leido.programas.push_back(LeerProgramasDeFamilia(conexion, familia, espanol));
    return leido;
}

} // namespace

LecturaRespuestas LeerRespuestas(QByteArrayView respuestas)
{
    auto extremos = Par();
    if (!extremos)
        return {};
    std::thread lector(Responder, extremos->lector.Numero(), respuestas);
    LecturaRespuestas leido;
    {
        auto ventana = std::make_shared<Descriptor>(std::move(extremos->ventana));
        Conexion conexion([ventana] { return FuenteSobreCanal(std::move(*ventana)); });
        // A file is handed over at each opening, and never read: any regular file will do.
        leido = Leer(conexion, QStringLiteral("/proc/self/exe"));
    } // the window's end closes with its connection, and the reader's side then ends
    lector.join();
    return leido;
}

void DecodificarRespuestas(QByteArrayView respuestas)
{
    // The widths of the loader's tables, none (the answers that give their own) and
    // the widest.
    constexpr std::size_t Anchos[] = {0, 2, 3, ProtocoloLector::MaximoColumnas};
    while (respuestas.size() >= qsizetype(ProtocoloLector::Cabecera)) {
        const std::uint32_t largo = ProtocoloLector::LargoCarga(respuestas.data());
        respuestas = respuestas.sliced(qsizetype(ProtocoloLector::Cabecera));
        const QByteArrayView carga = respuestas.first(std::min(qsizetype(largo), respuestas.size()));
        for (const std::size_t ancho : Anchos)
            ProtocoloLector::LeerRespuesta(carga, ancho);
        respuestas = respuestas.sliced(carga.size());
    }
}

QByteArray EnLotesDeUnaFila(QByteArrayView respuestas)
{
    using ProtocoloLector::Respuesta;
    std::vector<QByteArrayView> tramas;
    while (respuestas.size() >= qsizetype(ProtocoloLector::Cabecera)) {
        const auto largo =
            qsizetype(ProtocoloLector::Cabecera) + qsizetype(ProtocoloLector::LargoCarga(respuestas.data()));
        tramas.push_back(respuestas.first(std::min(largo, respuestas.size())));
        respuestas = respuestas.sliced(tramas.back().size());
    }
    QByteArray troceadas;
    for (std::size_t i = 0; i < tramas.size(); ++i) {
        const auto respuesta = ProtocoloLector::LeerRespuesta(tramas[i].sliced(qsizetype(ProtocoloLector::Cabecera)));
        const auto siguiente =
            i + 1 < tramas.size()
                ? ProtocoloLector::LeerRespuesta(tramas[i + 1].sliced(qsizetype(ProtocoloLector::Cabecera)))
                : std::nullopt;
        const bool ultima = i + 1 == tramas.size() || (siguiente && siguiente->clase == Respuesta::Clase::Abierto);
        if (!respuesta || respuesta->clase != Respuesta::Clase::Resultado || !respuesta->lote.fin || !ultima
            || respuesta->lote.Filas() == 0) {
            troceadas += tramas[i];
            continue;
        }
        const std::size_t ancho = respuesta->columnas.size();
        const LoteFilas &todas = respuesta->lote;
        for (std::size_t fila = 0; fila < todas.Filas(); ++fila) {
            const auto inicio = todas.valores.begin() + std::ptrdiff_t(fila * ancho);
            LoteFilas una{
                {inicio, inicio + std::ptrdiff_t(ancho)}, {todas.posiciones[fila]}, fila + 1 == todas.Filas()};
            std::size_t desde = 0;
            troceadas += fila == 0 ? ProtocoloLector::TramaResultado(respuesta->columnas, una, desde)
                                   : ProtocoloLector::TramaLote(ancho, una, desde);
        }
    }
    return troceadas;
}

std::optional<Grabacion> GrabarRespuestas(const QString &lector, const QString &catalogo)
{
    auto proceso = ProcesoLector::Iniciar(lector);
    auto extremos = Par();
    if (!proceso || !extremos)
        return std::nullopt;
    QByteArray grabado;
    std::thread puente([&] { grabado = Retransmitir(extremos->lector.Numero(), (*proceso)->Canal().Numero()); });
    Grabacion grabacion;
    {
        auto ventana = std::make_shared<Descriptor>(std::move(extremos->ventana));
        Conexion conexion([ventana] { return FuenteSobreCanal(std::move(*ventana)); });
        grabacion.leido = Leer(conexion, catalogo);
    }
    puente.join();
    grabacion.respuestas = std::move(grabado);
    return grabacion;
}
