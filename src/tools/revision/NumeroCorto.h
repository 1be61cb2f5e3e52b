#pragma once

// Numbers in the shortest text that reads back as the same double: the checker writes
// hundreds of thousands of them, and QLocale's own formatting costs more than the rest
// of the report.

#include <QByteArray>
#include <QLocale>
#include <QString>

// Independent of any locale, as JSON and CSV want them: "1234.5", "-0.25", "1e+21".
// Not-a-number and the infinities as "nan", "inf", "-inf".
void AnadirNumero(QByteArray &utf8, double valor);

// Under regional settings, exactly as QLocale::toString(valor, 'g',
// QLocale::FloatingPointShortest) writes it with no digit grouping.
class NumeroRegional
{
public:
    explicit NumeroRegional(const QLocale &regional);

    void Anadir(QByteArray &utf8, double valor) const;
    QString Texto(double valor) const;

private:
    QLocale regional_;
    QByteArray decimal_, menos_, mas_, exponente_;
    bool directo_ = false; // the locale writes ASCII digits: its symbols are put in place
};
