// Finding one byte in the short runs of IX texts: the values of a row and
// the row's items are mostly a few bytes long, where a library call per
// search costs more than the search.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/clib/WordScan.h"

// The first byte c in [p, pEnd), or null. The first 32 bytes are looked at
// in place, eight at a time; the rest by memchr.
inline const char* IXFindByte(const char* p, const char* pEnd, char c) {
    constexpr ptrdiff_t kInPlace = 32;
    const char* pStop = pEnd - p > kInPlace ? p + kInPlace : pEnd;
    for (; pStop - p >= 8; p += 8) {
        uint64_t nWord;
        std::memcpy(&nWord, p, sizeof(nWord));
        if (WordHasByte(nWord, static_cast<unsigned char>(c))) break;
    }
    for (; p < pStop; ++p) {
        if (*p == c) return p;
    }
    if (p == pEnd) return nullptr;
    return static_cast<const char*>(std::memchr(p, c, static_cast<size_t>(pEnd - p)));
}

// The first byte in [p, pEnd) that is c or zero, or null: what a copy of a
// value that ends at its first zero byte must look for. Eight bytes at a
// time throughout (values are short, and two memchr calls cost more).
inline const char* IXFindByteOrZero(const char* p, const char* pEnd, char c) {
    for (; pEnd - p >= 8; p += 8) {
        uint64_t nWord;
        std::memcpy(&nWord, p, sizeof(nWord));
        if (WordHasZeroByte(nWord) || WordHasByte(nWord, static_cast<unsigned char>(c))) break;
    }
    for (; p < pEnd; ++p) {
        if (*p == c || *p == '\0') return p;
    }
    return nullptr;
}

// Calls found(q) for each byte c in [p, pEnd), in order, until it answers
// false: the separators of a row are found eight bytes at a time, each word
// giving all of its matches at once.
template <typename Found>
inline void IXForEachByte(const char* p, const char* pEnd, char c, Found found) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
        const uint64_t nPattern = WordOfByte(static_cast<unsigned char>(c));
        for (; pEnd - p >= 8; p += 8) {
            uint64_t nWord;
            std::memcpy(&nWord, p, sizeof(nWord));
            uint64_t nDiff = nWord ^ nPattern;
            // The high bit of each byte that is zero in nDiff, and no other
            // (no carry crosses a byte).
            uint64_t nMatches = ~(((nDiff & kLow7) + kLow7) | nDiff | kLow7);
            for (; nMatches != 0; nMatches &= nMatches - 1) {
                if (!found(p + (std::countr_zero(nMatches) >> 3))) return;
            }
        }
    }
    for (; p < pEnd; ++p) {
        if (*p == c && !found(p)) return;
    }
}
