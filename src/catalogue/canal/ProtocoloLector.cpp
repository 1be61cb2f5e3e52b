#include "ProtocoloLector.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>
#include <variant>

namespace ProtocoloLector {

namespace {

// The first byte of every answer, and of every request.
enum : char
{
    MarcaAbierto = 'A',
    MarcaFallo = 'F',
    MarcaResultado = 'R',
    MarcaLote = 'L'
};
enum : char
{
    PideAbrir = 'O',
    PideCerrar = 'C',
    PideConsulta = 'Q',
    PideSiguiente = 'S',
    PideSoltar = 'X'
};
// After MarcaAbierto: which protocol the reader speaks, so that a program at the
// reader's path that is not this build's reader is refused.
constexpr char Firma[] = {'P', 'R', 'L', '1'};

// Whether every unit fits one byte, so that the text goes as Latin-1.
bool EnLatin1(QStringView texto)
{
    return std::all_of(texto.begin(), texto.end(), [](QChar c) { return c.unicode() < 0x100; });
}

// Appends to a frame whose header is patched once the payload is complete. Writes go
// through a cursor into room made ahead, not through QByteArray's append per byte.
class Escritura
{
public:
    explicit Escritura(qsizetype reserva = 64)
    {
        trama_.resize(qsizetype(Cabecera) + reserva);
        inicio_ = trama_.data();
        p_ = inicio_ + Cabecera;
        fin_ = inicio_ + trama_.size();
    }

    void Byte(char b)
    {
        Sitio(1);
        *p_++ = b;
    }

    void Bytes(const void *datos, std::size_t n)
    {
        Sitio(n);
        std::memcpy(p_, datos, n);
        p_ += n;
    }

    template <typename T>
    void Fijo(T valor)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        Bytes(&valor, sizeof valor);
    }

    void Cuenta(std::uint64_t n)
    {
        Sitio(10);
        while (n >= 0x80) {
            *p_++ = char(n | 0x80);
            n >>= 7;
        }
        *p_++ = char(n);
    }

    // Its length in units, doubled, with bit 0 set for UTF-16 units.
    void Texto(const QString &texto)
    {
        const auto n = std::uint64_t(texto.size());
        if (EnLatin1(texto)) {
            Cuenta(n * 2);
            Sitio(std::size_t(n));
            for (const QChar c : texto)
                *p_++ = char(c.unicode());
            return;
        }
        Cuenta(n * 2 + 1);
        Bytes(texto.constData(), std::size_t(n) * 2);
    }

    // The payload's size so far.
    std::size_t Usados() const { return std::size_t(p_ - inicio_) - Cabecera; }

    // Room for a fixed value written later, at Poner.
    std::size_t Hueco(std::size_t n)
    {
        Sitio(n);
        const std::size_t donde = std::size_t(p_ - inicio_);
        p_ += n;
        return donde;
    }
    template <typename T>
    void Poner(std::size_t donde, T valor)
    {
        std::memcpy(inicio_ + donde, &valor, sizeof valor);
    }

    QByteArray Terminar()
    {
        const auto usados = qsizetype(p_ - inicio_);
        trama_.truncate(usados);
        const auto largo = std::uint32_t(usados - qsizetype(Cabecera));
        std::memcpy(trama_.data(), &largo, Cabecera);
        return std::move(trama_);
    }

private:
    // The frame's bytes are reached through pointers kept here: QByteArray's own would
    // check at each write whether it is shared.
    void Sitio(std::size_t n)
    {
        if (std::size_t(fin_ - p_) >= n)
            return;
        const auto usados = qsizetype(p_ - inicio_);
        trama_.resize(std::max(trama_.size() * 2, usados + qsizetype(n)));
        inicio_ = trama_.data();
        p_ = inicio_ + usados;
        fin_ = inicio_ + trama_.size();
    }

    QByteArray trama_;
    char *inicio_;
    char *p_;
    char *fin_;
};

// Reads a payload; any read past its end marks it bad and yields zeros from then on.
class Lectura
{
public:
    explicit Lectura(QByteArrayView carga) : p_(carga.data()), fin_(carga.data() + carga.size()) {}

    bool Bien() const { return bien_; }
    bool Completa() const { return bien_ && p_ == fin_; }
    std::size_t Quedan() const { return std::size_t(fin_ - p_); }

    const char *Tomar(std::size_t n)
    {
        if (!bien_ || Quedan() < n) {
            bien_ = false;
            return nullptr;
        }
        const char *inicio = p_;
        p_ += n;
        return inicio;
    }

    char Byte()
    {
        const char *b = Tomar(1);
        return b ? *b : 0;
    }

    template <typename T>
    T Fijo()
    {
        T valor{};
        if (const char *b = Tomar(sizeof valor))
            std::memcpy(&valor, b, sizeof valor);
        return valor;
    }

    std::uint64_t Cuenta()
    {
        // Most counts (a row's place in a small table, a text's length) take one byte.
        if (bien_ && p_ != fin_ && !(static_cast<unsigned char>(*p_) & 0x80))
            return static_cast<unsigned char>(*p_++);
        std::uint64_t n = 0;
        for (int desplazamiento = 0; desplazamiento < 64; desplazamiento += 7) {
            const auto b = static_cast<unsigned char>(Byte());
            if (!bien_)
                return 0;
            n |= std::uint64_t(b & 0x7f) << desplazamiento;
            if (!(b & 0x80))
                return n;
        }
        bien_ = false;
        return 0;
    }

    // Longer than `maximo` units, it marks the payload bad.
    QString Texto(qsizetype maximo = std::numeric_limits<qsizetype>::max())
    {
        std::size_t n = 0;
        bool ancho = false;
        const char *datos = DatosTexto(n, ancho);
        if (datos && n > std::size_t(maximo)) {
            bien_ = false;
            datos = nullptr;
        }
        if (!datos)
            return QString();
        if (!ancho)
            return QString::fromLatin1(datos, qsizetype(n));
        QString texto(qsizetype(n), Qt::Uninitialized);
        std::memcpy(texto.data(), datos, n * 2); // the payload's bytes need not be aligned
        return texto;
    }

private:
    // A text's `n` units and whether they are UTF-16 (Latin-1 bytes otherwise); nothing,
    // and the payload bad, when they are not all there.
    const char *DatosTexto(std::size_t &n, bool &ancho)
    {
        const std::uint64_t cabecera = Cuenta();
        const std::uint64_t unidades = cabecera / 2;
        ancho = cabecera & 1;
        if (!bien_ || unidades > Quedan() / (ancho ? 2 : 1)) {
            bien_ = false;
            return nullptr;
        }
        n = std::size_t(unidades);
        return Tomar(n * (ancho ? 2 : 1));
    }

    const char *p_;
    const char *fin_;
    bool bien_ = true;
};

// A value's first byte is the index of its alternative in ValorCampo::Valor.
template <std::size_t Indice>
using Alternativa = std::variant_alternative_t<Indice, ValorCampo::Valor>;
constexpr std::size_t Alternativas = std::variant_size_v<ValorCampo::Valor>;
static_assert(std::is_same_v<Alternativa<10>, QString> && Alternativas == 11);

void EscribirValor(Escritura &e, const ValorCampo &valor)
{
    const ValorCampo::Valor &v = valor.Contenido();
    e.Byte(char(v.index()));
    std::visit(
        [&](const auto &x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
            } else if constexpr (std::is_same_v<T, QString>) {
                e.Texto(x);
            } else if constexpr (std::is_same_v<T, ValorCampo::Moneda>) {
                e.Fijo(x.diezmilesimas);
            } else if constexpr (std::is_same_v<T, ValorCampo::Decimal>) {
                e.Fijo(x.alto);
                e.Fijo(x.bajo);
                e.Byte(char(x.negativo));
                e.Byte(char(x.escala));
            } else if constexpr (std::is_same_v<T, ValorCampo::FechaHora>) {
                e.Fijo(x.dias); // the bits of the double, NaNs included
            } else if constexpr (std::is_same_v<T, bool>) {
                e.Byte(char(x));
            } else {
                e.Fijo(x);
            }
        },
        v);
}

// Decodes one value into its place at the end of `valores`.
bool LeerValor(Lectura &l, std::vector<ValorCampo> &valores)
{
    const auto poner = [&]<std::size_t Indice>(std::integral_constant<std::size_t, Indice>, auto &&valor) {
        valores.emplace_back(std::in_place_index<Indice>, std::forward<decltype(valor)>(valor));
        return l.Bien();
    };
    using std::integral_constant;
    switch (static_cast<unsigned char>(l.Byte())) {
    case 0:
        valores.emplace_back();
        return l.Bien();
    case 1: {
        const auto b = static_cast<unsigned char>(l.Byte());
        return b <= 1 && poner(integral_constant<std::size_t, 1>(), b == 1);
    }
    case 2:
        return poner(integral_constant<std::size_t, 2>(), static_cast<std::uint8_t>(l.Byte()));
    case 3:
        return poner(integral_constant<std::size_t, 3>(), l.Fijo<std::int16_t>());
    case 4:
        return poner(integral_constant<std::size_t, 4>(), l.Fijo<std::int32_t>());
    case 5:
        return poner(integral_constant<std::size_t, 5>(), l.Fijo<float>());
    case 6:
        return poner(integral_constant<std::size_t, 6>(), l.Fijo<double>());
    case 7:
        return poner(integral_constant<std::size_t, 7>(), ValorCampo::Moneda{l.Fijo<std::int64_t>()});
    case 8: {
        ValorCampo::Decimal d;
        d.alto = l.Fijo<std::uint64_t>();
        d.bajo = l.Fijo<std::uint64_t>();
        const auto negativo = static_cast<unsigned char>(l.Byte());
        d.escala = static_cast<std::uint8_t>(l.Byte());
        d.negativo = negativo == 1;
        return negativo <= 1 && poner(integral_constant<std::size_t, 8>(), d);
    }
    case 9:
        return poner(integral_constant<std::size_t, 9>(), ValorCampo::FechaHora{l.Fijo<double>()});
    case 10:
        return poner(integral_constant<std::size_t, 10>(), l.Texto(MaximoTextoCatalogo));
    default:
        return false;
    }
}

// A row's stored place, or nothing where it is none.
std::optional<std::uint32_t> LeerPosicion(Lectura &l)
{
    const std::uint64_t posicion = l.Cuenta();
    if (!l.Bien() || posicion == 0 || posicion > UINT32_MAX)
        return std::nullopt;
    return std::uint32_t(posicion);
}

} // namespace

std::uint32_t LargoCarga(const char *cabecera)
{
    std::uint32_t largo = 0;
    std::memcpy(&largo, cabecera, Cabecera);
    return largo;
}

namespace {

void EscribirConsulta(Escritura &e, const Consulta &consulta)
{
    e.Texto(consulta.tabla);
    e.Byte(char((consulta.filtro ? 1 : 0) | (consulta.orden ? 2 : 0)));
    if (consulta.filtro) {
        e.Texto(consulta.filtro->columna);
        e.Fijo(consulta.filtro->valor);
    }
    if (consulta.orden)
        e.Texto(*consulta.orden);
}

bool LeerConsultaEn(Lectura &l, Consulta &consulta)
{
    consulta.tabla = l.Texto();
    const auto partes = static_cast<unsigned char>(l.Byte());
    if (partes > 3)
        return false;
    if (partes & 1) {
        Consulta::Filtro filtro;
        filtro.columna = l.Texto();
        filtro.valor = l.Fijo<std::int64_t>();
        consulta.filtro = std::move(filtro);
    }
    if (partes & 2)
        consulta.orden = l.Texto();
    return l.Bien();
}

QByteArray TramaCursor(char marca, std::uint32_t cursor)
{
    Escritura e(8);
    e.Byte(marca);
    e.Fijo(cursor);
    return e.Terminar();
}

} // namespace

QByteArray TramaAbrir(const QString &fichero)
{
    Escritura e;
    e.Byte(PideAbrir);
    e.Texto(fichero);
    return e.Terminar();
}

QByteArray TramaCerrar()
{
    Escritura e(1);
    e.Byte(PideCerrar);
    return e.Terminar();
}

QByteArray TramaConsulta(const Consulta &consulta, std::uint32_t cursor)
{
    Escritura e;
    e.Byte(PideConsulta);
    e.Fijo(cursor);
    EscribirConsulta(e, consulta);
    return e.Terminar();
}

QByteArray TramaSiguiente(std::uint32_t cursor)
{
    return TramaCursor(PideSiguiente, cursor);
}

QByteArray TramaSoltar(std::uint32_t cursor)
{
    return TramaCursor(PideSoltar, cursor);
}

std::optional<Peticion> LeerPeticion(QByteArrayView carga)
{
    Lectura l(carga);
    Peticion peticion;
    const char marca = l.Byte();
    switch (marca) {
    case PideAbrir:
        peticion.clase = Peticion::Clase::Abrir;
        peticion.fichero = l.Texto();
        break;
    case PideCerrar:
        peticion.clase = Peticion::Clase::Cerrar;
        break;
    case PideConsulta:
        peticion.clase = Peticion::Clase::Consulta;
        peticion.cursor = l.Fijo<std::uint32_t>();
        if (!LeerConsultaEn(l, peticion.consulta))
            return std::nullopt;
        break;
    case PideSiguiente:
    case PideSoltar:
        peticion.clase = marca == PideSiguiente ? Peticion::Clase::Siguiente : Peticion::Clase::Soltar;
        peticion.cursor = l.Fijo<std::uint32_t>();
        break;
    default:
        return std::nullopt;
    }
    if (!l.Completa())
        return std::nullopt;
    return peticion;
}

std::optional<Consulta> LeerConsulta(QByteArrayView carga)
{
    auto peticion = LeerPeticion(carga);
    if (!peticion || peticion->clase != Peticion::Clase::Consulta)
        return std::nullopt;
    return std::move(peticion->consulta);
}

QByteArray TramaAbierto()
{
    Escritura e;
    e.Byte(MarcaAbierto);
    e.Bytes(Firma, sizeof Firma);
    return e.Terminar();
}

QByteArray TramaFallo(const QString &motivo)
{
    Escritura e;
    e.Byte(MarcaFallo);
    e.Texto(motivo);
    return e.Terminar();
}

namespace {

// A batch: the end flag, the columns in a query's first answer, the row count, each
// row's stored place and its values. As many rows of `lote` from `desde` as a batch
// holds go in; `desde` moves past them.
QByteArray TramaDeFilas(char marca, const std::vector<ColumnaResultado> *columnas, std::size_t ancho,
                        const LoteFilas &lote, std::size_t &desde)
{
    Escritura e(4096);
    e.Byte(marca);
    const std::size_t fin = e.Hueco(1);
    if (columnas) {
        e.Cuenta(columnas->size());
        for (const ColumnaResultado &columna : *columnas) {
            e.Byte(char(columna.tipo));
            e.Texto(columna.nombre);
        }
    }
    const std::size_t cuenta = e.Hueco(sizeof(std::uint32_t));
    const std::size_t hasta = std::min(lote.Filas(), desde + FilasPorLoteDe(ancho));
    std::uint32_t filas = 0;
    for (; desde < hasta && e.Usados() < BytesPorLote; ++desde, ++filas) {
        e.Cuenta(lote.posiciones[desde]);
        for (std::size_t c = 0; c < ancho; ++c)
            EscribirValor(e, lote.valores[desde * ancho + c]);
    }
    e.Poner(cuenta, filas);
    e.Poner(fin, char(lote.fin && desde == lote.Filas()));
    return e.Terminar();
}

} // namespace

QByteArray TramaResultado(const std::vector<ColumnaResultado> &columnas, const LoteFilas &lote, std::size_t &desde)
{
    return TramaDeFilas(MarcaResultado, &columnas, columnas.size(), lote, desde);
}

QByteArray TramaLote(std::size_t ancho, const LoteFilas &lote, std::size_t &desde)
{
    return TramaDeFilas(MarcaLote, nullptr, ancho, lote, desde);
}

std::optional<Respuesta> LeerRespuesta(QByteArrayView carga, std::size_t ancho)
{
    if (carga.size() > qsizetype(MaximoCarga))
        return std::nullopt;
    Lectura l(carga);
    Respuesta respuesta;
    const char marca = l.Byte();
    switch (marca) {
    case MarcaAbierto: {
        const char *firma = l.Tomar(sizeof Firma);
        if (!firma || std::memcmp(firma, Firma, sizeof Firma) != 0)
            return std::nullopt;
        respuesta.clase = Respuesta::Clase::Abierto;
        break;
    }
    case MarcaFallo:
        respuesta.clase = Respuesta::Clase::Fallo;
        respuesta.motivo = l.Texto();
        break;
    case MarcaResultado:
    case MarcaLote: {
        const bool conColumnas = marca == MarcaResultado;
        respuesta.clase = conColumnas ? Respuesta::Clase::Resultado : Respuesta::Clase::Lote;
        const auto fin = static_cast<unsigned char>(l.Byte());
        if (fin > 1)
            return std::nullopt;
        LoteFilas &lote = respuesta.lote;
        lote.fin = fin == 1;
        if (conColumnas) {
            const std::uint64_t columnas = l.Cuenta();
            if (!l.Bien() || columnas > MaximoColumnas)
                return std::nullopt;
            respuesta.columnas.reserve(std::size_t(columnas));
            for (std::uint64_t i = 0; i < columnas && l.Bien(); ++i) {
                const auto tipo = static_cast<unsigned char>(l.Byte());
                if (tipo > static_cast<unsigned char>(TipoColumna::Otro))
                    return std::nullopt;
                QString nombre = l.Texto();
                respuesta.columnas.push_back({std::move(nombre), static_cast<TipoColumna>(tipo)});
            }
            ancho = respuesta.columnas.size();
        }
        // No more rows than the reader was asked for, each taking at least a byte a value:
        // a count past either is garbage, and never reserves memory.
        const auto filas = l.Fijo<std::uint32_t>();
        if (!l.Bien() || filas > FilasPorLoteDe(ancho) || filas * (ancho + 1) > l.Quedan()
            || (filas == 0 && !lote.fin && !conColumnas))
            return std::nullopt;
        lote.posiciones.reserve(filas);
        lote.valores.reserve(std::size_t(filas) * ancho);
        for (std::uint32_t f = 0; f < filas; ++f) {
            const auto posicion = LeerPosicion(l);
            if (!posicion)
                return std::nullopt;
            lote.posiciones.push_back(*posicion);
            for (std::size_t c = 0; c < ancho; ++c)
                if (!LeerValor(l, lote.valores))
                    return std::nullopt;
        }
        break;
    }
    default:
        return std::nullopt;
    }
    if (!l.Completa())
        return std::nullopt;
    return respuesta;
}

} // namespace ProtocoloLector
