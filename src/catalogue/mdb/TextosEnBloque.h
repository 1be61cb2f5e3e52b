#pragma once

#include <QString>

#include <optional>

// The texts of one walk laid one after another in shared blocks, each text a QString that
// holds a reference to its block, as Qt's own text cut from the front of a longer one
// does: a walk of many rows makes one allocation a block rather than one a text, and
// freeing a batch's texts is a count going down, the block going with the last of them.
// A text is a value like any other: changed later, it is first copied out of a block
// still shared, as any shared QString is; the last one left in its block may grow in
// place, over room no other text holds any more.
class TextosEnBloque
{
public:
    // A text of at most `maximo` units, written by `escribir` (a char16_t * to its first
    // unit, giving how many it wrote, or nothing when there is no text): nothing when
    // `escribir` gives nothing.
    template <typename Escribir>
    std::optional<QString> Hacer(qsizetype maximo, Escribir &&escribir)
    {
        if (maximo > MaximoEnBloque) {
            QString texto(maximo, Qt::Uninitialized);
            const std::optional<qsizetype> unidades = escribir(reinterpret_cast<char16_t *>(texto.data()));
            if (!unidades)
                return std::nullopt;
            texto.truncate(*unidades);
            return texto;
        }
        const std::optional<qsizetype> unidades = escribir(Sitio(maximo));
        if (!unidades)
            return std::nullopt;
        return Tomar(*unidades);
    }

private:
    // A long text goes alone, so that a block holds many.
    static constexpr qsizetype MaximoEnBloque = 1024;
    static constexpr qsizetype UnidadesBloque = 16384;

    // Room for `n` units and the terminator after them.
    char16_t *Sitio(qsizetype n);
    // The `n` units just written at Sitio, as a text.
    QString Tomar(qsizetype n);

    QString::DataPointer bloque_; // a reference to the block being filled, at its room left
};
