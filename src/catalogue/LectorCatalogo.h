#pragma once

#include "Consulta.h"
#include "Resultado.h"

#include <QString>

#include <optional>

// The one door to the file: a parsed query in, a complete result out. A connection owns
// one reader while it is open; nothing else of the reader outlives a call.
class LectorCatalogo
{
public:
    virtual ~LectorCatalogo() = default;

    // Nothing when the table or a named column is missing, the filter column holds text,
    // or the file cannot be read; `motivo` then says why.
    virtual std::optional<Resultado> Ejecutar(const Consulta &consulta, QString &motivo) = 0;
};
