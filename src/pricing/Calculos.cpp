#include "Calculos.h"

#include "NumeroTexto.h"

#include <cmath>

QString TextoTotal(const QString &descuento, const QString &iva, const QString &precio, const QLocale &regional)
{
    const double d = NumeroDesdeTexto(descuento, regional).value_or(0);
    const double factorDescuento = (100 - d) / 100;
    const double v = NumeroDesdeTexto(iva, regional).value_or(0);
    const double factorIva = v / 100 + 1;
    const double p = NumeroDesdeTexto(precio, regional).value_or(0);
    // Beyond the range of a double the amount is an infinity (or NaN), shown as such.
    const double total = (p * factorDescuento) * factorIva;
    return MostrarDosDecimales(total, regional);
}

std::optional<double> PrecioBase(const TablaPrecios &preciosProgramas, int p, const TablaPrecios &coefAnyos, int a,
                                 const TablaPrecios &coefPuestos, int u)
{
    if (p < 0 || a < 0 || u < 0)
        return std::nullopt;
    const auto precio = preciosProgramas.Valor(p + 1);
    const auto coefAnyo = coefAnyos.Valor(a + 1);
    const auto coefPuesto = coefPuestos.Valor(u + 1);
    if (!precio || !coefAnyo || !coefPuesto)
        return std::nullopt;
    const double base = (*precio * *coefAnyo) * *coefPuesto;
    if (!std::isfinite(base))
        return std::nullopt;
    return base;
}
