#pragma once

#include <QtGlobal>

// A list holds at most this many entries (a selection position is a signed 16-bit
// number), and so does each price table beside one. The loader stops reading there.
inline constexpr int MaximoEntradas = 32767;

// And at most this much text, its entries' characters counted: 32767 entries of the
// longest Jet text (255 characters) take 16 MiB. A catalogue of longer memos fills a list
// sooner, so that no file makes the window hold more.
inline constexpr qsizetype MaximoCaracteresLista = qsizetype(12) << 20;
