#include "ServidorLector.h"

#include "LimitesLector.h"
#include "Canal.h"
#include "ErrorSistema.h"
#include "Confinamiento.h"
#include "EstadoFichero.h"
#include "ProtocoloLector.h"
#include "RutaBytes.h"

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

// No Jet file is larger: its pages are numbered within 2 GiB.
constexpr std::uint64_t MaximoFicheroJet = std::uint64_t(1) << 31;

// Before libmdb touches anything: its runaway allocations must meet the limit here, not
// the machine's memory. Only the soft limit, until the confinement sets both with room
// for the file's image. A sanitizer build gets its limit from the window instead (as
// ASAN_OPTIONS), since its shadow memory alone exceeds any address-space limit.
void AplicarLimites()
{
    if constexpr (!LectorConSanitizador) {
        rlimit limite{};
        getrlimit(RLIMIT_AS, &limite);
        limite.rlim_cur = std::min(limite.rlim_max, rlim_t(LimiteMemoriaLector));
        setrlimit(RLIMIT_AS, &limite);
    }
    // A fresh process answers each connection: big results grow in the heap, in large
    // steps, rather than through a fresh mapping (and fresh page faults) per doubling.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    // Our own containers report exhaustion by this exit code; libmdb's g_malloc aborts.
    std::set_new_handler([] { _exit(CodigoSinMemoriaLector); });
    // A reader stuck in a loop must not outlive a window that died (the window starts
    // its readers from the thread that uses the connection, which outlives them). A
    // window that died before this was asked is no longer the parent.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    const QByteArray padre = qgetenv("PRECIOS_PADRE");
    if (!padre.isEmpty() && padre != QByteArray::number(qint64(getppid())))
        _exit(1);
}

// The one file this reader opens in its life: a confined reader cannot open another.
// It is mapped in memory, which libmdb then reads as its whole input; its reader is kept
// through Close for the next Open of the same file (the window closes its connection
// after the lists and opens it again for the programs, and reading libmdb's catalogue
// again is most of an Open), while the file is as it was when it was opened. The
// mapping goes after the reader that reads it.
class FicheroDelLector
{
public:
    FicheroDelLector() = default;
    ~FicheroDelLector()
    {
        guardado.reset();
        if (datos_ != MAP_FAILED)
            munmap(datos_, tam_);
    }
    FicheroDelLector(const FicheroDelLector &) = delete;
    FicheroDelLector &operator=(const FicheroDelLector &) = delete;

    Esperado<std::unique_ptr<CatalogoAbierto>> Abrir(const AbrirFicheroLector &abrir, const QString &fichero);

    std::unique_ptr<CatalogoAbierto> guardado;
    bool Guardable() const { return bool(estado_); }
    // The pages of the image read so far leave the reader's memory; the next read of any
    // of them maps it again from the system's cache of the file. After each answer and
    // every few pieces of one, so that the reader holds little more of the file than a
    // few pieces read.
    void OlvidarPaginas() const
    {
        if (datos_ != MAP_FAILED)
            madvise(datos_, tam_, MADV_DONTNEED);
    }
    // The file open is no longer what it was when it was opened: rewritten, cut or
    // touched since, and what is read of it now may be another file's. Its descriptor
    // is held, so a file put in its place is not this one: the window tells that by
    // the path.
    bool Cambiado() const { return abierto_ && !(EstadoDe(descriptor_.Numero()) == abierto_); }

private:
    bool usado_ = false;
    QString fichero_;
    Descriptor descriptor_;
    void *datos_ = MAP_FAILED;
    std::size_t tam_ = 0;
    std::optional<EstadoFichero> estado_;  // at its opening, when that state vouches for it
    std::optional<EstadoFichero> abierto_; // at its opening
};

Esperado<std::unique_ptr<CatalogoAbierto>> FicheroDelLector::Abrir(const AbrirFicheroLector &abrir,
                                                                   const QString &fichero)
{
    if (usado_) {
        if (guardado && fichero == fichero_ && estado_ && EstadoDe(descriptor_.Numero()) == estado_)
            return std::move(guardado);
        guardado.reset();
        if (fichero == fichero_ && Cambiado())
            return Fallo{MotivoFicheroCambiado()};
        return Fallo{QStringLiteral("este lector ya abrió un fichero; «%1» necesita otro").arg(fichero)};
    }
    usado_ = true;
    fichero_ = fichero;
    // Not blocking, so that a FIFO put in the file's place does not hold the reader.
    const QByteArray nombre = BytesDeRuta(fichero);
    struct stat atributos
    {};
    if (stat(nombre.constData(), &atributos) != 0)
        return Fallo{MotivoFicheroInaccesible(fichero, errno, true)};
    descriptor_ = Descriptor(open(nombre.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!descriptor_)
        return Fallo{MotivoFicheroInaccesible(fichero, errno, false)};
    const auto estado = EstadoDe(descriptor_.Numero());
    if (!estado) {
        const bool carpeta = fstat(descriptor_.Numero(), &atributos) == 0 && S_ISDIR(atributos.st_mode);
        return Fallo{MotivoNoEsFichero(fichero, carpeta)};
    }
    // Before it counts in the address space or a page of it is mapped.
    if (std::uint64_t(estado->tam) > MaximoFicheroJet)
        return Fallo{MotivoFicheroDemasiadoGrande(fichero)};
    abierto_ = estado;
    // Before a byte of it is read. Its image then counts in the address space.
    tam_ = std::size_t(estado->tam);
    if (auto confinado = ConfinarLector(tam_, CanalDelLector); !confinado)
        return Fallo{confinado.Motivo()};
    if (tam_ > 0) {
        datos_ = mmap(nullptr, tam_, PROT_READ, MAP_PRIVATE, descriptor_.Numero(), 0);
        if (datos_ == MAP_FAILED)
            return Fallo{QStringLiteral("no se puede leer «%1»: %2").arg(fichero, TextoErrorSistema(errno))};
    }
    auto lector =
        abrir(QByteArrayView(static_cast<const char *>(datos_ == MAP_FAILED ? nullptr : datos_), qsizetype(tam_)),
              fichero);
    // Whatever libmdb made of a file that changed meanwhile, its reason is that.
    if (Cambiado())
        return Fallo{MotivoFicheroCambiado()};
    // Kept later only when the file was the same before the opening as after it.
    if (lector && CambiadoAntesDeAhora(*estado))
        estado_ = estado;
    return lector;
}

// The queries open on the file: each with its rows read and not yet sent, and its table
// for the faulty reader's hook.
struct ConsultaAbierta
{
    std::unique_ptr<CursorCatalogo> cursor;
    LoteFilas lote;
    std::size_t desde = 0; // the next row of lote to send
    QString tabla;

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
    ConsultaAbierta abierta{std::move(*cursor), {}, 0, peticion.consulta.tabla};
    auto respuesta = Responder(abierta, true);
    if (!respuesta)
        return ProtocoloLector::TramaFallo(respuesta.Motivo());
    if (!abierta.Terminada())
        abiertas[peticion.cursor] = std::move(abierta);
    return std::move(*respuesta);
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

    // The open file and its open queries: the queries go before the file they read.
    FicheroDelLector fichero;
    std::unique_ptr<CatalogoAbierto> lector;
    Abiertas abiertas;
    const auto cerrar = [&] {
        abiertas.clear();
        if (lector && fichero.Guardable())
            fichero.guardado = std::move(lector);
        lector.reset();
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
        if (const auto falla = ventana.Recibir(carga, ProtocoloLector::MaximoCarga, std::nullopt))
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
            auto abierto = fichero.Abrir(abrir, peticion->fichero);
            if (abierto)
                lector = std::move(*abierto);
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
            respuesta = Consultar(lector.get(), *peticion, abiertas);
            break;
        case Clase::Siguiente: {
            const auto abierta = abiertas.find(peticion->cursor);
            if (abierta == abiertas.end()) {
                respuesta = ProtocoloLector::TramaFallo(QStringLiteral("la consulta ya no está abierta"));
                break;
            }
            if (antes)
                antes(QStringLiteral("siguiente ") + abierta->second.tabla);
            auto siguiente = Responder(abierta->second, false);
            respuesta = siguiente ? std::move(*siguiente) : ProtocoloLector::TramaFallo(siguiente.Motivo());
            if (!siguiente || abierta->second.Terminada())
                abiertas.erase(abierta);
            break;
        }
        }
        // An answer read from a file changed since it was opened may mix two files:
        // it says so instead. The opening has said so itself.
        if (!respuesta.isEmpty() && peticion->clase != Clase::Abrir && fichero.Cambiado())
            respuesta = ProtocoloLector::TramaFallo(MotivoFicheroCambiado());
        if (!respuesta.isEmpty() && ventana.Enviar(respuesta, std::nullopt))
            return 1;
        if (!respuesta.isEmpty())
            fichero.OlvidarPaginas();
        // Between the queries of a connection the heap is kept: handing it back after
        // each answer made every batch fault its pages in afresh.
        if (peticion->clase == Clase::Cerrar)
            recortar = true;
        else if (peticion->clase == Clase::Abrir)
            recortar = false;
    }
    return 0;
}
