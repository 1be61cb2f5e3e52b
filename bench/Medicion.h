#pragma once

#include <QString>

#include <vector>

// Samples of one measure and their median.
struct Muestras
{
    std::vector<double> valores;
    double Mediana() const;
};

// "123 ms" / "1.23 s" / "4.56 ms", through QLocale::c() so the table reads the same everywhere.
QString TextoTiempo(double segundos);
QString TextoNumero(double valor, int decimales);
