#pragma once

#include "Revision.h"

// The findings as data, for a keeper who sorts and filters them or a script that counts
// them: one line per problem, then one per warning, after a header line
// (nivel,clase,tabla,familia,fila,claves,entrada,columna,motivo,cantidad,texto), RFC 4180
// as the CSV of programs, its texts safe for a spreadsheet in the same way.
void EscribirHallazgos(const Revision &revision, class Salida &salida);
