/*
 * Puts failures about files into Spanish words. TextoErrorSistema maps errno values to short
 * phrases, and MotivoFicheroInaccesible builds a whole sentence around the path, borrowing such a
 * phrase when it has no wording of its own for the error. The remaining functions word conditions
 * the caller has already established; they check nothing themselves.
 */
#include "ErrorSistema.h"

#include <QLocale>

#include <cerrno>

QString TextoErrorSistema(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("permiso denegado");
    case ENOENT:
        return QStringLiteral("no existe");
    case ENOTDIR:
        return QStringLiteral("una parte de la ruta no es una carpeta");
    case EISDIR:
        return QStringLiteral("es una carpeta");
    case ELOOP:
        return QStringLiteral("demasiados enlaces simbólicos");
    case ENAMETOOLONG:
        return QStringLiteral("nombre demasiado largo");
    case EIO:
        return QStringLiteral("error de entrada/salida");
    case ENOSPC:
        return QStringLiteral("no queda espacio en el dispositivo");
    case EDQUOT:
        return QStringLiteral("cuota de disco agotada");
    case EFBIG:
        return QStringLiteral("fichero demasiado grande");
    case EPIPE:
        return QStringLiteral("la salida se ha cerrado");
    case EBADF:
        return QStringLiteral("descriptor no válido");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("demasiados ficheros abiertos");
    case ENOMEM:
        return QStringLiteral("no hay memoria suficiente");
    case EROFS:
        return QStringLiteral("sistema de ficheros de solo lectura");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("no hay tal dispositivo");
    default:
        // The C locale writes plain digits without group separators, so the number reads the same
        // under any user locale.
        return QStringLiteral("error %1 del sistema").arg(QLocale::c().toString(error));
    }
}

QString MotivoFicheroInaccesible(const QString &ruta, int error, bool alConsultar)
{
    // ENOTDIR means that a middle part of the path is not a folder, so nothing can exist at that
    // path; for the user it is the same as a missing file.
    if (error == ENOENT || error == ENOTDIR)
        return QStringLiteral("no existe el fichero «%1»").arg(ruta);
    if (error == ENAMETOOLONG)
        return QStringLiteral("no se puede llegar a «%1»: el nombre es demasiado largo").arg(ruta);
    // Asking for attributes needs passage through the folders, not read permission on the file, so
    // a refusal there is about reaching it and one on opening is about reading it.
    if (error == EACCES || error == EPERM)
        return (alConsultar ? QStringLiteral("no hay permiso para llegar a «%1»")
                            : QStringLiteral("no hay permiso para leer «%1»"))
            .arg(ruta);
    // Both texts go in one arg call, which replaces the markers in a single pass: a path that
    // itself contains "%2" stays as it is. Chained calls would put the reason inside the path.
    return (alConsultar ? QStringLiteral("no se puede consultar «%1»: %2")
                        : QStringLiteral("no se puede abrir «%1»: %2"))
        .arg(ruta, TextoErrorSistema(error));
}

QString MotivoNoEsFichero(const QString &ruta, bool esCarpeta)
{
    return (esCarpeta ? QStringLiteral("«%1» es una carpeta, no un fichero")
                      : QStringLiteral("«%1» no es un fichero normal"))
        .arg(ruta);
}

QString MotivoFicheroVacio(const QString &ruta)
{
    return QStringLiteral("«%1» está vacío").arg(ruta);
}

QString MotivoFicheroDemasiadoGrande(const QString &ruta)
{
    // The size limit is only worded here; a caller that compares against another limit must change
    // this text too.
    return QStringLiteral("«%1» es demasiado grande para ser un catálogo: un fichero de Access no pasa de 2 GiB")
        .arg(ruta);
}

QString MotivoFicheroCambiado()
{
    return QStringLiteral("el fichero cambió mientras se leía");
}
