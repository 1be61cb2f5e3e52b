#include "LectorMdb.h"

#include "CamposMdb.h"

#include <QFile>
#include <QFileInfo>

#include <mdbtools.h>

#include <strings.h>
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

// The catalogue is itself a table (MSysObjects, on page 2), which libmdb reads with the
// same unchecked walk: it is checked first.
bool CatalogoLegible(MdbHandle *mdb, qint64 tamFichero)
{
    MdbCatalogEntry sistema{};
    sistema.mdb = mdb;
    sistema.object_type = MDB_TABLE;
    sistema.table_pg = 2;
    const Tabla tabla(mdb_read_table(&sistema));
    return tabla && PaginasEnElFichero(mdb, *tabla, tamFichero);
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
    if (!columnaFiltro)
        resultado.valores.reserve(std::min<std::size_t>(tabla->num_rows, 1'000'000) * ancho);

    const int tamPagina = int(mdb_->fmt->pg_size);
    auto crudo = [&](std::size_t i) {
        const MdbField &f = campos_[i];
        return CampoCrudo{mdb_->pg_buf + f.start, f.start, f.siz, f.is_null != 0};
    };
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
            if (mdb_crack_row(tabla, inicio, largo, campos_.data()) < 0) {
                motivo = danada;
                return false;
            }
            for (const MdbField &f : campos_) {
                if (!f.is_null && (f.start < 0 || f.siz < 0 || f.start + f.siz > tamPagina)) {
                    motivo = danada;
                    return false;
                }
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
                auto valor = LeerCampo(mdb_, *columna(i), tipos[i], crudo(i), tampon_);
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
