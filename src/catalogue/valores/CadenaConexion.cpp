#include "CadenaConexion.h"

Esperado<CadenaConexion> AnalizarCadenaConexion(const QString &texto)
{
    CadenaConexion cadena;
    bool hayProveedor = false;
    bool hayOrigen = false;
    qsizetype pos = 0;
    while (pos < texto.size() && !hayOrigen) {
        qsizetype fin = texto.indexOf(u';', pos);
        if (fin < 0)
            fin = texto.size();
        const QString parte = texto.mid(pos, fin - pos);
        const qsizetype igual = parte.indexOf(u'=');
        if (igual < 0) {
            if (!parte.trimmed().isEmpty()) {
                return Fallo{QStringLiteral("la cadena de conexión tiene una parte sin '=': «%1»").arg(parte.trimmed())};
            }
            pos = fin + 1;
            continue;
        }
        const QString clave = parte.left(igual).simplified().toLower();
        if (clave == u"data source") {
            // Everything after the '=' is the path, ';' and '=' included.
            cadena.origenDatos = texto.mid(pos + igual + 1).trimmed();
            hayOrigen = true;
        } else if (clave == u"provider") {
            cadena.proveedor = parte.mid(igual + 1).trimmed();
            hayProveedor = true;
        }
        // Other keys (Persist Security Info, Mode...) change nothing for a read-only file.
        pos = fin + 1;
    }
    if (!hayProveedor || cadena.proveedor.compare(u"Microsoft.Jet.OLEDB.4.0", Qt::CaseInsensitive) != 0) {
        return Fallo{hayProveedor ? QStringLiteral("proveedor no admitido: «%1»").arg(cadena.proveedor)
                              : QStringLiteral("la cadena de conexión no nombra el proveedor")};
    }
    if (cadena.origenDatos.isEmpty()) {
        return Fallo{QStringLiteral("la cadena de conexión no tiene origen de datos")};
    }
    return cadena;
}
