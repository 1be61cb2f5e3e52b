#pragma once

#include <QString>

// Stands in for ADODB.Connection: given its connection text once, then opened and
// closed any number of times. Open reads the file read-only.
class Conexion
{
public:
    Conexion();
    ~Conexion();
    Conexion(const Conexion &) = delete;
    Conexion &operator=(const Conexion &) = delete;

    // "Provider = microsoft.jet.OLEDB.4.0;Data Source=<path>"
    void EstablecerConnectionString(const QString &texto);
    QString ConnectionString() const;

    bool Open();  // false: wrong provider, no data source, or a file that cannot be read
    bool Close(); // false when it was not open
    bool EstaAbierta() const;
};
