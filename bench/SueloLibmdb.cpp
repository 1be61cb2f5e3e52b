#include "SueloLibmdb.h"

#include <QFile>

#include <mdbtools.h>

long long RecorrerTablas(const QString &fichero, const QStringList &tablas)
{
    const QByteArray ruta = QFile::encodeName(fichero);
    MdbHandle *mdb = mdb_open(ruta.constData(), MDB_NOFLAGS);
    if (!mdb)
        return -1;
    long long filas = 0;
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        filas = -1;
    for (const QString &nombre : tablas) {
        if (filas < 0)
            break;
        QByteArray nombreTabla = nombre.toUtf8();
        MdbTableDef *tabla = mdb_read_table_by_name(mdb, nombreTabla.data(), MDB_TABLE);
        if (!tabla || !mdb_read_columns(tabla)) {
            if (tabla)
                mdb_free_tabledef(tabla);
            filas = -1;
            break;
        }
        mdb_rewind_table(tabla);
        while (mdb_fetch_row(tabla))
            ++filas;
        mdb_free_tabledef(tabla);
    }
    mdb_close(mdb);
    return filas;
}
