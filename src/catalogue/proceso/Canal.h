#pragma once

#include "Descriptor.h"

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>
#include <optional>

// One end of the channel between the window and its reader, a Unix stream socket: whole
// frames out and in. The window waits until a deadline; the reader as long as it takes.
// A peer that is gone makes a send fail, never raises SIGPIPE.
class Canal
{
public:
    using Reloj = std::chrono::steady_clock;
    using Plazo = std::optional<Reloj::time_point>; // none: no limit

    // Why a frame did not pass.
    enum class Falla {
        Tiempo,  // the deadline passed
        Fin,     // the other end closed
        Ilegible // a frame longer than any of ours
    };

    explicit Canal(Descriptor extremo) : extremo_(std::move(extremo)) {}

    std::optional<Falla> Enviar(QByteArrayView trama, Plazo plazo);
    // The next frame's payload, no longer than `maximo`.
    std::optional<Falla> Recibir(QByteArray &carga, std::uint32_t maximo, Plazo plazo);
    // Whether something comes to read within the time.
    bool Llega(std::chrono::milliseconds espera) const;

    int Numero() const { return extremo_.Numero(); }

private:
    std::optional<Falla> RecibirBytes(char *destino, std::size_t n, Plazo plazo);
    // Waits until the socket is ready for `eventos`; false once the deadline has passed.
    bool Esperar(short eventos, Plazo plazo) const;

    Descriptor extremo_;
};
