#include "formula/FormulaRefs.h"

#include <memory>
#include <new>

#include "formula/FmlPtrArray.h"
#include "formula/FormulaGroups.h"
#include "formula/SuperAnaly.h"

namespace {

struct RefEntry {
    bool bCompiled = false;
    TFmlPtrArray<uint32_t> keys;
};

RefEntry g_aEntries[kFmlGroupCount][kFmlRefEntries];
TFmlPtrArray<uint32_t> g_visiting;
const tag_INDEXINFO* g_apCompiling[kFmlMaxNestedCompiles + 1];
int g_nCompiling = 0;

bool IsCompiling(const tag_INDEXINFO* pRecord) {
    for (int i = 0; i < g_nCompiling; ++i) {
        if (g_apCompiling[i] == pRecord) return true;
    }
    return false;
}

RefEntry* Entry(uint32_t nKey) {
    int nGroup = FmlKeyGroup(nKey);
    int nIndex = FmlKeyIndex(nKey);
    if (nGroup >= kFmlGroupCount || nIndex >= kFmlRefEntries) return nullptr;
    return &g_aEntries[nGroup][nIndex];
}

// Entries a compile may change: indices below the limit.
RefEntry* OwnEntry(uint32_t nKey) {
    if (nKey == kFmlNoKey || FmlKeyIndex(nKey) >= kFmlRefIndexLimit) return nullptr;
    return Entry(nKey);
}

bool IsVisiting(uint32_t nKey) {
    for (int i = 0; i < g_visiting.GetCount(); ++i) {
        if (*g_visiting.GetAt(i) == nKey) return true;
    }
    return false;
}

void Push(uint32_t nKey) {
    g_visiting.AppendNew(nKey);
}

void Pop() {
    g_visiting.RemoveLast();
}

void CarryFlags(const tag_INDEXINFO* pFrom, tag_INDEXINFO* pTo) {
    if (pTo == nullptr) return;
    pTo->nDelStatus |= pFrom->nDelStatus & (kFmlFlagFutureData | kFmlFlagExternal);
}

// Fills the entry of a program-only formula from its program's reference nodes.
void CollectFromProgram(RefEntry* pEntry, const tag_FormulaProgram* pProgram) {
    pEntry->keys.RemoveAll();
    const tag_FormulaNode* pNodes = pProgram->Nodes();
    for (int i = 0; i < pProgram->nNodeCount; ++i) {
        const tag_FormulaNode& node = pNodes[i];
        if (node.nKind < kFmlNodeRefGroup0 || node.nKind > kFmlNodeRefGroup2) continue;
        int nIndex = node.nValue - kFmlRefBase;
        if (nIndex < 0 || nIndex > 0xFFFF) continue;
        pEntry->keys.AppendNew(FmlFormulaKey(nIndex, node.nKind - kFmlNodeRefGroup0));
    }
    pEntry->bCompiled = true;
}

}  // namespace

bool FmlCheckReference(uint32_t nKey, tag_INDEXINFO* pReferrer) {
    tag_INDEXINFO* pFormula = FmlGetFormula(FmlKeyGroup(nKey), FmlKeyIndex(nKey));
    if (pFormula == nullptr) return false;
    if (pFormula->nDelStatus & kFmlFlagNative) return true;
    if (IsVisiting(nKey) || IsCompiling(pFormula)) return false;
    RefEntry* pEntry = Entry(nKey);
    if (pEntry == nullptr) return false;

    bool bResult = true;
    if (!pEntry->bCompiled && !(pFormula->nDelStatus & kFmlFlagProgramOnly)) {
        // Its own compile pushes it and checks its references.
        if (g_nCompiling >= kFmlMaxNestedCompiles) return false;
        std::unique_ptr<SuperAnaly> pCompiler(new (std::nothrow) SuperAnaly);
        bResult = pCompiler != nullptr && pCompiler->Compile(pFormula);
    } else {
        if (!pEntry->bCompiled) {
            if (pFormula->pProgram == nullptr) return true;
            CollectFromProgram(pEntry, pFormula->pProgram);
        }
        Push(nKey);
        for (int i = 0; i < pEntry->keys.GetCount() && bResult; ++i) {
            bResult = FmlCheckReference(*pEntry->keys.GetAt(i), pReferrer);
        }
        Pop();
    }
    CarryFlags(pFormula, pReferrer);
    return bResult;
}

uint32_t FmlOwnKey(const tag_INDEXINFO* pRecord) {
    if (pRecord == nullptr || pRecord->nIndexNo < 0) return kFmlNoKey;
    if (FmlGetFormula(pRecord->nSet, pRecord->nIndexNo) != pRecord) return kFmlNoKey;
    return FmlFormulaKey(pRecord->nIndexNo, pRecord->nSet);
}

void FmlBeginReferences(const tag_INDEXINFO* pRecord, uint32_t nKey) {
    if (g_nCompiling <= kFmlMaxNestedCompiles) g_apCompiling[g_nCompiling++] = pRecord;
    if (nKey == kFmlNoKey) return;
    if (RefEntry* pEntry = OwnEntry(nKey)) {
        pEntry->bCompiled = false;
        pEntry->keys.RemoveAll();
    }
    Push(nKey);
}

void FmlRecordReference(uint32_t nOwnKey, uint32_t nRefKey) {
    if (RefEntry* pEntry = OwnEntry(nOwnKey)) pEntry->keys.AppendNew(nRefKey);
}

void FmlEndReferences(const tag_INDEXINFO* pRecord, uint32_t nKey, bool bCompiled) {
    if (g_nCompiling > 0 && g_apCompiling[g_nCompiling - 1] == pRecord) --g_nCompiling;
    if (nKey == kFmlNoKey) return;
    Pop();
    if (RefEntry* pEntry = OwnEntry(nKey)) pEntry->bCompiled = bCompiled;
}

bool FmlIsReferenceCompiled(uint32_t nKey) {
    RefEntry* pEntry = Entry(nKey);
    return pEntry != nullptr && pEntry->bCompiled;
}

int FmlReferenceCount(uint32_t nKey) {
    RefEntry* pEntry = Entry(nKey);
    return pEntry != nullptr ? pEntry->keys.GetCount() : 0;
}

uint32_t FmlReferenceAt(uint32_t nKey, int n) {
    RefEntry* pEntry = Entry(nKey);
    const uint32_t* pKey = pEntry != nullptr ? pEntry->keys.GetAt(n) : nullptr;
    return pKey != nullptr ? *pKey : kFmlNoKey;
}

int FmlVisitingDepth() {
    return g_visiting.GetCount();
}

int FmlCompilingDepth() {
    return g_nCompiling;
}

void FmlResetReferences() {
    for (auto& group : g_aEntries) {
        for (RefEntry& entry : group) {
            entry.bCompiled = false;
            entry.keys.RemoveAll();
        }
    }
    g_visiting.RemoveAll();
    g_nCompiling = 0;
}
