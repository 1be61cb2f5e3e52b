#include "Medicion.h"

#include <QLocale>

#include <algorithm>
#include <chrono>

double Muestras::Mediana() const
{
    if (valores.empty())
        return 0;
    std::vector<double> orden = valores;
    std::sort(orden.begin(), orden.end());
    const std::size_t mitad = orden.size() / 2;
    return orden.size() % 2 ? orden[mitad] : (orden[mitad - 1] + orden[mitad]) / 2;
}

double Cronometrar(const std::function<void()> &accion)
{
    const auto inicio = std::chrono::steady_clock::now();
    accion();
    const std::chrono::duration<double> transcurrido = std::chrono::steady_clock::now() - inicio;
    return transcurrido.count();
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

double Pendiente(const std::vector<double> &x, const std::vector<double> &y)
{
    const double n = double(x.size());
    double sx = 0, sy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
    }
    double sxy = 0, sxx = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - sx / n) * (y[i] - sy / n);
        sxx += (x[i] - sx / n) * (x[i] - sx / n);
    }
    return sxx > 0 ? sxy / sxx : 0;
}
