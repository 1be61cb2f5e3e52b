#pragma once

// The warnings of a catalogue read: what the window shows although its keeper would want
// to know it (blank names, prices and coefficients not above zero, entries that read the
// same as an earlier one of their list, years kept as texts).

#include "Revision.h"

// Appends the revision's warnings to its `avisos`, list by list in the window's order
// (families, years, seats, each family's programs), each list's entry by entry; past
// MaximoOmisionesDetalladas in one list the rest are only counted.
void BuscarAvisos(Revision &revision);
