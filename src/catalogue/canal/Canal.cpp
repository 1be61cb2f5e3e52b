#include "Canal.h"

#include "ProtocoloLector.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <sys/socket.h>

std::optional<Canal::Falla> Canal::Esperar(short eventos, Plazo plazo) const
{
    int espera = -1;
    if (plazo) {
        const auto queda = std::chrono::ceil<std::chrono::milliseconds>(*plazo - Reloj::now()).count();
        if (queda <= 0)
            return Falla::Tiempo;
        espera = int(std::min<long long>(queda, 1'000'000));
    }
    pollfd fds[2] = {{extremo_.Numero(), eventos, 0}, {finDelPar_, POLLIN, 0}};
    poll(fds, finDelPar_ >= 0 ? 2 : 1, espera);
    if (finDelPar_ >= 0 && (fds[1].revents & POLLIN) && !(fds[0].revents & (eventos | POLLHUP)))
        return Falla::Fin;
    return std::nullopt;
}

// Moves `n` bytes with `paso` (a send or a receive of what is left, without blocking),
// waiting for `eventos` in between; the one loop of both directions.
template <typename Paso>
std::optional<Canal::Falla> Canal::Transferir(std::size_t n, short eventos, Plazo plazo, Paso paso)
{
    while (n > 0) {
        const ssize_t hechos = paso(n);
        if (hechos > 0) {
            n -= std::size_t(hechos);
        } else if (hechos < 0 && errno == EINTR) {
        } else if (hechos < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (const auto falla = Esperar(eventos, plazo))
                return falla;
        } else {
            return Falla::Fin; // EPIPE, or an orderly end: the other end has closed
        }
    }
    return std::nullopt;
}

std::optional<Canal::Falla> Canal::Enviar(QByteArrayView trama, Plazo plazo)
{
    // A peer that answers at once never makes us wait: the deadline is checked here too.
    if (Vencido(plazo))
        return Falla::Tiempo;
    const char *p = trama.data();
    return Transferir(std::size_t(trama.size()), POLLOUT, plazo, [&](std::size_t queda) {
        const ssize_t enviados = send(extremo_.Numero(), p, queda, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (enviados > 0)
            p += enviados;
        return enviados;
    });
}

std::optional<Canal::Falla> Canal::RecibirBytes(char *destino, std::size_t n, Plazo plazo)
{
    return Transferir(n, POLLIN, plazo, [&](std::size_t queda) {
        const ssize_t leidos = recv(extremo_.Numero(), destino, queda, MSG_DONTWAIT);
        if (leidos > 0)
            destino += leidos;
        return leidos;
    });
}

std::optional<Canal::Falla> Canal::Recibir(QByteArray &carga, std::uint32_t maximo, Plazo plazo)
{
    if (Vencido(plazo))
        return Falla::Tiempo;
    char cabecera[ProtocoloLector::Cabecera];
    if (const auto falla = RecibirBytes(cabecera, sizeof cabecera, plazo))
        return falla;
    const std::uint32_t largo = ProtocoloLector::LargoCarga(cabecera);
    if (largo > maximo)
        return Falla::Ilegible;
    carga = QByteArray(qsizetype(largo), Qt::Uninitialized);
    return RecibirBytes(carga.data(), largo, plazo);
}

bool Canal::Llega(std::chrono::milliseconds espera) const
{
    pollfd fd{extremo_.Numero(), POLLIN, 0};
    int listo = 0;
    do
        listo = poll(&fd, 1, int(espera.count()));
    while (listo < 0 && errno == EINTR);
    return listo != 0;
}
