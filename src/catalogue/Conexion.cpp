#include "Conexion.h"

#include "CadenaConexion.h"
#include "Diagnostico.h"
#include "LectorMdb.h"

Conexion::Conexion() = default;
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
        lector_ = AbrirLectorMdb(cadena->origenDatos, motivo);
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
    return lector_->Ejecutar(consulta, motivo);
}
