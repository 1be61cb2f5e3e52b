#pragma once

#include <QString>

// The reader process's program: beside the real executable, as installed.
QString RutaLector();
