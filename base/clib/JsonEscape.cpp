#include "base/clib/JsonEscape.h"

#include <climits>
#include <cstring>

#include "base/clib/CodePage.h"
#include "base/clib/GbkScan.h"
#include "base/clib/HexDigit.h"

namespace {

// The one-letter escapes, both ways.
const struct {
    char byte;
    char letter;
} kEscapes[] = {{'\b', 'b'}, {'\t', 't'}, {'\n', 'n'}, {'\f', 'f'},
                {'\r', 'r'}, {'"', '"'},  {'/', '/'},  {'\\', '\\'}};

// The escape letter of a byte, or 0 for a byte copied as it is.
char EscapeLetter(char c) {
    for (const auto& e : kEscapes) {
        if (e.byte == c) return e.letter;
    }
    return 0;
}

// The decoded byte of a one-letter escape; "?" for an unknown letter.
char UnescapeLetter(char c) {
    for (const auto& e : kEscapes) {
        if (e.letter == c) return e.byte;
    }
    return '?';
}

// One UTF-16 unit from four hex digits, first pair the high byte.
WCHAR HexUnit(const char* p) {
    return static_cast<WCHAR>((clib::HexPairValue(p) << 8) | clib::HexPairValue(p + 2));
}

bool HasFour(const char* p) {
    return p[0] && p[1] && p[2] && p[3];
}

bool IsHighSurrogate(WCHAR u) {
    return u >= 0xD800 && u < 0xDC00;
}
bool IsLowSurrogate(WCHAR u) {
    return u >= 0xDC00 && u < 0xE000;
}

// The units of the "\u" escape at p (p[0] is the backslash, four characters
// follow): one, or a high and a low surrogate written as two escapes in a
// row. Returns the number of units; *pnTaken gets the bytes they took.
int EscapedUnits(const char* p, WCHAR* pUnits, int* pnTaken) {
    pUnits[0] = HexUnit(p + 2);
    *pnTaken = 6;
    if (!IsHighSurrogate(pUnits[0]) || p[6] != '\\' || p[7] != 'u' || !HasFour(p + 8)) return 1;
    WCHAR low = HexUnit(p + 8);
    if (!IsLowSurrogate(low)) return 1;
    pUnits[1] = low;
    *pnTaken = 12;
    return 2;
}

bool IsUtf8(UINT nCodePage) {
    return nCodePage == CP_UTF8;
}

constexpr int kInPlaceUnits = 1023;
constexpr int kControlEscape = 6;  // "\u00XX"

}  // namespace

extern "C" int clibJsonEscapeN(const char* pText, int nLength, char* pszBuffer, int nSize,
                               UINT nCodePage) {
    if (pText == nullptr) return 0;
    if (pszBuffer == nullptr || nSize < 0) return -1;
    const bool bGbk = !IsUtf8(nCodePage);
    const char* const pEnd = pText + (nLength > 0 ? nLength : 0);
    int nPos = 0;
    for (const char* p = pText; p < pEnd && *p;) {
        unsigned char b = static_cast<unsigned char>(*p);
        char letter = EscapeLetter(*p);
        if (letter != 0) {
            if (nPos + 2 > nSize) return -1;
            pszBuffer[nPos++] = '\\';
            pszBuffer[nPos++] = letter;
            ++p;
        } else if (b < 0x20) {
            // Other readers refuse a raw control character in a string.
            if (nPos + kControlEscape > nSize) return -1;
            std::memcpy(pszBuffer + nPos, "\\u00", 4);
            pszBuffer[nPos + 4] = clib::kUpperHex[b >> 4];
            pszBuffer[nPos + 5] = clib::kUpperHex[b & 0x0F];
            nPos += kControlEscape;
            ++p;
        } else if (bGbk && clib::IsGbkLeadByte(b)) {
            int nBytes = clib::GbkCharBytes(p, pEnd);
            if (nPos + nBytes > nSize) return -1;
            if (nBytes == 2) {
                pszBuffer[nPos++] = p[0];
                pszBuffer[nPos++] = p[1];
            } else {
                pszBuffer[nPos++] = '?';
            }
            p += nBytes;
        } else {
            if (nPos >= nSize) return -1;
            pszBuffer[nPos++] = *p++;
        }
    }
    return nPos;
}

extern "C" int clibJsonEscapeEx(const char* pszText, char* pszBuffer, int nSize, UINT nCodePage) {
    if (pszText == nullptr) return 0;
    size_t nLength = std::strlen(pszText);
    if (nLength > static_cast<size_t>(INT_MAX)) return -1;
    return clibJsonEscapeN(pszText, static_cast<int>(nLength), pszBuffer, nSize, nCodePage);
}

extern "C" int clibJsonEscape(const char* pszText, char* pszBuffer, int nSize) {
    return clibJsonEscapeEx(pszText, pszBuffer, nSize, CP_GBK);
}

extern "C" char* clibJsonUnescapeEx(const char* pszText, char* pszBuffer, int nSize,
                                    UINT nCodePage) {
    if (pszBuffer == nullptr || nSize <= 0) return pszBuffer;
    const bool bUtf8 = IsUtf8(nCodePage);
    const UINT nTarget = bUtf8 ? CP_UTF8 : CP_GBK;
    const int nMaxBytes = bUtf8 ? 4 : 2;  // the most one character may give
    int nPos = 0;
    for (const char* p = pszText == nullptr ? "" : pszText; *p;) {
        // A run of plain ASCII bytes is copied as one piece.
        const char* pRun = p;
        while (*pRun != '\0' && *pRun != '\\' && static_cast<unsigned char>(*pRun) < 0x80)
            ++pRun;
        if (pRun != p) {
            const int nRun = static_cast<int>(pRun - p);
            const int nCopy = nRun < nSize - 1 - nPos ? nRun : nSize - 1 - nPos;
            std::memcpy(pszBuffer + nPos, p, static_cast<size_t>(nCopy));
            nPos += nCopy;
            if (nCopy < nRun) break;
            p = pRun;
            continue;
        }
        char bytes[4];
        int nBytes = 0;
        if (*p != '\\') {
            nBytes = bUtf8 ? 1 : clib::GbkCharBytes(p);
            std::memcpy(bytes, p, static_cast<size_t>(nBytes));
            p += nBytes;
        } else if (p[1] == 'u') {
            if (!HasFour(p + 2)) break;  // a cut "\u" ends the text
            WCHAR units[2];
            int nTaken;
            int nUnits = EscapedUnits(p, units, &nTaken);
            // A lone surrogate gives U+FFFD in UTF-8 and "?" in GBK.
            int n = WideCharToMultiByte(nTarget, 0, units, nUnits, bytes, sizeof(bytes), nullptr,
                                        nullptr);
            nBytes = n >= 1 && n <= nMaxBytes ? n : 0;
            p += nTaken;
        } else if (p[1] == '\0') {
            bytes[nBytes++] = '?';  // a backslash at the very end
            ++p;
        } else {
            bytes[nBytes++] = UnescapeLetter(p[1]);
            p += 2;
        }
        if (nPos + nBytes >= nSize) break;
        std::memcpy(pszBuffer + nPos, bytes, static_cast<size_t>(nBytes));
        nPos += nBytes;
    }
    pszBuffer[nPos] = '\0';
    return pszBuffer;
}

extern "C" char* clibJsonUnescape(const char* pszText, char* pszBuffer, int nSize) {
    return clibJsonUnescapeEx(pszText, pszBuffer, nSize, CP_GBK);
}

extern "C" char* clibJsonUnescapeInPlace(char* pszBuffer) {
    if (pszBuffer == nullptr) return nullptr;
    WCHAR units[kInPlaceUnits];
    int nUnits = 0;
    for (const char* p = pszBuffer; *p && nUnits < kInPlaceUnits; ++nUnits) {
        if (p[0] == '\\' && p[1] == 'u' && HasFour(p + 2)) {
            units[nUnits] = HexUnit(p + 2);
            p += 6;
        } else {
            // A two-byte character gives its unit; a byte of 0x80 or above
            // that starts none U+20AC or U+FFFD, which GBK lacks.
            int nBytes = clib::GbkCharBytes(p);
            clibGbkToUcs2(p, nBytes, &units[nUnits], 1);
            p += nBytes;
        }
    }
    // Every unit came from at least as many bytes as it gives back.
    char szWork[2 * kInPlaceUnits + 1];
    int n =
        WideCharToMultiByte(CP_GBK, 0, units, nUnits, szWork, 2 * kInPlaceUnits, nullptr, nullptr);
    size_t nLen = std::strlen(pszBuffer);
    size_t nOut = n > 0 ? static_cast<size_t>(n) : 0;
    if (nOut > nLen) nOut = nLen;
    std::memcpy(pszBuffer, szWork, nOut);
    pszBuffer[nOut] = '\0';
    return pszBuffer;
}
