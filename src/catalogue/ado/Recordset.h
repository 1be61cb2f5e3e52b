#pragma once

#include "ValorCampo.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Conexion;
class FlujoConsulta;

enum TipoCursor { adOpenForwardOnly = 0 };
enum TipoBloqueo { adLockReadOnly = 1 };

// Stands in for ADODB.Recordset: one query at a time, read forward. Every call can fail
// (a closed row set, a missing column), and says so in its result.
class Recordset
{
public:
    // Accepts only: SELECT * FROM <table> [WHERE <column>=<integer>] [ORDER BY <column>]
    // Fails, as ADO does, on a row set that is already open.
    bool Open(const QString &consulta, Conexion &conexion, TipoCursor cursor, TipoBloqueo bloqueo);

    // ADO's EOF: true once past the last row; nothing on a closed row set, or once its
    // next rows could not be read.
    std::optional<bool> Eof() const;

    // The named column's value in the current row; the name is matched without regard
    // to case.
    std::optional<ValorCampo> Fields(const QString &columna) const;

    // False on a closed row set, past the last row, and when the next rows cannot be
    // read (the reader failed): the row set then gives no more rows.
    bool MoveNext();
    bool Close();

private:
    // The answer as it arrives: the first rows at Open, the next ones as MoveNext
    // reaches them. The reader holds the file's state, never the row set. Shared and
    // only ever added to, so a copied row set reads on from where the original was.
    std::shared_ptr<FlujoConsulta> flujo_; // null while closed
    std::size_t fila_ = 0;

    // The column of a name, matched once per open query: a loader asks for the same few
    // names on every row, and matching without regard to case is the slow part.
    std::optional<std::size_t> Columna(const QString &nombre) const;
    mutable std::vector<std::pair<QString, std::optional<std::size_t>>> columnas_;
};
