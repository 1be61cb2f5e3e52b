/*
 * Runs a query to its end in Open, keeps the whole answer in memory and walks it forward with a
 * row index. The answer is never changed and is held by a shared pointer, so a copied row set
 * shares the rows but advances on its own. A null answer is the closed state, which every method
 * tests before using the rows.
 */
#include "Recordset.h"

#include "Conexion.h"
#include "Consulta.h"
#include "Diagnostico.h"
#include "Resultado.h"

bool Recordset::Open(const QString &texto, Conexion &conexion, TipoCursor, TipoBloqueo)
{
    if (resultado_) {
        qCWarning(lcCatalogo) << "El conjunto de registros ya está abierto";
        return false;
    }
    QString motivo;
    std::optional<Resultado> resultado;
    // A text that does not parse leaves the result empty too, so both failures reach the same
    // warning.
    if (const auto consulta = AnalizarConsulta(texto, motivo))
        resultado = conexion.Ejecutar(*consulta, motivo);
    if (!resultado) {
        qCWarning(lcCatalogo).noquote() << "No se puede abrir" << texto << "-" << motivo;
        return false;
    }
    resultado_ = std::make_shared<const Resultado>(std::move(*resultado));
    fila_ = 0;
    return true;
}

std::optional<bool> Recordset::Eof() const
{
    if (!resultado_)
        return std::nullopt;
    return fila_ >= resultado_->Filas();
}

std::optional<ValorCampo> Recordset::Fields(const QString &columna) const
{
    if (!resultado_ || fila_ >= resultado_->Filas())
        return std::nullopt;
    const auto indice = resultado_->Columna(columna);
    if (!indice)
        return std::nullopt;
    return resultado_->Valor(fila_, *indice);
}

bool Recordset::MoveNext()
{
    if (!resultado_ || fila_ >= resultado_->Filas())
        return false;
    ++fila_;
    return true;
}

bool Recordset::Close()
{
    if (!resultado_)
        return false;
    resultado_.reset();
    fila_ = 0;
    return true;
}
