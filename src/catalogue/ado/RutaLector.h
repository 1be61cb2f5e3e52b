#pragma once

#include <QString>

// The reader process's program: beside the real executable, as installed; empty when
// the program's folder is unknown.
QString RutaLector();
