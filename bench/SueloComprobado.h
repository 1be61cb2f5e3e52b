#pragma once

#include "AccesoCatalogo.h"

#include <QString>
#include <QStringList>

// The project's own checked walk of the rows a load reads, with nothing made of them: each
// query opened on the file read in this process (AbrirCatalogoMdb) and read once for a full
// list and one row more, as a row set's first read takes it; no list text is formed.
struct LecturaComprobada
{
    long long dadas = 0;  // rows the query gave
    long long leidas = 0; // rows of the table walked for them; -1 for the whole table
};
Esperado<LecturaComprobada> LeerComoLaCarga(CatalogoAbierto &lector, const QString &consulta);

// The queries one after the other; false when one fails.
bool LeerComoLaCarga(CatalogoAbierto &lector, const QStringList &consultas);
