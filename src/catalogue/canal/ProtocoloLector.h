#pragma once

// What the window and its reader process say to each other over their channel, a Unix
// socket pair (the reader's descriptor 3: never its standard output, where libmdb may
// write). Every message is one frame: a 4-byte payload length in host order (both ends
// are one build on one machine) and the payload. The window asks the reader to open a
// file, to run a query, for the next rows of a query, to let a query go and to close the
// file; the reader answers the opening, the query and each request for rows with one
// frame each, before the window asks anything more. A query's rows come in batches, so that rows nobody reads are never
// read from the file, and no answer holds more than a batch can.
//
// Payloads: integers of fixed width in host order, counts and text lengths as LEB128,
// texts as Latin-1 bytes when every character fits, UTF-16 units otherwise, so that the
// usual catalogue's texts take one byte a character and decode in one pass.

#include "Consulta.h"
#include "Entradas.h"
#include "AccesoCatalogo.h"
#include "Resultado.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ProtocoloLector {

inline constexpr std::size_t Cabecera = 4;

// Rows per batch: a list's rows come in several, so that the window takes in each while
// the reader reads the next.
inline constexpr std::size_t FilasPorLote = 4096;
// Values per batch: a wide table's batches hold fewer rows, so that no batch takes more
// room in the window than a few megabytes whatever its values.
inline constexpr std::size_t ValoresPorLote = std::size_t(1) << 17;
// The reader ends a batch once its payload reaches this size; a row larger than that
// alone does not fit an answer, and fails its query.
inline constexpr std::size_t BytesPorLote = std::size_t(4) << 20;
// The largest payload either end accepts: a batch of BytesPorLote and its last row. A
// length past it is no frame of ours.
inline constexpr std::uint32_t MaximoCarga = std::uint32_t(8) << 20;
// Jet allows 255 columns a table.
inline constexpr std::size_t MaximoColumnas = 255;

// The rows a batch of a query `ancho` columns wide holds at most.
constexpr std::size_t FilasPorLoteDe(std::size_t ancho)
{
    return ancho == 0 ? 0 : ancho * FilasPorLote <= ValoresPorLote ? FilasPorLote : ValoresPorLote / ancho;
}

// The payload's length from a frame's first Cabecera bytes.
std::uint32_t LargoCarga(const char *cabecera);

// The window's requests. A query is named by a number the window chooses, unique among
// the queries it has open on the reader.
QByteArray TramaAbrir(const QString &fichero);
QByteArray TramaCerrar(); // the file, with every query still open on it; no answer
QByteArray TramaConsulta(const Consulta &consulta, std::uint32_t cursor = 0);
QByteArray TramaSiguiente(std::uint32_t cursor);
QByteArray TramaSoltar(std::uint32_t cursor); // the query is no longer read; no answer

struct Peticion
{
    enum class Clase
    {
        Abrir,
        Cerrar,
        Consulta,
        Siguiente,
        Soltar
    };
    Clase clase = Clase::Cerrar;
    QString fichero;          // Abrir
    std::uint32_t cursor = 0; // Consulta, Siguiente, Soltar
    ::Consulta consulta;      // Consulta
};
// Nothing when the payload is not a well-formed request.
std::optional<Peticion> LeerPeticion(QByteArrayView carga);
// The query of a TramaConsulta payload.
std::optional<Consulta> LeerConsulta(QByteArrayView carga);

// The reader's answers: the opening, a failure, a query's columns with its first rows,
// and the next rows of a query. The rows of `lote` from `desde` go in, as many as fit
// one batch; `desde` moves past them. The answer says no rows follow when `lote.fin` and
// every row went in.
QByteArray TramaAbierto();
QByteArray TramaFallo(const QString &motivo);
QByteArray TramaResultado(const std::vector<ColumnaResultado> &columnas, const LoteFilas &lote, std::size_t &desde);
QByteArray TramaLote(std::size_t ancho, const LoteFilas &lote, std::size_t &desde);

struct Respuesta
{
    enum class Clase
    {
        Abierto,
        Fallo,
        Resultado,
        Lote
    };
    Clase clase = Clase::Fallo;
    QString motivo;                         // Fallo
    std::vector<ColumnaResultado> columnas; // Resultado
    LoteFilas lote;                         // Resultado, Lote; its fin is the answer's
};
// Nothing when the payload is not a well-formed answer, or holds more than a batch of
// its query can: `ancho` is the width of the query a Lote answers (a Resultado gives
// its own columns).
std::optional<Respuesta> LeerRespuesta(QByteArrayView carga, std::size_t ancho = 0);

} // namespace ProtocoloLector
