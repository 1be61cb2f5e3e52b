#pragma once

#include <QLoggingCategory>

// Diagnostics of the catalogue: why a connection or a row set could not be opened.
// Shared with the window and the command line companion.
Q_DECLARE_LOGGING_CATEGORY(lcCatalogo)
