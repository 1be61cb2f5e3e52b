#pragma once

// The reader process's side: opens catalogue files read-only with libmdb, one at a time,
// as the window asks, and answers the window's queries over its channel (descriptor 3)
// until the window closes it.

#include "LectorCatalogo.h"

#include <QString>

#include <functional>
#include <memory>

// Called with "abrir" before a file is opened, with each query's table name before it
// runs, and with "siguiente <table>" before each later batch of its rows; the real
// reader passes nothing. The test suite's faulty reader misbehaves here.
using AntesDePaso = std::function<void(const QString &paso)>;

// Opens a catalogue file for the reader.
using AbrirFicheroLector = std::function<Esperado<std::unique_ptr<LectorCatalogo>>(const QString &fichero)>;

// The whole reader: argv holds only the program. Returns the exit code.
int ServirCatalogo(int argc, char *argv[], const AbrirFicheroLector &abrir, const AntesDePaso &antes = {});
