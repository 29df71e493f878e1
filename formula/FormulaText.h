// Byte-level helpers for formula texts. Texts are GBK: a byte 0x81-0xFE
// followed by a byte 0x40-0xFE (not 0x7F) is one double-byte character,
// whose bytes are never taken for ASCII letters or operator characters.
// Names of the language compare without regard to ASCII case.
#pragma once

#include <cstddef>
#include <cstdint>

inline bool FmlIsGbkLead(unsigned char c) {
    return c >= 0x81 && c <= 0xFE;
}
inline bool FmlIsGbkTrail(unsigned char c) {
    return c >= 0x40 && c <= 0xFE && c != 0x7F;
}
// Length of the character at p: 2 for a double-byte character, else 1.
// Reads at most nAvail bytes.
inline int FmlCharLen(const char* p, size_t nAvail) {
    return nAvail >= 2 && FmlIsGbkLead(static_cast<unsigned char>(p[0])) &&
                   FmlIsGbkTrail(static_cast<unsigned char>(p[1]))
               ? 2
               : 1;
}

inline bool FmlIsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool FmlIsAsciiAlpha(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline bool FmlIsAsciiAlnum(char c) {
    return FmlIsAsciiDigit(c) || FmlIsAsciiAlpha(c);
}
inline char FmlAsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}
// Space, tab, carriage return and line feed.
inline bool FmlIsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Length of a text held in a fixed field of nField bytes, which need not be
// terminated.
size_t FmlFieldLen(const char* pszField, size_t nField);
// Copies at most nSrcMax bytes of pszSrc (up to its terminator) into a
// buffer of nDst bytes, cut to fit and always terminated. Never splits a
// double-byte character at the cut.
void FmlCopyText(char* pszDst, size_t nDst, const char* pszSrc, size_t nSrcMax = SIZE_MAX);

// True when the two texts are equal ignoring ASCII case; double-byte
// characters compare exactly. Each text is read up to its terminator or its
// maximum length, whichever comes first.
bool FmlNameEqual(const char* pszA, const char* pszB, size_t nMaxA = SIZE_MAX,
                  size_t nMaxB = SIZE_MAX);
// The text upper-cased (ASCII letters outside double-byte characters) into a
// buffer of nDst bytes; false when it does not fit.
bool FmlUpperName(char* pszDst, size_t nDst, const char* pszSrc, size_t nSrcLen);
// Position of pszWhat in the first nLen bytes of pszText ignoring ASCII case,
// or -1.
int FmlFindNoCase(const char* pszText, size_t nLen, const char* pszWhat);
// True when the text is non-empty and made only of ASCII digits.
bool FmlIsAllDigits(const char* psz, size_t nMax = SIZE_MAX);
