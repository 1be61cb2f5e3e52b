#pragma once

#include "ValorCampo.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <optional>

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

    // The named column's value in the current row, looked up afresh at each call.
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
};
