#include "base/clib/PercentEscape.h"

#include <cstring>

#include "base/clib/CodePage.h"
#include "base/clib/Escape.h"
#include "base/clib/HexDigit.h"

using clib::HexPairValue;
using clib::IsHexDigit;

extern "C" int clibUrlEscape(const char* pszText, char* pszBuffer, int nSize) {
    // The form encoder keeps the same bytes and fails in the same places.
    return clibUrlEncode(pszText, pszBuffer, nSize);
}

extern "C" char* clibUrlUnescapeInPlace(char* pszBuffer) {
    return clibUrlDecodeInPlace(pszBuffer);
}

extern "C" int clibUrlUnescape(const char* pszText, char* pszBuffer, int nSize) {
    if (pszText == nullptr || pszBuffer == nullptr || nSize <= 0) return -1;
    int nPos = 0;
    for (const char* p = pszText; *p != 0; ++p) {
        if (nPos >= nSize - 1) return -1;
        if (*p == '%' && IsHexDigit(p[1]) && IsHexDigit(p[2])) {
            pszBuffer[nPos++] = static_cast<char>(HexPairValue(p + 1));
            p += 2;
        } else {
            pszBuffer[nPos++] = *p;
        }
    }
    pszBuffer[nPos] = 0;
    return nPos;
}

extern "C" char* clibUrlUnescapeToGbk(char* pszBuffer) {
    if (pszBuffer == nullptr || *pszBuffer == 0) return nullptr;
    clibUrlUnescapeInPlace(pszBuffer);
    int nLen = static_cast<int>(std::strlen(pszBuffer));
    if (nLen == 0) return pszBuffer;
    // GBK never takes more bytes than the UTF-8 it comes from, so the text
    // can be converted over itself.
    int nOut = clibUtf8ToGbk(pszBuffer, nLen, pszBuffer, nLen + 1);
    if (nOut < 0) return nullptr;
    pszBuffer[nOut] = 0;
    return pszBuffer;
}

extern "C" int clibWideToGbkZ(char* pszBuffer, const WCHAR* pwText, int nSize) {
    if (pszBuffer != nullptr && nSize == 0) return 0;
    if (pwText == nullptr) return 0;
    int nUnits = 0;
    while (pwText[nUnits] != 0)
        ++nUnits;
    // The zero unit is converted too, so that the count includes it.
    int n = WideCharToMultiByte(CP_ACP, 0, pwText, nUnits + 1, pszBuffer, nSize, nullptr, nullptr);
    if (n > 0 && pszBuffer != nullptr) pszBuffer[n - 1] = 0;
    return n;
}

extern "C" int clibGbkToWideZ(WCHAR* pwBuffer, const char* pszText, int nSize) {
    if (pwBuffer == nullptr || nSize <= 0) return 0;
    if (pszText == nullptr) pszText = "";
    int nBytes = static_cast<int>(std::strlen(pszText)) + 1;
    int n = MultiByteToWideChar(CP_ACP, 0, pszText, nBytes, pwBuffer, nSize);
    pwBuffer[n > 0 ? n - 1 : nSize - 1] = 0;
    return n;
}
