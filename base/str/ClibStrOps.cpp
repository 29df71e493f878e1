// The text operations of TClibStr: substrings, tokens, searches, in-place
// edits, trims, replacement, case, UTF-8 conversion and whole-file load/save.
#include <climits>
#include <cstdio>
#include <cstring>
#include <utility>

#include "base/clib/CodePage.h"
#include "base/clib/Url.h"
#include "base/clib/Verify.h"
#include "base/str/ClibStr.h"
#include "base/sys/SysApi.h"

namespace {

constexpr size_t kHostPortWork = 2048;  // an address of at most 2047 bytes

// White space of the default locale.
bool IsWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The next character: a byte of 0xA0 or above followed by a non-zero byte
// starts a double-byte character.
char* NextChar(char* p) {
    return const_cast<char*>(clibCharNext(p));
}

}  // namespace

void TClibStr::AllocCopy(TClibStr& strDest, int nCopyLen, int nCopyIndex, int nExtraLen) const {
    TClibStr strNew;
    int nNewLen = nCopyLen + nExtraLen;
    if (nNewLen > 0 && strNew.AllocBuffer(nNewLen)) {
        std::memcpy(strNew.m_pchData, m_pchData + nCopyIndex, static_cast<size_t>(nCopyLen));
    }
    strDest = std::move(strNew);
}

TClibStr TClibStr::Mid(int nFirst, int nCount) const {
    int nLen = GetLength();
    if (nFirst < 0) nFirst = 0;
    if (nCount < 0) nCount = 0;
    if (nFirst > nLen) return TClibStr();
    if (nCount > nLen - nFirst) nCount = nLen - nFirst;
    if (nFirst == 0 && nCount == nLen) return *this;
    TClibStr strDest;
    AllocCopy(strDest, nCount, nFirst, 0);
    return strDest;
}

TClibStr TClibStr::Mid(int nFirst) const {
    return Mid(nFirst, GetLength() - nFirst);
}

TClibStr TClibStr::Left(int nCount) const {
    if (nCount < 0) nCount = 0;
    if (nCount >= GetLength()) return *this;
    TClibStr strDest;
    AllocCopy(strDest, nCount, 0, 0);
    return strDest;
}

TClibStr TClibStr::Right(int nCount) const {
    if (nCount < 0) nCount = 0;
    int nLen = GetLength();
    if (nCount >= nLen) return *this;
    TClibStr strDest;
    AllocCopy(strDest, nCount, nLen - nCount, 0);
    return strDest;
}

TClibStr TClibStr::SpanIncluding(const char* pszChars) const {
    return Left(static_cast<int>(std::strspn(m_pchData, pszChars != nullptr ? pszChars : "")));
}

TClibStr TClibStr::SpanExcluding(const char* pszChars) const {
    return Left(static_cast<int>(std::strcspn(m_pchData, pszChars != nullptr ? pszChars : "")));
}

namespace {

// Cuts the token before a separator of nSepLen bytes found at nAt (-1: none).
void CutFront(TClibStr& str, int nAt, int nSepLen, TClibStr& strToken, bool bEmptyIfMissing) {
    if (nAt >= 0) {
        TClibStr strCut = str.Left(nAt);
        str.Delete(0, nAt + nSepLen);
        strToken = std::move(strCut);
    } else if (bEmptyIfMissing) {
        strToken.Empty();
    } else {
        strToken = str;
        str.Empty();
    }
}

}  // namespace

bool TClibStr::CutToken(char ch, TClibStr& strToken, bool bEmptyIfMissing) {
    if (GetLength() == 0) return false;
    CutFront(*this, Find(ch), 1, strToken, bEmptyIfMissing);
    return true;
}

bool TClibStr::CutToken(const char* pszSep, TClibStr& strToken, bool bEmptyIfMissing) {
    if (GetLength() == 0) return false;
    // An empty separator counts as missing, so that callers cutting in a
    // loop always come to an end.
    bool bSep = pszSep != nullptr && pszSep[0] != '\0';
    CutFront(*this, bSep ? Find(pszSep) : -1, bSep ? static_cast<int>(std::strlen(pszSep)) : 0,
             strToken, bEmptyIfMissing);
    return true;
}

bool TClibStr::CutLastToken(char ch, TClibStr& strToken) {
    int nLen = GetLength();
    if (nLen == 0) return false;
    int nAt = ReverseFind(ch);
    if (nAt >= 0) {
        TClibStr strCut = Mid(nAt + 1);
        Delete(nAt, nLen - nAt);
        strToken = std::move(strCut);
    } else {
        strToken = *this;
        Empty();
    }
    return true;
}

int TClibStr::Find(char ch) const {
    if (GetLength() == 0) return -1;
    const char* p = std::strchr(m_pchData, ch);
    return p == nullptr ? -1 : static_cast<int>(p - m_pchData);
}

int TClibStr::Find(char ch, int nStart) const {
    if (nStart >= GetLength()) return -1;
    if (nStart < 0) nStart = 0;
    const char* p = std::strchr(m_pchData + nStart, ch);
    return p == nullptr ? -1 : static_cast<int>(p - m_pchData);
}

int TClibStr::Find(const char* pszSub) const {
    return Find(pszSub, 0);
}

int TClibStr::Find(const char* pszSub, int nStart) const {
    if (pszSub == nullptr || nStart > GetLength()) return -1;
    if (nStart < 0) nStart = 0;
    const char* p = std::strstr(m_pchData + nStart, pszSub);
    return p == nullptr ? -1 : static_cast<int>(p - m_pchData);
}

int TClibStr::ReverseFind(char ch) const {
    const char* p = std::strrchr(m_pchData, ch);
    return p == nullptr ? -1 : static_cast<int>(p - m_pchData);
}

int TClibStr::FindOneOf(const char* pszChars) const {
    if (pszChars == nullptr) return -1;
    const char* p = std::strpbrk(m_pchData, pszChars);
    return p == nullptr ? -1 : static_cast<int>(p - m_pchData);
}

void TClibStr::SetAt(int nIndex, char ch) {
    if (nIndex < 0 || nIndex >= GetLength() || !CopyBeforeWrite()) return;
    m_pchData[nIndex] = ch;
}

int TClibStr::Insert(int nIndex, char ch) {
    return Insert(nIndex, std::string_view(&ch, 1));
}

int TClibStr::Insert(int nIndex, const char* psz) {
    if (psz == nullptr || psz[0] == '\0') return GetLength();
    // A text inside this block would move with it: take a copy first.
    TClibStr strCopy;
    if (InOwnBlock(psz)) {
        strCopy = psz;
        psz = strCopy.Str();
    }
    return Insert(nIndex, std::string_view(psz));
}

int TClibStr::Insert(int nIndex, std::string_view text) {
    int nLen = GetLength();
    int nInsert = static_cast<int>(text.size());
    if (nInsert > INT_MAX - nLen) return nLen;
    if (nIndex < 0) nIndex = 0;
    if (nIndex > nLen) nIndex = nLen;
    // Grown to exactly the new length (by its size class) when short.
    if (LoadRefs(GetData()) > 1 || GetData()->nAllocLength < nLen + nInsert) {
        if (!MoveToNewBlock(nLen + nInsert)) return nLen;
    }
    std::memmove(m_pchData + nIndex + nInsert, m_pchData + nIndex,
                 static_cast<size_t>(nLen - nIndex) + 1);
    std::memcpy(m_pchData + nIndex, text.data(), static_cast<size_t>(nInsert));
    MutableData()->nDataLength = nLen + nInsert;
    return nLen + nInsert;
}

int TClibStr::Delete(int nIndex, int nCount) {
    int nLen = GetLength();
    if (nIndex < 0) nIndex = 0;
    if (nCount > 0 && nIndex < nLen && CopyBeforeWrite()) {
        int nRemove = nCount < nLen - nIndex ? nCount : nLen - nIndex;
        std::memmove(m_pchData + nIndex, m_pchData + nIndex + nRemove,
                     static_cast<size_t>(nLen - nIndex - nRemove) + 1);
        MutableData()->nDataLength = nLen - nRemove;
    }
    return nLen;
}

int TClibStr::Replace(char chOld, char chNew) {
    if (chOld == chNew || GetLength() == 0 || !CopyBeforeWrite()) return 0;
    int nCount = 0;
    char* pEnd = m_pchData + GetLength();
    for (char* p = m_pchData; p < pEnd; p = NextChar(p)) {
        // The step is taken from the new byte.
        if (*p == chOld) {
            *p = chNew;
            ++nCount;
        }
    }
    return nCount;
}

int TClibStr::Replace(const char* pszOld, const char* pszNew) {
    int nLen = GetLength();
    if (pszOld == nullptr || pszOld[0] == '\0' || nLen == 0) return 0;
    if (pszNew == nullptr) pszNew = "";
    // The texts may lie in this block, which may move.
    TClibStr strOldCopy, strNewCopy;
    if (InOwnBlock(pszOld)) {
        strOldCopy = pszOld;
        pszOld = strOldCopy.Str();
    }
    if (InOwnBlock(pszNew)) {
        strNewCopy = pszNew;
        pszNew = strNewCopy.Str();
    }
    size_t nOld = std::strlen(pszOld);
    size_t nNew = std::strlen(pszNew);
    // Occurrences in every zero-separated segment, without overlap.
    const char* pEnd = m_pchData + nLen;
    int64_t nCount = 0;
    for (const char* s = m_pchData; s < pEnd; s += std::strlen(s) + 1) {
        for (const char* q = std::strstr(s, pszOld); q != nullptr;
             q = std::strstr(q + nOld, pszOld)) {
            ++nCount;
        }
    }
    if (nCount == 0) return 0;
    int64_t nNewLen = nLen + nCount * (static_cast<int64_t>(nNew) - static_cast<int64_t>(nOld));
    if (nNewLen > INT_MAX || !CopyBeforeWrite()) return 0;

    // The result is built apart and then takes this block's place (or this
    // block takes it, when it is large enough).
    TClibStr strResult;
    if (nNewLen > 0 && !strResult.AllocBuffer(static_cast<int>(nNewLen))) return 0;
    char* pOut = strResult.m_pchData;
    pEnd = m_pchData + nLen;  // the block may have moved
    for (const char* s = m_pchData; s < pEnd;) {
        const char* q = std::strstr(s, pszOld);
        const char* pSegEnd = s + std::strlen(s);
        if (q == nullptr) {
            // The rest of the segment and its zero (the last one is the
            // terminator, written below).
            size_t nRest = static_cast<size_t>(pSegEnd - s);
            std::memcpy(pOut, s, nRest);
            pOut += nRest;
            if (pSegEnd < pEnd) *pOut++ = '\0';
            s = pSegEnd + 1;
            continue;
        }
        std::memcpy(pOut, s, static_cast<size_t>(q - s));
        pOut += q - s;
        std::memcpy(pOut, pszNew, nNew);
        pOut += nNew;
        s = q + nOld;
        if (s == pSegEnd && s < pEnd) {
            *pOut++ = '\0';
            s = pSegEnd + 1;
        }
    }
    if (GetData()->nAllocLength >= nNewLen) {
        std::memcpy(m_pchData, strResult.m_pchData, static_cast<size_t>(nNewLen));
        MutableData()->nDataLength = static_cast<int>(nNewLen);
        m_pchData[nNewLen] = '\0';
    } else {
        std::swap(m_pchData, strResult.m_pchData);
    }
    return static_cast<int>(nCount);
}

int TClibStr::Remove(char ch) {
    int nLen = GetLength();
    if (nLen == 0 || !CopyBeforeWrite()) return 0;
    char* pEnd = m_pchData + nLen;
    char* pOut = m_pchData;
    for (char* p = m_pchData; p < pEnd;) {
        char* pNext = NextChar(p);
        if (pNext > pEnd) pNext = pEnd;
        if (*p != ch) {
            std::memmove(pOut, p, static_cast<size_t>(pNext - p));
            pOut += pNext - p;
        }
        p = pNext;
    }
    int nRemoved = static_cast<int>(pEnd - pOut);
    *pOut = '\0';
    MutableData()->nDataLength = nLen - nRemoved;
    return nRemoved;
}

void TClibStr::MakeUpper() {
    if (GetLength() > 0 && CopyBeforeWrite()) _strupr(m_pchData);
}

void TClibStr::MakeLower() {
    if (GetLength() > 0 && CopyBeforeWrite()) _strlwr(m_pchData);
}

void TClibStr::SwapCase() {
    if (GetLength() > 0 && CopyBeforeWrite()) clibStrSwapCase(m_pchData);
}

namespace {

// Length of the leading run of characters whose first byte matches.
template <typename Match>
int LeadingRun(char* psz, int nLen, Match match) {
    char* pEnd = psz + nLen;
    char* p = psz;
    while (p < pEnd && match(*p))
        p = NextChar(p);
    return static_cast<int>((p < pEnd ? p : pEnd) - psz);
}

// Where the trailing run of matching characters begins (the length when
// there is none), walking from the front character by character.
template <typename Match>
int TrailingRunStart(char* psz, int nLen, Match match) {
    char* pEnd = psz + nLen;
    char* pRun = nullptr;
    for (char* p = psz; p < pEnd; p = NextChar(p)) {
        if (!match(*p)) {
            pRun = nullptr;
        } else if (pRun == nullptr) {
            pRun = p;
        }
    }
    return pRun == nullptr ? nLen : static_cast<int>(pRun - psz);
}

}  // namespace

void TClibStr::TrimLeft() {
    if (!CopyBeforeWrite()) return;
    Delete(0, LeadingRun(m_pchData, GetLength(), IsWhite));
}

void TClibStr::TrimLeft(char ch) {
    if (!CopyBeforeWrite()) return;
    Delete(0, LeadingRun(m_pchData, GetLength(), [ch](char c) { return c == ch; }));
}

void TClibStr::TrimLeft(const char* pszChars) {
    if (pszChars == nullptr || pszChars[0] == '\0' || !CopyBeforeWrite()) return;
    auto inSet = [pszChars](char c) { return c != '\0' && std::strchr(pszChars, c) != nullptr; };
    Delete(0, LeadingRun(m_pchData, GetLength(), inSet));
}

void TClibStr::TrimRight() {
    if (!CopyBeforeWrite()) return;
    int nLen = GetLength();
    Delete(TrailingRunStart(m_pchData, nLen, IsWhite), nLen);
}

void TClibStr::TrimRight(char ch) {
    if (!CopyBeforeWrite()) return;
    int nLen = GetLength();
    Delete(TrailingRunStart(m_pchData, nLen, [ch](char c) { return c == ch; }), nLen);
}

void TClibStr::TrimRight(const char* pszChars) {
    if (pszChars == nullptr || !CopyBeforeWrite()) return;
    auto inSet = [pszChars](char c) { return c != '\0' && std::strchr(pszChars, c) != nullptr; };
    int nLen = GetLength();
    Delete(TrailingRunStart(m_pchData, nLen, inSet), nLen);
}

namespace {

typedef int (*PFNCONVERT)(const char*, int, UINT, char*, int);

// The text converted into a new string with room for three bytes per byte.
TClibStr Convert(const char* psz, int nLen, UINT nCodePage, PFNCONVERT pfnConvert) {
    TClibStr strResult;
    if (nLen <= 0 || nLen > (INT_MAX - 1) / 3) return strResult;
    char* pszBuf = strResult.GetBuffer(3 * nLen);
    CLIB_VERIFY(pszBuf != NULL);
    if (pszBuf == nullptr) return strResult;
    int n = pfnConvert(psz, nLen, nCodePage, pszBuf, 3 * nLen + 1);
    if (n > 0) {
        strResult.ReleaseBuffer(n);
    } else {
        strResult.Empty();
    }
    return strResult;
}

}  // namespace

TClibStr TClibStr::ToUTF8(UINT nCodePage) const {
    return Convert(m_pchData, GetLength(), nCodePage, clibAnsiToUtf8Ex);
}

TClibStr TClibStr::FromUTF8(UINT nCodePage) const {
    return Convert(m_pchData, GetLength(), nCodePage, clibUtf8ToAnsiEx);
}

bool TClibStr::LoadFromFile(const char* pszPath) {
    if (pszPath == nullptr) return false;
    FILE* fp = std::fopen(pszPath, "rb");
    if (fp == nullptr) return false;
    long nSize = _filelength(fileno(fp));
    bool bOk = true;
    if (nSize > 0 && nSize < INT_MAX) {
        char* pBuf = GetBuffer(static_cast<int>(nSize));
        bOk = pBuf != nullptr;
        if (bOk)
            ReleaseBuffer(static_cast<int>(std::fread(pBuf, 1, static_cast<size_t>(nSize), fp)));
    } else if (nSize == 0) {
        Empty();
    } else {
        bOk = false;  // too large for a string, or no length
    }
    std::fclose(fp);
    return bOk;
}

bool TClibStr::SaveToFile(const char* pszPath) const {
    if (pszPath == nullptr) return false;
    FILE* fp = std::fopen(pszPath, "wb");
    if (fp == nullptr) return false;
    size_t nLen = static_cast<size_t>(GetLength());
    // A short write (a full disk) is a failure, not a saved file.
    bool bOk = nLen == 0 || std::fwrite(m_pchData, 1, nLen, fp) == nLen;
    return std::fclose(fp) == 0 && bOk;
}

void clibSplitHostPort(const char* pszAddress, TClibStr& strHost, TClibStr& strPort,
                       BOOL bKeepBrackets) {
    strHost.Empty();
    strPort.Empty();
    if (pszAddress == nullptr) return;
    char szWork[kHostPortWork];
    size_t n = strnlen(pszAddress, sizeof(szWork) - 1);
    std::memcpy(szWork, pszAddress, n);
    szWork[n] = '\0';
    char* pHost = nullptr;
    char* pPort = nullptr;
    clibSplitHostPortInPlace(szWork, &pHost, &pPort, bKeepBrackets);
    if (pHost != nullptr) strHost = pHost;
    if (pPort != nullptr) strPort = pPort;
    strHost.TrimLeft();
    strHost.TrimRight();
    strHost.MakeLower();
}
