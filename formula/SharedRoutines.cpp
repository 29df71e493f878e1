#include "formula/SharedRoutines.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

bool StartsWith(const char* pszCode, const char* pszPrefix) {
    return std::strncmp(pszCode, pszPrefix, std::strlen(pszPrefix)) == 0;
}

bool StartsWithAny(const char* pszCode, std::initializer_list<const char*> prefixes) {
    for (const char* pszPrefix : prefixes) {
        if (StartsWith(pszCode, pszPrefix)) return true;
    }
    return false;
}

// Rounding of the limit prices: add 0.5 and then 0.001, truncate. Truncated
// as a double, so that prices and rates a formula passes in (NaN, infinities,
// huge values) cannot overflow an integer conversion.
double RoundLimit(double x) {
    x += 0.5;
    x += 0.001;
    return std::trunc(x);
}

}  // namespace

bool FmlIsIndexCode(const char* pszCode, int nMarket) {
    if (pszCode == nullptr) pszCode = "";
    uint16_t nUnsigned = static_cast<uint16_t>(nMarket);
    if (nUnsigned == 1) {
        if (pszCode[0] == '8') return true;
        long nValue = std::strtol(pszCode, nullptr, 10);
        return nValue < 1000 || nValue > 989999;
    }
    if (nUnsigned == 0 || nUnsigned == 2) return StartsWith(pszCode, "39");
    return false;
}

int FmlSecurityClass(int nMarket, const char* pszCode) {
    if (pszCode == nullptr) pszCode = "";
    if (nMarket == 0) {
        if (StartsWith(pszCode, "00")) return 0;
        if (StartsWithAny(pszCode, {"03", "08"})) return 1;
        if (pszCode[0] == '1') {
            static const int s_anByDigit[10] = {2, 3, 4, 5, 10, 6, 6, 6, 6, 10};
            char d = pszCode[1];
            return d >= '0' && d <= '9' ? s_anByDigit[d - '0'] : 10;
        }
        if (pszCode[0] == '2') return 7;
        if (StartsWith(pszCode, "30")) return 9;
        if (pszCode[0] == '3') return 10;
        if (pszCode[0] == '4') return 21;
        return 10;
    }
    if (nMarket == 1) {
        switch (pszCode[0]) {
            case '0':
                return std::strtol(pszCode, nullptr, 10) < 1000 ? 19 : 13;
            case '1':
                return StartsWithAny(pszCode, {"12", "13"}) ? 14 : 15;
            case '2':
                return 16;
            case '5':
                return StartsWith(pszCode, "58") ? 12 : 17;
            case '6':
                return 11;
            case '7':
                return StartsWithAny(pszCode, {"75", "77"}) ? 13 : 19;
            case '9':
                if (StartsWith(pszCode, "900")) return 18;
                return 19;
            default:
                return 19;
        }
    }
    return 10;
}

int FmlPeriodNumber(int nPeriodCode) {
    static const int s_anNumber[12] = {1, 2, 3, 4, 5, 6, 7, 0, 8, 9, 10, 11};
    return nPeriodCode >= 0 && nPeriodCode <= 11 ? s_anNumber[nPeriodCode] : nPeriodCode;
}

float FmlLimitPrice(bool bThreeDecimals, bool bUp, float fPrice, float fRate) {
    double dScale = bThreeDecimals ? 1000.0 : 100.0;
    double dPrice = fPrice;
    double dRate = fRate;
    if (bUp) {
        double dStep = RoundLimit(dPrice * dRate * dScale) / dScale;
        return static_cast<float>(RoundLimit((dPrice + dStep) * dScale) / dScale);
    }
    return static_cast<float>(RoundLimit((1.0 - dRate) * dPrice * dScale) / dScale);
}

float FmlVolumeUnit(int16_t nMarket, const char* pszCode) {
    if (pszCode == nullptr) pszCode = "";
    if (nMarket >= 0 && nMarket <= 2 && FmlIsIndexCode(pszCode, nMarket)) return 1.0f;
    switch (nMarket) {
        case 0:
            if (StartsWithAny(pszCode, {"03", "08"})) return 1.0f;
            if (StartsWithAny(pszCode, {"10", "11", "12", "13"})) return 10.0f;
            return 100.0f;
        case 1:
            if (StartsWithAny(pszCode, {"0", "1", "2"})) return 10.0f;
            if (StartsWith(pszCode, "58")) return 1.0f;
            if (StartsWithAny(pszCode, {"75", "77"})) return 10.0f;
            return 100.0f;
        case 2:
            return 100.0f;
        case 12:
        case 27:
        case 62:
        case 70:
            return 0.0001f;
        case 31:
        case 32:
        case 49:
        case 71:
            return 0.01f;
        case 44:
            return 100.0f;
        default:
            return 1.0f;
    }
}
