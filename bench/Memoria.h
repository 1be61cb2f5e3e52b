#pragma once

#include <QString>

#include <chrono>

// Peak memory, each measured in a fresh process: the bench runs itself again with
// --memoria <folder>. That child opens the window as main does, until the first price
// is painted, closes it, and reports its own peak and that of any process it waited for
// (the catalogue reader, once it runs apart).
struct PicoMemoria
{
    bool correcto = false;
    long ventanaKb = 0;  // ru_maxrss of the window process
    long lectorKb = 0;   // largest ru_maxrss of any other process under it, 0 for none
    double arranqueFrio = 0; // seconds from the child's main to the first price painted
};

// The reader the child's window runs: the stand-in that measures precios-lector's peak,
// or none when the program reads in its own process.
QString LectorDelHijo();

// Child side; `inicio` is the moment main started.
int EjecutarHijoMemoria(const QString &carpeta, std::chrono::steady_clock::time_point inicio);

// A child's peak counts from the process it was forked from: a child of the grown bench
// would start at the bench's size. So the children come from a launcher forked first
// thing in main, while the bench is still small; it also takes in, and counts, any
// process the window leaves behind. Call before anything else in main.
void IniciarLanzador();

// Parent side: one fresh child on the folder, started by the launcher.
PicoMemoria MedirEnHijo(const QString &carpeta);
