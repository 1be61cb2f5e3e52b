#pragma once

// The reader process's side: confines itself (Confinamiento.h) as it starts, then reads
// each catalogue file the window hands it over its channel (descriptor 3), already open,
// with libmdb from memory, and answers the window's queries until the window closes the
// channel. One file is open at a time; each opening brings its own.

#include "AccesoCatalogo.h"

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <memory>

// Called with "abrir" before a file is opened, with each query's table name before it
// runs and with "siguiente <table>" before each later batch of its rows; the real reader
// passes nothing. The test suite's faulty reader
// misbehaves here.
using AntesDePaso = std::function<void(const QString &paso)>;

// Reads a catalogue from the file's image in memory (`fichero` names it in messages);
// the image outlives the reader it gives. It runs confined: it may open nothing.
using AbrirFicheroLector =
    std::function<Esperado<std::unique_ptr<CatalogoAbierto>>(QByteArrayView imagen, const QString &fichero)>;

// The whole reader: argv holds only the program. Returns the exit code.
int ServirCatalogo(int argc, char *argv[], const AbrirFicheroLector &abrir, const AntesDePaso &antes = {});
