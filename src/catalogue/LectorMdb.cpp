#include "LectorMdb.h"

#include "CamposMdb.h"

#include <QFile>
#include <QFileInfo>

#include <mdbtools.h>

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int BanderaBorrada = 0x4000;
constexpr int MascaraDesplazamiento = 0x1fff;

struct BorrarTabla
{
    void operator()(MdbTableDef *tabla) const { mdb_free_tabledef(tabla); }
};
using Tabla = std::unique_ptr<MdbTableDef, BorrarTabla>;

// libmdb walks a table's pages through its usage map without checking it: a missing
// map dereferences null, and one under five bytes runs off its end.
bool MapaDeUsoValido(const MdbTableDef &tabla)
{
    return tabla.usage_map && tabla.map_sz >= 5;
}

// libmdb ends a table's walk quietly at a page it cannot read, as if the table ended
// there: every page the map lists must lie inside the file.
bool PaginasEnElFichero(MdbHandle *mdb, MdbTableDef &tabla, qint64 tamFichero)
{
    if (!MapaDeUsoValido(tabla))
        return false;
    const qint64 tamPagina = mdb->fmt->pg_size;
    qint64 pagina = 0;
    for (;;) {
        const auto siguiente = qint64(gint32(mdb_map_find_next(mdb, tabla.usage_map, guint(tabla.map_sz),
                                                               guint32(pagina))));
        if (siguiente == 0)
            return true;
        if (siguiente < 0 || siguiente <= pagina || (siguiente + 1) * tamPagina > tamFichero)
            return false; // an unknown or unreadable map, or a page past the end
        pagina = siguiente;
    }
}

std::uint32_t Entero(const std::string &b, std::size_t pos, int bytes)
{
    std::uint32_t valor = 0;
    for (int i = bytes - 1; i >= 0; --i)
        valor = (valor << 8) | static_cast<unsigned char>(b[pos + std::size_t(i)]);
    return valor;
}

// Bytes libmdb reads for a property value of the type, whatever its stored size says.
std::size_t AnchoPropiedad(int tipo)
{
    switch (tipo) {
    case MDB_BOOL:
    case MDB_BYTE: return 1;
    case MDB_INT: return 2;
    case MDB_LONGINT:
    case MDB_FLOAT:
    case MDB_COMPLEX: return 4;
    case MDB_MONEY:
    case MDB_DOUBLE:
    case MDB_DATETIME: return 8;
    case MDB_REPID: return 16;
    case MDB_NUMERIC: return 17;
    default: return 0;
    }
}

// One block of property values: a header with the block's name, then entries of
// length, type, name number, size and value.
bool BloqueDePropiedadesSano(const std::string &b, std::size_t inicio, std::size_t fin)
{
    if (fin - inicio < 6)
        return false;
    std::size_t pos = inicio + 6 + Entero(b, inicio + 4, 2);
    if (pos > fin)
        return false;
    while (pos < fin) {
        if (fin - pos < 8)
            return false;
        const std::size_t largo = Entero(b, pos, 2);
        const std::size_t tam = Entero(b, pos + 6, 2);
        const int tipo = static_cast<unsigned char>(b[pos + 3]);
        if (largo < 8 || largo > fin - pos || 8 + std::max(tam, AnchoPropiedad(tipo)) > largo)
            return false;
        pos += largo;
    }
    return true;
}

// libmdb parses an object's properties (a "KKD" or "MR2" blob of chunks: one of names,
// then blocks of values) trusting every length in them: a zero length loops for ever,
// allocating at each turn, and a long one reads past the blob. Every length must lead
// forward and stay inside its chunk.
bool PropiedadesSanas(const std::string &b)
{
    if (b.size() < 4 || (b.compare(0, 4, std::string("KKD\0", 4)) != 0
                         && b.compare(0, 4, std::string("MR2\0", 4)) != 0))
        return true; // libmdb refuses these itself
    std::size_t pos = 4;
    while (pos < b.size()) {
        if (b.size() - pos < 6)
            return false;
        const std::size_t largo = Entero(b, pos, 4);
        const std::uint32_t tipo = Entero(b, pos + 4, 2);
        if (largo < 6 || largo > b.size() - pos)
            return false;
        const std::size_t fin = pos + largo;
        if (tipo == 0x80) {
            for (std::size_t nombre = pos + 6; nombre < fin;) {
                if (fin - nombre < 2 || Entero(b, nombre, 2) > fin - nombre - 2)
                    return false;
                nombre += 2 + Entero(b, nombre, 2);
            }
        } else if (tipo <= 2 && !BloqueDePropiedadesSano(b, pos + 6, fin)) {
            return false;
        }
        pos = fin;
    }
    return true;
}

// libmdb reads every object's properties (the LvProp column of MSysObjects) as it reads
// the catalogue, following their chains of pages without a bound: each is followed and
// checked here first, within the file. A row libmdb would skip (one it cannot crack) is
// skipped.
bool PropiedadesAcotadas(MdbHandle *mdb, MdbTableDef &tabla, qint64 tamFichero)
{
    if (!mdb_read_columns(&tabla) || tabla.num_cols > MDB_MAX_COLS || !tabla.columns
        || tabla.columns->len != tabla.num_cols)
        return false;
    std::optional<std::size_t> propiedades;
    for (guint i = 0; i < tabla.num_cols; ++i) {
        const auto *columna = static_cast<const MdbColumn *>(g_ptr_array_index(tabla.columns, i));
        if (strcasecmp(columna->name, "LvProp") == 0)
            propiedades = i;
    }
    if (!propiedades)
        return true;
    std::vector<MdbField> campos(tabla.num_cols);
    MemosConsulta memos{tamFichero, tamFichero};
    mdb_rewind_table(&tabla);
    while (mdb_read_next_dpg(&tabla)) {
        const int filas = mdb_get_int16(mdb->pg_buf, mdb->fmt->row_count_offset);
        for (int fila = 0; fila < filas; ++fila) {
            int inicio = 0;
            size_t largo = 0;
            if (mdb_find_row(mdb, fila, &inicio, &largo) == -1 || largo == 0 || (inicio & BanderaBorrada))
                continue;
            inicio &= MascaraDesplazamiento;
            if (mdb_crack_row(&tabla, inicio, largo, campos.data()) < 0)
                continue;
            const MdbField &f = campos[*propiedades];
            if (f.is_null)
                continue;
            if (f.start < inicio || f.siz < 0 || std::int64_t(f.start) + f.siz > std::int64_t(inicio) + std::int64_t(largo))
                return false;
            const CampoCrudo campo{mdb->pg_buf + f.start, f.start, f.siz, false};
            const auto bytes = BytesLargos(mdb, campo, ValorLargo::Objeto, memos);
            if (!bytes || !PropiedadesSanas(*bytes))
                return false;
        }
    }
    return true;
}

// The catalogue is itself a table (MSysObjects, on page 2), which libmdb reads with the
// same unchecked walk: it is checked first.
bool CatalogoLegible(MdbHandle *mdb, qint64 tamFichero)
{
    MdbCatalogEntry sistema{};
    sistema.mdb = mdb;
    sistema.object_type = MDB_TABLE;
    sistema.table_pg = 2;
    const Tabla tabla(mdb_read_table(&sistema));
    return tabla && PaginasEnElFichero(mdb, *tabla, tamFichero)
           && PropiedadesAcotadas(mdb, *tabla, tamFichero);
}

// The bytes of these types are read from the row; a Boolean lives in the null bitmap and
// the others are read as null.
bool SeLeenSusBytes(TipoColumna tipo)
{
    return tipo != TipoColumna::Boolean && tipo != TipoColumna::Otro;
}

// In a sound row every value read lies inside the row, and the values together take no
// more than the row: a damaged offset table could otherwise point many columns at the
// same bytes, or past the row, and a small file would yield a huge result.
bool CamposEnSuFila(const std::vector<MdbField> &campos, const std::vector<TipoColumna> &tipos,
                    int inicio, std::size_t largo)
{
    const std::int64_t fin = std::int64_t(inicio) + std::int64_t(largo);
    std::int64_t total = 0;
    for (std::size_t i = 0; i < campos.size(); ++i) {
        const MdbField &f = campos[i];
        if (f.is_null || !SeLeenSusBytes(tipos[i]))
            continue;
        if (f.start < inicio || f.siz < 0 || std::int64_t(f.start) + f.siz > fin)
            return false;
        total += f.siz;
    }
    return total <= std::int64_t(largo);
}

// A row set is held whole in memory. Nulls take no bytes in a row, so damaged row
// offsets can make a small file seem to hold millions of rows; a real catalogue holds
// far fewer values than half its bytes (the 16 MB test catalogue: one per 23 bytes).
std::size_t MaximoValores(qint64 tamFichero)
{
    return std::max<std::size_t>(std::size_t(1) << 20, std::size_t(tamFichero / 2));
}

class LectorMdb final : public LectorCatalogo
{
public:
    LectorMdb(MdbHandle *mdb, qint64 tamFichero) : mdb_(mdb), tamFichero_(tamFichero) {}
    ~LectorMdb() override { mdb_close(mdb_); }
    LectorMdb(const LectorMdb &) = delete;
    LectorMdb &operator=(const LectorMdb &) = delete;

    std::optional<Resultado> Ejecutar(const Consulta &consulta, QString &motivo) override;

private:
    MdbCatalogEntry *BuscarTabla(const QString &nombre) const;
    bool LeerFilas(MdbTableDef *tabla, const std::vector<TipoColumna> &tipos,
                   std::optional<std::size_t> columnaFiltro, std::int64_t valorFiltro,
                   Resultado &resultado, QString &motivo);

    MdbHandle *mdb_;
    qint64 tamFichero_; // read-only: it cannot change under us through this handle
    std::vector<MdbField> campos_; // reused from row to row
    std::string tampon_;
};

MdbCatalogEntry *LectorMdb::BuscarTabla(const QString &nombre) const
{
    if (!mdb_->catalog)
        return nullptr;
    for (guint i = 0; i < mdb_->catalog->len; ++i) {
        auto *entrada = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb_->catalog, i));
        if (entrada && mdb_is_user_table(entrada)
            && QString::fromUtf8(entrada->object_name).compare(nombre, Qt::CaseInsensitive) == 0)
            return entrada;
    }
    return nullptr;
}

std::optional<Resultado> LectorMdb::Ejecutar(const Consulta &consulta, QString &motivo)
{
    MdbCatalogEntry *entrada = BuscarTabla(consulta.tabla);
    if (!entrada) {
        motivo = QStringLiteral("no existe la tabla «%1»").arg(consulta.tabla);
        return std::nullopt;
    }
    Tabla tabla(mdb_read_table(entrada));
    if (!tabla || !PaginasEnElFichero(mdb_, *tabla, tamFichero_) || !mdb_read_columns(tabla.get()) || tabla->num_cols > MDB_MAX_COLS
        || !tabla->columns || tabla->columns->len != tabla->num_cols) {
        motivo = QStringLiteral("no se puede leer la definición de la tabla «%1»").arg(consulta.tabla);
        return std::nullopt;
    }

    Resultado resultado;
    std::vector<TipoColumna> tipos;
    for (guint i = 0; i < tabla->num_cols; ++i) {
        const auto *columna = static_cast<const MdbColumn *>(g_ptr_array_index(tabla->columns, i));
        tipos.push_back(TipoDeColumna(columna->col_type));
        resultado.columnas.push_back({QString::fromUtf8(columna->name), tipos.back()});
    }

    std::optional<std::size_t> columnaFiltro;
    if (consulta.filtro) {
        columnaFiltro = resultado.Columna(consulta.filtro->columna);
        if (!columnaFiltro) {
            motivo = QStringLiteral("no existe la columna «%1» en «%2»").arg(consulta.filtro->columna, consulta.tabla);
            return std::nullopt;
        }
        // As Jet's type check: a number cannot be compared with a text column.
        const TipoColumna tipo = tipos[*columnaFiltro];
        if (EsColumnaDeTexto(tipo) || tipo == TipoColumna::Otro) {
            motivo = QStringLiteral("la columna «%1» no es numérica").arg(consulta.filtro->columna);
            return std::nullopt;
        }
    }
    std::optional<std::size_t> columnaOrden;
    if (consulta.orden) {
        columnaOrden = resultado.Columna(*consulta.orden);
        if (!columnaOrden) {
            motivo = QStringLiteral("no existe la columna «%1» en «%2»").arg(*consulta.orden, consulta.tabla);
            return std::nullopt;
        }
    }

    if (!LeerFilas(tabla.get(), tipos, columnaFiltro, consulta.filtro ? consulta.filtro->valor : 0,
                   resultado, motivo))
        return std::nullopt;
    if (columnaOrden)
        OrdenarFilas(resultado, *columnaOrden);
    return resultado;
}

// Every stored row in page order, as libmdb's own fetch walks them, but with no columns
// bound: the fields' bytes are read here. The filter is tested on its raw field before
// any other column of the row is decoded.
bool LectorMdb::LeerFilas(MdbTableDef *tabla, const std::vector<TipoColumna> &tipos,
                          std::optional<std::size_t> columnaFiltro, std::int64_t valorFiltro,
                          Resultado &resultado, QString &motivo)
{
    const std::size_t ancho = tipos.size();
    if (ancho == 0)
        return true;
    campos_.assign(ancho, MdbField{});
    // The row count of the table's definition is not trusted further than the file.
    if (!columnaFiltro)
        resultado.valores.reserve(std::min<std::size_t>(std::size_t(tabla->num_rows) * ancho,
                                                        std::size_t(tamFichero_) / 64));

    // Only a value whose bytes were checked to lie in its row is given them.
    auto crudo = [&](std::size_t i) {
        const MdbField &f = campos_[i];
        const bool leido = !f.is_null && SeLeenSusBytes(tipos[i]);
        return CampoCrudo{leido ? mdb_->pg_buf + f.start : nullptr, f.start, f.siz, f.is_null != 0};
    };
    MemosConsulta memos{tamFichero_, tamFichero_};
    const std::size_t maximoValores = MaximoValores(tamFichero_);
    auto columna = [&](std::size_t i) {
        return static_cast<const MdbColumn *>(g_ptr_array_index(tabla->columns, guint(i)));
    };
    const QString danada = QStringLiteral("la tabla «%1» tiene filas dañadas").arg(QString::fromUtf8(tabla->name));

    mdb_rewind_table(tabla);
    while (mdb_read_next_dpg(tabla)) {
        const int filas = mdb_get_int16(mdb_->pg_buf, mdb_->fmt->row_count_offset);
        for (int fila = 0; fila < filas; ++fila) {
            int inicio = 0;
            size_t largo = 0;
            if (mdb_find_row(mdb_, fila, &inicio, &largo) == -1 || largo == 0)
                continue; // no row in this slot, as libmdb's fetch does
            if (inicio & BanderaBorrada)
                continue;
            inicio &= MascaraDesplazamiento;
            if (mdb_crack_row(tabla, inicio, largo, campos_.data()) < 0
                || !CamposEnSuFila(campos_, tipos, inicio, largo)) {
                motivo = danada;
                return false;
            }
            if (resultado.valores.size() + ancho > maximoValores) {
                motivo = QStringLiteral("la tabla «%1» da más valores de los que puede tener el fichero")
                             .arg(QString::fromUtf8(tabla->name));
                return false;
            }
            if (columnaFiltro) {
                const auto igual = IgualAEntero(*columna(*columnaFiltro), tipos[*columnaFiltro],
                                                crudo(*columnaFiltro), valorFiltro);
                if (!igual) {
                    motivo = danada;
                    return false;
                }
                if (!*igual)
                    continue;
            }
            for (std::size_t i = 0; i < ancho; ++i) {
                auto valor = LeerCampo(mdb_, *columna(i), tipos[i], crudo(i), tampon_, memos);
                if (!valor) {
                    resultado.valores.resize(resultado.valores.size() - i);
                    motivo = danada;
                    return false;
                }
                resultado.valores.push_back(std::move(*valor));
            }
        }
    }
    // The walk also ends when a page of the table cannot be read: a truncated file.
    if (mdb_map_find_next(mdb_, tabla->usage_map, guint(tabla->map_sz), tabla->cur_phys_pg) > 0) {
        motivo = QStringLiteral("no se pueden leer todas las páginas de «%1»").arg(QString::fromUtf8(tabla->name));
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<LectorCatalogo> AbrirLectorMdb(const QString &ruta, QString &motivo)
{
    // Checked first: libmdb would otherwise look for a missing name along $MDBPATH.
    const QFileInfo info(ruta);
    if (!info.exists()) {
        motivo = QStringLiteral("no existe el fichero «%1»").arg(ruta);
        return nullptr;
    }
    if (!info.isFile()) {
        motivo = QStringLiteral("«%1» no es un fichero").arg(ruta);
        return nullptr;
    }
    const QByteArray nombre = QFile::encodeName(info.absoluteFilePath());
    MdbHandle *mdb = mdb_open(nombre.constData(), MDB_NOFLAGS); // read-only, never MDB_WRITABLE
    if (!mdb) {
        motivo = QStringLiteral("«%1» no es una base de datos de Access legible").arg(ruta);
        return nullptr;
    }
    auto lector = std::make_unique<LectorMdb>(mdb, info.size());
    if (!CatalogoLegible(mdb, info.size()) || !mdb_read_catalog(mdb, MDB_TABLE)) {
        motivo = QStringLiteral("no se puede leer el catálogo de «%1»").arg(ruta);
        return nullptr;
    }
    // Texts are taken as UTF-8; libmdb converts to the character set named by $MDBICONV.
    const char *juego = mdb_target_charset(mdb);
    if (juego && strcasecmp(juego, "UTF-8") != 0 && strcasecmp(juego, "UTF8") != 0) {
        motivo = QStringLiteral("libmdb convierte los textos a %1, no a UTF-8").arg(QString::fromLatin1(juego));
        return nullptr;
    }
    return lector;
}
