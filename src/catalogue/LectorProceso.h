#pragma once

#include "LectorCatalogo.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include <sys/types.h>

namespace ProtocoloLector {
struct Respuesta;
}

// The catalogue read in a process of its own (precios-lector), one per open connection,
// so that whatever libmdb does with a damaged file (crash, endless loop, endless
// allocation) costs only that process. Every request is bounded by LimiteTiempoLector;
// the process's memory by LimiteMemoriaLector.
class LectorProceso final : public LectorCatalogo
{
public:
    // Starts the program on the file and waits for its opening answer. Nothing when it
    // cannot be started, fails, or cannot open the file; `motivo` then says why.
    static std::unique_ptr<LectorProceso> Abrir(const QString &programa, const QString &fichero,
                                                QString &motivo);

    // Closes the reader's input and waits for it to end, killing it after
    // LimiteCierreLector; it is always reaped.
    ~LectorProceso() override;
    LectorProceso(const LectorProceso &) = delete;
    LectorProceso &operator=(const LectorProceso &) = delete;

    std::optional<Resultado> Ejecutar(const Consulta &consulta, QString &motivo) override;

    // Whether the process died, overran its time or sent garbage: it is then already
    // ended and reaped, and every later query fails.
    bool Perdido() const { return pid_ < 0; }

private:
    using Reloj = std::chrono::steady_clock;
    enum class Causa { Tiempo, Fin, Ilegible };

    LectorProceso(pid_t pid, int pidfd, int entrada, int salida);

    // Sends the request (none: only the opening answer is awaited) and reads its answer.
    std::optional<ProtocoloLector::Respuesta> Intercambiar(const QByteArray *peticion, QString &motivo);
    std::optional<Causa> Enviar(const QByteArray &trama, Reloj::time_point plazo);
    std::optional<Causa> Recibir(char *destino, std::size_t n, Reloj::time_point plazo);

    // Ends a process that failed for that cause; returns the reason to report.
    QString Abandonar(Causa causa);
    void CerrarDescriptores();

    pid_t pid_;
    int pidfd_;   // for waiting on its end; -1 when the kernel has none to give
    int entrada_; // its stdin
    int salida_;  // its stdout
};
