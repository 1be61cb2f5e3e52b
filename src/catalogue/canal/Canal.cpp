#include "Canal.h"

#include "ProtocoloLector.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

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

namespace {

// Room for the one descriptor a frame may bring.
union Control
{
    cmsghdr cabecera;
    char bytes[CMSG_SPACE(sizeof(int))];
};

} // namespace

ssize_t EnviarTrozo(int extremo, const char *datos, std::size_t n, int descriptor)
{
    iovec bytes{const_cast<char *>(datos), n};
    msghdr mensaje{};
    mensaje.msg_iov = &bytes;
    mensaje.msg_iovlen = 1;
    Control control{};
    if (descriptor >= 0) {
        mensaje.msg_control = control.bytes;
        mensaje.msg_controllen = sizeof control.bytes;
        cmsghdr *c = CMSG_FIRSTHDR(&mensaje);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(c), &descriptor, sizeof(int));
    }
    return sendmsg(extremo, &mensaje, MSG_NOSIGNAL | MSG_DONTWAIT);
}

ssize_t RecibirTrozo(int extremo, char *destino, std::size_t n, std::vector<Descriptor> &recibidos, bool &ajeno)
{
    iovec bytes{destino, n};
    msghdr mensaje{};
    mensaje.msg_iov = &bytes;
    mensaje.msg_iovlen = 1;
    Control control{};
    mensaje.msg_control = control.bytes;
    mensaje.msg_controllen = sizeof control.bytes;
    const ssize_t leidos = recvmsg(extremo, &mensaje, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
    if (leidos < 0)
        return leidos;
    for (cmsghdr *c = CMSG_FIRSTHDR(&mensaje); c; c = CMSG_NXTHDR(&mensaje, c)) {
        if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS || c->cmsg_len != CMSG_LEN(sizeof(int))) {
            ajeno = true;
            continue;
        }
        int recibido = -1;
        std::memcpy(&recibido, CMSG_DATA(c), sizeof(int));
        recibidos.emplace_back(recibido);
    }
    if (mensaje.msg_flags & MSG_CTRUNC)
        ajeno = true;
    return leidos;
}

std::optional<Canal::Falla> Canal::Enviar(QByteArrayView trama, Plazo plazo, int descriptor)
{
    // A peer that answers at once never makes us wait: the deadline is checked here too.
    if (Vencido(plazo))
        return Falla::Tiempo;
    const char *p = trama.data();
    return Transferir(std::size_t(trama.size()), POLLOUT, plazo, [&](std::size_t queda) {
        const ssize_t enviados = EnviarTrozo(extremo_.Numero(), p, queda, descriptor);
        if (enviados > 0) {
            p += enviados;
            descriptor = -1; // gone with the first bytes
        }
        return enviados;
    });
}

std::optional<Canal::Falla> Canal::RecibirBytes(char *destino, std::size_t n, Plazo plazo, Descriptor *descriptor)
{
    bool ajeno = false;
    std::vector<Descriptor> recibidos;
    const auto falla = Transferir(n, POLLIN, plazo, [&](std::size_t queda) {
        const ssize_t leidos = RecibirTrozo(extremo_.Numero(), destino, queda, recibidos, ajeno);
        if (leidos > 0)
            destino += leidos;
        return leidos;
    });
    if (falla)
        return falla;
    // At most one descriptor a frame, and only where one is taken; the rest are closed.
    if (ajeno || recibidos.size() > 1 || (!recibidos.empty() && (!descriptor || *descriptor)))
        return Falla::Ilegible;
    if (!recibidos.empty())
        *descriptor = std::move(recibidos.front());
    return std::nullopt;
}

std::optional<Canal::Falla> Canal::Recibir(QByteArray &carga, std::uint32_t maximo, Plazo plazo, Descriptor *descriptor)
{
    if (Vencido(plazo))
        return Falla::Tiempo;
    if (descriptor)
        descriptor->Cerrar();
    char cabecera[ProtocoloLector::Cabecera];
    if (const auto falla = RecibirBytes(cabecera, sizeof cabecera, plazo, descriptor))
        return falla;
    const std::uint32_t largo = ProtocoloLector::LargoCarga(cabecera);
    if (largo > maximo)
        return Falla::Ilegible;
    carga = QByteArray(qsizetype(largo), Qt::Uninitialized);
    return RecibirBytes(carga.data(), largo, plazo, descriptor);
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
