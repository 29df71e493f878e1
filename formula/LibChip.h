// The chip distribution of the formula library: COST, WINNER, COSTEX,
// PWINNER, LWINNER and PPART. Every bar's volume is spread over its price
// range as a triangle on a grid of one cent per cell, and the chips of the
// earlier bars are thinned by the bar's turnover (volume over circulating
// capital, which the host gives per date). Meant for day bars.
#pragma once

class CCalcContext;

// The capital of every bar's date into pfPairs (2 x bar count floats: total,
// then circulating), true when the host's answer counts as present: both
// values of the first record non-zero. What the host wrote counts whatever
// its callback returned.
bool FmlChipCapital(CCalcContext* pContext, float* pfPairs);

// Installs the routines into the function table.
void FmlInstallChip();
