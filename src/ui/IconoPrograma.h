#pragma once

// Gives the program's windows (and its message box) the project's icon: the icon theme's,
// as installed with the desktop entry, or else the one built into the program. The
// application must exist.
void PonerIconoPrograma();
