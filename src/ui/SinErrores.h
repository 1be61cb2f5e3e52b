#pragma once

// A routine of the window never lets an error out and never shows one: each step that
// can fail runs through Paso, and a step that fails is skipped so the routine goes on.
template <typename Accion>
void Paso(Accion &&accion) noexcept
{
    try {
        accion();
    } catch (...) {
    }
}
