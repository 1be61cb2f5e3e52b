#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

// Diagnostics of the catalogue: why a connection or a row set could not be opened.
// Shared with the window and the command line companion.
Q_DECLARE_LOGGING_CATEGORY(lcCatalogo)

// The longest reason kept, in characters. A reason the reader gives of a real file names
// the file (a path the system can open: at most 4096 bytes) and adds what libmdb said of
// one step (kept to 4096 bytes in the reader) to a few Spanish words: never this long.
// A reader that talks nonsense may send a whole answer's worth (megabytes), which would
// flood the terminal and the log once per failed query.
inline constexpr qsizetype LargoMaximoMotivo = 10000;

// The reason as a failed step keeps it, and so as the log, the checker's messages and its
// report show it: past LargoMaximoMotivo characters it is cut, and says so.
QString MotivoAcotado(const QString &motivo);

// A catalogue warning, to the log, its file's texts and the reader's reasons made visible
// (TextoVisible): no control character acts on the terminal or forges a line.
void AvisarCatalogo(const QString &linea);
