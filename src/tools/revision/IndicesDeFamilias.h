#pragma once

// The families' `indice` values, which the lists read only to sort by: the checker shows
// them (the families' CSV) and tells a `familia` column that holds them from one that
// holds the families' places.

#include "ValorCampo.h"

#include <vector>

class Conexion;

// Each family row's `indice`, by its stored place (element k for the row stored k+1th);
// a null where the row has none. Empty when the table or the column cannot be read.
std::vector<ValorCampo> LeerIndicesDeFamilias(Conexion &conexion);
