// Reading GBK text by characters: a lead byte 0x81-0xFE takes the trail byte
// 0x40-0xFE after it, so that a trail byte with an ASCII value (0x5C, the
// backslash, above all) is never taken for a character of its own. A lead
// byte before anything else stands alone, which keeps quotes and the end of
// a text where they are.
#pragma once

#include <cstddef>

#include "base/sys/Types.h"

namespace clib {

inline bool IsGbkLeadByte(BYTE b) {
    return b >= 0x81 && b <= 0xFE;
}

inline bool IsGbkTrailByte(BYTE b) {
    return b >= 0x40 && b <= 0xFE;
}

// 2 when p (before pEnd) starts a two-byte character, else 1.
inline int GbkCharBytes(const char* p, const char* pEnd) {
    return IsGbkLeadByte(static_cast<BYTE>(p[0])) && pEnd - p > 1 &&
                   IsGbkTrailByte(static_cast<BYTE>(p[1]))
               ? 2
               : 1;
}

// The same for a terminated text (the zero is no trail byte).
inline int GbkCharBytes(const char* p) {
    return IsGbkLeadByte(static_cast<BYTE>(p[0])) && IsGbkTrailByte(static_cast<BYTE>(p[1])) ? 2
                                                                                             : 1;
}

// The length of the longest start of (p, nLength) that is at most nMax
// bytes and ends between two characters.
inline size_t GbkFitBytes(const char* p, size_t nLength, size_t nMax) {
    const char* const pEnd = p + nLength;
    size_t n = 0;
    while (n < nLength) {
        const size_t nChar = static_cast<size_t>(GbkCharBytes(p + n, pEnd));
        if (n + nChar > nMax) break;
        n += nChar;
    }
    return n;
}

// The code pages whose byte texts are GBK to the converters: 0, 936, 1252
// (not Latin-1 here) and 54936.
inline bool IsGbkCodePage(UINT nCodePage) {
    return nCodePage == CP_ACP || nCodePage == CP_GBK || nCodePage == CP_LATIN1 ||
           nCodePage == CP_GB18030;
}

}  // namespace clib
