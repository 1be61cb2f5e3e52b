#pragma once

#include "LectorCatalogo.h"

#include <QString>

#include <memory>

// A reader over an Access (Jet 3 or Jet 4) file through libmdb, opened read-only with
// its catalogue read. Fails when the file is missing, not a file, or not readable as a
// database.
Esperado<std::unique_ptr<LectorCatalogo>> AbrirLectorMdb(const QString &ruta);

// Files opened with libmdb in this process: what the reader process runs, for the tests
// and the fuzzer to read through the connection without a process between.
std::unique_ptr<FuenteCatalogo> FuenteMdb();
