#include "formula/LibReferences.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "formula/CalcContext.h"
#include "formula/FuncTable.h"
#include "formula/LibSupport.h"
#include "formula/SharedRoutines.h"

namespace {

enum : int32_t {
    kIdConst = 1022,
    kIdTr = 1088,
    kIdRef = 1104,
    kIdRefV = 1105,
    kIdRefX = 1106,
    kIdRefXV = 1107,
    kIdRefDate = 1108,
    kIdAlignRight = 1118,
    kIdBarsCount = 1119,
    kIdBarStatus = 1120,
    kIdCurrBarsCount = 1121,
    kIdTotalBarsCount = 1122,
    kIdIsLastBar = 1123,
    kIdBarsLast = 1124,
    kIdBarsNext = 1125,
    kIdBarsSinceN = 1126,
    kIdBarsSince = 1127,
    kIdCount = 1128,
    kIdBarsLastCount = 1129,
};

// A bar date in the form of the date numbers: 2001-12-08 is 1011208.
constexpr int32_t kDateBase = 19000000;

// What a reference does where it does not exist.
enum class Missing { kRepeat, kInvalid };

// Whether the reference of bar i exists for an offset of A bars: backwards
// when i > A (within the tolerance), forwards when bar i + A lies inside.
// For one A it holds on a single run of bars: from some bar on (backwards),
// up to some bar (forwards).
template <bool bForward>
bool Exists(float fA, int64_t i, int n) {
    if (!(fA + kFmlEps > 0.0f)) return false;
    if (bForward) return static_cast<double>(n) >= static_cast<double>(i) + fA + kFmlEps;
    return static_cast<double>(i) > fA - kFmlEps;
}

// REF and REFV (backwards), REFX and REFXV (forwards): X[i -/+ trunc(A[i])]
// from the first bar at which X and A are both valid; the value referred to
// is copied as it stands. Where it does not exist REF and REFXV repeat the
// bar before (X[0] at bar 0), REFV and REFX leave the marker.
template <bool bForward, Missing eMissing>
int Reference(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    const float* pfA = a[1];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int s = FmlFirstValidBoth(x, pfA, n);
    FmlInvalidRange(y, 0, s);
    if (s >= n) return 0;
    auto missing = [x, y](int64_t i) {
        if (eMissing == Missing::kRepeat) {
            y[i] = i == 0 ? x[0] : y[i - 1];
        } else {
            y[i] = FmlInvalidValue();
        }
    };
    // The existence tests keep the offset within 0 .. i or 0 .. n-1-i.
    float fLast = pfA[n - 1];
    if (FmlAllSameBits(pfA, s, n, fLast)) {
        int64_t nOffset = FmlTruncToInt(fLast);
        int64_t i = s;
        if (bForward) {
            for (; i < n && Exists<true>(fLast, i, n); ++i)
                y[i] = x[i + nOffset];
            for (; i < n; ++i)
                missing(i);
        } else {
            for (; i < n && !Exists<false>(fLast, i, n); ++i)
                missing(i);
            for (; i < n; ++i)
                y[i] = x[i - nOffset];
        }
        return 0;
    }
    for (int64_t i = s; i < n; ++i) {
        float fA = pfA[i];
        if (!Exists<bForward>(fA, i, n)) {
            missing(i);
        } else {
            int64_t nOffset = FmlTruncToInt(fA);
            y[i] = bForward ? x[i + nOffset] : x[i - nOffset];
        }
    }
    return 0;
}

int32_t BarDate(const tag_BarRecord& bar) {
    return static_cast<int32_t>(bar.nYear) * 10000 - kDateBase + bar.nMonth * 100 + bar.nDay;
}

// REFDATE(X, D): X at the newest bar dated D or earlier, at every bar.
int RefDate(CCalcContext* p, float* y, float* const* a) {
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    FmlInvalidRange(y, 0, n);
    if (p->m_pBars == nullptr) return 0;
    // Compared unsigned: a negative date matches the newest bar.
    uint32_t nDate = static_cast<uint32_t>(FmlTruncToInt(a[1][n - 1]));
    for (int k = n - 1; k >= 0; --k) {
        if (static_cast<uint32_t>(BarDate(p->m_pBars[k])) <= nDate) {
            FmlFillRange(y, 0, n, a[0][k]);
            return 0;
        }
    }
    return 0;
}

// The first bar whose value is valid and not exactly 0, or n.
int FirstNonZero(const float* x, int n) {
    int s = 0;
    while (s < n && !(FmlIsValid(x[s]) && x[s] != 0.0f))
        ++s;
    return s;
}

// BARSLAST(X): bars since X was last exact-true.
int BarsLast(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int s = FirstNonZero(x, n);
    FmlInvalidRange(y, 0, s);
    float fCount = 0.0f;
    for (int i = s; i < n; ++i) {
        fCount = FmlExactTrue(x[i]) ? 0.0f : fCount + 1.0f;
        y[i] = fCount;
    }
    return 0;
}

// BARSNEXT(X): bars until X is next tolerant-true; reads later bars.
int BarsNext(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int s = n - 1;
    while (s >= 0 && !FmlTolerantTrue(x[s]))
        --s;
    FmlInvalidRange(y, s + 1, n);
    for (int i = s; i >= 0; --i)
        y[i] = FmlTolerantTrue(x[i]) ? 0.0f : y[i + 1] + 1.0f;
    return 0;
}

// BARSSINCE(X): bars since X was first valid and not 0.
int BarsSince(CCalcContext* p, float* y, float* const* a) {
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int s = FirstNonZero(a[0], n);
    FmlInvalidRange(y, 0, s);
    for (int i = s; i < n; ++i)
        y[i] = FmlCountValue(i - s);
    return 0;
}

// BARSSINCEN(X, N): each tolerant-true bar claims itself and the n-1 bars
// after it that no earlier true bar claimed; a claimed bar holds its
// distance to the bar that claimed it.
int BarsSinceN(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    FmlInvalidRange(y, 0, n);
    int64_t nWidth = FmlTruncToInt(a[1][n - 1]);
    if (nWidth <= 0) return 0;
    int64_t nClaimed = 0;  // bars below this are claimed or past
    for (int64_t i = 0; i < n; ++i) {
        if (!FmlTolerantTrue(x[i])) continue;
        int64_t nEnd = i + nWidth < n ? i + nWidth : n;
        for (int64_t j = nClaimed > i ? nClaimed : i; j < nEnd; ++j)
            y[j] = FmlCountValue(j - i);
        if (nEnd > nClaimed) nClaimed = nEnd;
    }
    return 0;
}

// BARSLASTCOUNT(X): the ones of X back to its last zero, invalid values
// passed over and other values neither counted nor ending the run.
int BarsLastCount(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int f = FmlFirstValid(x, n);
    FmlInvalidRange(y, 0, f);
    float fCount = 0.0f;
    for (int i = f; i < n; ++i) {
        float v = x[i];
        if (FmlIsValid(v)) {
            if (FmlEqualsOne(v)) {
                fCount += 1.0f;
            } else if (std::fabs(v) < kFmlEps) {
                fCount = 0.0f;
            }
        }
        y[i] = fCount;
    }
    return 0;
}

// Running counts kept in a result buffer as 32-bit integers until the
// buffer is turned into values.
int32_t CountAt(const float* pf, int64_t i) {
    int32_t n;
    std::memcpy(&n, pf + i, sizeof(n));
    return n;
}
void SetCountAt(float* pf, int64_t i, int32_t n) {
    std::memcpy(pf + i, &n, sizeof(n));
}

// COUNT(X, N): the bars equal to one among the last N, N per bar; a
// negative N, or an N of 0 that is the same at every bar, counts the whole
// history. Bars before the first valid X get counts too.
int Count(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    const float* pfN = a[1];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int f = FmlFirstValid(x, n);
    float fLast = pfN[n - 1];
    bool bConstant = true;
    for (int k = f; k < n - 1 && bConstant; ++k)
        bConstant = std::fabs(pfN[k] - fLast) < kFmlEps;
    // The counts of ones up to each bar, then each bar's window from them,
    // newest first so that the counts read are still there.
    int32_t nOnes = 0;
    for (int i = 0; i < n; ++i) {
        nOnes += FmlEqualsOne(x[i]) ? 1 : 0;
        SetCountAt(y, i, nOnes);
    }
    for (int64_t i = n - 1; i >= 0; --i) {
        float v = pfN[i];
        int64_t nWindow;
        if (v < -kFmlEps || (bConstant && v < kFmlEps)) {
            nWindow = i + 1;
        } else {
            nWindow = FmlTruncToInt(v);
            if (nWindow > i + 1) nWindow = i + 1;
        }
        int32_t nCount = 0;
        if (nWindow > 0) {
            nCount = CountAt(y, i);
            if (i - nWindow >= 0) nCount -= CountAt(y, i - nWindow);
        }
        y[i] = FmlCountValue(nCount);
    }
    return 0;
}

// BARSCOUNT(X): bars since the first valid bar of X, 0 there.
int BarsCount(CCalcContext* p, float* y, float* const* a) {
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int f = FmlFirstValid(a[0], n);
    FmlInvalidRange(y, 0, f);
    for (int i = f; i < n; ++i)
        y[i] = FmlCountValue(i - f);
    return 0;
}

int BarStatus(CCalcContext* p, float* y, float* const*) {
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    FmlFillRange(y, 0, n, 0.0f);
    y[n - 1] = 2.0f;
    y[0] = 1.0f;
    return 0;
}

int CurrBarsCount(CCalcContext* p, float* y, float* const*) {
    int n = p->m_nBarCount;
    for (int i = 0; i < n; ++i)
        y[i] = FmlCountValue(n - i);
    return 0;
}

int TotalBarsCount(CCalcContext* p, float* y, float* const*) {
    FmlFillRange(y, 0, p->m_nBarCount, FmlCountValue(p->m_nBarCount));
    return 0;
}

int IsLastBar(CCalcContext* p, float* y, float* const*) {
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    FmlFillRange(y, 0, n - 1, 0.0f);
    y[n - 1] = 1.0f;
    return 0;
}

// ALIGNRIGHT(X): the valid values of X in order, packed against the newest
// bar.
int AlignRight(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    int n = p->m_nBarCount;
    int j = n - 1;
    for (int i = n - 1; i >= 0; --i) {
        if (FmlIsValid(x[i])) y[j--] = x[i];
    }
    FmlInvalidRange(y, 0, j + 1);
    return 0;
}

int Const(CCalcContext* p, float* y, float* const* a) {
    int n = p->m_nBarCount;
    if (n > 0) FmlFillRange(y, 0, n, a[0][n - 1]);
    return 0;
}

float Largest(float a, float b) {
    return b > a ? b : a;
}

// TR: the true range of every bar from its high, low and the close before.
int TrueRange(CCalcContext* p, float* y, float* const*) {
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    const tag_BarRecord* pBars = p->m_pBars;
    if (pBars == nullptr) {
        FmlInvalidRange(y, 0, n);
        return 0;
    }
    y[0] = std::fabs(pBars[0].fHigh - pBars[0].fLow);
    for (int i = 1; i < n; ++i) {
        float fHigh = pBars[i].fHigh;
        float fLow = pBars[i].fLow;
        float fPrev = pBars[i - 1].fClose;
        float fRange = std::fabs(fHigh - fLow);
        fRange = Largest(fRange, std::fabs(fPrev - fHigh));
        y[i] = Largest(fRange, std::fabs(fPrev - fLow));
    }
    return 0;
}

}  // namespace

int FmlRef(CCalcContext* pContext, float* pfResult, float* const* ppfArgs) {
    return Reference<false, Missing::kRepeat>(pContext, pfResult, ppfArgs);
}

void FmlInstallReferences() {
    // Every routine here writes each value of its result.
    constexpr uint32_t kWhole = kFmlImplWritesAllValues | kFmlImplKeepsArgs;
    FmlSetFunctionImpl(kIdRef, FmlRef, kWhole);
    FmlSetFunctionImpl(kIdRefV, Reference<false, Missing::kInvalid>, kWhole);
    FmlSetFunctionImpl(kIdRefX, Reference<true, Missing::kInvalid>, kWhole);
    FmlSetFunctionImpl(kIdRefXV, Reference<true, Missing::kRepeat>, kWhole);
    FmlSetFunctionImpl(kIdRefDate, RefDate, kWhole);
    FmlSetFunctionImpl(kIdBarsLast, BarsLast, kWhole);
    FmlSetFunctionImpl(kIdBarsNext, BarsNext, kWhole);
    FmlSetFunctionImpl(kIdBarsSince, BarsSince, kWhole);
    FmlSetFunctionImpl(kIdBarsSinceN, BarsSinceN, kWhole);
    FmlSetFunctionImpl(kIdBarsLastCount, BarsLastCount, kWhole);
    FmlSetFunctionImpl(kIdCount, Count, kWhole);
    FmlSetFunctionImpl(kIdBarsCount, BarsCount, kWhole);
    FmlSetFunctionImpl(kIdBarStatus, BarStatus, kWhole);
    FmlSetFunctionImpl(kIdCurrBarsCount, CurrBarsCount, kWhole);
    FmlSetFunctionImpl(kIdTotalBarsCount, TotalBarsCount, kWhole);
    FmlSetFunctionImpl(kIdIsLastBar, IsLastBar, kWhole);
    FmlSetFunctionImpl(kIdAlignRight, AlignRight, kWhole);
    FmlSetFunctionImpl(kIdConst, Const, kWhole);
    FmlSetFunctionImpl(kIdTr, TrueRange, kWhole);
}
