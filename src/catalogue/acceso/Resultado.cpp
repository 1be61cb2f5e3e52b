/*
 * Finds columns by name and works out the order of rows for a sorted query. OrdenDeFilas sorts row
 * positions, not the values, and leaves each decision to Comparar, which picks a comparison by the
 * type the two values hold. Exact comparisons come first, and what is left falls through to
 * doubles.
 */
#include "Resultado.h"

#include <algorithm>
#include <compare>
#include <cstdint>
#include <numeric>
#include <utility>

namespace {

// __extension__ keeps pedantic builds from warning about the non-standard 128-bit type.
__extension__ typedef unsigned __int128 Entero128;

// One column holds one type, so only like values meet, except nulls.
std::weak_ordering Comparar(const ValorCampo &a, const ValorCampo &b)
{
    const auto &va = a.Contenido();
    const auto &vb = b.Contenido();
    // Nulls are settled before any type is looked at: null against 5 is less, 5 against null is
    // greater, and two nulls are equivalent, so they keep their row order.
    if (a.EsNulo() || b.EsNulo())
        return !b.EsNulo()   ? std::weak_ordering::less
               : !a.EsNulo() ? std::weak_ordering::greater
                             : std::weak_ordering::equivalent;
    if (const auto *ta = std::get_if<QString>(&va)) {
        const auto *tb = std::get_if<QString>(&vb);
        const int c = tb ? ta->compare(*tb, Qt::CaseInsensitive) : 0;
        return c <=> 0;
    }
    if (const auto *ma = std::get_if<ValorCampo::Moneda>(&va)) {
        if (const auto *mb = std::get_if<ValorCampo::Moneda>(&vb))
            return ma->diezmilesimas <=> mb->diezmilesimas;
    }
    if (const auto *da = std::get_if<ValorCampo::Decimal>(&va)) {
        // Magnitudes can be compared directly only at equal scales: 15 at scale 1 is 1.5, but at
        // scale 2 it is 0.15. Differing scales go on to the doubles at the end.
        if (const auto *db = std::get_if<ValorCampo::Decimal>(&vb); db && da->escala == db->escala) {
            // Same scale: sign, then magnitude (a negative zero equals zero).
            const Entero128 ma = (Entero128(da->alto) << 64) | da->bajo;
            const Entero128 mb = (Entero128(db->alto) << 64) | db->bajo;
            const int sa = ma == 0 ? 0 : da->negativo ? -1 : 1;
            const int sb = mb == 0 ? 0 : db->negativo ? -1 : 1;
            if (sa != sb)
                return sa <=> sb;
            // Between negatives the larger magnitude is the smaller number, so the operands swap:
            // for -5 and -3 this compares 3 with 5 and gives less.
            return sa < 0 ? mb <=> ma : ma <=> mb;
        }
    }
    // Numbers of one type, as their values as doubles compare (exactly so for the
    // integers), without going through the value's number form; a Boolean's number form
    // turns true into -1, so it does.
    if (va.index() == vb.index()) {
        if (const auto *x = std::get_if<std::int32_t>(&va))
            return *x <=> *std::get_if<std::int32_t>(&vb);
        if (const auto *x = std::get_if<std::int16_t>(&va))
            return *x <=> *std::get_if<std::int16_t>(&vb);
        if (const auto *x = std::get_if<std::uint8_t>(&va))
            return *x <=> *std::get_if<std::uint8_t>(&vb);
        // A plain <=> on doubles yields a partial ordering, with NaN unordered, which does not
        // convert to this return type. weak_order gives NaN a place, as the sort needs a
        // consistent order.
        if (const auto *x = std::get_if<double>(&va))
            return std::weak_order(*x, *std::get_if<double>(&vb));
        if (const auto *x = std::get_if<float>(&va))
            return std::weak_order(double(*x), double(*std::get_if<float>(&vb)));
        if (const auto *x = std::get_if<ValorCampo::FechaHora>(&va))
            return std::weak_order(x->dias, std::get_if<ValorCampo::FechaHora>(&vb)->dias);
    }
    static const QLocale sinUso = QLocale::c(); // numbers, not texts, reach here
    // A value with no number form counts as 0. Booleans end here too, so in ascending order true
    // (-1) comes before false (0).
    const double na = a.Numero(sinUso).value_or(0);
    const double nb = b.Numero(sinUso).value_or(0);
    return std::weak_order(na, nb);
}

} // namespace

std::optional<std::size_t> BuscarColumna(const std::vector<ColumnaResultado> &columnas, const QString &nombre)
{
    // When two columns share a name, the first one wins.
    for (std::size_t i = 0; i < columnas.size(); ++i)
        if (columnas[i].nombre.compare(nombre, Qt::CaseInsensitive) == 0)
            return i;
    return std::nullopt;
}

std::optional<std::size_t> Resultado::Columna(const QString &nombre) const
{
    return BuscarColumna(columnas, nombre);
}

bool EsColumnaDeTexto(TipoColumna tipo)
{
    return tipo == TipoColumna::Text || tipo == TipoColumna::Memo;
}

std::vector<std::size_t> OrdenDeFilas(const std::vector<ValorCampo> &valores, std::size_t ancho, std::size_t columna)
{
    // Zero width would divide by zero, so it means no rows. Values that do not fill a whole row
    // are left out: 7 values at width 3 make 2 rows.
    const std::size_t filas = ancho == 0 ? 0 : valores.size() / ancho;
    std::vector<std::size_t> orden(filas);
    std::iota(orden.begin(), orden.end(), std::size_t(0));
    std::stable_sort(orden.begin(), orden.end(), [&](std::size_t a, std::size_t b) {
        // NOLINTNEXTLINE(modernize-use-nullptr): an ordering against 0, no pointer
        return Comparar(valores[a * ancho + columna], valores[b * ancho + columna]) < 0;
    });
    return orden;
}
