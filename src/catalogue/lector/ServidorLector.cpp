#include "ServidorLector.h"

#include "LimitesLector.h"
#include "Canal.h"
#include "ErrorSistema.h"
#include "Confinamiento.h"
#include "EstadoFichero.h"
#include "ProtocoloLector.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <malloc.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where the window leaves the reader its end of the channel.
constexpr int CanalDelLector = 3;

// Before anything else. A sanitizer build gets its memory limit from the window (as
// ASAN_OPTIONS), since its shadow memory alone exceeds any address-space limit.
void AplicarLimites()
{
    // Big results grow in the heap, in large steps, rather than through a fresh mapping
    // (and fresh page faults) per doubling.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    // Our own containers report exhaustion by this exit code; libmdb's g_malloc aborts.
    std::set_new_handler([] { _exit(CodigoSinMemoriaLector); });
    // A reader stuck in a loop must not outlive a window that died (the window starts
    // its reader from a thread that outlives it). A window that died before this was
    // asked is no longer the parent.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const QByteArray padre = qgetenv("PRECIOS_PADRE");
    if (!padre.isEmpty() && padre != QByteArray::number(qint64(getppid())))
        _exit(1);
}

// The file of one opening, as the window handed it over: mapped in memory, which libmdb
// then reads as its whole input. The mapping goes after the reader that reads it.
class FicheroDelLector
{
public:
    static Esperado<std::unique_ptr<FicheroDelLector>> Abrir(Descriptor descriptor, const QString &nombre,
                                                             const AbrirFicheroLector &abrir);
    ~FicheroDelLector()
    {
        lector_.reset();
        if (datos_ != MAP_FAILED)
            munmap(datos_, tam_);
        AmpliarMemoriaLector(0);
    }
    FicheroDelLector(const FicheroDelLector &) = delete;
    FicheroDelLector &operator=(const FicheroDelLector &) = delete;

    CatalogoAbierto &Lector() const { return *lector_; }
    // The pages of the image read so far leave the reader's memory; the next read of any
    // of them maps it again from the system's cache of the file. After each answer, so
    // that the reader holds little more of the file than one answer's read.
    void OlvidarPaginas() const
    {
        if (datos_ != MAP_FAILED)
            madvise(datos_, tam_, MADV_DONTNEED);
    }
    // The file is no longer what it was when it was opened: rewritten, cut or touched
    // since, and what is read of it now may be another file's.
    bool Cambiado() const { return !(EstadoDe(descriptor_.Numero()) == abierto_); }

private:
    FicheroDelLector(Descriptor descriptor, EstadoFichero estado) : descriptor_(std::move(descriptor)), abierto_(estado)
    {}

    Descriptor descriptor_;
    EstadoFichero abierto_;
    void *datos_ = MAP_FAILED;
    std::size_t tam_ = 0;
    std::unique_ptr<CatalogoAbierto> lector_;
};

Esperado<std::unique_ptr<FicheroDelLector>> FicheroDelLector::Abrir(Descriptor descriptor, const QString &nombre,
                                                                    const AbrirFicheroLector &abrir)
{
    if (!descriptor)
        return Fallo{QStringLiteral("no llegó el fichero «%1»").arg(nombre)};
    const auto estado = EstadoDe(descriptor.Numero());
    if (!estado)
        return Fallo{MotivoNoEsFichero(nombre, false)};
    // Before it counts in the address space or a page of it is mapped.
    if (std::uint64_t(estado->tam) > MaximoFicheroJet)
        return Fallo{MotivoFicheroDemasiadoGrande(nombre)};
    std::unique_ptr<FicheroDelLector> fichero(new FicheroDelLector(std::move(descriptor), *estado));
    fichero->tam_ = std::size_t(estado->tam);
    if (fichero->tam_ > 0) {
        AmpliarMemoriaLector(fichero->tam_);
        fichero->datos_ = mmap(nullptr, fichero->tam_, PROT_READ, MAP_PRIVATE, fichero->descriptor_.Numero(), 0);
        if (fichero->datos_ == MAP_FAILED)
            return Fallo{QStringLiteral("no se puede leer «%1»: %2").arg(nombre, TextoErrorSistema(errno))};
    }
    auto lector =
        abrir(QByteArrayView(static_cast<const char *>(fichero->datos_ == MAP_FAILED ? nullptr : fichero->datos_),
                             qsizetype(fichero->tam_)),
              nombre);
    // Whatever libmdb made of a file that changed meanwhile, its reason is that.
    if (fichero->Cambiado())
        return Fallo{MotivoFicheroCambiado()};
    if (!lector)
        return Fallo{lector.Motivo()};
    fichero->lector_ = std::move(*lector);
    return fichero;
}

// The queries open on the file: each with its rows read and not yet sent, and its table
// for the faulty reader's hook.
struct ConsultaAbierta
{
    std::unique_ptr<CursorCatalogo> cursor;
    LoteFilas lote;
    std::size_t desde = 0; // the next row of lote to send
    QString tabla;
    // Its next answer, read while the window took in the last; and whether the query
    // ends with it.
    std::optional<QByteArray> adelantada;
    bool adelantadaAcaba = false;

    bool Terminada() const { return lote.fin && desde == lote.Filas(); }
};
using Abiertas = std::unordered_map<std::uint32_t, ConsultaAbierta>;

// An answer no end accepts fails its query instead: a row too large for any batch.
QByteArray Acotada(QByteArray trama, const QString &tabla)
{
    if (trama.size() - qsizetype(ProtocoloLector::Cabecera) <= qsizetype(ProtocoloLector::MaximoCarga))
        return trama;
    return ProtocoloLector::TramaFallo(QStringLiteral("una fila de «%1» no cabe en una respuesta").arg(tabla));
}

// The query's next answer, its columns first when it is the first: the rows read and not
// sent, or the next batch read from the file. Rows sent are not kept: a query left open
// once its list is full would otherwise hold its last rows until the window lets it go.
Esperado<QByteArray> Responder(ConsultaAbierta &abierta, bool primera)
{
    const std::vector<ColumnaResultado> &columnas = abierta.cursor->Columnas();
    if (abierta.desde == abierta.lote.Filas() && !abierta.lote.fin) {
        abierta.desde = 0;
        if (auto leido = abierta.cursor->Leer(ProtocoloLector::FilasPorLoteDe(columnas.size()), abierta.lote); !leido)
            return Fallo{leido.Motivo()};
    }
    QByteArray trama = primera ? ProtocoloLector::TramaResultado(columnas, abierta.lote, abierta.desde)
                               : ProtocoloLector::TramaLote(columnas.size(), abierta.lote, abierta.desde);
    if (abierta.desde == abierta.lote.Filas()) {
        LoteFilas vacio;
        vacio.fin = abierta.lote.fin;
        abierta.lote = std::move(vacio);
        abierta.desde = 0;
    }
    return Acotada(std::move(trama), abierta.tabla);
}

// The first rows of a query, or why it fails; a query with rows still to come stays open.
QByteArray Consultar(CatalogoAbierto *lector, const ProtocoloLector::Peticion &peticion, Abiertas &abiertas)
{
    abiertas.erase(peticion.cursor);
    if (!lector)
        return ProtocoloLector::TramaFallo(QStringLiteral("la conexión no está abierta"));
    auto cursor = lector->Abrir(peticion.consulta);
    if (!cursor)
        return ProtocoloLector::TramaFallo(cursor.Motivo());
    ConsultaAbierta abierta{std::move(*cursor), {}, 0, peticion.consulta.tabla, std::nullopt, false};
    auto respuesta = Responder(abierta, true);
    if (!respuesta)
        return ProtocoloLector::TramaFallo(respuesta.Motivo());
    if (!abierta.Terminada())
        abiertas[peticion.cursor] = std::move(abierta);
    return std::move(*respuesta);
}

// A later answer of an open query, and whether the query ends with it (its last rows, or
// a failure).
QByteArray SiguienteRespuesta(ConsultaAbierta &abierta, bool &acaba)
{
    auto siguiente = Responder(abierta, false);
    acaba = !siguiente || abierta.Terminada();
    return siguiente ? std::move(*siguiente) : ProtocoloLector::TramaFallo(siguiente.Motivo());
}

} // namespace

int ServirCatalogo(int argc, char *[], const AbrirFicheroLector &abrir, const AntesDePaso &antes)
{
    AplicarLimites();
    struct stat canal
    {};
    if (argc != 1 || fstat(CanalDelLector, &canal) != 0 || !S_ISSOCK(canal.st_mode))
        return 2;
    Canal ventana{Descriptor(CanalDelLector)};
    // Whole answers go out in one send; a larger buffer lets them go in fewer turns.
    const int buffer = 1 << 20;
    setsockopt(CanalDelLector, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    // Before a request is heard: every file comes through the channel, already open.
    if (auto confinado = ConfinarLector(CanalDelLector); !confinado) {
        // Every opening is refused with the reason; nothing is read.
        for (;;) {
            QByteArray carga;
            Descriptor entregado;
            if (ventana.Recibir(carga, ProtocoloLector::MaximoCarga, std::nullopt, &entregado))
                return 0;
            const auto peticion = ProtocoloLector::LeerPeticion(carga);
            if (!peticion)
                return 1;
            using Clase = ProtocoloLector::Peticion::Clase;
            const bool contesta = peticion->clase != Clase::Cerrar && peticion->clase != Clase::Soltar;
            if (contesta && ventana.Enviar(ProtocoloLector::TramaFallo(confinado.Motivo()), std::nullopt))
                return 1;
        }
    }

    // The open file and its open queries: the queries go before the file they read.
    std::unique_ptr<FicheroDelLector> fichero;
    Abiertas abiertas;
    const auto cerrar = [&] {
        abiertas.clear();
        fichero.reset();
    };
    using Clase = ProtocoloLector::Peticion::Clase;
    bool recortar = false;
    for (;;) {
        // Once the file is closed nothing of the heap is needed until the next Open; it is
        // handed back when no request follows at once, so that a load opening the file
        // again right after (the window does, for the programs) does not wait for it.
        if (recortar && !ventana.Llega(std::chrono::milliseconds(50))) {
            malloc_trim(0);
            recortar = false;
        }
        QByteArray carga;
        Descriptor entregado;
        if (const auto falla = ventana.Recibir(carga, ProtocoloLector::MaximoCarga, std::nullopt, &entregado))
            return falla == Canal::Falla::Fin ? 0 : 1;
        const auto peticion = ProtocoloLector::LeerPeticion(carga);
        if (!peticion)
            return 1; // not the window speaking

        QByteArray respuesta;
        switch (peticion->clase) {
        case Clase::Abrir: {
            cerrar();
            if (antes)
                antes(QStringLiteral("abrir"));
            auto abierto = FicheroDelLector::Abrir(std::move(entregado), peticion->fichero, abrir);
            if (abierto)
                fichero = std::move(*abierto);
            respuesta = abierto ? ProtocoloLector::TramaAbierto() : ProtocoloLector::TramaFallo(abierto.Motivo());
            break;
        }
        case Clase::Cerrar:
            cerrar();
            break;
        case Clase::Soltar:
            abiertas.erase(peticion->cursor);
            break;
        case Clase::Consulta:
            if (antes)
                antes(peticion->consulta.tabla);
            respuesta = Consultar(fichero ? &fichero->Lector() : nullptr, *peticion, abiertas);
            break;
        case Clase::Siguiente: {
            const auto abierta = abiertas.find(peticion->cursor);
            if (abierta == abiertas.end()) {
                respuesta = ProtocoloLector::TramaFallo(QStringLiteral("la consulta ya no está abierta"));
                break;
            }
            ConsultaAbierta &consulta = abierta->second;
            bool acaba = false;
            if (consulta.adelantada) {
                respuesta = *std::exchange(consulta.adelantada, std::nullopt);
                acaba = consulta.adelantadaAcaba;
            } else {
                if (antes)
                    antes(QStringLiteral("siguiente ") + consulta.tabla);
                respuesta = SiguienteRespuesta(consulta, acaba);
            }
            if (acaba)
                abiertas.erase(abierta);
            break;
        }
        }
        // An answer read from a file changed since it was opened may mix two files:
        // it says so instead. The opening has said so itself.
        if (!respuesta.isEmpty() && peticion->clase != Clase::Abrir && fichero && fichero->Cambiado())
            respuesta = ProtocoloLector::TramaFallo(MotivoFicheroCambiado());
        if (!respuesta.isEmpty() && ventana.Enviar(respuesta, std::nullopt))
            return 1;
        if (!respuesta.isEmpty() && fichero)
            fichero->OlvidarPaginas();
        // A query with rows still to come has its next answer read while the window takes
        // in this one.
        if (peticion->clase == Clase::Consulta || peticion->clase == Clase::Siguiente) {
            if (const auto abierta = abiertas.find(peticion->cursor); abierta != abiertas.end()) {
                ConsultaAbierta &consulta = abierta->second;
                if (antes)
                    antes(QStringLiteral("siguiente ") + consulta.tabla);
                consulta.adelantada = SiguienteRespuesta(consulta, consulta.adelantadaAcaba);
                fichero->OlvidarPaginas();
            }
        }
        // Between the queries of a connection the heap is kept: handing it back after
        // each answer made every batch fault its pages in afresh.
        if (peticion->clase == Clase::Cerrar)
            recortar = true;
        else if (peticion->clase == Clase::Abrir)
            recortar = false;
    }
    return 0;
}
