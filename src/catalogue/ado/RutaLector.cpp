#include "RutaLector.h"

#include "RutaCatalogo.h"

QString RutaLector()
{
    return CarpetaPrograma() + QStringLiteral("/precios-lector");
}
