#pragma once

#include <QString>

#include <functional>
#include <vector>

// Wall-clock samples of one measured case and their median.
struct Muestras
{
    std::vector<double> valores;
    double Mediana() const;
};

// Seconds the action takes, on the steady clock.
double Cronometrar(const std::function<void()> &accion);

// "123.4 ms" / "1.23 s", through QLocale::c() so the table reads the same everywhere.
QString TextoTiempo(double segundos);
QString TextoNumero(double valor, int decimales);

// The least-squares slope of y over x (both of one length, at least two distinct x).
double Pendiente(const std::vector<double> &x, const std::vector<double> &y);
