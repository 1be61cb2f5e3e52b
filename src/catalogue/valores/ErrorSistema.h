#pragma once

#include <QString>

// A system error number in Spanish words, for the reasons the catalogue and the checker
// give: the C library's own texts follow the process's messages locale, which neither
// the reader nor the checker sets.
QString TextoErrorSistema(int error);
