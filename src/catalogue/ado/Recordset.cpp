#include "Recordset.h"

#include "Conexion.h"
#include "Consulta.h"
#include "Diagnostico.h"
#include "FlujoConsulta.h"

bool Recordset::Open(const QString &texto, Conexion &conexion, TipoCursor, TipoBloqueo)
{
    if (flujo_) {
        qCWarning(lcCatalogo) << "El conjunto de registros ya está abierto";
        return false;
    }
    QString motivo;
    std::shared_ptr<FlujoConsulta> flujo;
    if (const auto consulta = AnalizarConsulta(texto, motivo))
        flujo = conexion.Ejecutar(*consulta, texto, motivo);
    if (!flujo) {
        qCWarning(lcCatalogo).noquote() << "No se puede abrir" << texto << "-" << motivo;
        return false;
    }
    flujo_ = std::move(flujo);
    fila_ = 0;
    columnas_.clear();
    flujo_->Asegurar(0);
    return true;
}

std::optional<bool> Recordset::Eof() const
{
    if (!flujo_)
        return std::nullopt;
    if (fila_ < flujo_->Filas().Filas())
        return false;
    if (flujo_->Fallido())
        return std::nullopt;
    return true;
}

std::optional<ValorCampo> Recordset::Fields(const QString &columna) const
{
    if (!flujo_ || fila_ >= flujo_->Filas().Filas())
        return std::nullopt;
    const auto indice = Columna(columna);
    if (!indice)
        return std::nullopt;
    return flujo_->Filas().Valor(fila_, *indice);
}

std::optional<std::size_t> Recordset::Columna(const QString &nombre) const
{
    for (const auto &[visto, indice] : columnas_)
        if (visto == nombre)
            return indice;
    const auto indice = flujo_->Filas().Columna(nombre);
    constexpr std::size_t MaximoNombres = 16; // a row set asked for any names keeps a few
    if (columnas_.size() < MaximoNombres)
        columnas_.emplace_back(nombre, indice);
    return indice;
}

bool Recordset::MoveNext()
{
    if (!flujo_ || fila_ >= flujo_->Filas().Filas())
        return false;
    ++fila_;
    // Past the rows received: the next batch, unless these were the last.
    return flujo_->Asegurar(fila_) || !flujo_->Fallido();
}

bool Recordset::Close()
{
    if (!flujo_)
        return false;
    flujo_.reset();
    fila_ = 0;
    columnas_.clear();
    return true;
}
