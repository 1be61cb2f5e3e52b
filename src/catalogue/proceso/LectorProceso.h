#pragma once

#include "Consulta.h"
#include "ProtocoloLector.h"
#include "Resultado.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <sys/types.h>


// The catalogue read in a process of its own (precios-lector), one per connection, kept
// from one opening to the next, so that whatever libmdb does with a damaged file (crash,
// endless loop, endless allocation) costs only that process. Every request is bounded by
// LimiteTiempoLector; the process's memory by LimiteMemoriaLector. A process that
// failed is ended and reaped at once, and every later request fails.
class LectorProceso final
{
public:
    // Starts the program; nothing when it cannot be started, and `motivo` says why.
    static std::unique_ptr<LectorProceso> Iniciar(const QString &programa, QString &motivo);

    // Closes the reader's input and waits for it to end, killing it after
    // LimiteCierreLector; it is always reaped.
    ~LectorProceso();
    LectorProceso(const LectorProceso &) = delete;
    LectorProceso &operator=(const LectorProceso &) = delete;

    // Opens the file in the reader; false when it cannot, and `motivo` says why. The
    // queries `despues` go with the request, as Anticipar sends them, when it opens.
    bool AbrirFichero(const QString &fichero, const std::vector<std::pair<Consulta, std::uint32_t>> &despues,
                      QString &motivo);
    // Closes the file and every query open on it.
    void CerrarFichero();

    // Runs the query as number `cursor`: its columns and first rows. `fin`: no rows follow.
    // A query sent ahead under that number is not sent again: its answer is taken.
    std::optional<Resultado> Consultar(const Consulta &consulta, std::uint32_t cursor, bool &fin,
                                       QString &motivo);
    // Sends the query as number `cursor` now, for a later Consultar of that number: the
    // reader runs it while the window takes in earlier answers. Answers come in the
    // order of the requests, so any other request first takes in those still to come.
    void Anticipar(const Consulta &consulta, std::uint32_t cursor);
    // The next rows of query `cursor`, whose rows are `ancho` values wide, appended to
    // `valores`.
    bool Siguiente(std::uint32_t cursor, std::size_t ancho, std::vector<ValorCampo> &valores, bool &fin,
                   QString &motivo);
    // Query `cursor` is read no further.
    void Soltar(std::uint32_t cursor);

    // Whether the process died, overran its time or sent garbage: it is then already
    // ended and reaped, and every later request fails.
    bool Perdido() const { return pid_ < 0; }

private:
    using Reloj = std::chrono::steady_clock;
    enum class Causa { Tiempo, Fin, Ilegible };

    LectorProceso(pid_t pid, int pidfd, int entrada, int salida);

    // A query sent ahead and, once read, its answer.
    struct Anticipada
    {
        std::uint32_t cursor = 0;
        std::optional<ProtocoloLector::Respuesta> respuesta;
    };

    // Sends the request and reads its answer.
    std::optional<ProtocoloLector::Respuesta> Intercambiar(const QByteArray &peticion, QString &motivo);
    // The next answer in the pipe, by the deadline.
    std::optional<ProtocoloLector::Respuesta> RecibirRespuesta(Reloj::time_point plazo, QString &motivo);
    // Takes in the answers of the queries sent ahead, up to that of `cursor` (all of them
    // when it is none of theirs); false, the reader lost, when one cannot be read.
    bool RecibirAnticipadas(std::uint32_t cursor, QString &motivo);
    // Sends a request that has no answer.
    void Avisar(const QByteArray &peticion);
    std::optional<Causa> Enviar(const QByteArray &trama, Reloj::time_point plazo);
    std::optional<Causa> Recibir(char *destino, std::size_t n, Reloj::time_point plazo);

    // Ends a process that failed for that cause; returns the reason to report.
    QString Abandonar(Causa causa);
    void CerrarDescriptores();

    pid_t pid_;
    int pidfd_;   // for waiting on its end; -1 when the kernel has none to give
    int entrada_; // its stdin
    int salida_;  // its stdout
    std::deque<Anticipada> anticipadas_; // in the order they were sent
};
