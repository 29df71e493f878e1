// Sorting by a parallel array of keys and rounding to decimal places.
#pragma once

#include "base/sys/Types.h"

extern "C" {

// Reorder pValues by the parallel pKeys (left unchanged); not stable.
void clibSortIntsByKey32(int32_t* pValues, const uint32_t* pKeys, int nCount, BOOL bAscending);
void clibSortIntsByKey64(int32_t* pValues, const int64_t* pKeys, int nCount, BOOL bAscending);
void clibSortPtrsByKey32(void** pValues, const uint32_t* pKeys, int nCount, BOOL bAscending);
void clibSortPtrsByKey64(void** pValues, const int64_t* pKeys, int nCount, BOOL bAscending);

// x × 10^d + 0.5, truncated toward zero to 32 bits, ÷ 10^d.
double clibRoundDecimals(int d, double x);
double clibFloorDecimals(int d, double x);
double clibCeilDecimals(int d, double x);
// x plus |ratio| × x (negative unless ratio > 0.00001), rounded as above.
double clibOffsetByRatio(int d, double x, double ratio);

}  // extern "C"
