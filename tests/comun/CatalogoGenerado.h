#pragma once

// Catalogues made at test time by generar-catalogo, too big to keep in the repository. A
// test that includes this adds precios_con_generador(<test>) in its CMakeLists.txt.

#include "RutaCatalogo.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// generar-catalogo run on grande's catalogue with these options (its --help tells them),
// the result placed in the folder under the catalogue's fixed name; its path, or an empty
// text when it could not be made (the generator's reason is on the test's standard error).
inline QString CatalogoGenerado(const QTemporaryDir &carpeta, const QStringList &opciones)
{
    const QString destino = RutaCatalogo(carpeta.path());
    QFile::remove(destino);
    QProcess generador;
    generador.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    generador.start(QStringLiteral(PRECIOS_GENERADOR),
                    QStringList{QStringLiteral(PRECIOS_CATALOGOS_PRUEBA "/grande.mdb"), destino} + opciones);
    const bool hecho = generador.waitForFinished(300000) && generador.exitStatus() == QProcess::NormalExit
                       && generador.exitCode() == 0;
    return hecho ? destino : QString();
}

// grande's catalogue whose puestos table holds its 240010 program rows `copias` times over
// and nothing else, so that the loader leaves out every seat row; its other tables are
// grande's. `copias` 17 makes some 261 MB, 70 about 1 GB.
inline QString CatalogoSinPuestos(const QTemporaryDir &carpeta, int copias)
{
    return CatalogoGenerado(carpeta, {QStringLiteral("--copias"), QString::number(copias)});
}
