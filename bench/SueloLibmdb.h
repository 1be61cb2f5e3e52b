#pragma once

#include <QString>
#include <QStringList>

// What no reader over libmdb can beat: opening the file read-only, reading its catalogue
// and walking every row of the tables with mdb_fetch_row, no column bound, so nothing is
// converted. Returns the rows walked, -1 when the file or a table cannot be read.
long long RecorrerTablas(const QString &fichero, const QStringList &tablas);
