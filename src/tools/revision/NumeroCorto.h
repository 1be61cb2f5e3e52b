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

// A Single column's value reaches the lists as the float widened to a double, whose own
// shortest text has digits the keeper never typed (0.10000000149011612 for 0.1). The
// float's shortest text read back as a double is the number as typed (0.1); a value of
// any other column stays as it is. Only for showing: the window reckons with the value.
double ComoSeEscribio(double valor, bool simple);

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
