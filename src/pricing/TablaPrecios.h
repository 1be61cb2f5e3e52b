#pragma once

#include "Entradas.h"

#include <optional>
#include <vector>

// A table of numbers that runs parallel to one list of the window: value k belongs to
// the list entry at selection position k - 1. Like the list, it holds at most 32767
// values.
class TablaPrecios
{
public:
    static constexpr int MaximoValores = MaximoEntradas;

    void Vaciar();

    // Appends at the end; fails, leaving the table as it was, once it is full.
    bool Agregar(double valor);

    // Value k, counted from 1; nothing outside 1..LimiteSuperior().
    std::optional<double> Valor(int k) const;

    int LimiteSuperior() const;

private:
    std::vector<double> valores_;
};
