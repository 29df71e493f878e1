#include "formula/FormulaGroups.h"

#include <cstring>

#include "formula/FormulaText.h"

namespace {

tag_FormulaGroup g_aGroups[kFmlGroupCount] = {};

}  // namespace

void FmlSetFormulaGroup(int nGroup, tag_INDEXINFO** ppRecords, int nCount) {
    if (nGroup < 0 || nGroup >= kFmlGroupCount) return;
    g_aGroups[nGroup].ppRecords = ppRecords;
    g_aGroups[nGroup].nCount = ppRecords != nullptr && nCount > 0 ? nCount : 0;
}

const tag_FormulaGroup* FmlGetFormulaGroup(int nGroup) {
    return nGroup >= 0 && nGroup < kFmlGroupCount ? &g_aGroups[nGroup] : nullptr;
}

tag_INDEXINFO* FmlGetFormula(int nGroup, int nIndex) {
    const tag_FormulaGroup* pGroup = FmlGetFormulaGroup(nGroup);
    if (pGroup == nullptr || nIndex < 0 || nIndex >= pGroup->nCount) return nullptr;
    return pGroup->ppRecords[nIndex];
}

int FmlFindFormulaNoCase(int nGroup, const char* pszName, int nLen) {
    const tag_FormulaGroup* pGroup = FmlGetFormulaGroup(nGroup);
    if (pGroup == nullptr || pszName == nullptr) return -1;
    size_t nName =
        nLen < 0 ? std::strlen(pszName) : FmlFieldLen(pszName, static_cast<size_t>(nLen));
    if (nName == 0) return -1;
    // Every word the compiler cannot place otherwise (numbers among them)
    // is looked up here: the first character rules out most records cheaply.
    const char cFirst = FmlAsciiUpper(pszName[0]);
    for (int i = 0; i < pGroup->nCount; ++i) {
        const tag_INDEXINFO* pRecord = pGroup->ppRecords[i];
        if (pRecord != nullptr && FmlAsciiUpper(pRecord->acCode[0]) == cFirst &&
            FmlNameEqual(pRecord->acCode, pszName, sizeof(pRecord->acCode), nName)) {
            return i;
        }
    }
    return -1;
}
