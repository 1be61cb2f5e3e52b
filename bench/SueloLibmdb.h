#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

// What no reader over libmdb can beat, as libmdb's own tools read: the file opened
// read-only with mdb_open and its catalogue read with mdb_read_catalog; a table walked with
// mdb_read_table_by_name, mdb_read_columns, mdb_rewind_table and an mdb_fetch_row loop that
// binds nothing, so nothing is converted.
class FicheroLibmdb
{
public:
    explicit FicheroLibmdb(const QString &fichero);
    ~FicheroLibmdb();
    FicheroLibmdb(const FicheroLibmdb &) = delete;
    FicheroLibmdb &operator=(const FicheroLibmdb &) = delete;

    bool Abierto() const { return mdb_ != nullptr; }
    struct Mdb; // libmdb's handle, known only where libmdb is included
    Mdb *Handle() const { return mdb_; }

private:
    Mdb *mdb_ = nullptr;
};

// One table's first `filas` rows in page order (all of them when it has fewer).
struct Tramo
{
    QByteArray tabla;
    long long filas;
};

// Rows walked, -1 when a table cannot be read.
long long RecorrerConLibmdb(const FicheroLibmdb &fichero, const std::vector<Tramo> &tramos);

// For checking the rows a filtered query reads, not for timing: the rows of `tabla` walked
// up to and including the `n`th whose column `columna` is `valor`, or all of them when
// fewer match, with that one column bound (libmdb gives it as text). -1 when the table or
// column cannot be read.
long long FilasHastaCoincidencia(const FicheroLibmdb &fichero, const QByteArray &tabla, const char *columna,
                                 long long valor, long long n);
