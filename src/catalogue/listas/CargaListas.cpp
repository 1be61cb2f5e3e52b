#include "CargaListas.h"

#include "CadenaConexion.h"
#include "Conexion.h"
#include "Diagnostico.h"
#include "Recordset.h"

#include <QStringBuilder>

#include <functional>
#include <optional>

namespace {

// A row's contribution, or the column that kept it out and why.
struct Fila
{
    QString texto;
    std::optional<double> valor;
    QString columnaFallida;
    QString motivo;
};

using FormarFila = std::function<Fila(const Recordset &)>;

Fila Fallo(const QString &columna, const QString &motivo)
{
    return {QString(), std::nullopt, columna, motivo};
}

std::optional<ValorCampo> Leer(const Recordset &rs, const QString &columna, Fila &fallo)
{
    auto valor = rs.Fields(columna);
    if (!valor)
        fallo = Fallo(columna, QStringLiteral("no hay tal columna"));
    return valor;
}

// The text of a column, or the reason it has none.
std::optional<QString> Texto(const Recordset &rs, const QString &columna, const QLocale &regional,
                             Fila &fallo)
{
    const auto valor = Leer(rs, columna, fallo);
    if (!valor)
        return std::nullopt;
    auto texto = valor->Texto(regional);
    if (!texto)
        fallo = Fallo(columna, QStringLiteral("valor nulo"));
    return texto;
}

std::optional<double> Numero(const Recordset &rs, const QString &columna, const QLocale &regional,
                             Fila &fallo)
{
    const auto valor = Leer(rs, columna, fallo);
    if (!valor)
        return std::nullopt;
    auto numero = valor->Numero(regional);
    if (!numero)
        fallo = Fallo(columna, valor->EsNulo() ? QStringLiteral("valor nulo")
                                               : QStringLiteral("no es un número"));
    return numero;
}

// Opens the query, hands every row to `formar`, keeps what it forms, and closes.
ListaLeida LeerLista(Recordset &rs, Conexion &conexion, const QString &consulta,
                     const QString &tabla, bool conValores, const FormarFila &formar)
{
    ListaLeida lista;
    lista.abierta = rs.Open(consulta, conexion, adOpenForwardOnly, adLockReadOnly);
    if (!lista.abierta)
        return lista; // the row set has said why
    int numeroFila = 0;
    qsizetype caracteres = 0; // of the entries so far
    while (rs.Eof() == false) {
        // A row past a full list would never be shown: the rest of the query is not read.
        if (lista.textos.size() >= MaximoEntradas) {
            lista.llena = true;
            break;
        }
        ++numeroFila;
        Fila fila = formar(rs);
        if (fila.columnaFallida.isEmpty() && caracteres + fila.texto.size() > MaximoCaracteresLista) {
            lista.llena = true;
            break;
        }
        if (fila.columnaFallida.isEmpty()) {
            caracteres += fila.texto.size();
            lista.textos.append(fila.texto);
            if (conValores)
                lista.valores.push_back(*fila.valor);
        } else if (lista.omitidas.size() < MaximoOmisionesDetalladas) {
            qCWarning(lcCatalogo).noquote()
                << QStringLiteral("Fila omitida: tabla %1, fila %2, columna %3: %4")
                       .arg(tabla).arg(numeroFila).arg(fila.columnaFallida, fila.motivo);
            lista.omitidas.push_back({tabla, numeroFila, fila.columnaFallida, fila.motivo});
        } else {
            ++lista.omitidasSinDetalle;
        }
        if (!rs.MoveNext())
            break;
    }
    rs.Close();
    if (lista.omitidasSinDetalle > 0)
        qCWarning(lcCatalogo).noquote()
            << QStringLiteral("Tabla %1: %2 filas omitidas más").arg(tabla).arg(lista.omitidasSinDetalle);
    if (lista.llena)
        qCWarning(lcCatalogo).noquote()
            << QStringLiteral("Tabla %1: hay más filas de las que caben en la lista").arg(tabla);
    return lista;
}

// A list entry from one column and a table value from another; either missing drops the row.
FormarFila TextoYNumero(const QString &columnaTexto, const QString &columnaNumero,
                        const QLocale &regional)
{
    return [=](const Recordset &rs) {
        Fila fila;
        const auto texto = Texto(rs, columnaTexto, regional, fila);
        if (!texto)
            return fila;
        const auto numero = Numero(rs, columnaNumero, regional, fila);
        if (!numero)
            return fila;
        return Fila{*texto, numero, QString(), QString()};
    };
}


const auto ConsultaFamilias = QStringLiteral("SELECT * FROM familias ORDER BY indice");
const auto ConsultaAnyos = QStringLiteral("SELECT * FROM anyos ORDER BY anyo");
const auto ConsultaPuestos = QStringLiteral("SELECT * FROM puestos");

ListaLeida LeerFamilias(Recordset &rs, Conexion &conexion, const QLocale &regional)
{
    // A null name still takes its place in the list, so that every later family keeps its
    // family number; only a name that cannot be read at all adds no entry.
    return LeerLista(rs, conexion, ConsultaFamilias, QStringLiteral("familias"),
                     false, [&](const Recordset &rs) {
                         Fila fila;
                         const auto nombre = Leer(rs, QStringLiteral("nombre"), fila);
                         if (nombre)
                             fila.texto = nombre->Texto(regional).value_or(QString());
                         return fila;
                     });
}

ListaLeida LeerAnyos(Recordset &rs, Conexion &conexion, const QLocale &regional)
{
    return LeerLista(rs, conexion, ConsultaAnyos, QStringLiteral("anyos"), true,
                     TextoYNumero(QStringLiteral("anyo"), QStringLiteral("coeficiente"), regional));
}

ListaLeida LeerPuestos(Recordset &rs, Conexion &conexion, const QLocale &regional)
{
    return LeerLista(rs, conexion, ConsultaPuestos, QStringLiteral("puestos"),
                     true,
                     TextoYNumero(QStringLiteral("puestos"), QStringLiteral("coeficiente"), regional));
}

ListaLeida LeerProgramas(Recordset &rs, Conexion &conexion, const QString &consulta, const QLocale &regional)
{
    // The entry joins price and name; a null on either side counts as an empty text there.
    return LeerLista(rs, conexion, consulta, QStringLiteral("programas"), true,
                     [&](const Recordset &rs) {
                         Fila fila;
                         const auto precio = Leer(rs, QStringLiteral("precio"), fila);
                         if (!precio)
                             return fila;
                         const auto programa = Leer(rs, QStringLiteral("programa"), fila);
                         if (!programa)
                             return fila;
                         // The price already read gives the number too: one lookup of
                         // the column per row, not two.
                         const auto numero = precio->Numero(regional);
                         if (!numero) {
                             fila = Fallo(QStringLiteral("precio"),
                                          precio->EsNulo() ? QStringLiteral("valor nulo")
                                                           : QStringLiteral("no es un número"));
                             return fila;
                         }
                         // Built in one allocation: a list of thousands is formed at
                         // every change of family.
                         const QString textoPrecio = precio->Texto(regional).value_or(QString());
                         const QString nombre = programa->Texto(regional).value_or(QString());
                         fila.texto = textoPrecio % QLatin1StringView(" - ") % nombre;
                         fila.valor = numero;
                         return fila;
                     });
}

} // namespace

QString TextoConexion(const QString &fichero)
{
    return QStringLiteral("Provider = microsoft.jet.OLEDB.4.0;Data Source=") + ValorCadenaConexion(fichero);
}

QString ConsultaProgramas(int familia)
{
    return QStringLiteral("SELECT * FROM programas WHERE familia=") + QString::number(familia);
}

ListasCatalogo LeerListas(Conexion &conexion, const QLocale &regional)
{
    ListasCatalogo listas;
    conexion.Anticipar({ConsultaFamilias, ConsultaAnyos, ConsultaPuestos});
    listas.conexionAbierta = conexion.Open();
    // The queries still run when the connection failed: each then fails to open on its own.
    Recordset rs;
    listas.familias = LeerFamilias(rs, conexion, regional);
    listas.anyos = LeerAnyos(rs, conexion, regional);
    listas.puestos = LeerPuestos(rs, conexion, regional);
    conexion.Close();
    return listas;
}

ListaLeida LeerProgramasDeFamilia(Conexion &conexion, int familia, const QLocale &regional)
{
    const QString consulta = ConsultaProgramas(familia);
    conexion.Anticipar({consulta});
    conexion.Open();
    Recordset rs;
    ListaLeida programas = LeerProgramas(rs, conexion, consulta, regional);
    conexion.Close();
    return programas;
}
