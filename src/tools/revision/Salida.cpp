/*
 * Drains the report's buffer to its descriptor across partial writes, holding the first error
 * until Terminar returns it.
 */
#include "Salida.h"

#include "ErrorSistema.h"

#include <cerrno>

#include <unistd.h>

void Salida::Escribir()
{
    const char *p = tampon_.constData();
    qsizetype queda = tampon_.size();
    while (error_ == 0 && queda > 0) {
        const ssize_t n = write(descriptor_, p, std::size_t(queda));
        if (n < 0 && errno == EINTR)
            continue;
        // A zero return sets no errno, so EIO stands in and ends the loop.
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            break;
        }
        p += n;
        queda -= n;
    }
    tampon_.truncate(0); // its room is kept for the next part
}

Esperado<void> Salida::Terminar()
{
    Escribir();
    // This may date from an earlier Seguir, which reports nothing itself.
    if (error_ != 0)
        return Fallo{TextoErrorSistema(error_)};
    return {};
}
