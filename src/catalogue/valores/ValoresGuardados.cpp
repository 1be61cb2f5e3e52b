#include "ValoresGuardados.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>
#include <variant>

namespace {

constexpr std::uint8_t IndiceTexto = 10;
// A text with a character past Latin-1, kept as its UTF-16 units.
constexpr std::uint8_t TextoAncho = IndiceTexto + 1;

// The kinds are read back below by their places in the variant.
template <std::size_t Indice, typename T>
constexpr bool En = std::is_same_v<std::variant_alternative_t<Indice, ValorCampo::Valor>, T>;
static_assert(std::variant_size_v<ValorCampo::Valor> == IndiceTexto + 1);
static_assert(En<0, std::monostate> && En<1, bool> && En<2, std::uint8_t> && En<3, std::int16_t>);
static_assert(En<4, std::int32_t> && En<5, float> && En<6, double> && En<7, ValorCampo::Moneda>);
static_assert(En<8, ValorCampo::Decimal> && En<9, ValorCampo::FechaHora> && En<IndiceTexto, QString>);

// A text's place: its block (high 16 bits) and where in it it starts.
constexpr std::size_t BytesBloque = std::size_t(1) << 16;
std::size_t Bloque(std::uint64_t datos)
{
    return std::size_t(datos >> 16) & 0xffffU;
}
std::size_t Desplazamiento(std::uint64_t datos)
{
    return std::size_t(datos & 0xffffU);
}
std::size_t Unidades(std::uint64_t datos)
{
    return std::size_t(datos >> 32);
}

} // namespace

void ValoresGuardados::reserve(std::size_t n)
{
    tipos_.reserve(n);
    datos_.reserve(n);
}

std::uint64_t ValoresGuardados::Guardar(const ValorCampo &valor, std::uint8_t &tipo)
{
    tipo = std::uint8_t(valor.Contenido().index());
    return std::visit(
        [&](const auto &v) -> std::uint64_t {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return 0;
            else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::uint8_t>)
                return v;
            else if constexpr (std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t>)
                return std::uint64_t(std::int64_t(v));
            else if constexpr (std::is_same_v<T, float>)
                return std::bit_cast<std::uint32_t>(v);
            else if constexpr (std::is_same_v<T, double>)
                return std::bit_cast<std::uint64_t>(v);
            else if constexpr (std::is_same_v<T, ValorCampo::Moneda>)
                return std::uint64_t(v.diezmilesimas);
            else if constexpr (std::is_same_v<T, ValorCampo::FechaHora>)
                return std::bit_cast<std::uint64_t>(v.dias);
            else if constexpr (std::is_same_v<T, ValorCampo::Decimal>) {
                decimales_.push_back(v);
                return decimales_.size() - 1;
            } else {
                static_assert(std::is_same_v<T, QString>);
                const auto *u = reinterpret_cast<const char16_t *>(v.utf16());
                const auto n = std::size_t(v.size());
                if (n == 0)
                    return 0;
                // Plain loops: Qt's toLatin1 makes a QByteArray of every text, and says
                // nothing of the characters it could not keep.
                char16_t todas = 0;
                for (std::size_t i = 0; i < n; ++i)
                    todas |= u[i];
                const bool ancho = todas > 0xff;
                std::uint32_t lugar = 0;
                char *destino = Sitio(ancho ? 2 * n : n, lugar);
                if (ancho) {
                    tipo = TextoAncho;
                    std::memcpy(destino, u, 2 * n);
                } else {
                    std::transform(u, u + n, destino, [](char16_t c) { return char(c); });
                }
                return lugar | (std::uint64_t(n) << 32);
            }
        },
        valor.Contenido());
}

char *ValoresGuardados::Sitio(std::size_t bytes, std::uint32_t &lugar)
{
    // A list's texts are bounded far below this (MaximoCaracteresLista).
    if (bloques_.size() > 0xffffU || bytes > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("ValoresGuardados: textos");
    if (bytes > libres_) {
        bloques_.push_back(std::make_unique_for_overwrite<char[]>(std::max(bytes, BytesBloque)));
        libres_ = bytes > BytesBloque ? 0 : BytesBloque;
        lugar = std::uint32_t(bloques_.size() - 1) << 16;
        if (bytes > BytesBloque)
            return bloques_.back().get();
    }
    const std::size_t desde = BytesBloque - libres_;
    libres_ -= bytes;
    lugar = std::uint32_t((bloques_.size() - 1) << 16 | desde);
    return bloques_.back().get() + desde;
}

// An empty text has no place of its own: its bytes are none.
const char *ValoresGuardados::Bytes(std::size_t k) const
{
    return Unidades(datos_[k]) == 0 ? "" : bloques_[Bloque(datos_[k])].get() + Desplazamiento(datos_[k]);
}

void ValoresGuardados::push_back(const ValorCampo &valor)
{
    std::uint8_t tipo = 0;
    const std::uint64_t datos = Guardar(valor, tipo);
    tipos_.push_back(tipo);
    datos_.push_back(datos);
}

void ValoresGuardados::Poner(std::size_t k, const ValorCampo &valor)
{
    datos_[k] = Guardar(valor, tipos_[k]);
}

void ValoresGuardados::Insertar(std::size_t k, std::size_t cuantas, const ValorCampo &valor)
{
    // One value kept once, a text shared by every copy.
    std::uint8_t tipo = 0;
    const std::uint64_t datos = Guardar(valor, tipo);
    tipos_.insert(tipos_.begin() + std::ptrdiff_t(k), cuantas, tipo);
    datos_.insert(datos_.begin() + std::ptrdiff_t(k), cuantas, datos);
}

void ValoresGuardados::Quitar(std::size_t k, std::size_t cuantas)
{
    if (cuantas == size()) {
        *this = ValoresGuardados();
        return;
    }
    // The texts of the values taken out stay where they lie, unused.
    tipos_.erase(tipos_.begin() + std::ptrdiff_t(k), tipos_.begin() + std::ptrdiff_t(k + cuantas));
    datos_.erase(datos_.begin() + std::ptrdiff_t(k), datos_.begin() + std::ptrdiff_t(k + cuantas));
}

void ValoresGuardados::resize(std::size_t cuantas)
{
    tipos_.resize(cuantas, 0);
    datos_.resize(cuantas, 0);
}

void ValoresGuardados::Ordenar(std::vector<std::size_t> orden, std::size_t ancho)
{
    // Where they lie, following each cycle of the order (a copy of the values would be
    // the reader's peak while a full list is sorted); a value is its kind and bits, the
    // texts stay where they are. orden[k] == k marks a row in place.
    std::vector<std::uint8_t> tipos(ancho);
    std::vector<std::uint64_t> datos(ancho);
    const auto mover = [&](std::size_t desde, std::size_t hacia) {
        std::copy_n(tipos_.begin() + std::ptrdiff_t(desde * ancho), ancho,
                    tipos_.begin() + std::ptrdiff_t(hacia * ancho));
        std::copy_n(datos_.begin() + std::ptrdiff_t(desde * ancho), ancho,
                    datos_.begin() + std::ptrdiff_t(hacia * ancho));
    };
    for (std::size_t i = 0; i < orden.size(); ++i) {
        if (orden[i] == i)
            continue;
        std::copy_n(tipos_.begin() + std::ptrdiff_t(i * ancho), ancho, tipos.begin());
        std::copy_n(datos_.begin() + std::ptrdiff_t(i * ancho), ancho, datos.begin());
        std::size_t j = i;
        while (orden[j] != i) {
            const std::size_t k = orden[j];
            mover(k, j);
            orden[j] = j;
            j = k;
        }
        std::copy(tipos.begin(), tipos.end(), tipos_.begin() + std::ptrdiff_t(j * ancho));
        std::copy(datos.begin(), datos.end(), datos_.begin() + std::ptrdiff_t(j * ancho));
        orden[j] = j;
    }
}

bool ValoresGuardados::EsTexto(std::size_t k) const
{
    return tipos_[k] == IndiceTexto || tipos_[k] == TextoAncho;
}

qsizetype ValoresGuardados::LargoTexto(std::size_t k) const
{
    return qsizetype(Unidades(datos_[k]));
}

QString ValoresGuardados::Texto(std::size_t k) const
{
    const char *desde = Bytes(k);
    const auto n = qsizetype(Unidades(datos_[k]));
    if (tipos_[k] == IndiceTexto)
        return QString::fromLatin1(desde, n);
    QString texto(n, Qt::Uninitialized);
    std::memcpy(texto.data(), desde, std::size_t(n) * 2);
    return texto;
}

ValorCampo ValoresGuardados::operator[](std::size_t k) const
{
    const std::uint64_t d = datos_[k];
    switch (tipos_[k]) {
    case 0:
        return {};
    case 1:
        return ValorCampo(std::in_place_index<1>, d != 0);
    case 2:
        return ValorCampo(std::in_place_index<2>, std::uint8_t(d));
    case 3:
        return ValorCampo(std::in_place_index<3>, std::int16_t(std::int64_t(d)));
    case 4:
        return ValorCampo(std::in_place_index<4>, std::int32_t(std::int64_t(d)));
    case 5:
        return ValorCampo(std::in_place_index<5>, std::bit_cast<float>(std::uint32_t(d)));
    case 6:
        return ValorCampo(std::in_place_index<6>, std::bit_cast<double>(d));
    case 7:
        return ValorCampo(std::in_place_index<7>, ValorCampo::Moneda{std::int64_t(d)});
    case 8:
        return ValorCampo(std::in_place_index<8>, decimales_[std::size_t(d)]);
    case 9:
        return ValorCampo(std::in_place_index<9>, ValorCampo::FechaHora{std::bit_cast<double>(d)});
    default:
        return ValorCampo(std::in_place_index<IndiceTexto>, Texto(k));
    }
}
