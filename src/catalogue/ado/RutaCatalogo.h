#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// Paths here are texts that give back the file system's bytes (RutaBytes.h).

// The folder that holds the program's executable file, symlinks resolved; empty when
// the system cannot say (no /proc).
QString CarpetaPrograma();

// The catalogue's path in the given program folder: a separator added unless the folder
// already ends in one (the root folder "/" does), then "Precios_actualizaciones.mdb".
// An unknown (empty) folder has no catalogue path: empty.
QString RutaCatalogo(const QString &carpeta);

// A path as given (a program's argument), made absolute against the current folder and
// nothing else: not cleaned of "." or "..", whose meaning symlinks decide.
QString RutaAbsoluta(QByteArrayView ruta);

// True when something exists at the path, a folder included; false when nothing does,
// or the path lies in a folder that does not exist.
bool ExisteFichero(const QString &fichero);

// Why the path's attributes cannot be had although something may be there: a loop of
// symlinks, a folder on the way the user may not enter, a name too long. ExisteFichero
// takes it for nothing, as it takes any failed request; the checker and the log say what
// it is. Nothing when the request succeeds or nothing is there.
std::optional<QString> MotivoInalcanzable(const QString &fichero);
