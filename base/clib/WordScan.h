// Eight bytes of a text looked at as one word: the tests for a byte value
// among them that the text scanners share.
#pragma once

#include <cstdint>

inline constexpr uint64_t kWordOnes = 0x0101010101010101ULL;
inline constexpr uint64_t kWordHighBits = kWordOnes << 7;

// c in every byte of a word.
constexpr uint64_t WordOfByte(unsigned char c) {
    return kWordOnes * c;
}

// Whether any byte of nWord is zero (exact for "any"; which byte it is may
// be misread only after the first zero).
constexpr bool WordHasZeroByte(uint64_t nWord) {
    return ((nWord - kWordOnes) & ~nWord & kWordHighBits) != 0;
}

// Whether any byte of nWord is c.
constexpr bool WordHasByte(uint64_t nWord, unsigned char c) {
    return WordHasZeroByte(nWord ^ WordOfByte(c));
}

// Whether any byte of nWord is below n (n at most 0x80).
constexpr bool WordHasByteBelow(uint64_t nWord, unsigned char n) {
    return ((nWord - WordOfByte(n)) & ~nWord & kWordHighBits) != 0;
}
