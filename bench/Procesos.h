#pragma once

#include <string>
#include <vector>

// One process of the bench's run to its end: the program (looked up along PATH when it
// has no slash) with its arguments, standard input from /dev/null, standard output to
// /dev/null or, when `capturar`, taken in; standard error to the bench's.
struct Ejecucion
{
    bool lanzado = false;
    int estado = -1;     // the exit status, 128 + the signal that ended it
    double segundos = 0; // from just before the spawn to its end
    double cpu = 0;      // user and system time of it and of every process under it
    std::string salida;  // standard output, when taken in
};
Ejecucion Ejecutar(const std::vector<std::string> &argumentos, bool capturar = false);

// A process left running: its id, 0 when it could not start. Standard output to /dev/null.
long Lanzar(const std::vector<std::string> &argumentos);
// Waits for it to end until `limite` (steady clock, s), then kills it; then waits for
// the processes it started (`descendientes`), which end with it. Its exit status.
int Terminar(long pid, const std::vector<long> &descendientes, double limite);

// Every process under `pid`, from /proc.
std::vector<long> Descendientes(long pid);
// VmHWM of a process, kB (0 when it has gone): the peak of its memory since its exec.
long PicoKb(long pid);

// Makes the bench the one that takes in the processes its children leave behind, so
// that it can wait for them and count their time. First thing in main.
void AdoptarHuerfanos();

// Seconds on the steady clock.
double Ahora();
