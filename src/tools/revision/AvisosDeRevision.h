#pragma once

// The warnings of a catalogue read: what the window shows although its keeper would want
// to know it (blank names, prices and coefficients not above zero, entries that read the
// same as an earlier one of their list, years kept as texts).

#include "Revision.h"

// The revision's warnings, list by list in the window's order (families, years, seats,
// each family's programs), each list's entry by entry; past MaximoOmisionesDetalladas in
// one list the rest are only counted. In two steps, so that the lists' are sought while
// the programs are still being read: those of the families, years and seats, then,
// appended to them, those of each family's programs.
std::vector<Aviso> AvisosDeListas(const Revision &revision);
void AnadirAvisosDeProgramas(const Revision &revision, std::vector<Aviso> &avisos);
