#pragma once

#include <QString>

#include <vector>

// Samples of one measure: their median and quartiles.
struct Muestras
{
    std::vector<double> valores;
    // The value below which a fraction `q` of the samples lie, between the two nearest.
    double Cuantil(double q) const;
    double Mediana() const { return Cuantil(0.5); }
};

// "123 ms" / "1.23 s" / "4.56 ms", through QLocale::c() so the table reads the same everywhere.
QString TextoTiempo(double segundos);
QString TextoNumero(double valor, int decimales);
