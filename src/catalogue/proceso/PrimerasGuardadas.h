#pragma once

#include "Consulta.h"

#include <QByteArray>

#include <cstddef>
#include <deque>
#include <utility>

// The first answers of the queries with a filter (a family's programs) a reader has
// given, kept for its file while the file stays as it was: a window that comes back to a
// family, or the first family prepared while the lists were taken in, is answered
// without reading the file again. At most MaximoBytes of answers; the oldest go first.
class PrimerasGuardadas
{
public:
    static constexpr std::size_t MaximoBytes = std::size_t(16) << 20;

    struct Primera
    {
        QByteArray trama;       // the answer as sent
        std::size_t filas = 0;  // the rows in it, the first of the query
        std::size_t ancho = 0;  // the query's columns
        bool terminada = false; // no rows follow them
    };

    // Nothing when that query's answer is not kept.
    const Primera *Buscar(const Consulta &consulta) const;
    // In place of an answer already kept for the same query.
    void Guardar(const Consulta &consulta, Primera primera);

private:
    std::deque<std::pair<Consulta, Primera>> guardadas_;
    std::size_t bytes_ = 0;
};
