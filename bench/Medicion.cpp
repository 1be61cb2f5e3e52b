#include "Medicion.h"

#include <QLocale>

#include <algorithm>

double Muestras::Mediana() const
{
    if (valores.empty())
        return 0;
    std::vector<double> orden = valores;
    std::sort(orden.begin(), orden.end());
    const std::size_t mitad = orden.size() / 2;
    return orden.size() % 2 ? orden[mitad] : (orden[mitad - 1] + orden[mitad]) / 2;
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
