#pragma once

#include "TablaPrecios.h"

#include <QLocale>
#include <QString>

#include <optional>

// The total's text from the discount, VAT and price texts: a text that is not a number
// counts as 0 (no discount, no VAT, a price of 0). The amount is
// (price × (100 - discount) / 100) × (VAT / 100 + 1), multiplied in this order.
QString TextoTotal(const QString &descuento, const QString &iva, const QString &precio,
                   const QLocale &regional = QLocale());

// The base price of the selections p, a and u (positions from 0, -1 for none):
// program price × year coefficient × seat coefficient, left to right. Nothing when a
// selection is missing, a table has no value for it, or the product is not finite.
std::optional<double> PrecioBase(const TablaPrecios &preciosProgramas, int p, const TablaPrecios &coefAnyos, int a,
                                 const TablaPrecios &coefPuestos, int u);
