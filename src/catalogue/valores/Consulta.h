#pragma once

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
    };

    QString tabla;
    std::optional<Filtro> filtro;
    std::optional<QString> orden;
};

// Nothing for any other text; `motivo` then says why.
std::optional<Consulta> AnalizarConsulta(const QString &texto, QString &motivo);
