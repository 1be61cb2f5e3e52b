#include "CargaListas.h"

#include "FilasLeidas.h"

#include "Avisos.h"
#include "CadenaConexion.h"
#include "Conexion.h"
#include "Diagnostico.h"
#include "Recordset.h"

#include <QStringBuilder>

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

namespace {

const QString SinColumna = QStringLiteral("no hay tal columna");
const QString ValorNulo = QStringLiteral("valor nulo");
const QString NoEsNumero = QStringLiteral("no es un número");

// `columna` is the name a list keeps for the query.
Fila Fallo(const QString &columna, const QString &motivo)
{
    Fila fila;
    fila.columnaFallida = &columna;
    fila.motivo = &motivo;
    return fila;
}

// The current row's value in the column, or the row's failure.
const ValorCampo *Leer(const Recordset &rs, const QString &columna, Fila &fallo)
{
    const ValorCampo *valor = rs.Campo(columna);
    if (!valor)
        fallo = Fallo(columna, SinColumna);
    return valor;
}

// Why a value gives no number: a null, or a text that is none.
Fila SinNumero(const QString &columna, const ValorCampo &valor)
{
    return Fallo(columna, valor.EsNulo() ? ValorNulo : NoEsNumero);
}

// An entry's text from the values it shows.
QString TextoDe(const ValorCampo &valor, const ValorCampo *nombre, const QLocale &regional)
{
    QString texto = valor.Texto(regional).value_or(QString());
    if (!nombre)
        return texto;
    return texto % u" - " % nombre->Texto(regional).value_or(QString());
}

// The current row into the list, as the window takes it: its entry and value, or its
// record as a row left out (warned of through `avisos`, when given). False, and nothing
// taken, once the list is full: a row past it would never be shown.
template <typename Forma>
bool TomarFila(ListaLeida &lista, const Recordset &rs, const QStringList &claves, bool conValores, const Forma &formar,
               const QLocale &regional, bool avisar)
{
    if (lista.Cantidad() >= MaximoEntradas) {
        lista.llena = true;
        return false;
    }
    Fila fila = formar(rs);
    const std::uint32_t posicion = rs.FilaAlmacenada().value_or(0);
    if (!fila.columnaFallida) {
        ++lista.filasLeidas;
        if (lista.forma == FormaEntradas::AlLeer) {
            lista.textos.append(TextoDe(*fila.entrada, fila.nombre, regional));
            lista.bytes += 64 + 2 * std::size_t(lista.textos.back().size());
        } else {
            lista.entradas.push_back(
                {*fila.entrada, fila.nombre ? std::optional<ValorCampo>(*fila.nombre) : std::nullopt});
            lista.bytes += BytesDe(lista.entradas.back());
        }
        if (conValores) {
            lista.valores.push_back(fila.valor);
            lista.valoresSimples = lista.valoresSimples || fila.simple;
        }
        lista.filas.push_back(posicion);
        lista.entradasDeTexto = lista.entradasDeTexto || fila.deTexto;
        return true;
    }
    ++lista.filasLeidas;
    if (lista.omitidas.size() < MaximoOmisionesDetalladas) {
        Omision omision{lista.tabla, posicion, Claves(rs, claves), *fila.columnaFallida, *fila.motivo};
        lista.bytes += 128 + BytesDe(omision.claves);
        if (avisar)
            AvisarCatalogo(TextoOmision(omision, regional));
        lista.omitidas.push_back(std::move(omision));
    } else {
        ++lista.omitidasSinDetalle;
    }
    return true;
}

// Opens the query, hands every row to `formar`, keeps what it forms, and closes. A row
// left out is recorded with its stored place and its values in `claves`.
template <typename Forma>
ListaLeida LeerLista(Recordset &rs, Conexion &conexion, const QString &consulta, const QString &tabla,
                     const QStringList &claves, bool conValores, const Forma &formar, const QLocale &regional,
                     FormaEntradas forma)
{
    ListaLeida lista;
    lista.tabla = tabla;
    lista.regional = regional;
    lista.forma = forma;
    lista.abierta = rs.Open(consulta, conexion, adOpenForwardOnly, adLockReadOnly);
    if (!lista.abierta) {
        // The row set has said why, or the connection that did not open: one line a cause.
        lista.fallo = UltimoError(conexion);
        return lista;
    }
    // Past a full list the rest of the query is not read.
    while (rs.Eof() == false && TomarFila(lista, rs, claves, conValores, formar, regional, true))
        rs.MoveNext();
    // Read to its end, or to a full list; otherwise its next rows could not be read.
    if (!rs.Eof().has_value()) {
        lista.fallo = UltimoError(conexion);
        AvisarCatalogo(TextoFalloLista(lista));
    }
    rs.Close();
    if (lista.omitidasSinDetalle > 0)
        AvisarCatalogo(TextoOmisionesSinDetalle(lista));
    if (lista.llena)
        AvisarCatalogo(TextoListaLlena(lista));
    return lista;
}

// A list entry from one column and a table value from another; either missing drops the row.
class TextoYNumero
{
public:
    TextoYNumero(const QString &columnaTexto, const QString &columnaNumero, const QLocale &regional)
        : texto_(columnaTexto),
          numero_(columnaNumero),
          regional_(regional)
    {}

    Fila operator()(const Recordset &rs) const
    {
        Fila fila;
        const ValorCampo *texto = Leer(rs, texto_, fila);
        if (!texto)
            return fila;
        if (texto->EsNulo())
            return Fallo(texto_, ValorNulo);
        const ValorCampo *numero = Leer(rs, numero_, fila);
        if (!numero)
            return fila;
        const auto valor = numero->Numero(regional_);
        if (!valor)
            return SinNumero(numero_, *numero);
        fila.entrada = texto;
        fila.valor = *valor;
        fila.simple = std::holds_alternative<float>(numero->Contenido());
        fila.deTexto = std::holds_alternative<QString>(texto->Contenido());
        return fila;
    }

private:
    const QString texto_;
    const QString numero_;
    const QLocale &regional_;
};

const auto ConsultaFamilias = QStringLiteral("SELECT * FROM familias ORDER BY indice");
const auto ConsultaAnyos = QStringLiteral("SELECT * FROM anyos ORDER BY anyo");
const auto ConsultaPuestos = QStringLiteral("SELECT * FROM puestos");

// A null name still takes its place in the list, so that every later family keeps its
// family number; only a name that cannot be read at all adds no entry.
class NombreDeFamilia
{
public:
    Fila operator()(const Recordset &rs) const
    {
        Fila fila;
        if (const ValorCampo *nombre = Leer(rs, nombre_, fila))
            fila.entrada = nombre;
        return fila;
    }

private:
    const QString nombre_ = QStringLiteral("nombre");
};

ListaLeida LeerFamilias(Recordset &rs, Conexion &conexion, const QLocale &regional, FormaEntradas forma)
{
    return LeerLista(rs, conexion, ConsultaFamilias, QStringLiteral("familias"), {QStringLiteral("indice")}, false,
                     NombreDeFamilia(), regional, forma);
}

ListaLeida LeerAnyos(Recordset &rs, Conexion &conexion, const QLocale &regional, FormaEntradas forma)
{
    return LeerLista(rs, conexion, ConsultaAnyos, QStringLiteral("anyos"), {QStringLiteral("anyo")}, true,
                     TextoYNumero(QStringLiteral("anyo"), QStringLiteral("coeficiente"), regional), regional, forma);
}

ListaLeida LeerPuestos(Recordset &rs, Conexion &conexion, const QLocale &regional, FormaEntradas forma)
{
    return LeerLista(rs, conexion, ConsultaPuestos, QStringLiteral("puestos"), {QStringLiteral("puestos")}, true,
                     TextoYNumero(QStringLiteral("puestos"), QStringLiteral("coeficiente"), regional), regional, forma);
}

ListaLeida LeerProgramas(Recordset &rs, Conexion &conexion, const QString &consulta, const QLocale &regional,
                         FormaEntradas forma)
{
    return LeerLista(rs, conexion, consulta, TablaProgramas, {ColumnaPrograma}, true, EntradaPrograma(regional),
                     regional, forma);
}

} // namespace

std::vector<ClaveFila> Claves(const Recordset &rs, const QStringList &columnas)
{
    std::vector<ClaveFila> claves;
    for (const QString &columna : columnas)
        if (const ValorCampo *valor = rs.Campo(columna))
            claves.push_back({columna, *valor});
    return claves;
}

namespace {

std::size_t BytesDe(const ValorCampo &valor)
{
    const auto *texto = std::get_if<QString>(&valor.Contenido());
    return texto ? 2 * std::size_t(texto->size()) : 0;
}

} // namespace

std::size_t BytesDe(const std::vector<ClaveFila> &claves)
{
    std::size_t bytes = 0;
    for (const ClaveFila &clave : claves)
        bytes += 64 + BytesDe(clave.valor);
    return bytes;
}

std::size_t BytesDe(const Entrada &entrada)
{
    return sizeof(Entrada) + BytesDe(entrada.valor) + (entrada.nombre ? BytesDe(*entrada.nombre) : 0);
}

QString ListaLeida::Texto(qsizetype k) const
{
    return forma == FormaEntradas::AlLeer ? textos[k] : TextoEntrada(entradas[std::size_t(k)], regional);
}

QString TextoEntrada(const Entrada &entrada, const QLocale &regional)
{
    return TextoDe(entrada.valor, entrada.nombre ? &*entrada.nombre : nullptr, regional);
}

// Why the connection's last step failed, as the connection keeps it.
QString UltimoError(const Conexion &conexion)
{
    return conexion.Errors().value(0, QStringLiteral("motivo desconocido"));
}

Fila EntradaPrograma::operator()(const Recordset &rs) const
{
    Fila fila;
    const ValorCampo *precio = Leer(rs, precio_, fila);
    if (!precio)
        return fila;
    const ValorCampo *programa = Leer(rs, ColumnaPrograma, fila);
    if (!programa)
        return fila;
    const auto valor = precio->Numero(regional_);
    if (!valor)
        return SinNumero(precio_, *precio);
    fila.entrada = precio;
    fila.nombre = programa;
    fila.valor = *valor;
    fila.simple = std::holds_alternative<float>(precio->Contenido());
    return fila;
}

bool TomarFila(ListaLeida &lista, const Recordset &rs, const QStringList &claves, const EntradaPrograma &formar,
               const QLocale &regional, bool avisar)
{
    return TomarFila<EntradaPrograma>(lista, rs, claves, true, formar, regional, avisar);
}

QString TextoConexion(const QString &fichero)
{
    return QStringLiteral("Provider = microsoft.jet.OLEDB.4.0;Data Source=") + ValorCadenaConexion(fichero);
}

QString ConsultaProgramas(int familia)
{
    return QStringLiteral("SELECT * FROM programas WHERE familia=") + QString::number(familia);
}

ListasCatalogo LeerListas(Conexion &conexion, const QLocale &regional, FormaEntradas forma)
{
    ListasCatalogo listas;
    listas.conexionAbierta = conexion.Open();
    if (!listas.conexionAbierta)
        listas.motivoConexion = UltimoError(conexion);
    // The queries still run when the connection failed: each then fails to open on its own,
    // by the one cause the opening warned of.
    Recordset rs;
    listas.familias = LeerFamilias(rs, conexion, regional, forma);
    listas.anyos = LeerAnyos(rs, conexion, regional, forma);
    listas.puestos = LeerPuestos(rs, conexion, regional, forma);
    conexion.Close();
    return listas;
}

ListaLeida LeerProgramasDeFamilia(Conexion &conexion, int familia, const QLocale &regional, FormaEntradas forma)
{
    const QString consulta = ConsultaProgramas(familia);
    conexion.Open();
    Recordset rs;
    ListaLeida programas = LeerProgramas(rs, conexion, consulta, regional, forma);
    conexion.Close();
    return programas;
}
