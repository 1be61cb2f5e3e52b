#pragma once

#include "SueloLibmdb.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class CatalogoAbierto;

// One query as a load reads it: how far into its table and how many entries it lists.
struct Lectura
{
    QString consulta;
    QByteArray tabla;
    long long leidas = 0; // rows of the table walked
    long long dadas = 0;  // rows the query gave (at most a full list and one more)
    long long listadas = 0; // entries of the list they make
};

// The queries the window's start-up runs, and those of each family's programs.
QStringList ConsultasArranque();

// One catalogue of the bench, as a program folder, with the rows each case reads from
// it, found with the checked walk and checked against libmdb and mdb-export.
struct Catalogo
{
    int porciento = 100; // of grande.mdb's data pages of each table
    QString carpeta;
    QString fichero;
    std::vector<Lectura> arranque; // the four start-up queries, in order
    std::vector<Lectura> programas; // the programs query of families 1, 2, 3...

    long long LeidasArranque() const;
    long long ListadasArranque() const;
    // The checker: the three lists, then the programs of every family listed.
    std::vector<Lectura> Comprobador() const;

    // The same file opened once for the family changes' floors, which read as the window's
    // reader does: on a file it already has open.
    std::unique_ptr<FicheroLibmdb> libmdb;
    std::unique_ptr<CatalogoAbierto> comprobado;
};

// Reads what the catalogue at `carpeta` holds. `filas` is the file of "<table> <rows>"
// lines the cut copy was made with (empty for grande.mdb itself); every table's rows are
// counted by mdb-export and by libmdb, and each programs query's walk is counted again
// by libmdb with its `familia` column bound. False, with the reason on stderr, when any
// count differs.
bool PrepararCatalogo(Catalogo &catalogo, const QString &filas);

long long Sumar(const std::vector<Lectura> &lecturas, long long Lectura::*campo);
std::vector<Tramo> Tramos(const std::vector<Lectura> &lecturas);
QStringList Consultas(const std::vector<Lectura> &lecturas);
