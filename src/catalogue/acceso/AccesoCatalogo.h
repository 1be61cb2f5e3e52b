#pragma once

// The catalogue access interface: how every layer above reaches a catalogue file,
// whether it is read in this process (libmdb, in the reader process and the tests) or
// in the reader process (the window and the checker).

#include "Consulta.h"
#include "Entradas.h"
#include "Esperado.h"
#include "Resultado.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The longest text a catalogue's value holds: a Jet Text column's 255 characters (a Memo
// used as a name is no catalogue's either). A reader that gives a longer one reads no
// catalogue, or is no reader of ours.
inline constexpr qsizetype MaximoTextoCatalogo = 255;

// Some rows of a query, in the query's order.
struct LoteFilas
{
    std::vector<ValorCampo> valores;       // row after row, as many a row as the query has columns
    std::vector<std::uint32_t> posiciones; // each row's place in its table as stored, from 1
    bool fin = false;                      // no rows follow these

    std::size_t Filas() const { return posiciones.size(); }
    void Vaciar()
    {
        valores.clear();
        posiciones.clear();
        fin = false;
    }
};

// The rows a row set asks for at a time, at most: a full list and one row more (a reader
// gives them in smaller batches).
inline constexpr std::size_t FilasPorLectura = std::size_t(MaximoEntradas) + 1;

// One query's rows, read forward on demand: the file is read only as far as the rows
// asked for.
class CursorCatalogo
{
public:
    virtual ~CursorCatalogo() = default;

    virtual const std::vector<ColumnaResultado> &Columnas() const = 0;

    // False once its file was closed, or the reader that had it was lost.
    virtual bool Abierto() const = 0;

    // The next rows, at most `filas` of them, in place of what `lote` held. Once it
    // fails, the cursor gives nothing more.
    virtual Esperado<void> Leer(std::size_t filas, LoteFilas &lote) = 0;
};

// One open catalogue file.
class CatalogoAbierto
{
public:
    virtual ~CatalogoAbierto() = default;

    // False once the reader that had the file was lost.
    virtual bool Abierto() const = 0;

    // Fails when the table or a named column is missing, the filter column holds text,
    // or the file cannot be read.
    virtual Esperado<std::unique_ptr<CursorCatalogo>> Abrir(const Consulta &consulta) = 0;
};

// The deadline of a whole check or load, shared by all its steps: the point on the
// steady clock they must end by, and how long it was given, for the reason once it passes.
struct PlazoLectura
{
    std::chrono::steady_clock::time_point fin;
    std::chrono::milliseconds largo{0};
};

// Where a connection's files are opened: a reader process, or libmdb in this process.
class FuenteCatalogo
{
public:
    virtual ~FuenteCatalogo() = default;

    // The deadline of every step from now on, beside each step's own limit; none: only
    // that. Once it has passed, the step it cut and every later one fail. Libmdb in this
    // process has no limits at all.
    virtual void Limitar(std::optional<PlazoLectura> plazo) { (void)plazo; }
    // Whether the deadline has cut a step since it was given, and if it has, why.
    virtual Esperado<void> DentroDelPlazo() const { return {}; }

    // Starts a reader in another process now, rather than at the first opening, from the
    // thread it is to live as long as.
    virtual void Iniciar() {}

    // From any thread, while another reads: every read from now on, the one under way
    // included, fails at once, as a lost reader's does. Libmdb in this process cannot be
    // interrupted.
    virtual void Abandonar() {}

    // The file read-only. One file is open at a time: opening another, or letting the
    // reader go, ends the one before and every cursor on it (their reads then fail).
    virtual Esperado<std::unique_ptr<CatalogoAbierto>> AbrirFichero(const QString &fichero) = 0;
};
