#include "CatalogoMdb.h"

#include "BitsMapa.h"
#include "CamposMdb.h"
#include "ErrorSistema.h"
#include "MensajesMdb.h"
#include "RutaBytes.h"

#include <mdbtools.h>

#include <cerrno>
#include <fcntl.h>
#include <iconv.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int BanderaBorrada = 0x4000;
constexpr guint MaximoColumnasJet = 255;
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

// libmdb finds each next page of a table through its usage map; a map of the second
// kind lists pages of bitmaps, and libmdb reads such a page again for every page it
// finds, so a table of thousands of pages read the same few pages thousands of times.
// This finds the same pages reading each bitmap page once; whatever is unusual (a map of
// another kind, a bitmap page outside the file or short) is left to libmdb to answer.
class RecorridoMapa
{
public:
    RecorridoMapa(MdbHandle *mdb, const MdbTableDef &tabla, qint64 tamFichero)
        : mdb_(mdb),
          mapa_(tabla.usage_map),
          tamMapa_(guint(tabla.map_sz)),
          tamFichero_(tamFichero)
    {}

    // As mdb_map_find_next from `desde`.
    gint32 Siguiente(guint32 desde)
    {
        if (mapa_[0] == 0)
            return gint32(SiguienteEnBits(desde));
        if (mapa_[0] != 1)
            return gint32(mdb_map_find_next(mdb_, mapa_, tamMapa_, desde));
        const auto tamPagina = guint32(mdb_->fmt->pg_size);
        const guint32 bits = (tamPagina - 4) * 8;
        const guint32 paginasMapa = (tamMapa_ - 1) / 4;
        guint32 bit = (desde + 1) % bits;
        for (guint32 indice = (desde + 1) / bits; indice < paginasMapa; ++indice, bit = 0) {
            const unsigned char *p = mapa_ + std::size_t(indice) * 4 + 1;
            const guint32 numero = guint32(p[0]) | guint32(p[1]) << 8 | guint32(p[2]) << 16 | guint32(p[3]) << 24;
            if (numero == 0)
                continue;
            const unsigned char *bitmap = PaginaDeBits(numero, tamPagina);
            if (!bitmap)
                return gint32(mdb_map_find_next(mdb_, mapa_, tamMapa_, desde));
            const guint32 i = PrimerBit(bitmap + 4, bit, bits);
            if (i < bits)
                return gint32(indice * bits + i);
        }
        return 0;
    }

    // The next walk reads its bitmap pages afresh.
    void Olvidar() { leidas_.clear(); }

private:
    // A map of the first kind is one bitmap of pages from a first page on.
    guint32 SiguienteEnBits(guint32 desde) const
    {
        if (tamMapa_ <= 4)
            return 0;
        const unsigned char *p = mapa_ + 1;
        const guint32 primera = guint32(p[0]) | guint32(p[1]) << 8 | guint32(p[2]) << 16 | guint32(p[3]) << 24;
        const guint32 bits = (tamMapa_ - 5) * 8;
        const guint32 i = PrimerBit(mapa_ + 5, desde >= primera ? desde - primera + 1 : 0, bits);
        return i < bits ? primera + i : 0;
    }

    const unsigned char *PaginaDeBits(guint32 numero, guint32 tamPagina)
    {
        for (const auto &[n, bytes] : leidas_)
            if (n == numero)
                return bytes.data();
        if ((qint64(numero) + 1) * tamPagina > tamFichero_)
            return nullptr;
        // Through libmdb's own stream, a file's or an image's in memory; libmdb seeks
        // before each of its reads, so the stream's place is free to move.
        std::vector<unsigned char> bytes(tamPagina);
        if (fseeko(mdb_->f->stream, off_t(numero) * tamPagina, SEEK_SET) != 0
            || std::fread(bytes.data(), 1, tamPagina, mdb_->f->stream) != tamPagina)
            return nullptr;
        leidas_.emplace_back(numero, std::move(bytes));
        return leidas_.back().second.data();
    }

    MdbHandle *mdb_;
    unsigned char *mapa_;
    guint tamMapa_;
    qint64 tamFichero_;
    std::vector<std::pair<guint32, std::vector<unsigned char>>> leidas_; // a map has few
};

// libmdb ends a table's walk quietly at a page it cannot read, as if the table ended
// there: every page the map lists must lie inside the file.
bool PaginasEnElFichero(MdbHandle *mdb, MdbTableDef &tabla, qint64 tamFichero)
{
    if (!MapaDeUsoValido(tabla))
        return false;
    const qint64 tamPagina = mdb->fmt->pg_size;
    RecorridoMapa mapa(mdb, tabla, tamFichero);
    qint64 pagina = 0;
    for (;;) {
        const auto siguiente = qint64(mapa.Siguiente(guint32(pagina)));
        if (siguiente == 0)
            return true;
        if (siguiente < 0 || siguiente <= pagina || (siguiente + 1) * tamPagina > tamFichero)
            return false; // an unknown or unreadable map, or a page past the end
        pagina = siguiente;
    }
}

// In a sound row every value read lies inside the row, and the values together take no
// more than the row: a damaged offset table could otherwise point many columns at the
// same bytes, or past the row, and a small file would yield a huge result. The columns
// `acotadas` are checked.
bool CamposEnSuFila(const std::vector<MdbField> &campos, const std::vector<std::size_t> &acotadas, int inicio,
                    std::size_t largo)
{
    const std::int64_t fin = std::int64_t(inicio) + std::int64_t(largo);
    std::int64_t total = 0;
    for (const std::size_t i : acotadas) {
        const MdbField &f = campos[i];
        if (f.is_null)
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

// How a walk treats what it meets besides the rows of a query.
struct ModoRecorrido
{
    std::vector<bool> leidas;          // the columns decoded; the others give null
    std::vector<bool> acotadas;        // the columns checked to lie in their row
    bool saltarIlegibles = false;      // a row libmdb cannot crack is passed over
    std::optional<std::size_t> filtro; // only the rows where this column equals valorFiltro
    std::int64_t valorFiltro = 0;
};

// The one checked walk of a table's rows, the file's own catalogue included: in page
// order, as libmdb's own fetch walks them, but with no columns bound: the fields' bytes
// are read here, each checked to lie in its row. The filter is tested on its raw field
// before any other column of the row is decoded, and the walk goes no further than the
// rows asked for.
class CursorMdb final : public CursorCatalogo
{
public:
    CursorMdb(MdbHandle *mdb, qint64 tamFichero, Tabla tabla, std::vector<ColumnaResultado> columnas,
              std::vector<TipoColumna> tipos, ModoRecorrido modo)
        : mdb_(mdb),
          tamFichero_(tamFichero),
          tabla_(std::move(tabla)),
          columnas_(std::move(columnas)),
          tipos_(std::move(tipos)),
          modo_(std::move(modo)),
          lectura_{{tamFichero, tamFichero}, {}},
          mapa_(mdb, *tabla_, tamFichero),
          maximoValores_(MaximoValores(tamFichero))
    {
        // What each row needs of its columns, found once for the query.
        for (std::size_t i = 0; i < tipos_.size(); ++i) {
            const auto *columna = static_cast<const MdbColumn *>(g_ptr_array_index(tabla_->columns, guint(i)));
            columnasMdb_.push_back(ColumnaDe(*columna, tipos_[i], modo_.leidas[i]));
            if (modo_.acotadas[i])
                acotadas_.push_back(i);
        }
    }

    const std::vector<ColumnaResultado> &Columnas() const override { return columnas_; }
    bool Abierto() const override { return true; }
    Esperado<void> Leer(std::size_t filas, LoteFilas &lote) override;
    // Appends rows to `lote`, as Leer does in place of what it held.
    Esperado<void> Anadir(std::size_t filas, LoteFilas &lote);

private:
    Esperado<void> AnadirFilas(std::size_t filas, LoteFilas &lote);
    Esperado<void> Fallar(const QString &texto)
    {
        fallo_ = texto;
        return Fallo{texto};
    }
    QString Nombre() const { return QString::fromUtf8(tabla_->name); }
    bool SiguientePagina();

    MdbHandle *mdb_;
    qint64 tamFichero_; // read-only: it cannot change under us through this handle
    Tabla tabla_;
    std::vector<ColumnaResultado> columnas_;
    std::vector<TipoColumna> tipos_;
    ModoRecorrido modo_;
    LecturaCampos lectura_;
    RecorridoMapa mapa_;
    std::size_t maximoValores_;
    std::vector<ColumnaMdb> columnasMdb_;
    std::vector<std::size_t> acotadas_; // the columns checked to lie in their row
    std::vector<MdbField> campos_;      // reused from row to row
    std::size_t dados_ = 0;             // values given so far, across every call
    std::uint32_t almacenadas_ = 0;     // rows of the table met so far, given or filtered out
    bool empezado_ = false;
    bool enPagina_ = false; // a data page is being walked: filasPagina_ slots, fila_ next
    bool terminado_ = false;
    int filasPagina_ = 0;
    int fila_ = 0;
    QString fallo_; // set once the file failed
};

// The next data page of the table into libmdb's page buffer, as mdb_read_next_dpg, with
// the map walked by RecorridoMapa. A step off the common path (an unusual map, a page
// that cannot be read or belongs to another table) is left to libmdb, which takes the
// same step again from the same page, with its own messages.
bool CursorMdb::SiguientePagina()
{
    MdbTableDef *tabla = tabla_.get();
    const gint32 siguiente = mapa_.Siguiente(tabla->cur_phys_pg);
    if (siguiente == 0 || (siguiente > 0 && guint32(siguiente) == tabla->cur_phys_pg))
        return false;
    if (siguiente < 0)
        return mdb_read_next_dpg(tabla) != 0;
    if (!mdb_read_pg(mdb_, gulong(siguiente))) {
        // libmdb takes a page it failed to read for the one in its buffer: it must try
        // again, as it would have the first time.
        mdb_->cur_pg = 0;
        return mdb_read_next_dpg(tabla) != 0;
    }
    if (mdb_->pg_buf[0] != MDB_PAGE_DATA
        || static_cast<unsigned long>(mdb_get_int32(mdb_->pg_buf, 4))
               != static_cast<unsigned long>(tabla->entry->table_pg))
        return mdb_read_next_dpg(tabla) != 0;
    tabla->cur_phys_pg = guint32(siguiente);
    return true;
}

Esperado<void> CursorMdb::Leer(std::size_t filas, LoteFilas &lote)
{
    lote.Vaciar();
    return Anadir(filas, lote);
}

Esperado<void> CursorMdb::Anadir(std::size_t filas, LoteFilas &lote)
{
    if (!fallo_.isEmpty())
        return Fallo{fallo_};
    MensajesMdb mensajes;
    if (auto leido = AnadirFilas(filas, lote); leido)
        return leido;
    fallo_ = mensajes.Con(fallo_);
    return Fallo{fallo_};
}

Esperado<void> CursorMdb::AnadirFilas(std::size_t filas, LoteFilas &lote)
{
    std::vector<ValorCampo> &valores = lote.valores;
    const std::size_t ancho = tipos_.size();
    if (terminado_ || ancho == 0) {
        terminado_ = lote.fin = true;
        return {};
    }
    lote.fin = false;
    mapa_.Olvidar(); // the file is read afresh at each call, as libmdb's walk would
    if (!empezado_) {
        empezado_ = true;
        campos_.assign(ancho, MdbField{});
        mdb_rewind_table(tabla_.get());
    } else if (enPagina_) {
        // Another query may have used libmdb's page buffer since the last call.
        mdb_read_pg(mdb_, tabla_->cur_phys_pg);
    }
    // Room for what is asked, within the table's row count, which is not trusted further
    // than the file: filling a vector that grows as it goes costs a page fault per page.
    const std::size_t esperadas =
        std::min<std::size_t>({filas, std::size_t(tabla_->num_rows), std::size_t(tamFichero_) / 64 / ancho});
    valores.reserve(valores.size() + esperadas * ancho);
    lote.posiciones.reserve(lote.posiciones.size() + esperadas);

    auto danada = [&] {
        return QStringLiteral("la tabla «%1» tiene filas dañadas (página %2)")
            .arg(Nombre(), QString::number(tabla_->cur_phys_pg));
    };

    for (std::size_t dadas = 0; dadas < filas;) {
        if (!enPagina_) {
            if (!SiguientePagina()) {
                // The walk also ends when a page of the table cannot be read: a truncated file.
                if (mapa_.Siguiente(tabla_->cur_phys_pg) > 0)
                    return Fallar(QStringLiteral("no se pueden leer todas las páginas de «%1» (página %2)")
                                      .arg(Nombre(), QString::number(mapa_.Siguiente(tabla_->cur_phys_pg))));
                terminado_ = lote.fin = true;
                return {};
            }
            enPagina_ = true;
            filasPagina_ = mdb_get_int16(mdb_->pg_buf, mdb_->fmt->row_count_offset);
            fila_ = 0;
        }
        if (fila_ >= filasPagina_) {
            enPagina_ = false;
            continue;
        }
        const int fila = fila_++;
        int inicio = 0;
        size_t largo = 0;
        if (mdb_find_row(mdb_, fila, &inicio, &largo) == -1 || largo == 0)
            continue; // no row in this slot, as libmdb's fetch does
        if (inicio & BanderaBorrada)
            continue;
        inicio &= MascaraDesplazamiento;
        if (mdb_crack_row(tabla_.get(), inicio, largo, campos_.data()) < 0) {
            if (modo_.saltarIlegibles)
                continue;
            return Fallar(danada());
        }
        if (!CamposEnSuFila(campos_, acotadas_, inicio, largo))
            return Fallar(danada());
        ++almacenadas_;
        if (dados_ + ancho > maximoValores_)
            return Fallar(
                QStringLiteral("la tabla «%1» da más valores de los que puede tener el fichero").arg(Nombre()));
        if (const auto filtro = modo_.filtro) {
            const ColumnaMdb &columna = columnasMdb_[*filtro];
            const auto igual =
                IgualAEntero(columna, CrudoDe(mdb_->pg_buf, columna, campos_[*filtro]), modo_.valorFiltro);
            if (!igual)
                return Fallar(danada());
            if (!*igual)
                continue;
        }
        if (!AnadirFila(mdb_, columnasMdb_, campos_, lectura_, valores))
            return Fallar(danada());
        for (std::size_t c = valores.size() - ancho; c < valores.size(); ++c)
            if (const auto *texto = std::get_if<QString>(&valores[c].Contenido());
                texto && texto->size() > MaximoTextoCatalogo)
                return Fallar(QStringLiteral("la tabla «%1» tiene un texto de %2 caracteres; una columna de texto de "
                                             "Jet admite %3")
                                  .arg(Nombre(), QString::number(texto->size()), QString::number(MaximoTextoCatalogo)));
        lote.posiciones.push_back(almacenadas_);
        dados_ += ancho;
        ++dadas;
    }
    return {};
}

// An ordered query needs every row before the first: they are read whole, their order
// found, and each batch gathered in that order as it is given.
class CursorOrdenado final : public CursorCatalogo
{
public:
    CursorOrdenado(std::vector<ColumnaResultado> columnas, LoteFilas filas, std::vector<std::size_t> orden)
        : columnas_(std::move(columnas)),
          filas_(std::move(filas)),
          orden_(std::move(orden))
    {}

    const std::vector<ColumnaResultado> &Columnas() const override { return columnas_; }
    bool Abierto() const override { return true; }

    Esperado<void> Leer(std::size_t filas, LoteFilas &lote) override
    {
        lote.Vaciar();
        const std::size_t ancho = columnas_.size();
        const std::size_t n = std::min(filas, orden_.size() - siguiente_);
        lote.valores.reserve(n * ancho);
        lote.posiciones.reserve(n);
        for (std::size_t k = siguiente_; k < siguiente_ + n; ++k) {
            const auto valores = filas_.valores.begin() + std::ptrdiff_t(orden_[k] * ancho);
            lote.valores.insert(lote.valores.end(), std::make_move_iterator(valores),
                                std::make_move_iterator(valores + std::ptrdiff_t(ancho)));
            lote.posiciones.push_back(filas_.posiciones[orden_[k]]);
        }
        siguiente_ += n;
        lote.fin = siguiente_ == orden_.size();
        return {};
    }

private:
    std::vector<ColumnaResultado> columnas_;
    LoteFilas filas_;                // every row, as stored; a row given is left empty
    std::vector<std::size_t> orden_; // the rows' places in that order
    std::size_t siguiente_ = 0;      // the next row to give
};

// The columns of a table as libmdb read them, checked: nothing when the definition is
// unreadable or does not hold together.
std::optional<std::vector<ColumnaResultado>> ColumnasDe(MdbHandle *mdb, MdbTableDef &tabla, qint64 tamFichero)
{
    if (!PaginasEnElFichero(mdb, tabla, tamFichero) || !mdb_read_columns(&tabla) || tabla.num_cols > MDB_MAX_COLS
        || !tabla.columns || tabla.columns->len != tabla.num_cols)
        return std::nullopt;
    std::vector<ColumnaResultado> columnas;
    for (guint i = 0; i < tabla.num_cols; ++i) {
        const auto *columna = static_cast<const MdbColumn *>(g_ptr_array_index(tabla.columns, i));
        columnas.push_back({QString::fromUtf8(columna->name), TipoDeColumna(columna->col_type)});
    }
    return columnas;
}

std::vector<TipoColumna> TiposDe(const std::vector<ColumnaResultado> &columnas)
{
    std::vector<TipoColumna> tipos;
    tipos.reserve(columnas.size());
    for (const ColumnaResultado &columna : columnas)
        tipos.push_back(columna.tipo);
    return tipos;
}

// The file's tables, as mdb_read_catalog finds them, into libmdb's catalogue. The
// catalogue is itself a table (MSysObjects, on page 2). libmdb's own reading of it also
// parses every object's properties, trusting their lengths and page chains; nothing here
// uses properties, so only the four columns that place a table are read, through the
// same checked walk as any query. As libmdb does, a row that cannot be cracked is
// skipped, and a null counts as 0 or as an empty name.
bool LeerCatalogo(MdbHandle *mdb, qint64 tamFichero)
{
    MdbCatalogEntry sistema{};
    sistema.mdb = mdb;
    sistema.object_type = MDB_TABLE;
    sistema.table_pg = 2;
    Tabla tabla(mdb_read_table(&sistema));
    const auto columnas = tabla ? ColumnasDe(mdb, *tabla, tamFichero) : std::nullopt;
    if (!columnas)
        return false;
    const auto id = BuscarColumna(*columnas, QStringLiteral("Id"));
    const auto nombre = BuscarColumna(*columnas, QStringLiteral("Name"));
    const auto tipo = BuscarColumna(*columnas, QStringLiteral("Type"));
    const auto banderas = BuscarColumna(*columnas, QStringLiteral("Flags"));
    if (!id || !nombre || !tipo)
        return false;
    // The four are checked to lie in their row whatever their stored type says: a
    // damaged definition must not let a damaged row through.
    ModoRecorrido modo;
    modo.leidas.assign(columnas->size(), false);
    for (const auto &c : {id, nombre, tipo, banderas})
        if (c)
            modo.leidas[*c] = true;
    modo.acotadas = modo.leidas;
    modo.saltarIlegibles = true;
    CursorMdb cursor(mdb, tamFichero, std::move(tabla), *columnas, TiposDe(*columnas), std::move(modo));
    LoteFilas filas;
    if (!cursor.Leer(std::numeric_limits<std::size_t>::max(), filas))
        return false; // a field outside its row, or bytes unfit for its type

    struct Objeto
    {
        std::int64_t id = 0, tipo = 0, banderas = 0;
        QString nombre;
    };
    std::vector<Objeto> objetos;
    static const QLocale sinUso = QLocale::c(); // whole numbers and names only
    const std::size_t ancho = columnas->size();
    for (std::size_t fila = 0; fila < filas.Filas(); ++fila) {
        auto valor = [&](std::optional<std::size_t> c) { return c ? filas.valores[fila * ancho + *c] : ValorCampo(); };
        // The columns are whole numbers of 32 bits; a damaged file may give anything.
        auto entero = [&](std::optional<std::size_t> c) {
            const auto numero = valor(c).Numero(sinUso);
            return numero && std::fabs(*numero) < 0x1p62 ? std::int64_t(*numero) : 0;
        };
        Objeto objeto{entero(id), entero(tipo), entero(banderas), valor(nombre).Texto(sinUso).value_or(QString())};
        if (objeto.tipo == MDB_TABLE)
            objetos.push_back(std::move(objeto));
    }

    mdb_free_catalog(mdb);
    mdb->catalog = g_ptr_array_new();
    mdb->num_catalog = 0;
    for (const Objeto &objeto : objetos) {
        auto *entrada = static_cast<MdbCatalogEntry *>(g_malloc0(sizeof(MdbCatalogEntry)));
        entrada->mdb = mdb;
        // Within libmdb's room for a name, cut where a character starts.
        const QByteArray texto = objeto.nombre.toUtf8();
        qsizetype largo = std::min<qsizetype>(texto.size(), MDB_MAX_OBJ_NAME);
        while (largo > 0 && largo < texto.size() && (static_cast<unsigned char>(texto[largo]) & 0xC0) == 0x80)
            --largo;
        std::memcpy(entrada->object_name, texto.constData(), std::size_t(largo));
        entrada->object_type = int(objeto.tipo & 0x7F);
        entrada->table_pg = static_cast<unsigned long>(objeto.id & 0x00FFFFFF);
        entrada->flags = int(objeto.banderas);
        g_ptr_array_add(mdb->catalog, entrada);
        ++mdb->num_catalog;
    }
    return true;
}

class CatalogoMdb final : public CatalogoAbierto
{
public:
    CatalogoMdb(MdbHandle *mdb, qint64 tamFichero) : mdb_(mdb), tamFichero_(tamFichero) {}
    ~CatalogoMdb() override { mdb_close(mdb_); }
    CatalogoMdb(const CatalogoMdb &) = delete;
    CatalogoMdb &operator=(const CatalogoMdb &) = delete;

    bool Abierto() const override { return true; }
    Esperado<std::unique_ptr<CursorCatalogo>> Abrir(const Consulta &consulta) override;

private:
    MdbCatalogEntry *BuscarTabla(const QString &nombre) const;
    Esperado<std::unique_ptr<CursorCatalogo>> AbrirConsulta(const Consulta &consulta);

    MdbHandle *mdb_;
    qint64 tamFichero_; // read-only: it cannot change under us through this handle
};

MdbCatalogEntry *CatalogoMdb::BuscarTabla(const QString &nombre) const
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

Esperado<std::unique_ptr<CursorCatalogo>> CatalogoMdb::Abrir(const Consulta &consulta)
{
    MensajesMdb mensajes;
    auto cursor = AbrirConsulta(consulta);
    if (!cursor)
        return Fallo{mensajes.Con(cursor.Motivo())};
    return cursor;
}

Esperado<std::unique_ptr<CursorCatalogo>> CatalogoMdb::AbrirConsulta(const Consulta &consulta)
{
    // libmdb skips reading a page it believes in its buffer, even one it failed to read
    // for an earlier query.
    mdb_->cur_pg = 0;
    MdbCatalogEntry *entrada = BuscarTabla(consulta.tabla);
    if (!entrada)
        return Fallo{QStringLiteral("no existe la tabla «%1»").arg(consulta.tabla)};
    Tabla tabla(mdb_read_table(entrada));
    // No answer could carry more columns than Jet makes.
    if (tabla && tabla->num_cols > MaximoColumnasJet)
        return Fallo{QStringLiteral("la tabla «%1» dice tener %2 columnas; Jet admite %3")
                         .arg(consulta.tabla, QString::number(tabla->num_cols), QString::number(MaximoColumnasJet))};
    const auto columnas = tabla ? ColumnasDe(mdb_, *tabla, tamFichero_) : std::nullopt;
    if (!columnas)
        return Fallo{QStringLiteral("no se puede leer la definición de la tabla «%1» (página %2)")
                         .arg(consulta.tabla, QString::number(entrada->table_pg))};
    // Jet makes no table without a column: a damaged definition, which no answer of rows
    // could carry.
    if (columnas->empty())
        return Fallo{QStringLiteral("la tabla «%1» no tiene columnas").arg(consulta.tabla)};
    Resultado resultado;
    resultado.columnas = *columnas;
    std::vector<TipoColumna> tipos = TiposDe(*columnas);

    std::optional<std::size_t> columnaFiltro;
    if (consulta.filtro) {
        columnaFiltro = resultado.Columna(consulta.filtro->columna);
        if (!columnaFiltro)
            return Fallo{
                QStringLiteral("no existe la columna «%1» en «%2»").arg(consulta.filtro->columna, consulta.tabla)};
        // As Jet's type check: a number cannot be compared with a text column.
        const TipoColumna tipo = tipos[*columnaFiltro];
        if (EsColumnaDeTexto(tipo) || tipo == TipoColumna::Otro)
            return Fallo{QStringLiteral("la columna «%1» no es numérica").arg(consulta.filtro->columna)};
    }
    std::optional<std::size_t> columnaOrden;
    if (consulta.orden) {
        columnaOrden = resultado.Columna(*consulta.orden);
        if (!columnaOrden)
            return Fallo{QStringLiteral("no existe la columna «%1» en «%2»").arg(*consulta.orden, consulta.tabla)};
    }

    ModoRecorrido modo;
    modo.leidas.assign(tipos.size(), true);
    for (const TipoColumna tipo : tipos)
        modo.acotadas.push_back(SeLeenSusBytes(tipo));
    modo.filtro = columnaFiltro;
    modo.valorFiltro = consulta.filtro ? consulta.filtro->valor : 0;
    auto cursor = std::make_unique<CursorMdb>(mdb_, tamFichero_, std::move(tabla), resultado.columnas, std::move(tipos),
                                              std::move(modo));
    if (!columnaOrden)
        return std::unique_ptr<CursorCatalogo>(std::move(cursor));
    LoteFilas leidas;
    if (auto leido = cursor->Leer(std::numeric_limits<std::size_t>::max(), leidas); !leido)
        return Fallo{leido.Motivo()};
    std::vector<std::size_t> orden = OrdenDeFilas(leidas.valores, resultado.columnas.size(), *columnaOrden);
    return std::unique_ptr<CursorCatalogo>(
        std::make_unique<CursorOrdenado>(std::move(resultado.columnas), std::move(leidas), std::move(orden)));
}

} // namespace

namespace {

// The rest of an opening, whether libmdb opened a path or an image: the catalogue read,
// and the texts' character set checked.
Esperado<std::unique_ptr<CatalogoAbierto>> Completar(MdbHandle *mdb, qint64 tamFichero, const QString &ruta,
                                                     MensajesMdb &mensajes)
{
    auto lector = std::make_unique<CatalogoMdb>(mdb, tamFichero);
    if (!LeerCatalogo(mdb, tamFichero))
        return Fallo{mensajes.Con(
            QStringLiteral("«%1» está dañado: no se puede leer su lista de tablas (MSysObjects, página 2)").arg(ruta))};
    // Texts are taken as UTF-8; libmdb converts to the character set named by $MDBICONV.
    const char *juego = mdb_target_charset(mdb);
    if (juego && strcasecmp(juego, "UTF-8") != 0 && strcasecmp(juego, "UTF8") != 0)
        return Fallo{QStringLiteral("libmdb convierte los textos a %1, no a UTF-8").arg(QString::fromLatin1(juego))};
    return std::unique_ptr<CatalogoAbierto>(std::move(lector));
}

// The first bytes of every Access file: a page header, then the engine's name; libmdb
// itself asks only for the header's first byte and a version it knows.
constexpr qsizetype LargoCabecera = 0x18; // through the format's version
constexpr qsizetype PosicionVersion = 0x14;
bool EsDeAccess(const QByteArray &cabecera)
{
    return cabecera.size() >= LargoCabecera && cabecera.startsWith(QByteArrayView("\x00\x01\x00\x00", 4))
           && (cabecera.mid(4, 15) == "Standard Jet DB" || cabecera.mid(4, 15) == "Standard ACE DB");
}

// The versions of the format libmdb reads: Jet 3, Jet 4 and the later Access ones.
bool VersionQueLeeLibmdb(std::uint32_t version)
{
    switch (version) {
    case MDB_VER_JET3:
    case MDB_VER_JET4:
    case MDB_VER_ACCDB_2007:
    case MDB_VER_ACCDB_2010:
    case MDB_VER_ACCDB_2013:
    case MDB_VER_ACCDB_2016:
    case MDB_VER_ACCDB_2019:
        return true;
    default:
        return false;
    }
}

// Why the file at that path cannot be read before libmdb is asked, or nothing: a missing
// file, one that may not be read, a folder, an empty file. `estado` gets what stat says,
// `cabecera` the file's first bytes.
std::optional<QString> MotivoAntesDeAbrir(const QString &ruta, const QByteArray &nombre, struct stat &estado,
                                          QByteArray &cabecera)
{
    if (nombre.isEmpty() || stat(nombre.constData(), &estado) != 0)
        return MotivoFicheroInaccesible(ruta, nombre.isEmpty() ? ENOENT : errno, true);
    if (!S_ISREG(estado.st_mode))
        return MotivoNoEsFichero(ruta, S_ISDIR(estado.st_mode));
    const int fd = open(nombre.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return MotivoFicheroInaccesible(ruta, errno, false);
    cabecera = QByteArray(LargoCabecera, '\0');
    const ssize_t leidos = pread(fd, cabecera.data(), std::size_t(cabecera.size()), 0);
    const int error = errno;
    close(fd);
    if (leidos < 0)
        return QStringLiteral("no se puede leer «%1»: %2").arg(ruta, TextoErrorSistema(error));
    cabecera.truncate(qsizetype(leidos));
    if (estado.st_size == 0)
        return MotivoFicheroVacio(ruta);
    return std::nullopt;
}

// Why libmdb did not open a file it was given, from the file's first bytes.
QString MotivoSinAbrir(const QString &ruta, const QByteArray &cabecera)
{
    if (!EsDeAccess(cabecera))
        return QStringLiteral("«%1» no es un fichero de Access").arg(ruta);
    const auto *p = reinterpret_cast<const unsigned char *>(cabecera.constData()) + PosicionVersion;
    const std::uint32_t version =
        p[0] | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
    if (!VersionQueLeeLibmdb(version))
        return QStringLiteral("«%1» es de una versión de Access que libmdb no lee (versión %2 del formato)")
            .arg(ruta, QString::number(version));
    return QStringLiteral("«%1» está dañado: libmdb no lo abre").arg(ruta);
}

} // namespace

Esperado<std::unique_ptr<CatalogoAbierto>> AbrirCatalogoMdb(const QString &ruta)
{
    // Checked first: libmdb would otherwise look for a missing name along $MDBPATH; and
    // given as a whole path, so that a file gone in between is not looked for there
    // either. (Plain system calls: the reader is a fresh process, and QFileInfo's first
    // use in one costs more than the rest of opening a small catalogue.)
    QByteArray nombre = BytesDeRuta(ruta);
    if (!nombre.isEmpty() && !nombre.startsWith('/')) {
        char actual[PATH_MAX];
        if (getcwd(actual, sizeof actual))
            nombre = QByteArray(actual) + '/' + nombre;
    }
    struct stat estado
    {};
    QByteArray cabecera;
    if (const auto motivo = MotivoAntesDeAbrir(ruta, nombre, estado, cabecera))
        return Fallo{*motivo};
    MensajesMdb mensajes;
    MdbHandle *mdb = mdb_open(nombre.constData(), MDB_NOFLAGS); // read-only, never MDB_WRITABLE
    if (!mdb)
        return Fallo{mensajes.Con(MotivoSinAbrir(ruta, cabecera))};
    return Completar(mdb, estado.st_size, ruta, mensajes);
}

Esperado<std::unique_ptr<CatalogoAbierto>> AbrirImagenMdb(QByteArrayView imagen, const QString &ruta)
{
    if (imagen.isEmpty())
        return Fallo{MotivoFicheroVacio(ruta)};
    // Read-only (MDB_NOFLAGS): libmdb reads the image through a stream opened "r", which
    // never writes to it.
    MensajesMdb mensajes;
    MdbHandle *mdb = mdb_open_buffer(const_cast<char *>(imagen.data()), std::size_t(imagen.size()), MDB_NOFLAGS);
    if (!mdb)
        return Fallo{
            mensajes.Con(MotivoSinAbrir(ruta, imagen.first(std::min(imagen.size(), LargoCabecera)).toByteArray()))};
    return Completar(mdb, imagen.size(), ruta, mensajes);
}

// Kept where a leak check sees them held: a name of the library's own, which no
// optimisation removes.
std::array<iconv_t, 4> ConversionesAbiertas;

void PrepararConversionesMdb()
{
    // Opened once and never closed, so that glibc keeps their modules loaded: libmdb's own
    // iconv_open then finds them without opening a file. Jet 4 stores UCS-2; Jet 3 the
    // code page libmdb is told (MDB_JET3_CHARSET, which the window sets), CP1252 otherwise.
    const char *jet3 = getenv("MDB_JET3_CHARSET");
    if (!jet3 || !*jet3)
        jet3 = "CP1252";
    ConversionesAbiertas = {iconv_open("UCS-2LE", "UTF-8"), iconv_open("UTF-8", "UCS-2LE"), iconv_open(jet3, "UTF-8"),
                            iconv_open("UTF-8", jet3)};
}
