#pragma once

#include "frmPrincipal.h"

#include <QString>

#include <memory>

// The window cases, on the real window. The start-up is what main does: the window built
// on a program folder, Form_Load, show, until the price box is first painted (the first
// price the user sees).
struct Apertura
{
    std::unique_ptr<frmPrincipal> ventana;
    double segundos = 0;
    bool pintada = false; // false: no paint within the time allowed
};
// `cargar` false: the bare window, the same controls with no Form_Load, so no reader and
// no catalogue.
Apertura AbrirVentana(const QString &carpeta, bool cargar = true);

// A family change as a user choice makes it: the family list's own selection setter
// (position from 0), then the repaint it asks for. Seconds taken.
double CambiarFamilia(frmPrincipal &ventana, int posicion);
