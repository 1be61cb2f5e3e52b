#include "EntradasLista.h"

#include "PiezaTexto.h"

#include <algorithm>
#include <iterator>
#include <variant>

namespace {

// The most characters a value's text can take, its separators counted; a text's own
// length; the rare forms with no short bound (dates, decimals) are formed to be measured.
qsizetype CotaValor(const ValorCampo &valor, const SignosRegionales &signos)
{
    // A number's form has one decimal point and at most two minus signs (its exponent's).
    const qsizetype separadores = 3 * (std::max(signos.Decimal().size(), signos.Menos().size()) - 1);
    return std::visit(
        [&](const auto &v) -> qsizetype {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return 0;
            else if constexpr (std::is_same_v<T, QString>)
                return v.size();
            else if constexpr (std::is_same_v<T, bool>)
                return 9; // "Verdadero"
            else if constexpr (std::is_same_v<
                                   T,
                                   std::uint8_t> || std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t>)
                return 11 + separadores;
            else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>)
                return 32 + separadores; // 15 digits, point, signs, "E-308" or "0.000"
            else if constexpr (std::is_same_v<T, ValorCampo::Moneda>)
                return 24 + separadores;
            else
                return valor.Texto(signos).value_or(QString()).size();
        },
        valor.Contenido());
}

QString TextoDe(const ValorCampo &valor, const SignosRegionales &signos)
{
    return valor.Texto(signos).value_or(QString());
}

} // namespace

EntradasLista::EntradasLista(const QStringList &textos)
{
    reserve(textos.size());
    for (const QString &texto : textos)
        Agregar(texto);
}

void EntradasLista::Regional(const QLocale &regional)
{
    signos_ = std::make_shared<const SignosRegionales>(regional);
}

void EntradasLista::reserve(qsizetype n)
{
    formas_.reserve(std::size_t(n));
    primeros_.reserve(std::size_t(n));
    if (!segundos_.empty())
        segundos_.reserve(std::size_t(n));
}

void EntradasLista::Agregar(Forma forma, ValorCampo primero, ValorCampo segundo)
{
    // The first second value gives every entry before it a null one.
    const bool conSegundo = !segundos_.empty() || !std::holds_alternative<std::monostate>(segundo.Contenido());
    if (conSegundo && segundos_.empty()) {
        segundos_.reserve(primeros_.capacity());
        segundos_.resize(primeros_.size());
    }
    formas_.push_back(forma);
    primeros_.push_back(std::move(primero));
    if (conSegundo)
        segundos_.push_back(std::move(segundo));
}

void EntradasLista::Agregar(const QString &texto)
{
    Agregar(Forma::Texto, ValorCampo(ValorCampo::Valor(texto)));
}

void EntradasLista::Agregar(EntradasLista &&otras, qsizetype cuantas)
{
    otras.formas_.resize(std::size_t(cuantas));
    otras.primeros_.resize(std::size_t(cuantas));
    if (!otras.segundos_.empty())
        otras.segundos_.resize(std::size_t(cuantas));
    if (isEmpty()) {
        *this = std::move(otras);
        return;
    }
    // Formed by their own separators: the list's are for its own entries.
    reserve(size() + cuantas);
    for (qsizetype k = 0; k < cuantas; ++k)
        Agregar(otras[k]);
}

const ValorCampo &EntradasLista::Segundo(qsizetype k) const
{
    static const ValorCampo nulo;
    return segundos_.empty() ? nulo : segundos_[std::size_t(k)];
}

QString EntradasLista::operator[](qsizetype k) const
{
    const ValorCampo &primero = primeros_[std::size_t(k)];
    switch (formas_[std::size_t(k)]) {
    case Forma::Texto:
        return std::get<QString>(primero.Contenido());
    case Forma::Nombre:
        return primero.Texto(signos_->Regional()).value_or(QString());
    case Forma::Valor:
        return TextoDe(primero, *signos_);
    case Forma::PrecioYNombre: {
        // One allocation for the whole entry: the checker forms every program's.
        const PiezaTexto precio(primero, *signos_);
        const PiezaTexto nombre(Segundo(k), *signos_);
        constexpr char16_t Separador[] = u" - ";
        constexpr qsizetype LargoSeparador = std::size(Separador) - 1;
        QString texto(precio.Largo() + LargoSeparador + nombre.Largo(), Qt::Uninitialized);
        QChar *p = precio.Escribir(texto.data());
        p = std::copy(Separador, Separador + LargoSeparador, p);
        nombre.Escribir(p);
        return texto;
    }
    }
    return {};
}

QStringList EntradasLista::Textos() const
{
    QStringList textos;
    textos.reserve(size());
    for (qsizetype k = 0; k < size(); ++k)
        textos.append((*this)[k]);
    return textos;
}

void EntradasLista::Formar()
{
    for (qsizetype k = 0; k < size(); ++k)
        if (formas_[std::size_t(k)] != Forma::Texto)
            Poner(k, (*this)[k]);
}

qsizetype EntradasLista::Cota(qsizetype k) const
{
    const ValorCampo &primero = primeros_[std::size_t(k)];
    switch (formas_[std::size_t(k)]) {
    case Forma::Texto:
        return std::get<QString>(primero.Contenido()).size();
    case Forma::Nombre:
    case Forma::Valor:
        return CotaValor(primero, *signos_);
    case Forma::PrecioYNombre:
        return CotaValor(primero, *signos_) + 3 + CotaValor(Segundo(k), *signos_);
    }
    return 0;
}

void EntradasLista::Poner(qsizetype k, const QString &texto)
{
    formas_[std::size_t(k)] = Forma::Texto;
    primeros_[std::size_t(k)] = ValorCampo(ValorCampo::Valor(texto));
    if (!segundos_.empty())
        segundos_[std::size_t(k)] = ValorCampo();
}

void EntradasLista::Insertar(qsizetype k, qsizetype cuantas)
{
    formas_.insert(formas_.begin() + k, std::size_t(cuantas), Forma::Texto);
    primeros_.insert(primeros_.begin() + k, std::size_t(cuantas), ValorCampo(ValorCampo::Valor(QString())));
    if (!segundos_.empty())
        segundos_.insert(segundos_.begin() + k, std::size_t(cuantas), ValorCampo());
}

void EntradasLista::Quitar(qsizetype k, qsizetype cuantas)
{
    if (cuantas == size()) {
        std::vector<Forma>().swap(formas_);
        std::vector<ValorCampo>().swap(primeros_);
        std::vector<ValorCampo>().swap(segundos_);
        return;
    }
    formas_.erase(formas_.begin() + k, formas_.begin() + k + cuantas);
    primeros_.erase(primeros_.begin() + k, primeros_.begin() + k + cuantas);
    if (!segundos_.empty())
        segundos_.erase(segundos_.begin() + k, segundos_.begin() + k + cuantas);
}
