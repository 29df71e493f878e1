#include "formula/LibMath.h"

#include <cmath>
#include <cstdint>
#include <ctime>
#include <random>

#include "formula/CalcContext.h"
#include "formula/FuncTable.h"
#include "formula/HostData.h"
#include "formula/HostRecords.h"
#include "formula/LibSupport.h"
#include "formula/SharedRoutines.h"

namespace {

enum : int32_t {
    kIdReverse = 1103,
    kIdAcos = 1161,
    kIdAsin = 1162,
    kIdAtan = 1163,
    kIdCos = 1164,
    kIdSin = 1165,
    kIdTan = 1166,
    kIdExp = 1167,
    kIdLn = 1168,
    kIdLog = 1169,
    kIdSqrt = 1170,
    kIdPow = 1171,
    kIdAbs = 1172,
    kIdCeiling = 1173,
    kIdFloor = 1174,
    kIdIntPart = 1175,
    kIdBetween = 1176,
    kIdFracPart = 1177,
    kIdRound = 1178,
    kIdSign = 1179,
    kIdMod = 1180,
    kIdRand = 1181,
    kIdSgn = 1256,
    kIdZtPrice = 1299,
    kIdDtPrice = 1300,
    kIdRound2 = 1318,
};

// The offset that ROUND, ROUND2, MOD and RAND add before truncating.
constexpr float kMathRoundOffset = 0.503f;
constexpr float kExpLimit = 88.0f;
// log10 of the largest power POW computes.
constexpr float kPowLimit = 38.0f;
constexpr int kRound2MaxDecimals = 4;
constexpr float kRandLimit = 1000000.0f;
// Prices in thousandths when the extended information says so.
constexpr int16_t kThreeDecimals = 3;

// ---- Functions with a domain --------------------------------------------

// A function with its domain for series and for a constant argument.
struct Acos {
    static bool In(float x) { return x + kFmlEps > -1.0f && x - kFmlEps < 1.0f; }
    static bool InConstant(float x) { return x >= -1.0f && x <= 1.0f; }
    static float F(float x) { return std::acos(x); }
};
struct Asin {
    static bool In(float x) { return Acos::In(x); }
    static bool InConstant(float x) { return In(x); }
    static float F(float x) { return std::asin(x); }
};
struct Tan {
    static bool In(float x) { return std::cos(x) != 0.0f; }
    static bool InConstant(float x) { return In(x); }
    static float F(float x) { return std::tan(x); }
};
struct Exp {
    static bool In(float x) { return x + kFmlEps <= kExpLimit; }
    static bool InConstant(float x) { return In(x); }
    static float F(float x) { return std::exp(x); }
};
struct Ln {
    static bool In(float x) { return x - kFmlEps >= 0.0f; }
    static bool InConstant(float x) { return In(x); }
    static float F(float x) { return std::log(x); }
};
struct Log {
    static bool In(float x) { return Ln::In(x); }
    static bool InConstant(float x) { return In(x); }
    static float F(float x) { return std::log10(x); }
};
struct Sqrt {
    static bool In(float x) { return x + kFmlEps > 0.0f; }
    static bool InConstant(float x) { return In(x); }
    static float F(float x) { return std::sqrt(x); }
};
// ATAN, COS and SIN take any valid value.
struct Atan {
    static bool InConstant(float) { return true; }
    static float F(float x) { return std::atan(x); }
};
struct Cos {
    static bool InConstant(float) { return true; }
    static float F(float x) { return std::cos(x); }
};
struct Sin {
    static bool InConstant(float) { return true; }
    static float F(float x) { return std::sin(x); }
};

// A number written in the formula: the function of its value at every bar,
// or nothing when it is invalid or outside the domain. False when the
// argument is a series.
template <typename Fn>
bool ConstantArgument(CCalcContext* p, float* y, const float* x) {
    if (!FmlArgIsConstant(p, 0)) return false;
    int n = p->m_nBarCount;
    float v = x[n - 1];
    if (FmlIsValid(v) && Fn::InConstant(v)) {
        FmlFillRange(y, 0, n, Fn::F(v));
    } else {
        FmlInvalidRange(y, 0, n);
    }
    return true;
}

// From the first valid bar on: the function inside its domain, the previous
// result outside it. The domain test is the only one: an invalid value
// enters it as the number it is.
template <typename Fn>
int Domain(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    int n = p->m_nBarCount;
    if (n <= 0 || ConstantArgument<Fn>(p, y, x)) return 0;
    int f = FmlFirstValid(x, n);
    FmlInvalidRange(y, 0, f);
    for (int i = f; i < n; ++i) {
        float v = x[i];
        if (Fn::In(v)) {
            y[i] = Fn::F(v);
        } else {
            y[i] = i == 0 ? FmlInvalidValue() : y[i - 1];
        }
    }
    return 0;
}

// ATAN, COS, SIN: a drawing argument is passed on whole (the interpreter
// then marks the result as an ordinary series).
template <typename Fn>
int Trigonometric(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    int n = p->m_nBarCount;
    if (n <= 0 || ConstantArgument<Fn>(p, y, x)) return 0;
    if (FmlIsDrawing(x, n)) {
        CCalcContext::CopySeries(y, x, n);
        return 0;
    }
    for (int i = 0; i < n; ++i)
        y[i] = FmlIsValid(x[i]) ? Fn::F(x[i]) : FmlInvalidValue();
    return 0;
}

bool WholeNumber(float f) {
    return std::trunc(f) == f;
}

// POW(X, Y): X to the power Y where the result stays below 1e38, 0 for a
// zero base and a positive power, else the previous result.
int Pow(CCalcContext* p, float* y, float* const* a) {
    const float* pfBase = a[0];
    const float* pfPower = a[1];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int s = FmlFirstValidBoth(pfBase, pfPower, n);
    FmlInvalidRange(y, 0, s);
    for (int i = s; i < n; ++i) {
        float b = pfBase[i];
        float e = pfPower[i];
        if (b > kFmlEps && std::log10(b) * e + kFmlEps <= kPowLimit) {
            y[i] = std::pow(b, e);
        } else if (b < -kFmlEps && WholeNumber(e) && std::log10(-b) * e + kFmlEps <= kPowLimit) {
            y[i] = std::pow(b, e);
        } else if (std::fabs(b) <= kFmlEps && e > kFmlEps) {
            y[i] = 0.0f;
        } else {
            y[i] = i == 0 ? FmlInvalidValue() : y[i - 1];
        }
    }
    return 0;
}

// ---- Rounding and sign --------------------------------------------------

// A rule from the first valid bar on; the bars before stay invalid.
template <typename Fn>
int FromFirstValid(CCalcContext* p, float* y, float* const* a, Fn fn) {
    const float* x = a[0];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int f = FmlFirstValid(x, n);
    FmlInvalidRange(y, 0, f);
    for (int i = f; i < n; ++i)
        y[i] = fn(x[i]);
    return 0;
}

// A rule at every bar, invalid values left invalid.
template <typename Fn>
int EveryValid(CCalcContext* p, float* y, float* const* a, Fn fn) {
    const float* x = a[0];
    for (int i = 0; i < p->m_nBarCount; ++i)
        y[i] = FmlIsValid(x[i]) ? fn(x[i]) : FmlInvalidValue();
    return 0;
}

float Ceiling(float x) {
    float t = std::trunc(x);
    if (x - kFmlEps >= 0.0f) return t <= x - kFmlEps ? t + 1.0f : t;
    if (x - kFmlEps < 0.0f) return t;
    return FmlInvalidValue();  // NaN
}

float Floor(float x) {
    float t = std::trunc(x);
    if (x + kFmlEps > 0.0f) return t;
    if (std::isnan(x)) return FmlInvalidValue();
    return x + kFmlEps <= t ? t - 1.0f : t;
}

float IntPart(float x) {
    return x - kFmlEps >= 0.0f ? std::trunc(x + kFmlEps) : std::trunc(x - kFmlEps);
}

float Round(float x) {
    return x >= 0.0f ? std::trunc(x + kMathRoundOffset) : std::trunc(x - kMathRoundOffset);
}

// A rule from the first valid bar on that keeps invalid bars invalid: the
// marker, a large negative number, would otherwise come out as a large
// valid one.
template <typename Fn>
int ValidFromFirstValid(CCalcContext* p, float* y, float* const* a, Fn fn) {
    return FromFirstValid(p, y, a,
                          [fn](float x) { return FmlIsValid(x) ? fn(x) : FmlInvalidValue(); });
}

int Abs(CCalcContext* p, float* y, float* const* a) {
    return ValidFromFirstValid(p, y, a, [](float x) { return std::fabs(x); });
}
int Reverse(CCalcContext* p, float* y, float* const* a) {
    return ValidFromFirstValid(p, y, a, [](float x) { return 0.0f - x; });
}
int CeilingFn(CCalcContext* p, float* y, float* const* a) {
    return FromFirstValid(p, y, a, Ceiling);
}
int FloorFn(CCalcContext* p, float* y, float* const* a) {
    return FromFirstValid(p, y, a, Floor);
}
int IntPartFn(CCalcContext* p, float* y, float* const* a) {
    return ValidFromFirstValid(p, y, a, IntPart);
}
int FracPart(CCalcContext* p, float* y, float* const* a) {
    return ValidFromFirstValid(p, y, a, [](float x) { return x - IntPart(x); });
}
int RoundFn(CCalcContext* p, float* y, float* const* a) {
    return EveryValid(p, y, a, Round);
}

// ROUND2(X, N): rounded to N decimals (0 to 4, N at the first bar).
int Round2(CCalcContext* p, float* y, float* const* a) {
    if (p->m_nBarCount <= 0) return 0;
    int nDecimals = FmlTruncToInt(a[1][0]);
    if (nDecimals < 0) nDecimals = 0;
    if (nDecimals > kRound2MaxDecimals) nDecimals = kRound2MaxDecimals;
    float fScale = 1.0f;
    for (int i = 0; i < nDecimals; ++i)
        fScale *= 10.0f;
    return EveryValid(p, y, a, [fScale](float x) {
        return x >= 0.0f ? std::floor(x * fScale + kMathRoundOffset) / fScale
                         : std::ceil(x * fScale - kMathRoundOffset) / fScale;
    });
}

int Sign(CCalcContext* p, float* y, float* const* a) {
    return EveryValid(p, y, a, [](float x) {
        return x >= kFmlEps ? 1.0f : x <= -kFmlEps ? -1.0f : 0.0f;
    });
}

// SGN: without a validity test, so the marker gives -1 and a NaN 0.
int Sgn(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    for (int i = 0; i < p->m_nBarCount; ++i)
        y[i] = x[i] > kFmlEps ? 1.0f : x[i] < -kFmlEps ? -1.0f : 0.0f;
    return 0;
}

// ---- BETWEEN, MOD, RAND ---------------------------------------------------

int Between(CCalcContext* p, float* y, float* const* a) {
    const float* pfA = a[0];
    const float* pfB = a[1];
    const float* pfC = a[2];
    int n = p->m_nBarCount;
    int s = 0;
    while (s < n && !FmlIsValid(pfB[s]) && !FmlIsValid(pfC[s]))
        ++s;
    FmlInvalidRange(y, 0, s);
    for (int i = s; i < n; ++i) {
        float fB = pfB[i];
        float fC = pfC[i];
        float fHigh = fB > fC ? fB : fC;
        float fLow = fB > fC ? fC : fB;
        y[i] = fHigh > pfA[i] - kFmlEps && pfA[i] + kFmlEps > fLow ? 1.0f : 0.0f;
    }
    return 0;
}

// MOD(A, B): the remainder of the whole parts of A + 0.503 and B + 0.503,
// with the sign of A. fmod is exact, so large values keep their remainder.
int Mod(CCalcContext* p, float* y, float* const* a) {
    const float* pfA = a[0];
    const float* pfB = a[1];
    for (int i = 0; i < p->m_nBarCount; ++i) {
        y[i] = FmlInvalidValue();
        if (!FmlIsValid(pfA[i]) || !FmlIsValid(pfB[i])) continue;
        float fDivisor = std::trunc(pfB[i] + kMathRoundOffset);
        if (fDivisor == 0.0f) continue;
        float fRemainder = std::fmod(std::trunc(pfA[i] + kMathRoundOffset), fDivisor);
        y[i] = fRemainder + 0.0f;  // an integer remainder of 0 has no sign
    }
    return 0;
}

// RAND(N): a whole number from 1 to N at every bar. The routine's own
// generator, seeded with the time in seconds at each call, leaves the C
// library's generator to its other users.
int Rand(CCalcContext* p, float* y, float* const* a) {
    std::mt19937 generator(static_cast<uint32_t>(std::time(nullptr)));
    for (int i = 0; i < p->m_nBarCount; ++i) {
        float v = a[0][i];
        if (!FmlIsValid(v) || v < 1.0f || v > kRandLimit) {
            y[i] = FmlInvalidValue();
            continue;
        }
        // The C generator's range: 0 to 2^31 - 1.
        uint32_t nRandom = static_cast<uint32_t>(generator()) >> 1;
        uint32_t nRange = static_cast<uint32_t>(std::trunc(v + kMathRoundOffset));
        y[i] = static_cast<float>(nRandom % nRange + 1);
    }
    return 0;
}

// ---- Limit prices ---------------------------------------------------------

template <bool bUp>
int LimitPrice(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    uint8_t abInfo[kFmlExtInfoBytes];
    FmlAskHost(p, p->m_acCode, p->m_nMarket, kFmlHostExtInfo, abInfo, sizeof(abInfo), 1, 1);
    bool bThree = FmlRecordInt16(abInfo, kFmlExtInfoPriceDecimals) == kThreeDecimals;
    float fRate = a[1][n - 1];
    int f = FmlFirstValid(x, n);
    FmlInvalidRange(y, 0, f);
    for (int i = f; i < n; ++i)
        y[i] = FmlLimitPrice(bThree, bUp, x[i], fRate);
    return 0;
}

}  // namespace

void FmlInstallMath() {
    constexpr uint32_t kWhole = kFmlImplWritesAllValues | kFmlImplKeepsArgs;
    FmlSetFunctionImpl(kIdAcos, Domain<Acos>, kWhole);
    FmlSetFunctionImpl(kIdAsin, Domain<Asin>, kWhole);
    FmlSetFunctionImpl(kIdTan, Domain<Tan>, kWhole);
    FmlSetFunctionImpl(kIdExp, Domain<Exp>, kWhole);
    FmlSetFunctionImpl(kIdLn, Domain<Ln>, kWhole);
    FmlSetFunctionImpl(kIdLog, Domain<Log>, kWhole);
    FmlSetFunctionImpl(kIdSqrt, Domain<Sqrt>, kWhole);
    FmlSetFunctionImpl(kIdAtan, Trigonometric<Atan>, kWhole);
    FmlSetFunctionImpl(kIdCos, Trigonometric<Cos>, kWhole);
    FmlSetFunctionImpl(kIdSin, Trigonometric<Sin>, kWhole);
    FmlSetFunctionImpl(kIdPow, Pow, kWhole);
    FmlSetFunctionImpl(kIdAbs, Abs, kWhole);
    FmlSetFunctionImpl(kIdReverse, Reverse, kWhole);
    FmlSetFunctionImpl(kIdCeiling, CeilingFn, kWhole);
    FmlSetFunctionImpl(kIdFloor, FloorFn, kWhole);
    FmlSetFunctionImpl(kIdIntPart, IntPartFn, kWhole);
    FmlSetFunctionImpl(kIdFracPart, FracPart, kWhole);
    FmlSetFunctionImpl(kIdRound, RoundFn, kWhole);
    FmlSetFunctionImpl(kIdRound2, Round2, kWhole);
    FmlSetFunctionImpl(kIdSign, Sign, kWhole);
    FmlSetFunctionImpl(kIdSgn, Sgn, kWhole);
    FmlSetFunctionImpl(kIdBetween, Between, kWhole);
    FmlSetFunctionImpl(kIdMod, Mod, kWhole);
    FmlSetFunctionImpl(kIdRand, Rand, kWhole);
    FmlSetFunctionImpl(kIdZtPrice, LimitPrice<true>, kWhole);
    FmlSetFunctionImpl(kIdDtPrice, LimitPrice<false>, kWhole);
}
