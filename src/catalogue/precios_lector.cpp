// precios-lector FICHERO: the window's reader of one catalogue file, started by the
// window for each open connection. libmdb can crash, loop or allocate without end on a
// damaged file; in here that costs only this process, never the window.

#include "ServidorLector.h"

int main(int argc, char *argv[])
{
    return ServirCatalogo(argc, argv);
}
