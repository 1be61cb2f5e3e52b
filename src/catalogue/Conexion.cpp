/*
 * Holds a connection's text and, while open, the reader that answers its queries; whether lector_
 * is set is the whole open or closed state. Open parses the text and starts the reader, Ejecutar
 * hands queries to it, and Close drops it. The text outlives Close, so Open can use it again.
 */
#include "Conexion.h"

#include "CadenaConexion.h"
#include "Diagnostico.h"
#include "LectorProceso.h"

Conexion::Conexion(QString rutaLector) : rutaLector_(std::move(rutaLector)) {}
// Defaulted here because the header only forward-declares LectorProceso, and unique_ptr needs the
// complete type to delete it.
Conexion::~Conexion() = default;

void Conexion::EstablecerConnectionString(const QString &texto)
{
    // As ADO, the text of an open connection stays as it is.
    if (lector_) {
        qCWarning(lcCatalogo) << "No se cambia la cadena de una conexión abierta";
        return;
    }
    texto_ = texto;
}

QString Conexion::ConnectionString() const
{
    return texto_;
}

bool Conexion::Open()
{
    if (lector_) {
        qCWarning(lcCatalogo) << "La conexión ya está abierta";
        return false;
    }
    QString motivo;
    const auto cadena = AnalizarCadenaConexion(texto_, motivo);
    if (cadena)
        lector_ = LectorProceso::Abrir(rutaLector_, cadena->origenDatos, motivo);
    // Still null if the text did not parse or the reader did not start: one check covers both.
    if (!lector_) {
        qCWarning(lcCatalogo).noquote() << "No se puede abrir la conexión:" << motivo;
        return false;
    }
    return true;
}

bool Conexion::Close()
{
    if (!lector_)
        return false;
    lector_.reset();
    return true;
}

bool Conexion::EstaAbierta() const
{
    return lector_ != nullptr;
}

std::optional<Resultado> Conexion::Ejecutar(const Consulta &consulta, QString &motivo)
{
    if (!lector_) {
        motivo = QStringLiteral("la conexión no está abierta");
        return std::nullopt;
    }
    auto resultado = lector_->Ejecutar(consulta, motivo);
    // A query that fails without losing the reader leaves the connection open.
    if (!resultado && lector_->Perdido())
        lector_.reset(); // the reader is gone, and the open connection with it
    return resultado;
}
