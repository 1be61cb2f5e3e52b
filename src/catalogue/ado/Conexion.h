#pragma once

#include "Consulta.h"
#include "AccesoCatalogo.h"
#include "Diagnostico.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// What a connection reads its files with, made at its first Open.
using FabricaFuente = std::function<std::unique_ptr<FuenteCatalogo>()>;

// The reader process of the program at that path.
FabricaFuente LectorEn(const QString &programa);
// The reader installed beside this program: what the window and the checker read with.
FabricaFuente LectorDelPrograma();
// The deadline of a whole check, or of one load of the window, starting now:
// LimiteTiempoLectura ahead. A test build takes a shorter one from PRECIOS_PRUEBA_PLAZO,
// in milliseconds, so that its tests of a reader that never finishes end soon.
PlazoLectura PlazoDeLectura();

// Stands in for ADODB.Connection: given its connection text once, then opened and
// closed any number of times. Open reads the file read-only through the connection's
// source, by default a reader process of its own, started at the first Open and kept
// through Close until the connection ends: each Open hands it the file as it is then.
// A reader that dies, overruns its time or memory, or answers garbage fails that step as
// an unreadable file would, and closes the connection with it: later queries fail until
// the next Open starts a fresh reader. Closing the connection ends its row sets: their
// reads fail from then on.
class Conexion
{
public:
    explicit Conexion(FabricaFuente fabrica = LectorDelPrograma());
    ~Conexion();
    Conexion(const Conexion &) = delete;
    Conexion &operator=(const Conexion &) = delete;

    // "Provider = microsoft.jet.OLEDB.4.0;Data Source=<path>"
    void EstablecerConnectionString(const QString &texto);
    QString ConnectionString() const;

    // Starts the connection's reader now, on this thread, rather than at the first Open.
    void IniciarLector() { Fuente().Iniciar(); }

    bool Open();  // false: wrong provider, no data source, or a file that cannot be read
    bool Close(); // false when it was not open
    bool EstaAbierta() const;

    // ADO's Errors: why the last step that failed on this connection or on a row set
    // opened on it failed, in Spanish; empty when none has failed since the last Open of
    // the connection or of a row set. The window never reads it; the checker reports it.
    const QStringList &Errors() const { return *errores_; }
    // From an Open that failed, and warned why, to the next Open: a query opened on the
    // connection meanwhile fails by that same cause, and is not warned of again.
    bool AperturaFallida() const { return aperturaFallida_; }

    // The deadline every step from now on must end by, beside its own limit, until
    // another is given; none: only that. The steps it cuts fail as a failed reader's do.
    void Limitar(std::optional<PlazoLectura> plazo);
    std::optional<PlazoLectura> Plazo() const { return plazo_; }
    // Whether the deadline has cut a step since it was given, and if it has, why.
    Esperado<void> DentroDelPlazo() const;

    // For a window closing while another thread reads through the connection, the one
    // call that thread may make meanwhile: the read under way and every later one fail at
    // once, its reader killed whatever it is doing.
    void Abandonar();

private:
    friend class Recordset;
    // A query on the open file.
    Esperado<std::unique_ptr<CursorCatalogo>> AbrirConsulta(const Consulta &consulta);
    FuenteCatalogo &Fuente();
    // A failed step's reason, in place of the ones before.
    void Registrar(const QString &motivo) { *errores_ = QStringList{motivo}; }

    QString texto_;
    FabricaFuente fabrica_;
    std::unique_ptr<FuenteCatalogo> fuente_; // from the first Open
    // What Abandonar reaches from another thread: the source once made, and whether it
    // was abandoned before it was.
    std::atomic<FuenteCatalogo *> fuenteHecha_{nullptr};
    std::atomic<bool> abandonada_{false};
    std::unique_ptr<CatalogoAbierto> lector_; // while open
    bool aperturaFallida_ = false;
    std::optional<PlazoLectura> plazo_;
    // Shared with the row sets opened on it, which may outlive it.
    std::shared_ptr<QStringList> errores_ = std::make_shared<QStringList>();
};
