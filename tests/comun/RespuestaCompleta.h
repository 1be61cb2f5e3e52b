#pragma once

#include "AccesoCatalogo.h"

#include <cstdint>
#include <iterator>
#include <vector>

// The complete answer at once: every row of the query, as the tests and the fuzzer
// compare it.
struct RespuestaCompleta
{
    Resultado filas;
    std::vector<std::uint32_t> posiciones;
};
inline Esperado<RespuestaCompleta> Ejecutar(CatalogoAbierto &lector, const Consulta &consulta)
{
    auto cursor = lector.Abrir(consulta);
    if (!cursor)
        return Fallo{cursor.Motivo()};
    RespuestaCompleta respuesta;
    respuesta.filas.columnas = (*cursor)->Columnas();
    LoteFilas lote;
    while (!lote.fin) {
        if (auto leido = (*cursor)->Leer(SIZE_MAX, lote); !leido)
            return Fallo{leido.Motivo()};
        respuesta.filas.valores.insert(respuesta.filas.valores.end(), std::make_move_iterator(lote.valores.begin()),
                                       std::make_move_iterator(lote.valores.end()));
        respuesta.posiciones.insert(respuesta.posiciones.end(), lote.posiciones.begin(), lote.posiciones.end());
    }
    return respuesta;
}
