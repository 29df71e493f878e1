#include "base/clib/JsonEscape.h"

#include <cstring>

#include "base/clib/CodePage.h"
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

constexpr int kInPlaceUnits = 1023;

}  // namespace

extern "C" int clibJsonEscape(const char* pszText, char* pszBuffer, int nSize) {
    if (pszText == nullptr) return 0;
    if (pszBuffer == nullptr || nSize < 0) return -1;
    int nPos = 0;
    for (const char* p = pszText; *p; ++p) {
        char letter = EscapeLetter(*p);
        if (letter == 0) {
            if (nPos >= nSize) return -1;
            pszBuffer[nPos++] = *p;
        } else {
            if (nPos + 2 > nSize) return -1;
            pszBuffer[nPos++] = '\\';
            pszBuffer[nPos++] = letter;
        }
    }
    return nPos;
}

extern "C" char* clibJsonUnescape(const char* pszText, char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return pszBuffer;
    int nPos = 0;
    for (const char* p = pszText == nullptr ? "" : pszText; *p;) {
        char bytes[4];
        int nBytes = 0;
        if (*p != '\\') {
            bytes[nBytes++] = *p++;
        } else if (p[1] == 'u') {
            if (!HasFour(p + 2)) break;  // a cut "\u" ends the text
            WCHAR unit = HexUnit(p + 2);
            int n =
                WideCharToMultiByte(CP_GBK, 0, &unit, 1, bytes, sizeof(bytes), nullptr, nullptr);
            nBytes = n >= 1 && n <= 2 ? n : 0;
            p += 6;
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

extern "C" char* clibJsonUnescapeInPlace(char* pszBuffer) {
    if (pszBuffer == nullptr) return nullptr;
    WCHAR units[kInPlaceUnits];
    int nUnits = 0;
    for (const char* p = pszBuffer; *p && nUnits < kInPlaceUnits; ++nUnits) {
        if (p[0] == '\\' && p[1] == 'u' && HasFour(p + 2)) {
            units[nUnits] = HexUnit(p + 2);
            p += 6;
        } else {
            // A byte of 0x80 and above becomes U+FF80..U+FFFF, which GBK lacks.
            units[nUnits] = static_cast<WCHAR>(static_cast<signed char>(*p++));
        }
    }
    char szWork[kInPlaceUnits + 1];
    int n = WideCharToMultiByte(CP_GBK, 0, units, nUnits, szWork, kInPlaceUnits, nullptr, nullptr);
    size_t nLen = std::strlen(pszBuffer);
    size_t nOut = n > 0 ? static_cast<size_t>(n) : 0;
    if (nOut > nLen) nOut = nLen;
    std::memcpy(pszBuffer, szWork, nOut);
    pszBuffer[nOut] = '\0';
    return pszBuffer;
}
