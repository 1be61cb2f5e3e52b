#pragma once

#include "Revision.h"

// One line per program the window can offer: family number, family, program entry and
// price, after a header line; RFC 4180 (CRLF, fields quoted when they need it). Numbers
// independent of any locale.
void EscribirCsv(const Revision &revision, class Salida &salida);
