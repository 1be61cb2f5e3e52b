#pragma once

#include <QString>
#include <QStringList>

// The reference the team compares against: mdbtools' own mdb-export of each table to
// /dev/null, one process per table, as a user of the command line would. False when a
// run fails.
bool ExportarConMdbExport(const QString &fichero, const QStringList &tablas);
