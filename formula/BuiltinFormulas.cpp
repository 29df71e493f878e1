/*
 * Looks up built-in formulas in one constant table and turns its entries into mutable records. The
 * start of each kind is worked out at compile time, so a count or start by kind is a plain array
 * read. The password setting is read at the moment a protected record is filled, so a later
 * FmlSetBuiltinPassword does not alter records already made.
 */
#include "formula/BuiltinFormulas.h"

#include <cstring>

#include "formula/FormulaProtect.h"
#include "formula/FormulaText.h"

namespace {

constexpr tag_FmlBuiltinFormula g_aBuiltin[kFmlBuiltinCount] = {
#include "formula/BuiltinFormulasData.inc"
};

// anStart[k] is the position of the first entry of kind k, and the extra last element is the end
// of the table. With three entries of kind 0, none of kind 1 and two of kind 2, it begins 0, 3, 3,
// 5, so an empty kind counts 3 - 3 = 0.
struct KindIndex {
    int anStart[kFmlBuiltinKinds + 1] = {};

    constexpr KindIndex() {
        int n = 0;
        for (int k = 0; k < kFmlBuiltinKinds; ++k) {
            anStart[k] = n;
            while (n < kFmlBuiltinCount && g_aBuiltin[n].nType == k)
                ++n;
        }
        anStart[kFmlBuiltinKinds] = n;
    }
};

constexpr KindIndex g_kinds;
// The scan stops at the first entry whose kind is out of order or range, leaving the end short of
// the table size.
static_assert(g_kinds.anStart[kFmlBuiltinKinds] == kFmlBuiltinCount,
              "the built-in table is in kind order");

TFmlTextSetting<kFmlPasswordBytes - 1>& PasswordSetting() {
    static TFmlTextSetting<kFmlPasswordBytes - 1> s_setting(kFmlDefaultBuiltinPassword);
    return s_setting;
}

}  // namespace

const tag_FmlBuiltinFormula* FmlGetBuiltinFormula(int n) {
    return n >= 0 && n < kFmlBuiltinCount ? &g_aBuiltin[n] : nullptr;
}

int FmlBuiltinKindCount(int nKind) {
    if (nKind < 0 || nKind >= kFmlBuiltinKinds) return 0;
    return g_kinds.anStart[nKind + 1] - g_kinds.anStart[nKind];
}

int FmlBuiltinKindStart(int nKind) {
    // The end of the table, where FmlGetBuiltinFormula returns null, matching a count of 0.
    if (nKind < 0 || nKind >= kFmlBuiltinKinds) return kFmlBuiltinCount;
    return g_kinds.anStart[nKind];
}

void FmlSetBuiltinPassword(const char* pszPassword) {
    PasswordSetting().Set(pszPassword);
}

void FmlGetBuiltinPassword(char* pszBuffer, int nSize) {
    PasswordSetting().Get(pszBuffer, nSize);
}

void FmlFillBuiltinRecord(const tag_FmlBuiltinFormula& entry, int nIndex, tag_INDEXINFO* pRecord) {
    // Leaves the three texts null and the unused parameter and line slots zero.
    std::memset(pRecord, 0, sizeof(*pRecord));
    pRecord->nIndexNo = static_cast<int16_t>(nIndex);
    pRecord->nSet = kFmlGroupIndicator;
    FmlCopyText(pRecord->acCode, sizeof(pRecord->acCode), entry.pszCode);
    FmlCopyText(pRecord->acName, sizeof(pRecord->acName), entry.pszName);
    pRecord->nType = entry.nType;
    pRecord->nDrawMode = entry.nDrawMode;
    pRecord->nParaNum = entry.nParaNum;
    for (int k = 0; k < entry.nParaNum && k < kFmlMaxParams; ++k) {
        const tag_FmlBuiltinPara& from = entry.aPara[k];
        tag_ParaInfo& para = pRecord->aPara[k];
        FmlCopyText(para.acParaName, sizeof(para.acParaName), from.pszName);
        para.nMin = from.fMin;
        para.nMax = from.fMax;
        para.nStep = from.fStep;
        para.nDefault = from.fDefault;
    }
    pRecord->nLineNum = entry.nLineNum;
    for (int k = 0; k < entry.nLineNum && k < kFmlBuiltinMaxLines; ++k) {
        tag_LineInfo& line = pRecord->aLine[k];
        FmlCopyText(line.acName, sizeof(line.acName), entry.apszLine[k]);
        line.nLineColor = -1;
        line.nLineThick = 1;
    }
    pRecord->nAxisType = entry.nAxisType;
    pRecord->nAddXAxisNum = entry.nAddXAxisNum;
    std::memcpy(pRecord->afAddXAxis, entry.afAddXAxis, sizeof(pRecord->afAddXAxis));
    std::memcpy(pRecord->fAxisValue, entry.afAxisValue, sizeof(pRecord->fAxisValue));
    pRecord->nDelStatus = entry.nDelStatus;
    if (entry.nDelStatus & kFmlFlagProtected) {
        char acPassword[kFmlPasswordBytes];
        FmlGetBuiltinPassword(acPassword, sizeof(acPassword));
        FmlSealPassword(pRecord->lpszPassword, acPassword);
        // The plain password should not linger on the stack once its sealed form is in the record.
        FmlWipe(acPassword, sizeof(acPassword));
    }
}
