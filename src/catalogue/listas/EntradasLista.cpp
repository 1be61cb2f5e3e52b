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

void EntradasLista::Agregar(Forma forma, ValorCampo primero, ValorCampo segundo)
{
    entradas_.push_back({std::move(primero), std::move(segundo), forma});
}

void EntradasLista::Agregar(const QString &texto)
{
    entradas_.push_back({ValorCampo(ValorCampo::Valor(texto)), {}, Forma::Texto});
}

void EntradasLista::Agregar(EntradasLista &&otras, qsizetype cuantas)
{
    otras.entradas_.resize(std::size_t(cuantas));
    if (isEmpty()) {
        *this = std::move(otras);
        return;
    }
    // Formed by their own separators: the list's are for its own entries.
    reserve(size() + cuantas);
    for (qsizetype k = 0; k < cuantas; ++k)
        Agregar(otras[k]);
}

QString EntradasLista::operator[](qsizetype k) const
{
    const Entrada &e = entradas_[std::size_t(k)];
    switch (e.forma) {
    case Forma::Texto:
        return std::get<QString>(e.primero.Contenido());
    case Forma::Nombre:
        return e.primero.Texto(signos_->Regional()).value_or(QString());
    case Forma::Valor:
        return TextoDe(e.primero, *signos_);
    case Forma::PrecioYNombre: {
        // One allocation for the whole entry: the checker forms every program's.
        const PiezaTexto precio(e.primero, *signos_);
        const PiezaTexto nombre(e.segundo, *signos_);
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
        if (entradas_[std::size_t(k)].forma != Forma::Texto)
            Poner(k, (*this)[k]);
}

qsizetype EntradasLista::Cota(qsizetype k) const
{
    const Entrada &e = entradas_[std::size_t(k)];
    switch (e.forma) {
    case Forma::Texto:
        return std::get<QString>(e.primero.Contenido()).size();
    case Forma::Nombre:
    case Forma::Valor:
        return CotaValor(e.primero, *signos_);
    case Forma::PrecioYNombre:
        return CotaValor(e.primero, *signos_) + 3 + CotaValor(e.segundo, *signos_);
    }
    return 0;
}

void EntradasLista::Poner(qsizetype k, const QString &texto)
{
    entradas_[std::size_t(k)] = {ValorCampo(ValorCampo::Valor(texto)), {}, Forma::Texto};
}

void EntradasLista::Insertar(qsizetype k, qsizetype cuantas)
{
    entradas_.insert(entradas_.begin() + k, std::size_t(cuantas),
                     Entrada{ValorCampo(ValorCampo::Valor(QString())), {}, Forma::Texto});
}

void EntradasLista::Quitar(qsizetype k, qsizetype cuantas)
{
    if (cuantas == size())
        std::vector<Entrada>().swap(entradas_);
    else
        entradas_.erase(entradas_.begin() + k, entradas_.begin() + k + cuantas);
}
