#pragma once

// How a list takes a row: the columns it reads, one row of those in hand, a program's
// entry formed from it and its place in the list. Used by the lists' own queries and by
// the checker's one walk over every program, so that both take a row alike.

#include "CargaListas.h"
#include "EntradasLista.h"
#include "Recordset.h"
#include "ValorCampo.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class DestinoAvisos;

class Conexion;

// A row's contribution, or the column that kept it out and why. Formed for every row of
// a list, it refers to its failure's texts rather than copy them.
struct Fila
{
    EntradasLista::Forma forma = EntradasLista::Forma::Texto;
    ValorCampo primero; // what its entry is formed from
    ValorCampo segundo;
    double valor = 0;
    bool simple = false;                     // the number is a Single's
    const QString *columnaFallida = nullptr; // none while the row is formed
    const QString *motivo = nullptr;
    bool deTexto = false; // its entry is a stored text
};

// A column a list reads on every row: its name, and its place in the query once open,
// looked up once for the query instead of once for each row.
struct ColumnaLeida
{
    QString nombre;
    std::optional<std::size_t> indice;

    void Buscar(const Recordset &rs) { indice = rs.IndiceColumna(nombre); }
};

std::vector<ColumnaLeida> ColumnasLeidas(const QStringList &nombres);
void Buscar(std::vector<ColumnaLeida> &columnas, const Recordset &rs);

// One of the rows in hand: its values in the query's column order, and its stored place.
struct FilaLeida
{
    const ValorCampo *valores;
    std::uint32_t posicion;
};

FilaLeida FilaEnMano(const Recordset::FilasEnMano &enMano, std::size_t k);
const ValorCampo *Valor(const FilaLeida &fila, const ColumnaLeida &columna);

// The row's key values, for the record of a row left out: those of `columnas` it has.
std::vector<ClaveFila> Claves(const FilaLeida &fila, const std::vector<ColumnaLeida> &columnas);

// Why the connection's last step failed, as the connection keeps it.
QString UltimoError(const Conexion &conexion);

inline const auto TablaProgramas = QStringLiteral("programas");
inline const auto ColumnaFamilia = QStringLiteral("familia");
inline const auto ColumnaPrograma = QStringLiteral("programa");

// A program's entry joins price and name; a null on either side counts as an empty text
// there.
class EntradaPrograma
{
public:
    explicit EntradaPrograma(const QLocale &regional) : regional_(regional) {}

    void Buscar(const Recordset &rs)
    {
        precio_.Buscar(rs);
        programa_.Buscar(rs);
    }

    Fila operator()(const FilaLeida &leida);

private:
    ColumnaLeida precio_{QStringLiteral("precio"), {}};
    ColumnaLeida programa_{ColumnaPrograma, {}};
    const QLocale &regional_;
};

// One program row into the list, as the window takes it: its entry and value, or its
// record as a row left out (warned of through `avisos`, when given). False, and nothing
// taken, once the list is full: a row past it would never be shown.
bool TomarFila(ListaLeida &lista, const FilaLeida &leida, const std::vector<ColumnaLeida> &claves, bool conValores,
               EntradaPrograma &formar, const QLocale &regional, DestinoAvisos *avisos);
