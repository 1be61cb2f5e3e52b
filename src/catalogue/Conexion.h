#pragma once

#include "RutaLector.h"

#include <QString>

#include <memory>
#include <optional>

class LectorProceso;
class Recordset;
struct Consulta;
struct Resultado;

// Stands in for ADODB.Connection: given its connection text once, then opened and
// closed any number of times. Open reads the file read-only, in a reader process of its
// own (the program at `rutaLector`) that lives until Close. A reader that dies, overruns
// its time or memory, or answers garbage fails that step as an unreadable file would,
// and closes the connection with it: later queries fail until the next Open starts a
// fresh reader.
class Conexion
{
public:
    explicit Conexion(QString rutaLector = RutaLector());
    ~Conexion();
    Conexion(const Conexion &) = delete;
    Conexion &operator=(const Conexion &) = delete;

    // "Provider = microsoft.jet.OLEDB.4.0;Data Source=<path>"
    void EstablecerConnectionString(const QString &texto);
    QString ConnectionString() const;

    bool Open();  // false: wrong provider, no data source, or a file that cannot be read
    bool Close(); // false when it was not open
    bool EstaAbierta() const;

private:
    friend class Recordset;
    // Runs a query on the open file; nothing (and `motivo`) when it cannot.
    std::optional<Resultado> Ejecutar(const Consulta &consulta, QString &motivo);

    QString texto_;
    QString rutaLector_;
    std::unique_ptr<LectorProceso> lector_; // set while open
};
