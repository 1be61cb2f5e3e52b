#pragma once

#include <optional>
#include <string>
#include <vector>

// The file as a reader over libmdb has it open: opened read-only with mdb_open and its
// catalogue read with mdb_read_catalog.
class FicheroLibmdb
{
public:
    explicit FicheroLibmdb(const char *fichero);
    ~FicheroLibmdb();
    FicheroLibmdb(const FicheroLibmdb &) = delete;
    FicheroLibmdb &operator=(const FicheroLibmdb &) = delete;

    bool Abierto() const { return mdb_ != nullptr; }
    struct Mdb; // libmdb's handle, known only where libmdb is included
    Mdb *Handle() const { return mdb_; }

private:
    Mdb *mdb_ = nullptr;
};

// What a query reads of one table: every row is cracked and `siempre` decoded on each.
// With a filter, only the rows whose `columna` (one of `siempre`, an integer column) is
// `valor` are kept, `alGuardar` decoded on them, and the walk stops at the `maximo`th.
struct FiltroTabla
{
    std::string columna;
    long long valor;
    std::vector<std::string> alGuardar;
    long long maximo;
};
struct LecturaTabla
{
    std::string tabla;
    std::vector<std::string> siempre;
    std::optional<FiltroTabla> filtro;
};

// Rows cracked, -1 when a table or column cannot be read or is of a kind not decoded.
// A row's values are decoded as a reader must give them: libmdb's text of each value
// (mdb_col_to_string, as its own tools convert), a number column's then read as a number
// (strtoll, strtod), a text column's widened to UTF-16.
long long RecorrerConLibmdb(const FicheroLibmdb &fichero, const std::vector<LecturaTabla> &lecturas);
