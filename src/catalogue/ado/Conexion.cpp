#include "Conexion.h"

#include "CadenaConexion.h"
#include "Consulta.h"
#include "Diagnostico.h"
#include "FlujoConsulta.h"
#include "LectorProceso.h"

#include <algorithm>

namespace {

// The reader started ahead of any connection, and its program.
struct LectorPreparado
{
    QString programa;
    std::unique_ptr<LectorProceso> lector;
};

LectorPreparado &Preparado()
{
    static LectorPreparado preparado;
    return preparado;
}

} // namespace

Conexion::Conexion(QString rutaLector) : rutaLector_(std::move(rutaLector)) {}

void Conexion::PrepararLector(const QString &rutaLector)
{
    // One that cannot start is started again, and its failure reported, by the Open.
    QString motivo;
    LectorPreparado &preparado = Preparado();
    preparado.lector = LectorProceso::Iniciar(rutaLector, motivo);
    preparado.programa = rutaLector;
}

Conexion::~Conexion()
{
    CompletarFlujos();
}

void Conexion::EstablecerConnectionString(const QString &texto)
{
    // As ADO, the text of an open connection stays as it is.
    if (abierta_) {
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
    if (abierta_) {
        qCWarning(lcCatalogo) << "La conexión ya está abierta";
        return false;
    }
    QString motivo;
    const auto cadena = AnalizarCadenaConexion(texto_, motivo);
    if (cadena) {
        // The reader stays from one opening to the next; only a failed one is replaced.
        if (!lector_) {
            LectorPreparado &preparado = Preparado();
            if (preparado.lector && preparado.programa == rutaLector_)
                lector_ = std::move(preparado.lector);
            else
                lector_ = LectorProceso::Iniciar(rutaLector_, motivo);
        }
        if (lector_)
            abierta_ = lector_->AbrirFichero(cadena->origenDatos, porEnviar_, motivo);
        Revisar();
    }
    porEnviar_.clear();
    if (!abierta_) {
        anticipadas_.clear(); // the reader answered them as failed, or is gone
        qCWarning(lcCatalogo).noquote() << "No se puede abrir la conexión:" << motivo;
        return false;
    }
    return true;
}

bool Conexion::Close()
{
    if (!abierta_)
        return false;
    // A row set still open keeps every row of its query, as when all came at once.
    CompletarFlujos();
    anticipadas_.clear(); // the reader lets their answers go with the file
    if (abierta_ && lector_) {
        lector_->CerrarFichero();
        Revisar();
    }
    abierta_ = false;
    return true;
}

void Conexion::Anticipar(const QStringList &consultas)
{
    for (const QString &texto : consultas) {
        QString motivo;
        const auto consulta = AnalizarConsulta(texto, motivo);
        if (!consulta)
            break; // its row set fails on its own; the order of the rest is kept
        const std::uint32_t cursor = ++ultimoCursor_;
        if (abierta_ && lector_)
            lector_->Anticipar(*consulta, cursor);
        else
            porEnviar_.emplace_back(*consulta, cursor);
        anticipadas_.emplace_back(texto, cursor);
    }
    Revisar();
}

bool Conexion::EstaAbierta() const
{
    return abierta_;
}

std::shared_ptr<FlujoConsulta> Conexion::Ejecutar(const Consulta &consulta, const QString &texto, QString &motivo)
{
    if (!abierta_ || !lector_) {
        motivo = QStringLiteral("la conexión no está abierta");
        return nullptr;
    }
    std::uint32_t cursor = 0;
    if (!anticipadas_.empty() && anticipadas_.front().first == texto) {
        cursor = anticipadas_.front().second;
        anticipadas_.pop_front();
    } else {
        for (const auto &anticipada : anticipadas_)
            lector_->Soltar(anticipada.second);
        anticipadas_.clear();
        cursor = ++ultimoCursor_;
    }
    bool fin = true;
    auto primeras = lector_->Consultar(consulta, cursor, fin, motivo);
    Revisar();
    if (!primeras)
        return nullptr;
    auto flujo = std::make_shared<FlujoConsulta>(std::move(*primeras), fin, texto);
    if (!fin) {
        flujo->conexion_ = this;
        flujo->cursor_ = cursor;
        flujos_.push_back(flujo.get());
    }
    return flujo;
}

bool Conexion::Recibir(FlujoConsulta &flujo, QString &motivo)
{
    bool fin = false;
    const bool recibido = abierta_ && lector_
                          && lector_->Siguiente(flujo.cursor_, flujo.filas_.columnas.size(), flujo.filas_.valores,
                                                fin, motivo);
    if (!abierta_ || !lector_)
        motivo = QStringLiteral("la conexión no está abierta");
    if (!recibido || fin)
        Desligar(flujo, !recibido);
    Revisar();
    return recibido;
}

void Conexion::Soltar(FlujoConsulta &flujo)
{
    Desligar(flujo, false);
    if (abierta_ && lector_) {
        lector_->Soltar(flujo.cursor_);
        Revisar();
    }
}

void Conexion::CompletarFlujos()
{
    while (!flujos_.empty())
        flujos_.back()->Completar();
}

void Conexion::Desligar(FlujoConsulta &flujo, bool fallido)
{
    flujo.conexion_ = nullptr;
    flujo.fallido_ = fallido;
    flujo.fin_ = !fallido;
    flujos_.erase(std::remove(flujos_.begin(), flujos_.end(), &flujo), flujos_.end());
}

void Conexion::Revisar()
{
    if (!lector_ || !lector_->Perdido())
        return;
    lector_.reset();
    abierta_ = false;
    anticipadas_.clear();
    while (!flujos_.empty())
        Desligar(*flujos_.back(), true);
}
