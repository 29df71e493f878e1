#include "formula/FuncTable.h"

#include <cstring>

#include "formula/FmlStrHash.h"
#include "formula/FormulaText.h"

namespace {

tag_FuncEntry g_aFuncTable[kFmlFuncCount] = {
#include "formula/FuncTableData.inc"
};

// kFmlImpl traits of each record's routine, by table position.
uint8_t g_abImplTraits[kFmlFuncCount] = {};
static_assert(FmlWritesArg(kFmlMaxWrittenArgs - 1) <= 0xFF, "traits are kept in a byte");

constexpr int kMaxId = 1400;

// Name and id indexes over the table, built on first use. The table itself is
// searched first to last, so each index keeps the first record of a key.
struct FuncIndex {
    CFmlStrHash hashFunctions{512};  // upper-case name -> position + 1
    CFmlStrHash hashAll{512};        // operators included
    const tag_FuncEntry* apById[kMaxId] = {};

    FuncIndex() {
        for (int i = 0; i < kFmlFuncCount; ++i) {
            const tag_FuncEntry& entry = g_aFuncTable[i];
            hashAll.Insert(entry.acName, i + 1);
            if (!entry.IsOperator()) hashFunctions.Insert(entry.acName, i + 1);
            if (entry.nId >= 0 && entry.nId < kMaxId && apById[entry.nId] == nullptr) {
                apById[entry.nId] = &entry;
            }
        }
    }
};

FuncIndex& Index() {
    static FuncIndex s_index;
    return s_index;
}

}  // namespace

const tag_FuncEntry* FmlGetFunction(int n) {
    return n >= 0 && n < kFmlFuncCount ? &g_aFuncTable[n] : nullptr;
}

const tag_FuncEntry* FmlFindFunctionN(const char* pszName, int nLen, bool bOperators) {
    char acKey[sizeof(g_aFuncTable[0].acName)];
    if (pszName == nullptr || nLen <= 0 ||
        !FmlUpperName(acKey, sizeof(acKey), pszName, static_cast<size_t>(nLen))) {
        return nullptr;
    }
    CFmlStrHash& hash = bOperators ? Index().hashAll : Index().hashFunctions;
    int64_t nPos = hash.Find(acKey);
    return nPos > 0 ? &g_aFuncTable[nPos - 1] : nullptr;
}

const tag_FuncEntry* FmlFindFunction(const char* pszName, bool bOperators) {
    if (pszName == nullptr) return nullptr;
    return FmlFindFunctionN(pszName, static_cast<int>(std::strlen(pszName)), bOperators);
}

const tag_FuncEntry* FmlFindOperator(const char* pszSpelling) {
    if (pszSpelling == nullptr) return nullptr;
    for (int i = kFmlLibraryCount; i < kFmlFuncCount; ++i) {
        if (std::strcmp(g_aFuncTable[i].acName, pszSpelling) == 0) return &g_aFuncTable[i];
    }
    return nullptr;
}

const tag_FuncEntry* FmlFindFunctionById(int32_t nId) {
    return nId >= 0 && nId < kMaxId ? Index().apById[nId] : nullptr;
}

bool FmlSetFunctionImpl(int32_t nId, FMLFUNCIMPL pfnImpl, uint32_t nTraits) {
    bool bFound = false;
    for (int i = 0; i < kFmlFuncCount; ++i) {
        if (g_aFuncTable[i].nId == nId) {
            g_aFuncTable[i].pfnImpl = pfnImpl;
            g_abImplTraits[i] = static_cast<uint8_t>(pfnImpl != nullptr ? nTraits : 0);
            bFound = true;
        }
    }
    return bFound;
}

uint32_t FmlGetImplTraits(const tag_FuncEntry* pEntry) {
    if (pEntry < g_aFuncTable || pEntry >= g_aFuncTable + kFmlFuncCount) return 0;
    return g_abImplTraits[pEntry - g_aFuncTable];
}
