#pragma once

#include "Consulta.h"
#include "Resultado.h"

#include <QString>

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

// One query's rows, read forward on demand: the file is read only as far as the rows
// asked for. The cursor refers to its reader and must not outlive it.
class CursorCatalogo
{
public:
    virtual ~CursorCatalogo() = default;

    // Appends up to `filas` more rows (row after row) to `valores`; `fin` becomes true
    // once the last row has been given. False when the file cannot be read further;
    // `motivo` then says why and the cursor gives nothing more.
    virtual bool Leer(std::size_t filas, std::vector<ValorCampo> &valores, bool &fin, QString &motivo) = 0;
};

// The one door to the file: a parsed query in, its columns and a cursor over its rows
// out. A connection owns one reader while it is open.
class LectorCatalogo
{
public:
    virtual ~LectorCatalogo() = default;

    // Nothing when the table or a named column is missing, the filter column holds text,
    // or the file cannot be read; `motivo` then says why.
    virtual std::unique_ptr<CursorCatalogo> Abrir(const Consulta &consulta,
                                                  std::vector<ColumnaResultado> &columnas,
                                                  QString &motivo) = 0;

    // Called before a reader kept from a closed connection serves the next one: nothing
    // read for the earlier connection is taken as still in hand.
    virtual void Reanudar() {}

    // The complete answer at once: every row of the query.
    std::optional<Resultado> Ejecutar(const Consulta &consulta, QString &motivo)
    {
        Resultado resultado;
        const auto cursor = Abrir(consulta, resultado.columnas, motivo);
        if (!cursor)
            return std::nullopt;
        bool fin = false;
        while (!fin)
            if (!cursor->Leer(std::numeric_limits<std::size_t>::max(), resultado.valores, fin, motivo))
                return std::nullopt;
        return resultado;
    }
};
