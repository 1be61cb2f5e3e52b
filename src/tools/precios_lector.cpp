// precios-lector: the window's reader of catalogue files, started by the window for
// each connection and kept while the connection lives. libmdb can crash, loop or allocate without end on a
// damaged file; in here that costs only this process, never the window.

#include "LectorMdb.h"
#include "MensajesMdb.h"
#include "ServidorLector.h"

int main(int argc, char *argv[])
{
    // libmdb's own lines are caught from the first file on; the file that catches them
    // must exist before the reader is confined.
    PrepararMensajesMdb();
    return ServirCatalogo(argc, argv, AbrirLectorMdb);
}
