#pragma once

#include "Entradas.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

class Conexion;

// What one catalogue query gives the window: the entries of one list and, for the lists
// that have a price table beside them, one number per entry. Rows whose entry or number
// cannot be formed are left out whole, so that entry k and value k always come from the
// same row; each one left out is recorded with its reason.
struct Omision
{
    QString tabla;
    int fila = 0; // counted from 1, in the query's row order
    QString columna;
    QString motivo;
};

// A table whose every row is left out would otherwise keep one record a row: past these,
// rows left out are only counted.
inline constexpr std::size_t MaximoOmisionesDetalladas = 1000;

struct ListaLeida
{
    bool abierta = false; // whether the query opened at all
    QStringList textos;
    std::vector<double> valores; // empty for the families, parallel to textos otherwise
    std::vector<Omision> omitidas;         // the first MaximoOmisionesDetalladas rows left out
    std::size_t omitidasSinDetalle = 0;     // and how many more, only counted
    bool llena = false; // the query has more rows than a list holds (MaximoEntradas, or
                        // MaximoCaracteresLista of text); those are not read
};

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
    ListaLeida familias;
    ListaLeida anyos;
    ListaLeida puestos;
};
ListasCatalogo LeerListas(Conexion &conexion, const QLocale &regional = QLocale());

// The read of a family change: opens the connection, runs the programs query of the
// family number (its 1-based place in the families list) and closes the connection.
ListaLeida LeerProgramasDeFamilia(Conexion &conexion, int familia,
                                  const QLocale &regional = QLocale());
