#include "LecturaSola.h"

#include "CargaListas.h"
#include "Conexion.h"
#include "Medicion.h"
#include "Recordset.h"

#include <algorithm>

namespace {

// The rows of one query up to `dadas`, batch by batch; whether that many came.
bool Tomar(Recordset &rs, Conexion &conexion, const QString &consulta, long long dadas)
{
    if (!rs.Open(consulta, conexion, adOpenForwardOnly, adLockReadOnly))
        return false;
    std::size_t tomadas = 0;
    const auto todas = std::size_t(dadas);
    while (tomadas < todas && rs.Eof() == false) {
        const std::size_t aqui = std::min(rs.EnMano().filas, todas - tomadas);
        tomadas += aqui;
        if (tomadas == todas || !rs.Avanzar(aqui))
            break;
    }
    rs.Close();
    return tomadas == todas;
}

} // namespace

double LeerComoElArranque(const QString &fichero, const QStringList &consultas, const std::vector<long long> &dadas)
{
    bool bien = consultas.size() == 4 && dadas.size() == 4;
    const double segundos = Cronometrar([&] {
        if (!bien)
            return;
        Conexion conexion;
        conexion.EstablecerConnectionString(TextoConexion(fichero));
        bien = conexion.Open();
        Recordset rs;
        for (int k = 0; k < 3; ++k)
            bien = Tomar(rs, conexion, consultas[k], dadas[std::size_t(k)]) && bien;
        conexion.Close();
        bien = conexion.Open() && bien;
        bien = Tomar(rs, conexion, consultas[3], dadas[3]) && bien;
        conexion.Close();
    });
    return bien ? segundos : -1;
}
