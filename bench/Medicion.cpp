#include "Medicion.h"

#include <QLocale>

#include <algorithm>

double Muestras::Cuantil(double q) const
{
    if (valores.empty())
        return 0;
    std::vector<double> orden = valores;
    std::sort(orden.begin(), orden.end());
    const double lugar = q * double(orden.size() - 1);
    const auto abajo = std::size_t(lugar);
    const std::size_t arriba = std::min(abajo + 1, orden.size() - 1);
    return orden[abajo] + (orden[arriba] - orden[abajo]) * (lugar - double(abajo));
}

QString TextoNumero(double valor, int decimales)
{
    return QLocale::c().toString(valor, 'f', decimales);
}

QString TextoTiempo(double segundos)
{
    if (segundos >= 1)
        return TextoNumero(segundos, 2) + QStringLiteral(" s");
    if (segundos >= 0.01)
        return TextoNumero(segundos * 1e3, 0) + QStringLiteral(" ms");
    return TextoNumero(segundos * 1e3, 2) + QStringLiteral(" ms");
}
