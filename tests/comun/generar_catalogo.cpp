// generar-catalogo ORIGEN DESTINO [--copias N] [--tabla NOMBRE] [--filas-de NOMBRE]
//
// Makes, at test time, a catalogue too big to keep in the repository: a copy of the Jet 4
// file ORIGEN in which table NOMBRE (puestos) holds the rows of the --filas-de table
// (programas), N times over. With the defaults every row of "SELECT * FROM puestos" lacks
// the columns puestos and coeficiente, so the loader leaves out all of them, however many.
//
// It works on the raw 4096-byte pages, without libmdb, and writes as it goes: it holds the
// origin and one copy of the rows' pages, whatever N.
//
// How, in Jet 4 terms:
// - MSysObjects (the table defined on page 2) gives each table's definition page, its Id.
// - The definition page of --tabla is overwritten with a copy of the --filas-de table's
//   definition: same columns, N times its row count, and a usage map of its own. The
//   names and Ids in MSysObjects, and so its indexes, stay as they were; the table's old
//   data pages, listed by no map any more, are never read.
// - The --filas-de table's data pages are appended N times, each copy naming the
//   overwritten definition page as its owner (offset 4), as readers check.
// - The new usage map is of the second kind, a list of bitmap pages of 32736 pages each,
//   kept on a page appended right after the origin's, and its bitmap pages come last.
// The --filas-de table itself keeps its own pages and map: it reads as in ORIGEN.

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QString>
#include <QTextStream>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t TamPagina = 4096;

// Kinds of page, in a page's first byte.
constexpr unsigned char PaginaDatos = 0x01;
constexpr unsigned char PaginaDefinicion = 0x02;
constexpr unsigned char PaginaBits = 0x05;

// A data page: its owner's definition page, its free bytes, its row count and after it
// the rows' offsets, two bytes each.
constexpr std::uint32_t DatosPropietaria = 4;
constexpr std::uint32_t DatosLibres = 2;
constexpr std::uint32_t DatosFilas = 12;
constexpr std::uint32_t DatosDesplazamientos = 14;
constexpr std::uint16_t FilaBorrada = 0x4000;
constexpr std::uint16_t FilaEnOtraPagina = 0x8000;
constexpr std::uint16_t MascaraFila = 0x1fff;

// A table definition page. A usage map is named by a row: row number in the low byte,
// page number in the three above.
constexpr std::uint32_t DefinicionSiguiente = 4; // continued on that page
constexpr std::uint32_t DefinicionFilas = 16;
constexpr std::uint32_t DefinicionColumnas = 45;
constexpr std::uint32_t DefinicionIndices = 47;
constexpr std::uint32_t DefinicionIndicesReales = 51;
constexpr std::uint32_t DefinicionMapaUso = 55;
constexpr std::uint32_t DefinicionMapaLibre = 59;
constexpr std::uint32_t DefinicionInicioColumnas = 63;
constexpr std::uint32_t TamIndiceReal = 12;
constexpr std::uint32_t TamColumna = 25;
constexpr std::uint32_t MaximaPaginaEnFila = 0xffffff;

// One column of a definition.
constexpr std::uint32_t ColumnaTipo = 0;
constexpr std::uint32_t ColumnaNumero = 5;
constexpr std::uint32_t ColumnaIndiceVariable = 7;
constexpr std::uint32_t ColumnaBanderas = 15;
constexpr std::uint32_t ColumnaDesplazamientoFijo = 21;
constexpr std::uint32_t ColumnaLargo = 23;
constexpr unsigned char ColumnaFija = 0x01;
constexpr unsigned char TipoInteger = 3;
constexpr unsigned char TipoLong = 4;

// A map of the second kind: a kind byte, then one bitmap page number per 32736 pages.
constexpr unsigned char MapaDeBits = 0;
constexpr unsigned char MapaDePaginas = 1;
constexpr std::uint32_t PaginasPorBitmap = (TamPagina - 4) * 8;
// Jet gives a map row room for 17 bitmap pages (69 bytes); a longer one only when needed.
constexpr std::uint32_t EntradasMapaJet = 17;

constexpr std::uint32_t CatalogoDelSistema = 2; // MSysObjects' definition page
constexpr std::int64_t TipoTabla = 1;

// Whatever stops the generation: said once, in main.
struct Fallo
{
    QString motivo;
};

[[noreturn]] void Fallar(const QString &motivo)
{
    throw Fallo{motivo};
}

std::uint16_t Leer16(const unsigned char *p)
{
    return std::uint16_t(p[0] | p[1] << 8);
}

std::uint32_t Leer32(const unsigned char *p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

void Poner16(unsigned char *p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void Poner32(unsigned char *p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Jet 4 texts are UTF-16LE, or, after the mark FF FE, one byte a character, where a zero
// byte switches between one and two bytes a character.
QString TextoJet(const unsigned char *p, std::uint32_t largo)
{
    if (largo < 2 || p[0] != 0xff || p[1] != 0xfe) {
        QString texto(qsizetype(largo / 2), Qt::Uninitialized);
        for (std::uint32_t i = 0; i + 1 < largo; i += 2)
            texto[qsizetype(i / 2)] = QChar(Leer16(p + i));
        return texto;
    }
    QString texto;
    bool comprimido = true;
    for (std::uint32_t i = 2; i < largo;) {
        if (p[i] == 0) {
            comprimido = !comprimido;
            ++i;
        } else if (comprimido) {
            texto += QChar(p[i++]);
        } else if (i + 1 < largo) {
            texto += QChar(Leer16(p + i));
            i += 2;
        } else {
            break;
        }
    }
    return texto;
}

// The origin, whole, page by page.
class Fichero
{
public:
    explicit Fichero(QByteArray bytes) : bytes_(std::move(bytes)) {}

    std::uint32_t Paginas() const { return std::uint32_t(bytes_.size() / TamPagina); }

    const unsigned char *Pagina(std::uint32_t numero) const
    {
        if (numero >= Paginas())
            Fallar(QStringLiteral("la página %1 está fuera del fichero").arg(numero));
        return reinterpret_cast<const unsigned char *>(bytes_.constData()) + std::size_t(numero) * TamPagina;
    }

    void Sustituir(std::uint32_t numero, const QByteArray &pagina)
    {
        Pagina(numero); // fails outside the file
        bytes_.replace(qsizetype(numero) * TamPagina, TamPagina, pagina);
    }

    const QByteArray &Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

// A row's bytes on a data page: [inicio, inicio + largo).
struct Fila
{
    const unsigned char *pagina;
    std::uint32_t inicio;
    std::uint32_t largo;
};

std::uint16_t FilasEnPagina(const unsigned char *pagina)
{
    const std::uint16_t filas = Leer16(pagina + DatosFilas);
    if (DatosDesplazamientos + 2u * filas > TamPagina)
        Fallar(QStringLiteral("una página de datos dice tener %1 filas").arg(filas));
    return filas;
}

// As libmdb finds row `numero`: it ends where the row before it starts, the first at the
// page's end. Its offset's flags are given apart.
Fila FilaDePagina(const unsigned char *pagina, std::uint16_t numero, std::uint16_t &banderas)
{
    if (numero >= FilasEnPagina(pagina))
        Fallar(QStringLiteral("una página no tiene la fila %1").arg(numero));
    const unsigned char *desplazamientos = pagina + DatosDesplazamientos;
    const std::uint16_t desplazamiento = Leer16(desplazamientos + std::size_t(2) * numero);
    const std::uint32_t fin =
        numero == 0 ? TamPagina : Leer16(desplazamientos + std::size_t(2) * (numero - 1u)) & MascaraFila;
    const std::uint32_t inicio = desplazamiento & MascaraFila;
    banderas = desplazamiento & ~MascaraFila;
    if (inicio > fin)
        Fallar(QStringLiteral("una fila acaba antes de empezar"));
    return {pagina, inicio, fin - inicio};
}

// The row a definition names for a map: page above, row number in the low byte.
Fila FilaNombrada(const Fichero &fichero, std::uint32_t nombre)
{
    std::uint16_t banderas = 0;
    return FilaDePagina(fichero.Pagina(nombre >> 8), std::uint16_t(nombre & 0xff), banderas);
}

struct Columna
{
    QString nombre;
    unsigned char tipo = 0;
    std::uint16_t numero = 0;
    bool fija = false;
    std::uint16_t indiceVariable = 0;
    std::uint16_t desplazamientoFijo = 0;
    std::uint16_t largo = 0;
    std::uint16_t ordenFija = 0; // among the fixed columns, by number
};

struct Definicion
{
    std::uint32_t pagina = 0;
    std::uint32_t filas = 0;
    std::uint32_t indices = 0;
    std::uint32_t mapaUso = 0;
    std::vector<Columna> columnas;

    const Columna &Buscar(const QString &nombre) const
    {
        for (const Columna &c : columnas)
            if (c.nombre.compare(nombre, Qt::CaseInsensitive) == 0)
                return c;
        Fallar(QStringLiteral("falta la columna «%1»").arg(nombre));
    }
};

// A table's definition, which must fit in its one page.
Definicion LeerDefinicion(const Fichero &fichero, std::uint32_t numero)
{
    const unsigned char *p = fichero.Pagina(numero);
    if (p[0] != PaginaDefinicion)
        Fallar(QStringLiteral("la página %1 no es la definición de una tabla").arg(numero));
    if (Leer32(p + DefinicionSiguiente) != 0)
        Fallar(QStringLiteral("la definición de la página %1 sigue en otra página").arg(numero));
    Definicion d;
    d.pagina = numero;
    d.filas = Leer32(p + DefinicionFilas);
    d.indices = Leer32(p + DefinicionIndices);
    d.mapaUso = Leer32(p + DefinicionMapaUso);
    const std::uint16_t columnas = Leer16(p + DefinicionColumnas);
    std::uint32_t pos = DefinicionInicioColumnas + Leer32(p + DefinicionIndicesReales) * TamIndiceReal;
    auto quedan = [&](std::uint32_t bytes) {
        if (pos > TamPagina || TamPagina - pos < bytes)
            Fallar(QStringLiteral("la definición de la página %1 no cabe en ella").arg(numero));
    };
    for (std::uint16_t i = 0; i < columnas; ++i, pos += TamColumna) {
        quedan(TamColumna);
        const unsigned char *c = p + pos;
        Columna columna;
        columna.tipo = c[ColumnaTipo];
        columna.numero = Leer16(c + ColumnaNumero);
        columna.fija = (c[ColumnaBanderas] & ColumnaFija) != 0;
        columna.indiceVariable = Leer16(c + ColumnaIndiceVariable);
        columna.desplazamientoFijo = Leer16(c + ColumnaDesplazamientoFijo);
        columna.largo = Leer16(c + ColumnaLargo);
        d.columnas.push_back(columna);
    }
    for (Columna &columna : d.columnas) {
        quedan(2);
        const std::uint16_t largo = Leer16(p + pos);
        pos += 2;
        quedan(largo);
        columna.nombre = TextoJet(p + pos, largo);
        pos += largo;
    }
    for (Columna &columna : d.columnas)
        columna.ordenFija = std::uint16_t(std::count_if(d.columnas.begin(), d.columnas.end(), [&](const Columna &o) {
            return o.fija && o.numero < columna.numero;
        }));
    return d;
}

// The pages a usage map lists, ascending, as libmdb walks them.
std::vector<std::uint32_t> PaginasDelMapa(const Fichero &fichero, const Fila &mapa)
{
    const unsigned char *m = mapa.pagina + mapa.inicio;
    std::vector<std::uint32_t> paginas;
    auto bits = [&](const unsigned char *bitmap, std::uint32_t cuantos, std::uint64_t primera) {
        for (std::uint32_t i = 0; i < cuantos; ++i)
            if (bitmap[i / 8] & (1u << (i % 8)))
                paginas.push_back(std::uint32_t(primera + i));
    };
    if (mapa.largo >= 5 && m[0] == MapaDeBits) {
        bits(m + 5, (mapa.largo - 5) * 8, Leer32(m + 1));
    } else if (mapa.largo >= 1 && m[0] == MapaDePaginas) {
        for (std::uint32_t e = 0; e < (mapa.largo - 1) / 4; ++e)
            if (const std::uint32_t bitmap = Leer32(m + 1 + std::size_t(4) * e))
                bits(fichero.Pagina(bitmap) + 4, PaginasPorBitmap, std::uint64_t(e) * PaginasPorBitmap);
    } else {
        Fallar(QStringLiteral("un mapa de uso de un tipo desconocido"));
    }
    return paginas;
}

// The table's data pages in the order they are read: those its map lists that are data
// pages it owns, as libmdb checks.
std::vector<std::uint32_t> PaginasDeDatos(const Fichero &fichero, const Definicion &tabla)
{
    std::vector<std::uint32_t> datos;
    for (const std::uint32_t numero : PaginasDelMapa(fichero, FilaNombrada(fichero, tabla.mapaUso))) {
        const unsigned char *p = fichero.Pagina(numero);
        if (p[0] == PaginaDatos && Leer32(p + DatosPropietaria) == tabla.pagina)
            datos.push_back(numero);
    }
    return datos;
}

// A fixed Integer or Long column's value in a row, as libmdb cracks a Jet 4 row: the
// column count, the fixed columns from byte 2, then, from the row's end, the null mask,
// the variable columns' count and their offsets. Nothing (false) when null or absent.
// Where a row's null bitmap starts, when the column has a value in the row (its bit set):
// the bitmap ends the row, one bit a column, after the variable columns' count.
const unsigned char *BitsNulosConValor(const Fila &fila, const Columna &columna)
{
    const unsigned char *f = fila.pagina + fila.inicio;
    if (fila.largo < 2)
        return nullptr;
    const std::uint32_t bytesNulos = (Leer16(f) + 7u) / 8u;
    if (bytesNulos + 4 > fila.largo || columna.numero / 8u >= bytesNulos)
        return nullptr;
    const unsigned char *nulos = f + fila.largo - bytesNulos;
    return (nulos[columna.numero / 8] & (1u << (columna.numero % 8))) ? nulos : nullptr;
}

bool EnteroDeFila(const Fila &fila, const Columna &columna, std::int64_t &valor)
{
    const unsigned char *f = fila.pagina + fila.inicio;
    const unsigned char *nulos = columna.fija ? BitsNulosConValor(fila, columna) : nullptr;
    if (!nulos)
        return false;
    const std::uint16_t enFila = Leer16(f);
    const std::uint16_t variables = Leer16(nulos - 2);
    if (columna.ordenFija >= enFila - std::min<std::uint16_t>(variables, enFila))
        return false;
    const std::uint32_t inicio = 2u + columna.desplazamientoFijo;
    if (inicio + columna.largo > fila.largo)
        return false;
    if (columna.tipo == TipoInteger && columna.largo == 2)
        valor = std::int16_t(Leer16(f + inicio));
    else if (columna.tipo == TipoLong && columna.largo == 4)
        valor = std::int32_t(Leer32(f + inicio));
    else
        return false;
    return true;
}

// A variable text column's value in a row; nothing (false) when null or absent.
bool TextoDeFila(const Fila &fila, const Columna &columna, QString &valor)
{
    const unsigned char *f = fila.pagina + fila.inicio;
    const unsigned char *nulos = columna.fija ? nullptr : BitsNulosConValor(fila, columna);
    if (!nulos)
        return false;
    const std::uint32_t bytesNulos = std::uint32_t(f + fila.largo - nulos);
    const std::uint16_t variables = Leer16(nulos - 2);
    if (columna.indiceVariable >= variables || bytesNulos + 4 + 2u * variables > fila.largo)
        return false;
    const unsigned char *tabla = nulos - 4; // offset of variable column 0; the next before it
    const std::uint16_t inicio = Leer16(tabla - 2 * std::ptrdiff_t(columna.indiceVariable));
    const std::uint16_t fin = Leer16(tabla - 2 * (std::ptrdiff_t(columna.indiceVariable) + 1));
    if (inicio > fin || fin > fila.largo)
        return false;
    valor = TextoJet(f + inicio, fin - inicio);
    return true;
}

// The definition page of the user table of that name, from its row in MSysObjects.
std::uint32_t PaginaDeTabla(const Fichero &fichero, const QString &nombre)
{
    const Definicion sistema = LeerDefinicion(fichero, CatalogoDelSistema);
    const Columna &id = sistema.Buscar(QStringLiteral("Id"));
    const Columna &columnaNombre = sistema.Buscar(QStringLiteral("Name"));
    const Columna &tipo = sistema.Buscar(QStringLiteral("Type"));
    std::vector<std::uint32_t> halladas;
    for (const std::uint32_t numero : PaginasDeDatos(fichero, sistema)) {
        const unsigned char *p = fichero.Pagina(numero);
        for (std::uint16_t i = 0, filas = FilasEnPagina(p); i < filas; ++i) {
            std::uint16_t banderas = 0;
            const Fila fila = FilaDePagina(p, i, banderas);
            std::int64_t valorTipo = 0, valorId = 0;
            QString valorNombre;
            if (banderas != 0 || !EnteroDeFila(fila, tipo, valorTipo) || valorTipo != TipoTabla
                || !TextoDeFila(fila, columnaNombre, valorNombre) || !EnteroDeFila(fila, id, valorId))
                continue;
            if (valorNombre.compare(nombre, Qt::CaseInsensitive) == 0)
                halladas.push_back(std::uint32_t(valorId) & MaximaPaginaEnFila);
        }
    }
    if (halladas.size() != 1)
        Fallar(halladas.empty() ? QStringLiteral("no existe la tabla «%1»").arg(nombre)
                                : QStringLiteral("hay %1 tablas «%2»").arg(halladas.size()).arg(nombre));
    return halladas.front();
}

QByteArray PaginaVacia()
{
    return QByteArray(TamPagina, '\0');
}

unsigned char *Bytes(QByteArray &pagina)
{
    return reinterpret_cast<unsigned char *>(pagina.data());
}

// A data page owned by no table, holding the two maps of a table, usage map first and
// free-space map second, as Jet keeps them. The free-space map lists no page: no page of
// the table has room for another row.
QByteArray PaginaDeMapas(std::uint32_t entradas, const std::vector<std::uint32_t> &bitmaps, std::uint32_t primerBitmap)
{
    QByteArray pagina = PaginaVacia();
    unsigned char *p = Bytes(pagina);
    const std::uint32_t largoUso = 1 + 4 * entradas;
    const std::uint32_t largoLibre = 1 + 4 + 64; // kind, first page, bitmap: Jet's size
    if (DatosDesplazamientos + 4 + largoLibre + largoUso > TamPagina)
        Fallar(QStringLiteral("el mapa de uso no cabe en una página"));
    const std::uint32_t inicioUso = TamPagina - largoUso;
    const std::uint32_t inicioLibre = inicioUso - largoLibre;
    p[0] = PaginaDatos;
    p[1] = 0x01;
    Poner16(p + DatosLibres, std::uint16_t(inicioLibre - (DatosDesplazamientos + 4)));
    Poner16(p + DatosFilas, 2);
    Poner16(p + DatosDesplazamientos, std::uint16_t(inicioUso));
    Poner16(p + DatosDesplazamientos + 2, std::uint16_t(inicioLibre));
    p[inicioUso] = MapaDePaginas;
    for (std::size_t k = 0; k < bitmaps.size(); ++k)
        Poner32(p + inicioUso + 1 + 4 * (primerBitmap + k), bitmaps[k]);
    p[inicioLibre] = MapaDeBits;
    return pagina;
}

// A bitmap page of a usage map: bit i for page `base` + i, set for pages [desde, hasta].
QByteArray PaginaDeBits(std::uint32_t base, std::uint32_t desde, std::uint32_t hasta)
{
    QByteArray pagina = PaginaVacia();
    unsigned char *p = Bytes(pagina);
    p[0] = PaginaBits;
    p[1] = 0x01;
    for (std::uint32_t n = std::max(base, desde); n <= hasta && n - base < PaginasPorBitmap; ++n)
        p[4 + (n - base) / 8] |= static_cast<unsigned char>(1u << ((n - base) % 8));
    return pagina;
}

void Generar(const QString &rutaOrigen, const QString &rutaDestino, std::uint32_t copias, const QString &tabla,
             const QString &filasDe)
{
    QFile origen(rutaOrigen);
    if (!origen.open(QIODevice::ReadOnly))
        Fallar(QStringLiteral("no se puede leer «%1»: %2").arg(rutaOrigen, origen.errorString()));
    QByteArray bytes = origen.readAll();
    origen.close();
    if (bytes.size() < 3 * qsizetype(TamPagina) || bytes.size() % TamPagina != 0
        || std::memcmp(bytes.constData() + 4, "Standard Jet DB", 16) != 0 || bytes[0x14] != 1)
        Fallar(QStringLiteral("«%1» no es un fichero de Jet 4").arg(rutaOrigen));
    Fichero fichero(std::move(bytes));

    const std::uint32_t paginaTabla = PaginaDeTabla(fichero, tabla);
    if (fichero.Pagina(paginaTabla)[0] != PaginaDefinicion)
        Fallar(QStringLiteral("la página de «%1» no es la definición de una tabla").arg(tabla));
    const Definicion fuente = LeerDefinicion(fichero, PaginaDeTabla(fichero, filasDe));
    // The copies' rows would be in no index of the table.
    if (fuente.indices != 0)
        Fallar(QStringLiteral("la tabla «%1» tiene índices").arg(filasDe));
    const std::vector<std::uint32_t> datos = PaginasDeDatos(fichero, fuente);
    if (datos.empty())
        Fallar(QStringLiteral("la tabla «%1» no tiene páginas de datos").arg(filasDe));
    if (std::uint64_t(fuente.filas) * copias > UINT32_MAX)
        Fallar(QStringLiteral("%1 copias son más filas de las que cuenta una tabla").arg(copias));

    // The pages that follow the origin's: the maps' page, the copies, the bitmap pages.
    const std::uint32_t paginaMapas = fichero.Paginas();
    const std::uint64_t primera = std::uint64_t(paginaMapas) + 1;
    const std::uint64_t ultima = primera + std::uint64_t(copias) * datos.size() - 1;
    if (paginaMapas > MaximaPaginaEnFila || ultima + PaginasPorBitmap > INT32_MAX)
        Fallar(QStringLiteral("%1 copias hacen un fichero demasiado grande").arg(copias));
    const auto primerBitmap = std::uint32_t(primera / PaginasPorBitmap);
    const auto ultimoBitmap = std::uint32_t(ultima / PaginasPorBitmap);
    std::vector<std::uint32_t> bitmaps;
    for (std::uint32_t e = primerBitmap; e <= ultimoBitmap; ++e)
        bitmaps.push_back(std::uint32_t(ultima + 1 + (e - primerBitmap)));

    QByteArray definicion(reinterpret_cast<const char *>(fichero.Pagina(fuente.pagina)), TamPagina);
    Poner32(Bytes(definicion) + DefinicionFilas, fuente.filas * copias);
    Poner32(Bytes(definicion) + DefinicionMapaUso, paginaMapas << 8);
    Poner32(Bytes(definicion) + DefinicionMapaLibre, paginaMapas << 8 | 1);
    fichero.Sustituir(paginaTabla, definicion);

    // One copy of the data pages, owned by the table: written N times.
    QByteArray bloque;
    bloque.reserve(qsizetype(datos.size()) * TamPagina);
    for (const std::uint32_t numero : datos)
        bloque.append(reinterpret_cast<const char *>(fichero.Pagina(numero)), TamPagina);
    for (std::size_t k = 0; k < datos.size(); ++k)
        Poner32(Bytes(bloque) + k * TamPagina + DatosPropietaria, paginaTabla);

    // Written beside the destination and renamed once whole: a failed run leaves nothing.
    QSaveFile destino(rutaDestino);
    if (!destino.open(QIODevice::WriteOnly))
        Fallar(QStringLiteral("no se puede escribir «%1»: %2").arg(rutaDestino, destino.errorString()));
    destino.write(fichero.Bytes());
    destino.write(PaginaDeMapas(std::max<std::uint32_t>(EntradasMapaJet, ultimoBitmap + 1), bitmaps, primerBitmap));
    for (std::uint32_t k = 0; k < copias; ++k)
        destino.write(bloque);
    for (std::uint32_t e = primerBitmap; e <= ultimoBitmap; ++e)
        destino.write(PaginaDeBits(e * PaginasPorBitmap, std::uint32_t(primera), std::uint32_t(ultima)));
    if (!destino.commit())
        Fallar(QStringLiteral("no se puede escribir «%1»: %2").arg(rutaDestino, destino.errorString()));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream errores(stderr);
    QCommandLineParser opciones;
    opciones.setApplicationDescription(
        QStringLiteral("Copia un catálogo de Jet 4 dando a una tabla las filas de otra, N veces."));
    const QCommandLineOption ayuda = opciones.addHelpOption();
    opciones.addPositionalArgument(QStringLiteral("ORIGEN"), QStringLiteral("el catálogo de partida"));
    opciones.addPositionalArgument(QStringLiteral("DESTINO"), QStringLiteral("el catálogo que se escribe"));
    const QCommandLineOption copias(QStringLiteral("copias"), QStringLiteral("veces que se repiten las filas"),
                                    QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption tabla(QStringLiteral("tabla"), QStringLiteral("la tabla cuyas filas se sustituyen"),
                                   QStringLiteral("NOMBRE"), QStringLiteral("puestos"));
    const QCommandLineOption filasDe(QStringLiteral("filas-de"), QStringLiteral("la tabla cuyas filas recibe"),
                                     QStringLiteral("NOMBRE"), QStringLiteral("programas"));
    opciones.addOptions({copias, tabla, filasDe});

    bool numero = false;
    const bool entendida = opciones.parse(app.arguments());
    if (entendida && opciones.isSet(ayuda)) {
        QTextStream(stdout) << opciones.helpText();
        return 0;
    }
    const std::uint32_t veces = opciones.value(copias).toUInt(&numero);
    if (!entendida || opciones.positionalArguments().size() != 2 || !numero || veces == 0) {
        errores << (entendida ? QString() : opciones.errorText() + u'\n') << opciones.helpText();
        return 2;
    }
    try {
        const QStringList rutas = opciones.positionalArguments();
        Generar(rutas[0], rutas[1], veces, opciones.value(tabla), opciones.value(filasDe));
    } catch (const Fallo &fallo) {
        errores << "generar-catalogo: " << fallo.motivo << '\n';
        return 1;
    }
    return 0;
}
