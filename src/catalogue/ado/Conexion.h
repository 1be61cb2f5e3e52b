#pragma once

#include "Consulta.h"
#include "RutaLector.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

class FlujoConsulta;
class LectorProceso;
class Recordset;

// Stands in for ADODB.Connection: given its connection text once, then opened and
// closed any number of times. Open reads the file read-only, in a reader process of the
// connection's own (the program at `rutaLector`), started at the first Open and kept
// through Close until the connection ends. A reader that dies, overruns its time or
// memory, or answers garbage fails that step as an unreadable file would, and closes the
// connection with it: later queries fail until the next Open starts a fresh reader.
class Conexion
{
public:
    explicit Conexion(QString rutaLector = RutaLector());
    // Gets in every row still to come of its open row sets, then ends the reader.
    ~Conexion();
    Conexion(const Conexion &) = delete;
    Conexion &operator=(const Conexion &) = delete;

    // Starts a reader (the program at `rutaLector`) now, for the first Open on a
    // connection of that program to take instead of starting its own: the program calls
    // it first thing, so that the reader loads while the window is being built. One
    // waits at a time; one that no connection takes ends with the program.
    static void PrepararLector(const QString &rutaLector = RutaLector());

    // "Provider = microsoft.jet.OLEDB.4.0;Data Source=<path>"
    void EstablecerConnectionString(const QString &texto);
    QString ConnectionString() const;

    bool Open();  // false: wrong provider, no data source, or a file that cannot be read
    bool Close(); // false when it was not open
    bool EstaAbierta() const;

    // The queries about to be opened, in that order: the reader gets them at once (with
    // the next Open when the connection is closed) and runs each while the rows of the one
    // before are taken in. A row set opened on another text lets the rest go; the rows
    // are the same either way.
    void Anticipar(const QStringList &consultas);

private:
    friend class Recordset;
    friend class FlujoConsulta;

    // Runs a query on the open file: its first rows, the rest to come through the flow.
    // Nothing (and `motivo`) when it cannot.
    std::shared_ptr<FlujoConsulta> Ejecutar(const Consulta &consulta, const QString &texto, QString &motivo);
    // The flow's next batch; false (and `motivo`) when it cannot come, and the flow then
    // has failed.
    bool Recibir(FlujoConsulta &flujo, QString &motivo);
    // The flow is read no further.
    void Soltar(FlujoConsulta &flujo);

    // Every open flow gets its rows in, while the file is still open.
    void CompletarFlujos();
    void Desligar(FlujoConsulta &flujo, bool fallido);
    // After a request the reader failed: the reader is gone, and the open connection
    // and every unfinished flow with it.
    void Revisar();

    QString texto_;
    QString rutaLector_;
    std::unique_ptr<LectorProceso> lector_; // from the first Open, until it fails
    bool abierta_ = false;
    std::uint32_t ultimoCursor_ = 0;
    std::vector<FlujoConsulta *> flujos_; // those with rows still to come
    std::deque<std::pair<QString, std::uint32_t>> anticipadas_; // text and number, in order
    std::vector<std::pair<Consulta, std::uint32_t>> porEnviar_;  // with the next Open
};
