#pragma once

#include "SignosRegionales.h"
#include "TextoNumero.h"
#include "ValorCampo.h"

#include <QChar>
#include <QString>

#include <cstddef>

// A value's text form (ValorCampo::Texto, the separators read once) as a piece of a
// longer text: its length is known first and it is then written in place, so that a list
// entry made of several values is one allocation, with no text of its own for each value.
// It refers to the value and the separators, which outlive it.
class PiezaTexto
{
public:
    PiezaTexto(const ValorCampo &valor, const SignosRegionales &signos);
    PiezaTexto(const PiezaTexto &) = delete;
    PiezaTexto &operator=(const PiezaTexto &) = delete;

    // A null has no text (its piece is empty).
    bool Nula() const { return nula_; }
    qsizetype Largo() const { return largo_; }
    // Writes the Largo() characters at `destino`; returns past them.
    QChar *Escribir(QChar *destino) const;
    // The piece alone: a text value's own text, not copied.
    QString Texto() const;

private:
    const SignosRegionales &signos_;
    const QString *texto_ = nullptr; // the value's text when it is one (or formado_)
    QString formado_;                // what is no number nor text: Boolean, date, infinity
    char cifras_[MaximoCifras];      // a number's ASCII form
    std::size_t cuantas_ = 0;
    qsizetype largo_ = 0;
    bool nula_ = false;
};
