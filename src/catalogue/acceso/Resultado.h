#pragma once

#include "ValorCampo.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

// The complete answer to one query: its columns and every row, typed. This is all a row
// set ever sees of the file, so the reading can happen elsewhere (another process).
enum class TipoColumna
{
    Boolean,
    Byte,
    Integer,
    Long,
    Currency,
    Single,
    Double,
    DateTime,
    Text,
    Memo,
    Decimal,
    Otro // binary, OLE, GUID...: read as null
};

struct ColumnaResultado
{
    QString nombre;
    TipoColumna tipo = TipoColumna::Otro;
};

// The column of that name, matched without regard to case as Jet does.
std::optional<std::size_t> BuscarColumna(const std::vector<ColumnaResultado> &columnas, const QString &nombre);

struct Resultado
{
    std::vector<ColumnaResultado> columnas;
    std::vector<ValorCampo> valores; // row after row, columnas.size() values each

    std::size_t Filas() const { return columnas.empty() ? 0 : valores.size() / columnas.size(); }
    const ValorCampo &Valor(std::size_t fila, std::size_t columna) const
    {
        return valores[fila * columnas.size() + columna];
    }
    // The column of that name, matched without regard to case as Jet does.
    std::optional<std::size_t> Columna(const QString &nombre) const;
};

// Text and memo columns hold words, not numbers: Jet refuses to compare them with one.
bool EsColumnaDeTexto(TipoColumna tipo);

// The positions of rows of `ancho` values sorted ascending on one column, stable: nulls
// first, numbers by value, texts without regard to case.
std::vector<std::size_t> OrdenDeFilas(const std::vector<ValorCampo> &valores, std::size_t ancho, std::size_t columna);
