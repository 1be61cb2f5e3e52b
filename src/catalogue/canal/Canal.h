#pragma once

#include "Descriptor.h"

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>
#include <optional>
#include <vector>

#include <sys/types.h>

// One send on a Unix stream socket, without blocking or SIGPIPE: up to `n` bytes, and
// `descriptor` beside them when it is one. As sendmsg.
ssize_t EnviarTrozo(int extremo, const char *datos, std::size_t n, int descriptor = -1);
// One receive, without blocking: up to `n` bytes, as recvmsg. The descriptors that came
// with them are appended to `recibidos` (close-on-exec); `ajeno` is set when anything
// else came beside them, or more than there was room for.
ssize_t RecibirTrozo(int extremo, char *destino, std::size_t n, std::vector<Descriptor> &recibidos, bool &ajeno);

// One end of the channel between the window and its reader, a Unix stream socket: whole
// frames out and in, a frame with at most one descriptor handed over beside it (the file
// the window opened for the reader). The window waits until a deadline; the reader as
// long as it takes. A peer that is gone makes a send fail, never raises SIGPIPE.
class Canal
{
public:
    using Reloj = std::chrono::steady_clock;
    using Plazo = std::optional<Reloj::time_point>; // none: no limit

    // Why a frame did not pass.
    enum class Falla
    {
        Tiempo,  // the deadline passed
        Fin,     // the other end closed
        Ilegible // a frame longer than any of ours
    };

    // `finDelPar`, when given, becomes readable once the peer has ended (the reader's
    // pidfd): a peer that died is not waited for, even when something it started holds
    // its end of the socket open.
    explicit Canal(Descriptor extremo, int finDelPar = -1) : extremo_(std::move(extremo)), finDelPar_(finDelPar) {}

    // `descriptor`, when given, goes with the frame's first byte.
    std::optional<Falla> Enviar(QByteArrayView trama, Plazo plazo, int descriptor = -1);
    // The next frame's payload, no longer than `maximo`, and the descriptor that came with
    // it (none when none did). More than one descriptor with a frame is no frame of ours.
    std::optional<Falla> Recibir(QByteArray &carga, std::uint32_t maximo, Plazo plazo,
                                 Descriptor *descriptor = nullptr);
    // Whether something comes to read within the time.
    bool Llega(std::chrono::milliseconds espera) const;

    int Numero() const { return extremo_.Numero(); }

private:
    std::optional<Falla> RecibirBytes(char *destino, std::size_t n, Plazo plazo, Descriptor *descriptor);
    template <typename Paso>
    std::optional<Falla> Transferir(std::size_t n, short eventos, Plazo plazo, Paso paso);
    // Waits until the socket is ready for `eventos`; a failure once the deadline has
    // passed or the peer has ended.
    std::optional<Falla> Esperar(short eventos, Plazo plazo) const;
    bool Vencido(Plazo plazo) const { return plazo && Reloj::now() >= *plazo; }

    Descriptor extremo_;
    int finDelPar_;
};
