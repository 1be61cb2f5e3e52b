#pragma once

// The reader process's side: opens one catalogue file read-only with libmdb and answers
// the window's queries over stdin/stdout until its stdin closes.

#include <QString>

#include <functional>

// Called with "abrir" before the file is opened and with each query's table name before
// it runs; the real reader passes nothing. The test suite's faulty reader misbehaves here.
using AntesDePaso = std::function<void(const QString &paso)>;

// The whole reader: argv holds the program and the catalogue file. Returns the exit code.
int ServirCatalogo(int argc, char *argv[], const AntesDePaso &antes = {});
