/*
 * Keeps each entry as a form tag with one or two values, and builds its text from them on every
 * read. Tags, first values and, once one is needed, second values are parallel stores that
 * additions, insertions and removals must change together; the number of tags is the size of the
 * list. Formar moves the list to a second state in which ready texts replace the values, so reads
 * and changes branch on that flag. Separators belong to the list, not to the entry, and apply at
 * the moment a text is formed.
 */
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
    // The longest 32-bit integer, -2147483648, takes the 11 characters counted below. With
    // one-character signs the extra term is 0; a two-character minus or decimal sign adds 3 * (2 -
    // 1) = 3.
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

// A kept value's text bound: a text's own length, without forming it.
qsizetype CotaGuardado(const ValoresGuardados &valores, std::size_t k, const SignosRegionales &signos)
{
    return valores.EsTexto(k) ? valores.LargoTexto(k) : CotaValor(valores[k], signos);
}

QString Formada(EntradasLista::Forma forma, const ValorCampo &primero, const ValorCampo &segundo,
                const SignosRegionales &signos)
{
    switch (forma) {
    case EntradasLista::Forma::Texto:
        // Throws unless the value holds a QString, so whatever sets the Texto tag must also store
        // a text, never a null.
        return std::get<QString>(primero.Contenido());
    case EntradasLista::Forma::Nombre:
        return primero.Texto(signos.Regional()).value_or(QString());
    case EntradasLista::Forma::Valor:
        return primero.Texto(signos).value_or(QString());
    case EntradasLista::Forma::PrecioYNombre: {
        // One allocation for the whole entry: the checker forms every program's.
        const PiezaTexto precio(primero, signos);
        const PiezaTexto nombre(segundo, signos);
        constexpr char16_t Separador[] = u" - ";
        constexpr qsizetype LargoSeparador = std::size(Separador) - 1;
        // The characters start uninitialised, so the two pieces must write exactly the lengths
        // they announce: a price of 4 and a name of 5 give 4 + 3 + 5 = 12.
        QString texto(precio.Largo() + LargoSeparador + nombre.Largo(), Qt::Uninitialized);
        QChar *p = precio.Escribir(texto.data());
        p = std::copy(Separador, Separador + LargoSeparador, p);
        nombre.Escribir(p);
        return texto;
    }
    }
    return {};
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
    // Entries still kept as values read with the new separators too, as their text is formed on
    // reading; texts already formed do not change.
    signos_ = std::make_shared<const SignosRegionales>(regional);
}

void EntradasLista::reserve(qsizetype n)
{
    formas_.reserve(std::size_t(n));
    if (formadas_) {
        formados_.reserve(std::size_t(n));
        return;
    }
    primeros_.reserve(std::size_t(n));
    if (!segundos_.empty())
        segundos_.reserve(std::size_t(n));
}

void EntradasLista::Agregar(Forma forma, const ValorCampo &primero, const ValorCampo &segundo)
{
    formas_.push_back(forma);
    if (formadas_) {
        formados_.push_back(Formada(forma, primero, segundo, *signos_));
        return;
    }
    // The first second value gives every entry before it a null one.
    const bool conSegundo = !segundos_.empty() || !segundo.EsNulo();
    // Must run before the first value is pushed: if the third entry is the first with a second
    // value, two nulls go in here and its own makes three, level with primeros_.
    if (conSegundo && segundos_.empty()) {
        segundos_.reserve(formas_.capacity());
        segundos_.resize(primeros_.size());
    }
    primeros_.push_back(primero);
    if (conSegundo)
        segundos_.push_back(segundo);
}

void EntradasLista::Agregar(const QString &texto)
{
    Agregar(Forma::Texto, ValorCampo(ValorCampo::Valor(texto)));
}

void EntradasLista::Agregar(EntradasLista &&otras, qsizetype cuantas)
{
    const auto n = std::size_t(cuantas);
    // `cuantas` must not exceed the size of `otras`, or this would lengthen its stores instead of
    // cutting them.
    otras.formas_.resize(n);
    if (otras.formadas_) {
        otras.formados_.resize(n);
    } else {
        otras.primeros_.resize(n);
        if (!otras.segundos_.empty())
            otras.segundos_.resize(n);
    }
    // The whole object is taken, so its separators and its formed or unformed state replace this
    // list's own.
    if (isEmpty()) {
        *this = std::move(otras);
        return;
    }
    // Formed by their own separators: the list's are for its own entries.
    reserve(size() + cuantas);
    // Each comes in as a Texto entry, so a later change of separators no longer alters it.
    for (qsizetype k = 0; k < cuantas; ++k)
        Agregar(otras[k]);
}

QString EntradasLista::operator[](qsizetype k) const
{
    const auto j = std::size_t(k);
    if (formadas_)
        return formados_[j];
    return Formada(formas_[j], primeros_[j], segundos_.empty() ? ValorCampo() : segundos_[j], *signos_);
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
    if (formadas_)
        return;
    // Built aside while formadas_ is still false, because operator[] forms from the values until
    // then.
    std::vector<QString> formados;
    formados.reserve(formas_.size());
    for (qsizetype k = 0; k < size(); ++k)
        formados.push_back((*this)[k]);
    formados_ = std::move(formados);
    // Only the values are released; formas_ stays, since size() counts it.
    primeros_ = ValoresGuardados();
    segundos_ = ValoresGuardados();
    formadas_ = true;
}

qsizetype EntradasLista::Cota(qsizetype k) const
{
    const auto j = std::size_t(k);
    if (formadas_)
        return formados_[j].size();
    switch (formas_[j]) {
    case Forma::Texto:
    case Forma::Nombre:
    case Forma::Valor:
        return CotaGuardado(primeros_, j, *signos_);
    case Forma::PrecioYNombre:
        // The 3 is the " - " that Formada writes: a Long price and a five-letter name, with
        // one-character signs, give 11 + 3 + 5 = 19.
        return CotaGuardado(primeros_, j, *signos_) + 3
               + (segundos_.empty() ? 0 : CotaGuardado(segundos_, j, *signos_));
    }
    return 0;
}

void EntradasLista::Poner(qsizetype k, const QString &texto)
{
    const auto j = std::size_t(k);
    // The tag changes with the value, or a replaced program entry would still be joined as price
    // and name.
    formas_[j] = Forma::Texto;
    if (formadas_) {
        formados_[j] = texto;
        return;
    }
    primeros_.Poner(j, ValorCampo(ValorCampo::Valor(texto)));
    if (!segundos_.empty())
        segundos_.Poner(j, ValorCampo());
}

void EntradasLista::Insertar(qsizetype k, qsizetype cuantas)
{
    const auto j = std::size_t(k), n = std::size_t(cuantas);
    formas_.insert(formas_.begin() + k, n, Forma::Texto);
    if (formadas_) {
        formados_.insert(formados_.begin() + k, n, QString());
        return;
    }
    // An empty text rather than a null, because the Texto form takes a QString out of the value.
    primeros_.Insertar(j, n, ValorCampo(ValorCampo::Valor(QString())));
    if (!segundos_.empty())
        segundos_.Insertar(j, n, ValorCampo());
}

void EntradasLista::Quitar(qsizetype k, qsizetype cuantas)
{
    // Removing everything gives the memory back, which erase would not do for the vectors. `k` is
    // not looked at here, and the formed state and separators stay for entries added later.
    if (cuantas == size()) {
        std::vector<Forma>().swap(formas_);
        std::vector<QString>().swap(formados_);
        primeros_ = ValoresGuardados();
        segundos_ = ValoresGuardados();
        return;
    }
    const auto j = std::size_t(k), n = std::size_t(cuantas);
    formas_.erase(formas_.begin() + k, formas_.begin() + k + cuantas);
    if (formadas_) {
        formados_.erase(formados_.begin() + k, formados_.begin() + k + cuantas);
        return;
    }
    primeros_.Quitar(j, n);
    if (!segundos_.empty())
        segundos_.Quitar(j, n);
}
