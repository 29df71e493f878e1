// Splitting a text into string collections: at every occurrence of a
// separator text, each piece cut at 4095 characters and trimmed of blanks
// and tabs at both ends.
#pragma once

#include "base/coll/ClibArray.h"
#include "base/coll/ClibList.h"
#include "base/str/ClibStr.h"

// Empties the array; an empty text leaves it empty, otherwise every piece
// is appended. An empty separator does not cut.
void clibSplitToArray(const char* pszText, const char* pszSep, TClibArray<TClibStr>& array);
// The same into a list; an empty text gives one empty item.
void clibSplitToList(const char* pszText, const char* pszSep, TClibList<TClibStr>& list);
// Each piece split at its first pair separator: the text before it is the
// key, the rest behind it the value; a piece without it is a key with an
// empty value. An empty text leaves both collections empty.
void clibSplitPairsToArrays(const char* pszText, const char* pszSep, const char* pszPairSep,
                            TClibArray<TClibStr>& keys, TClibArray<TClibStr>& values);
void clibSplitPairsToLists(const char* pszText, const char* pszSep, const char* pszPairSep,
                           TClibList<TClibStr>& keys, TClibList<TClibStr>& values);
