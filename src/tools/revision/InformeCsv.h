#pragma once

#include "Revision.h"

// Which list a CSV holds: one line per entry the window can offer, after a header line.
//   familias   numero_familia,indice,familia
//   anyos      anyo,coeficiente
//   puestos    puestos,coeficiente
//   programas  numero_familia,familia,programa,precio (the program's `programa` text)
enum class TablaCsv
{
    Familias,
    Anyos,
    Puestos,
    Programas,
};

// How it is written. Comun: RFC 4180 (commas, CRLF, fields quoted when they need it),
// numbers as C writes them. Espanol: what a spreadsheet under Spanish settings opens as
// it is: a byte-order mark, semicolons, CRLF, numbers with a decimal comma and no digit
// grouping. Either way its texts are safe for a spreadsheet (AnadirCampoCsv), and no
// column follows the machine's regional settings.
enum class DialectoCsv
{
    Comun,
    Espanol,
};

void EscribirCsv(const Revision &revision, TablaCsv tabla, DialectoCsv dialecto, class Salida &salida);
