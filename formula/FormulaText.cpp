#include "formula/FormulaText.h"

#include <cstring>

size_t FmlFieldLen(const char* pszField, size_t nField) {
    if (pszField == nullptr) return 0;
    const void* pEnd = std::memchr(pszField, 0, nField);
    return pEnd != nullptr ? static_cast<size_t>(static_cast<const char*>(pEnd) - pszField)
                           : nField;
}

void FmlCopyText(char* pszDst, size_t nDst, const char* pszSrc, size_t nSrcMax) {
    if (pszDst == nullptr || nDst == 0) return;
    size_t nLen = pszSrc != nullptr ? FmlFieldLen(pszSrc, nSrcMax) : 0;
    if (nLen >= nDst) {
        // Cut at a character boundary.
        size_t n = 0;
        while (n < nLen) {
            size_t nChar = static_cast<size_t>(FmlCharLen(pszSrc + n, nLen - n));
            if (n + nChar > nDst - 1) break;
            n += nChar;
        }
        nLen = n;
    }
    if (nLen > 0) std::memcpy(pszDst, pszSrc, nLen);
    pszDst[nLen] = '\0';
}

bool FmlNameEqual(const char* pszA, const char* pszB, size_t nMaxA, size_t nMaxB) {
    if (pszA == nullptr) pszA = "";
    if (pszB == nullptr) pszB = "";
    size_t nLenA = FmlFieldLen(pszA, nMaxA);
    size_t nLenB = FmlFieldLen(pszB, nMaxB);
    if (nLenA != nLenB) return false;
    size_t i = 0;
    while (i < nLenA) {
        int nChar = FmlCharLen(pszA + i, nLenA - i);
        if (nChar == 2) {
            if (pszA[i] != pszB[i] || pszA[i + 1] != pszB[i + 1]) return false;
        } else if (FmlAsciiUpper(pszA[i]) != FmlAsciiUpper(pszB[i])) {
            return false;
        }
        i += static_cast<size_t>(nChar);
    }
    return true;
}

bool FmlUpperName(char* pszDst, size_t nDst, const char* pszSrc, size_t nSrcLen) {
    if (pszDst == nullptr || nDst == 0 || nSrcLen >= nDst) return false;
    size_t i = 0;
    while (i < nSrcLen) {
        int nChar = FmlCharLen(pszSrc + i, nSrcLen - i);
        if (nChar == 2) {
            pszDst[i] = pszSrc[i];
            pszDst[i + 1] = pszSrc[i + 1];
        } else {
            pszDst[i] = FmlAsciiUpper(pszSrc[i]);
        }
        i += static_cast<size_t>(nChar);
    }
    pszDst[nSrcLen] = '\0';
    return true;
}

int FmlFindNoCase(const char* pszText, size_t nLen, const char* pszWhat) {
    size_t nWhat = std::strlen(pszWhat);
    if (nWhat == 0 || nWhat > nLen) return nWhat == 0 ? 0 : -1;
    for (size_t i = 0; i + nWhat <= nLen; ++i) {
        size_t k = 0;
        while (k < nWhat && FmlAsciiUpper(pszText[i + k]) == FmlAsciiUpper(pszWhat[k]))
            ++k;
        if (k == nWhat) return static_cast<int>(i);
    }
    return -1;
}

bool FmlIsAllDigits(const char* psz, size_t nMax) {
    size_t nLen = FmlFieldLen(psz, nMax);
    if (nLen == 0) return false;
    for (size_t i = 0; i < nLen; ++i) {
        if (!FmlIsAsciiDigit(psz[i])) return false;
    }
    return true;
}
