#pragma once

// Shared catalogues for the catalogue tests: each test works on its own copy, placed in
// a temporary program folder under the catalogue's fixed name.

#include "Conexion.h"
#include "Recordset.h"
#include "RutaCatalogo.h"

#include <QFile>
#include <QLocale>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

inline QString CatalogoPrueba(const QString &nombre)
{
    return QStringLiteral(PRECIOS_CATALOGOS_PRUEBA "/") + nombre + QStringLiteral(".mdb");
}

inline QString CadenaJet(const QString &ruta)
{
    return QStringLiteral("Provider = microsoft.jet.OLEDB.4.0;Data Source=") + ruta;
}

// The copy's path, or an empty text when it could not be made.
inline QString CopiarAlPrograma(const QTemporaryDir &carpeta, const QString &nombre)
{
    const QString destino = RutaCatalogo(carpeta.path());
    QFile::remove(destino);
    return QFile::copy(CatalogoPrueba(nombre), destino) ? destino : QString();
}

// completo.mdb's bytes with the definition of one of its tables saying it has no columns:
// Jet 4 keeps a table's column count at byte 45 of its definition page (familias' is page
// 24, anyos' 28, puestos' 32, programas' 36). Empty when that page is no definition.
inline QByteArray SinColumnas(QByteArray completo, int pagina)
{
    constexpr qsizetype TamPagina = 4096;
    constexpr qsizetype CuentaColumnas = 45;
    const qsizetype inicio = pagina * TamPagina;
    if (completo.size() < inicio + TamPagina || completo[inicio] != '\x02' || completo[inicio + CuentaColumnas] == 0)
        return QByteArray();
    completo[inicio + CuentaColumnas] = 0;
    completo[inicio + CuentaColumnas + 1] = 0;
    return completo;
}

// Each row as its columns' texts joined by '|', a null shown as "∅"; nothing when the
// query does not open or a column is missing.
inline std::optional<QStringList> Filas(Conexion &conexion, const QString &consulta, const QStringList &columnas,
                                        const QLocale &regional = QLocale(QLocale::Spanish, QLocale::Spain))
{
    Recordset rs;
    if (!rs.Open(consulta, conexion, adOpenForwardOnly, adLockReadOnly))
        return std::nullopt;
    QStringList filas;
    while (rs.Eof() == false) {
        QStringList campos;
        for (const QString &columna : columnas) {
            const auto valor = rs.Fields(columna);
            if (!valor)
                return std::nullopt;
            campos << valor->Texto(regional).value_or(QStringLiteral("∅"));
        }
        filas << campos.join(u'|');
        if (!rs.MoveNext())
            return std::nullopt;
    }
    return filas;
}
