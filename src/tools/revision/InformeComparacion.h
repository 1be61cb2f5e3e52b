#pragma once

#include "Comparacion.h"

#include <QByteArray>
#include <QLocale>

// The changes between two catalogues for a person (numbers under the regional settings,
// texts from the files shown visibly) and as one JSON document.
void EscribirComparacion(const Revision &anterior, const Revision &nueva, const std::vector<Cambio> &cambios,
                         const QLocale &regional, class Salida &salida);
void EscribirComparacionJson(const Revision &anterior, const Revision &nueva, const std::vector<Cambio> &cambios,
                             class Salida &salida);
