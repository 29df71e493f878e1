// Small routines shared by the interpreter and the library: the index test,
// the security classification, the period number a formula reports, the
// limit prices and the volume unit of a security.
#pragma once

#include <cstdint>
#include <limits>

// True for a market index: on market 1 a code beginning with "8" or whose
// decimal value is below 1000 or above 989999; on markets 0 and 2 a code
// beginning with "39"; never on other markets.
bool FmlIsIndexCode(const char* pszCode, int nMarket);

// The small class code of a security (0 to 21) from its market and code;
// classes 1 and 12 are the warrants, 7 and 18 the B shares.
int FmlSecurityClass(int nMarket, const char* pszCode);

// The period number PERIOD reports for a period code: 1, 2, 3, 4, 5, 6, 7, 0,
// 8, 9, 10, 11 for codes 0 to 11; other codes unchanged.
int FmlPeriodNumber(int nPeriodCode);

// Limit-up (bUp) or limit-down price of price at the rate, rounded to three
// decimals when bThreeDecimals, else two.
float FmlLimitPrice(bool bThreeDecimals, bool bUp, float fPrice, float fRate);

// Shares in one volume unit of the security.
float FmlVolumeUnit(int16_t nMarket, const char* pszCode);

// The integer part of a formula argument (a period, a count), saturated:
// NaN gives 0 and values beyond the int range the nearest end of it.
inline int FmlTruncToInt(float f) {
    if (f != f) return 0;
    if (f >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (f <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(f);
}
