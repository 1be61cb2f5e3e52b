#include "SueloLibmdb.h"

#include <QFile>

#include <mdbtools.h>

#include <cstdlib>
#include <cstring>
#include <memory>

struct FicheroLibmdb::Mdb
{
    MdbHandle *handle;
};

namespace {

struct BorrarTabla
{
    void operator()(MdbTableDef *tabla) const { mdb_free_tabledef(tabla); }
};
using Tabla = std::unique_ptr<MdbTableDef, BorrarTabla>;

Tabla LeerTabla(MdbHandle *mdb, const QByteArray &nombre)
{
    QByteArray copia = nombre;
    Tabla tabla(mdb_read_table_by_name(mdb, copia.data(), MDB_TABLE));
    if (tabla && !mdb_read_columns(tabla.get()))
        tabla.reset();
    return tabla;
}

} // namespace

FicheroLibmdb::FicheroLibmdb(const QString &fichero)
{
    const QByteArray ruta = QFile::encodeName(fichero);
    MdbHandle *mdb = mdb_open(ruta.constData(), MDB_NOFLAGS);
    if (mdb && !mdb_read_catalog(mdb, MDB_TABLE)) {
        mdb_close(mdb);
        mdb = nullptr;
    }
    if (mdb)
        mdb_ = new Mdb{mdb};
}

FicheroLibmdb::~FicheroLibmdb()
{
    if (mdb_)
        mdb_close(mdb_->handle);
    delete mdb_;
}

long long RecorrerConLibmdb(const FicheroLibmdb &fichero, const std::vector<Tramo> &tramos)
{
    if (!fichero.Abierto())
        return -1;
    long long filas = 0;
    for (const Tramo &tramo : tramos) {
        const Tabla tabla = LeerTabla(fichero.Handle()->handle, tramo.tabla);
        if (!tabla)
            return -1;
        mdb_rewind_table(tabla.get());
        for (long long n = 0; n < tramo.filas && mdb_fetch_row(tabla.get()); ++n)
            ++filas;
    }
    return filas;
}

long long FilasHastaCoincidencia(const FicheroLibmdb &fichero, const QByteArray &tabla, const char *columna,
                                 long long valor, long long n)
{
    if (!fichero.Abierto())
        return -1;
    const Tabla t = LeerTabla(fichero.Handle()->handle, tabla);
    if (!t)
        return -1;
    int numero = 0;
    for (guint i = 0; i < t->num_cols; ++i)
        if (std::strcmp(static_cast<MdbColumn *>(g_ptr_array_index(t->columns, i))->name, columna) == 0)
            numero = int(i) + 1;
    if (numero == 0)
        return -1;
    std::unique_ptr<char[]> texto(new char[MDB_BIND_SIZE]);
    int largo = 0;
    mdb_bind_column(t.get(), numero, texto.get(), &largo);
    mdb_rewind_table(t.get());
    long long filas = 0;
    long long coincidencias = 0;
    while (coincidencias < n && mdb_fetch_row(t.get())) {
        ++filas;
        if (largo > 0 && std::strtoll(texto.get(), nullptr, 10) == valor)
            ++coincidencias;
    }
    return filas;
}
