#pragma once

// The report's output: one buffer, written to its descriptor when it grows large and at
// the end, so that a report of hundreds of thousands of lines takes a few writes, and a
// write that fails (a full disk, a closed pipe) is known.

#include "Esperado.h"

#include <QByteArray>

class Salida
{
public:
    explicit Salida(int descriptor) : descriptor_(descriptor) {}
    Salida(const Salida &) = delete;
    Salida &operator=(const Salida &) = delete;

    // Where the report is written; call Seguir after each part.
    QByteArray &Tampon() { return tampon_; }
    // Writes the buffer out once it holds enough.
    void Seguir()
    {
        if (tampon_.size() >= Umbral)
            Escribir();
    }
    // Everything written, or why not.
    Esperado<void> Terminar();

private:
    static constexpr qsizetype Umbral = 1 << 20;
    void Escribir();

    int descriptor_;
    QByteArray tampon_;
    int error_ = 0; // the first write that failed; nothing more is written after it
};
