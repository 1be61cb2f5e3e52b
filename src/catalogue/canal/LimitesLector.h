#pragma once

#include <chrono>
#include <cstdint>

// How far the catalogue's reader process may go before the window gives up on it. A
// hostile file can make libmdb loop or allocate without end; these bound the damage to
// the step that met it.

// One request, answer included: opening the file; or one query, every batch of its rows
// included, from its opening to its last row. The 200000 programs of one family of
// grande.mdb take about a second under AddressSanitizer on two busy cores: ten leave
// room for a slow disk and a loaded machine.
inline constexpr std::chrono::milliseconds LimiteTiempoLector{10'000};

// A whole check of precios-catalogo (every connection, query and family of it, both files
// of --comparar), and each load of the window (the start-up with family 1's programs, or
// one change of family): one deadline for all its requests, each of which still has
// LimiteTiempoLector. A reader that answers every request, each in time, with the same
// rows again could otherwise keep it through 32767 families. The check of grande.mdb, all
// its 418000 rows, takes a tenth of a second (about one under AddressSanitizer), a load a
// few hundredths: thirty leave room for a slow disk and three queries at their own limit.
// The readers' closing comes on top, LimiteCierreLector at most for each connection in
// turn (a check reads a file over two): a check or a load ends within 34 s, whatever its
// readers send.
inline constexpr std::chrono::milliseconds LimiteTiempoLectura{30'000};

// The reader's address space (RLIMIT_AS). Sanitizer builds reserve terabytes of address
// space for shadow memory, so there the same figure bounds the resident size instead.
inline constexpr std::uint64_t LimiteMemoriaLector = std::uint64_t(1) << 30;

// No Jet file is larger: its pages are numbered within 2 GiB.
inline constexpr std::uint64_t MaximoFicheroJet = std::uint64_t(1) << 31;

// Once its input is closed, how long the reader has to end on its own before it is
// killed. Ordinarily it ends at once; a sanitizer build checks for leaks first.
inline constexpr std::chrono::milliseconds LimiteCierreLector{2'000};

// The exit code of a reader whose own allocations ran out of room.
inline constexpr int CodigoSinMemoriaLector = 86;

// Whether this build runs under AddressSanitizer: the memory limit then takes its
// other form.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool LectorConSanitizador = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool LectorConSanitizador = true;
#else
inline constexpr bool LectorConSanitizador = false;
#endif
#else
inline constexpr bool LectorConSanitizador = false;
#endif
