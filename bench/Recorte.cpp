// precios-bench-recorte ORIGEN DESTINO PORCENTAJE FILAS: a smaller catalogue made from a
// large one, for the bench's cost per row. Every user table keeps the first PORCENTAJE %
// of its data pages (at least one), in the order its usage map lists them; the pages
// after those are taken out of the map, so a reader never reaches them, and the table's
// row count in its definition is set to the rows kept. Nothing else changes: the file
// keeps its length and every other page. FILAS receives "<table> <rows kept>" a line,
// what mdb-export must give back.

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include <mdbtools.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

constexpr int BanderaBorrada = 0x4000;
constexpr int MascaraDesplazamiento = 0x1fff;

std::uint32_t Entero32(const char *p)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
}

std::uint16_t Entero16(const char *p)
{
    const auto *b = reinterpret_cast<const unsigned char *>(p);
    return std::uint16_t(b[0] | b[1] << 8);
}

void Escribir32(char *p, std::uint32_t valor)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((valor >> (8 * i)) & 0xff);
}

// The bytes of a page of the file, or null past its end.
class Paginas
{
public:
    Paginas(QByteArray &bytes, const MdbFormatConstants &formato) : bytes_(bytes), f_(formato) {}

    char *Pagina(std::uint32_t numero)
    {
        const qint64 inicio = qint64(numero) * f_.pg_size;
        return numero == 0 || inicio + f_.pg_size > bytes_.size() ? nullptr : bytes_.data() + inicio;
    }
    int Tamano() const { return int(f_.pg_size); }

    // A row of a page as libmdb's mdb_find_row finds it: its start and length, or false.
    bool Fila(const char *pagina, int fila, int &inicio, int &largo, bool &borrada) const
    {
        const int filas = Entero16(pagina + f_.row_count_offset);
        if (fila < 0 || fila >= filas)
            return false;
        const int palabra = Entero16(pagina + f_.row_count_offset + 2 + 2 * fila);
        const int siguiente = fila == 0 ? f_.pg_size
                                        : Entero16(pagina + f_.row_count_offset + 2 + 2 * (fila - 1)) & MascaraDesplazamiento;
        inicio = palabra & MascaraDesplazamiento;
        largo = siguiente - inicio;
        borrada = (palabra & BanderaBorrada) != 0;
        return largo >= 0 && inicio + largo <= f_.pg_size;
    }

    // Rows a walk of the data page gives: slots that hold a row not deleted.
    int FilasVivas(const char *pagina) const
    {
        int vivas = 0;
        const int filas = Entero16(pagina + f_.row_count_offset);
        for (int fila = 0; fila < filas; ++fila) {
            int inicio = 0, largo = 0;
            bool borrada = false;
            if (Fila(pagina, fila, inicio, largo, borrada) && largo > 0 && !borrada)
                ++vivas;
        }
        return vivas;
    }

private:
    QByteArray &bytes_;
    const MdbFormatConstants &f_;
};

// One bit of a table's usage map: where it lives in the file and the page it stands for.
struct Bit
{
    char *byte;
    unsigned char mascara;
    std::uint32_t pagina;
};

// Every page a usage map lists, in order; both kinds of map: one bitmap after a first
// page (kind 0), or a list of pages that each hold a bitmap (kind 1).
bool PaginasDelMapa(Paginas &paginas, char *mapa, int largo, std::vector<Bit> &bits)
{
    if (largo < 5)
        return false;
    if (mapa[0] == 0) {
        const std::uint32_t primera = Entero32(mapa + 1);
        for (int i = 0; i < (largo - 5) * 8; ++i)
            if (mapa[5 + i / 8] & (1 << (i % 8)))
                bits.push_back({mapa + 5 + i / 8, static_cast<unsigned char>(1 << (i % 8)), primera + std::uint32_t(i)});
        return true;
    }
    if (mapa[0] != 1)
        return false;
    const std::uint32_t porPagina = std::uint32_t(paginas.Tamano() - 4) * 8;
    for (int indice = 0; indice < (largo - 1) / 4; ++indice) {
        const std::uint32_t numero = Entero32(mapa + 1 + 4 * indice);
        if (numero == 0)
            continue;
        char *bitmap = paginas.Pagina(numero);
        if (!bitmap)
            return false;
        for (std::uint32_t i = 0; i < porPagina; ++i)
            if (bitmap[4 + i / 8] & (1 << (i % 8)))
                bits.push_back({bitmap + 4 + i / 8, static_cast<unsigned char>(1 << (i % 8)),
                                std::uint32_t(indice) * porPagina + i});
    }
    return true;
}

int Fallar(const char *texto)
{
    std::fprintf(stderr, "precios-bench-recorte: %s\n", texto);
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    int porcentaje = 0;
    const std::string_view texto = argc == 5 ? argv[3] : "";
    if (argc != 5 || std::from_chars(texto.data(), texto.data() + texto.size(), porcentaje).ec != std::errc{}
        || porcentaje < 1 || porcentaje > 100) {
        std::fprintf(stderr, "Uso: precios-bench-recorte ORIGEN DESTINO PORCENTAJE FILAS\n");
        return 2;
    }
    MdbHandle *mdb = mdb_open(argv[1], MDB_NOFLAGS);
    if (!mdb)
        return Fallar("libmdb no abre el origen");
    QFile origen(QFile::decodeName(argv[1]));
    if (!mdb_read_catalog(mdb, MDB_TABLE) || !origen.open(QIODevice::ReadOnly)) {
        mdb_close(mdb);
        return Fallar("no se lee el catálogo del origen");
    }
    QByteArray bytes = origen.readAll();
    const MdbFormatConstants formato = *mdb->fmt;
    Paginas paginas(bytes, formato);

    QByteArray informe;
    bool bien = true;
    for (guint i = 0; bien && i < mdb->num_catalog; ++i) {
        auto *entrada = static_cast<MdbCatalogEntry *>(g_ptr_array_index(mdb->catalog, i));
        if (!mdb_is_user_table(entrada))
            continue;
        char *definicion = paginas.Pagina(std::uint32_t(entrada->table_pg));
        if (!definicion || definicion[0] != MDB_PAGE_TABLE) {
            bien = false;
            break;
        }
        // The usage map is a row of another page: its row number, then that page's.
        const std::uint32_t puntero = Entero32(definicion + formato.tab_usage_map_offset);
        char *paginaMapa = paginas.Pagina(puntero >> 8);
        int inicio = 0, largo = 0;
        bool borrada = false;
        std::vector<Bit> bits;
        if (!paginaMapa || !paginas.Fila(paginaMapa, int(puntero & 0xff), inicio, largo, borrada)
            || !PaginasDelMapa(paginas, paginaMapa + inicio, largo, bits)) {
            bien = false;
            break;
        }
        // Only data pages of this table count; whatever else the map lists stays.
        std::vector<std::size_t> datos;
        for (std::size_t b = 0; b < bits.size(); ++b) {
            const char *pagina = paginas.Pagina(bits[b].pagina);
            if (pagina && pagina[0] == MDB_PAGE_DATA && Entero32(pagina + 4) == entrada->table_pg)
                datos.push_back(b);
        }
        const auto quedan = std::size_t(std::max<double>(1, std::ceil(double(datos.size()) * porcentaje / 100)));
        long long filas = 0;
        for (std::size_t k = 0; k < datos.size(); ++k) {
            Bit &bit = bits[datos[k]];
            if (k < quedan)
                filas += paginas.FilasVivas(paginas.Pagina(bit.pagina));
            else
                *bit.byte = char(*bit.byte & ~bit.mascara);
        }
        if (quedan < datos.size())
            Escribir32(definicion + formato.tab_num_rows_offset, std::uint32_t(filas));
        informe += QByteArray(entrada->object_name) + ' ' + QByteArray::number(filas) + '\n';
    }
    mdb_close(mdb);
    if (!bien)
        return Fallar("una tabla del origen no tiene un mapa de uso legible");

    QSaveFile destino(QFile::decodeName(argv[2]));
    QSaveFile filas(QFile::decodeName(argv[4]));
    if (!destino.open(QIODevice::WriteOnly) || destino.write(bytes) != bytes.size() || !destino.commit()
        || !filas.open(QIODevice::WriteOnly) || filas.write(informe) != informe.size() || !filas.commit())
        return Fallar("no se puede escribir el destino");
    return 0;
}
