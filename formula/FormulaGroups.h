// The five formula groups: for each, an array of record pointers and a count.
// The engine interface owns the arrays and the records and installs them
// here; the compiler and the reference check read them. Single-threaded.
#pragma once

#include "formula/FormulaTypes.h"

struct tag_FormulaGroup {
    tag_INDEXINFO** ppRecords;  // not owned
    int nCount;
};

// Installs group g's array (null and 0 empty the group); nothing for a group
// outside 0..4.
void FmlSetFormulaGroup(int nGroup, tag_INDEXINFO** ppRecords, int nCount);
// Group g, or null for a group outside 0..4.
const tag_FormulaGroup* FmlGetFormulaGroup(int nGroup);
// Record n of group g, or null.
tag_INDEXINFO* FmlGetFormula(int nGroup, int nIndex);
// Index of the first record of group g whose code name equals the name
// ignoring ASCII case, or -1.
int FmlFindFormulaNoCase(int nGroup, const char* pszName, int nLen = -1);
