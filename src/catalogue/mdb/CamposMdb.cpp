#include "CamposMdb.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <variant>

namespace {

__extension__ typedef unsigned __int128 Entero128;

// Little-endian, as every Jet version stores numbers.
std::uint64_t SinSigno(const unsigned char *p, int bytes)
{
    std::uint64_t valor = 0;
    for (int i = bytes - 1; i >= 0; --i)
        valor = (valor << 8) | p[i];
    return valor;
}

std::int64_t ConSigno(const unsigned char *p, int bytes)
{
    const std::uint64_t valor = SinSigno(p, bytes);
    const int desplazamiento = 64 - 8 * bytes;
    return std::int64_t(valor << desplazamiento) >> desplazamiento;
}

double Doble(const unsigned char *p)
{
    const std::uint64_t bits = SinSigno(p, 8);
    double valor;
    std::memcpy(&valor, &bits, sizeof valor);
    return valor;
}

float Simple(const unsigned char *p)
{
    const auto bits = std::uint32_t(SinSigno(p, 4));
    float valor;
    std::memcpy(&valor, &bits, sizeof valor);
    return valor;
}

// Numeric: a sign byte (0x80 = negative), then four 32-bit little-endian words, the most
// significant first.
ValorCampo::Decimal LeerDecimal(const unsigned char *p, int escala)
{
    ValorCampo::Decimal d;
    d.negativo = (p[0] & 0x80) != 0;
    d.alto = (SinSigno(p + 1, 4) << 32) | SinSigno(p + 5, 4);
    d.bajo = (SinSigno(p + 9, 4) << 32) | SinSigno(p + 13, 4);
    d.escala = std::uint8_t(std::clamp(escala, 0, 28));
    return d;
}

// Bytes a non-null value of the type needs; text, memo and others take what they have.
int BytesNecesarios(TipoColumna tipo)
{
    switch (tipo) {
    case TipoColumna::Byte:
        return 1;
    case TipoColumna::Integer:
        return 2;
    case TipoColumna::Long:
    case TipoColumna::Single:
        return 4;
    case TipoColumna::Currency:
    case TipoColumna::Double:
    case TipoColumna::DateTime:
        return 8;
    case TipoColumna::Decimal:
        return 17;
    default:
        return 0;
    }
}

bool CabeEnPagina(MdbHandle *mdb, const CampoCrudo &campo, int necesarios)
{
    return campo.bytes && campo.inicio >= 0 && campo.largo >= necesarios
           && campo.inicio + campo.largo <= int(mdb->fmt->pg_size);
}

bool DobleIgualAEntero(double d, std::int64_t n)
{
    // Exact: a double equals an integer only when it is that whole number.
    if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) >= 9.2233720368547758e18)
        return false;
    return std::int64_t(d) == n;
}

QString Convertir(MdbHandle *mdb, const char *bytes, std::size_t largo, std::size_t maximo, std::string &tampon)
{
    tampon.resize(maximo + 1);
    const int n = mdb_unicode2ascii(mdb, bytes, largo, tampon.data(), maximo);
    return QString::fromUtf8(tampon.data(), std::clamp<qsizetype>(n, 0, qsizetype(maximo)));
}

// A Jet 4 text straight from its stored UCS-2, expanded from the compressed form as
// libmdb expands it (after 0xff 0xfe, single bytes stand for units below 0x100 and each
// zero byte switches between single bytes and whole units). Nothing when libmdb's
// conversion could give anything else: an odd byte left over, a surrogate (iconv
// makes it '?'), or a character a decoder might drop or refuse (U+FEFF, U+FFFE, U+FFFF).
std::optional<QString> TextoUcs2(const unsigned char *p, std::size_t n)
{
    auto valida = [](char16_t c) { return (c < 0xd800 || c > 0xdfff) && c != 0xfeff && c < 0xfffe; };
    QString texto;
    if (n >= 2 && p[0] == 0xff && p[1] == 0xfe) {
        // Most texts are compressed whole: no zero byte, every byte a unit.
        if (!std::memchr(p + 2, 0, n - 2))
            return QString::fromLatin1(reinterpret_cast<const char *>(p + 2), qsizetype(n - 2));
        texto.reserve(qsizetype(n - 2));
        bool comprimido = true;
        for (std::size_t i = 2; i < n;) {
            if (p[i] == 0) {
                comprimido = !comprimido;
                ++i;
            } else if (comprimido) {
                texto.append(QChar(p[i++]));
            } else if (n - i >= 2) {
                const char16_t c = char16_t(p[i] | (p[i + 1] << 8));
                if (!valida(c))
                    return std::nullopt;
                texto.append(QChar(c));
                i += 2;
            } else {
                return std::nullopt;
            }
        }
        return texto;
    }
    if (n % 2 != 0)
        return std::nullopt;
    texto.reserve(qsizetype(n / 2));
    for (std::size_t i = 0; i < n; i += 2) {
        const char16_t c = char16_t(p[i] | (p[i + 1] << 8));
        if (!valida(c))
            return std::nullopt;
        texto.append(QChar(c));
    }
    return texto;
}

QString TextoMdb(MdbHandle *mdb, const CampoCrudo &campo, LecturaCampos &lectura)
{
    // Most texts: no conversion to UTF-8 and back. libmdb's output is UTF-8 (checked at
    // the opening), so the characters are the same.
    if (IS_JET4(mdb)) {
        if (auto texto = TextoUcs2(campo.bytes, std::size_t(campo.largo)))
            return std::move(*texto);
    }
    // UCS-2 or Jet 3 code page to UTF-8: at most three bytes out per byte in.
    return Convertir(mdb, reinterpret_cast<const char *>(campo.bytes), std::size_t(campo.largo),
                     std::size_t(campo.largo) * 3 + 8, lectura.tampon);
}

constexpr std::uint32_t LargoEnLinea = 0x80000000;
constexpr std::uint32_t LargoUnaPagina = 0x40000000;
constexpr std::uint32_t LargoBanderas = 0xff000000;

// The row `pagFila` (page << 8 | row) of a long-value page, read into libmdb's second
// page buffer so that the data page stays in place; nothing when it is not in the file.
std::optional<std::pair<const char *, std::size_t>> FilaLarga(MdbHandle *mdb, std::uint32_t pagFila,
                                                              std::int64_t tamFichero)
{
    const std::int64_t pagina = pagFila >> 8;
    if (pagina == 0 || (pagina + 1) * std::int64_t(mdb->fmt->pg_size) > tamFichero)
        return std::nullopt;
    void *pagina_buf = nullptr;
    int inicio = 0;
    std::size_t largo = 0;
    if (mdb_find_pg_row(mdb, int(pagFila), &pagina_buf, &inicio, &largo) != 0 || !pagina_buf || inicio < 0
        || std::size_t(inicio) + largo > std::size_t(mdb->fmt->pg_size))
        return std::nullopt;
    return std::pair{static_cast<const char *>(pagina_buf) + inicio, largo};
}

std::optional<QString> MemoMdb(MdbHandle *mdb, const CampoCrudo &campo, std::string &tampon, MemosConsulta &memos)
{
    const auto bytes = BytesLargos(mdb, campo, memos);
    if (!bytes)
        return std::nullopt;
    // libmdb gives no more than its bind size of text, and so does this.
    const std::size_t maximo = mdb->bind_size > 0 ? mdb->bind_size - 1 : 0;
    return Convertir(mdb, bytes->data(), bytes->size(), maximo, tampon);
}

// libmdb 1.0.0 reads a column's precision into col_scale and its scale into col_prec.
// A scale never exceeds the precision, so the smaller of the two is the scale whichever
// way round a libmdb version fills them.
int Escala(const MdbColumn &columna)
{
    return std::min(columna.col_prec, columna.col_scale);
}

} // namespace

TipoColumna TipoDeColumna(int tipoMdb)
{
    switch (tipoMdb) {
    case MDB_BOOL:
        return TipoColumna::Boolean;
    case MDB_BYTE:
        return TipoColumna::Byte;
    case MDB_INT:
        return TipoColumna::Integer;
    case MDB_LONGINT:
        return TipoColumna::Long;
    case MDB_MONEY:
        return TipoColumna::Currency;
    case MDB_FLOAT:
        return TipoColumna::Single;
    case MDB_DOUBLE:
        return TipoColumna::Double;
    case MDB_DATETIME:
        return TipoColumna::DateTime;
    case MDB_TEXT:
        return TipoColumna::Text;
    case MDB_MEMO:
        return TipoColumna::Memo;
    case MDB_NUMERIC:
        return TipoColumna::Decimal;
    default:
        return TipoColumna::Otro;
    }
}

std::optional<std::string> BytesLargos(MdbHandle *mdb, const CampoCrudo &campo, MemosConsulta &memos)
{
    if (!campo.bytes || campo.largo < MDB_MEMO_OVERHEAD)
        return std::string(); // as libmdb: an empty value
    const auto cabecera = std::uint32_t(SinSigno(campo.bytes, 4));
    const auto pagFila = std::uint32_t(SinSigno(campo.bytes + 4, 4));
    auto tomar = [&](std::size_t n) {
        if (std::int64_t(n) > memos.restante)
            return false;
        memos.restante -= std::int64_t(n);
        return true;
    };

    if (cabecera & LargoEnLinea)
        return std::string(reinterpret_cast<const char *>(campo.bytes) + MDB_MEMO_OVERHEAD,
                           std::size_t(campo.largo - MDB_MEMO_OVERHEAD));
    if (cabecera & LargoUnaPagina) {
        const auto fila = FilaLarga(mdb, pagFila, memos.tamFichero);
        if (!fila)
            return std::nullopt;
        if (!tomar(fila->second))
            return std::nullopt;
        return std::string(fila->first, fila->second);
    }
    if (cabecera & LargoBanderas)
        return std::string(); // as libmdb: flags it does not know give an empty value

    const std::int64_t largo = cabecera; // a memo's length; libmdb stops a memo there
    std::string bytes;
    std::uint32_t siguiente = pagFila;
    // Each link is a distinct row of a page of the file: more links than that is a loop.
    const std::int64_t maximoEnlaces = memos.tamFichero / std::int64_t(mdb->fmt->pg_size) * 256;
    for (std::int64_t enlaces = 0; siguiente != 0; ++enlaces) {
        if (enlaces >= maximoEnlaces)
            return std::nullopt;
        const auto fila = FilaLarga(mdb, siguiente, memos.tamFichero);
        if (!fila)
            return std::nullopt; // a memo cut short is a damaged row
        // As libmdb: a row too short for its link ends the value, and so do bytes past
        // the memo's length.
        if (fila->second < 4)
            break;
        const std::size_t n = fila->second - 4;
        if (std::int64_t(bytes.size() + n) > largo)
            break;
        if (!tomar(n))
            return std::nullopt;
        siguiente = std::uint32_t(SinSigno(reinterpret_cast<const unsigned char *>(fila->first), 4));
        bytes.append(fila->first + 4, n);
    }
    return bytes;
}

namespace {

bool AnadirCampo(MdbHandle *mdb, const ColumnaMdb &columna, const CampoCrudo &campo, LecturaCampos &lectura,
                 std::vector<ValorCampo> &valores)
{
    const auto poner = [&]<std::size_t Indice, typename T>(std::in_place_index_t<Indice> indice, T &&valor) {
        valores.emplace_back(indice, std::forward<T>(valor));
        return true;
    };
    const TipoColumna tipo = columna.tipo;
    // A Boolean lives in the null bitmap: bit set is true, and it is never null.
    if (tipo == TipoColumna::Boolean)
        return poner(std::in_place_index<1>, !campo.nulo);
    if (campo.nulo || tipo == TipoColumna::Otro) {
        valores.emplace_back();
        return true;
    }
    if (!CabeEnPagina(mdb, campo, columna.necesarios))
        return false;

    const unsigned char *p = campo.bytes;
    switch (tipo) {
    case TipoColumna::Byte:
        return poner(std::in_place_index<2>, std::uint8_t(p[0]));
    case TipoColumna::Integer:
        return poner(std::in_place_index<3>, std::int16_t(ConSigno(p, 2)));
    case TipoColumna::Long:
        return poner(std::in_place_index<4>, std::int32_t(ConSigno(p, 4)));
    case TipoColumna::Single:
        return poner(std::in_place_index<5>, Simple(p));
    case TipoColumna::Double:
        return poner(std::in_place_index<6>, Doble(p));
    case TipoColumna::Currency:
        return poner(std::in_place_index<7>, ValorCampo::Moneda{ConSigno(p, 8)});
    case TipoColumna::Decimal:
        return poner(std::in_place_index<8>, LeerDecimal(p, columna.escala));
    case TipoColumna::DateTime:
        return poner(std::in_place_index<9>, ValorCampo::FechaHora{Doble(p)});
    case TipoColumna::Text:
        return poner(std::in_place_index<10>, TextoMdb(mdb, campo, lectura));
    case TipoColumna::Memo: {
        auto memo = MemoMdb(mdb, campo, lectura.tampon, lectura.memos);
        if (!memo)
            return false;
        return poner(std::in_place_index<10>, std::move(*memo));
    }
    default:
        valores.emplace_back();
        return true;
    }
}

} // namespace

ColumnaMdb ColumnaDe(const MdbColumn &columna, TipoColumna tipo, bool leida)
{
    return {tipo, BytesNecesarios(tipo), Escala(columna), leida, leida && SeLeenSusBytes(tipo)};
}

bool AnadirFila(MdbHandle *mdb, const std::vector<ColumnaMdb> &columnas, const std::vector<MdbField> &campos,
                LecturaCampos &lectura, std::vector<ValorCampo> &valores)
{
    const unsigned char *pagina = mdb->pg_buf;
    for (std::size_t i = 0; i < columnas.size(); ++i) {
        const ColumnaMdb &columna = columnas[i];
        if (!columna.leida) {
            valores.emplace_back();
            continue;
        }
        if (!AnadirCampo(mdb, columna, CrudoDe(pagina, columna, campos[i]), lectura, valores)) {
            valores.resize(valores.size() - i);
            return false;
        }
    }
    return true;
}

std::optional<bool> IgualAEntero(const ColumnaMdb &columna, const CampoCrudo &campo, std::int64_t n)
{
    const TipoColumna tipo = columna.tipo;
    if (tipo == TipoColumna::Boolean)
        return n == (campo.nulo ? 0 : -1);
    if (campo.nulo)
        return false;
    if (!campo.bytes || campo.inicio < 0 || campo.largo < columna.necesarios)
        return std::nullopt;

    const unsigned char *p = campo.bytes;
    switch (tipo) {
    case TipoColumna::Byte:
        return n == p[0];
    case TipoColumna::Integer:
        return n == ConSigno(p, 2);
    case TipoColumna::Long:
        return n == ConSigno(p, 4);
    case TipoColumna::Currency: {
        std::int64_t escalado = 0;
        return !__builtin_mul_overflow(n, std::int64_t(10000), &escalado) && escalado == ConSigno(p, 8);
    }
    case TipoColumna::Single:
        return DobleIgualAEntero(Simple(p), n);
    case TipoColumna::Double:
    case TipoColumna::DateTime:
        return DobleIgualAEntero(Doble(p), n);
    case TipoColumna::Decimal: {
        const ValorCampo::Decimal d = LeerDecimal(p, columna.escala);
        const Entero128 magnitud = (Entero128(d.alto) << 64) | d.bajo;
        Entero128 buscado = n < 0 ? Entero128(0 - std::uint64_t(n)) : Entero128(std::uint64_t(n));
        for (int i = 0; i < d.escala; ++i) {
            if (buscado > std::numeric_limits<Entero128>::max() / 10)
                return false;
            buscado *= 10;
        }
        if (magnitud == 0)
            return n == 0;
        return magnitud == buscado && d.negativo == (n < 0);
    }
    default:
        return false;
    }
}
