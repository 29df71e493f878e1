#include "net/transport/ValueFilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "base/clib/TextSplit.h"

namespace {

constexpr int kMaxItems = 1024;

struct Range {
    unsigned long long nLow;
    unsigned long long nHigh;
};

// "<prefix><decimal>" into its number; false for anything else.
bool ParsePart(const char* psz, char chPrefix, unsigned long long* pnValue) {
    if (chPrefix == '\0' || psz[0] != chPrefix) return false;
    const char* pszDigits = psz + 1;
    if (*pszDigits < '0' || *pszDigits > '9') return false;
    char* pszEnd = nullptr;
    *pnValue = std::strtoull(pszDigits, &pszEnd, 10);
    return pszEnd != nullptr && *pszEnd == '\0';
}

// The item as a range, or false when it selects nothing.
bool ParseItem(char* pszItem, char chPrefix, Range* pRange) {
    char* pszDash = std::strchr(pszItem, '-');
    if (pszDash == nullptr) {
        if (!ParsePart(pszItem, chPrefix, &pRange->nLow)) return false;
        pRange->nHigh = pRange->nLow;
        return true;
    }
    if (std::strchr(pszDash + 1, '-') != nullptr) return false;  // exactly two parts
    *pszDash = '\0';
    return ParsePart(pszItem, chPrefix, &pRange->nLow) &&
           ParsePart(pszDash + 1, chPrefix, &pRange->nHigh);
}

template <class T>
int FilterList(const char* pszSelection, char chPrefix, const T* pInput, int nInput, T* pOutput,
               int nOutCapacity) {
    if (pszSelection == nullptr) return 0;
    std::string text(pszSelection);
    std::vector<char*> items(kMaxItems);
    int nItems = clibSplitStr(text.data(), ',', TRUE, items.data(), kMaxItems);
    if (nItems < 0) return -1;
    if (nItems == 0) return 0;
    if (std::strcmp(items[0], "*") == 0) {
        if (nInput > nOutCapacity) return -1;
        std::copy(pInput, pInput + nInput, pOutput);
        return nInput;
    }
    int nFirst = 0;
    bool bExclude = false;
    if (std::strcmp(items[0], "+") == 0 || std::strcmp(items[0], "-") == 0) {
        bExclude = items[0][0] == '-';
        nFirst = 1;
    }
    std::vector<Range> ranges;
    for (int i = nFirst; i < nItems; ++i) {
        Range range;
        if (ParseItem(items[i], chPrefix, &range)) ranges.push_back(range);
    }
    std::set<T> selected;
    for (int i = 0; i < nInput; ++i) {
        for (const Range& range : ranges) {
            if (pInput[i] >= range.nLow && pInput[i] <= range.nHigh) {
                selected.insert(pInput[i]);
                break;
            }
        }
    }
    int nCount = 0;
    if (!bExclude) {
        if (static_cast<int>(selected.size()) > nOutCapacity) return -1;
        for (T value : selected)
            pOutput[nCount++] = value;
        return nCount;
    }
    for (int i = 0; i < nInput; ++i) {
        if (selected.count(pInput[i]) != 0) continue;
        if (nCount >= nOutCapacity) return -1;
        pOutput[nCount++] = pInput[i];
    }
    std::sort(pOutput, pOutput + nCount);
    return nCount;
}

}  // namespace

void SortWords(WORD* pValues, int nCount) {
    if (pValues != nullptr && nCount > 1) std::sort(pValues, pValues + nCount);
}

void SortDwords(DWORD* pValues, int nCount) {
    if (pValues != nullptr && nCount > 1) std::sort(pValues, pValues + nCount);
}

int FilterWordList(const char* pszSelection, char chPrefix, const WORD* pInput, int nInput,
                   WORD* pOutput, int nOutCapacity) {
    return FilterList(pszSelection, chPrefix, pInput, nInput, pOutput, nOutCapacity);
}

int FilterDwordList(const char* pszSelection, char chPrefix, const DWORD* pInput, int nInput,
                    DWORD* pOutput, int nOutCapacity) {
    return FilterList(pszSelection, chPrefix, pInput, nInput, pOutput, nOutCapacity);
}
