#include "base/clib/TextFunc.h"

#include <strings.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "base/clib/ClibShared.h"
#include "base/clib/Verify.h"
#include "platform/Random.h"

namespace {

bool IsBlank(char c) {
    return c == ' ';
}
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Removes the characters that pfnDrop accepts at the front and at the back.
template <typename Pred>
char* TrimBoth(char* psz, Pred pfnDropFront, Pred pfnDropBack) {
    if (psz == nullptr) return nullptr;
    char* pStart = psz;
    while (*pStart && pfnDropFront(*pStart))
        ++pStart;
    size_t nLen = std::strlen(pStart);
    while (nLen > 0 && pfnDropBack(pStart[nLen - 1]))
        --nLen;
    std::memmove(psz, pStart, nLen);
    psz[nLen] = '\0';
    return psz;
}

// Keeps only the characters that pfnKeep accepts.
template <typename Pred>
char* Filter(char* psz, Pred pfnKeep) {
    if (psz == nullptr) return nullptr;
    char* pOut = psz;
    for (const char* p = psz; *p; ++p) {
        if (pfnKeep(*p)) *pOut++ = *p;
    }
    *pOut = '\0';
    return psz;
}

int Length(const char* psz) {
    return psz == nullptr ? 0 : static_cast<int>(std::strlen(psz));
}

}  // namespace

extern "C" BOOL clibIsEmptyStr(const char* psz) {
    return psz == nullptr || psz[0] == '\0';
}

extern "C" BOOL clibIsDigits(const char* psz) {
    if (psz == nullptr) return TRUE;
    for (; *psz; ++psz) {
        if (*psz < '0' || *psz > '9') return FALSE;
    }
    return TRUE;
}

extern "C" BOOL clibEndsWithChar(const char* psz, char ch) {
    if (psz == nullptr || psz[0] == '\0') return FALSE;
    return psz[std::strlen(psz) - 1] == ch;
}

extern "C" char* clibTrim(char* psz) {
    return TrimBoth(psz, clibIsBlankOrTab, clibIsBlankOrTab);
}

extern "C" char* clibTrimSpaces(char* psz) {
    return TrimBoth(psz, IsBlank, IsBlank);
}

extern "C" char* clibStrTrim(char* psz) {
    return TrimBoth(psz, IsBlank, IsBlank);
}

extern "C" char* clibTrimLeadingZeros(char* psz) {
    return TrimBoth(
        psz, +[](char c) { return clibIsBlankOrTab(c) || c == '0'; },
        +[](char c) { return clibIsBlankOrTab(c); });
}

extern "C" char* clibRemoveSpaces(char* psz) {
    return Filter(psz, [](char c) { return !IsBlank(c); });
}

extern "C" char* clibRemoveBlanks(char* psz) {
    return Filter(psz, [](char c) { return !clibIsBlankOrTab(c); });
}

extern "C" char* clibKeepAlnum(char* psz) {
    return Filter(psz, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

extern "C" char* clibKeepPrintable(char* psz) {
    return Filter(psz, [](char c) {
        unsigned char u = static_cast<unsigned char>(c);
        return u >= 32 && u <= 126;
    });
}

extern "C" char* clibRemoveChars(char* psz, const char* pszSet) {
    if (pszSet == nullptr || pszSet[0] == '\0') return psz;
    return Filter(psz, [pszSet](char c) { return std::strchr(pszSet, c) == nullptr; });
}

extern "C" char* clibMakeLower(char* psz) {
    if (psz == nullptr) return nullptr;
    for (char* p = psz; *p; ++p)
        *p = AsciiLower(*p);
    return psz;
}

extern "C" char* clibMakeUpperAscii(char* psz) {
    if (psz == nullptr) return nullptr;
    for (char* p = psz; *p; ++p) {
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 32);
    }
    return psz;
}

extern "C" char* clibMakeUpper(char* psz) {
    if (psz == nullptr) return nullptr;
    for (char* p = psz; *p; ++p) {
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    }
    return psz;
}

extern "C" int clibFind(const char* psz, const char* pszSub, int nStart) {
    if (psz == nullptr || pszSub == nullptr || nStart < 0 || nStart > Length(psz)) return -1;
    const char* p = std::strstr(psz + nStart, pszSub);
    return p == nullptr ? -1 : static_cast<int>(p - psz);
}

extern "C" int clibReverseFind(const char* psz, const char* pszSub) {
    if (psz == nullptr || pszSub == nullptr) return -1;
    int nLen = Length(psz);
    int nSub = Length(pszSub);
    for (int i = nLen - nSub; i >= 0; --i) {
        if (std::memcmp(psz + i, pszSub, static_cast<size_t>(nSub)) == 0) return i;
    }
    return -1;
}

extern "C" int clibFindChar(const char* psz, char ch, int nStart) {
    if (psz == nullptr || nStart < 0 || nStart > Length(psz)) return -1;
    const char* p = std::strchr(psz + nStart, ch);
    return p == nullptr ? -1 : static_cast<int>(p - psz);
}

extern "C" int clibReverseFindChar(const char* psz, char ch) {
    if (psz == nullptr) return -1;
    const char* p = std::strrchr(psz, ch);
    return p == nullptr ? -1 : static_cast<int>(p - psz);
}

extern "C" int clibFindOneOf(const char* psz, const char* pszSet, int nStart) {
    if (psz == nullptr || pszSet == nullptr || nStart < 0 || nStart > Length(psz)) return -1;
    const char* p = std::strpbrk(psz + nStart, pszSet);
    return p == nullptr ? -1 : static_cast<int>(p - psz);
}

extern "C" int clibFindInList(const char* psz, const char* const* ppszList, int nCount) {
    if (psz == nullptr || ppszList == nullptr) return -1;
    for (int i = 0; i < nCount; ++i) {
        if (ppszList[i] != nullptr && strcasecmp(psz, ppszList[i]) == 0) return i;
    }
    return -1;
}

extern "C" int clibCountChar(const char* psz, char ch) {
    if (psz == nullptr || ch == '\0') return 0;
    int n = 0;
    for (; *psz; ++psz)
        n += (*psz == ch);
    return n;
}

extern "C" int clibCountStr(const char* psz, const char* pszSub) {
    if (psz == nullptr || pszSub == nullptr || pszSub[0] == '\0') return 0;
    size_t nSub = std::strlen(pszSub);
    int n = 0;
    for (const char* p = std::strstr(psz, pszSub); p != nullptr;
         p = std::strstr(p + nSub, pszSub)) {
        ++n;
    }
    return n;
}

extern "C" const char* clibMemFind(const void* pData, int nLength, const char* pszText) {
    if (pData == nullptr || pszText == nullptr) return nullptr;
    size_t nText = std::strlen(pszText);
    if (nText == 0) return static_cast<const char*>(pData);
    if (nLength < 0 || nText > static_cast<size_t>(nLength)) return nullptr;
    return static_cast<const char*>(memmem(pData, static_cast<size_t>(nLength), pszText, nText));
}

extern "C" const char* clibMemFindNoCase(const void* pData, int nLength, const char* pszText) {
    if (pData == nullptr || pszText == nullptr) return nullptr;
    const char* p = static_cast<const char*>(pData);
    int nText = Length(pszText);
    if (nText == 0) return p;
    for (int i = 0; i + nText <= nLength; ++i) {
        int k = 0;
        while (k < nText && AsciiLower(p[i + k]) == AsciiLower(pszText[k]))
            ++k;
        if (k == nText) return p + i;
    }
    return nullptr;
}

extern "C" const char* clibMemFindChar(const void* pData, int nLength, char ch) {
    if (pData == nullptr || nLength <= 0) return nullptr;
    return static_cast<const char*>(std::memchr(pData, ch, static_cast<size_t>(nLength)));
}

extern "C" BOOL clibMatchWildcard(const char* psz, const char* pszPattern) {
    if (pszPattern == nullptr || std::strcmp(pszPattern, "*") == 0) return TRUE;
    if (psz == nullptr) psz = "";
    // Greedy match that backtracks only to the most recent "*": linear in
    // practice and never recursive.
    const char* pStar = nullptr;
    const char* pResume = nullptr;
    while (*psz) {
        if (*pszPattern == '*') {
            pStar = pszPattern++;
            pResume = psz;
        } else if (*pszPattern == '?' || *pszPattern == *psz) {
            ++pszPattern;
            ++psz;
        } else if (pStar != nullptr) {
            pszPattern = pStar + 1;
            psz = ++pResume;
        } else {
            return FALSE;
        }
    }
    while (*pszPattern == '*')
        ++pszPattern;
    return *pszPattern == '\0';
}

extern "C" BOOL clibReplaceStr(char* psz, int nSize, const char* pszOld, const char* pszNew) {
    if (pszNew == nullptr) pszNew = "";
    if (psz == nullptr || pszOld == nullptr || pszOld[0] == '\0') return TRUE;
    size_t nOld = std::strlen(pszOld);
    size_t nNew = std::strlen(pszNew);
    size_t nLen = std::strlen(psz);
    if (nLen < nOld || std::strcmp(pszOld, pszNew) == 0) return TRUE;
    for (char* p = std::strstr(psz, pszOld); p != nullptr; p = std::strstr(p, pszOld)) {
        size_t nNewLen = nLen - nOld + nNew;
        if (nSize < 0 || nNewLen >= static_cast<size_t>(nSize)) return FALSE;
        size_t nTail = nLen - static_cast<size_t>(p - psz) - nOld;
        std::memmove(p + nNew, p + nOld, nTail + 1);
        std::memcpy(p, pszNew, nNew);
        nLen = nNewLen;
        p += nNew;
    }
    return TRUE;
}

extern "C" char* clibStrReplace(const char* psz, const char* pszOld, const char* pszNew) {
    if (psz == nullptr) psz = "";
    if (pszNew == nullptr) pszNew = "";
    size_t nLen = std::strlen(psz);
    size_t nOld = pszOld == nullptr ? 0 : std::strlen(pszOld);
    size_t nNew = std::strlen(pszNew);
    bool bCopy = nOld == 0 || nLen < nOld || std::strcmp(pszOld, pszNew) == 0;
    size_t nCount = bCopy ? 0 : static_cast<size_t>(clibCountStr(psz, pszOld));
    size_t nOut = nLen - nCount * nOld + nCount * nNew;
    char* lpszTempBuffer = static_cast<char*>(std::malloc(nOut + 1));
    CLIB_VERIFY(lpszTempBuffer != NULL);
    if (lpszTempBuffer == nullptr) return nullptr;
    char* pOut = lpszTempBuffer;
    const char* p = psz;
    if (!bCopy) {
        for (const char* q = std::strstr(p, pszOld); q != nullptr; q = std::strstr(p, pszOld)) {
            std::memcpy(pOut, p, static_cast<size_t>(q - p));
            pOut += q - p;
            std::memcpy(pOut, pszNew, nNew);
            pOut += nNew;
            p = q + nOld;
        }
    }
    std::memcpy(pOut, p, std::strlen(p) + 1);
    return lpszTempBuffer;
}

extern "C" char* clibReplaceChr(char* psz, char chOld, char chNew) {
    if (psz == nullptr) return nullptr;
    for (char* p = psz; *p; ++p) {
        if (*p == chOld) *p = chNew;
    }
    return psz;
}

extern "C" void clibReplaceChar(char* pBuffer, int nLength, char chOld, char chNew) {
    if (pBuffer == nullptr) return;
    for (int i = 0; i < nLength; ++i) {
        if (pBuffer[i] == chOld) pBuffer[i] = chNew;
    }
}

extern "C" char* clibRemoveLines(char* psz, const char* pszPrefix) {
    if (psz == nullptr || pszPrefix == nullptr || pszPrefix[0] == '\0') return psz;
    size_t nPrefix = std::strlen(pszPrefix);
    char* pLine = psz;
    while (*pLine) {
        char* pEnd = std::strstr(pLine, "\r\n");
        char* pNext = pEnd == nullptr ? pLine + std::strlen(pLine) : pEnd + 2;
        if (std::strncmp(pLine, pszPrefix, nPrefix) == 0) {
            std::memmove(pLine, pNext, std::strlen(pNext) + 1);
        } else {
            pLine = pNext;
        }
    }
    return psz;
}

extern "C" char* clibLfToCrLf(char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return pszBuffer;
    size_t nLen = strnlen(pszBuffer, static_cast<size_t>(nSize));
    if (nLen >= static_cast<size_t>(nSize)) return pszBuffer;
    size_t nLone = 0;
    for (size_t i = 0; i < nLen; ++i) {
        if (pszBuffer[i] == '\n' && (i == 0 || pszBuffer[i - 1] != '\r')) ++nLone;
    }
    size_t nRoom = static_cast<size_t>(nSize) - 1 - nLen;
    size_t nConvert = nLone < nRoom ? nLone : nRoom;
    // From the end: the line feeds nearest the end are converted first.
    size_t j = nLen + nConvert;
    pszBuffer[j] = '\0';
    for (size_t i = nLen; i-- > 0 && nConvert > 0;) {
        pszBuffer[--j] = pszBuffer[i];
        if (pszBuffer[i] == '\n' && (i == 0 || pszBuffer[i - 1] != '\r')) {
            pszBuffer[--j] = '\r';
            --nConvert;
        }
    }
    return pszBuffer;
}

extern "C" char* clibZeroPad(char* pszBuffer, int nWidth, const char* psz) {
    if (pszBuffer == nullptr || nWidth < 1) return pszBuffer;
    size_t nField = static_cast<size_t>(nWidth - 1);
    std::memset(pszBuffer, '0', nField);
    pszBuffer[nField] = '\0';
    size_t nLen = psz == nullptr ? 0 : std::strlen(psz);
    if (nLen >= nField) {
        std::memcpy(pszBuffer, psz, nField);
    } else if (nLen > 0) {
        std::memcpy(pszBuffer + nField - nLen, psz, nLen);
    }
    return pszBuffer;
}

namespace {

// The [start, start+count) part of a text of nLen characters, clamped.
void MidRange(int nLen, int nStart, int nCount, int* pnFrom, int* pnCount) {
    if (nStart < 0) nStart = 0;
    if (nStart > nLen) nStart = nLen;
    int nAvail = nLen - nStart;
    if (nCount == -1 || nCount > nAvail) nCount = nAvail;
    if (nCount < 1) nCount = 0;
    *pnFrom = nStart;
    *pnCount = nCount;
}

char* CopyPart(const char* psz, int nFrom, int nCount, char* pszOut) {
    if (pszOut == nullptr) return nullptr;
    std::memmove(pszOut, psz + nFrom, static_cast<size_t>(nCount));
    pszOut[nCount] = '\0';
    return pszOut;
}

int RightStart(int nLen, int nCount) {
    if (nCount == -1 || nCount > nLen) return 0;
    return nCount < 1 ? nLen : nLen - nCount;
}

}  // namespace

extern "C" char* clibMid(const char* psz, int nStart, int nCount, char* pszOut) {
    if (psz == nullptr) psz = "";
    int nFrom = 0, n = 0;
    MidRange(Length(psz), nStart, nCount, &nFrom, &n);
    return CopyPart(psz, nFrom, n, pszOut);
}

extern "C" char* clibLeft(const char* psz, int nCount, char* pszOut) {
    return clibMid(psz, 0, nCount, pszOut);
}

extern "C" char* clibRight(const char* psz, int nCount, char* pszOut) {
    if (psz == nullptr) psz = "";
    int nLen = Length(psz);
    return clibMid(psz, RightStart(nLen, nCount), -1, pszOut);
}

extern "C" char* clibMidInPlace(char* psz, int nStart, int nCount) {
    if (psz == nullptr) return nullptr;
    return clibMid(psz, nStart, nCount, psz);
}

extern "C" char* clibLeftInPlace(char* psz, int nCount) {
    return clibMidInPlace(psz, 0, nCount);
}

extern "C" char* clibRightInPlace(char* psz, int nCount) {
    if (psz == nullptr) return nullptr;
    return clibMidInPlace(psz, RightStart(Length(psz), nCount), -1);
}

extern "C" char* clibRandomStr(char* pszBuffer, int nLength) {
    static const char kChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    constexpr unsigned kAlphabet = 62;
    // Bytes from 248 up are drawn again, so that every character is equally
    // likely (248 = 4 x 62).
    constexpr unsigned kLimit = 256 - 256 % kAlphabet;
    if (pszBuffer == nullptr || nLength < 0) return pszBuffer;
    unsigned char pool[64];
    size_t nPool = 0, nUsed = 0;
    for (int i = 0; i < nLength;) {
        if (nUsed == nPool) {
            bool bOk = platform::FillRandom(pool, sizeof(pool));
            CLIB_VERIFY(bOk);
            if (!bOk) {
                pszBuffer[0] = '\0';
                return pszBuffer;
            }
            nPool = sizeof(pool);
            nUsed = 0;
        }
        unsigned char b = pool[nUsed++];
        if (b >= kLimit) continue;
        pszBuffer[i++] = kChars[b % kAlphabet];
    }
    pszBuffer[nLength] = '\0';
    return pszBuffer;
}
