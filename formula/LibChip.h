// The chip distribution of the formula library: COST, WINNER, COSTEX,
// PWINNER, LWINNER and PPART. Every bar's volume is spread over its price
// range as a triangle on a grid of one cent per cell, and the chips of the
// earlier bars are thinned by the bar's turnover (volume over circulating
// capital, which the host gives per date). Meant for day bars.
#pragma once

#include <cstdint>

class CCalcContext;

// The chips that cell b of n (n >= 3) takes of the volume v when a bar's
// volume is spread as a triangle: rising from 0 at cell 0 to the middle cell
// l = (n - 1) / 2, where it holds v / l, then falling to 0 at cell n - 1.
// The library's spread and the chart's chip records both use it, in their
// own precision.
template <class T>
T FmlChipTriangleWeight(int64_t b, int64_t n, T v) {
    const int64_t l = (n - 1) / 2;
    const T fRise = static_cast<T>(l);
    if (b < l) return static_cast<T>(b) * v / (fRise * fRise);
    return v / fRise * static_cast<T>(n - 1 - b) / static_cast<T>(n - 1 - l);
}

// The capital of every bar's date into pfPairs (2 x bar count floats: total,
// then circulating), true when the host's answer counts as present: both
// values of the first record non-zero. What the host wrote counts whatever
// its callback returned.
bool FmlChipCapital(CCalcContext* pContext, float* pfPairs);

// Installs the routines into the function table.
void FmlInstallChip();
