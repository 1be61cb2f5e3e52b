#pragma once

#include "Entradas.h"
#include "ValorCampo.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class Conexion;

// One value that tells the catalogue's keeper which row is meant: the row's `indice`,
// `anyo`, `puestos` or `programa`, as stored (a null too).
struct ClaveFila
{
    QString columna;
    ValorCampo valor;
};

// One entry of a list as read: the value it shows and, for a program, the name shown
// after its price.
struct Entrada
{
    ValorCampo valor;
    std::optional<ValorCampo> nombre;
};

// The entry as its list shows it: "<price> - <name>" for a program; a null shows as an
// empty text.
QString TextoEntrada(const Entrada &entrada, const QLocale &regional);

// When a list's entries take their text form: as they are shown (the window, which shows
// a handful of each list), or as each row is read (the checker, which reads every entry's
// text several times over; formed beside the reader's next batch, not after the read).
enum class FormaEntradas
{
    AlMostrar,
    AlLeer,
};

// What one catalogue query gives the window: the entries of one list and, for the lists
// that have a price table beside them, one number per entry. Rows whose entry or number
// cannot be formed are left out whole, so that entry k and value k always come from the
// same row; each one left out is recorded with its reason.
struct Omision
{
    QString tabla;
    std::uint32_t fila = 0;        // the row's place in its table as stored, from 1
    std::vector<ClaveFila> claves; // those of its key columns the table has
    QString columna;
    QString motivo;
};

// A table whose every row is left out would otherwise keep one record a row: past these,
// rows left out are only counted.
inline constexpr std::size_t MaximoOmisionesDetalladas = 1000;

struct ListaLeida
{
    QString tabla;
    bool abierta = false; // whether the query opened at all
    // Why the query did not open, or stopped before its last row; empty when it was read
    // to its end (or to a full list).
    QString fallo;
    std::size_t filasLeidas = 0; // rows that came, entries and rows left out alike
    QLocale regional;            // under which its entries read
    FormaEntradas forma = FormaEntradas::AlMostrar;
    std::vector<Entrada> entradas; // kept AlMostrar
    QStringList textos;            // kept AlLeer
    std::vector<double> valores;   // empty for the families, parallel to entradas otherwise
    // The numbers come from a Single column (one column's, so all of one type): each is
    // the float widened, as the window reckons with it.
    bool valoresSimples = false;
    std::vector<std::uint32_t> filas; // each entry's stored place, parallel to entradas
    bool entradasDeTexto = false;     // some entry came from a Text or Memo value
    std::vector<Omision> omitidas;    // the first MaximoOmisionesDetalladas rows left out
    // About the memory its entries and records take, for a reader of many lists (the
    // checker) to bound what it keeps of one reader.
    std::size_t bytes = 0;
    std::size_t omitidasSinDetalle = 0; // and how many more, only counted
    bool llena = false;                 // the query has more rows than a list holds (MaximoEntradas);
                                        // those are not read

    qsizetype Cantidad() const { return forma == FormaEntradas::AlLeer ? textos.size() : qsizetype(entradas.size()); }
    QString Texto(qsizetype k) const;
};

// About the memory a row's key values, or an entry, take where they are kept.
std::size_t BytesDe(const std::vector<ClaveFila> &claves);
std::size_t BytesDe(const Entrada &entrada);

// The connection text for a catalogue file: the path as it is, or quoted where the
// text would otherwise read back another one.
QString TextoConexion(const QString &fichero);

// "SELECT * FROM programas WHERE familia=" followed directly by the family number.
QString ConsultaProgramas(int familia);

// The start-up read: opens the connection, runs the families, years and seats queries one
// after the other on one row set, and closes the connection again.
struct ListasCatalogo
{
    bool conexionAbierta = false;
    QString motivoConexion; // why it did not open
    ListaLeida familias;
    ListaLeida anyos;
    ListaLeida puestos;
};
ListasCatalogo LeerListas(Conexion &conexion, const QLocale &regional = QLocale(),
                          FormaEntradas forma = FormaEntradas::AlMostrar);

// The read of a family change: opens the connection, runs the programs query of the
// family number (its 1-based place in the families list) and closes the connection.
ListaLeida LeerProgramasDeFamilia(Conexion &conexion, int familia, const QLocale &regional = QLocale(),
                                  FormaEntradas forma = FormaEntradas::AlMostrar);
