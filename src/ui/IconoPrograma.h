#pragma once

#include <array>

// The sizes the program's icon is built in (src/ui/CMakeLists.txt), each drawn from the
// installed SVG.
inline constexpr std::array LadosIconoPrograma{PRECIOS_LADOS_ICONO};

// Gives the program's windows (and its message box) the program's icon, the picture the
// desktop entry's icon is. The application must exist.
void PonerIconoPrograma();
