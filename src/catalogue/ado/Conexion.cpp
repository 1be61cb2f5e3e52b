/*
 * Runs a connection's life: a text is set, Open parses it and asks the source for the file, and
 * AbrirConsulta passes queries to the open reader. The source is made by the factory on first need
 * and kept across Close, while lector_ lasts for one opening. Failures are recorded in a list
 * shared with the row sets. Abandonar may come from another thread, so it works through the two
 * atomics alone.
 */
#include "Conexion.h"

#include "CadenaConexion.h"
#include "VersionLandlock.h"
#include "Diagnostico.h"
#include "FuenteProceso.h"
#include "LimitesLector.h"
#include "RutaLector.h"

#include <algorithm>

FabricaFuente LectorEn(const QString &programa)
{
    // How the readers confine themselves on this kernel (lector/Confinamiento.h): said once.
    static const int landlock = [] {
        const int version = VersionLandlock();
        if (version < 1)
            qCWarning(lcCatalogo) << "El núcleo no tiene Landlock: el lector se confina solo con seccomp y límites";
        else
            qCDebug(lcCatalogo).noquote()
                << QStringLiteral("El lector se confina con seccomp, límites y Landlock (ABI %1)").arg(version);
        return version;
    }();
    static_cast<void>(landlock);
    // The path is captured by copy, so the factory may outlive the argument; each call makes a
    // separate source.
    return [programa] { return std::unique_ptr<FuenteCatalogo>(std::make_unique<FuenteProceso>(programa)); };
}

FabricaFuente LectorDelPrograma()
{
    return LectorEn(RutaLector());
}

PlazoLectura PlazoDeLectura()
{
    std::chrono::milliseconds largo = LimiteTiempoLectura;
#ifdef PRECIOS_PLAZO_DE_PRUEBA
    bool numero = false;
    const qlonglong prueba = qEnvironmentVariable("PRECIOS_PRUEBA_PLAZO").toLongLong(&numero);
    // The test value can shorten the limit but not lengthen it; text that is no number, zero and
    // negatives leave it as it was.
    if (numero && prueba > 0)
        largo = std::min(largo, std::chrono::milliseconds(prueba));
#endif
    // The steady clock keeps the deadline unmoved when the system's date is changed.
    return {std::chrono::steady_clock::now() + largo, largo};
}

Conexion::Conexion(FabricaFuente fabrica) : fabrica_(std::move(fabrica)) {}

// The file goes before the source that opened it.
Conexion::~Conexion()
{
    lector_.reset();
    fuente_.reset();
}

void Conexion::EstablecerConnectionString(const QString &texto)
{
    // As ADO, the text of an open connection stays as it is.
    if (EstaAbierta()) {
        AvisarCatalogo(QStringLiteral("No se cambia la cadena de una conexión abierta"));
        return;
    }
    texto_ = texto;
}

QString Conexion::ConnectionString() const
{
    return texto_;
}

FuenteCatalogo &Conexion::Fuente()
{
    if (!fuente_) {
        fuente_ = fabrica_();
        fuente_->Limitar(plazo_);
        // The pointer is published before abandonada_ is read, while Abandonar sets the flag
        // before it reads the pointer. Whichever way the threads interleave, at least one side
        // sees the other, so the source is told; swapping either pair could lose the call. Both
        // may tell it, so the source's Abandonar can run twice.
        fuenteHecha_ = fuente_.get();
        if (abandonada_)
            fuente_->Abandonar();
    }
    return *fuente_;
}

void Conexion::Abandonar()
{
    abandonada_ = true;
    if (FuenteCatalogo *fuente = fuenteHecha_)
        fuente->Abandonar();
}

void Conexion::Limitar(std::optional<PlazoLectura> plazo)
{
    // Kept even when there is no source yet: Fuente hands it over on making one.
    plazo_ = plazo;
    if (fuente_)
        fuente_->Limitar(plazo);
}

Esperado<void> Conexion::DentroDelPlazo() const
{
    // With no source, no step has run that a deadline could have cut.
    if (!fuente_)
        return {};
    return fuente_->DentroDelPlazo();
}

bool Conexion::Open()
{
    if (EstaAbierta()) {
        AvisarCatalogo(QStringLiteral("La conexión ya está abierta"));
        Registrar(QStringLiteral("la conexión ya está abierta"));
        return false;
    }
    lector_.reset(); // a file whose reader was lost
    errores_->clear();
    // Set ahead of the steps that can fail, so that every early return below leaves it true.
    aperturaFallida_ = true; // until it opens
    const auto cadena = AnalizarCadenaConexion(texto_);
    if (!cadena) {
        // Registered first, because the warning takes its reason from Errors().first(), which
        // needs a non-empty list.
        Registrar(MotivoAcotado(cadena.Motivo()));
        AvisarCatalogo(QStringLiteral("No se puede abrir la conexión: ") + Errors().first());
        return false;
    }
    auto lector = Fuente().AbrirFichero(cadena->origenDatos);
    if (!lector) {
        Registrar(MotivoAcotado(lector.Motivo()));
        AvisarCatalogo(QStringLiteral("No se puede abrir la conexión: ") + Errors().first());
        return false;
    }
    lector_ = std::move(*lector);
    aperturaFallida_ = false;
    return true;
}

bool Conexion::Close()
{
    // Read before the reset, which would make it false. A reader already lost counts as not open,
    // but its object is released all the same.
    const bool abierta = EstaAbierta();
    lector_.reset();
    return abierta;
}

bool Conexion::EstaAbierta() const
{
    // Holding a reader is not enough: it can stop being open by itself, and lector_ then stays set
    // until the next Open or Close.
    return lector_ && lector_->Abierto();
}

Esperado<std::unique_ptr<CursorCatalogo>> Conexion::AbrirConsulta(const Consulta &consulta)
{
    if (!EstaAbierta())
        return Fallo{QStringLiteral("la conexión no está abierta")};
    return lector_->Abrir(consulta);
}
