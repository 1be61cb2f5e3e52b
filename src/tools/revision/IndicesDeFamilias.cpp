#include "IndicesDeFamilias.h"

#include "Conexion.h"
#include "FilasLeidas.h"
#include "Recordset.h"

std::vector<ValorCampo> LeerIndicesDeFamilias(Conexion &conexion)
{
    std::vector<ValorCampo> indices;
    conexion.Open();
    Recordset rs;
    if (rs.Open(QStringLiteral("SELECT * FROM familias"), conexion, adOpenForwardOnly, adLockReadOnly)) {
        ColumnaLeida indice{QStringLiteral("indice"), {}};
        indice.Buscar(rs);
        while (indice.indice && rs.Eof() == false) {
            const Recordset::FilasEnMano enMano = rs.EnMano();
            for (std::size_t k = 0; k < enMano.filas; ++k) {
                const FilaLeida fila = FilaEnMano(enMano, k);
                if (fila.posicion > indices.size())
                    indices.resize(fila.posicion);
                if (const ValorCampo *valor = Valor(fila, indice))
                    indices[fila.posicion - 1] = *valor;
            }
            if (!rs.Avanzar(enMano.filas))
                break;
        }
        // Half a table would name some families' indices and not others'.
        if (!indice.indice || rs.Eof() != true)
            indices.clear();
        rs.Close();
    }
    conexion.Close();
    return indices;
}
