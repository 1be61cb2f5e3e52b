// The benchmark: the program as its user meets it, measured from outside. The installed
// program (its three executables and a catalogue in one folder) runs as processes on a
// private Xvfb; a client of that server sees every drawing (XDamage on the root window)
// and drives the window (XTEST). Each ratio is the median of pairs run one right after
// the other, in alternating order; the first row, the program against itself in another
// folder, shows how far a ratio moves by chance. Prints one Markdown table. Run through
// bench/run.
//
//   precios-bench --instalado FOLDER [--repeticiones N] [--capturas FOLDER]

#include "Informe.h"
#include "Medicion.h"
#include "PantallaVirtual.h"
#include "Procesos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace {

const char *const Ejecutables[] = {"precios-actualizaciones", "precios-catalogo", "precios-lector"};
const QString NombreCatalogo = QStringLiteral("Precios_actualizaciones.mdb");
const char *const Tablas[] = {"familias", "anyos", "puestos", "programas"};
// A list holds 32767 entries; a query is read to a full list and one row more.
constexpr long long MaximoEntradas = 32767;

// Where the window's controls are, in its client area (the layout's twips / 15).
constexpr Zona ZonaPrecio{439, 72, 101, 32};
constexpr int FamiliasX = 8 + 217 / 2, FamiliasY = 76 + 21 / 2;

// A drawing has settled once the screen is still this long.
constexpr double Quieto = 0.1;
constexpr double Plazo = 20; // for anything the window does, seconds

bool Fracaso(const std::string &texto)
{
    std::fprintf(stderr, "precios-bench: %s\n", texto.c_str());
    return false;
}

std::string Nativo(const QString &texto)
{
    return QFile::encodeName(texto).toStdString();
}

PantallaVirtual pantalla;
QString capturas; // where the screenshots go, when asked for

// The image of a zone as a PPM file, for a person to look at.
void Capturar(const QString &nombre, const Zona &zona)
{
    if (capturas.isEmpty())
        return;
    const std::vector<std::uint8_t> pixeles = pantalla.Imagen(zona);
    QFile f(capturas + QLatin1Char('/') + nombre + QStringLiteral(".ppm"));
    if (pixeles.size() != std::size_t(zona.ancho * zona.alto * 4) || !f.open(QIODevice::WriteOnly))
        return;
    QByteArray ppm =
        QByteArray("P6\n") + QByteArray::number(zona.ancho) + ' ' + QByteArray::number(zona.alto) + "\n255\n";
    for (std::size_t i = 0; i < pixeles.size(); i += 4) // BGRX
        ppm.append(char(pixeles[i + 2])).append(char(pixeles[i + 1])).append(char(pixeles[i]));
    f.write(ppm);
}

// One window started from exec to its first paint.
struct Ventana
{
    long pid = 0;
    xcb_window_t id = 0;
    Zona zona;
    double primerPintado = -1;        // seconds from exec
    std::vector<std::uint8_t> precio; // the price box once the window settled
};

// From a moment to the first drawing of the price box that shows it as it then stays:
// each drawing there is looked at as it is heard of (an image right away), and the first
// one that already shows what the box shows once the screen is still is the one counted.
// Seconds from `desde`; -1 when the box ends as `antes` or nothing settles.
using Vistas = std::vector<std::pair<double, std::vector<std::uint8_t>>>;
double PrecioPintado(const Zona &precio, double desde, const std::vector<std::uint8_t> *antes,
                     std::vector<std::uint8_t> &final, Vistas vistas = {})
{
    double ultimo = Ahora();
    const double limite = desde + Plazo;
    while (const auto d = pantalla.SiguienteDano(std::min(limite, ultimo + Quieto))) {
        ultimo = d->cuando;
        if (d->zona.Corta(precio))
            vistas.emplace_back(d->cuando, pantalla.Imagen(precio));
    }
    final = pantalla.Imagen(precio);
    if (final.empty() || (antes && *antes == final))
        return -1;
    for (const auto &[cuando, imagen] : vistas)
        if (imagen == final)
            return cuando - desde;
    return -1;
}

// Starts a program of a folder and waits for its window's first paint, price and all.
std::optional<Ventana> Abrir(const std::string &programa, const QString &captura = QString())
{
    pantalla.Aquietar(Quieto / 2, Ahora() + Plazo);
    Ventana v;
    const double inicio = Ahora();
    v.pid = Lanzar({programa});
    if (v.pid == 0)
        return std::nullopt;
    // The window is looked for at the first drawing after exec; the drawings heard of
    // until it is found count too.
    std::vector<Dano> previos;
    while (!v.id) {
        const auto d = pantalla.SiguienteDano(inicio + Plazo);
        if (!d)
            break;
        previos.push_back(*d);
        if (const auto w = pantalla.VentanaDe(v.pid, false)) {
            v.id = w->first;
            v.zona = w->second;
        }
    }
    if (!v.id) {
        Terminar(v.pid, Descendientes(v.pid), Ahora());
        return std::nullopt;
    }
    const Zona precio{v.zona.x + ZonaPrecio.x, v.zona.y + ZonaPrecio.y, ZonaPrecio.ancho, ZonaPrecio.alto};
    Vistas vistas;
    for (const Dano &d : previos)
        if (d.zona.Corta(precio))
            vistas.emplace_back(d.cuando, pantalla.Imagen(precio));
    // What the screen showed at the first drawing, for a person to check.
    if (!captura.isEmpty())
        Capturar(captura, v.zona);
    v.primerPintado = PrecioPintado(precio, inicio, nullptr, v.precio, std::move(vistas));
    if (!captura.isEmpty())
        std::fprintf(
            stderr,
            "precios-bench: %s: primer dibujo %dx%d en %d,%d; ventana %dx%d en %d,%d (%s); precio a los %.1f ms\n",
            qPrintable(captura), previos.front().zona.ancho, previos.front().zona.alto, previos.front().zona.x,
            previos.front().zona.y, v.zona.ancho, v.zona.alto, v.zona.x, v.zona.y,
            previos.front().zona.Cubre(v.zona) ? "entera" : "en parte", v.primerPintado * 1e3);
    return v;
}

bool Cerrar(const Ventana &v)
{
    const std::vector<long> descendientes = Descendientes(v.pid);
    pantalla.Cerrar(v.id);
    return Terminar(v.pid, descendientes, Ahora() + Plazo) == 0;
}

// A case folder: the installed executables and a catalogue, as the program is set up.
bool Carpeta(const QString &carpeta, const QString &instalado, const QString &catalogo)
{
    if (!QDir().mkpath(carpeta))
        return false;
    for (const char *e : Ejecutables) {
        const QString nombre = QString::fromLatin1(e);
        if (!QFile::copy(instalado + QLatin1Char('/') + nombre, carpeta + QLatin1Char('/') + nombre))
            return false;
    }
    const QString destino = carpeta + QLatin1Char('/') + NombreCatalogo;
    if (catalogo.isEmpty()) {
        // No catalogue: a file that is no database; the window opens on empty lists.
        QFile falso(destino);
        return falso.open(QIODevice::WriteOnly);
    }
    return QFile::copy(catalogo, destino);
}

// The reader maps its file, and a page it touches maps with it the piece of the
// system's cache that holds it: 64 kB when the reader's own reads brought the file in,
// a whole 2 MB piece after libmdb's buffered reads (mdb-export, the floors), which added
// 2.5 MB to the reader's peak on grande.mdb. So the file leaves the cache first, and the
// peak is the program's, not what the bench read before.
bool SacarDeCache(const QString &fichero)
{
    const int fd = open(QFile::encodeName(fichero).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool bien = posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    close(fd);
    return bien;
}

// One ratio: pairs of two measures, one right after the other, in alternating order.
struct Par
{
    Muestras a, b, razon;
    bool Medir(int veces, const std::function<double()> &medirA, const std::function<double()> &medirB)
    {
        for (int i = 0; i < veces; ++i) {
            double x = 0, y = 0;
            if ((a.valores.size() % 2) == 0) {
                x = medirA();
                y = x >= 0 ? medirB() : -1;
            } else {
                y = medirB();
                x = y >= 0 ? medirA() : -1;
            }
            if (x < 0 || y < 0)
                return false;
            a.valores.push_back(x);
            b.valores.push_back(y);
            razon.valores.push_back(x / y);
        }
        return true;
    }
};

std::optional<long long> Numero(std::string_view texto)
{
    long long valor = 0;
    while (!texto.empty() && (texto.back() == '\n' || texto.back() == ' '))
        texto.remove_suffix(1);
    const auto r = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    if (r.ec != std::errc{} || r.ptr != texto.data() + texto.size())
        return std::nullopt;
    return valor;
}

// The numbers of a line the floor prints, blank-separated.
std::optional<std::vector<long long>> Numeros(std::string_view texto)
{
    std::vector<long long> numeros;
    while (!texto.empty() && texto.back() == '\n')
        texto.remove_suffix(1);
    while (!texto.empty()) {
        const auto blanco = texto.find(' ');
        const auto numero = Numero(texto.substr(0, blanco));
        if (!numero)
            return std::nullopt;
        numeros.push_back(*numero);
        texto.remove_prefix(blanco == std::string_view::npos ? texto.size() : blanco + 1);
    }
    return numeros;
}

// One walk of the floor: its wall and CPU time, and the rows it walked.
struct Paseo
{
    double segundos = -1;
    double cpu = -1;
    long long filas = 0;
};
Paseo Pasear(const std::vector<std::string> &argumentos)
{
    const Ejecucion e = Ejecutar(argumentos, true);
    const auto n = Numeros(e.salida);
    if (e.estado != 0 || !n || n->size() != 3)
        return {};
    return {double((*n)[0]) / 1e9, double((*n)[1]) / 1e9, (*n)[2]};
}

// One row of the table: a ratio of two measures, the pairs of them a round takes, what
// it is held to, and how a measure is shown.
struct Fila
{
    QString nombre;
    int porRonda;
    std::function<double()> medirA, medirB;
    std::optional<double> objetivo;
    std::function<QString(double)> mostrar;
};

// Three decimals, so that a ratio just past its target does not read as the target.
QString Veces(double razon)
{
    return TextoNumero(razon, 3) + QStringLiteral(" ×");
}

QString Megas(double bytes)
{
    return TextoNumero(bytes / 1e6, 1) + QStringLiteral(" MB");
}

} // namespace

int main(int argc, char *argv[])
{
    AdoptarHuerfanos();
    int repeticiones = 9;
    QString instalado;
    bool bienLlamado = argc % 2 == 1;
    for (int i = 1; bienLlamado && i + 1 < argc; i += 2) {
        const std::string_view opcion(argv[i]);
        if (opcion == "--repeticiones" && Numero(argv[i + 1]) && *Numero(argv[i + 1]) > 0)
            repeticiones = int(*Numero(argv[i + 1]));
        else if (opcion == "--instalado")
            instalado = QFile::decodeName(argv[i + 1]);
        else if (opcion == "--capturas")
            capturas = QFile::decodeName(argv[i + 1]);
        else
            bienLlamado = false;
    }
    if (!bienLlamado || instalado.isEmpty()) {
        std::fprintf(stderr, "Uso: precios-bench --instalado CARPETA [--repeticiones N] [--capturas CARPETA]\n");
        return 2;
    }
    std::string herramientas;
    {
        char propio[4096];
        const ssize_t largo = readlink("/proc/self/exe", propio, sizeof propio - 1);
        const std::string ruta(propio, std::size_t(std::max<ssize_t>(largo, 0)));
        herramientas = ruta.substr(0, ruta.rfind('/') + 1);
    }
    const std::string suelo = herramientas + "precios-bench-suelo";
    const std::string desnuda = herramientas + "precios-bench-desnuda";

    // The program installed in a folder per case.
    QTemporaryDir casos;
    const QString catalogos = QStringLiteral(PRECIOS_BENCH_CATALOGOS);
    const QString ejemplo = casos.path() + QStringLiteral("/ejemplo");
    const QString grande = casos.path() + QStringLiteral("/grande");
    const QString ninguno = casos.path() + QStringLiteral("/ninguno");
    const QString otroNinguno = casos.path() + QStringLiteral("/otro-ninguno");
    if (!casos.isValid() || !Carpeta(ejemplo, instalado, catalogos + QStringLiteral("/ejemplo.mdb"))
        || !Carpeta(grande, instalado, catalogos + QStringLiteral("/grande.mdb"))
        || !Carpeta(ninguno, instalado, QString()) || !Carpeta(otroNinguno, instalado, QString()))
        return Fracaso("no se pueden preparar las carpetas del programa desde " + Nativo(instalado)), 1;
    const QString ficheroGrande = grande + QLatin1Char('/') + NombreCatalogo;
    const QString ficheroNinguno = ninguno + QLatin1Char('/') + NombreCatalogo;
    const std::string ventanaEjemplo = Nativo(ejemplo) + "/precios-actualizaciones";
    const std::string ventanaGrande = Nativo(grande) + "/precios-actualizaciones";
    const std::string ventanaNinguno = Nativo(ninguno) + "/precios-actualizaciones";
    const std::string ventanaOtroNinguno = Nativo(otroNinguno) + "/precios-actualizaciones";
    const std::string comprobador = Nativo(grande) + "/precios-catalogo";

    // The floors, on grande.mdb itself: family 3's programs query walks the table to its
    // list's full and one row more; the checker reads every row of the four tables.
    const std::vector<std::string> sueloFamilia = {suelo, "programas", Nativo(ficheroGrande), "3",
                                                   std::to_string(MaximoEntradas + 1)};
    const std::vector<std::string> sueloCatalogo = {suelo, "catalogo", Nativo(ficheroGrande)};
    const Paseo paseoFamilia = Pasear(sueloFamilia);
    const Paseo paseoCatalogo = Pasear(sueloCatalogo);
    if (paseoFamilia.segundos < 0 || paseoCatalogo.segundos < 0)
        return Fracaso("libmdb no recorre grande.mdb"), 1;

    std::string motivo;
    if (!pantalla.Iniciar(motivo))
        return Fracaso(motivo), 1;
    setenv("DISPLAY", pantalla.Nombre().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    // As in a desktop session: a runtime folder of the user's own.
    const QString sesion = casos.path() + QStringLiteral("/sesion");
    if (!QDir().mkpath(sesion)
        || !QFile::setPermissions(sesion, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return Fracaso("no se puede preparar XDG_RUNTIME_DIR"), 1;
    setenv("XDG_RUNTIME_DIR", Nativo(sesion).c_str(), 1);

    // Exec to first paint of one window, which is then closed.
    std::vector<std::uint8_t> precioVacio;
    auto arranque = [&](const std::string &programa, bool conPrecio) {
        const auto v = Abrir(programa);
        if (!v || v->primerPintado < 0 || !Cerrar(*v)
            || (conPrecio ? v->precio == precioVacio : v->precio != precioVacio)) {
            Fracaso("la ventana de " + programa + " no se pinta como debe");
            return -1.0;
        }
        return v->primerPintado;
    };
    // Window and reader: the peaks of every process of the window, once it settled, in bytes.
    auto memoria = [&](const std::string &programa, const QString &catalogo) {
        if (!SacarDeCache(catalogo))
            return -1.0;
        const auto v = Abrir(programa);
        if (!v || v->primerPintado < 0)
            return -1.0;
        long kb = PicoKb(v->pid);
        for (long d : Descendientes(v->pid))
            kb += PicoKb(d);
        return Cerrar(*v) ? double(kb) * 1024 : -1.0;
    };
    // On a fresh window on grande.mdb: family 3 chosen with a click in the family list's
    // popup (opened with a click), from that click to the first drawing of the new price.
    auto cambio = [&](bool capturar) {
        auto v = Abrir(ventanaGrande);
        if (!v || v->primerPintado < 0)
            return -1.0;
        double segundos = -1;
        pantalla.Pulsar(v->zona.x + FamiliasX, v->zona.y + FamiliasY);
        bool emergente = false;
        for (const double limite = Ahora() + Plazo; !emergente && Ahora() < limite;) {
            pantalla.Aquietar(Quieto / 4, limite);
            emergente = pantalla.VentanaDe(v->pid, true).has_value();
        }
        const auto lista = pantalla.VentanaDe(v->pid, true);
        if (emergente && lista) {
            pantalla.Aquietar(Quieto / 2, Ahora() + Plazo);
            if (capturar)
                Capturar(QStringLiteral("familias"), lista->second);
            // The popup holds the three families, one below the other: the third's middle.
            const Zona &z = lista->second;
            const Zona precio{v->zona.x + ZonaPrecio.x, v->zona.y + ZonaPrecio.y, ZonaPrecio.ancho, ZonaPrecio.alto};
            const std::vector<std::uint8_t> antes = pantalla.Imagen(precio);
            const double inicio = Ahora();
            pantalla.Pulsar(z.x + z.ancho / 2, z.y + z.alto * 5 / 6);
            std::vector<std::uint8_t> final;
            segundos = PrecioPintado(precio, inicio, &antes, final);
            if (capturar)
                Capturar(QStringLiteral("familia-3"), v->zona);
        }
        if (!Cerrar(*v) || segundos < 0) {
            Fracaso("el cambio a la familia 3 en grande.mdb no pinta un precio nuevo");
            return -1.0;
        }
        return segundos;
    };
    auto comprobar = [&] {
        const Ejecucion e = Ejecutar({comprobador});
        // 0: read complete; 1: read, with problems to report.
        return e.estado == 0 || e.estado == 1 ? e : Ejecucion{};
    };

    // The warm-up: every case once, not counted; the no-catalogue price box is the empty one.
    {
        auto v = Abrir(ventanaNinguno, QStringLiteral("ninguno"));
        if (!v || v->primerPintado < 0 || !Cerrar(*v))
            return Fracaso("la ventana sin catálogo no se pinta"), 1;
        precioVacio = v->precio;
        for (const auto &[programa, nombre] :
             {std::pair{ventanaEjemplo, "ejemplo"}, std::pair{ventanaGrande, "grande"}}) {
            auto w = Abrir(programa, QString::fromLatin1(nombre));
            if (!w || w->primerPintado < 0 || !Cerrar(*w) || w->precio == precioVacio)
                return Fracaso(std::string("la ventana con ") + nombre + " no muestra un precio"), 1;
        }
        if (arranque(ventanaOtroNinguno, false) < 0 || arranque(desnuda, false) < 0 || cambio(!capturas.isEmpty()) < 0
            || !comprobar().lanzado)
            return 1;
    }

    // The cases take turns in every round, so a slower spell of the machine falls on all
    // of them alike.
    constexpr int ArranquesPorRonda = 5;
    constexpr int CambiosPorRonda = 2;
    auto arranqueCon = [&](const std::string &programa, bool conPrecio) {
        return [&arranque, programa, conPrecio] { return arranque(programa, conPrecio); };
    };
    auto comprobadorEntero = [&](bool cpu) {
        return [&comprobar, cpu] {
            const Ejecucion e = comprobar();
            return !e.lanzado ? -1.0 : cpu ? e.cpu : e.segundos;
        };
    };
    std::vector<Fila> filas = {
        {QStringLiteral("noise: exec to first paint, no catalogue / no catalogue in another folder"), ArranquesPorRonda,
         arranqueCon(ventanaNinguno, false), arranqueCon(ventanaOtroNinguno, false), std::nullopt, TextoTiempo},
        {QStringLiteral("exec to first paint, demo catalogue / no catalogue (a file that is no database)"),
         ArranquesPorRonda, arranqueCon(ventanaEjemplo, true), arranqueCon(ventanaNinguno, false), 1.05, TextoTiempo},
        {QStringLiteral("exec to first paint, no catalogue / a bare Qt Widgets window with the same controls"),
         ArranquesPorRonda, arranqueCon(ventanaNinguno, false), arranqueCon(desnuda, false), 1.08, TextoTiempo},
        {QStringLiteral("exec to first paint, `grande.mdb` / no catalogue"), ArranquesPorRonda,
         arranqueCon(ventanaGrande, true), arranqueCon(ventanaNinguno, false), 1.50, TextoTiempo},
        {QStringLiteral("family change on `grande.mdb`, first visit (1 → 3), click to price shown / walk-plus-decode "
                        "floor of the %1 `programas` rows it filters")
             .arg(paseoFamilia.filas),
         CambiosPorRonda, [&] { return cambio(false); }, [&] { return Pasear(sueloFamilia).segundos; }, 2.0,
         TextoTiempo},
        {QStringLiteral("peak memory on `grande.mdb` / with no catalogue (window + reader, VmHWM at first paint, "
                        "summed)"),
         1, [&] { return memoria(ventanaGrande, ficheroGrande); },
         [&] { return memoria(ventanaNinguno, ficheroNinguno); }, 1.6, Megas},
        {QStringLiteral("`precios-catalogo grande.mdb` / `mdb-export` of the four tables, wall"), 1,
         comprobadorEntero(false),
         [&] {
             double s = 0;
             for (const char *tabla : Tablas) {
                 const Ejecucion e = Ejecutar({"mdb-export", Nativo(ficheroGrande), tabla});
                 if (e.estado != 0)
                     return -1.0;
                 s += e.segundos;
             }
             return s;
         },
         0.15, TextoTiempo},
        {QStringLiteral("`precios-catalogo` CPU / walk-plus-decode floor of the %1 rows it reads (the four tables), "
                        "CPU")
             .arg(paseoCatalogo.filas),
         1, comprobadorEntero(true), [&] { return Pasear(sueloCatalogo).cpu; }, 3.5, TextoTiempo},
    };
    std::vector<Par> pares(filas.size());
    std::vector<std::size_t> repetidos(filas.size(), 0); // pairs added, being near its target
    auto medir = [&](std::size_t i, int veces) {
        if (!pares[i].Medir(veces, filas[i].medirA, filas[i].medirB))
            return Fracaso("una medida falla: " + filas[i].nombre.toStdString());
        return true;
    };
    for (int ronda = 1; ronda <= repeticiones; ++ronda) {
        for (std::size_t i = 0; i < filas.size(); ++i)
            if (!medir(i, filas[i].porRonda))
                return 1;
        std::fprintf(stderr, "\rprecios-bench: %d/%d", ronda, repeticiones);
    }
    std::fputc('\n', stderr);

    // How far a ratio of like to like strays from 1 in its middle half of pairs: a row
    // that near its target is measured again, as many pairs more, before it is judged.
    const Muestras &ruido = pares.front().razon;
    const double margen = std::max({0.0, 1 - ruido.Cuantil(0.25), ruido.Cuantil(0.75) - 1});
    for (std::size_t i = 0; i < filas.size(); ++i) {
        const auto objetivo = filas[i].objetivo;
        if (!objetivo || std::abs(pares[i].razon.Mediana() - *objetivo) > margen * *objetivo)
            continue;
        std::fprintf(stderr, "precios-bench: de nuevo, cerca de su objetivo: %s\n", qPrintable(filas[i].nombre));
        repetidos[i] = std::size_t(filas[i].porRonda * repeticiones);
        if (!medir(i, filas[i].porRonda * repeticiones))
            return 1;
    }

    Informe informe({QStringLiteral("row (%1 rounds)").arg(repeticiones), QStringLiteral("values (medians)"),
                     QStringLiteral("median of pairs"), QStringLiteral("spread (quartiles of pairs)"),
                     QStringLiteral("target"), QStringLiteral("holds")});
    for (std::size_t i = 0; i < filas.size(); ++i) {
        const Fila &fila = filas[i];
        const Par &par = pares[i];
        const Muestras &razon = par.razon;
        QString nombre =
            fila.nombre
            + QStringLiteral("; %1 pair%2").arg(razon.valores.size()).arg(razon.valores.size() == 1 ? "" : "s");
        if (repetidos[i] > 0)
            nombre += QStringLiteral(" (%1 of them added: within the noise of its target)").arg(repetidos[i]);
        const QStringList celdas = {
            nombre, fila.mostrar(par.a.Mediana()) + QStringLiteral(" / ") + fila.mostrar(par.b.Mediana()),
            Veces(razon.Mediana()),
            TextoNumero(razon.Cuantil(0.25), 3) + QStringLiteral("–") + TextoNumero(razon.Cuantil(0.75), 3)};
        if (fila.objetivo)
            informe.Fila(celdas, QStringLiteral("≤ %1 ×").arg(TextoNumero(*fila.objetivo, 2)),
                         razon.Mediana() <= *fila.objetivo);
        else
            informe.Fila(celdas);
    }
    std::fputs(qPrintable(informe.Markdown()), stdout);
    std::printf("\nNoise: the quartiles of a ratio of like to like lie up to %s %% from 1; a row within that of "
                "its target was measured again before it was judged.\n",
                qPrintable(TextoNumero(margen * 100, 1)));
    return 0;
}
