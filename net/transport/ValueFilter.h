// Value lists chosen by a selection text, such as "M1-M3,M7" over a list of
// market numbers: items are the prefix character followed by a number, or
// two such parts joined by '-' (a range, both ends included). A first item
// "*" selects every input value, "-" turns the selection into an exclusion,
// "+" keeps it an inclusion.
#pragma once

#include "base/sys/Types.h"

void SortWords(WORD* pValues, int nCount);    // ascending, in place
void SortDwords(DWORD* pValues, int nCount);  // ascending, in place

// The selected input values: "*" copies them in input order; an inclusion
// gives the selected values sorted ascending; an exclusion the values not
// selected, sorted ascending. Returns their count, 0 for an empty selection
// text, -1 when they exceed nOutCapacity or the text cannot be split (more
// than 1024 items, an unclosed bracket). With the prefix character 0 no item
// selects anything.
int FilterWordList(const char* pszSelection, char chPrefix, const WORD* pInput, int nInput,
                   WORD* pOutput, int nOutCapacity);
int FilterDwordList(const char* pszSelection, char chPrefix, const DWORD* pInput, int nInput,
                    DWORD* pOutput, int nOutCapacity);
