#pragma once

#include <string>
#include <vector>

// One process of the bench's run to its end: the program (looked up along PATH when it
// has no slash) with its arguments, standard input from /dev/null, standard output to
// /dev/null or, when `capturar`, taken in.
struct Ejecucion
{
    bool lanzado = false;
    int estado = -1;           // the exit status, 128 + the signal that ended it
    double inicio = 0;         // steady clock just before the spawn, seconds
    double segundos = 0;       // from just before the spawn to its end
    std::string salida;        // standard output, when taken in
    long picoKb = 0;           // its ru_maxrss
    long pid = 0;
};
Ejecucion Ejecutar(const std::vector<std::string> &argumentos, bool capturar = false);

// Seconds on the steady clock, as precios-bench-ventana prints them (in ns).
double Ahora();
