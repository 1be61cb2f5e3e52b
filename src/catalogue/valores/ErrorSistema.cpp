#include "ErrorSistema.h"

#include <QLocale>

#include <cerrno>

QString TextoErrorSistema(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("permiso denegado");
    case ENOENT: return QStringLiteral("no existe");
    case ENOTDIR: return QStringLiteral("una parte de la ruta no es una carpeta");
    case EISDIR: return QStringLiteral("es una carpeta");
    case ELOOP: return QStringLiteral("demasiados enlaces simbólicos");
    case ENAMETOOLONG: return QStringLiteral("nombre demasiado largo");
    case EIO: return QStringLiteral("error de entrada/salida");
    case ENOSPC: return QStringLiteral("no queda espacio en el dispositivo");
    case EDQUOT: return QStringLiteral("cuota de disco agotada");
    case EFBIG: return QStringLiteral("fichero demasiado grande");
    case EPIPE: return QStringLiteral("la salida se ha cerrado");
    case EBADF: return QStringLiteral("descriptor no válido");
    case EMFILE:
    case ENFILE: return QStringLiteral("demasiados ficheros abiertos");
    case ENOMEM: return QStringLiteral("no hay memoria suficiente");
    case EROFS: return QStringLiteral("sistema de ficheros de solo lectura");
    case ENXIO:
    case ENODEV: return QStringLiteral("no hay tal dispositivo");
    default: return QStringLiteral("error %1 del sistema").arg(QLocale::c().toString(error));
    }
}
