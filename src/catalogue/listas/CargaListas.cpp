#include "CargaListas.h"

#include "FilasLeidas.h"

#include "Avisos.h"
#include "CadenaConexion.h"
#include "Conexion.h"
#include "Diagnostico.h"
#include "Recordset.h"
#include "TextoVisible.h"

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
    return {EntradasLista::Forma::Texto, {}, {}, 0, false, &columna, &motivo, false};
}

// The value as the row set holds it: copying each value of each row cost more than
// forming its entry.
const ValorCampo *Leer(const FilaLeida &fila, const ColumnaLeida &columna, Fila &fallo)
{
    const ValorCampo *valor = Valor(fila, columna);
    if (!valor)
        fallo = Fallo(columna.nombre, SinColumna);
    return valor;
}

// Why a value gives no number: a null, or a text that is none.
Fila SinNumero(const QString &columna, const ValorCampo &valor)
{
    return Fallo(columna, valor.EsNulo() ? ValorNulo : NoEsNumero);
}

void Avisar(DestinoAvisos &avisos, const QString &texto)
{
    avisos.Avisar(TextoVisible(texto));
}

// One row into the list, as the window takes it: its entry and value, or its record as
// a row left out (warned of through `avisos`, when given). False, and nothing taken, once
// the list is full: a row past it would never be shown.
template <typename Forma>
bool TomarFila(ListaLeida &lista, const FilaLeida &leida, const std::vector<ColumnaLeida> &claves, bool conValores,
               Forma &formar, const QLocale &regional, DestinoAvisos *avisos)
{
    if (lista.textos.size() >= MaximoEntradas) {
        lista.llena = true;
        return false;
    }
    ++lista.filasLeidas;
    Fila fila = formar(leida);
    if (!fila.columnaFallida) {
        lista.textos.Agregar(fila.forma, fila.primero, fila.segundo);
        const qsizetype k = lista.textos.size() - 1;
        qsizetype largo = lista.caracteresExactos ? lista.textos.Largo(k) : lista.textos.Cota(k);
        // Near the limit the entries are measured: a list is full by their real length.
        if (!lista.caracteresExactos && lista.caracteres + largo > MaximoCaracteresLista) {
            lista.caracteres = 0;
            for (qsizetype j = 0; j < k; ++j)
                lista.caracteres += lista.textos.Largo(j);
            lista.caracteresExactos = true;
            largo = lista.textos.Largo(k);
        }
        if (lista.caracteres + largo > MaximoCaracteresLista) {
            lista.textos.Quitar(k, 1);
            --lista.filasLeidas;
            lista.llena = true;
            return false;
        }
        lista.caracteres += largo;
        if (conValores) {
            lista.valores.push_back(fila.valor);
            lista.valoresSimples = lista.valoresSimples || fila.simple;
        }
        lista.filas.push_back(leida.posicion);
        lista.entradasDeTexto = lista.entradasDeTexto || fila.deTexto;
    } else if (lista.omitidas.size() < MaximoOmisionesDetalladas) {
        Omision omision{lista.tabla, leida.posicion, Claves(leida, claves), *fila.columnaFallida, *fila.motivo};
        if (avisos)
            Avisar(*avisos, TextoOmision(omision, regional));
        lista.omitidas.push_back(std::move(omision));
    } else {
        ++lista.omitidasSinDetalle;
    }
    return true;
}

// Opens the query, hands every row to `formar` (its columns found once the query is
// open), keeps what it forms, and closes. A row left out is recorded with its stored
// place and its values in `claves`.
template <typename Forma>
ListaLeida LeerLista(Recordset &rs, Conexion &conexion, const QString &consulta, const QString &tabla,
                     const QStringList &nombresClaves, bool conValores, Forma formar, const QLocale &regional,
                     EntradasLeidas entradas = EntradasLeidas::Guardadas)
{
    ListaLeida lista;
    lista.tabla = tabla;
    lista.textos.Regional(regional);
    if (entradas == EntradasLeidas::Formadas)
        lista.textos.Formar();
    lista.abierta = rs.Open(consulta, conexion, adOpenForwardOnly, adLockReadOnly);
    if (!lista.abierta) {
        // The row set has said why, or the connection that did not open: one line a cause.
        lista.fallo = UltimoError(conexion);
        return lista;
    }
    formar.Buscar(rs);
    std::vector<ColumnaLeida> claves = ColumnasLeidas(nombresClaves);
    Buscar(claves, rs);
    // The first rows in hand, and those received after them, say how many entries are
    // coming, up to a full list.
    const Recordset::FilasEnMano primeras = rs.EnMano();
    const auto previstas = qsizetype(std::min<std::size_t>(primeras.filas + primeras.siguen, MaximoEntradas));
    lista.textos.reserve(previstas);
    lista.filas.reserve(std::size_t(previstas));
    if (conValores)
        lista.valores.reserve(std::size_t(previstas));
    bool llena = false;
    while (!llena && rs.Eof() == false) {
        const Recordset::FilasEnMano enMano = rs.EnMano();
        std::size_t tomadas = 0;
        // Past a full list the rest of the query is not read.
        while (tomadas < enMano.filas && !llena) {
            if (TomarFila(lista, FilaEnMano(enMano, tomadas), claves, conValores, formar, regional, &conexion.Avisos()))
                ++tomadas;
            else
                llena = true;
        }
        if (!llena && !rs.Avanzar(tomadas))
            break;
    }
    // Read to its end, or to a full list; otherwise its next rows could not be read.
    if (!rs.Eof().has_value()) {
        lista.fallo = UltimoError(conexion);
        Avisar(conexion.Avisos(), TextoFalloLista(lista));
    }
    rs.Close();
    if (lista.omitidasSinDetalle > 0)
        Avisar(conexion.Avisos(), TextoOmisionesSinDetalle(lista));
    if (lista.llena)
        Avisar(conexion.Avisos(), TextoListaLlena(lista));
    return lista;
}

// A list entry from one column and a table value from another; either missing drops the row.
class TextoYNumero
{
public:
    TextoYNumero(const QString &columnaTexto, const QString &columnaNumero, const QLocale &regional)
        : texto_{columnaTexto, {}},
          numero_{columnaNumero, {}},
          regional_(regional)
    {}

    void Buscar(const Recordset &rs)
    {
        texto_.Buscar(rs);
        numero_.Buscar(rs);
    }

    Fila operator()(const FilaLeida &leida)
    {
        Fila fila;
        const ValorCampo *texto = Leer(leida, texto_, fila);
        if (!texto)
            return fila;
        if (std::holds_alternative<std::monostate>(texto->Contenido()))
            return Fallo(texto_.nombre, ValorNulo);
        const ValorCampo *numero = Leer(leida, numero_, fila);
        if (!numero)
            return fila;
        const auto valor = numero->Numero(regional_);
        if (!valor)
            return SinNumero(numero_.nombre, *numero);
        fila.valor = *valor;
        fila.simple = std::holds_alternative<float>(numero->Contenido());
        fila.forma = EntradasLista::Forma::Valor;
        fila.primero = *texto;
        fila.deTexto = std::holds_alternative<QString>(texto->Contenido());
        return fila;
    }

private:
    ColumnaLeida texto_;
    ColumnaLeida numero_;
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
    explicit NombreDeFamilia(const QLocale &regional) : regional_(regional) {}

    void Buscar(const Recordset &rs) { nombre_.Buscar(rs); }

    Fila operator()(const FilaLeida &leida) const
    {
        Fila fila;
        if (const ValorCampo *nombre = Leer(leida, nombre_, fila)) {
            fila.forma = EntradasLista::Forma::Nombre;
            fila.primero = *nombre;
        }
        return fila;
    }

private:
    ColumnaLeida nombre_{QStringLiteral("nombre"), {}};
    const QLocale &regional_;
};

ListaLeida LeerFamilias(Recordset &rs, Conexion &conexion, const QLocale &regional, EntradasLeidas entradas)
{
    return LeerLista(rs, conexion, ConsultaFamilias, QStringLiteral("familias"), {QStringLiteral("indice")}, false,
                     NombreDeFamilia(regional), regional, entradas);
}

ListaLeida LeerAnyos(Recordset &rs, Conexion &conexion, const QLocale &regional, EntradasLeidas entradas)
{
    return LeerLista(rs, conexion, ConsultaAnyos, QStringLiteral("anyos"), {QStringLiteral("anyo")}, true,
                     TextoYNumero(QStringLiteral("anyo"), QStringLiteral("coeficiente"), regional), regional, entradas);
}

ListaLeida LeerPuestos(Recordset &rs, Conexion &conexion, const QLocale &regional, EntradasLeidas entradas)
{
    return LeerLista(rs, conexion, ConsultaPuestos, QStringLiteral("puestos"), {QStringLiteral("puestos")}, true,
                     TextoYNumero(QStringLiteral("puestos"), QStringLiteral("coeficiente"), regional), regional,
                     entradas);
}

ListaLeida LeerProgramas(Recordset &rs, Conexion &conexion, const QString &consulta, const QLocale &regional)
{
    return LeerLista(rs, conexion, consulta, TablaProgramas, {ColumnaPrograma}, true, EntradaPrograma(regional),
                     regional);
}

} // namespace

std::vector<ColumnaLeida> ColumnasLeidas(const QStringList &nombres)
{
    std::vector<ColumnaLeida> columnas;
    for (const QString &nombre : nombres)
        columnas.push_back({nombre, {}});
    return columnas;
}

void Buscar(std::vector<ColumnaLeida> &columnas, const Recordset &rs)
{
    for (ColumnaLeida &columna : columnas)
        columna.Buscar(rs);
}

FilaLeida FilaEnMano(const Recordset::FilasEnMano &enMano, std::size_t k)
{
    return {enMano.valores + k * enMano.ancho, enMano.posiciones[k]};
}

const ValorCampo *Valor(const FilaLeida &fila, const ColumnaLeida &columna)
{
    return columna.indice ? &fila.valores[*columna.indice] : nullptr;
}

// The row's key values, for the record of a row left out: those of `columnas` it has.
std::vector<ClaveFila> Claves(const FilaLeida &fila, const std::vector<ColumnaLeida> &columnas)
{
    std::vector<ClaveFila> claves;
    for (const ColumnaLeida &columna : columnas)
        if (const ValorCampo *valor = Valor(fila, columna))
            claves.push_back({columna.nombre, *valor});
    return claves;
}

// Why the connection's last step failed, as the connection keeps it.
QString UltimoError(const Conexion &conexion)
{
    return conexion.Errors().value(0, QStringLiteral("motivo desconocido"));
}

Fila EntradaPrograma::operator()(const FilaLeida &leida)
{
    Fila fila;
    const ValorCampo *precio = Leer(leida, precio_, fila);
    if (!precio)
        return fila;
    const ValorCampo *programa = Leer(leida, programa_, fila);
    if (!programa)
        return fila;
    // The price already read gives the number too: one lookup of the column per row,
    // not two.
    const auto valor = precio->Numero(regional_);
    if (!valor)
        return SinNumero(precio_.nombre, *precio);
    fila.valor = *valor;
    fila.simple = std::holds_alternative<float>(precio->Contenido());
    fila.forma = EntradasLista::Forma::PrecioYNombre;
    fila.primero = *precio;
    fila.segundo = *programa;
    return fila;
}

bool TomarFila(ListaLeida &lista, const FilaLeida &leida, const std::vector<ColumnaLeida> &claves, bool conValores,
               EntradaPrograma &formar, const QLocale &regional, DestinoAvisos *avisos)
{
    return TomarFila<EntradaPrograma>(lista, leida, claves, conValores, formar, regional, avisos);
}

QString TextoConexion(const QString &fichero)
{
    return QStringLiteral("Provider = microsoft.jet.OLEDB.4.0;Data Source=") + ValorCadenaConexion(fichero);
}

QString ConsultaProgramas(int familia)
{
    return QStringLiteral("SELECT * FROM programas WHERE familia=") + QString::number(familia);
}

ListasCatalogo LeerListas(Conexion &conexion, const QLocale &regional,
                          const std::function<void(const ListaLeida &)> &trasFamilias, EntradasLeidas entradas)
{
    ListasCatalogo listas;
    listas.conexionAbierta = conexion.Open();
    if (!listas.conexionAbierta)
        listas.motivoConexion = UltimoError(conexion);
    // The queries still run when the connection failed: each then fails to open on its own,
    // by the one cause the opening warned of.
    Recordset rs;
    listas.familias = LeerFamilias(rs, conexion, regional, entradas);
    if (trasFamilias)
        trasFamilias(listas.familias);
    listas.anyos = LeerAnyos(rs, conexion, regional, entradas);
    listas.puestos = LeerPuestos(rs, conexion, regional, entradas);
    conexion.Close();
    return listas;
}

ListaLeida LeerProgramasDeFamilia(Conexion &conexion, int familia, const QLocale &regional)
{
    const QString consulta = ConsultaProgramas(familia);
    conexion.Open();
    Recordset rs;
    ListaLeida programas = LeerProgramas(rs, conexion, consulta, regional);
    conexion.Close();
    return programas;
}
