// precios-lector: the window's reader of catalogue files, started by the window for
// each connection and kept while the connection lives. libmdb can crash, loop or allocate
// without end on a damaged file; in here that costs only this process, never the window,
// and the process confines itself before it reads the file (Confinamiento.h).

#include "CatalogoMdb.h"
#include "MensajesMdb.h"
#include "ServidorLector.h"

int main(int argc, char *argv[])
{
    // Before the reader confines itself: libmdb's own lines are caught in a pipe
    // made now, and the character conversions it uses are loaded now.
    PrepararMensajesMdb();
    PrepararConversionesMdb();
    return ServirCatalogo(argc, argv, AbrirImagenMdb);
}
