#pragma once

#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

#include <memory>

// Qt's own texts in the window (the message box's button, the text boxes' context menu)
// in Spanish, whatever the user's locale, as every other text of the program is: loads
// Qt's Spanish translation, qtbase_es.qm, from `carpeta` and installs it on the
// application, which must exist. It stays installed while the returned translator lives.
// Null when the file is missing or unreadable: Qt then keeps its own default words.
std::unique_ptr<QTranslator>
InstalarTraduccionQt(const QString &carpeta = QLibraryInfo::path(QLibraryInfo::TranslationsPath));
