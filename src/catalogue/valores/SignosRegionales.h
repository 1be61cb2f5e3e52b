#pragma once

#include <QLocale>
#include <QString>

// A locale with the separators a number's text takes from it, asked for once: a load
// forms a text for every row, and asking the locale for them on each cost as much as
// the rest of the text.
class SignosRegionales
{
public:
    explicit SignosRegionales(const QLocale &regional)
        : regional_(regional),
          decimal_(regional.decimalPoint()),
          menos_(regional.negativeSign())
    {}

    const QLocale &Regional() const { return regional_; }
    const QString &Decimal() const { return decimal_; }
    const QString &Menos() const { return menos_; }

private:
    QLocale regional_;
    QString decimal_;
    QString menos_;
};
