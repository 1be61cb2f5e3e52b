#pragma once

#include "Esperado.h"

#include <QString>

#include <cstdint>
#include <optional>

// A query the catalogue understands:
//   SELECT * FROM <table> [WHERE <column>=<integer>] [ORDER BY <column>]
// Names are kept as written; the reader matches them without regard to case.
struct Consulta
{
    struct Filtro
    {
        QString columna;
        std::int64_t valor = 0;
        friend bool operator==(const Filtro &, const Filtro &) = default;
    };

    QString tabla;
    std::optional<Filtro> filtro;
    std::optional<QString> orden;
    friend bool operator==(const Consulta &, const Consulta &) = default;
};

// Fails for any other text.
Esperado<Consulta> AnalizarConsulta(const QString &texto);
