#pragma once

// Text forms of stored numbers, as the original platform shows them: no grouping, the
// regional decimal separator and minus sign, never the C library's locale.

#include "ValorCampo.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <string>

// Up to `cifras` significant digits, trailing zeros dropped; fixed notation unless the
// decimal exponent is below -4 or at least `cifras` ("1,5E+20", "1E-05"). A double that
// is not finite reads as QString::number writes it.
QString TextoComaFlotante(double valor, int cifras, const QLocale &regional);
QString TextoEntero(std::int64_t valor, const QLocale &regional);
// Every digit, only the decimals needed.
QString TextoMoneda(std::int64_t diezmilesimas, const QLocale &regional);
QString TextoDecimal(const ValorCampo::Decimal &valor, const QLocale &regional);

// The decimal's exact digits with a '.' point, trailing zeros kept, for from_chars
// ("-12.5000").
std::string CifrasDecimal(const ValorCampo::Decimal &valor);
