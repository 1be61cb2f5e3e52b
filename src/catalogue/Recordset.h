#pragma once

#include "ValorCampo.h"

#include <QString>

#include <optional>

class Conexion;

enum TipoCursor { adOpenForwardOnly = 0 };
enum TipoBloqueo { adLockReadOnly = 1 };

// Stands in for ADODB.Recordset: one query at a time, read forward. Every call can fail
// (a closed row set, a missing column), and says so in its result.
class Recordset
{
public:
    // Accepts only: SELECT * FROM <table> [WHERE <column>=<integer>] [ORDER BY <column>]
    bool Open(const QString &consulta, Conexion &conexion, TipoCursor cursor, TipoBloqueo bloqueo);

    // ADO's EOF: true once past the last row; nothing on a closed row set.
    std::optional<bool> Eof() const;

    // The named column's value in the current row, looked up afresh at each call.
    std::optional<ValorCampo> Fields(const QString &columna) const;

    bool MoveNext();
    bool Close();
};
