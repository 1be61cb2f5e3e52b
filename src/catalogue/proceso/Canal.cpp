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

std::optional<Canal::Falla> Canal::Enviar(QByteArrayView trama, Plazo plazo)
{
    // A peer that answers at once never makes us wait: the deadline is checked here too.
    if (Vencido(plazo))
        return Falla::Tiempo;
    const char *p = trama.data();
    std::size_t n = std::size_t(trama.size());
    while (n > 0) {
        const ssize_t enviados = send(extremo_.Numero(), p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (enviados > 0) {
            p += enviados;
            n -= std::size_t(enviados);
        } else if (enviados < 0 && errno == EINTR) {
        } else if (enviados < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (const auto falla = Esperar(POLLOUT, plazo))
                return falla;
        } else {
            return Falla::Fin; // EPIPE: nobody reads any more
        }
    }
    return std::nullopt;
}

std::optional<Canal::Falla> Canal::RecibirBytes(char *destino, std::size_t n, Plazo plazo)
{
    while (n > 0) {
        const ssize_t leidos = recv(extremo_.Numero(), destino, n, MSG_DONTWAIT);
        if (leidos > 0) {
            destino += leidos;
            n -= std::size_t(leidos);
        } else if (leidos < 0 && errno == EINTR) {
        } else if (leidos < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (const auto falla = Esperar(POLLIN, plazo))
                return falla;
        } else {
            return Falla::Fin; // the other end has closed, or is closing
        }
    }
    return std::nullopt;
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
