#pragma once

#include <QString>

#include <optional>

#include <sys/types.h>
#include <time.h>

// What tells one state of a file from another: a file replaced, rewritten, cut or
// removed differs from what it was in one of these.
struct EstadoFichero
{
    dev_t dispositivo;
    ino_t nodo;
    off_t tam;
    timespec modificado;
    timespec cambiado;

    bool operator==(const EstadoFichero &o) const;
};

// The regular file at that path (RutaBytes.h), or on that descriptor; nothing for
// anything else.
std::optional<EstadoFichero> EstadoDe(const QString &fichero);
std::optional<EstadoFichero> EstadoDe(int descriptor);

// The file's times come from the system's coarse clock: a file changed within the
// current tick could change again with the same times, unseen. Such a state does not
// vouch for the file.
bool CambiadoAntesDeAhora(const EstadoFichero &estado);
