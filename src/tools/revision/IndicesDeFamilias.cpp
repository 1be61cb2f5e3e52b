#include "IndicesDeFamilias.h"

#include "Conexion.h"
#include "FilasLeidas.h"
#include "Recordset.h"

namespace {

// Past a place no families table of a catalogue reaches, a row's place is the reader's
// garbage, and takes no room.
constexpr std::uint32_t MaximaPosicion = std::uint32_t(1) << 20;

} // namespace

std::vector<ValorCampo> LeerIndicesDeFamilias(Conexion &conexion)
{
    std::vector<ValorCampo> indices;
    conexion.Open();
    Recordset rs;
    if (rs.Open(QStringLiteral("SELECT * FROM familias"), conexion, adOpenForwardOnly, adLockReadOnly)) {
        const QString columna = QStringLiteral("indice");
        bool conColumna = true;
        for (; rs.Eof() == false; rs.MoveNext()) {
            const ValorCampo *valor = rs.Campo(columna);
            conColumna = valor != nullptr;
            if (!conColumna)
                break;
            const std::uint32_t posicion = rs.FilaAlmacenada().value_or(0);
            if (posicion == 0 || posicion > MaximaPosicion)
                continue;
            if (posicion > indices.size())
                indices.resize(posicion);
            indices[posicion - 1] = *valor;
        }
        // Half a table would name some families' indices and not others'.
        if (!conColumna || rs.Eof() != true)
            indices.clear();
        rs.Close();
    }
    conexion.Close();
    return indices;
}
