#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

// The first bit set at or after bit `desde` of a bitmap of `bits` bits (bit i is bit
// i % 8 of byte i / 8), or `bits` when none is. A table's usage map is mostly zeros past
// its last page, so empty stretches are skipped eight bytes at a time.
inline std::uint32_t PrimerBit(const unsigned char *bitmap, std::uint32_t desde, std::uint32_t bits)
{
    std::uint32_t i = desde;
    for (; i < bits && i % 8 != 0; ++i)
        if (bitmap[i / 8] & (1u << (i % 8)))
            return i;
    const std::uint32_t bytes = bits / 8;
    std::uint32_t byte = i / 8;
    for (std::uint64_t ocho = 0; byte + 8 <= bytes; byte += 8) {
        std::memcpy(&ocho, bitmap + byte, 8);
        if (ocho != 0)
            break;
    }
    for (; byte < bytes; ++byte)
        if (bitmap[byte] != 0)
            return byte * 8 + std::uint32_t(std::countr_zero(unsigned(bitmap[byte])));
    // The bits of a last byte that is not whole.
    for (i = std::max(i, bytes * 8); i < bits; ++i)
        if (bitmap[i / 8] & (1u << (i % 8)))
            return i;
    return bits;
}
