#include "TraduccionQt.h"

#include <QCoreApplication>

std::unique_ptr<QTranslator> InstalarTraduccionQt(const QString &carpeta)
{
    auto traduccion = std::make_unique<QTranslator>();
    // The file is named directly: QTranslator's locale lookup would follow the user's
    // languages, and the program speaks Spanish to everyone.
    if (!traduccion->load(QStringLiteral("qtbase_es"), carpeta)
        || !QCoreApplication::installTranslator(traduccion.get()))
        return {};
    return traduccion;
}
