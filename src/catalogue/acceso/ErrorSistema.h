#pragma once

#include <QString>

// A system error number in Spanish words, for the reasons the catalogue and the checker
// give: the C library's own texts follow the process's messages locale, which neither
// the reader nor the checker sets.
QString TextoErrorSistema(int error);

// Why a catalogue file cannot be opened, from the error of asking for its attributes
// (`alConsultar`) or of opening it: the same words whichever process opens it.
QString MotivoFicheroInaccesible(const QString &ruta, int error, bool alConsultar);
// Why something at the path that is no regular file is no catalogue.
QString MotivoNoEsFichero(const QString &ruta, bool esCarpeta);
// Why an empty file is no catalogue.
QString MotivoFicheroVacio(const QString &ruta);
// Why a file larger than any Access file (2 GiB) is no catalogue.
QString MotivoFicheroDemasiadoGrande(const QString &ruta);
// Why what was read of a file may not be one file's: it changed, or another took its
// place, while it was read.
QString MotivoFicheroCambiado();
