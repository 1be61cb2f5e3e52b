// precios-lector: the window's reader of catalogue files, started by the window for
// each connection and kept while the connection lives. libmdb can crash, loop or allocate
// without end on a damaged file; in here that costs only this process, never the window,
// and the process confines itself before it reads the file (Confinamiento.h).

#include "LectorMdb.h"
#include "ServidorLector.h"

int main(int argc, char *argv[])
{
    PrepararConversionesMdb();
    return ServirCatalogo(argc, argv, AbrirImagenMdb);
}
