// The index series of the formula library: the bars of the security's
// market index (INDEXO ... INDEXDEC), of its industry index (HY_INDEXO ...
// HY_INDEXDEC) and of an option's underlying (UNDERLYC), fetched through
// the host data callback and aligned onto the chart's bars by period or
// date. Also the one rule that names a security's market index.
#pragma once

#include <cstdint>

// The market index of a security: its code into pszIndex (kFmlCodeChars + 1
// bytes) and its market into pnIndexMarket.
void FmlMarketIndex(const char* pszCode, int16_t nMarket, char* pszIndex, int16_t* pnIndexMarket);

// Installs the routines into the function table.
void FmlInstallIndexSeries();
