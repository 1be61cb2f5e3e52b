#include "SueloComprobado.h"

Esperado<LecturaComprobada> LeerComoLaCarga(CatalogoAbierto &lector, const QString &texto)
{
    const auto consulta = AnalizarConsulta(texto);
    if (!consulta)
        return Fallo{consulta.Motivo()};
    auto cursor = lector.Abrir(*consulta);
    if (!cursor)
        return Fallo{cursor.Motivo()};
    LoteFilas lote;
    if (auto leido = (*cursor)->Leer(FilasPorLectura, lote); !leido)
        return Fallo{leido.Motivo()};
    LecturaComprobada lectura;
    lectura.dadas = (long long)lote.Filas();
    // An ordered query reads its whole table before its first row; a walk that ended read
    // it all too; otherwise it stopped at the last row it gave.
    lectura.leidas = consulta->orden || lote.fin || lote.posiciones.empty() ? -1LL : (long long)lote.posiciones.back();
    return lectura;
}

bool LeerComoLaCarga(CatalogoAbierto &lector, const QStringList &consultas)
{
    for (const QString &consulta : consultas)
        if (!LeerComoLaCarga(lector, consulta))
            return false;
    return true;
}
