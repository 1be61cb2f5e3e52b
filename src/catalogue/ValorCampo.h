#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

// The value of one column in one row, typed as the file stores it. (Implementation
// detail of the catalogue layer's owner; see ValorCampo.cpp for the text forms.)
class ValorCampo
{
public:
    // ... typed alternatives: null, boolean, integers, single, double, currency,
    // decimal, date/time, text.

    bool EsNulo() const;

    // Default text form, used for list entries; nothing for a null value.
    std::optional<QString> Texto(const QLocale &regional = QLocale()) const;

    // As a number, used for price tables; nothing for a null value or a text that is
    // not a number.
    std::optional<double> Numero(const QLocale &regional = QLocale()) const;
};
