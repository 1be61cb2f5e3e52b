#include "FuenteProceso.h"
#include "FuenteSobreCanal.h"

#include "EstadoFichero.h"
#include "LimitesLector.h"
#include "ProcesoLector.h"
#include "ProtocoloLector.h"

#include <QLocale>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace {

using Reloj = Canal::Reloj;
using ProtocoloLector::Respuesta;

Fallo SinLector()
{
    return Fallo{QStringLiteral("la conexión no está abierta")};
}

} // namespace

// What a prepared reader was asked before any source took it: to open that file and run
// those queries, and prepare those, with cursors numbered from 1.
struct AperturaAdelantada
{
    QString fichero;
    std::optional<EstadoFichero> estado; // the file's, just before it was asked
    bool asentado = false;               // whether that state could vouch for a reuse
    std::vector<Consulta> consultas;
    std::vector<Consulta> preparadas;
};

// The reader process and what the window has asked of it. Answers come in the order of
// the requests, and every request but the queries sent ahead is answered before the next
// one goes; so the answers still in the channel are always those of the queries sent
// ahead, in order.
class SesionLector
{
public:
    explicit SesionLector(QString programa) : programa_(std::move(programa)) {}
    // A reader there already, with no program to start another when it is lost.
    explicit SesionLector(std::unique_ptr<ProcesoLector> proceso)
        : sobreCanal_(true), proceso_(std::move(proceso))
    {
    }

    Esperado<std::uint64_t> Abrir(const QString &fichero);
    void Cerrar(std::uint64_t fichero);
    bool Abierto(std::uint64_t fichero) const { return proceso_ && fichero != 0 && fichero == fichero_; }
    void Anticipar(std::vector<Consulta> consultas);
    void Preparar(std::vector<Consulta> consultas);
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

    // A query's first answer: its columns, whether rows follow it, and its rows still
    // to decode.
    struct Primeras
    {
        std::uint32_t cursor = 0;
        std::vector<ColumnaResultado> columnas;
        bool fin = false;
        ProtocoloLector::FilasCodificadas filas;
    };
    Esperado<Primeras> Consultar(std::uint64_t fichero, const Consulta &consulta, Reloj::time_point plazo);
    // The next answer's rows, to decode, and whether rows follow them.
    Esperado<void> Siguiente(std::uint64_t fichero, std::uint32_t cursor, std::size_t ancho,
                             ProtocoloLector::FilasCodificadas &filas, bool &fin, Reloj::time_point plazo);
    void Soltar(std::uint64_t fichero, std::uint32_t cursor);

    // The reader started ahead for that program, if it is still waiting, and what it was
    // asked to open.
    struct Preparado
    {
        std::unique_ptr<ProcesoLector> proceso;
        std::optional<AperturaAdelantada> apertura;
    };
    static Preparado TomarPreparado(const QString &programa);

private:
    struct Anticipada
    {
        Consulta consulta;
        std::uint32_t cursor = 0;
    };

    Esperado<Respuesta> Recibir(Reloj::time_point plazo, std::size_t ancho);
    Esperado<Respuesta> Intercambiar(const QByteArray &peticion, Reloj::time_point plazo, std::size_t ancho);
    // Takes in the answers of the queries sent ahead, letting them go.
    Esperado<void> Descartar();
    // One opening of the file, on the reader there is or a fresh one.
    // `reutilizado`: whether it went to a reader that had opened the file before.
    Esperado<std::uint64_t> AbrirEn(const QString &fichero, std::vector<Consulta> despues,
                                    const std::vector<Consulta> &preparar, bool &reutilizado);
    // Sends a request that has no answer.
    void Avisar(const QByteArray &peticion);
    // The reader failed that way: it is ended, and its file with it.
    Fallo Perder(Canal::Falla falla);
    bool Vencido() const { return plazo_ && Reloj::now() >= plazo_->fin; }
    // The deadline has cut a step: why, as every later step gives it.
    Fallo Vencer();

    QString programa_;
    const bool sobreCanal_ = false; // a reader over a given channel: the only one there is
    std::unique_ptr<ProcesoLector> proceso_; // none yet, or lost
    // A reader opens one file in its life (it confines itself once it has): whether it
    // was asked to, which, and the file's state then while that state vouches for it.
    bool usado_ = false;
    QString leido_;
    std::optional<EstadoFichero> estadoLeido_;
    std::uint64_t fichero_ = 0;              // the file open now, by number; 0 for none
    std::uint64_t ultimoFichero_ = 0;
    std::uint32_t ultimoCursor_ = 0;
    std::deque<Anticipada> enCamino_;  // sent, their answers still to take in
    std::vector<Consulta> porEnviar_;  // to go with the next opening
    std::vector<Consulta> porPreparar_; // to be prepared with the next opening
    std::optional<Canal::Falla> ultimaPerdida_; // how the last reader was lost
    std::optional<PlazoLectura> plazo_;
    std::optional<Fallo> vencido_; // why the deadline cut a step, once it has
};

namespace {

// One waits at a time: a program prepares one reader.
struct LectorPreparado
{
    QString programa;
    std::unique_ptr<ProcesoLector> proceso;
    std::optional<AperturaAdelantada> apertura;
};

LectorPreparado &Preparados()
{
    static LectorPreparado preparado;
    return preparado;
}

} // namespace

Fallo SesionLector::Perder(Canal::Falla falla)
{
    ultimaPerdida_ = falla;
    QString motivo = proceso_->Abandonar(falla);
    proceso_.reset();
    fichero_ = 0;
    enCamino_.clear();
    // A wait the deadline ended was no fault of that request's.
    if (falla == Canal::Falla::Tiempo && Vencido())
        return Vencer();
    return Fallo{motivo};
}

Fallo SesionLector::Vencer()
{
    if (!vencido_) {
        const auto segundos = std::chrono::duration_cast<std::chrono::seconds>(plazo_->largo).count();
        vencido_ = Fallo{QStringLiteral("la lectura no terminó en %1 s").arg(QLocale::c().toString(qlonglong(segundos)))};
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
    auto respuesta = ProtocoloLector::LeerRespuestaPorPartes(std::move(carga), ancho);
    if (!respuesta)
        return Perder(Canal::Falla::Ilegible);
    return std::move(*respuesta);
}

Esperado<Respuesta> SesionLector::Intercambiar(const QByteArray &peticion, Reloj::time_point plazo, std::size_t ancho)
{
    if (const auto falla = proceso_->Canal().Enviar(peticion, plazo))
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

Esperado<void> SesionLector::Descartar()
{
    while (!enCamino_.empty() && proceso_) {
        const Anticipada anticipada = enCamino_.front();
        // Its time counts from here: the reader had it while earlier answers were read.
        auto respuesta = Recibir(Limite(), 0);
        if (!respuesta)
            return Fallo{respuesta.Motivo()};
        enCamino_.pop_front();
        // A query with rows still to come stays open in the reader until let go.
        if (respuesta->clase == Respuesta::Clase::Resultado && !respuesta->lote.fin)
            Avisar(ProtocoloLector::TramaSoltar(anticipada.cursor));
    }
    return {};
}

SesionLector::Preparado SesionLector::TomarPreparado(const QString &programa)
{
    LectorPreparado &preparado = Preparados();
    if (preparado.programa != programa)
        return {};
    return {std::move(preparado.proceso), std::exchange(preparado.apertura, std::nullopt)};
}

Esperado<std::uint64_t> SesionLector::Abrir(const QString &fichero)
{
    std::vector<Consulta> despues = std::exchange(porEnviar_, {});
    const std::vector<Consulta> preparar = std::exchange(porPreparar_, {});
    if (proceso_ && !Descartar())
        proceso_.reset();
    // A reader kept from an earlier opening may have ended since, on what it was given to
    // prepare: that is no failure of this opening, which goes to a fresh reader. A reader
    // that ends on a file it had not opened before, or runs out of time, is one.
    bool reutilizado = false;
    ultimaPerdida_.reset();
    auto abierto = AbrirEn(fichero, despues, preparar, reutilizado);
    if (!abierto && reutilizado && !proceso_ && ultimaPerdida_ == Canal::Falla::Fin)
        abierto = AbrirEn(fichero, std::move(despues), preparar, reutilizado);
    return abierto;
}

Esperado<std::uint64_t> SesionLector::AbrirEn(const QString &fichero, std::vector<Consulta> despues,
                                             const std::vector<Consulta> &preparar, bool &reutilizado)
{
    fichero_ = 0;
    // Past the deadline no reader is started, and the one kept goes at once.
    if (Vencido())
        return proceso_ ? Perder(Canal::Falla::Tiempo) : Vencer();
    // The reader that read this file, still as it was then, reads it again; any other
    // file, or this one changed, is read by a fresh reader.
    const auto estado = EstadoDe(fichero);
    // Judged before the reader judges it: a file that has settled now has settled when the
    // reader looks, so this side never counts on a reuse the reader would refuse.
    bool asentado = estado && CambiadoAntesDeAhora(*estado);
    if (proceso_ && usado_ && !sobreCanal_ && !(fichero == leido_ && estado && estado == estadoLeido_)) {
        proceso_.reset();
        enCamino_.clear();
    }
    reutilizado = proceso_ && usado_ && !sobreCanal_;
    // A prepared reader asked ahead for exactly this opening, of the file as it is now:
    // its answers are already on their way.
    bool adelantada = false;
    if (!proceso_) {
        usado_ = false;
        if (sobreCanal_)
            return Fallo{QStringLiteral("el lector se perdió")};
        // The reader stays from one opening to the next; only a lost one is replaced.
        if (auto preparado = TomarPreparado(programa_); preparado.proceso) {
            const auto &apertura = preparado.apertura;
            // Only a state that could vouch for the file then says it is the same file now.
            adelantada = apertura && apertura->asentado && apertura->fichero == fichero && apertura->estado == estado
                         && apertura->consultas == despues && apertura->preparadas == preparar;
            // One asked for another opening has opened its one file: it is no use here.
            if (adelantada || !apertura) {
                proceso_ = std::move(preparado.proceso);
                if (adelantada)
                    asentado = apertura->asentado;
            }
        }
        if (!proceso_) {
            auto iniciado = ProcesoLector::Iniciar(programa_);
            if (!iniciado)
                return Fallo{iniciado.Motivo()};
            proceso_ = std::move(*iniciado);
        }
    }
    // One write: the reader finds the queries waiting once it has opened the file, and
    // those to prepare after them.
    QByteArray peticion = ProtocoloLector::TramaAbrir(fichero);
    std::uint32_t numeroAdelantado = 0; // the cursors asked ahead are numbered from 1
    for (Consulta &consulta : despues) {
        const std::uint32_t cursor = adelantada ? ++numeroAdelantado : ++ultimoCursor_;
        peticion += ProtocoloLector::TramaConsulta(consulta, cursor);
        enCamino_.push_back({std::move(consulta), cursor});
    }
    ultimoCursor_ = std::max(ultimoCursor_, numeroAdelantado);
    for (const Consulta &consulta : preparar)
        peticion += ProtocoloLector::TramaPreparar(consulta);
    usado_ = true;
    leido_ = fichero;
    estadoLeido_.reset();
    if (!adelantada) {
        if (const auto falla = proceso_->Canal().Enviar(peticion, Limite()))
            return Perder(*falla);
    }
    auto respuesta = Recibir(Limite(), 0);
    if (!respuesta)
        return Fallo{respuesta.Motivo()};
    switch (respuesta->clase) {
    case Respuesta::Clase::Abierto:
        // Reused later only when the file was the same before the opening as after it.
        if (asentado && EstadoDe(fichero) == estado)
            estadoLeido_ = estado;
        fichero_ = ++ultimoFichero_;
        return fichero_;
    case Respuesta::Clase::Fallo:
        // The queries are answered as failed; their answers are let go.
        if (!Descartar())
            proceso_.reset();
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
    if (Descartar())
        Avisar(ProtocoloLector::TramaCerrar());
}

void SesionLector::Anticipar(std::vector<Consulta> consultas)
{
    if (!proceso_ || fichero_ == 0) {
        porEnviar_ = std::move(consultas);
        return;
    }
    QByteArray peticion;
    std::deque<Anticipada> enviadas;
    for (Consulta &consulta : consultas) {
        const std::uint32_t cursor = ++ultimoCursor_;
        peticion += ProtocoloLector::TramaConsulta(consulta, cursor);
        enviadas.push_back({std::move(consulta), cursor});
    }
    if (const auto falla = proceso_->Canal().Enviar(peticion, Limite())) {
        Perder(*falla);
        return;
    }
    enCamino_.insert(enCamino_.end(), enviadas.begin(), enviadas.end());
}

void SesionLector::Preparar(std::vector<Consulta> consultas)
{
    if (!proceso_ || fichero_ == 0) {
        porPreparar_ = std::move(consultas);
        return;
    }
    QByteArray peticion;
    for (const Consulta &consulta : consultas)
        peticion += ProtocoloLector::TramaPreparar(consulta);
    if (!peticion.isEmpty())
        Avisar(peticion);
}

Esperado<SesionLector::Primeras> SesionLector::Consultar(std::uint64_t fichero, const Consulta &consulta,
                                                        Reloj::time_point plazo)
{
    if (!Abierto(fichero))
        return SinLector();
    std::optional<Respuesta> respuesta;
    std::uint32_t cursor = 0;
    if (!enCamino_.empty() && enCamino_.front().consulta == consulta) {
        cursor = enCamino_.front().cursor;
        auto recibida = Recibir(plazo, 0);
        if (!recibida)
            return Fallo{recibida.Motivo()};
        enCamino_.pop_front();
        respuesta = std::move(*recibida);
    } else {
        if (auto descartadas = Descartar(); !descartadas)
            return Fallo{descartadas.Motivo()};
        cursor = ++ultimoCursor_;
        auto recibida = Intercambiar(ProtocoloLector::TramaConsulta(consulta, cursor), plazo, 0);
        if (!recibida)
            return Fallo{recibida.Motivo()};
        respuesta = std::move(*recibida);
    }
    switch (respuesta->clase) {
    case Respuesta::Clase::Resultado:
        return Primeras{cursor, std::move(respuesta->columnas), respuesta->lote.fin, std::move(respuesta->resto)};
    case Respuesta::Clase::Fallo:
        return Fallo{respuesta->motivo};
    default:
        return Perder(Canal::Falla::Ilegible);
    }
}

Esperado<void> SesionLector::Siguiente(std::uint64_t fichero, std::uint32_t cursor, std::size_t ancho,
                                      ProtocoloLector::FilasCodificadas &filas, bool &fin, Reloj::time_point plazo)
{
    if (!Abierto(fichero))
        return SinLector();
    if (auto descartadas = Descartar(); !descartadas)
        return Fallo{descartadas.Motivo()};
    auto respuesta = Intercambiar(ProtocoloLector::TramaSiguiente(cursor), plazo, ancho);
    if (!respuesta)
        return Fallo{respuesta.Motivo()};
    switch (respuesta->clase) {
    case Respuesta::Clase::Lote:
        filas = std::move(respuesta->resto);
        fin = respuesta->lote.fin;
        return {};
    case Respuesta::Clase::Fallo:
        return Fallo{respuesta->motivo};
    default:
        return Perder(Canal::Falla::Ilegible);
    }
}

void SesionLector::Soltar(std::uint64_t fichero, std::uint32_t cursor)
{
    // No answer to wait for: the queries sent ahead stay, their answers still to come.
    if (Abierto(fichero))
        Avisar(ProtocoloLector::TramaSoltar(cursor));
}

namespace {

// A query's rows as the reader sends them, batch by batch, each batch decoded a piece at
// a time as its rows are read. Its time runs from its opening to its last row.
class CursorRemoto final : public CursorCatalogo
{
public:
    CursorRemoto(std::shared_ptr<SesionLector> sesion, std::uint64_t fichero, SesionLector::Primeras primeras,
                 Reloj::time_point plazo)
        : sesion_(std::move(sesion)), fichero_(fichero), cursor_(primeras.cursor),
          columnas_(std::move(primeras.columnas)), resto_(std::move(primeras.filas)), fin_(primeras.fin),
          plazo_(plazo)
    {
    }
    ~CursorRemoto() override
    {
        if (!fin_ && !fallido_)
            sesion_->Soltar(fichero_, cursor_);
    }

    const std::vector<ColumnaResultado> &Columnas() const override { return columnas_; }
    bool Abierto() const override { return sesion_->Abierto(fichero_); }

    Esperado<void> Leer(std::size_t filas, LoteFilas &lote) override
    {
        lote.Vaciar();
        if (fallido_)
            return Fallo{motivo_};
        if (desde_ >= pendiente_.Filas()) {
            if (resto_.filas == 0) {
                if (fin_) {
                    lote.fin = true;
                    return {};
                }
                if (auto recibido = sesion_->Siguiente(fichero_, cursor_, columnas_.size(), resto_, fin_, plazo_);
                    !recibido) {
                    fallido_ = true;
                    motivo_ = recibido.Motivo();
                    return Fallo{motivo_};
                }
            }
            pendiente_.Vaciar();
            desde_ = 0;
            ProtocoloLector::DecodificarFilas(resto_, FilasPorPieza, pendiente_);
        }
        Tomar(filas, lote);
        return {};
    }

private:
    // Rows decoded at a time: a few hundred kilobytes of values, whatever the batch.
    static constexpr std::size_t FilasPorPieza = 2048;

    // Up to `filas` of the rows decoded into `lote`: the whole piece when it fits.
    void Tomar(std::size_t filas, LoteFilas &lote)
    {
        const std::size_t ancho = columnas_.size();
        const std::size_t n = std::min(filas, pendiente_.Filas() - desde_);
        if (desde_ == 0 && n == pendiente_.Filas()) {
            std::swap(lote, pendiente_);
            pendiente_.Vaciar();
            desde_ = 0;
        } else {
            const auto valores = pendiente_.valores.begin() + std::ptrdiff_t(desde_ * ancho);
            lote.valores.assign(std::make_move_iterator(valores),
                                std::make_move_iterator(valores + std::ptrdiff_t(n * ancho)));
            const auto posiciones = pendiente_.posiciones.begin() + std::ptrdiff_t(desde_);
            lote.posiciones.assign(posiciones, posiciones + std::ptrdiff_t(n));
            desde_ += n;
        }
        lote.fin = fin_ && desde_ >= pendiente_.Filas() && resto_.filas == 0;
        lote.siguen = pendiente_.Filas() - desde_ + resto_.filas;
    }

    std::shared_ptr<SesionLector> sesion_;
    std::uint64_t fichero_;
    std::uint32_t cursor_;
    std::vector<ColumnaResultado> columnas_;
    ProtocoloLector::FilasCodificadas resto_; // received, not yet decoded
    LoteFilas pendiente_;                     // decoded, not yet given
    std::size_t desde_ = 0;
    bool fin_ = false; // the reader has sent the last batch
    bool fallido_ = false;
    QString motivo_;
    Reloj::time_point plazo_;
};

// The open file: closed in the reader when it goes.
class LectorRemoto final : public LectorCatalogo
{
public:
    LectorRemoto(std::shared_ptr<SesionLector> sesion, std::uint64_t fichero)
        : sesion_(std::move(sesion)), fichero_(fichero)
    {
    }
    ~LectorRemoto() override { sesion_->Cerrar(fichero_); }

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

void FuenteProceso::Preparar(const QString &programa)
{
    // One that cannot start is started again, and its failure reported, by the opening.
    auto iniciado = ProcesoLector::Iniciar(programa);
    LectorPreparado &preparado = Preparados();
    preparado.programa = programa;
    preparado.proceso = iniciado ? std::move(*iniciado) : nullptr;
    preparado.apertura.reset();
}

void FuenteProceso::PrepararApertura(const QString &programa, const QString &fichero,
                                     std::vector<Consulta> consultas, std::vector<Consulta> preparadas)
{
    Preparar(programa);
    LectorPreparado &preparado = Preparados();
    if (!preparado.proceso)
        return;
    AperturaAdelantada apertura{fichero, EstadoDe(fichero), false, std::move(consultas), std::move(preparadas)};
    // Judged before the reader judges it, as an opening does.
    apertura.asentado = apertura.estado && CambiadoAntesDeAhora(*apertura.estado);
    QByteArray peticion = ProtocoloLector::TramaAbrir(fichero);
    std::uint32_t cursor = 0;
    for (const Consulta &consulta : apertura.consultas)
        peticion += ProtocoloLector::TramaConsulta(consulta, ++cursor);
    for (const Consulta &consulta : apertura.preparadas)
        peticion += ProtocoloLector::TramaPreparar(consulta);
    // A reader that takes no request is no use to anyone: the opening starts another.
    if (preparado.proceso->Canal().Enviar(peticion, Reloj::now() + LimiteTiempoLector)) {
        preparado.proceso.reset();
        return;
    }
    preparado.apertura = std::move(apertura);
}

Esperado<std::unique_ptr<LectorCatalogo>> FuenteProceso::AbrirFichero(const QString &fichero)
{
    auto abierto = sesion_->Abrir(fichero);
    if (!abierto)
        return Fallo{abierto.Motivo()};
    return std::unique_ptr<LectorCatalogo>(std::make_unique<LectorRemoto>(sesion_, *abierto));
}

void FuenteProceso::Anticipar(std::vector<Consulta> consultas)
{
    sesion_->Anticipar(std::move(consultas));
}

void FuenteProceso::Preparar(std::vector<Consulta> consultas)
{
    sesion_->Preparar(std::move(consultas));
}

void FuenteProceso::Limitar(std::optional<PlazoLectura> plazo)
{
    sesion_->Limitar(plazo);
}

Esperado<void> FuenteProceso::DentroDelPlazo() const
{
    return sesion_->DentroDelPlazo();
}
