#pragma once

// What the window and its reader process say to each other over the reader's stdin and
// stdout. Every message is one frame: a 4-byte payload length in host order (both ends
// are one build on one machine) and the payload. The window sends queries; the reader
// answers the opening once, then each query, with one frame each.
//
// Payloads: integers of fixed width in host order, counts and text lengths as LEB128,
// texts as Latin-1 bytes when every character fits, UTF-16 units otherwise, so that the
// usual catalogue's texts take one byte a character and decode in one pass.

#include "Consulta.h"
#include "Resultado.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace ProtocoloLector {

inline constexpr std::size_t Cabecera = 4;

// The largest payload the window accepts: no answer of a reader kept to its memory
// limit can be larger, and a length past it is garbage.
inline constexpr std::uint32_t MaximoCarga = std::uint32_t(1) << 30;

// The payload's length from a frame's first Cabecera bytes.
std::uint32_t LargoCarga(const char *cabecera);

QByteArray TramaConsulta(const Consulta &consulta);
std::optional<Consulta> LeerConsulta(QByteArrayView carga);

// The reader's answers.
QByteArray TramaAbierto();
QByteArray TramaFallo(const QString &motivo);
QByteArray TramaResultado(const Resultado &resultado);

struct Respuesta
{
    enum class Clase { Abierto, Fallo, Resultado };
    Clase clase = Clase::Fallo;
    QString motivo;                   // Fallo
    std::optional<::Resultado> datos; // Resultado
};
// Nothing when the payload is not a well-formed answer.
std::optional<Respuesta> LeerRespuesta(QByteArrayView carga);

} // namespace ProtocoloLector
