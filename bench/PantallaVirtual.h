#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A rectangle of the screen, in root coordinates.
struct Zona
{
    int x = 0, y = 0, ancho = 0, alto = 0;
    bool Corta(const Zona &otra) const
    {
        return x < otra.x + otra.ancho && otra.x < x + ancho && y < otra.y + otra.alto && otra.y < y + alto;
    }
    bool Cubre(const Zona &otra) const
    {
        return x <= otra.x && y <= otra.y && x + ancho >= otra.x + otra.ancho && y + alto >= otra.y + otra.alto;
    }
};

// What the server drew, as the watcher heard of it: where, and when (steady clock, s).
struct Dano
{
    Zona zona;
    double cuando = 0;
};

// A private Xvfb and one client of it that watches and drives the screen from outside:
// every drawing on the root window or any window under it (XDamage, raw rectangles, as
// screen-sharing servers follow a desktop), the windows a process maps, images of a zone,
// and the pointer through XTEST.
class PantallaVirtual
{
public:
    PantallaVirtual() = default;
    ~PantallaVirtual();
    PantallaVirtual(const PantallaVirtual &) = delete;
    PantallaVirtual &operator=(const PantallaVirtual &) = delete;

    // Starts Xvfb on a display it picks; the reason on failure.
    bool Iniciar(std::string &motivo);
    // ":N", for the DISPLAY of the programs watched.
    const std::string &Nombre() const { return nombre_; }

    // The next drawing until `limite` (steady clock, s); nothing once it passes.
    std::optional<Dano> SiguienteDano(double limite);
    // Takes in drawings until `quieto` seconds pass without one, or `limite` passes; the
    // time of the last drawing, 0 for none.
    double Aquietar(double quieto, double limite);

    // The viewable top-level window whose _NET_WM_PID is `pid` and its zone; with
    // `emergente`, an override-redirect one (a list's popup), else a managed one.
    std::optional<std::pair<xcb_window_t, Zona>> VentanaDe(long pid, bool emergente);
    // The pixels of a zone of the screen.
    std::vector<std::uint8_t> Imagen(const Zona &zona);

    // A click of the first button at a point.
    void Pulsar(int x, int y);
    // Asks a window to close, as its close box does (WM_DELETE_WINDOW).
    void Cerrar(xcb_window_t ventana);

private:
    xcb_atom_t Atomo(const char *nombre);

    long xvfb_ = 0;
    std::string nombre_;
    xcb_connection_t *conexion_ = nullptr;
    xcb_window_t raiz_ = 0;
    std::uint8_t primerEvento_ = 0; // of the damage extension
};
