// precios_semillas_respuestas LECTOR CARPETA CATALOGO...: records what the reader at
// LECTOR answers the loader's requests on each catalogue file, into CARPETA under the
// catalogue's name (and the same rows one a batch), as the first inputs of the answers'
// fuzz target.

#include "RespuestasLector.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication aplicacion(argc, argv);
    const QStringList argumentos = aplicacion.arguments();
    QTextStream error(stderr);
    if (argumentos.size() < 4) {
        error << "Uso: " << argumentos.value(0) << " LECTOR CARPETA CATALOGO...\n";
        return 2;
    }
    QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
    const QDir carpeta(argumentos[2]);
    for (const QString &catalogo : argumentos.mid(3)) {
        const auto grabacion = GrabarRespuestas(argumentos[1], QFileInfo(catalogo).absoluteFilePath());
        QFile semilla(carpeta.filePath(QFileInfo(catalogo).completeBaseName() + QStringLiteral(".respuestas")));
        if (!grabacion || !semilla.open(QIODevice::WriteOnly) || semilla.write(grabacion->respuestas) < 0) {
            error << "No se puede grabar " << catalogo << "\n";
            return 1;
        }
        // The same rows one a batch: the requests for further rows, which no catalogue
        // of ours needs with its full batches.
        QFile enLotes(carpeta.filePath(QFileInfo(catalogo).completeBaseName() + QStringLiteral("-lotes.respuestas")));
        if (!enLotes.open(QIODevice::WriteOnly) || enLotes.write(EnLotesDeUnaFila(grabacion->respuestas)) < 0) {
            error << "No se puede grabar " << catalogo << "\n";
            return 1;
        }
    }
    return 0;
}
