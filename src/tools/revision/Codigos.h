#pragma once

// The stable kind codes of problems and warnings, ASCII words that scripts match on: the
// JSON report's `clase` and the findings' `clase` column. --help and the manual page list
// them; a code once written is never renamed.

#include "Revision.h"

const char *CodigoProblema(Problema::Clase clase);
const char *CodigoAviso(Aviso::Clase clase);
