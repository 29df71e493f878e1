// Reading GBK text by characters: a lead byte 0x81-0xFE takes the trail byte
// 0x40-0xFE after it, so that a trail byte with an ASCII value (0x5C, the
// backslash, above all) is never taken for a character of its own. A lead
// byte before anything else stands alone, which keeps quotes and the end of
// a text where they are. A text is cut between characters, GB18030's
// four-byte ones (lead, digit, lead, digit) kept whole as well.
#pragma once

#include <cstddef>
#include <cstring>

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

// A GB18030 character takes at most four bytes.
inline constexpr size_t kGbMaxCharBytes = 4;

inline bool IsGbDigitByte(BYTE b) {
    return b >= 0x30 && b <= 0x39;
}

// The bytes of the character at p (before pEnd) as GB18030 reads it: 4 for
// a four-byte character (lead, digit, lead, digit), else as GbkCharBytes.
inline int GbCharBytes(const char* p, const char* pEnd) {
    if (pEnd - p >= 4 && IsGbkLeadByte(static_cast<BYTE>(p[0])) &&
        IsGbDigitByte(static_cast<BYTE>(p[1])) && IsGbkLeadByte(static_cast<BYTE>(p[2])) &&
        IsGbDigitByte(static_cast<BYTE>(p[3])))
        return 4;
    return GbkCharBytes(p, pEnd);
}

// The length of the longest start of (p, nLength) that is at most nMax
// bytes and ends between two characters (GBK, and GB18030's four-byte
// ones). A character is read to its end, so a text already cut by bytes
// needs the kGbMaxCharBytes - 1 bytes behind nMax to be cut right.
inline size_t GbkFitBytes(const char* p, size_t nLength, size_t nMax) {
    const char* const pEnd = p + nLength;
    size_t n = 0;
    while (n < nLength) {
        const size_t nChar = static_cast<size_t>(GbCharBytes(p + n, pEnd));
        if (n + nChar > nMax) break;
        n += nChar;
    }
    return n;
}

// Copies the longest start of (p, nLength) that fits nSize - 1 bytes and
// ends between two characters into pszOut (not overlapping it), terminated;
// returns its length. Nothing for a null pszOut or an nSize of 0.
inline size_t GbkCopyText(char* pszOut, size_t nSize, const char* p, size_t nLength) {
    if (pszOut == nullptr || nSize == 0) return 0;
    const size_t n = nLength > 0 ? GbkFitBytes(p, nLength, nSize - 1) : 0;
    if (n > 0) std::memcpy(pszOut, p, n);
    pszOut[n] = '\0';
    return n;
}

// The code pages whose byte texts are GBK to the converters: 0, 936, 1252
// (not Latin-1 here) and 54936.
inline bool IsGbkCodePage(UINT nCodePage) {
    return nCodePage == CP_ACP || nCodePage == CP_GBK || nCodePage == CP_LATIN1 ||
           nCodePage == CP_GB18030;
}

}  // namespace clib
