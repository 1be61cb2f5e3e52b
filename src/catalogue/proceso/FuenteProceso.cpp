#include "FuenteProceso.h"
#include "FuenteSobreCanal.h"

#include "ErrorSistema.h"
#include "LimitesLector.h"
#include "ProcesoLector.h"
#include "ProtocoloLector.h"
#include "RutaBytes.h"

#include <QLocale>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using Reloj = Canal::Reloj;
using ProtocoloLector::Respuesta;

Fallo SinLector()
{
    return Fallo{QStringLiteral("la conexión no está abierta")};
}

// The catalogue opened for the reader: read-only, never as a terminal, and without
// waiting on a FIFO put in its place; a regular file of a Jet file's size, or the reason.
Esperado<Descriptor> AbrirCatalogo(const QString &fichero)
{
    const QByteArray nombre = BytesDeRuta(fichero);
    Descriptor descriptor(open(nombre.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!descriptor)
        return Fallo{MotivoFicheroInaccesible(fichero, errno, false)};
    struct stat atributos
    {};
    if (fstat(descriptor.Numero(), &atributos) != 0)
        return Fallo{MotivoFicheroInaccesible(fichero, errno, true)};
    if (!S_ISREG(atributos.st_mode))
        return Fallo{MotivoNoEsFichero(fichero, S_ISDIR(atributos.st_mode))};
    if (std::uint64_t(atributos.st_size) > MaximoFicheroJet)
        return Fallo{MotivoFicheroDemasiadoGrande(fichero)};
    return descriptor;
}

} // namespace

// The reader process and what the window has asked of it: one request, then its answer,
// before the next request goes.
class SesionLector
{
public:
    explicit SesionLector(QString programa) : programa_(std::move(programa)) {}
    // A reader there already, with no program to start another when it is lost.
    explicit SesionLector(std::unique_ptr<ProcesoLector> proceso) : sobreCanal_(true), proceso_(std::move(proceso)) {}

    // A reader now, when there is none; one that cannot start is started again, and its
    // failure reported, by the opening.
    void Iniciar()
    {
        if (proceso_ || sobreCanal_)
            return;
        if (auto iniciado = ProcesoLector::Iniciar(programa_)) {
            proceso_ = std::move(*iniciado);
            Vigilar();
        }
    }
    // From another thread: kills the reader there is and any started from now on, so that
    // what waits on one fails at once.
    void Abandonar();
    Esperado<std::uint64_t> Abrir(const QString &fichero);
    void Cerrar(std::uint64_t fichero);
    bool Abierto(std::uint64_t fichero) const { return proceso_ && fichero != 0 && fichero == fichero_; }
    void Limitar(std::optional<PlazoLectura> plazo)
    {
        plazo_ = plazo;
        vencido_.reset();
    }
    Esperado<void> DentroDelPlazo() const
    {
        if (vencido_)
            return *vencido_;
        return {};
    }
    // The end of a request's wait from now: its own limit, or the deadline when sooner.
    Reloj::time_point Limite() const;

    // A query's first answer: its columns and first rows.
    struct Primeras
    {
        std::uint32_t cursor = 0;
        std::vector<ColumnaResultado> columnas;
        LoteFilas filas;
    };
    Esperado<Primeras> Consultar(std::uint64_t fichero, const Consulta &consulta, Reloj::time_point plazo);
    // The next answer's rows, in place of what `filas` held.
    Esperado<void> Siguiente(std::uint64_t fichero, std::uint32_t cursor, std::size_t ancho, LoteFilas &filas,
                             Reloj::time_point plazo);
    void Soltar(std::uint64_t fichero, std::uint32_t cursor);

private:
    Esperado<Respuesta> Recibir(Reloj::time_point plazo, std::size_t ancho);
    Esperado<Respuesta> Intercambiar(const QByteArray &peticion, Reloj::time_point plazo, std::size_t ancho,
                                     int descriptor = -1);
    // Sends a request that has no answer.
    void Avisar(const QByteArray &peticion);
    // The reader failed that way: it is ended, and its file with it.
    Fallo Perder(Canal::Falla falla);
    bool Vencido() const { return plazo_ && Reloj::now() >= plazo_->fin; }
    // The deadline has cut a step: why, as every later step gives it.
    Fallo Vencer();
    // Where Abandonar reaches the reader just started.
    void Vigilar();
    bool Abandonada()
    {
        const std::lock_guard cierre(abandono_);
        return abandonada_;
    }

    QString programa_;
    const bool sobreCanal_ = false;          // a reader over a given channel: the only one there is
    std::unique_ptr<ProcesoLector> proceso_; // none yet, or lost
    std::uint64_t fichero_ = 0;              // the file open now, by number; 0 for none
    std::uint64_t ultimoFichero_ = 0;
    std::uint32_t ultimoCursor_ = 0;
    std::optional<PlazoLectura> plazo_;
    std::optional<Fallo> vencido_; // why the deadline cut a step, once it has
    // Shared with Abandonar's thread: the last reader started, by a pidfd, which names that
    // process alone even once it is reaped and its number reused.
    std::mutex abandono_;
    Descriptor vigilado_;
    bool abandonada_ = false;
};

void SesionLector::Vigilar()
{
    const std::lock_guard cierre(abandono_);
    // Kernels without pidfds have no such name: there a reader is left to its limits.
    vigilado_ = Descriptor(int(syscall(SYS_pidfd_open, proceso_->Pid(), 0)));
    if (abandonada_ && vigilado_)
        syscall(SYS_pidfd_send_signal, vigilado_.Numero(), SIGKILL, nullptr, 0);
}

void SesionLector::Abandonar()
{
    const std::lock_guard cierre(abandono_);
    abandonada_ = true;
    if (vigilado_)
        syscall(SYS_pidfd_send_signal, vigilado_.Numero(), SIGKILL, nullptr, 0);
}

Fallo SesionLector::Perder(Canal::Falla falla)
{
    QString motivo = proceso_->Abandonar(falla);
    proceso_.reset();
    fichero_ = 0;
    // A wait the deadline ended was no fault of that request's.
    if (falla == Canal::Falla::Tiempo && Vencido())
        return Vencer();
    return Fallo{motivo};
}

Fallo SesionLector::Vencer()
{
    if (!vencido_) {
        const auto segundos = std::chrono::duration_cast<std::chrono::seconds>(plazo_->largo).count();
        vencido_ =
            Fallo{QStringLiteral("la lectura no terminó en %1 s").arg(QLocale::c().toString(qlonglong(segundos)))};
    }
    return *vencido_;
}

Reloj::time_point SesionLector::Limite() const
{
    const auto propio = Reloj::now() + LimiteTiempoLector;
    return plazo_ ? std::min(propio, plazo_->fin) : propio;
}

Esperado<Respuesta> SesionLector::Recibir(Reloj::time_point plazo, std::size_t ancho)
{
    QByteArray carga;
    if (const auto falla = proceso_->Canal().Recibir(carga, ProtocoloLector::MaximoCarga, plazo))
        return Perder(*falla);
    auto respuesta = ProtocoloLector::LeerRespuesta(carga, ancho);
    if (!respuesta)
        return Perder(Canal::Falla::Ilegible);
    return std::move(*respuesta);
}

Esperado<Respuesta> SesionLector::Intercambiar(const QByteArray &peticion, Reloj::time_point plazo, std::size_t ancho,
                                               int descriptor)
{
    if (const auto falla = proceso_->Canal().Enviar(peticion, plazo, descriptor))
        return Perder(*falla);
    return Recibir(plazo, ancho);
}

void SesionLector::Avisar(const QByteArray &peticion)
{
    if (!proceso_)
        return;
    if (const auto falla = proceso_->Canal().Enviar(peticion, Limite()))
        Perder(*falla);
}

Esperado<std::uint64_t> SesionLector::Abrir(const QString &fichero)
{
    fichero_ = 0;
    // Past the deadline no reader is started, and the one there is goes at once.
    if (Vencido())
        return proceso_ ? Perder(Canal::Falla::Tiempo) : Vencer();
    // Opened here and handed over: the reader, confined from its start, can open nothing.
    auto descriptor = AbrirCatalogo(fichero);
    if (!descriptor)
        return Fallo{descriptor.Motivo()};
    if (!proceso_) {
        if (sobreCanal_)
            return Fallo{QStringLiteral("el lector se perdió")};
        if (Abandonada())
            return Fallo{QStringLiteral("la lectura se abandonó")};
        auto iniciado = ProcesoLector::Iniciar(programa_);
        if (!iniciado)
            return Fallo{iniciado.Motivo()};
        proceso_ = std::move(*iniciado);
        Vigilar();
    }
    auto respuesta = Intercambiar(ProtocoloLector::TramaAbrir(fichero), Limite(), 0, descriptor->Numero());
    if (!respuesta)
        return Fallo{respuesta.Motivo()};
    switch (respuesta->clase) {
    case Respuesta::Clase::Abierto:
        fichero_ = ++ultimoFichero_;
        return fichero_;
    case Respuesta::Clase::Fallo:
        return Fallo{respuesta->motivo};
    default:
        return Perder(Canal::Falla::Ilegible);
    }
}

void SesionLector::Cerrar(std::uint64_t fichero)
{
    if (!Abierto(fichero))
        return;
    fichero_ = 0;
    Avisar(ProtocoloLector::TramaCerrar());
}

Esperado<SesionLector::Primeras> SesionLector::Consultar(std::uint64_t fichero, const Consulta &consulta,
                                                         Reloj::time_point plazo)
{
    if (!Abierto(fichero))
        return SinLector();
    const std::uint32_t cursor = ++ultimoCursor_;
    auto respuesta = Intercambiar(ProtocoloLector::TramaConsulta(consulta, cursor), plazo, 0);
    if (!respuesta)
        return Fallo{respuesta.Motivo()};
    switch (respuesta->clase) {
    case Respuesta::Clase::Resultado:
        return Primeras{cursor, std::move(respuesta->columnas), std::move(respuesta->lote)};
    case Respuesta::Clase::Fallo:
        return Fallo{respuesta->motivo};
    default:
        return Perder(Canal::Falla::Ilegible);
    }
}

Esperado<void> SesionLector::Siguiente(std::uint64_t fichero, std::uint32_t cursor, std::size_t ancho, LoteFilas &filas,
                                       Reloj::time_point plazo)
{
    if (!Abierto(fichero))
        return SinLector();
    auto respuesta = Intercambiar(ProtocoloLector::TramaSiguiente(cursor), plazo, ancho);
    if (!respuesta)
        return Fallo{respuesta.Motivo()};
    switch (respuesta->clase) {
    case Respuesta::Clase::Lote:
        filas = std::move(respuesta->lote);
        return {};
    case Respuesta::Clase::Fallo:
        return Fallo{respuesta->motivo};
    default:
        return Perder(Canal::Falla::Ilegible);
    }
}

void SesionLector::Soltar(std::uint64_t fichero, std::uint32_t cursor)
{
    // No answer to wait for.
    if (Abierto(fichero))
        Avisar(ProtocoloLector::TramaSoltar(cursor));
}

namespace {

// A query's rows as the reader sends them, batch by batch. Its time runs from its opening
// to its last row.
class CursorRemoto final : public CursorCatalogo
{
public:
    CursorRemoto(std::shared_ptr<SesionLector> sesion, std::uint64_t fichero, SesionLector::Primeras primeras,
                 Reloj::time_point plazo)
        : sesion_(std::move(sesion)),
          fichero_(fichero),
          cursor_(primeras.cursor),
          columnas_(std::move(primeras.columnas)),
          pendiente_(std::move(primeras.filas)),
          plazo_(plazo)
    {}
    ~CursorRemoto() override
    {
        if (!pendiente_.fin && !fallido_)
            sesion_->Soltar(fichero_, cursor_);
    }

    const std::vector<ColumnaResultado> &Columnas() const override { return columnas_; }
    bool Abierto() const override { return sesion_->Abierto(fichero_); }

    Esperado<void> Leer(std::size_t filas, LoteFilas &lote) override
    {
        lote.Vaciar();
        if (fallido_)
            return Fallo{motivo_};
        if (desde_ == pendiente_.Filas() && !pendiente_.fin) {
            desde_ = 0;
            if (auto recibido = sesion_->Siguiente(fichero_, cursor_, columnas_.size(), pendiente_, plazo_);
                !recibido) {
                fallido_ = true;
                motivo_ = recibido.Motivo();
                return Fallo{motivo_};
            }
        }
        // The whole batch when it fits, as it does for a row set.
        const std::size_t ancho = columnas_.size();
        const std::size_t n = std::min(filas, pendiente_.Filas() - desde_);
        if (desde_ == 0 && n == pendiente_.Filas()) {
            lote = std::move(pendiente_);
            pendiente_.Vaciar();
            pendiente_.fin = lote.fin;
            return {};
        }
        const auto valores = pendiente_.valores.begin() + std::ptrdiff_t(desde_ * ancho);
        lote.valores.assign(std::make_move_iterator(valores),
                            std::make_move_iterator(valores + std::ptrdiff_t(n * ancho)));
        const auto posiciones = pendiente_.posiciones.begin() + std::ptrdiff_t(desde_);
        lote.posiciones.assign(posiciones, posiciones + std::ptrdiff_t(n));
        desde_ += n;
        lote.fin = pendiente_.fin && desde_ == pendiente_.Filas();
        return {};
    }

private:
    std::shared_ptr<SesionLector> sesion_;
    std::uint64_t fichero_;
    std::uint32_t cursor_;
    std::vector<ColumnaResultado> columnas_;
    LoteFilas pendiente_; // received, not yet given; its fin: the reader sent the last batch
    std::size_t desde_ = 0;
    bool fallido_ = false;
    QString motivo_;
    Reloj::time_point plazo_;
};

// The open file: closed in the reader when it goes.
class CatalogoRemoto final : public CatalogoAbierto
{
public:
    CatalogoRemoto(std::shared_ptr<SesionLector> sesion, std::uint64_t fichero)
        : sesion_(std::move(sesion)),
          fichero_(fichero)
    {}
    ~CatalogoRemoto() override { sesion_->Cerrar(fichero_); }

    bool Abierto() const override { return sesion_->Abierto(fichero_); }

    Esperado<std::unique_ptr<CursorCatalogo>> Abrir(const Consulta &consulta) override
    {
        const auto plazo = sesion_->Limite();
        auto primeras = sesion_->Consultar(fichero_, consulta, plazo);
        if (!primeras)
            return Fallo{primeras.Motivo()};
        return std::unique_ptr<CursorCatalogo>(
            std::make_unique<CursorRemoto>(sesion_, fichero_, std::move(*primeras), plazo));
    }

private:
    std::shared_ptr<SesionLector> sesion_;
    std::uint64_t fichero_;
};

} // namespace

FuenteProceso::FuenteProceso(QString programa) : sesion_(std::make_shared<SesionLector>(std::move(programa))) {}

FuenteProceso::FuenteProceso(std::shared_ptr<SesionLector> sesion) : sesion_(std::move(sesion)) {}

FuenteProceso::~FuenteProceso() = default;

std::unique_ptr<FuenteCatalogo> FuenteSobreCanal(Descriptor extremo)
{
    auto sesion = std::make_shared<SesionLector>(ProcesoLector::SobreCanal(std::move(extremo)));
    return std::unique_ptr<FuenteCatalogo>(new FuenteProceso(std::move(sesion)));
}

void FuenteProceso::Iniciar()
{
    sesion_->Iniciar();
}

Esperado<std::unique_ptr<CatalogoAbierto>> FuenteProceso::AbrirFichero(const QString &fichero)
{
    auto abierto = sesion_->Abrir(fichero);
    if (!abierto)
        return Fallo{abierto.Motivo()};
    return std::unique_ptr<CatalogoAbierto>(std::make_unique<CatalogoRemoto>(sesion_, *abierto));
}

void FuenteProceso::Limitar(std::optional<PlazoLectura> plazo)
{
    sesion_->Limitar(plazo);
}

Esperado<void> FuenteProceso::DentroDelPlazo() const
{
    return sesion_->DentroDelPlazo();
}

void FuenteProceso::Abandonar()
{
    sesion_->Abandonar();
}
