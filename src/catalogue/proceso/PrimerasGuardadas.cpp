/*
 * Searches and fills one deque held in order of insertion, with bytes_ kept equal to the summed
 * sizes of its frames.
 */
#include "PrimerasGuardadas.h"

#include <algorithm>

const PrimerasGuardadas::Primera *PrimerasGuardadas::Buscar(const Consulta &consulta) const
{
    const auto guardada = std::find_if(guardadas_.begin(), guardadas_.end(),
                                       [&](const auto &g) { return g.first == consulta; });
    // Points into the deque, so a later Guardar can invalidate it.
    return guardada == guardadas_.end() ? nullptr : &guardada->second;
}

void PrimerasGuardadas::Guardar(const Consulta &consulta, Primera primera)
{
    const auto igual = std::find_if(guardadas_.begin(), guardadas_.end(),
                                    [&](const auto &g) { return g.first == consulta; });
    if (igual != guardadas_.end()) {
        bytes_ -= std::size_t(igual->second.trama.size());
        guardadas_.erase(igual);
    }
    const auto tam = std::size_t(primera.trama.size());
    // Checked after the erase: an oversized answer still drops the one it replaces.
    if (tam > MaximoBytes)
        return;
    // Never pops an empty deque: bytes_ is then 0 and tam alone fits.
    while (bytes_ + tam > MaximoBytes) {
        bytes_ -= std::size_t(guardadas_.front().second.trama.size());
        guardadas_.pop_front();
    }
    bytes_ += tam;
    guardadas_.emplace_back(consulta, std::move(primera));
}
