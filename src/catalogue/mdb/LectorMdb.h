#pragma once

#include "LectorCatalogo.h"

#include <QString>

#include <memory>

// A reader over an Access (Jet 3 or Jet 4) file through libmdb, opened read-only with
// its catalogue read. Nothing when the file is missing, not a file, or not readable as a
// database; `motivo` then says why.
std::unique_ptr<LectorCatalogo> AbrirLectorMdb(const QString &ruta, QString &motivo);
