// The catalogue benchmark: times the window's start-up load and family changes on the
// large and the demo catalogue against libmdb's own floor and mdb-export, measures peak
// memory in fresh processes, and prints one Markdown table with the targets the team
// holds. Run through bench/run.
//
//   precios-bench [--repeticiones N] [--grande FOLDER] [--ejemplo FOLDER]
//   precios-bench --memoria FOLDER      (the child process of the memory measure)
//   precios-bench [--repeticiones N] --perfil arranque|familia FOLDER   (for a profiler)

#include "Ancla.h"
#include "CasosVentana.h"
#include "Informe.h"
#include "Medicion.h"
#include "Memoria.h"
#include "SueloLibmdb.h"

#include "Conexion.h"
#include "RutaCatalogo.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string_view>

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

struct Caso
{
    QString nombre;
    QString carpeta;
    bool conCatalogo = true;

    Muestras suelo, sueloProgramas, ancla, arranque;
    Muestras de1a3, de3a1, de2a2, de2a1, de2a3; // family changes, families from 1
    Muestras memVentana, memLector, arranqueFrio;
    Muestras razonPareada; // demo start-up over the no-catalogue one just before or after
    long long filasSuelo = 0;
    int entradas[3] = {0, 0, 0}; // programs listed for families 1 to 3
    std::unique_ptr<frmPrincipal> abierta; // the window the family changes run on
};

const QStringList TresTablas = {QStringLiteral("anyos"), QStringLiteral("puestos"),
                                QStringLiteral("programas")};

bool Fracaso(const QString &texto)
{
    std::fprintf(stderr, "precios-bench: %s\n", qPrintable(texto));
    return false;
}

// One repetition of every measure of a case; `anotar` false for the warm-up.
bool Repetir(Caso &caso, bool anotar)
{
    auto anota = [&](Muestras &m, double valor) {
        if (anotar)
            m.valores.push_back(valor);
    };
    const QString fichero = RutaCatalogo(caso.carpeta);
    if (caso.conCatalogo) {
        long long filas = 0;
        anota(caso.suelo, Cronometrar([&] { filas = RecorrerTablas(fichero, TresTablas); }));
        if (filas < 0)
            return Fracaso(QStringLiteral("libmdb no lee %1").arg(fichero));
        caso.filasSuelo = filas;
        anota(caso.sueloProgramas, Cronometrar([&] {
                  filas = RecorrerTablas(fichero, {QStringLiteral("programas")});
              }));
        bool bien = true;
        anota(caso.ancla, Cronometrar([&] { bien = ExportarConMdbExport(fichero, TresTablas); }));
        if (!bien)
            return Fracaso(QStringLiteral("mdb-export falla en %1").arg(fichero));
    }

    Apertura apertura = AbrirVentana(caso.carpeta);
    if (!apertura.pintada)
        return Fracaso(QStringLiteral("la ventana no se pinta con %1").arg(caso.carpeta));
    if (caso.conCatalogo == apertura.ventana->txtPrecio->text().isEmpty())
        return Fracaso(QStringLiteral("precio inesperado con %1: «%2»")
                         .arg(caso.carpeta, apertura.ventana->txtPrecio->text()));
    anota(caso.arranque, apertura.segundos);
    if (caso.conCatalogo && !caso.abierta)
        caso.abierta = std::move(apertura.ventana);
    apertura.ventana.reset();

    if (caso.abierta) {
        frmPrincipal &v = *caso.abierta;
        // Starts and ends on family 1; the changes from family 2 each empty a list of
        // its few entries, so they differ only in the rows that match.
        anota(caso.de1a3, CambiarFamilia(v, 2));
        caso.entradas[2] = v.cmbProgramas->Cantidad();
        anota(caso.de3a1, CambiarFamilia(v, 0));
        caso.entradas[0] = v.cmbProgramas->Cantidad();
        CambiarFamilia(v, 1);
        anota(caso.de2a2, CambiarFamilia(v, 1));
        caso.entradas[1] = v.cmbProgramas->Cantidad();
        anota(caso.de2a1, CambiarFamilia(v, 0));
        CambiarFamilia(v, 1);
        anota(caso.de2a3, CambiarFamilia(v, 2));
        CambiarFamilia(v, 0);
        if (v.txtPrecio->text().isEmpty())
            return Fracaso(QStringLiteral("sin precio tras cambiar de familia en %1").arg(caso.carpeta));
    }

    const PicoMemoria pico = MedirEnHijo(caso.carpeta);
    if (!pico.correcto)
        return Fracaso(QStringLiteral("el proceso de medida de memoria falla con %1").arg(caso.carpeta));
    anota(caso.memVentana, double(pico.ventanaKb));
    anota(caso.memLector, double(pico.lectorKb));
    anota(caso.arranqueFrio, pico.arranqueFrio);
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

std::optional<int> Entero(const char *texto)
{
    int valor = 0;
    const std::string_view t(texto);
    const auto r = std::from_chars(t.data(), t.data() + t.size(), valor);
    if (r.ec != std::errc{} || r.ptr != t.data() + t.size() || valor < 1)
        return std::nullopt;
    return valor;
}

void Imprimir(const std::vector<Caso *> &casos, int repeticiones)
{
    Caso &g = *casos[0];
    Caso &e = *casos[1];
    Caso &n = *casos[2];
    Informe informe({QStringLiteral("median of %1 runs").arg(repeticiones), QStringLiteral("grande.mdb"),
                     QStringLiteral("ejemplo.mdb (demo)"), QStringLiteral("no catalogue"),
                     QStringLiteral("target"), QStringLiteral("holds")});
    const QString nada = QStringLiteral("—");
    auto tiempos = [&](const QString &nombre, auto campo, bool sinCatalogo) {
        informe.Fila({nombre, TextoTiempo((g.*campo).Mediana()), TextoTiempo((e.*campo).Mediana()),
                      sinCatalogo ? TextoTiempo((n.*campo).Mediana()) : nada});
    };
    tiempos(QStringLiteral("1. floor: libmdb walks anyos, puestos, programas (open included, nothing bound)"),
            &Caso::suelo, false);
    informe.Fila({QStringLiteral("   rows walked"), QString::number(g.filasSuelo), QString::number(e.filasSuelo), nada});
    tiempos(QStringLiteral("1. floor: libmdb walks programas alone"), &Caso::sueloProgramas, false);
    tiempos(QStringLiteral("2. anchor: mdb-export of the three tables to /dev/null"), &Caso::ancla, false);
    tiempos(QStringLiteral("3./5. start-up: build, Form_Load, show, first price painted (demo and no catalogue: %1 runs each)")
                .arg(e.arranque.valores.size()),
            &Caso::arranque, true);
    tiempos(QStringLiteral("   cold start-up in a fresh process (from main, informative)"), &Caso::arranqueFrio, true);
    tiempos(QStringLiteral("4. family change 1 → 3"), &Caso::de1a3, false);
    tiempos(QStringLiteral("4. family change 3 → 1"), &Caso::de3a1, false);
    informe.Fila({QStringLiteral("   programs listed for families 1 / 2 / 3"),
                  QStringLiteral("%1 / %2 / %3").arg(g.entradas[0]).arg(g.entradas[1]).arg(g.entradas[2]),
                  QStringLiteral("%1 / %2 / %3").arg(e.entradas[0]).arg(e.entradas[1]).arg(e.entradas[2]), nada});
    tiempos(QStringLiteral("linearity: 2 → 2 (grande: 10 matching rows of 240010)"), &Caso::de2a2, false);
    tiempos(QStringLiteral("linearity: 2 → 1 (grande: 40000 matching)"), &Caso::de2a1, false);
    tiempos(QStringLiteral("linearity: 2 → 3 (grande: 200000 matching)"), &Caso::de2a3, false);
    auto porFila = [](double t, double t0, double filas) {
        return TextoNumero((t - t0) / filas * 1e6, 3) + QStringLiteral(" µs");
    };
    informe.Fila({QStringLiteral("   per matching row listed (2 → 1 less 2 → 2, over 39990)"),
                  porFila(g.de2a1.Mediana(), g.de2a2.Mediana(), 39990), nada, nada});
    informe.Fila({QStringLiteral("   per matching row past the list (2 → 3 less 2 → 1, over 160000)"),
                  porFila(g.de2a3.Mediana(), g.de2a1.Mediana(), 160000), nada, nada});
    informe.Fila({QStringLiteral("6. peak memory (ru_maxrss), window process"), Megas(g.memVentana.Mediana()),
                  Megas(e.memVentana.Mediana()), Megas(n.memVentana.Mediana())});
    const bool hayLector = g.memLector.Mediana() > 0 || e.memLector.Mediana() > 0;
    informe.Fila({QStringLiteral("6. peak memory (ru_maxrss), reader process"),
                  hayLector ? Megas(g.memLector.Mediana()) : QStringLiteral("— (read in the window process)"),
                  hayLector ? Megas(e.memLector.Mediana()) : nada,
                  hayLector ? Megas(n.memLector.Mediana()) : nada});

    const double arranque = g.arranque.Mediana();
    const double r1 = arranque / g.suelo.Mediana();
    informe.Objetivo(QStringLiteral("start-up on grande / floor of the three tables"), 1, Veces(r1),
                     QStringLiteral("≤ 3 ×"), r1 <= 3);
    const double r2 = arranque / g.ancla.Mediana();
    informe.Objetivo(QStringLiteral("start-up on grande / mdb-export"), 1, Veces(r2), QStringLiteral("≤ 0.1 ×"),
                     r2 <= 0.1);
    const double cambio = std::max(g.de1a3.Mediana(), g.de3a1.Mediana());
    const double r3 = cambio / g.sueloProgramas.Mediana();
    informe.Objetivo(QStringLiteral("slower family change (1 → 3, 3 → 1) on grande / floor of programas"), 1,
                     Veces(r3), QStringLiteral("≤ 3 ×"), r3 <= 3);
    const double r4 = e.razonPareada.Mediana();
    informe.Objetivo(QStringLiteral("start-up on the demo catalogue / with no catalogue (median of %1 pairs)")
                         .arg(e.razonPareada.valores.size()),
                     2, Veces(r4), QStringLiteral("≤ 1.1 ×"), r4 <= 1.1);
    // Window and reader peaks added: an upper bound of what both hold at once.
    const double extra = (g.memVentana.Mediana() + g.memLector.Mediana())
                         - (n.memVentana.Mediana() + n.memLector.Mediana());
    informe.Objetivo(QStringLiteral("peak memory on grande less with no catalogue (window + reader)"), 1,
                     Megas(extra), QStringLiteral("≤ 40 MB"), extra * 1024 <= 40e6);
    std::fputs(qPrintable(informe.Markdown()), stdout);
}

// Start-ups of a few milliseconds move by tens of percent with the machine: the demo
// and the no-catalogue start-ups are also taken in pairs, one right after the other in
// alternating order, and each pair gives one ratio.
constexpr int ParesPorVuelta = 9;

bool Pares(Caso &demo, Caso &sinCatalogo)
{
    for (int par = 0; par < ParesPorVuelta; ++par) {
        double segundos[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            const bool esDemo = (i == 0) == (par % 2 == 0);
            Caso &caso = esDemo ? demo : sinCatalogo;
            const Apertura apertura = AbrirVentana(caso.carpeta);
            if (!apertura.pintada)
                return Fracaso(QStringLiteral("la ventana no se pinta con %1").arg(caso.carpeta));
            caso.arranque.valores.push_back(apertura.segundos);
            segundos[esDemo ? 0 : 1] = apertura.segundos;
        }
        demo.razonPareada.valores.push_back(segundos[0] / segundos[1]);
    }
    return true;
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
    const auto inicio = std::chrono::steady_clock::now();
    const bool esHijo = argc == 3 && std::string_view(argv[1]) == "--memoria";
    if (!esHijo)
        IniciarLanzador();
    else if (!LectorDelHijo().isEmpty())
        PrepararLector(LectorDelHijo()); // as the program's main does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    manejadorAnterior = qInstallMessageHandler(Mensaje);

    const QString carpetas = QStringLiteral(PRECIOS_BENCH_CARPETAS);
    QString grande = carpetas + QStringLiteral("/grande");
    QString ejemplo = carpetas + QStringLiteral("/ejemplo");
    int repeticiones = 9;
    for (int i = 1; i < argc; ++i) {
        const std::string_view opcion(argv[i]);
        if (i + 1 >= argc) {
            std::fprintf(stderr, "precios-bench: falta el valor de %s\n", argv[i]);
            return 2;
        }
        const char *valor = argv[++i];
        if (opcion == "--memoria")
            return EjecutarHijoMemoria(QFile::decodeName(valor), inicio);
        if (opcion == "--perfil" && i + 1 < argc)
            return Perfilar(valor, QFile::decodeName(argv[i + 1]), repeticiones);
        if (opcion == "--grande") {
            grande = QFile::decodeName(valor);
        } else if (opcion == "--ejemplo") {
            ejemplo = QFile::decodeName(valor);
        } else if (opcion == "--repeticiones" && Entero(valor)) {
            repeticiones = *Entero(valor);
        } else {
            std::fprintf(stderr, "Uso: precios-bench [--repeticiones N] [--grande CARPETA] [--ejemplo CARPETA]\n");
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

    Caso g, e, n;
    g.nombre = QStringLiteral("grande");
    g.carpeta = grande;
    e.nombre = QStringLiteral("ejemplo");
    e.carpeta = ejemplo;
    n.nombre = QStringLiteral("sin catálogo");
    n.carpeta = vacia.path();
    n.conCatalogo = false;
    const std::vector<Caso *> casos = {&g, &e, &n};
    // The cases take turns in every repetition, so a slower spell of the machine falls on
    // all of them alike; the first round only warms up.
    for (int vuelta = 0; vuelta <= repeticiones; ++vuelta) {
        for (Caso *caso : casos)
            if (!Repetir(*caso, vuelta > 0))
                return 1;
        if (vuelta > 0 && !Pares(e, n))
            return 1;
        std::fprintf(stderr, "\rprecios-bench: %d/%d", vuelta, repeticiones);
    }
    std::fputc('\n', stderr);
    for (Caso *caso : casos)
        caso->abierta.reset();
    Imprimir(casos, repeticiones);
    return 0;
}
