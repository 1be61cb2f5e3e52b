#include "Recordset.h"

#include "Conexion.h"
#include "Consulta.h"
#include "Diagnostico.h"

bool Recordset::Open(const QString &texto, Conexion &conexion, TipoCursor, TipoBloqueo)
{
    errores_ = conexion.errores_;
    if (cursor_) {
        AvisarCatalogo(QStringLiteral("El conjunto de registros ya está abierto"));
        *errores_ = QStringList{QStringLiteral("el conjunto de registros ya está abierto")};
        return false;
    }
    errores_->clear();
    const QString aviso = QStringLiteral("No se puede abrir ") + texto;
    const auto consulta = AnalizarConsulta(texto);
    if (!consulta) {
        Fallar(aviso, consulta.Motivo());
        return false;
    }
    auto cursor = conexion.AbrirConsulta(*consulta);
    // The first rows are part of opening: a query whose reading fails at once does not open.
    LoteFilas lote;
    Esperado<void> leido;
    if (cursor)
        leido = (*cursor)->Leer(FilasPorLectura, lote);
    if (!cursor || !leido) {
        const QString motivo = cursor ? leido.Motivo() : cursor.Motivo();
        // On a connection that did not open the query fails by that one cause, warned of
        // already: the reason is kept, the warning not repeated.
        if (!cursor && conexion.AperturaFallida())
            *errores_ = QStringList{motivo};
        else
            Fallar(aviso, motivo);
        return false;
    }
    cursor_ = std::move(*cursor);
    lote_ = std::move(lote);
    fila_ = 0;
    fallido_ = false;
    texto_ = texto;
    columnas_.clear();
    return true;
}

void Recordset::Fallar(const QString &aviso, const QString &motivo)
{
    const QString acotado = MotivoAcotado(motivo);
    AvisarCatalogo(aviso + QStringLiteral(" - ") + acotado);
    if (errores_)
        *errores_ = QStringList{acotado};
}

bool Recordset::EnFila() const
{
    return cursor_ && cursor_->Abierto() && fila_ < lote_.Filas();
}

std::optional<bool> Recordset::Eof() const
{
    if (!cursor_ || !cursor_->Abierto() || fallido_)
        return std::nullopt;
    return fila_ >= lote_.Filas();
}

std::optional<ValorCampo> Recordset::Fields(const QString &columna) const
{
    if (const ValorCampo *valor = Campo(columna))
        return *valor;
    return std::nullopt;
}

const ValorCampo *Recordset::Campo(const QString &columna) const
{
    if (!EnFila())
        return nullptr;
    const auto indice = Columna(columna);
    if (!indice)
        return nullptr;
    return &lote_.valores[fila_ * cursor_->Columnas().size() + *indice];
}

std::optional<std::uint32_t> Recordset::FilaAlmacenada() const
{
    if (!EnFila())
        return std::nullopt;
    return lote_.posiciones[fila_];
}

std::optional<std::size_t> Recordset::Columna(const QString &nombre) const
{
    for (const auto &[visto, indice] : columnas_)
        if (visto == nombre)
            return indice;
    const auto indice = BuscarColumna(cursor_->Columnas(), nombre);
    constexpr std::size_t MaximoNombres = 16; // a row set asked for any names keeps a few
    if (columnas_.size() < MaximoNombres)
        columnas_.emplace_back(nombre, indice);
    return indice;
}

bool Recordset::Recibir()
{
    if (auto leido = cursor_->Leer(FilasPorLectura, lote_); !leido) {
        Fallar(QStringLiteral("No se puede leer ") + texto_, leido.Motivo());
        lote_.Vaciar();
        fallido_ = true;
        return false;
    }
    fila_ = 0;
    return true;
}

bool Recordset::MoveNext()
{
    if (!EnFila() || fallido_)
        return false;
    ++fila_;
    // Past the rows in hand: the next batch, unless these were the last.
    if (fila_ >= lote_.Filas() && !lote_.fin)
        return Recibir();
    return true;
}

bool Recordset::Close()
{
    if (!cursor_)
        return false;
    cursor_.reset();
    lote_.Vaciar();
    fila_ = 0;
    fallido_ = false;
    columnas_.clear();
    return true;
}
