#pragma once

// Text forms of stored numbers, as the original platform shows them: no grouping, the
// regional decimal separator, never the C library's locale.

#include "SignosRegionales.h"
#include "ValorCampo.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <string>

// Up to `cifras` significant digits, trailing zeros dropped; fixed notation unless the
// decimal exponent is below -4 or at least `cifras`, then "1,5E+20" / "1E-05".
// Each takes the locale, or its separators read once (the same text either way).
QString TextoComaFlotante(double valor, int cifras, const QLocale &regional);
QString TextoComaFlotante(double valor, int cifras, const SignosRegionales &signos);
QString TextoEntero(std::int64_t valor, const QLocale &regional);
QString TextoEntero(std::int64_t valor, const SignosRegionales &signos);
// Every digit, only the decimals needed.
QString TextoMoneda(std::int64_t diezmilesimas, const QLocale &regional);
QString TextoMoneda(std::int64_t diezmilesimas, const SignosRegionales &signos);
QString TextoDecimal(const ValorCampo::Decimal &valor, const QLocale &regional);
QString TextoDecimal(const ValorCampo::Decimal &valor, const SignosRegionales &signos);

// The decimal's exact digits with a '.' point, for from_chars ("-12.5000").
std::string CifrasDecimal(const ValorCampo::Decimal &valor);
