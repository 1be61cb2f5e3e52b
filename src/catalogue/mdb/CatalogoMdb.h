#pragma once

#include "AccesoCatalogo.h"

#include <QByteArrayView>
#include <QString>

#include <memory>

// A reader over an Access (Jet 3 or Jet 4) file through libmdb, opened read-only with
// its catalogue read. Fails when the file is missing, not a file, or not readable as a
// database.
Esperado<std::unique_ptr<CatalogoAbierto>> AbrirCatalogoMdb(const QString &ruta);

// The same from the file's whole image in memory (`ruta` names it in messages), opening
// nothing: what the confined reader process runs. The image outlives the reader.
Esperado<std::unique_ptr<CatalogoAbierto>> AbrirImagenMdb(QByteArrayView imagen, const QString &ruta);

// Loads, while files may still be opened, the character conversions libmdb opens with a
// file, so that a reader that may open none can still convert its texts.
void PrepararConversionesMdb();
