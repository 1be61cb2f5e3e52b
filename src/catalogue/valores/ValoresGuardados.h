#pragma once

#include "ValorCampo.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Many values kept small: a kind and eight bytes each (the number itself, or where its
// text lies), the texts side by side in blocks, one byte a character where its characters
// fit Latin-1. A ValorCampo is 32 bytes and each of its texts an allocation of its own: on
// a catalogue of full lists that was most of the window's memory, and of the reader's
// while it sorts. A value read back is the value kept, exactly.
class ValoresGuardados
{
public:
    std::size_t size() const { return tipos_.size(); }
    bool empty() const { return tipos_.empty(); }
    void reserve(std::size_t n);

    void push_back(const ValorCampo &valor);
    void Poner(std::size_t k, const ValorCampo &valor);
    // `cuantas` values at k, each `valor`.
    void Insertar(std::size_t k, std::size_t cuantas, const ValorCampo &valor);
    void Quitar(std::size_t k, std::size_t cuantas);
    // The first `cuantas` values; nulls after the last value kept to reach it.
    void resize(std::size_t cuantas);
    // Rows of `ancho` values put in that order: row k is the one that was at orden[k].
    void Ordenar(std::vector<std::size_t> orden, std::size_t ancho);

    ValorCampo operator[](std::size_t k) const;
    bool EsTexto(std::size_t k) const;
    // A text value's length, and its text.
    qsizetype LargoTexto(std::size_t k) const;
    QString Texto(std::size_t k) const;

private:
    std::uint64_t Guardar(const ValorCampo &valor, std::uint8_t &tipo);
    char *Sitio(std::size_t bytes, std::uint32_t &lugar);
    const char *Bytes(std::size_t k) const;

    std::vector<std::uint8_t> tipos_;  // the value's index in ValorCampo::Valor; TextoAncho for UTF-16
    std::vector<std::uint64_t> datos_; // its bits; a text's place (low half) and length in units
    // Texts in blocks that never move, so that growing costs no copy of the texts before
    // (a buffer that doubles holds three times its texts while it grows). A text longer
    // than a block has one of its own.
    std::vector<std::unique_ptr<char[]>> bloques_;
    std::size_t libres_ = 0;                     // bytes left at the end of the last block
    std::vector<ValorCampo::Decimal> decimales_; // rare: a Decimal's place here is its bits
};
