// Small helpers the library routines share: the comparison tolerance, the
// first valid bar of a series, fills, the notions of a true value, the test
// whether an argument was written as a constant, and saturated conversions
// of formula values to integers.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "formula/CalcContext.h"
#include "formula/FormulaTypes.h"

// The comparison tolerance of the library (9.999999747e-06 as a float).
constexpr float kFmlEps = 0.00001f;

// The first bar from nFrom on whose value is valid, or n when there is none.
inline int FmlFirstValid(const float* pf, int n, int nFrom = 0) {
    int i = nFrom < 0 ? 0 : nFrom;
    while (i < n && !FmlIsValid(pf[i]))
        ++i;
    return i;
}

// The first bar at which both series are valid, or n.
inline int FmlFirstValidBoth(const float* a, const float* b, int n) {
    int i = 0;
    while (i < n && !(FmlIsValid(a[i]) && FmlIsValid(b[i])))
        ++i;
    return i;
}

// Writes f into pf[nFrom, nTo).
inline void FmlFillRange(float* pf, int64_t nFrom, int64_t nTo, float f) {
    for (int64_t i = nFrom; i < nTo; ++i)
        pf[i] = f;
}
// Writes the marker into pf[nFrom, nTo).
inline void FmlInvalidRange(float* pf, int64_t nFrom, int64_t nTo) {
    if (nTo > nFrom) FmlFillInvalid(pf + nFrom, static_cast<size_t>(nTo - nFrom));
}

// True when every value of pf[nFrom, nTo) has the bits of f; written with
// integer operations so that it runs on whole vectors.
inline bool FmlAllSameBits(const float* pf, int64_t nFrom, int64_t nTo, float f) {
    uint32_t nWant;
    std::memcpy(&nWant, &f, sizeof(nWant));
    uint32_t nDiffer = 0;
    for (int64_t i = nFrom; i < nTo; ++i) {
        uint32_t u;
        std::memcpy(&u, pf + i, sizeof(u));
        nDiffer |= u ^ nWant;
    }
    return nDiffer == 0;
}

// Exact-true: not exactly 0.0 (NaN and the marker count as true).
inline bool FmlExactTrue(float f) {
    return f != 0.0f;
}
// Tolerant-true: valid and of magnitude at least the tolerance.
inline bool FmlTolerantTrue(float f) {
    return FmlIsValid(f) && std::fabs(f) >= kFmlEps;
}
// Equal to one within the tolerance (what the comparison operators give).
inline bool FmlEqualsOne(float f) {
    return std::fabs(f - 1.0f) < kFmlEps;
}

// True when argument nArg of the running function node is a number written
// in the formula. Routines called outside a program (natives) see false.
inline bool FmlArgIsConstant(const CCalcContext* p, int nArg) {
    if (p->m_pNodes == nullptr || p->m_nCurNode < 0 || p->m_nCurNode >= p->m_nNodeCount) {
        return false;
    }
    int k = p->m_pNodes[p->m_nCurNode].GetOperand(nArg);
    return k >= 0 && k < p->m_nNodeCount && p->m_pNodes[k].nKind == kFmlNodeConstant;
}

// True when a series buffer over n bars is a drawing (its drawing kind,
// the float at 6n, is above 0).
inline bool FmlIsDrawing(const float* pf, int n) {
    return pf[6 * static_cast<int64_t>(n)] > 0.0f;
}

// The integer part of a value, saturated to the 64-bit range; NaN gives 0.
// For values (not counts) that are rounded through integers.
inline int64_t FmlTruncToInt64(float f) {
    if (f != f) return 0;
    if (f >= 9223372036854775807.0f) return std::numeric_limits<int64_t>::max();
    if (f <= -9223372036854775808.0f) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(f);
}

// A count as a float: exact for every bar count below 2^24.
inline float FmlCountValue(int64_t n) {
    return static_cast<float>(n);
}
