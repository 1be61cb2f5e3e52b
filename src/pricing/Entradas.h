#pragma once

// A list holds at most this many entries (a selection position is a signed 16-bit
// number), and so does each price table beside one. The loader stops reading there.
inline constexpr int MaximoEntradas = 32767;
