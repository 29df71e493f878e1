// The indicator formulas the engine carries: 107 constant records in fifteen
// kind tables (kinds 0 to 14), which stand at the start of formula group 0
// in kind order. Twelve of them are native (no text; their lines come from
// built-in code). The engine interface makes mutable records of its own
// from these; nothing here is ever written.
#pragma once

#include <cstdint>

#include "formula/FormulaTypes.h"

constexpr int kFmlBuiltinCount = 107;
constexpr int kFmlBuiltinKinds = 15;  // kinds 0 to 14; kind 15 is the user's
constexpr int kFmlUserKind = 15;
constexpr int kFmlBuiltinMaxLines = 16;

struct tag_FmlBuiltinPara {
    const char* pszName;
    float fMin;
    float fMax;
    float fStep;
    float fDefault;
};

// One built-in formula: the fields of tag_INDEXINFO that the table fills.
// Texts are GBK; the formula text is null for a native formula.
struct tag_FmlBuiltinFormula {
    const char* pszCode;
    const char* pszName;
    uint8_t nType;
    int32_t nDrawMode;
    uint8_t nAxisType;
    uint8_t nAddXAxisNum;
    float afAddXAxis[4];
    float afAxisValue[6];
    uint8_t nParaNum;
    tag_FmlBuiltinPara aPara[kFmlMaxParams];
    uint8_t nLineNum;
    const char* apszLine[kFmlBuiltinMaxLines];  // "" for an unnamed output
    uint32_t nDelStatus;
    const char* pszText;
    const char* pszParaTxt;  // one line per parameter, "Param#k" for its value
    const char* pszHelp;
};

// Built-in formula n in group 0 order, or null outside 0..106.
const tag_FmlBuiltinFormula* FmlGetBuiltinFormula(int n);
// Number of formulas of a kind (0 for a kind outside 0..14), and the group-0
// position of its first one.
int FmlBuiltinKindCount(int nKind);
int FmlBuiltinKindStart(int nKind);

// The six-character password of the protected built-in formulas, which locks
// their texts in the editor (the texts themselves are plain). It is no
// secret: a setting, copied into the records when an engine interface is
// made. Null restores the default; the text is cut to 19 characters.
void FmlSetBuiltinPassword(const char* pszPassword);
// The current setting, cut to fit the buffer.
void FmlGetBuiltinPassword(char* pszBuffer, int nSize);
constexpr const char kFmlDefaultBuiltinPassword[] = "qimfml";

// Fills a record from a built-in entry: every field but the three texts,
// which stay null for the caller to give the record copies of its own.
// nIndexNo is the entry's group-0 position; protected records get the
// password setting in their enciphered form.
void FmlFillBuiltinRecord(const tag_FmlBuiltinFormula& entry, int nIndex, tag_INDEXINFO* pRecord);
