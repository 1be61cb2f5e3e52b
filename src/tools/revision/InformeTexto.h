#pragma once

#include "Revision.h"

#include <QByteArray>
#include <QLocale>

// The report for a person: what the window would offer, list by list, then every
// warning, then every problem, then one line saying whether the catalogue is complete. Numbers under the
// regional settings; every text from the file shown visibly (TextoVisible).
// In two parts: the start-up lists (families, years, seats), then the programs and
// the problems.
void EscribirListas(const Revision &revision, const QLocale &regional, class Salida &salida);
void EscribirProgramasYProblemas(const Revision &revision, const QLocale &regional, Salida &salida);
