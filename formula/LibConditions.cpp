#include "formula/LibConditions.h"

#include <cmath>
#include <cstdint>

#include "formula/CalcContext.h"
#include "formula/FuncTable.h"
#include "formula/LibSupport.h"
#include "formula/SharedRoutines.h"

namespace {

enum : int32_t {
    kIdUpNDay = 1015,
    kIdDownNDay = 1016,
    kIdNDay = 1017,
    kIdExist = 1018,
    kIdEvery = 1019,
    kIdLast = 1020,
    kIdRange = 1021,
};

// Non-zero: outside (-tolerance, tolerance); the marker is non-zero, and a
// NaN too unless bNanIsZero.
bool NonZero(float f, bool bNanIsZero) {
    if (bNanIsZero && std::isnan(f)) return false;
    return !(f > -kFmlEps && f < kFmlEps);
}

// The run of the last m steps: bars from first + m - 1 on are 0, and 1
// where the m steps (or bars) that end there all passed. Nothing when m is
// not positive or the run cannot fit.
template <typename Step>
void Runs(float* y, int64_t nFirst, int64_t nFrom, int64_t n, int64_t m, Step step) {
    if (m <= 0 || nFirst + m > n) return;
    FmlFillRange(y, nFirst + m - 1, n, 0.0f);
    int64_t nRun = 0;
    for (int64_t i = nFrom; i < n; ++i) {
        if (!step(i)) {
            nRun = 0;
            continue;
        }
        if (++nRun == m) {
            y[i] = 1.0f;
            nRun = m - 1;
        }
    }
}

// UPNDAY(X, M) and DOWNNDAY(X, M): X rose (fell) on each of the last M steps.
template <bool bUp>
int NDays(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int f = FmlFirstValid(x, n);
    if (f >= n) return 0;
    int64_t m = FmlTruncToInt(a[1][n - 1]);
    // Step i ends at bar i: a rise from bar i - 1.
    Runs(y, f, f + 1, n, m,
         [x](int64_t i) { return bUp ? x[i] - kFmlEps >= x[i - 1] : x[i - 1] >= x[i] + kFmlEps; });
    return 0;
}

// NDAY(X, Y, N): X at or above Y on each of the last N bars.
int NDay(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    const float* pfY = a[1];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int f = FmlFirstValidBoth(x, pfY, n);
    if (f >= n) return 0;
    int64_t m = FmlTruncToInt(a[2][n - 1]);
    Runs(y, f, f, n, m, [x, pfY](int64_t i) { return x[i] - kFmlEps >= pfY[i]; });
    return 0;
}

// EXIST(X, N): X non-zero on one of the last N bars (a NaN counts as zero).
int Exist(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int f = FmlFirstValid(x, n);
    int64_t m = FmlTruncToInt(a[1][n - 1]);
    int64_t nLatest = -m;
    for (int64_t i = f; i < n; ++i) {
        if (NonZero(x[i], true)) nLatest = i;
        y[i] = nLatest > i - m ? 1.0f : 0.0f;
    }
    return 0;
}

// EVERY(X, N): X non-zero on each of the last N bars, N per bar; the first
// valid bar is neither written nor counted.
int Every(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int f = FmlFirstValid(x, n);
    int64_t nRun = 0;
    for (int64_t k = static_cast<int64_t>(f) + 1; k < n; ++k) {
        int64_t m = FmlTruncToInt(a[1][k]);
        if (m <= 0) {
            y[k] = 0.0f;
            continue;
        }
        nRun = NonZero(x[k], false) ? nRun + 1 : 0;
        y[k] = nRun >= m ? 1.0f : 0.0f;
    }
    return 0;
}

// LAST(X, A, B): X non-zero on every bar from A bars ago to B bars ago (A of
// 0: from the first valid bar). A bar whose window would end after the
// newest bar stays invalid.
int Last(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int f = FmlFirstValid(x, n);
    int64_t nA = FmlTruncToInt(a[1][n - 1]);
    int64_t nB = FmlTruncToInt(a[2][n - 1]);
    // The newest zero bar up to nZeroScan - 1, for window ends that only grow.
    int64_t nZeroScan = f;
    int64_t nLastZero = -1;
    for (int64_t j = f; j < n; ++j) {
        int64_t e = j - nB;
        if (e >= n) continue;
        int64_t s = j - nA;
        if (nA == 0 || s < f) s = f;
        if (e < s) {
            y[j] = 1.0f;
            continue;
        }
        for (; nZeroScan <= e; ++nZeroScan) {
            if (!NonZero(x[nZeroScan], false)) nLastZero = nZeroScan;
        }
        y[j] = nLastZero < s ? 1.0f : 0.0f;
    }
    return 0;
}

// RANGE(A, B, C): B < A < C by the tolerance, from the first bar at which B
// or C is valid.
int Range(CCalcContext* p, float* y, float* const* a) {
    const float* pfA = a[0];
    const float* pfB = a[1];
    const float* pfC = a[2];
    int n = p->m_nBarCount;
    int f = 0;
    while (f < n && !FmlIsValid(pfB[f]) && !FmlIsValid(pfC[f]))
        ++f;
    for (int i = f; i < n; ++i)
        y[i] = pfA[i] - kFmlEps >= pfB[i] && pfC[i] >= pfA[i] + kFmlEps ? 1.0f : 0.0f;
    return 0;
}

}  // namespace

void FmlInstallConditions() {
    // Bars these leave stay at the marker the interpreter fills in.
    FmlSetFunctionImpl(kIdUpNDay, NDays<true>, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdDownNDay, NDays<false>, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdNDay, NDay, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdExist, Exist, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdEvery, Every, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdLast, Last, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdRange, Range, kFmlImplKeepsArgs);
}
