#include "CamposMdb.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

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
    case TipoColumna::Byte: return 1;
    case TipoColumna::Integer: return 2;
    case TipoColumna::Long:
    case TipoColumna::Single: return 4;
    case TipoColumna::Currency:
    case TipoColumna::Double:
    case TipoColumna::DateTime: return 8;
    case TipoColumna::Decimal: return 17;
    default: return 0;
    }
}

bool CabeEnPagina(MdbHandle *mdb, const CampoCrudo &campo, TipoColumna tipo)
{
    return campo.inicio >= 0 && campo.largo >= BytesNecesarios(tipo)
           && campo.inicio + campo.largo <= mdb->fmt->pg_size;
}

bool DobleIgualAEntero(double d, std::int64_t n)
{
    // Exact: a double equals an integer only when it is that whole number.
    if (!std::isfinite(d) || d != std::trunc(d) || std::fabs(d) >= 9.2233720368547758e18)
        return false;
    return std::int64_t(d) == n;
}

QString TextoMdb(MdbHandle *mdb, const CampoCrudo &campo, std::string &tampon)
{
    // UCS-2 or Jet 3 code page to UTF-8: at most three bytes out per byte in.
    tampon.resize(std::size_t(campo.largo) * 3 + 8);
    const int n = mdb_unicode2ascii(mdb, reinterpret_cast<const char *>(campo.bytes), std::size_t(campo.largo),
                                    tampon.data(), tampon.size() - 1);
    return QString::fromUtf8(tampon.data(), std::clamp<qsizetype>(n, 0, qsizetype(tampon.size())));
}

QString MemoMdb(MdbHandle *mdb, const CampoCrudo &campo)
{
    // libmdb follows the memo's chain of long-value pages and converts the text.
    char *texto = mdb_col_to_string(mdb, mdb->pg_buf, campo.inicio, MDB_MEMO, campo.largo);
    QString memo = texto ? QString::fromUtf8(texto) : QString();
    g_free(texto);
    return memo;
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
    case MDB_BOOL: return TipoColumna::Boolean;
    case MDB_BYTE: return TipoColumna::Byte;
    case MDB_INT: return TipoColumna::Integer;
    case MDB_LONGINT: return TipoColumna::Long;
    case MDB_MONEY: return TipoColumna::Currency;
    case MDB_FLOAT: return TipoColumna::Single;
    case MDB_DOUBLE: return TipoColumna::Double;
    case MDB_DATETIME: return TipoColumna::DateTime;
    case MDB_TEXT: return TipoColumna::Text;
    case MDB_MEMO: return TipoColumna::Memo;
    case MDB_NUMERIC: return TipoColumna::Decimal;
    default: return TipoColumna::Otro;
    }
}

std::optional<ValorCampo> LeerCampo(MdbHandle *mdb, const MdbColumn &columna, TipoColumna tipo,
                                    const CampoCrudo &campo, std::string &tampon)
{
    // A Boolean lives in the null bitmap: bit set is true, and it is never null.
    if (tipo == TipoColumna::Boolean)
        return ValorCampo(!campo.nulo);
    if (campo.nulo || tipo == TipoColumna::Otro)
        return ValorCampo();
    if (!CabeEnPagina(mdb, campo, tipo))
        return std::nullopt;

    const unsigned char *p = campo.bytes;
    switch (tipo) {
    case TipoColumna::Byte: return ValorCampo(std::uint8_t(p[0]));
    case TipoColumna::Integer: return ValorCampo(std::int16_t(ConSigno(p, 2)));
    case TipoColumna::Long: return ValorCampo(std::int32_t(ConSigno(p, 4)));
    case TipoColumna::Currency: return ValorCampo(ValorCampo::Moneda{ConSigno(p, 8)});
    case TipoColumna::Single: return ValorCampo(Simple(p));
    case TipoColumna::Double: return ValorCampo(Doble(p));
    case TipoColumna::DateTime: return ValorCampo(ValorCampo::FechaHora{Doble(p)});
    case TipoColumna::Decimal: return ValorCampo(LeerDecimal(p, Escala(columna)));
    case TipoColumna::Text: return ValorCampo(TextoMdb(mdb, campo, tampon));
    case TipoColumna::Memo: return ValorCampo(MemoMdb(mdb, campo));
    default: return ValorCampo();
    }
}

std::optional<bool> IgualAEntero(const MdbColumn &columna, TipoColumna tipo,
                                 const CampoCrudo &campo, std::int64_t n)
{
    if (tipo == TipoColumna::Boolean)
        return n == (campo.nulo ? 0 : -1);
    if (campo.nulo)
        return false;
    if (campo.inicio < 0 || campo.largo < BytesNecesarios(tipo))
        return std::nullopt;

    const unsigned char *p = campo.bytes;
    switch (tipo) {
    case TipoColumna::Byte: return n == p[0];
    case TipoColumna::Integer: return n == ConSigno(p, 2);
    case TipoColumna::Long: return n == ConSigno(p, 4);
    case TipoColumna::Currency: {
        std::int64_t escalado = 0;
        return !__builtin_mul_overflow(n, std::int64_t(10000), &escalado) && escalado == ConSigno(p, 8);
    }
    case TipoColumna::Single: return DobleIgualAEntero(Simple(p), n);
    case TipoColumna::Double:
    case TipoColumna::DateTime: return DobleIgualAEntero(Doble(p), n);
    case TipoColumna::Decimal: {
        const ValorCampo::Decimal d = LeerDecimal(p, Escala(columna));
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
    default: return false;
    }
}
