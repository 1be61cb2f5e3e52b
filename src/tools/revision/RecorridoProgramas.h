#pragma once

// The checker's one walk over every program, each row taken into the list of the family
// it stands for as a family change would take it.

#include "CargaListas.h"
#include "ValorCampo.h"

#include <QLocale>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

class Conexion;

// The family number a program's `familia` stands for: a whole number, compared exactly
// as the programs query compares it; nothing for a null, a Boolean, a text or a fraction.
std::optional<std::int64_t> NumeroDeFamilia(const ValorCampo &valor);

// A program row, for naming it: its stored place, its `familia` and its `programa`.
struct FilaDePrograma
{
    std::uint32_t fila = 0;
    ValorCampo familia;
    std::vector<ClaveFila> claves;
};

// Every program row read in one walk of the table ("SELECT * FROM programas"), each
// taken as a family change takes it into the list of the family number its `familia`
// stands for: when `completa`, the list of number n is row for row what the programs
// query of family n gives (a number with no group gives no rows), and the catalogue's
// checker reads every family's programs at the cost of one query. Otherwise (a query
// that fails, no `familia` column, a text one, or no rows to tell) only the family
// queries themselves say what the window gets.
// What a check keeps of its readers' texts at most: every list and row of a catalogue's
// lists takes far less (grande.mdb, some 300 times a real catalogue, takes a tenth). A
// reader that gives more is no reader of a catalogue.
inline constexpr std::size_t PresupuestoRevision = std::size_t(256) << 20;
QString MotivoPresupuesto();

struct ProgramasLeidos
{
    struct Grupo
    {
        ListaLeida lista;
        std::vector<FilaDePrograma> filas; // its first MaximoOmisionesDetalladas rows
        std::size_t filasSinDetalle = 0;   // and how many more
    };
    bool abierta = false;
    bool completa = false;
    QString fallo;        // why the query did not open or stopped
    bool agotado = false; // it stopped at PresupuestoRevision
    std::size_t filasLeidas = 0;
    std::size_t bytes = 0;           // what the groups and records keep, as ListaLeida counts it
    std::map<int, Grupo> porFamilia; // by family number, 1 to MaximoEntradas
    // Rows whose `familia` is no whole number from 1 to MaximoEntradas: no family reaches
    // them; the first MaximoOmisionesDetalladas, then only counted.
    std::vector<FilaDePrograma> sinFamilia;
    std::size_t sinFamiliaSinDetalle = 0;
};
ProgramasLeidos LeerTodosLosProgramas(Conexion &conexion, const QLocale &regional = QLocale());
