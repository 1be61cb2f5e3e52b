#pragma once

#include "Canal.h"
#include "Descriptor.h"
#include "Esperado.h"

#include <QString>

#include <memory>
#include <thread>

#include <sys/types.h>

// The reader's process: started with the other end of its channel as descriptor 3,
// /dev/null as its standard input, a pipe this side drains as its standard output and
// error (it never holds the user's terminal: each line it writes reaches this process's
// log, made visible), in a process group of its own, so that ending it ends whatever it
// started too. It is always ended and reaped: when it goes, the reader gets the end of
// its channel, a moment to finish on its own, then the group is killed.
class ProcesoLector
{
public:
    static Esperado<std::unique_ptr<ProcesoLector>> Iniciar(const QString &programa);
    // A reader already at the other end of `extremo`, not started by us: its ending only
    // closes the channel (the fuzzer and the tests speak for the reader that way).
    static std::unique_ptr<ProcesoLector> SobreCanal(Descriptor extremo);
    ~ProcesoLector();
    ProcesoLector(const ProcesoLector &) = delete;
    ProcesoLector &operator=(const ProcesoLector &) = delete;

    ::Canal &Canal() { return canal_; }
    // The process's number; -1 for none of ours.
    pid_t Pid() const { return pid_; }

    // Ends the process, which failed that way; the reason to report.
    QString Abandonar(::Canal::Falla falla);

private:
    ProcesoLector(pid_t pid, Descriptor pidfd, Descriptor canal, Descriptor salida = Descriptor());

    // Waits until the process has ended, leaving it unreaped so that its group still
    // stands; false when it is still running at the deadline.
    bool EsperarFin(::Canal::Reloj::time_point plazo, QString *fin = nullptr);
    // Kills the whole group and reaps the process.
    void Terminar();

    pid_t pid_;        // -1 for none: ended, or not ours
    Descriptor pidfd_; // for waiting on its end; none when the kernel has none to give
    ::Canal canal_;
    std::thread registro_; // drains its output into the log until it ends
};
