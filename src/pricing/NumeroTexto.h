#pragma once

#include <QLocale>
#include <QString>

#include <optional>

// Numbers as the user reads and types them, under the regional settings of the given
// locale (the user's own by default).

// A text as a number: optional sign, digits with optional digit grouping, the regional
// decimal separator, an optional exponent, surrounding blanks. Anything else, an empty
// text or a number beyond the range of a double yields nothing.
std::optional<double> NumeroDesdeTexto(const QString &texto, const QLocale &regional = QLocale());

// A number with exactly two decimals, "0.00" style: rounded to the nearest cent of its
// shortest decimal form with halves away from zero, no grouping, the regional decimal
// separator, no minus sign on a value that rounds to zero. Infinity and NaN show
// TextoFueraDeRango.
QString MostrarDosDecimales(double valor, const QLocale &regional = QLocale());

inline constexpr auto TextoFueraDeRango = u"Fuera de rango";
