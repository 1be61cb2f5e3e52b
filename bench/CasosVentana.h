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
// `rutaLector`: the reader program the window starts; empty for its own default.
Apertura AbrirVentana(const QString &carpeta, const QString &rutaLector = QString());

// A family change as a user choice makes it: the family list's own selection setter
// (position from 0), then the repaint it asks for. Seconds taken.
double CambiarFamilia(frmPrincipal &ventana, int posicion);
