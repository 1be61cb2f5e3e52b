#include "MismoFichero.h"

#include "EstadoFichero.h"

MismoFichero::MismoFichero(const QString &fichero) : fichero_(fichero)
{
    if (const auto estado = EstadoDe(fichero))
        inicio_ = std::make_unique<EstadoFichero>(*estado);
}

MismoFichero::~MismoFichero() = default;

bool MismoFichero::Sigue() const
{
    const auto ahora = EstadoDe(fichero_);
    return inicio_ ? ahora && *ahora == *inicio_ : !ahora;
}
