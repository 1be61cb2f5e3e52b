#include "Avisos.h"

QString TextoClaves(const std::vector<ClaveFila> &claves, const QLocale &regional)
{
    QStringList partes;
    for (const ClaveFila &clave : claves) {
        const auto texto = clave.valor.Texto(regional);
        if (!texto)
            partes << clave.columna + QStringLiteral(" nulo");
        else if (std::holds_alternative<QString>(clave.valor.Contenido()))
            partes << QStringLiteral("%1 «%2»").arg(clave.columna, *texto);
        else
            partes << clave.columna + u' ' + *texto;
    }
    return partes.join(QStringLiteral(", "));
}

QString TextoOmision(const Omision &omision, const QLocale &regional)
{
    const QString claves = TextoClaves(omision.claves, regional);
    return QStringLiteral("Fila omitida: tabla %1, fila %2%3, columna %4: %5")
        .arg(omision.tabla, QString::number(omision.fila),
             claves.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(claves), omision.columna, omision.motivo);
}

QString TextoOmisionesSinDetalle(const ListaLeida &lista)
{
    return QStringLiteral("Tabla %1: %2 filas omitidas más").arg(lista.tabla).arg(lista.omitidasSinDetalle);
}

QString TextoListaLlena(const ListaLeida &lista)
{
    return QStringLiteral("Tabla %1: hay más filas de las que caben en la lista (%2); las siguientes no se leen")
        .arg(lista.tabla)
        .arg(MaximoEntradas);
}

QString TextoFalloLista(const ListaLeida &lista)
{
    if (!lista.abierta)
        return QStringLiteral("Tabla %1: no se puede leer: %2").arg(lista.tabla, lista.fallo);
    return QStringLiteral("Tabla %1: la lectura se interrumpió tras %2 filas: %3")
        .arg(lista.tabla)
        .arg(lista.filasLeidas)
        .arg(lista.fallo);
}
