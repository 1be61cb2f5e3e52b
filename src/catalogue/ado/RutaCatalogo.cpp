#include "RutaCatalogo.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

QString CarpetaPrograma()
{
    // The kernel's link to the running executable names the real file, whatever
    // symlink the program was started through.
    const QString ejecutable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!ejecutable.isEmpty())
        return QFileInfo(ejecutable).absolutePath();
    if (QCoreApplication::instance())
        return QFileInfo(QCoreApplication::applicationFilePath()).canonicalPath();
    return QString();
}

QString RutaCatalogo(const QString &carpeta)
{
    const QString nombre = QStringLiteral("Precios_actualizaciones.mdb");
    if (carpeta.endsWith(u'/'))
        return carpeta + nombre;
    return carpeta + u'/' + nombre;
}

bool ExisteFichero(const QString &fichero)
{
    // A fresh stat each time: a file that appears later is seen at once.
    return !fichero.isEmpty() && QFileInfo::exists(fichero);
}
