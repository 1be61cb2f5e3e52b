#include "TablaPrecios.h"

void TablaPrecios::Vaciar()
{
    valores_.clear();
}

bool TablaPrecios::Agregar(double valor)
{
    if (LimiteSuperior() >= MaximoValores)
        return false;
    // Room for a full table at once: only the values written are ever touched, and a
    // table filled one value at a time never holds two copies of itself while it grows.
    if (valores_.capacity() == 0)
        valores_.reserve(MaximoValores);
    valores_.push_back(valor);
    return true;
}

std::optional<double> TablaPrecios::Valor(int k) const
{
    if (k < 1 || k > LimiteSuperior())
        return std::nullopt;
    return valores_[std::size_t(k - 1)];
}

int TablaPrecios::LimiteSuperior() const
{
    return int(valores_.size());
}
