#pragma once

#include <QString>

// Many short texts made one after another, laid in shared blocks: each text is a QString
// that holds a reference to its block, as Qt's own text cut from the front of a longer
// one does, so that thousands of texts cost one allocation a block rather than one a
// text, and letting them go is a count going down, the block going with the last of them.
// A text is a value like any other: changed later, it is first copied out of a block
// still shared, as any shared QString is.
class BloquesDeTexto
{
public:
    // Room for a text of `n` units, written there before Tomar.
    char16_t *Sitio(qsizetype n);
    // The `n` units just written at Sitio, as a text (`n` no more than Sitio was given).
    QString Tomar(qsizetype n);

private:
    // A long text goes alone, so that a block holds many.
    static constexpr qsizetype MaximoEnBloque = 1024;
    static constexpr qsizetype UnidadesBloque = 16384;

    QString::DataPointer bloque_; // a reference to the block being filled, at its room left
    QString solo_;                // the long text being written, when it is one
    bool enSolo_ = false;
};
