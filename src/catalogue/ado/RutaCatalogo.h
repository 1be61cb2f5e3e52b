#pragma once

#include <QString>

// The folder that holds the program's executable file, symlinks resolved.
QString CarpetaPrograma();

// The catalogue's path in the given program folder: a separator added unless the folder
// already ends in one (the root folder "/" does), then "Precios_actualizaciones.mdb".
QString RutaCatalogo(const QString &carpeta);

// True when something exists at the path, a folder included; false when nothing does,
// or the path lies in a folder that does not exist.
bool ExisteFichero(const QString &fichero);
