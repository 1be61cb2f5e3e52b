#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The start-up's reads alone, as Form_Load makes them, with no window: the connection
// to the catalogue opened (its reader started then), family 1's programs prepared, the
// three lists anticipated and read, the connection closed and opened again for family
// 1's programs. Each query's rows are taken batch by batch as the loader takes them, as
// many as they give the loader (`dadas`: a full list and the row that shows it full, at
// most), and no entry is formed: what the reader, the channel and the row sets cost a
// start-up. Seconds taken; a negative value when a query gives fewer rows.
double LeerComoElArranque(const QString &fichero, const QStringList &consultas, const std::vector<long long> &dadas);
