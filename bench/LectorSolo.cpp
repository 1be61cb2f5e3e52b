#include "LectorSolo.h"

#include "Consulta.h"
#include "LimitesLector.h"
#include "Medicion.h"
#include "ProcesoLector.h"
#include "ProtocoloLector.h"

#include <QByteArray>

#include <vector>

namespace {

// The next answer, whole; whether it is of that kind ('A' an opening, 'R' a query's first
// rows).
bool Recibir(Canal &canal, char clase)
{
    QByteArray carga;
    const auto plazo = Canal::Reloj::now() + LimiteTiempoLector;
    return !canal.Recibir(carga, ProtocoloLector::MaximoCarga, plazo) && !carga.isEmpty() && carga[0] == clase;
}

bool Enviar(Canal &canal, const std::vector<QByteArray> &tramas)
{
    const auto plazo = Canal::Reloj::now() + LimiteTiempoLector;
    for (const QByteArray &trama : tramas)
        if (canal.Enviar(trama, plazo))
            return false;
    return true;
}

} // namespace

double ResponderComoElArranque(const QString &programa, const QString &fichero, const QStringList &consultas)
{
    std::vector<Consulta> analizadas;
    for (const QString &texto : consultas)
        if (auto consulta = AnalizarConsulta(texto))
            analizadas.push_back(*consulta);
    if (analizadas.size() != 4)
        return -1;
    bool bien = false;
    const double segundos = Cronometrar([&] {
        auto proceso = ProcesoLector::Iniciar(programa);
        if (!proceso)
            return;
        Canal &canal = (*proceso)->Canal();
        bien = Enviar(canal, {ProtocoloLector::TramaAbrir(fichero), ProtocoloLector::TramaConsulta(analizadas[0], 1),
                              ProtocoloLector::TramaConsulta(analizadas[1], 2),
                              ProtocoloLector::TramaConsulta(analizadas[2], 3)})
               && Recibir(canal, 'A') && Recibir(canal, 'R') && Recibir(canal, 'R') && Recibir(canal, 'R')
               && Enviar(canal, {ProtocoloLector::TramaSoltar(1), ProtocoloLector::TramaSoltar(2),
                                 ProtocoloLector::TramaSoltar(3), ProtocoloLector::TramaCerrar(),
                                 ProtocoloLector::TramaAbrir(fichero), ProtocoloLector::TramaConsulta(analizadas[3], 4)})
               && Recibir(canal, 'A') && Recibir(canal, 'R');
    });
    return bien ? segundos : -1;
}
