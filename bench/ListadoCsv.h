#pragma once

#include <string>

// The bytes of the CSV lines, as mdb-export writes them (the header apart), of the rows a
// list of the window takes from a table: with `filtro` ≥ 0, only the rows whose column
// `columnaFiltro` is that number; with `columnaOrden` ≥ 0, in that column's numeric order
// (stable), else in stored order; at most `maximo` of them. Bytes -1 when the CSV is not
// one mdb-export gives.
struct Listado
{
    long long filas = 0;
    long long bytes = -1;
};
Listado BytesListados(const std::string &csv, int columnaOrden, int columnaFiltro, long long filtro, long long maximo);
