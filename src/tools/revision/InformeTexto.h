#pragma once

#include "Revision.h"

#include <QByteArray>
#include <QLocale>

// The report for a person: what the window would offer, list by list, then every
// problem, then one line saying whether the catalogue is complete. Numbers under the
// regional settings; every text from the file shown visibly (TextoVisible).
void EscribirTexto(const Revision &revision, const QLocale &regional, class Salida &salida);
