#pragma once

// What the window and its reader process say to each other over the reader's stdin and
// stdout. Every message is one frame: a 4-byte payload length in host order (both ends
// are one build on one machine) and the payload. The window asks the reader to open a
// file, to run a query, for the next rows of a query, to let a query go, and to close the
// file; the reader answers the opening, the query and each request for rows with one
// frame each. A query's rows come in batches of FilasPorLote, so that rows nobody reads
// are never read from the file.
//
// Payloads: integers of fixed width in host order, counts and text lengths as LEB128,
// texts as Latin-1 bytes when every character fits, UTF-16 units otherwise, so that the
// usual catalogue's texts take one byte a character and decode in one pass.

#include "Consulta.h"
#include "Entradas.h"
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

// The largest payload the window accepts: no answer of a reader kept to its memory
// limit can be larger, and a length past it is garbage.
inline constexpr std::uint32_t MaximoCarga = std::uint32_t(1) << 30;

// The payload's length from a frame's first Cabecera bytes.
std::uint32_t LargoCarga(const char *cabecera);

// Rows per answer: a full list (32767 entries) and one row more, so that the window
// learns that a list is full from the query's first answer.
inline constexpr std::size_t FilasPorLote = std::size_t(MaximoEntradas) + 1;

// The window's requests. A query is named by a number the window chooses, unique among
// the queries it has open on the reader.
QByteArray TramaAbrir(const QString &fichero);
QByteArray TramaCerrar(); // the file, with every query still open on it; no answer
QByteArray TramaConsulta(const Consulta &consulta, std::uint32_t cursor = 0);
QByteArray TramaSiguiente(std::uint32_t cursor);
QByteArray TramaSoltar(std::uint32_t cursor); // the query is no longer read; no answer

struct Peticion
{
    enum class Clase { Abrir, Cerrar, Consulta, Siguiente, Soltar };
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
// and the next rows of a query. `fin`: no rows follow these.
QByteArray TramaAbierto();
QByteArray TramaFallo(const QString &motivo);
QByteArray TramaResultado(const Resultado &resultado, bool fin = true);
QByteArray TramaResultado(const std::vector<ColumnaResultado> &columnas,
                          const std::vector<ValorCampo> &valores, bool fin);
QByteArray TramaLote(const std::vector<ValorCampo> &valores, bool fin);

struct Respuesta
{
    enum class Clase { Abierto, Fallo, Resultado, Lote };
    Clase clase = Clase::Fallo;
    QString motivo;                   // Fallo
    std::optional<::Resultado> datos; // Resultado; a Lote's values, without columns
    bool fin = true;                  // Resultado, Lote
};
// Nothing when the payload is not a well-formed answer.
std::optional<Respuesta> LeerRespuesta(QByteArrayView carga);

} // namespace ProtocoloLector
