#include "SueloLibmdb.h"

#include <mdbtools.h>

#include <cstdint>
#include <memory>
#include <optional>

struct FicheroLibmdb::Mdb
{
    MdbHandle *handle;
};

namespace {

// A row's place in its page: the offset's flags, as libmdb's own walk reads them.
constexpr int BanderaBorrada = 0x4000;
constexpr int MascaraDesplazamiento = 0x1fff;

struct BorrarTabla
{
    void operator()(MdbTableDef *tabla) const { mdb_free_tabledef(tabla); }
};
using Tabla = std::unique_ptr<MdbTableDef, BorrarTabla>;

Tabla LeerTabla(MdbHandle *mdb, const std::string &nombre)
{
    std::string copia = nombre;
    Tabla tabla(mdb_read_table_by_name(mdb, copia.data(), MDB_TABLE));
    if (tabla && !mdb_read_columns(tabla.get()))
        tabla.reset();
    return tabla;
}

struct Columna
{
    std::size_t indice;
    int tipo;
};

std::optional<Columna> Buscar(const MdbTableDef &tabla, const std::string &nombre)
{
    for (guint i = 0; i < tabla.num_cols; ++i) {
        const auto *columna = static_cast<const MdbColumn *>(g_ptr_array_index(tabla.columns, i));
        if (nombre != columna->name)
            continue;
        switch (columna->col_type) {
        case MDB_BYTE:
        case MDB_INT:
        case MDB_LONGINT:
        case MDB_FLOAT:
        case MDB_DOUBLE:
        case MDB_MONEY:
        case MDB_TEXT:
            return Columna{i, columna->col_type};
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// The decoded values, kept so that no decoding is left out as unused: the numbers'
// sum, and the texts of the row as the UTF-16 a reader gives.
struct Decodificados
{
    double numeros = 0;
    unsigned long long unidades = 0;
    // A text column holds up to 255 characters.
    std::vector<char> utf8 = std::vector<char>(4 * 255 + 1);
    std::vector<char16_t> utf16 = std::vector<char16_t>(utf8.size());
};

// A text as UTF-8 (what libmdb gives) widened to UTF-16; its length in units.
std::size_t AUtf16(const char *p, char16_t *utf16)
{
    std::size_t n = 0;
    for (const auto *c = reinterpret_cast<const unsigned char *>(p); *c;) {
        const int resto = *c < 0x80 ? 0 : *c < 0xE0 ? 1 : *c < 0xF0 ? 2 : 3;
        char32_t punto = *c++ & (0x7F >> resto);
        for (int i = 0; i < resto && (*c & 0xC0) == 0x80; ++i)
            punto = (punto << 6) | (*c++ & 0x3F);
        if (punto >= 0x10000) {
            punto -= 0x10000;
            utf16[n++] = char16_t(0xD800 + (punto >> 10));
            utf16[n++] = char16_t(0xDC00 + (punto & 0x3FF));
        } else {
            utf16[n++] = char16_t(punto);
        }
    }
    return n;
}

// One value, as a reader gives it: a number from its bytes, a text through libmdb's
// conversion (mdb_unicode2ascii) into UTF-16. Its integer, for a filter's column.
std::optional<long long> Decodificar(MdbHandle *mdb, const Columna &columna, const MdbField &campo, Decodificados &suma)
{
    if (campo.is_null)
        return std::nullopt;
    unsigned char *bytes = mdb->pg_buf + campo.start;
    std::optional<long long> entero;
    switch (columna.tipo) {
    case MDB_BYTE:
        entero = mdb_get_byte(bytes, 0);
        break;
    case MDB_INT:
        entero = std::int16_t(mdb_get_int16(bytes, 0));
        break;
    case MDB_LONGINT:
        entero = std::int32_t(mdb_get_int32(bytes, 0));
        break;
    case MDB_FLOAT:
        suma.numeros += mdb_get_single(bytes, 0);
        break;
    case MDB_DOUBLE:
        suma.numeros += mdb_get_double(bytes, 0);
        break;
    case MDB_MONEY: {
        // Ten-thousandths, as a 64-bit integer.
        const auto bajo = std::uint32_t(mdb_get_int32(bytes, 0));
        const auto alto = std::int64_t(std::int32_t(mdb_get_int32(bytes, 4)));
        suma.numeros += double(alto * 4294967296LL + bajo) / 1e4;
        break;
    }
    default: // MDB_TEXT
        mdb_unicode2ascii(mdb, reinterpret_cast<const char *>(bytes), std::size_t(campo.siz), suma.utf8.data(),
                          suma.utf8.size());
        suma.unidades += AUtf16(suma.utf8.data(), suma.utf16.data());
        break;
    }
    if (entero)
        suma.numeros += double(*entero);
    return entero;
}

long long Recorrer(MdbHandle *mdb, const LecturaTabla &lectura, Decodificados &suma)
{
    const Tabla tabla = LeerTabla(mdb, lectura.tabla);
    if (!tabla)
        return -1;
    const std::optional<FiltroTabla> &filtro = lectura.filtro;
    std::vector<Columna> siempre, alGuardar;
    std::optional<std::size_t> filtrada;
    for (const std::string &nombre : lectura.siempre) {
        const auto columna = Buscar(*tabla, nombre);
        if (!columna)
            return -1;
        if (filtro && nombre == filtro->columna)
            filtrada = siempre.size();
        siempre.push_back(*columna);
    }
    for (const std::string &nombre : filtro ? filtro->alGuardar : std::vector<std::string>{}) {
        const auto columna = Buscar(*tabla, nombre);
        if (!columna)
            return -1;
        alGuardar.push_back(*columna);
    }
    const auto entera = [](int tipo) { return tipo == MDB_BYTE || tipo == MDB_INT || tipo == MDB_LONGINT; };
    if (filtro && (!filtrada || !entera(siempre[*filtrada].tipo)))
        return -1;
    const long long maximo = filtro ? filtro->maximo : -1; // -1: to the end

    std::vector<MdbField> campos(tabla->num_cols);
    long long filas = 0;
    long long guardadas = 0;
    mdb_rewind_table(tabla.get());
    while (guardadas != maximo && mdb_read_next_dpg(tabla.get())) {
        const int filasPagina = mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset);
        for (int fila = 0; fila < filasPagina && guardadas != maximo; ++fila) {
            int inicio = 0;
            size_t largo = 0;
            if (mdb_find_row(mdb, fila, &inicio, &largo) == -1 || largo == 0 || (inicio & BanderaBorrada))
                continue;
            if (mdb_crack_row(tabla.get(), inicio & MascaraDesplazamiento, largo, campos.data()) < 0)
                continue;
            ++filas;
            bool guardar = true;
            for (std::size_t i = 0; i < siempre.size(); ++i) {
                const auto entero = Decodificar(mdb, siempre[i], campos[siempre[i].indice], suma);
                if (filtrada && i == *filtrada)
                    guardar = entero == filtro->valor;
            }
            if (!guardar)
                continue;
            for (const Columna &columna : alGuardar)
                Decodificar(mdb, columna, campos[columna.indice], suma);
            ++guardadas;
        }
    }
    return filas;
}

// Where the sums go, so that no decoding can be left out as unused.
volatile double sumidero;

} // namespace

FicheroLibmdb::FicheroLibmdb(const char *fichero)
{
    MdbHandle *mdb = mdb_open(fichero, MDB_NOFLAGS);
    if (mdb && !mdb_read_catalog(mdb, MDB_TABLE)) {
        mdb_close(mdb);
        mdb = nullptr;
    }
    if (mdb)
        mdb_ = new Mdb{mdb};
}

FicheroLibmdb::~FicheroLibmdb()
{
    if (mdb_)
        mdb_close(mdb_->handle);
    delete mdb_;
}

long long RecorrerConLibmdb(const FicheroLibmdb &fichero, const std::vector<LecturaTabla> &lecturas)
{
    if (!fichero.Abierto())
        return -1;
    Decodificados suma;
    long long filas = 0;
    for (const LecturaTabla &lectura : lecturas) {
        const long long n = Recorrer(fichero.Handle()->handle, lectura, suma);
        if (n < 0)
            return -1;
        filas += n;
    }
    sumidero = suma.numeros + double(suma.unidades) + double(suma.utf16[0]);
    return filas;
}
