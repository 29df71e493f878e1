// The statistics functions of the formula library: AVEDEV, DEVSQ, FORCAST,
// SLOPE, VAR, STD, VARP, STDP, STDDEV, COVAR, RELATE, BETAEX, BETA (the
// security's returns against its market index's) and IVOLAT. All arithmetic
// is single precision in a fixed order, so results follow float rounding
// step by step; a marker or NaN after the first valid bar enters the sums
// as it stands.
#pragma once

// Installs the routines into the function table.
void FmlInstallStatistics();
