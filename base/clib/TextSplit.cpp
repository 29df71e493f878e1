/*
 * Breaks delimited text into parts, either by cutting the caller's text with zeros or by copying
 * one part out. The cutting calls hand back pointers into that text, so their results live only as
 * long as it does, and a second pass over the same text stops at the first zero written.
 * Separators given as one character are wrapped into a short string and passed on to the string
 * form; SplitAt does the general cutting, FindField and SplitCopyCut the copying. The token
 * readers advance a cursor the caller keeps, since nothing is stored here between calls.
 */
#include "base/clib/TextSplit.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "base/clib/Base64.h"
#include "base/clib/ClibShared.h"
#include "base/clib/TextFunc.h"
#include "base/clib/Verify.h"

namespace {

constexpr int kFieldSize = 260;  // one field of at most 259 characters

// Trims an item in place: returns its first kept character and writes zeros
// over its trailing blanks and tabs.
char* TrimItem(char* pItem) {
    // The pointer advances and no bytes move, so the result can differ from pItem and callers must
    // store it. An item of blanks alone ends at its terminator, which leaves the second loop
    // nothing to do.
    while (clibIsBlankOrTab(*pItem))
        ++pItem;
    size_t nLen = std::strlen(pItem);
    while (nLen > 0 && clibIsBlankOrTab(pItem[nLen - 1]))
        pItem[--nLen] = '\0';
    return pItem;
}

// The split of clibSplitStr/clibSplitStrEx; nSep bytes of pszSep separate.
int SplitAt(char* psz, const char* pszSep, size_t nSep, bool bBrackets, char** ppItems, int nMax) {
    if (psz == nullptr || ppItems == nullptr) return -1;
    int nCount = 0;
    char* pItem = psz;
    for (char* p = psz;;) {
        // A group is stepped over as a whole, so separators inside it are not seen. With ";" the
        // text "[a;b];c" gives "a;b" and "c": the outer brackets turn into blanks, which TrimItem
        // strips at the item's edges. Inner pairs only move nDepth and stay in the text, so
        // "[a[b]]" gives "a[b]".
        if (bBrackets && *p == '[') {
            int nDepth = 0;
            char* q = p;
            for (; *q; ++q) {
                if (*q == '[') ++nDepth;
                if (*q == ']' && --nDepth == 0) break;
            }
            // Separators before this group are already cut by now, and the pointers stored so far
            // are untrimmed. After -1 neither the text nor ppItems is fit for use.
            if (*q == '\0') return -1;
            *p = ' ';
            *q = ' ';
            p = q + 1;
            continue;
        }
        // The terminator closes an item just as a separator does. An empty text therefore gives
        // one empty item, and "a;" gives two, the second one empty.
        bool bEnd = *p == '\0';
        if (bEnd || std::strncmp(p, pszSep, nSep) == 0) {
            if (nCount >= nMax) return -1;
            *p = '\0';
            ppItems[nCount++] = pItem;
            if (bEnd) break;
            p += nSep;
            pItem = p;
            continue;
        }
        ++p;
    }
    for (int i = 0; i < nCount; ++i)
        ppItems[i] = TrimItem(ppItems[i]);
    return nCount;
}

// Start and length of the nIndex-th field, or false when it is missing.
bool FindField(const char* psz, int nIndex, const char* pszSep, size_t nSep, const char** ppField,
               size_t* pnLen) {
    // Each round moves p behind one more separator. For index 3 of "a;b;c" two rounds leave p at
    // "c". An index of 1 or less runs no round and takes the first field. An empty field counts as
    // found with length 0.
    const char* p = psz;
    for (int i = 1; i < nIndex; ++i) {
        const char* q = std::strstr(p, pszSep);
        if (q == nullptr) return false;
        p = q + nSep;
    }
    const char* pEnd = std::strstr(p, pszSep);
    *ppField = p;
    *pnLen = pEnd == nullptr ? std::strlen(p) : static_cast<size_t>(pEnd - p);
    return true;
}

// Copies nLen bytes, or as many as fit before the zero: with nSize 4, "hello" becomes "hel". nSize
// must be at least 1, because nSize - 1 is converted to an unsigned size.
char* SplitCopyCut(char* pszOut, int nSize, const char* p, size_t nLen) {
    if (nLen > static_cast<size_t>(nSize - 1)) nLen = static_cast<size_t>(nSize - 1);
    std::memcpy(pszOut, p, nLen);
    pszOut[nLen] = '\0';
    return pszOut;
}

}  // namespace

extern "C" int clibSplitStr(char* psz, char chSep, BOOL bBrackets, char** ppItems, int nMax) {
    char szSep[2] = {chSep, '\0'};
    // A zero chSep matches only at the terminator, so the whole text comes back as one item.
    return SplitAt(psz, szSep, 1, bBrackets != FALSE, ppItems, nMax);
}

extern "C" int clibSplitStrEx(char* psz, const char* pszSep, BOOL bBrackets, char** ppItems,
                              int nMax) {
    if (pszSep == nullptr || pszSep[0] == '\0') return 0;
    return SplitAt(psz, pszSep, std::strlen(pszSep), bBrackets != FALSE, ppItems, nMax);
}

extern "C" int clibSplitExact(char* psz, const char* pszSep, int nCount, char** ppItems) {
    if (psz == nullptr || ppItems == nullptr || nCount < 1) return -1;
    size_t nSep = pszSep == nullptr ? 0 : std::strlen(pszSep);
    // Count the separators first, so that a text with too few stays whole.
    const char* p = psz;
    // Only nCount - 1 separators are needed, so a count of 1 succeeds without any and returns the
    // text as it is. An empty or null separator fails for higher counts.
    for (int i = 0; i < nCount - 1; ++i) {
        const char* q = nSep == 0 ? nullptr : std::strstr(p, pszSep);
        if (q == nullptr) return -1;
        p = q + nSep;
    }
    char* pItem = psz;
    for (int i = 0; i < nCount - 1; ++i) {
        // Cannot be null: the search starts from the same places as the counting loop, which found
        // every separator needed. With "=" and a count of 2, "a = b = c" gives "a" and " b = c".
        char* q = std::strstr(pItem, pszSep);
        *q = '\0';
        ppItems[i] = TrimItem(pItem);
        pItem = q + nSep;
    }
    ppItems[nCount - 1] = pItem;
    return nCount;
}

extern "C" int clibSplitKeyValues(char* psz, int nMax, char** ppKeys, char** ppValues,
                                  const char* pszItemSep, const char* pszKeySep) {
    if (ppKeys == nullptr || ppValues == nullptr) return -1;
    // ppKeys holds the whole items at first; the loop below shortens each one to its key and fills
    // in the value beside it.
    int nCount = clibSplitStrEx(psz, pszItemSep, FALSE, ppKeys, nMax);
    if (nCount <= 0) return nCount;
    size_t nKeySep = pszKeySep == nullptr ? 0 : std::strlen(pszKeySep);
    for (int i = 0; i < nCount; ++i) {
        char* pItem = ppKeys[i];
        char* pCut = nKeySep == 0 ? nullptr : std::strstr(pItem, pszKeySep);
        if (pCut == nullptr) {
            // The value points at the item's own terminator, so it is an empty string and not
            // null. "a=1;b" gives the values "1" and "".
            ppValues[i] = pItem + std::strlen(pItem);
        } else {
            *pCut = '\0';
            ppValues[i] = TrimItem(pCut + nKeySep);
        }
        // The items were trimmed before the key separator was cut, so "a = 1" still leaves a blank
        // behind its key. This second trim removes it.
        ppKeys[i] = TrimItem(pItem);
    }
    return nCount;
}

extern "C" int clibSplitSections(char* psz, int nLength, char** ppNames, char** ppValues,
                                 int nMax) {
    if (psz == nullptr || nLength < 1 || ppNames == nullptr || ppValues == nullptr) return 0;
    // Stopping at an embedded zero matters later: no zero can lie between a recorded name and its
    // line feed, so the strchr in the second loop finds that line's end.
    size_t nLen = strnlen(psz, static_cast<size_t>(nLength));
    // First find the name lines (a line ending in ":\r\n"), then cut.
    int nCount = 0;
    size_t nLine = 0;
    while (nLine < nLen) {
        const char* pLf = static_cast<const char*>(std::memchr(psz + nLine, '\n', nLen - nLine));
        size_t nLf = pLf == nullptr ? nLen : static_cast<size_t>(pLf - psz);
        // The length test keeps both look-backs inside the current line. In "A:\r\nx\r\nB:\r\ny"
        // the lines at 0 and 7 qualify, while the one at 4 has "x" where the colon should be.
        if (pLf != nullptr && nLf >= nLine + 2 && psz[nLf - 1] == '\r' && psz[nLf - 2] == ':') {
            // Nothing has been cut yet, so a text with too many sections stays unchanged.
            if (nCount >= nMax) return -1;
            ppNames[nCount++] = psz + nLine;  // start of the name line, cut below
        }
        nLine = nLf + 1;
    }
    for (int i = 0; i < nCount; ++i) {
        char* pName = ppNames[i];
        char* pLf = std::strchr(pName, '\n');
        char* pValue = pLf + 1;
        char* pNext = i + 1 < nCount ? ppNames[i + 1] : nullptr;
        pLf[-2] = '\0';  // the colon
        // With no value lines, the byte before the next name is this name line's own line feed.
        // The value therefore takes the place of the "\r", just behind the zero that ends the
        // name.
        if (pNext == pValue) {
            pLf[-1] = '\0';  // no value lines: an empty value in the name line's "\r"
            pValue = pLf - 1;
        } else if (pNext != nullptr) {
            pNext[-1] = '\0';  // the line feed before the next name line
        }
        ppValues[i] = pValue;
    }
    return nCount;
}

extern "C" BOOL clibNextToken(const char** ppData, int* pnLeft, char chSep, const char** ppToken,
                              int* pnTokenLen) {
    if (ppData == nullptr || pnLeft == nullptr || *ppData == nullptr || *pnLeft <= 0) return FALSE;
    const char* p = *ppData;
    int nLeft = *pnLeft;
    const char* pSep = static_cast<const char*>(std::memchr(p, chSep, static_cast<size_t>(nLeft)));
    int nToken = pSep == nullptr ? nLeft : static_cast<int>(pSep - p);
    // The token is not terminated, so ppToken is only usable together with its length. "a,,b"
    // gives "a", then null with length 0, then "b".
    if (ppToken != nullptr) *ppToken = nToken == 0 ? nullptr : p;
    if (pnTokenLen != nullptr) *pnTokenLen = nToken;
    // A separator as the last byte leaves a range of 0, and the next call returns FALSE. "a," thus
    // yields one token here, where clibSplitStr would give two items.
    if (pSep == nullptr) {
        *ppData = nullptr;
        *pnLeft = 0;
    } else {
        *ppData = pSep + 1;
        *pnLeft = nLeft - nToken - 1;
    }
    return TRUE;
}

extern "C" char* clibGetFieldEx(const char* psz, char* pszOut, int nSize, int nIndex,
                                const char* pszSep) {
    CLIB_VERIFY_TEXT(pszOut != nullptr && nSize > 0, "lpszDest != NULL&&nSize > 0");
    if (pszOut == nullptr || nSize <= 0) return pszOut;
    pszOut[0] = '\0';
    if (psz == nullptr) return pszOut;
    const char* pField = nullptr;
    size_t nLen = 0;
    // Without a separator the whole text is the field, whatever nIndex says.
    if (pszSep == nullptr || pszSep[0] == '\0') {
        pField = psz;
        nLen = std::strlen(psz);
    } else if (!FindField(psz, nIndex, pszSep, std::strlen(pszSep), &pField, &nLen)) {
        // The output was emptied above, so a missing field and an empty one look the same to the
        // caller.
        return pszOut;
    }
    return SplitCopyCut(pszOut, nSize, pField, nLen);
}

extern "C" char* clibGetField(const char* psz, char* pszOut, int nSize, int nIndex, char chSep) {
    char szSep[2] = {chSep, '\0'};
    return clibGetFieldEx(psz, pszOut, nSize, nIndex, szSep);
}

extern "C" char* clibGetKeyValue(const char* psz, char* pszOut, int nSize, const char* pszKey,
                                 const char* pszItemSep, char chKeySep, BOOL bRest) {
    CLIB_VERIFY_TEXT(pszOut != nullptr && nSize > 0, "lpszDest != NULL&&nSize > 0");
    if (pszOut == nullptr || nSize <= 0) return pszOut;
    pszOut[0] = '\0';
    if (psz == nullptr || pszKey == nullptr) return pszOut;
    char szKey[kFieldSize];
    // Key and items are both held to 259 characters, so a longer item loses its tail before its
    // value is read.
    SplitCopyCut(szKey, sizeof(szKey), pszKey, std::strlen(pszKey));
    clibTrim(szKey);
    char szItem[kFieldSize];
    for (int i = 1;; ++i) {
        clibGetFieldEx(psz, szItem, sizeof(szItem), i, pszItemSep);
        // An empty field marks the end of the list as well as a gap in it: in "a=1;;b=2" the key
        // "b" is not reached.
        if (szItem[0] == '\0') break;
        char* pSep = std::strchr(szItem, chKeySep);
        if (pSep == nullptr) continue;
        *pSep = '\0';
        if (strcasecmp(clibTrim(szItem), szKey) != 0) continue;
        // The value lies behind the zero written over the separator, so trimming the key does not
        // touch it. For "k=a=b" bRest gives "a=b", otherwise the result is "a".
        char* pValue = pSep + 1;
        if (bRest) {
            clibTrim(pValue);
        } else {
            char* pEnd = std::strchr(pValue, chKeySep);
            if (pEnd != nullptr) *pEnd = '\0';
        }
        return SplitCopyCut(pszOut, nSize, pValue, std::strlen(pValue));
    }
    return pszOut;
}

extern "C" char* clibGetKeyValueChar(const char* psz, char* pszOut, int nSize, const char* pszKey,
                                     char chItemSep, char chKeySep) {
    char szSep[2] = {chItemSep, '\0'};
    return clibGetKeyValue(psz, pszOut, nSize, pszKey, szSep, chKeySep, FALSE);
}

extern "C" BOOL clibReadEnumToken(const char** ppCursor, char chSep, int* pnValue,
                                  const char* const* ppszNames, int nCount) {
    if (ppCursor == nullptr || *ppCursor == nullptr) return FALSE;
    const char* p = *ppCursor;
    while (clibIsBlankOrTab(*p))
        ++p;
    if (*p == '\0') return FALSE;
    const char* pSep = std::strchr(p, chSep);
    // strchr finds the terminator when asked for a zero, so a zero chSep has to be refused
    // separately; the cursor would otherwise move past the end of the text.
    if (pSep == nullptr || chSep == '\0') return FALSE;
    char szToken[kFieldSize];
    SplitCopyCut(szToken, sizeof(szToken), p, static_cast<size_t>(pSep - p));
    int nValue = 0;
    if (ppszNames != nullptr) {
        nValue = clibFindInList(szToken, ppszNames, nCount);
        if (nValue < 0) return FALSE;
    } else {
        nValue = std::atoi(szToken);
    }
    // Output and cursor change only after all checks have passed, so a FALSE leaves the caller at
    // the same token. "12;x" without names gives 12 and leaves the cursor at "x".
    if (pnValue != nullptr) *pnValue = nValue;
    *ppCursor = pSep + 1;
    return TRUE;
}

extern "C" int clibBase64DecodeStr(const char* pszBase64, char* pszBuffer, int nSize) {
    int n = clibBase64Decode(pszBase64, pszBuffer, nSize);
    // A result that fills the buffer exactly has no room for the zero: 4 decoded bytes need a
    // buffer of 5.
    if (n < 0 || n >= nSize) return -1;
    pszBuffer[n] = '\0';
    return n;
}
