#include "formula/LibLogic.h"

#include <cmath>
#include <cstdint>

#include "formula/CalcContext.h"
#include "formula/FuncTable.h"
#include "formula/LibSupport.h"
#include "formula/SharedRoutines.h"

namespace {

enum : int32_t {
    kIdFilter = 1084,
    kIdFilterX = 1085,
    kIdTFilter = 1086,
    kIdTtFilter = 1087,
    kIdDrawNull = 1116,
    kIdBackSet = 1117,
    kIdNot = 1141,
    kIdIf = 1143,
    kIdIfN = 1144,
    kIdMax = 1145,
    kIdMin = 1146,
    kIdLongCross = 1147,
    kIdCross = 1148,
    kIdValueWhen = 1249,
};

// The threshold of a trading signal: value - tolerance >= 0.5.
constexpr float kSignalHalf = 0.5f;

bool SignalTrue(float f) {
    return f - kFmlEps >= kSignalHalf;
}

template <bool bSwapped>
int Choose(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    const float* pfThen = a[bSwapped ? 2 : 1];
    const float* pfElse = a[bSwapped ? 1 : 2];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int f = FmlFirstValid(x, n);
    FmlInvalidRange(y, 0, f);
    for (int i = f; i < n; ++i)
        y[i] = FmlExactTrue(x[i]) ? pfThen[i] : pfElse[i];
    return 0;
}

// VALUEWHEN(COND, X): X where COND is not exactly 0, else the value before;
// bar 0 is always invalid.
int ValueWhen(CCalcContext* p, float* y, float* const* a) {
    const float* pfCond = a[0];
    const float* x = a[1];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int s = FmlFirstValid(pfCond, n, 1);
    FmlInvalidRange(y, 0, s);
    for (int i = s; i < n; ++i)
        y[i] = FmlExactTrue(pfCond[i]) ? x[i] : y[i - 1];
    return 0;
}

// MAX and MIN: the larger (smaller) of two values, the valid one where only
// one is valid, from the first bar at which both are.
template <bool bMax>
int Extreme(CCalcContext* p, float* y, float* const* a) {
    const float* pfA = a[0];
    const float* pfB = a[1];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int s = FmlFirstValidBoth(pfA, pfB, n);
    FmlInvalidRange(y, 0, s);
    for (int i = s; i < n; ++i) {
        float fA = pfA[i];
        float fB = pfB[i];
        if (!FmlIsValid(fA)) {
            y[i] = fB;
        } else if (!FmlIsValid(fB)) {
            y[i] = fA;
        } else {
            y[i] = (bMax ? fB > fA : fB < fA) ? fB : fA;
        }
    }
    return 0;
}

// LONGCROSS(A, B, N): a crossing above after A stayed below B (by the
// tolerance) on each of the N bars before it.
int LongCross(CCalcContext* p, float* y, float* const* a) {
    const float* pfA = a[0];
    const float* pfB = a[1];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int s = FmlFirstValidBoth(pfA, pfB, n);
    FmlInvalidRange(y, 0, s + 1 < n ? s + 1 : n);
    int64_t nBelow = FmlTruncToInt(a[2][n - 1]);
    for (int64_t j = s + 1; j < n; ++j) {
        bool bCross = pfA[j] - kFmlEps >= pfB[j] && pfB[j - 1] >= pfA[j - 1] + kFmlEps;
        for (int64_t k = j - 1; bCross && nBelow > 0 && k >= 0 && k >= j - nBelow; --k)
            bCross = pfA[k] - pfB[k] <= -kFmlEps;
        y[j] = bCross ? 1.0f : 0.0f;
    }
    return 0;
}

// FILTER(X, N): the first signal of a burst; the N bars after a kept
// signal are dropped, N read at the signal.
int Filter(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    int n = p->m_nBarCount;
    FmlFillRange(y, 0, n, 0.0f);
    for (int64_t i = 0; i < n; ++i) {
        if (!FmlTolerantTrue(x[i])) continue;
        y[i] = 1.0f;
        int64_t nSkip = FmlTruncToInt(a[1][i]);
        if (nSkip > 0) i += nSkip;
    }
    return 0;
}

// FILTERX(X, N): the last signal of a burst, walking back from the newest
// bar; the N bars before a kept signal are dropped.
int FilterX(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    int n = p->m_nBarCount;
    FmlFillRange(y, 0, n, 0.0f);
    for (int64_t i = n - 1; i >= 0; --i) {
        if (!FmlTolerantTrue(x[i])) continue;
        y[i] = 1.0f;
        int64_t nSkip = FmlTruncToInt(a[1][i]);
        if (nSkip >= 0 && i - nSkip >= 0) i -= nSkip;
    }
    return 0;
}

// A position of TFILTER and TTFILTER: flat or holding.
enum class Position { kFlat, kHolding };

// TFILTER(BUY, SELL, N): drops repeated buys while holding and sells while
// flat, in the arguments' own buffers; N at the last bar chooses what is
// filtered and what the result shows.
int TFilter(CCalcContext* p, float* y, float* const* a) {
    float* pfBuy = a[0];
    float* pfSell = a[1];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int nMode = FmlTruncToInt(a[2][n - 1]);
    Position ePos = Position::kFlat;
    for (int i = 0; i < n; ++i) {
        if (SignalTrue(pfBuy[i])) {
            if ((nMode == 0 || nMode == 1) && ePos == Position::kHolding) pfBuy[i] = 0.0f;
            ePos = Position::kHolding;
        } else if (SignalTrue(pfSell[i])) {
            if ((nMode == 0 || nMode == 2) && ePos == Position::kFlat) pfSell[i] = 0.0f;
            ePos = Position::kFlat;
        }
        if (nMode == 1) {
            y[i] = pfBuy[i];
        } else if (nMode == 2) {
            y[i] = pfSell[i];
        } else {
            y[i] = SignalTrue(pfBuy[i]) ? 1.0f : SignalTrue(pfSell[i]) ? 2.0f : 0.0f;
        }
    }
    return 0;
}

// One side of TTFILTER: an opening signal dropped while that side holds, a
// closing one while it is flat; n chooses which of the two are filtered.
void FilterSide(float* pfOpen, float* pfClose, int i, bool bOpenMode, bool bCloseMode,
                Position* pePos) {
    Position ePending = *pePos;
    if (SignalTrue(pfOpen[i])) {
        if (bOpenMode && *pePos == Position::kHolding) pfOpen[i] = 0.0f;
        ePending = Position::kHolding;
    }
    if (SignalTrue(pfClose[i])) {
        if (bCloseMode && ePending == Position::kFlat) pfClose[i] = 0.0f;
        *pePos = Position::kFlat;
    } else {
        *pePos = ePending;
    }
}

// TTFILTER(OPENLONG, CLOSELONG, OPENSHORT, CLOSESHORT, N): TFILTER for a
// long and a short side at once.
int TtFilter(CCalcContext* p, float* y, float* const* a) {
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int nMode = FmlTruncToInt(a[4][n - 1]);
    Position eLong = Position::kFlat;
    Position eShort = Position::kFlat;
    for (int i = 0; i < n; ++i) {
        FilterSide(a[0], a[1], i, nMode == 0 || nMode == 1, nMode == 0 || nMode == 2, &eLong);
        FilterSide(a[2], a[3], i, nMode == 0 || nMode == 3, nMode == 0 || nMode == 4, &eShort);
        if (nMode >= 1 && nMode <= 4) {
            y[i] = a[nMode - 1][i];
            continue;
        }
        y[i] = 0.0f;
        for (int k = 0; k < 4; ++k) {
            if (SignalTrue(a[k][i])) {
                y[i] = static_cast<float>(k + 1);
                break;
            }
        }
    }
    return 0;
}

int DrawNull(CCalcContext* p, float* y, float* const*) {
    FmlInvalidRange(y, 0, p->m_nBarCount);
    return 0;
}

}  // namespace

int FmlIf(CCalcContext* pContext, float* pfResult, float* const* ppfArgs) {
    return Choose<false>(pContext, pfResult, ppfArgs);
}

int FmlNot(CCalcContext* pContext, float* pfResult, float* const* ppfArgs) {
    const float* x = ppfArgs[0];
    int n = pContext->m_nBarCount;
    if (n <= 0) return 0;
    int f = FmlFirstValid(x, n);
    FmlInvalidRange(pfResult, 0, f);
    for (int i = f; i < n; ++i)
        pfResult[i] = x[i] == 0.0f ? 1.0f : 0.0f;
    return 0;
}

// A crossing is reported where A first stands above B (by the tolerance)
// after having stood below it; bars within the tolerance change nothing.
int FmlCross(CCalcContext* pContext, float* pfResult, float* const* ppfArgs) {
    const float* pfA = ppfArgs[0];
    const float* pfB = ppfArgs[1];
    int n = pContext->m_nBarCount;
    if (n <= 0) return 0;
    int s = FmlFirstValidBoth(pfA, pfB, n);
    FmlInvalidRange(pfResult, 0, s);
    bool bBelow = false;
    for (int i = s; i < n; ++i) {
        float fA = pfA[i];
        float fB = pfB[i];
        bool bAbove = fA - kFmlEps >= fB;
        pfResult[i] = i > s && bBelow && bAbove ? 1.0f : 0.0f;
        if (fB >= fA + kFmlEps) {
            bBelow = true;
        } else if (bAbove) {
            bBelow = false;
        }
    }
    return 0;
}

int FmlBackSet(CCalcContext* pContext, float* pfResult, float* const* ppfArgs) {
    const float* x = ppfArgs[0];
    int n = pContext->m_nBarCount;
    if (n <= 0) return 0;
    int f = FmlFirstValid(x, n);
    FmlInvalidRange(pfResult, 0, f);
    FmlFillRange(pfResult, f, n, 0.0f);
    // Bars from nMarked up to the newest true bar seen are 1 already: a
    // later range reaching into them needs to mark only below.
    int64_t nMarked = n;
    for (int64_t i = n - 1; i >= f; --i) {
        if (!(std::fabs(x[i]) > kFmlEps)) continue;
        int64_t w = FmlTruncToInt(ppfArgs[1][i]);
        if (w <= 0) w = 1;
        if (w > n - f) w = n - f;
        int64_t nLow = i - w + 1 > f ? i - w + 1 : f;
        int64_t nHigh = i < nMarked - 1 ? i : nMarked - 1;
        FmlFillRange(pfResult, nLow, nHigh + 1, 1.0f);
        if (nLow < nMarked) nMarked = nLow;
    }
    return 0;
}

void FmlInstallLogic() {
    constexpr uint32_t kWhole = kFmlImplWritesAllValues | kFmlImplKeepsArgs;
    FmlSetFunctionImpl(kIdIf, FmlIf, kWhole);
    FmlSetFunctionImpl(kIdIfN, Choose<true>, kWhole);
    FmlSetFunctionImpl(kIdValueWhen, ValueWhen, kWhole);
    FmlSetFunctionImpl(kIdNot, FmlNot, kWhole);
    FmlSetFunctionImpl(kIdMax, Extreme<true>, kWhole);
    FmlSetFunctionImpl(kIdMin, Extreme<false>, kWhole);
    FmlSetFunctionImpl(kIdCross, FmlCross, kWhole);
    FmlSetFunctionImpl(kIdLongCross, LongCross, kWhole);
    FmlSetFunctionImpl(kIdFilter, Filter, kWhole);
    FmlSetFunctionImpl(kIdFilterX, FilterX, kWhole);
    FmlSetFunctionImpl(kIdBackSet, FmlBackSet, kWhole);
    FmlSetFunctionImpl(kIdDrawNull, DrawNull, kWhole);
    // The two trading filters clear the signals they drop in their arguments.
    FmlSetFunctionImpl(kIdTFilter, TFilter,
                       kFmlImplWritesAllValues | FmlWritesArg(0) | FmlWritesArg(1));
    FmlSetFunctionImpl(kIdTtFilter, TtFilter,
                       kFmlImplWritesAllValues | FmlWritesArg(0) | FmlWritesArg(1) |
                           FmlWritesArg(2) | FmlWritesArg(3));
}
