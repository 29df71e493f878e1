// The passes that run over a formula text before it is compiled: the feature
// scan, which sets the flag bits of a user formula from what its text uses,
// and the text-literal pass, which puts single-quoted texts into the text
// pool and replaces each by its number.
#pragma once

#include <cstdint>

#include "formula/FmlString.h"

// The flag word with the feature bits set or cleared from the text. Hits
// inside comments do not count. The text is read up to its terminator.
uint32_t FmlScanFeatures(const char* pszText, uint32_t nDelStatus);

// Replaces every quoted text of strText by its text-pool number when the
// text names one of the functions that take texts; false when a quote is
// not closed or the pool cannot take the text. The text is left as far as
// the pass got.
bool FmlReplaceTextLiterals(CFmlString& strText);
