#pragma once

#include <QString>

// Peak memory of the program's two processes, each measured in a fresh process: the
// window is precios-bench-ventana (the program's own start, until the first price is
// painted), its reader the real precios-lector started through precios-bench-lector,
// which reports the reader's own peak.
struct PicoMemoria
{
    bool correcto = false;
    long ventanaKb = 0; // ru_maxrss of the window process
    long lectorKb = 0;  // largest ru_maxrss of its readers, 0 for none
};

// A child's peak counts from the process it was started from: a child of the grown bench
// would start at the bench's size. So the windows are started by a launcher forked first
// thing in main, while the bench is still small; it also takes in, and counts, any
// process a window leaves behind. Call before anything else in main, with the folder of
// the bench's programs.
void IniciarLanzador(const char *carpetaProgramas);

// One fresh window on the catalogue folder, started by the launcher.
PicoMemoria MedirEnHijo(const QString &carpeta);
