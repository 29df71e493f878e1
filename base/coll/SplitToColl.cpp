/*
 * Cuts a text at a separator and appends the trimmed pieces to string collections, which are
 * emptied first. One loop finds the pieces and hands each to a sink; for pairs, a second step cuts
 * the piece into key and value before the sink stores them. Pieces lie in a stack buffer, so a
 * sink has to store a copy before it returns. Keys and values are appended in step, so equal
 * positions belong together.
 */
#include "base/coll/SplitToColl.h"

#include <cstring>

#include "base/clib/TextFunc.h"

namespace {

constexpr size_t kMaxPiece = 4095;

// Calls the sink with every trimmed piece of the text.
template <class FSink>
void ForEachPiece(const char* pszText, const char* pszSep, FSink sink) {
    // Length 0 makes the whole text one piece. strstr would find an empty separator at p itself,
    // and the loop would never advance.
    size_t nSep = pszSep != nullptr ? std::strlen(pszSep) : 0;
    const char* p = pszText;
    for (;;) {
        const char* pEnd = nSep > 0 ? std::strstr(p, pszSep) : nullptr;
        size_t nLen = pEnd != nullptr ? static_cast<size_t>(pEnd - p) : std::strlen(p);
        char szPiece[kMaxPiece + 1];
        // Only the copy is cut: p still moves by the full length, so a piece of 5000 characters
        // yields its first 4095 and the next one starts behind the separator.
        size_t nCopy = nLen < kMaxPiece ? nLen : kMaxPiece;
        std::memcpy(szPiece, p, nCopy);
        szPiece[nCopy] = 0;
        sink(clibTrim(szPiece));
        if (pEnd == nullptr) return;
        // A separator at the end leaves p on the terminator, which gives one more empty piece:
        // "a,,b," cut at "," yields "a", "", "b" and "".
        p = pEnd + nSep;
    }
}

// Cuts a piece at its pair separator into key and value.
template <class FSink>
void SplitPair(char* pszPiece, const char* pszPairSep, FSink sink) {
    // Works inside the caller's buffer: a terminator over the separator ends the key, and the
    // value is the tail. With "=", "a=b=c" gives "a" and "b=c". The halves are not trimmed again.
    char* pAt =
        pszPairSep != nullptr && *pszPairSep != 0 ? std::strstr(pszPiece, pszPairSep) : nullptr;
    if (pAt == nullptr) {
        sink(pszPiece, "");
        return;
    }
    *pAt = 0;
    sink(pszPiece, pAt + std::strlen(pszPairSep));
}

}  // namespace

void clibSplitToArray(const char* pszText, const char* pszSep, TClibArray<TClibStr>& array) {
    array.SetSize(0);
    if (pszText == nullptr || *pszText == 0) return;
    ForEachPiece(pszText, pszSep, [&array](const char* psz) { array.Add(psz); });
}

void clibSplitToList(const char* pszText, const char* pszSep, TClibList<TClibStr>& list) {
    list.RemoveAll();
    ForEachPiece(pszText != nullptr ? pszText : "", pszSep,
                 [&list](const char* psz) { list.AddTail(psz); });
}

void clibSplitPairsToArrays(const char* pszText, const char* pszSep, const char* pszPairSep,
                            TClibArray<TClibStr>& keys, TClibArray<TClibStr>& values) {
    keys.SetSize(0);
    values.SetSize(0);
    if (pszText == nullptr || *pszText == 0) return;
    ForEachPiece(pszText, pszSep, [&](char* pszPiece) {
        // An empty piece still adds a pair: "a=1;;b=2" gives three, the second with empty key and
        // value.
        SplitPair(pszPiece, pszPairSep, [&](const char* pszKey, const char* pszValue) {
            keys.Add(pszKey);
            values.Add(pszValue);
        });
    });
}

void clibSplitPairsToLists(const char* pszText, const char* pszSep, const char* pszPairSep,
                           TClibList<TClibStr>& keys, TClibList<TClibStr>& values) {
    keys.RemoveAll();
    values.RemoveAll();
    if (pszText == nullptr || *pszText == 0) return;
    ForEachPiece(pszText, pszSep, [&](char* pszPiece) {
        SplitPair(pszPiece, pszPairSep, [&](const char* pszKey, const char* pszValue) {
            keys.AddTail(pszKey);
            values.AddTail(pszValue);
        });
    });
}
