/*
 * Defines the logging category under which the catalogue's warnings are filtered.
 */
#include "Diagnostico.h"

Q_LOGGING_CATEGORY(lcCatalogo, "precios.catalogo")
