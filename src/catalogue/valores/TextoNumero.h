#pragma once

// Text forms of stored numbers, as the original platform shows them: no grouping, the
// regional decimal separator, never the C library's locale.

#include "ValorCampo.h"

#include <QLocale>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A number's form before the regional separators go in: ASCII digits, '.' for the
// decimal separator, '-' for the minus sign, and an exponent as "E+20" / "E-05". Each
// writes at `destino`, which has room for MaximoCifras characters, and returns past what
// it wrote; a list entry is then written once with the separators in place.
inline constexpr std::size_t MaximoCifras = 320; // a decimal of any scale a byte can hold

// Up to `cifras` significant digits, trailing zeros dropped; fixed notation unless the
// decimal exponent is below -4 or at least `cifras`. `valor` is finite.
char *CifrasComaFlotante(double valor, int cifras, char *destino);
char *CifrasEntero(std::int64_t valor, char *destino);
// Every digit, only the decimals needed.
char *CifrasMoneda(std::int64_t diezmilesimas, char *destino);
char *CifrasDecimal(const ValorCampo::Decimal &valor, char *destino);

// The same forms with the locale's separators in place; a double that is not finite
// reads as QString::number writes it.
QString TextoComaFlotante(double valor, int cifras, const QLocale &regional);
QString TextoEntero(std::int64_t valor, const QLocale &regional);
QString TextoMoneda(std::int64_t diezmilesimas, const QLocale &regional);
QString TextoDecimal(const ValorCampo::Decimal &valor, const QLocale &regional);

// The decimal's exact digits with a '.' point, trailing zeros kept, for from_chars
// ("-12.5000").
std::string CifrasDecimal(const ValorCampo::Decimal &valor);
