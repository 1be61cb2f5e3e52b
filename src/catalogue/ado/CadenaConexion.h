#pragma once

#include "Esperado.h"

#include <QString>

#include <optional>

// What a connection text asks for. Only the Jet 4.0 provider is known; the data source
// is the file to read.
struct CadenaConexion
{
    QString proveedor;
    QString origenDatos;
};

// "Provider = microsoft.jet.OLEDB.4.0;Data Source=<path>": keys in any case, blanks
// around keys and values ignored. A value may be quoted, as connection texts quote one
// holding ';', quotes or blanks at its ends: between '"' (a '"' inside written twice) or
// between '\'' (likewise), and is then taken exactly as written, blanks included. An
// unquoted data source runs to the end of the text (a path may hold ';' and '=').
// Fails for a malformed text, a provider other than Jet 4.0 or a missing data source.
Esperado<CadenaConexion> AnalizarCadenaConexion(const QString &texto);

// A value as a connection text holds it: as it is when it reads back the same, quoted
// otherwise, so that AnalizarCadenaConexion gives back exactly `valor`.
QString ValorCadenaConexion(const QString &valor);
