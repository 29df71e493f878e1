// References between formulas: the process-wide reference table (per group
// and formula index, a compiled flag and the keys of the formulas it
// references), the stack of formulas being compiled, and the check that
// refuses a reference which reaches back to a formula on that stack or to a
// formula that does not compile. Single-threaded.
#pragma once

#include <cstdint>

#include "formula/FormulaTypes.h"

constexpr int kFmlRefEntries = 5001;     // formula indices 0 to 5000 per group
constexpr int kFmlRefIndexLimit = 5000;  // a compile touches entries below this
constexpr uint32_t kFmlNoKey = 0xFFFFFFFFu;
// Compiles that a reference check may start inside one another; a deeper
// chain of formulas not compiled yet is refused.
constexpr int kFmlMaxNestedCompiles = 64;

// (formula index << 16) | group.
inline uint32_t FmlFormulaKey(int nIndex, int nGroup) {
    return (static_cast<uint32_t>(nIndex) << 16) | (static_cast<uint32_t>(nGroup) & 0xFFFFu);
}
inline int FmlKeyIndex(uint32_t nKey) {
    return static_cast<int>(nKey >> 16);
}
inline int FmlKeyGroup(uint32_t nKey) {
    return static_cast<int>(nKey & 0xFFFFu);
}

// True when the formula of the key can be referenced by pReferrer: it is
// native, or it is not being compiled and it and everything it references
// compile without reaching a formula being compiled. A formula not compiled
// yet is compiled now. Carries the future-data and external-call bits of the
// referenced formulas into pReferrer's flag word.
bool FmlCheckReference(uint32_t nKey, tag_INDEXINFO* pReferrer);

// The compile driver's calls. The key of a record that is not the one
// installed at its group and index is kFmlNoKey: such a record touches no
// entry and its key is not pushed. Every record being compiled is known, so
// that a reference to it is refused however it was reached.
uint32_t FmlOwnKey(const tag_INDEXINFO* pRecord);
// Clears the entry and pushes the key and the record.
void FmlBeginReferences(const tag_INDEXINFO* pRecord, uint32_t nKey);
void FmlRecordReference(uint32_t nOwnKey, uint32_t nRefKey);
// Pops both; marks the entry compiled or not.
void FmlEndReferences(const tag_INDEXINFO* pRecord, uint32_t nKey, bool bCompiled);

// Inspection and reset.
bool FmlIsReferenceCompiled(uint32_t nKey);
int FmlReferenceCount(uint32_t nKey);
uint32_t FmlReferenceAt(uint32_t nKey, int n);
int FmlVisitingDepth();
int FmlCompilingDepth();
// Empties the whole table and the stack (the engine interface's start).
void FmlResetReferences();
