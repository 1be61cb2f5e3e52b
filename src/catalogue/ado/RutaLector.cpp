#include "RutaLector.h"

#include "RutaCatalogo.h"

QString RutaLector()
{
    const QString carpeta = CarpetaPrograma();
    if (carpeta.isEmpty())
        return QString(); // none: no reader is started from anywhere else
    return carpeta + (carpeta.endsWith(u'/') ? QStringLiteral("precios-lector") : QStringLiteral("/precios-lector"));
}
