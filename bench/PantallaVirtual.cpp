#include "PantallaVirtual.h"

#include "Procesos.h"

#include <xcb/damage.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

template <typename T>
using Respuesta = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Respuesta<T> Tomar(T *r)
{
    return Respuesta<T>(r, &std::free);
}

} // namespace

PantallaVirtual::~PantallaVirtual()
{
    if (conexion_)
        xcb_disconnect(conexion_);
    if (xvfb_ > 0) {
        kill(pid_t(xvfb_), SIGTERM);
        int estado = 0;
        while (waitpid(pid_t(xvfb_), &estado, 0) < 0 && errno == EINTR) {
        }
    }
}

bool PantallaVirtual::Iniciar(std::string &motivo)
{
    // Xvfb writes the display it took on this pipe once it listens.
    int tubo[2];
    if (pipe2(tubo, O_CLOEXEC) != 0) {
        motivo = "no hay tubería para Xvfb";
        return false;
    }
    const std::string escritura = std::to_string(tubo[1]);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&acciones, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&acciones, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // dup2 onto itself clears its close-on-exec flag in the child alone.
    posix_spawn_file_actions_adddup2(&acciones, tubo[1], tubo[1]);
    std::vector<std::string> argumentos = {"Xvfb",         "-displayfd", escritura, "-screen", "0",
                                           "1280x1024x24", "-nolisten",  "tcp",     "-noreset"};
    std::vector<char *> argv;
    for (std::string &a : argumentos)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, "Xvfb", &acciones, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    close(tubo[1]);
    if (error != 0) {
        close(tubo[0]);
        motivo = "no se puede lanzar Xvfb";
        return false;
    }
    xvfb_ = pid;
    std::string numero;
    char c;
    while (read(tubo[0], &c, 1) == 1 && c != '\n')
        numero += c;
    close(tubo[0]);
    if (numero.empty()) {
        motivo = "Xvfb no dice qué pantalla abrió";
        return false;
    }
    nombre_ = ':' + numero;

    int pantalla = 0;
    conexion_ = xcb_connect(nombre_.c_str(), &pantalla);
    if (xcb_connection_has_error(conexion_)) {
        motivo = "no se puede conectar con Xvfb";
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conexion_));
    for (int i = 0; i < pantalla; ++i)
        xcb_screen_next(&it);
    raiz_ = it.data->root;

    const xcb_query_extension_reply_t *damage = xcb_get_extension_data(conexion_, &xcb_damage_id);
    const xcb_query_extension_reply_t *test = xcb_get_extension_data(conexion_, &xcb_test_id);
    if (!damage || !damage->present || !test || !test->present) {
        motivo = "Xvfb no tiene DAMAGE o XTEST";
        return false;
    }
    primerEvento_ = damage->first_event;
    auto version = Tomar(xcb_damage_query_version_reply(
        conexion_, xcb_damage_query_version(conexion_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
    if (!version) {
        motivo = "DAMAGE no responde";
        return false;
    }
    // The root's damage takes in whatever is drawn in the windows under it.
    xcb_damage_create(conexion_, xcb_generate_id(conexion_), raiz_, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(conexion_);
    return true;
}

std::optional<Dano> PantallaVirtual::SiguienteDano(double limite)
{
    for (;;) {
        while (xcb_generic_event_t *e = xcb_poll_for_event(conexion_)) {
            const auto evento = Tomar(e);
            if ((evento->response_type & 0x7f) == primerEvento_ + XCB_DAMAGE_NOTIFY) {
                const auto *d = reinterpret_cast<const xcb_damage_notify_event_t *>(evento.get());
                return Dano{{d->area.x, d->area.y, d->area.width, d->area.height}, Ahora()};
            }
        }
        if (xcb_connection_has_error(conexion_))
            return std::nullopt;
        const double falta = limite - Ahora();
        if (falta <= 0)
            return std::nullopt;
        pollfd p{xcb_get_file_descriptor(conexion_), POLLIN, 0};
        poll(&p, 1, int(falta * 1000) + 1);
    }
}

double PantallaVirtual::Aquietar(double quieto, double limite)
{
    double ultimo = 0;
    for (;;) {
        const double hasta = std::min(limite, (ultimo > 0 ? ultimo : Ahora()) + quieto);
        const auto d = SiguienteDano(hasta);
        if (!d)
            return ultimo;
        ultimo = d->cuando;
    }
}

xcb_atom_t PantallaVirtual::Atomo(const char *nombre)
{
    auto r = Tomar(xcb_intern_atom_reply(
        conexion_, xcb_intern_atom(conexion_, 0, std::uint16_t(std::strlen(nombre)), nombre), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
}

std::optional<std::pair<xcb_window_t, Zona>> PantallaVirtual::VentanaDe(long pid, bool emergente)
{
    const xcb_atom_t atomoPid = Atomo("_NET_WM_PID");
    auto arbol = Tomar(xcb_query_tree_reply(conexion_, xcb_query_tree(conexion_, raiz_), nullptr));
    if (!arbol)
        return std::nullopt;
    const xcb_window_t *hijas = xcb_query_tree_children(arbol.get());
    for (int i = 0; i < xcb_query_tree_children_length(arbol.get()); ++i) {
        const xcb_window_t w = hijas[i];
        auto atributos =
            Tomar(xcb_get_window_attributes_reply(conexion_, xcb_get_window_attributes(conexion_, w), nullptr));
        if (!atributos || atributos->map_state != XCB_MAP_STATE_VIEWABLE
            || bool(atributos->override_redirect) != emergente)
            continue;
        auto propiedad = Tomar(xcb_get_property_reply(
            conexion_, xcb_get_property(conexion_, 0, w, atomoPid, XCB_ATOM_CARDINAL, 0, 1), nullptr));
        // A popup names no process: it is the only one of its kind on this screen.
        if (!emergente
            && (!propiedad || xcb_get_property_value_length(propiedad.get()) != 4
                || long(*static_cast<const std::uint32_t *>(xcb_get_property_value(propiedad.get()))) != pid))
            continue;
        auto geometria = Tomar(xcb_get_geometry_reply(conexion_, xcb_get_geometry(conexion_, w), nullptr));
        auto origen = Tomar(
            xcb_translate_coordinates_reply(conexion_, xcb_translate_coordinates(conexion_, w, raiz_, 0, 0), nullptr));
        if (!geometria || !origen)
            continue;
        return std::pair{w, Zona{origen->dst_x, origen->dst_y, geometria->width, geometria->height}};
    }
    return std::nullopt;
}

std::vector<std::uint8_t> PantallaVirtual::Imagen(const Zona &zona)
{
    auto r = Tomar(xcb_get_image_reply(conexion_,
                                       xcb_get_image(conexion_, XCB_IMAGE_FORMAT_Z_PIXMAP, raiz_, std::int16_t(zona.x),
                                                     std::int16_t(zona.y), std::uint16_t(zona.ancho),
                                                     std::uint16_t(zona.alto), ~0u),
                                       nullptr));
    if (!r)
        return {};
    const std::uint8_t *datos = xcb_get_image_data(r.get());
    return std::vector<std::uint8_t>(datos, datos + xcb_get_image_data_length(r.get()));
}

void PantallaVirtual::Pulsar(int x, int y)
{
    xcb_test_fake_input(conexion_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, raiz_, std::int16_t(x), std::int16_t(y), 0);
    xcb_test_fake_input(conexion_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(conexion_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(conexion_);
}

void PantallaVirtual::Cerrar(xcb_window_t ventana)
{
    xcb_client_message_event_t mensaje{};
    mensaje.response_type = XCB_CLIENT_MESSAGE;
    mensaje.format = 32;
    mensaje.window = ventana;
    mensaje.type = Atomo("WM_PROTOCOLS");
    mensaje.data.data32[0] = Atomo("WM_DELETE_WINDOW");
    mensaje.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(conexion_, 0, ventana, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&mensaje));
    xcb_flush(conexion_);
}
