#include "RecorridoProgramas.h"

#include "Conexion.h"
#include "FilasLeidas.h"
#include "Recordset.h"

#include <cmath>
#include <type_traits>
#include <utility>
#include <variant>

namespace {

// The first rows of a group, for naming them; the rest only counted.
// The first rows of a group, for naming them; the rest only counted. What the record
// keeps is added to `bytes`.
void Recordar(std::vector<FilaDePrograma> &filas, std::size_t &sinDetalle, const Recordset &rs,
              const ValorCampo &familia, const QStringList &claves, std::size_t &bytes)
{
    if (filas.size() >= MaximoOmisionesDetalladas) {
        ++sinDetalle;
        return;
    }
    filas.push_back({rs.FilaAlmacenada().value_or(0), familia, Claves(rs, claves)});
    bytes += 64 + BytesDe(filas.back().claves);
}

// A stored decimal's 96-bit magnitude (GCC's and clang's 128-bit integer).
__extension__ typedef unsigned __int128 Magnitud;

} // namespace

QString MotivoPresupuesto()
{
    return QStringLiteral("el lector dio más de %1 MiB de texto, más de lo que da ningún catálogo")
        .arg(QString::number(PresupuestoRevision >> 20));
}

std::optional<std::int64_t> NumeroDeFamilia(const ValorCampo &valor)
{
    return std::visit(
        [](const auto &v) -> std::optional<std::int64_t> {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<
                              T, std::uint8_t> || std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t>) {
                return v;
            } else if constexpr (std::is_same_v<
                                     T,
                                     float> || std::is_same_v<T, double> || std::is_same_v<T, ValorCampo::FechaHora>) {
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
    EntradaPrograma formar(regional);
    conexion.Open();
    Recordset rs;
    leidos.abierta = rs.Open(consulta, conexion, adOpenForwardOnly, adLockReadOnly);
    if (!leidos.abierta) {
        leidos.fallo = UltimoError(conexion);
        conexion.Close();
        return leidos;
    }
    const QStringList claves{ColumnaPrograma};
    bool numerica = true;
    for (; rs.Eof() == false; rs.MoveNext()) {
        const ValorCampo *familia = rs.Campo(ColumnaFamilia);
        if (!familia || std::holds_alternative<QString>(familia->Contenido())) {
            numerica = false; // each family's query fails on its own
            break;
        }
        ++leidos.filasLeidas;
        const auto numero = NumeroDeFamilia(*familia);
        if (!numero || *numero < 1 || *numero > MaximoEntradas) {
            Recordar(leidos.sinFamilia, leidos.sinFamiliaSinDetalle, rs, *familia, claves, leidos.bytes);
        } else {
            ProgramasLeidos::Grupo &grupo = leidos.porFamilia[int(*numero)];
            if (grupo.lista.tabla.isEmpty()) {
                grupo.lista.tabla = TablaProgramas;
                grupo.lista.abierta = true;
                grupo.lista.regional = regional;
                grupo.lista.forma = FormaEntradas::AlLeer;
            }
            const std::size_t antes = grupo.lista.bytes;
            if (!grupo.lista.llena)
                TomarFila(grupo.lista, rs, claves, formar, regional, false);
            leidos.bytes += grupo.lista.bytes - antes;
            Recordar(grupo.filas, grupo.filasSinDetalle, rs, *familia, claves, leidos.bytes);
        }
        if (leidos.bytes > PresupuestoRevision) {
            leidos.agotado = true;
            leidos.fallo = MotivoPresupuesto();
            break;
        }
    }
    const auto fin = rs.Eof();
    if (!fin.has_value() && !leidos.agotado)
        leidos.fallo = UltimoError(conexion);
    // With no row there is no telling the column's type or even whether it exists.
    leidos.completa = numerica && fin == true && leidos.filasLeidas > 0 && !leidos.agotado;
    rs.Close();
    conexion.Close();
    return leidos;
}
