#pragma once

#include "Revision.h"

// One line per program the window can offer, after a header line: the family's number
// and name, the program's `programa` text and its price, RFC 4180 (CRLF, fields quoted
// when they need it), its texts safe for a spreadsheet (AnadirCampoCsv). No column follows
// the regional settings: the same catalogue gives the same bytes on every machine.
void EscribirCsv(const Revision &revision, class Salida &salida);
