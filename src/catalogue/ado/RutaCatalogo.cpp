#include "RutaCatalogo.h"

#include "ErrorSistema.h"
#include "RutaBytes.h"

#include <QByteArray>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

QString CarpetaPrograma()
{
    // The kernel's link to the running executable names the real file, whatever symlink
    // or search path the program was started through; it is read in full, however long
    // (readlink says nothing of a name it cut). Without it the folder is unknown: nothing
    // else names the executable that ran.
    QByteArray ejecutable(256, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", ejecutable.data(), std::size_t(ejecutable.size()));
        if (n < 0)
            return QString();
        if (n < ejecutable.size()) {
            ejecutable.truncate(n);
            break;
        }
        ejecutable.resize(ejecutable.size() * 2);
    }
    const qsizetype barra = ejecutable.lastIndexOf('/');
    if (!ejecutable.startsWith('/') || barra < 0)
        return QString();
    return TextoDeRuta(QByteArrayView(ejecutable).first(barra == 0 ? 1 : barra));
}

QString RutaCatalogo(const QString &carpeta)
{
    if (carpeta.isEmpty())
        return QString(); // no folder, no file in it
    const QString nombre = QStringLiteral("Precios_actualizaciones.mdb");
    if (carpeta.endsWith(u'/'))
        return carpeta + nombre;
    return carpeta + u'/' + nombre;
}

QString RutaAbsoluta(QByteArrayView ruta)
{
    if (ruta.startsWith('/'))
        return TextoDeRuta(ruta);
    QByteArray actual(256, Qt::Uninitialized);
    while (!getcwd(actual.data(), std::size_t(actual.size()))) {
        if (errno != ERANGE)
            return TextoDeRuta(ruta); // the current folder is gone: as given
        actual.resize(actual.size() * 2);
    }
    actual.truncate(qsizetype(qstrlen(actual.constData())));
    if (!actual.endsWith('/'))
        actual += '/';
    actual.append(ruta);
    return TextoDeRuta(actual);
}

bool ExisteFichero(const QString &fichero)
{
    // A fresh stat each time: a file that appears later is seen at once.
    struct stat estado
    {};
    return !fichero.isEmpty() && stat(BytesDeRuta(fichero).constData(), &estado) == 0;
}

std::optional<QString> MotivoInalcanzable(const QString &fichero)
{
    struct stat estado
    {};
    const QByteArray ruta = BytesDeRuta(fichero);
    if (fichero.isEmpty() || stat(ruta.constData(), &estado) == 0)
        return std::nullopt;
    switch (errno) {
    case ELOOP:
    case ENAMETOOLONG:
        return MotivoFicheroInaccesible(fichero, errno, true);
    case EACCES: {
        // The folder the search stopped at: the last one on the way whose attributes can
        // be had.
        QByteArray carpeta = ruta;
        for (qsizetype barra = carpeta.lastIndexOf('/'); barra > 0; barra = carpeta.lastIndexOf('/')) {
            carpeta.truncate(barra);
            if (stat(carpeta.constData(), &estado) == 0)
                return QStringLiteral("no hay permiso para entrar en «%1»").arg(TextoDeRuta(carpeta));
        }
        return MotivoFicheroInaccesible(fichero, EACCES, true);
    }
    default:
        return std::nullopt;
    }
}
