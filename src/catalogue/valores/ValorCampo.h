#pragma once

#include <QLocale>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <variant>

// The value of one column in one row, typed as the file stores it. See ValorCampo.cpp
// for the text and number forms.
class ValorCampo
{
public:
    // Currency: a whole number of ten-thousandths, exact.
    struct Moneda
    {
        std::int64_t diezmilesimas = 0;
        friend bool operator==(const Moneda &, const Moneda &) = default;
    };
    // Numeric/Decimal: an exact 96/128-bit magnitude, a sign and the column's scale.
    struct Decimal
    {
        std::uint64_t alto = 0;
        std::uint64_t bajo = 0;
        bool negativo = false;
        std::uint8_t escala = 0;
        friend bool operator==(const Decimal &, const Decimal &) = default;
    };
    // Date/Time: the stored OLE date, days since 30 December 1899.
    struct FechaHora
    {
        double dias = 0;
        friend bool operator==(const FechaHora &, const FechaHora &) = default;
    };

    // Null, Boolean, Byte, Integer, Long, Single, Double, Currency, Decimal, Date/Time,
    // Text or Memo.
    using Valor = std::variant<std::monostate, bool, std::uint8_t, std::int16_t, std::int32_t, float, double, Moneda,
                               Decimal, FechaHora, QString>;

    ValorCampo() = default; // null
    explicit ValorCampo(Valor valor) : valor_(std::move(valor)) {}
    // Built in its place, as a batch of rows is decoded.
    template <std::size_t Indice, typename... Argumentos>
    explicit ValorCampo(std::in_place_index_t<Indice> indice, Argumentos &&...argumentos)
        : valor_(indice, std::forward<Argumentos>(argumentos)...)
    {}

    const Valor &Contenido() const { return valor_; }
    friend bool operator==(const ValorCampo &, const ValorCampo &) = default;

    bool EsNulo() const;

    // Default text form, used for list entries; nothing for a null value.
    std::optional<QString> Texto(const QLocale &regional = QLocale()) const;

    // As a number, used for price tables; nothing for a null value or a text that is
    // not a number.
    std::optional<double> Numero(const QLocale &regional = QLocale()) const;

private:
    Valor valor_;
};
