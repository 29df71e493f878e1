// The numeric library routines: ACOS, ASIN, ATAN, COS, SIN, TAN, EXP, LN,
// LOG, POW, SQRT; ABS, CEILING, FLOOR, INTPART, FRACPART, ROUND, ROUND2,
// SIGN, SGN, REVERSE; BETWEEN, MOD, RAND; ZTPRICE and DTPRICE. Values are
// rounded through float truncation or saturated 64-bit integers, so that no
// formula value makes a conversion undefined.
#pragma once

// Installs the routines into the function table.
void FmlInstallMath();
