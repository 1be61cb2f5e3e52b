#pragma once

// The desktop's side of a window, over an X connection of the test's own: the window of
// a process, the window manager's ping and the close box, as real messages through the
// X server, so that what answers is the window's own event handling.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include <poll.h>
#include <sys/types.h>

class EscritorioX
{
public:
    using Reloj = std::chrono::steady_clock;

    EscritorioX() : x_(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(x_))
            return;
        raiz_ = xcb_setup_roots_iterator(xcb_get_setup(x_)).data->root;
        // A window's answer to a ping goes to the root, for a client that watches the root
        // itself (or redirects its children, as only the window manager may).
        const std::uint32_t mascara = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(x_, raiz_, XCB_CW_EVENT_MASK, &mascara);
        protocolos_ = Atomo("WM_PROTOCOLS");
        ping_ = Atomo("_NET_WM_PING");
        borrar_ = Atomo("WM_DELETE_WINDOW");
        pid_ = Atomo("_NET_WM_PID");
        xcb_flush(x_);
    }
    ~EscritorioX() { xcb_disconnect(x_); }
    EscritorioX(const EscritorioX &) = delete;
    EscritorioX &operator=(const EscritorioX &) = delete;

    bool Conectado() const { return !xcb_connection_has_error(x_) && ping_ && borrar_; }

    // The mapped window of that process, or none.
    std::optional<xcb_window_t> VentanaDe(pid_t pid)
    {
        const Respuesta<xcb_query_tree_reply_t> arbol(xcb_query_tree_reply(x_, xcb_query_tree(x_, raiz_), nullptr));
        if (!arbol)
            return std::nullopt;
        const xcb_window_t *hijas = xcb_query_tree_children(arbol.get());
        for (int k = 0; k < xcb_query_tree_children_length(arbol.get()); ++k) {
            const Respuesta<xcb_get_property_reply_t> propiedad(xcb_get_property_reply(
                x_, xcb_get_property(x_, false, hijas[k], pid_, XCB_ATOM_CARDINAL, 0, 1), nullptr));
            if (!propiedad || propiedad->format != 32 || xcb_get_property_value_length(propiedad.get()) != 4
                || *static_cast<const std::uint32_t *>(xcb_get_property_value(propiedad.get())) != std::uint32_t(pid))
                continue;
            const Respuesta<xcb_get_window_attributes_reply_t> atributos(
                xcb_get_window_attributes_reply(x_, xcb_get_window_attributes(x_, hijas[k]), nullptr));
            if (atributos && atributos->map_state == XCB_MAP_STATE_VIEWABLE)
                return hijas[k];
        }
        return std::nullopt;
    }

    // Pings the window as a window manager does; how long its answer took, none when it
    // did not come within `espera`.
    std::optional<Reloj::duration> Ping(xcb_window_t ventana, std::chrono::milliseconds espera)
    {
        const std::uint32_t marca = ++marca_;
        const Reloj::time_point enviado = Reloj::now();
        Enviar(ventana, ping_, marca);
        const Reloj::time_point fin = enviado + espera;
        for (;;) {
            while (const Respuesta<xcb_generic_event_t> evento{xcb_poll_for_event(x_)}) {
                if ((evento->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
                    continue;
                const auto *mensaje = reinterpret_cast<const xcb_client_message_event_t *>(evento.get());
                if (mensaje->window == raiz_ && mensaje->type == protocolos_ && mensaje->data.data32[0] == ping_
                    && mensaje->data.data32[1] == marca)
                    return Reloj::now() - enviado;
            }
            const auto queda = std::chrono::ceil<std::chrono::milliseconds>(fin - Reloj::now()).count();
            if (queda <= 0 || xcb_connection_has_error(x_))
                return std::nullopt;
            pollfd fd{xcb_get_file_descriptor(x_), POLLIN, 0};
            poll(&fd, 1, int(queda));
        }
    }

    // What the window's close box sends.
    void Cerrar(xcb_window_t ventana) { Enviar(ventana, borrar_, XCB_CURRENT_TIME); }

private:
    struct Liberar
    {
        void operator()(void *p) const { std::free(p); }
    };
    template <typename T>
    using Respuesta = std::unique_ptr<T, Liberar>;

    xcb_atom_t Atomo(const char *nombre)
    {
        const Respuesta<xcb_intern_atom_reply_t> atomo(
            xcb_intern_atom_reply(x_, xcb_intern_atom(x_, false, std::uint16_t(std::strlen(nombre)), nombre), nullptr));
        return atomo ? atomo->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    void Enviar(xcb_window_t ventana, xcb_atom_t protocolo, std::uint32_t marca)
    {
        xcb_client_message_event_t mensaje{};
        mensaje.response_type = XCB_CLIENT_MESSAGE;
        mensaje.format = 32;
        mensaje.window = ventana;
        mensaje.type = protocolos_;
        mensaje.data.data32[0] = protocolo;
        mensaje.data.data32[1] = marca;
        mensaje.data.data32[2] = ventana;
        xcb_send_event(x_, false, ventana, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&mensaje));
        // A round trip: the server has dispatched the message before anything else goes,
        // this connection's end included, which could otherwise drop it.
        std::free(xcb_get_input_focus_reply(x_, xcb_get_input_focus(x_), nullptr));
    }

    xcb_connection_t *x_;
    xcb_window_t raiz_ = XCB_WINDOW_NONE;
    xcb_atom_t protocolos_ = XCB_ATOM_NONE;
    xcb_atom_t ping_ = XCB_ATOM_NONE;
    xcb_atom_t borrar_ = XCB_ATOM_NONE;
    xcb_atom_t pid_ = XCB_ATOM_NONE;
    std::uint32_t marca_ = 0;
};
