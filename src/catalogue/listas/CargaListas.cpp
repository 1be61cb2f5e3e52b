#include "CargaListas.h"

#include "CadenaConexion.h"
#include "Avisos.h"
#include "Conexion.h"
#include "Diagnostico.h"
#include "Recordset.h"
#include "TextoVisible.h"

#include <QStringBuilder>

#include <cmath>
#include <functional>
#include <type_traits>
#include <optional>
#include <utility>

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

// The value as the row set holds it: copying each value of each row cost more than
// forming its entry.
const ValorCampo *Leer(const Recordset &rs, const QString &columna, Fila &fallo)
{
    const ValorCampo *valor = rs.Campo(columna);
    if (!valor)
        fallo = Fallo(columna, QStringLiteral("no hay tal columna"));
    return valor;
}

// A column's value converted, or the reason it cannot be: only a null has no text, and a
// number fails on a null or on a text that is none.
template <typename Conversion>
auto Convertido(const Recordset &rs, const QString &columna, Fila &fallo, Conversion convertir)
    -> decltype(convertir(std::declval<const ValorCampo &>()))
{
    const ValorCampo *valor = Leer(rs, columna, fallo);
    if (!valor)
        return std::nullopt;
    auto convertido = convertir(*valor);
    if (!convertido)
        fallo = Fallo(columna, valor->EsNulo() ? QStringLiteral("valor nulo") : QStringLiteral("no es un número"));
    return convertido;
}

std::optional<QString> Texto(const Recordset &rs, const QString &columna, const SignosRegionales &signos,
                             Fila &fallo)
{
    return Convertido(rs, columna, fallo, [&](const ValorCampo &v) { return v.Texto(signos); });
}

std::optional<double> Numero(const Recordset &rs, const QString &columna, const QLocale &regional, Fila &fallo)
{
    return Convertido(rs, columna, fallo, [&](const ValorCampo &v) { return v.Numero(regional); });
}

// The row's key values, for the record of a row left out: those of `columnas` it has.
std::vector<ClaveFila> Claves(const Recordset &rs, const QStringList &columnas)
{
    std::vector<ClaveFila> claves;
    for (const QString &columna : columnas)
        if (auto valor = rs.Fields(columna))
            claves.push_back({columna, std::move(*valor)});
    return claves;
}

void Avisar(const QString &texto)
{
    qCWarning(lcCatalogo).noquote() << TextoVisible(texto);
}

// Why the connection's last step failed, as the connection keeps it.
QString UltimoError(const Conexion &conexion)
{
    return conexion.Errors().value(0, QStringLiteral("motivo desconocido"));
}

// One row into the list, as the window takes it: its entry and value, or its record as
// a row left out (warned of when `avisar`). False, and nothing taken, once the list is
// full: a row past it would never be shown.
bool TomarFila(ListaLeida &lista, const Recordset &rs, const QStringList &claves, bool conValores,
               const FormarFila &formar, const QLocale &regional, bool avisar)
{
    if (lista.textos.size() >= MaximoEntradas) {
        lista.llena = true;
        return false;
    }
    ++lista.filasLeidas;
    Fila fila = formar(rs);
    if (fila.columnaFallida.isEmpty() && lista.caracteres + fila.texto.size() > MaximoCaracteresLista) {
        --lista.filasLeidas;
        lista.llena = true;
        return false;
    }
    if (fila.columnaFallida.isEmpty()) {
        lista.caracteres += fila.texto.size();
        lista.textos.append(std::move(fila.texto));
        if (conValores)
            lista.valores.push_back(*fila.valor);
    } else if (lista.omitidas.size() < MaximoOmisionesDetalladas) {
        Omision omision{lista.tabla, rs.FilaAlmacenada().value_or(0), Claves(rs, claves), fila.columnaFallida,
                        fila.motivo};
        if (avisar)
            Avisar(TextoOmision(omision, regional));
        lista.omitidas.push_back(std::move(omision));
    } else {
        ++lista.omitidasSinDetalle;
    }
    return true;
}

// Opens the query, hands every row to `formar`, keeps what it forms, and closes. A row
// left out is recorded with its stored place and its values in `claves`.
ListaLeida LeerLista(Recordset &rs, Conexion &conexion, const QString &consulta,
                     const QString &tabla, const QStringList &claves, bool conValores,
                     const FormarFila &formar, const QLocale &regional)
{
    ListaLeida lista;
    lista.tabla = tabla;
    lista.abierta = rs.Open(consulta, conexion, adOpenForwardOnly, adLockReadOnly);
    if (!lista.abierta) {
        lista.fallo = UltimoError(conexion);
        Avisar(TextoFalloLista(lista));
        return lista;
    }
    while (rs.Eof() == false) {
        // Past a full list the rest of the query is not read.
        if (!TomarFila(lista, rs, claves, conValores, formar, regional, true))
            break;
        if (!rs.MoveNext())
            break;
    }
    // Read to its end, or to a full list; otherwise its next rows could not be read.
    if (!rs.Eof().has_value()) {
        lista.fallo = UltimoError(conexion);
        Avisar(TextoFalloLista(lista));
    }
    rs.Close();
    if (lista.omitidasSinDetalle > 0)
        Avisar(TextoOmisionesSinDetalle(lista));
    if (lista.llena)
        Avisar(TextoListaLlena(lista));
    return lista;
}

// A list entry from one column and a table value from another; either missing drops the row.
FormarFila TextoYNumero(const QString &columnaTexto, const QString &columnaNumero,
                        const QLocale &regional)
{
    // The separators are read once for the list, not once for each entry.
    return [=, signos = SignosRegionales(regional)](const Recordset &rs) {
        Fila fila;
        const auto texto = Texto(rs, columnaTexto, signos, fila);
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
    return LeerLista(rs, conexion, ConsultaFamilias, QStringLiteral("familias"), {QStringLiteral("indice")},
                     false, [&](const Recordset &rs) {
                         Fila fila;
                         const ValorCampo *nombre = Leer(rs, QStringLiteral("nombre"), fila);
                         if (nombre)
                             fila.texto = nombre->Texto(regional).value_or(QString());
                         return fila;
                     }, regional);
}

ListaLeida LeerAnyos(Recordset &rs, Conexion &conexion, const QLocale &regional)
{
    return LeerLista(rs, conexion, ConsultaAnyos, QStringLiteral("anyos"), {QStringLiteral("anyo")}, true,
                     TextoYNumero(QStringLiteral("anyo"), QStringLiteral("coeficiente"), regional), regional);
}

ListaLeida LeerPuestos(Recordset &rs, Conexion &conexion, const QLocale &regional)
{
    return LeerLista(rs, conexion, ConsultaPuestos, QStringLiteral("puestos"), {QStringLiteral("puestos")}, true,
                     TextoYNumero(QStringLiteral("puestos"), QStringLiteral("coeficiente"), regional), regional);
}

const auto TablaProgramas = QStringLiteral("programas");
const auto ColumnaFamilia = QStringLiteral("familia");
const auto ColumnaPrograma = QStringLiteral("programa");

// A program's entry joins price and name; a null on either side counts as an empty text
// there.
FormarFila FormarPrograma(const QLocale &regional)
{
    // The separators are read once for the list, not once for each entry.
    return [&regional, signos = SignosRegionales(regional)](const Recordset &rs) {
        Fila fila;
        const ValorCampo *precio = Leer(rs, QStringLiteral("precio"), fila);
        if (!precio)
            return fila;
        const ValorCampo *programa = Leer(rs, ColumnaPrograma, fila);
        if (!programa)
            return fila;
        // The price already read gives the number too: one lookup of the column per row,
        // not two.
        const auto numero = precio->Numero(regional);
        if (!numero) {
            fila = Fallo(QStringLiteral("precio"),
                         precio->EsNulo() ? QStringLiteral("valor nulo") : QStringLiteral("no es un número"));
            return fila;
        }
        // Built in one allocation: a list of thousands is formed at every change of family.
        const QString textoPrecio = precio->Texto(signos).value_or(QString());
        const QString nombre = programa->Texto(signos).value_or(QString());
        fila.texto = textoPrecio % QLatin1StringView(" - ") % nombre;
        fila.valor = numero;
        return fila;
    };
}

ListaLeida LeerProgramas(Recordset &rs, Conexion &conexion, const QString &consulta, const QLocale &regional)
{
    return LeerLista(rs, conexion, consulta, TablaProgramas, {ColumnaPrograma}, true, FormarPrograma(regional),
                     regional);
}

// The first rows of a group, for naming them; the rest only counted.
void Recordar(std::vector<FilaDePrograma> &filas, std::size_t &sinDetalle, const Recordset &rs,
              const ValorCampo &familia)
{
    if (filas.size() >= MaximoOmisionesDetalladas) {
        ++sinDetalle;
        return;
    }
    filas.push_back({rs.FilaAlmacenada().value_or(0), familia, Claves(rs, {ColumnaPrograma})});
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

namespace {

// The start-up's queries, sent ahead with its opening.
QStringList ConsultasDeListas()
{
    return {ConsultaFamilias, ConsultaAnyos, ConsultaPuestos};
}

// What the window reads after them: family 1's programs.
QStringList ConsultasDePrimeraFamilia()
{
    return {ConsultaProgramas(1)};
}

} // namespace

void PrepararArranque(const QString &programaLector, const QString &fichero)
{
    PrepararLector(programaLector, TextoConexion(fichero), ConsultasDeListas(), ConsultasDePrimeraFamilia());
}

ListasCatalogo LeerListas(Conexion &conexion, const QLocale &regional)
{
    ListasCatalogo listas;
    conexion.Anticipar(ConsultasDeListas());
    listas.conexionAbierta = conexion.Open();
    if (!listas.conexionAbierta)
        listas.motivoConexion = UltimoError(conexion);
    // The queries still run when the connection failed: each then fails to open on its own.
    Recordset rs;
    listas.familias = LeerFamilias(rs, conexion, regional);
    listas.anyos = LeerAnyos(rs, conexion, regional);
    listas.puestos = LeerPuestos(rs, conexion, regional);
    conexion.Close();
    return listas;
}

void PrepararPrimeraFamilia(Conexion &conexion)
{
    conexion.Preparar(ConsultasDePrimeraFamilia());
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

namespace {

// A stored decimal's 96-bit magnitude (GCC's and clang's 128-bit integer).
__extension__ typedef unsigned __int128 Magnitud;

} // namespace

std::optional<std::int64_t> NumeroDeFamilia(const ValorCampo &valor)
{
    return std::visit(
        [](const auto &v) -> std::optional<std::int64_t> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::uint8_t> || std::is_same_v<T, std::int16_t>
                          || std::is_same_v<T, std::int32_t>) {
                return v;
            } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>
                                 || std::is_same_v<T, ValorCampo::FechaHora>) {
                double d;
                if constexpr (std::is_same_v<T, ValorCampo::FechaHora>)
                    d = v.dias;
                else
                    d = double(v);
                if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) >= 0x1p62)
                    return std::nullopt;
                return std::int64_t(d);
            } else if constexpr (std::is_same_v<T, ValorCampo::Moneda>) {
                if (v.diezmilesimas % 10000 != 0)
                    return std::nullopt;
                return v.diezmilesimas / 10000;
            } else if constexpr (std::is_same_v<T, ValorCampo::Decimal>) {
                // Whole when its magnitude divides by 10^scale; a family number is small.
                Magnitud magnitud = (static_cast<Magnitud>(v.alto) << 64) | v.bajo;
                for (int i = 0; i < v.escala; ++i) {
                    if (magnitud % 10 != 0)
                        return std::nullopt;
                    magnitud /= 10;
                }
                if (magnitud > static_cast<Magnitud>(1) << 62)
                    return std::nullopt;
                const auto n = std::int64_t(magnitud);
                return v.negativo ? -n : n;
            } else {
                // A null, a Boolean (0 or -1 to the query) or a text reaches no family.
                return std::nullopt;
            }
        },
        valor.Contenido());
}

ProgramasLeidos LeerTodosLosProgramas(Conexion &conexion, const QLocale &regional)
{
    ProgramasLeidos leidos;
    const QString consulta = QStringLiteral("SELECT * FROM programas");
    const FormarFila formar = FormarPrograma(regional);
    conexion.Anticipar({consulta});
    conexion.Open();
    Recordset rs;
    leidos.abierta = rs.Open(consulta, conexion, adOpenForwardOnly, adLockReadOnly);
    if (!leidos.abierta) {
        leidos.fallo = UltimoError(conexion);
        conexion.Close();
        return leidos;
    }
    bool numerica = true;
    while (rs.Eof() == false) {
        const ValorCampo *familia = rs.Campo(ColumnaFamilia);
        if (!familia || std::holds_alternative<QString>(familia->Contenido())) {
            numerica = false; // each family's query fails on its own
            break;
        }
        ++leidos.filasLeidas;
        const auto numero = NumeroDeFamilia(*familia);
        if (!numero || *numero < 1 || *numero > MaximoEntradas) {
            Recordar(leidos.sinFamilia, leidos.sinFamiliaSinDetalle, rs, *familia);
        } else {
            ProgramasLeidos::Grupo &grupo = leidos.porFamilia[int(*numero)];
            if (grupo.lista.tabla.isEmpty()) {
                grupo.lista.tabla = TablaProgramas;
                grupo.lista.abierta = true;
            }
            if (!grupo.lista.llena)
                TomarFila(grupo.lista, rs, {ColumnaPrograma}, true, formar, regional, false);
            Recordar(grupo.filas, grupo.filasSinDetalle, rs, *familia);
        }
        if (!rs.MoveNext())
            break;
    }
    const auto fin = rs.Eof();
    if (!fin.has_value())
        leidos.fallo = UltimoError(conexion);
    // With no row there is no telling the column's type or even whether it exists.
    leidos.completa = numerica && fin == true && leidos.filasLeidas > 0;
    rs.Close();
    conexion.Close();
    return leidos;
}
