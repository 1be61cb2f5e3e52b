#pragma once

#include "AccesoCatalogo.h"
#include "ValorCampo.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Conexion;

enum TipoCursor
{
    adOpenForwardOnly = 0
};
enum TipoBloqueo
{
    adLockReadOnly = 1
};

// Stands in for ADODB.Recordset: one query at a time, read forward. Every call can fail
// (a closed row set, a missing column, a connection closed under it), and says so in its
// result. It holds one batch of rows at a time: a row passed is not kept.
class Recordset
{
public:
    Recordset() = default;
    Recordset(Recordset &&) = default;
    Recordset &operator=(Recordset &&) = default;

    // Accepts only: SELECT * FROM <table> [WHERE <column>=<integer>] [ORDER BY <column>]
    // Fails, as ADO does, on a row set that is already open.
    bool Open(const QString &consulta, Conexion &conexion, TipoCursor cursor, TipoBloqueo bloqueo);

    // ADO's EOF: true once past the last row; nothing on a closed row set, on one whose
    // connection was closed, or once its next rows could not be read.
    std::optional<bool> Eof() const;

    // The named column's value in the current row; the name is matched without regard
    // to case.
    std::optional<ValorCampo> Fields(const QString &columna) const;
    // The same value where the row set holds it, not copied; null when Fields gives
    // nothing. Valid until the row set moves.
    const ValorCampo *Campo(const QString &columna) const;
    // The current row's place in its table as stored, counted from 1.
    std::optional<std::uint32_t> FilaAlmacenada() const;

    // False on a closed row set, past the last row, and when the next rows cannot be
    // read (the reader failed): the row set then gives no more rows.
    bool MoveNext();

    bool Close();

private:
    bool EnFila() const;
    // The next batch; false, and a warning, when it cannot be read.
    bool Recibir();
    // Warns of a failed step and leaves its reason in the connection's Errors.
    void Fallar(const QString &aviso, const QString &motivo);

    std::unique_ptr<CursorCatalogo> cursor_; // none while closed
    LoteFilas lote_;
    std::size_t fila_ = 0; // in lote_
    bool fallido_ = false;
    QString texto_;                        // the query, for the warning of a failure
    std::shared_ptr<QStringList> errores_; // its connection's Errors, from Open on

    // The column of a name, matched once per open query: a caller walking the rows by name
    // asks for the same few on every row, and matching without regard to case is the slow
    // part.
    std::optional<std::size_t> Columna(const QString &nombre) const;
    mutable std::vector<std::pair<QString, std::optional<std::size_t>>> columnas_;
};
