#pragma once

// The warnings of a catalogue read: what the window shows although its keeper would want
// to know it (blank names, prices and coefficients not above zero, entries that read the
// same as an earlier one of their list, years kept as texts, a `familia` column that
// holds the families' indices).

#include "Revision.h"

// The revision's warnings, list by list in the window's order (families, years, seats,
// each family's programs), each list's entry by entry; past MaximoOmisionesDetalladas in
// one list the rest are only counted. In two steps, so that the lists' are sought while
// the programs are still being read: those of the families, years and seats, then,
// appended to them, those of each family's programs.
std::vector<Aviso> AvisosDeListas(const Revision &revision);
void AnadirAvisosDeProgramas(const Revision &revision, std::vector<Aviso> &avisos);

// The keeper's likely mistake of filling programas.familia with the families' `indice`
// rather than their places in the list: warned of once, after the rest, when the programs'
// `familia` values (those of the families' lists and those no family reaches) fit the
// families' indices better than their places. Nothing when the indices were not read.
void AnadirAvisoFamiliaComoIndice(const Revision &revision, std::vector<Aviso> &avisos);
