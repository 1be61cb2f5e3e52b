// The catalogue benchmark: times the window's start-up (and its reads, and its reader,
// alone), its family changes and the checker against two floors of exactly the rows each
// one reads (libmdb's own walk, and the project's checked walk with nothing made of the
// rows), on grande.mdb and on copies of it cut to a part of its pages, for the cost per
// row; the program as whole processes, from exec to the first price painted; the demo
// catalogue against no catalogue against the bare window; peak memory of window and
// reader. Prints one Markdown table with the targets the team holds. Run through
// bench/run.
//
//   precios-bench [--repeticiones N]
//   precios-bench [--repeticiones N] --perfil arranque|familia FOLDER   (for a profiler)

#include "CasosVentana.h"
#include "Informe.h"
#include "CatalogoMdb.h"
#include "LecturaSola.h"
#include "LectorSolo.h"
#include "Medicion.h"
#include "Memoria.h"
#include "Procesos.h"
#include "SueloComprobado.h"
#include "SueloLibmdb.h"
#include "Tamanos.h"

#include "RutaCatalogo.h"
#include "RutaLector.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

QtMessageHandler manejadorAnterior = nullptr;

// The loader reports the rows past a list's 32767 entries on every load: formed as in
// the program, but not written out, so the table is all that the run prints.
void Mensaje(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto)
{
    if (contexto.category && std::string_view(contexto.category) == "precios.catalogo")
        return;
    manejadorAnterior(tipo, contexto, texto);
}

bool Fracaso(const QString &texto)
{
    std::fprintf(stderr, "precios-bench: %s\n", qPrintable(texto));
    return false;
}

std::string Nativo(const QString &texto)
{
    return QFile::encodeName(texto).toStdString();
}

// One case timed against its two floors, which run right before and right after it in
// every round; each round also gives the case's ratio to each floor.
enum Suelo { Libmdb = 0, Comprobado = 1 };
struct Medida
{
    Muestras tiempo;
    Muestras suelo[2];
    Muestras razon[2];
    void Anotar(double t, double libmdb, double comprobado)
    {
        tiempo.valores.push_back(t);
        suelo[Libmdb].valores.push_back(libmdb);
        suelo[Comprobado].valores.push_back(comprobado);
        razon[Libmdb].valores.push_back(t / libmdb);
        razon[Comprobado].valores.push_back(t / comprobado);
    }
};

// The family changes timed, families from 1; each starts from the family before it.
struct Cambio
{
    const char *nombre;
    int desde, hasta;
};
constexpr Cambio Cambios[] = {{"1 → 3", 1, 3}, {"3 → 1", 3, 1}, {"2 → 2", 2, 2}, {"2 → 1", 2, 1}};
constexpr int NumCambios = int(std::size(Cambios));
// The same on a fresh window, to families its reader has not read (it has read family 1,
// prepared with the lists): the reader walks the table, as on a family's first visit.
constexpr Cambio Primeras[] = {{"1 → 2", 1, 2}, {"2 → 3", 2, 3}};
constexpr int NumPrimeras = int(std::size(Primeras));

// One size of grande.mdb and its measures.
struct Tamano
{
    Catalogo catalogo;
    Medida arranque;              // in this process
    Medida lectura;               // the start-up's reads alone, in this process
    Medida lector;                // the reader alone, answering them
    Medida cambios[NumCambios];   // in this process, on the window `abierta`
    Medida primeras[NumPrimeras]; // in this process, on each round's fresh window
    Medida comprobador;           // precios-catalogo, a process, against floors as processes
    std::unique_ptr<frmPrincipal> abierta;
};

// Everything measured on grande.mdb alone, and on the small catalogues.
struct Resto
{
    Medida proceso;             // the program from exec to the first price, against floor processes
    Muestras exportar;          // mdb-export of the four tables
    Muestras razonTexto, razonJson, razonComparar; // the checker's runs over mdb-export's
    Muestras json, comparar;
    bool hayJson = false, hayComparar = false;
    // Start-ups in this process and as processes: the demo catalogue, no catalogue, the bare window.
    Muestras demo, ninguno, desnuda, procesoDemo, procesoNinguno, procesoDesnuda;
    Muestras demoSobreNinguno, ningunoSobreDesnuda; // ratios of pairs
    Muestras procesoDemoSobreNinguno, procesoNingunoSobreDesnuda;
    Muestras memVentana[2], memLector[2]; // grande, demo
};

struct Programas
{
    std::string carpeta; // where the bench's programs are
    std::string Ruta(const char *nombre) const { return carpeta + '/' + nombre; }
};
Programas programas;

// The floors as processes of their own, for the cases that are processes.
double SueloProceso(Suelo suelo, const QString &fichero, const std::vector<Lectura> &lecturas, bool &bien)
{
    std::vector<std::string> argumentos = {programas.Ruta("precios-bench-suelo"),
                                           suelo == Libmdb ? "libmdb" : "comprobado", Nativo(fichero)};
    for (const Lectura &l : lecturas)
        argumentos.push_back(suelo == Libmdb ? l.tabla.toStdString() + '=' + std::to_string(l.leidas)
                                             : l.consulta.toStdString());
    const Ejecucion e = Ejecutar(argumentos);
    bien = bien && e.lanzado && e.estado == 0;
    return e.segundos;
}

// The checker's statuses once it read the file: 0 complete, 1 read with problems.
double Comprobador(const std::vector<std::string> &opciones, bool &bien)
{
    std::vector<std::string> argumentos = {programas.Ruta("precios-catalogo")};
    argumentos.insert(argumentos.end(), opciones.begin(), opciones.end());
    const Ejecucion e = Ejecutar(argumentos);
    bien = bien && e.lanzado && (e.estado == 0 || e.estado == 1);
    return e.segundos;
}

// The program's own start from exec: seconds to the first price painted.
double ProcesoVentana(const QString &carpeta, bool cargar, bool conPrecio, bool &bien)
{
    std::vector<std::string> argumentos = {programas.Ruta("precios-bench-ventana")};
    if (!cargar)
        argumentos.push_back("--sin-carga");
    argumentos.push_back(Nativo(carpeta));
    const Ejecucion e = Ejecutar(argumentos, true);
    long long ns = 0;
    int precio = -1;
    const char *p = e.salida.data();
    const char *fin = p + e.salida.size();
    const auto r = std::from_chars(p, fin, ns);
    if (r.ec == std::errc{} && r.ptr + 1 < fin)
        std::from_chars(r.ptr + 1, fin, precio);
    bien = bien && e.lanzado && e.estado == 0 && precio == (conPrecio ? 1 : 0);
    return double(ns) / 1e9 - e.inicio;
}

bool Listas(const frmPrincipal &v, const Catalogo &c)
{
    return v.cmbFamilias->Cantidad() == c.arranque[0].listadas && v.cmbAnyos->Cantidad() == c.arranque[1].listadas
           && v.cmbPuestos->Cantidad() == c.arranque[2].listadas && v.cmbProgramas->Cantidad() == c.arranque[3].listadas
           && !v.txtPrecio->text().isEmpty();
}

// One round of every measure of one size; `anotar` false for the warm-up.
bool RondaTamano(Tamano &t, bool anotar)
{
    Catalogo &c = t.catalogo;
    bool bien = true;

    // The start-up, in this process.
    const std::vector<Tramo> tramosArranque = Tramos(c.arranque);
    const QStringList consultasArranque = Consultas(c.arranque);
    const double s0 = Cronometrar([&] {
        const FicheroLibmdb f(c.fichero);
        bien = bien && RecorrerConLibmdb(f, tramosArranque) >= 0;
    });
    Apertura apertura = AbrirVentana(c.carpeta);
    std::vector<long long> dadas;
    for (const Lectura &l : c.arranque)
        dadas.push_back(l.dadas);
    const double lectura = LeerComoElArranque(c.fichero, consultasArranque, dadas);
    const double lector = ResponderComoElArranque(RutaLector(), c.fichero, consultasArranque);
    const double s1 = Cronometrar([&] {
        auto lector = AbrirCatalogoMdb(c.fichero);
        bien = bien && lector && LeerComoLaCarga(**lector, consultasArranque);
    });
    if (!bien || !apertura.pintada || !Listas(*apertura.ventana, c))
        return Fracaso(QStringLiteral("la carga de %1 no da sus listas").arg(c.fichero));
    if (lectura < 0 || lector < 0)
        return Fracaso(QStringLiteral("las consultas del arranque de %1 no dan sus filas").arg(c.fichero));
    if (anotar) {
        t.arranque.Anotar(apertura.segundos, s0, s1);
        t.lectura.Anotar(lectura, s0, s1);
        t.lector.Anotar(lector, s0, s1);
    }
    if (!t.abierta) {
        t.abierta = std::move(apertura.ventana);
    } else {
        // First visits, on this round's fresh window.
        for (int k = 0; k < NumPrimeras; ++k) {
            const Lectura &l = c.programas[std::size_t(Primeras[k].hasta - 1)];
            const double f0 = Cronometrar([&] { bien = bien && RecorrerConLibmdb(*c.libmdb, {{l.tabla, l.leidas}}) >= 0; });
            const double tiempo = CambiarFamilia(*apertura.ventana, Primeras[k].hasta - 1);
            const double f1 = Cronometrar([&] { bien = bien && LeerComoLaCarga(*c.comprobado, l.consulta); });
            if (!bien || apertura.ventana->cmbProgramas->Cantidad() != l.listadas)
                return Fracaso(QStringLiteral("el cambio de familia %1 en %2 no da sus %3 programas")
                                   .arg(QString::fromUtf8(Primeras[k].nombre), c.fichero).arg(l.listadas));
            if (anotar)
                t.primeras[k].Anotar(tiempo, f0, f1);
        }
    }
    apertura.ventana.reset();

    // The family changes, on one window; each floor on the file kept open.
    frmPrincipal &v = *t.abierta;
    for (int k = 0; k < NumCambios; ++k) {
        const Cambio &cambio = Cambios[k];
        if (v.cmbFamilias->Seleccion() != cambio.desde - 1)
            CambiarFamilia(v, cambio.desde - 1);
        const Lectura &l = c.programas[std::size_t(cambio.hasta - 1)];
        const double f0 = Cronometrar([&] { bien = bien && RecorrerConLibmdb(*c.libmdb, {{l.tabla, l.leidas}}) >= 0; });
        const double tiempo = CambiarFamilia(v, cambio.hasta - 1);
        const double f1 = Cronometrar([&] { bien = bien && LeerComoLaCarga(*c.comprobado, l.consulta); });
        if (!bien || v.cmbProgramas->Cantidad() != l.listadas)
            return Fracaso(QStringLiteral("el cambio de familia %1 en %2 no da sus %3 programas")
                               .arg(QString::fromUtf8(cambio.nombre), c.fichero).arg(l.listadas));
        if (anotar)
            t.cambios[k].Anotar(tiempo, f0, f1);
    }
    if (v.cmbFamilias->Seleccion() != 0)
        CambiarFamilia(v, 0);

    // The checker, a process, against the floors as processes.
    const std::vector<Lectura> lecturas = c.Comprobador();
    const double p0 = SueloProceso(Libmdb, c.fichero, lecturas, bien);
    const double tiempo = Comprobador({Nativo(c.fichero)}, bien);
    const double p1 = SueloProceso(Comprobado, c.fichero, lecturas, bien);
    if (!bien)
        return Fracaso(QStringLiteral("precios-catalogo o un suelo falla con %1").arg(c.fichero));
    if (anotar)
        t.comprobador.Anotar(tiempo, p0, p1);
    return true;
}

// What only grande.mdb is measured on, and the memory of grande.mdb and of the demo catalogue.
bool RondaResto(Resto &r, const Catalogo &grande, const QString &demo, bool anotar)
{
    bool bien = true;
    auto anota = [&](Muestras &m, double valor) {
        if (anotar)
            m.valores.push_back(valor);
    };

    const std::vector<Lectura> lecturas = grande.arranque;
    const double p0 = SueloProceso(Libmdb, grande.fichero, lecturas, bien);
    const double proceso = ProcesoVentana(grande.carpeta, true, true, bien);
    const double p1 = SueloProceso(Comprobado, grande.fichero, lecturas, bien);
    if (anotar)
        r.proceso.Anotar(proceso, p0, p1);

    // mdb-export of the four tables, and the checker's ways of reading the same file.
    double exportar = 0;
    for (const char *tabla : {"familias", "anyos", "puestos", "programas"}) {
        const Ejecucion e = Ejecutar({"mdb-export", Nativo(grande.fichero), tabla});
        bien = bien && e.lanzado && e.estado == 0;
        exportar += e.segundos;
    }
    anota(r.exportar, exportar);
    anota(r.razonTexto, Comprobador({Nativo(grande.fichero)}, bien) / exportar);
    if (r.hayJson) {
        const double json = Comprobador({"--formato=json", Nativo(grande.fichero)}, bien);
        anota(r.json, json);
        anota(r.razonJson, json / exportar);
    }
    if (r.hayComparar) {
        const double comparar = Comprobador({"--comparar", Nativo(grande.fichero), Nativo(grande.fichero)}, bien);
        anota(r.comparar, comparar);
        anota(r.razonComparar, comparar / exportar);
    }
    if (!bien)
        return Fracaso(QStringLiteral("el programa, mdb-export o precios-catalogo falla con %1").arg(grande.fichero));

    const QString carpetas[2] = {grande.carpeta, demo};
    for (int i = 0; i < 2; ++i) {
        const PicoMemoria pico = MedirEnHijo(carpetas[i]);
        if (!pico.correcto)
            return Fracaso(QStringLiteral("la medida de memoria falla con %1").arg(carpetas[i]));
        anota(r.memVentana[i], double(pico.ventanaKb));
        anota(r.memLector[i], double(pico.lectorKb));
    }
    return true;
}

// Start-ups of a few milliseconds move by tens of percent with the machine: the small
// ratios come from pairs, one start-up right after the other in alternating order.
constexpr int ParesPorRonda = 9;

// One start-up of a pair: in this process, or the program as a process from exec.
struct Arranque
{
    const QString &carpeta;
    bool cargar, conPrecio;
};

double Arrancar(const Arranque &a, bool enProceso, bool &bien)
{
    if (!enProceso)
        return ProcesoVentana(a.carpeta, a.cargar, a.conPrecio, bien);
    const Apertura apertura = AbrirVentana(a.carpeta, a.cargar);
    bien = bien && apertura.pintada && apertura.ventana->txtPrecio->text().isEmpty() != a.conPrecio;
    return apertura.segundos;
}

// Pairs of demo and no catalogue, then of no catalogue and the bare window, in this
// process (`enProceso`) or as processes; each start-up counted in its first pair.
bool Pares(Resto &r, const QString &demo, const QString &ninguno, bool enProceso)
{
    const Arranque arranques[3] = {{demo, true, true}, {ninguno, true, false}, {ninguno, false, false}};
    Muestras *tiempos[3] = {enProceso ? &r.demo : &r.procesoDemo, enProceso ? &r.ninguno : &r.procesoNinguno,
                            enProceso ? &r.desnuda : &r.procesoDesnuda};
    Muestras *razones[2] = {enProceso ? &r.demoSobreNinguno : &r.procesoDemoSobreNinguno,
                            enProceso ? &r.ningunoSobreDesnuda : &r.procesoNingunoSobreDesnuda};
    bool bien = true;
    for (int p = 0; p < 2; ++p) {
        for (int par = 0; par < ParesPorRonda; ++par) {
            double segundos[2] = {0, 0};
            for (int i = 0; i < 2; ++i) {
                const int cual = (par % 2 == 0) ? i : 1 - i;
                segundos[cual] = Arrancar(arranques[p + cual], enProceso, bien);
            }
            if (!bien)
                return Fracaso(QStringLiteral("la ventana no se pinta como debe con el ejemplo o sin catálogo"));
            if (p == 0)
                tiempos[0]->valores.push_back(segundos[0]);
            tiempos[p + 1]->valores.push_back(segundos[1]);
            razones[p]->valores.push_back(segundos[0] / segundos[1]);
        }
    }
    return true;
}

QString Megas(double kb)
{
    return TextoNumero(kb * 1024 / 1e6, 1) + QStringLiteral(" MB");
}

QString Veces(double razon)
{
    return TextoNumero(razon, razon < 0.1 ? 3 : 2) + QStringLiteral(" ×");
}

QString Micros(double segundos)
{
    return TextoNumero(segundos * 1e6, 3) + QStringLiteral(" µs");
}

QString TextoFilas(long long leidas, long long listadas)
{
    return QString::number(leidas) + QStringLiteral(" / ") + QString::number(listadas);
}

std::optional<int> Entero(const char *texto)
{
    int valor = 0;
    const std::string_view t(texto);
    const auto r = std::from_chars(t.data(), t.data() + t.size(), valor);
    if (r.ec != std::errc{} || r.ptr != t.data() + t.size() || valor < 1)
        return std::nullopt;
    return valor;
}

void Imprimir(const std::vector<std::unique_ptr<Tamano>> &tamanos, const Resto &r, int repeticiones)
{
    const Tamano &g = *tamanos.back();
    Informe informe({QStringLiteral("median of %1 rounds").arg(repeticiones), QStringLiteral("rows read / listed"),
                     QStringLiteral("value"), QStringLiteral("libmdb floor"), QStringLiteral("× libmdb"),
                     QStringLiteral("checked walk"), QStringLiteral("× checked"), QStringLiteral("target"),
                     QStringLiteral("holds")});
    const QString nada = QStringLiteral("—");
    auto medida = [&](const QString &nombre, const QString &filas, const Medida &m, double objetivo) {
        const double razon = m.razon[Libmdb].Mediana();
        informe.Fila({nombre, filas, TextoTiempo(m.tiempo.Mediana()), TextoTiempo(m.suelo[Libmdb].Mediana()),
                      Veces(razon), TextoTiempo(m.suelo[Comprobado].Mediana()), Veces(m.razon[Comprobado].Mediana())},
                     objetivo > 0 ? QStringLiteral("≤ %1 × libmdb").arg(TextoNumero(objetivo, 1)) : QString(),
                     objetivo > 0 ? std::optional<bool>(razon <= objetivo) : std::nullopt);
    };
    const Catalogo &c = g.catalogo;
    medida(QStringLiteral("start-up on grande.mdb, in process (build, Form_Load, show, first price painted)"),
           TextoFilas(c.LeidasArranque(), c.ListadasArranque()), g.arranque, 1.5);
    // The start-up's reads with no list formed, and its reader with nothing decoded: what
    // one reader answering the queries in turn, from its start, takes of the start-up
    // whatever the window does.
    medida(QStringLiteral("the start-up's reads alone on grande.mdb, in process (its reader started, the four queries' "
                          "rows in hand as the loader takes them, no entry formed)"),
           TextoFilas(c.LeidasArranque(), c.ListadasArranque()), g.lectura, 0);
    medida(QStringLiteral("the reader alone on grande.mdb (started, asked what the start-up asks, in its order, to its "
                          "last answer; nothing decoded)"),
           TextoFilas(c.LeidasArranque(), c.ListadasArranque()), g.lector, 0);
    medida(QStringLiteral("start-up on grande.mdb as processes (exec to first price painted; floors: exec to exit)"),
           TextoFilas(c.LeidasArranque(), c.ListadasArranque()), r.proceso, 0);
    for (int k = 0; k < NumCambios; ++k) {
        const Lectura &l = c.programas[std::size_t(Cambios[k].hasta - 1)];
        medida(QStringLiteral("family change %1 on grande.mdb, a family read before (floors on the open file)")
                   .arg(QString::fromUtf8(Cambios[k].nombre)),
               TextoFilas(l.leidas, l.listadas), g.cambios[k], Cambios[k].desde == Cambios[k].hasta ? 0 : 1.5);
    }
    for (int k = 0; k < NumPrimeras; ++k) {
        const Lectura &l = c.programas[std::size_t(Primeras[k].hasta - 1)];
        medida(QStringLiteral("family change %1 on grande.mdb, first visit (a fresh window; floors on the open file)")
                   .arg(QString::fromUtf8(Primeras[k].nombre)),
               TextoFilas(l.leidas, l.listadas), g.primeras[k], 0);
    }
    const std::vector<Lectura> lecturas = c.Comprobador();
    medida(QStringLiteral("`precios-catalogo grande.mdb >/dev/null` (floors as processes)"),
           TextoFilas(Sumar(lecturas, &Lectura::leidas), Sumar(lecturas, &Lectura::listadas)), g.comprobador, 2);

    // Against mdb-export.
    informe.Fila({QStringLiteral("`mdb-export` of the four tables of grande.mdb to /dev/null, one process each"), nada,
                  TextoTiempo(r.exportar.Mediana())});
    auto exportar = [&](const QString &nombre, bool hay, const Muestras &razon, double objetivo) {
        const QString meta = QStringLiteral("≤ %1 ×").arg(TextoNumero(objetivo, 2));
        if (!hay) {
            informe.Fila({nombre, nada, QStringLiteral("— (no such option yet)")}, meta);
            return;
        }
        informe.Fila({nombre, nada, Veces(razon.Mediana())}, meta, razon.Mediana() <= objetivo);
    };
    exportar(QStringLiteral("`precios-catalogo grande.mdb` / mdb-export (pairs of one round)"), true, r.razonTexto, 0.15);
    exportar(QStringLiteral("`precios-catalogo --formato=json grande.mdb` / mdb-export"), r.hayJson, r.razonJson, 0.2);
    exportar(QStringLiteral("`precios-catalogo --comparar grande.mdb grande.mdb` / mdb-export"), r.hayComparar,
             r.razonComparar, 0.3);

    // The demo catalogue, no catalogue, the bare window.
    informe.Fila({QStringLiteral("start-up in process: demo / no catalogue / bare window (%1 each)")
                      .arg(r.demo.valores.size()),
                  nada,
                  TextoTiempo(r.demo.Mediana()) + QStringLiteral(" / ") + TextoTiempo(r.ninguno.Mediana())
                      + QStringLiteral(" / ") + TextoTiempo(r.desnuda.Mediana())});
    informe.Fila({QStringLiteral("start-up as a process (exec to first paint): demo / no catalogue / bare window"), nada,
                  TextoTiempo(r.procesoDemo.Mediana()) + QStringLiteral(" / ") + TextoTiempo(r.procesoNinguno.Mediana())
                      + QStringLiteral(" / ") + TextoTiempo(r.procesoDesnuda.Mediana())});
    // The target is on the program as it starts: its reader starts before the toolkit,
    // and reads while the toolkit starts. In this process the toolkit is up already, so
    // the reader's own start (its loader mapping QtCore and ICU, about 3 ms) overlaps
    // nothing, and a bare window takes less than that.
    auto pares = [&](const QString &nombre, const Muestras &razon, const Muestras &enProceso) {
        informe.Fila({nombre.arg(razon.valores.size()), nada, Veces(razon.Mediana())}, QStringLiteral("≤ 1.05 ×"),
                     razon.Mediana() <= 1.05);
        informe.Fila({QStringLiteral("   the same in process, from building the window to its first paint (informative)"),
                      nada, Veces(enProceso.Mediana())});
    };
    pares(QStringLiteral("start-up with the demo catalogue / with no catalogue, as processes, exec to first paint "
                         "(median of %1 pairs)"),
          r.procesoDemoSobreNinguno, r.demoSobreNinguno);
    pares(QStringLiteral("start-up with no catalogue / bare window, same controls, no reader, as processes, exec to "
                         "first paint (median of %1 pairs)"),
          r.procesoNingunoSobreDesnuda, r.ningunoSobreDesnuda);

    // Memory.
    double suma[2];
    const char *nombres[2] = {"grande.mdb", "the demo catalogue"};
    for (int i = 0; i < 2; ++i) {
        suma[i] = r.memVentana[i].Mediana() + r.memLector[i].Mediana();
        informe.Fila({QStringLiteral("peak memory (ru_maxrss), window + reader, %1").arg(QString::fromUtf8(nombres[i])),
                      nada,
                      Megas(suma[i]) + QStringLiteral(" (") + Megas(r.memVentana[i].Mediana()) + QStringLiteral(" + ")
                          + Megas(r.memLector[i].Mediana()) + QStringLiteral(")")});
    }
    informe.Fila({QStringLiteral("peak memory on grande.mdb / on the demo catalogue (window + reader)"), nada,
                  Veces(suma[0] / suma[1])},
                 QStringLiteral("≤ 1.4 ×"), suma[0] <= 1.4 * suma[1]);

    // Cost per row over the sizes.
    QStringList partes;
    for (const auto &t : tamanos)
        partes << QString::number(t->catalogo.porciento) + QStringLiteral(" %");
    informe.Fila({QStringLiteral("**cost per row**: least-squares slopes over grande.mdb cut to %1 of each table's pages")
                      .arg(partes.join(QStringLiteral(", ")))});
    // x: the rows per size the slope is taken over (read or listed); the floors' always over
    // the rows read.
    using Filas = std::function<long long(const Catalogo &)>;
    using DeTamano = std::function<const Medida &(const Tamano &)>;
    auto pendiente = [&](const QString &nombre, const Filas &filas, const Filas &leidas, const DeTamano &medida,
                         bool objetivo) {
        std::vector<double> x, xs, y, s0, s1;
        QStringList puntos;
        for (const auto &t : tamanos) {
            const Medida &m = medida(*t);
            x.push_back(double(filas(t->catalogo)));
            xs.push_back(double(leidas(t->catalogo)));
            y.push_back(m.tiempo.Mediana());
            s0.push_back(m.suelo[Libmdb].Mediana());
            s1.push_back(m.suelo[Comprobado].Mediana());
            puntos << QString::number(filas(t->catalogo)) + QStringLiteral(": ") + TextoTiempo(y.back());
        }
        const double p = Pendiente(x, y);
        const double p0 = Pendiente(xs, s0);
        const double p1 = Pendiente(xs, s1);
        informe.Fila({nombre, puntos.join(QStringLiteral("; ")), Micros(p), Micros(p0), Veces(p / p0), Micros(p1),
                      Veces(p / p1)},
                     objetivo ? QStringLiteral("≤ 2 × libmdb") : QString(),
                     objetivo ? std::optional<bool>(p <= 2 * p0) : std::nullopt);
    };
    const Filas leidasArranque = [](const Catalogo &c) { return c.LeidasArranque(); };
    const Filas listadasArranque = [](const Catalogo &c) { return c.ListadasArranque(); };
    pendiente(QStringLiteral("start-up, per row read (rows read: time)"), leidasArranque, leidasArranque,
              [](const Tamano &t) -> const Medida & { return t.arranque; }, false);
    pendiente(QStringLiteral("start-up, per row listed (rows listed: time)"), listadasArranque, leidasArranque,
              [](const Tamano &t) -> const Medida & { return t.arranque; }, false);
    for (int k = 0; k < NumCambios; ++k) {
        const int familia = Cambios[k].hasta - 1;
        const Filas leidas = [familia](const Catalogo &c) { return c.programas[std::size_t(familia)].leidas; };
        const Filas listadas = [familia](const Catalogo &c) { return c.programas[std::size_t(familia)].listadas; };
        // 2 → 1 lists all but one of the rows it reads: the cost of a row listed, with
        // little else changing. 2 → 2 is answered from what the reader kept: no row is read.
        const bool filtrada = Cambios[k].desde == 2 && Cambios[k].hasta == 2;
        const bool listada = Cambios[k].desde == 2 && Cambios[k].hasta == 1;
        pendiente(QStringLiteral("family change %1, read before, per row %2")
                      .arg(QString::fromUtf8(Cambios[k].nombre),
                           filtrada  ? QStringLiteral("filtered out (rows read: time)")
                           : listada ? QStringLiteral("listed (rows listed: time)")
                                     : QStringLiteral("read (rows read: time)")),
                  listada ? listadas : leidas, leidas, [k](const Tamano &t) -> const Medida & { return t.cambios[k]; },
                  listada);
    }
    for (int k = 0; k < NumPrimeras; ++k) {
        const int familia = Primeras[k].hasta - 1;
        const Filas leidas = [familia](const Catalogo &c) { return c.programas[std::size_t(familia)].leidas; };
        // 1 → 2 lists at most 10 of the rows it walks: the cost of a row filtered out.
        const bool filtrada = Primeras[k].hasta == 2;
        pendiente(QStringLiteral("family change %1, first visit, per row %2")
                      .arg(QString::fromUtf8(Primeras[k].nombre),
                           filtrada ? QStringLiteral("filtered out (rows read: time)")
                                    : QStringLiteral("read (rows read: time)")),
                  leidas, leidas, [k](const Tamano &t) -> const Medida & { return t.primeras[k]; }, filtrada);
    }
    const Filas leidasComprobador = [](const Catalogo &c) { return Sumar(c.Comprobador(), &Lectura::leidas); };
    pendiente(QStringLiteral("`precios-catalogo`, per row read (rows read: time)"), leidasComprobador,
              leidasComprobador, [](const Tamano &t) -> const Medida & { return t.comprobador; }, false);
    std::fputs(qPrintable(informe.Markdown()), stdout);
}

// One case alone, over and over, for a profiler to watch: "arranque" opens and closes
// the window; "familia" changes family 1 → 3 → 1 on one window.
int Perfilar(std::string_view que, const QString &carpeta, int veces)
{
    if (que == "arranque") {
        for (int i = 0; i < veces; ++i)
            AbrirVentana(carpeta);
        return 0;
    }
    if (que == "familia") {
        Apertura apertura = AbrirVentana(carpeta);
        for (int i = 0; i < veces; ++i) {
            CambiarFamilia(*apertura.ventana, 2);
            CambiarFamilia(*apertura.ventana, 0);
        }
        return 0;
    }
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    {
        char propio[4096];
        const ssize_t largo = readlink("/proc/self/exe", propio, sizeof propio - 1);
        const std::string ruta(propio, std::size_t(std::max<ssize_t>(largo, 0)));
        programas.carpeta = ruta.substr(0, ruta.rfind('/'));
    }
    IniciarLanzador(programas.carpeta.c_str());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    manejadorAnterior = qInstallMessageHandler(Mensaje);

    const QString carpetas = QStringLiteral(PRECIOS_BENCH_CARPETAS);
    int repeticiones = 9;
    for (int i = 1; i < argc; ++i) {
        const std::string_view opcion(argv[i]);
        if (i + 1 >= argc) {
            std::fprintf(stderr, "precios-bench: falta el valor de %s\n", argv[i]);
            return 2;
        }
        const char *valor = argv[++i];
        if (opcion == "--perfil" && i + 1 < argc)
            return Perfilar(valor, QFile::decodeName(argv[i + 1]), repeticiones);
        if (opcion == "--repeticiones" && Entero(valor)) {
            repeticiones = *Entero(valor);
        } else {
            std::fprintf(stderr, "Uso: precios-bench [--repeticiones N] [--perfil arranque|familia CARPETA]\n");
            return 2;
        }
    }

    // The window's own floor: a catalogue that is no database opens on empty lists,
    // with no message to answer.
    QTemporaryDir vacia;
    QFile falso(RutaCatalogo(vacia.path()));
    if (!vacia.isValid() || !falso.open(QIODevice::WriteOnly))
        return Fracaso(QStringLiteral("no se puede preparar la carpeta sin catálogo")), 1;
    falso.close();
    const QString demo = carpetas + QStringLiteral("/ejemplo");

    std::vector<std::unique_ptr<Tamano>> tamanos;
    for (int porciento : PRECIOS_BENCH_PORCIENTOS) {
        auto t = std::make_unique<Tamano>();
        t->catalogo.porciento = porciento;
        t->catalogo.carpeta = porciento == 100 ? carpetas + QStringLiteral("/grande")
                                               : carpetas + QStringLiteral("/grande-%1").arg(porciento);
        t->catalogo.fichero = RutaCatalogo(t->catalogo.carpeta);
        if (!PrepararCatalogo(t->catalogo, porciento == 100 ? QString() : t->catalogo.carpeta + QStringLiteral("/filas.txt")))
            return 1;
        tamanos.push_back(std::move(t));
    }

    Resto resto;
    // The checker's options, once it has them: a call it does not understand ends in status 2.
    const std::string ejemplo = Nativo(RutaCatalogo(demo));
    resto.hayJson = Ejecutar({programas.Ruta("precios-catalogo"), "--formato=json", ejemplo}).estado != 2;
    resto.hayComparar = Ejecutar({programas.Ruta("precios-catalogo"), "--comparar", ejemplo, ejemplo}).estado != 2;

    // The cases take turns in every round, so a slower spell of the machine falls on all
    // of them alike; the first round only warms up.
    for (int ronda = 0; ronda <= repeticiones; ++ronda) {
        for (auto &t : tamanos)
            if (!RondaTamano(*t, ronda > 0))
                return 1;
        if (!RondaResto(resto, tamanos.back()->catalogo, demo, ronda > 0))
            return 1;
        if (ronda > 0 && !(Pares(resto, demo, vacia.path(), true) && Pares(resto, demo, vacia.path(), false)))
            return 1;
        std::fprintf(stderr, "\rprecios-bench: %d/%d", ronda, repeticiones);
    }
    std::fputc('\n', stderr);
    for (auto &t : tamanos)
        t->abierta.reset();
    Imprimir(tamanos, resto, repeticiones);
    return 0;
}
