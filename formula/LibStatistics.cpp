#include "formula/LibStatistics.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "formula/CalcContext.h"
#include "formula/FuncTable.h"
#include "formula/SharedRoutines.h"

namespace {

enum : int32_t {
    kIdAveDev = 1182,
    kIdDevSq = 1183,
    kIdForcast = 1184,
    kIdSlope = 1185,
    kIdStd = 1186,
    kIdStdP = 1187,
    kIdStdDev = 1188,
    kIdVar = 1189,
    kIdVarP = 1190,
    kIdCovar = 1191,
    kIdRelate = 1192,
    kIdBeta = 1193,
    kIdBetaEx = 1194,
    kIdIVolat = 1195,
    kIdIndexC = 1215,
};

constexpr float kEps = 0.00001f;
// Two-series window lengths are rounded with this much added.
constexpr double kRoundUp = 0.503;

float AsFloat(int64_t n) {
    return static_cast<float>(n);
}

int FirstValid(const float* pf, int n) {
    int i = 0;
    while (i < n && !FmlIsValid(pf[i]))
        ++i;
    return i;
}

// The window length of the one-series functions: N at the last bar,
// truncated.
int64_t TruncatedN(const float* pfN, int n) {
    return FmlTruncToInt(pfN[n - 1]);
}

// The window length of the two-series functions: N at the last bar plus
// 0.503, truncated (4.5 gives 5, 4.49 gives 4); saturated like any count.
int64_t RoundedN(const float* pfN, int n) {
    double d = static_cast<double>(pfN[n - 1]) + kRoundUp;
    if (d != d) return 0;
    if (d >= 2147483648.0) return std::numeric_limits<int>::max();
    if (d <= -2147483648.0) return std::numeric_limits<int>::min();
    return static_cast<int64_t>(d);
}

// The window functions sum each bar's window in its own order, oldest
// first, with blocks of bars side by side so that the adds of different
// bars run in parallel.
constexpr int kBlockBars = 256;

int BlockCount(int64_t nFrom, int n) {
    return n - nFrom < kBlockBars ? static_cast<int>(n - nFrom) : kBlockBars;
}

// The marker in the bars before nFrom (every bar when nFrom is past them):
// the routines below write every value.
void MarkBefore(float* y, int n, int64_t nFrom) {
    if (n <= 0) return;
    FmlFillInvalid(y, static_cast<size_t>(nFrom < n ? nFrom : n));
}

// A one-series statistic over X = a[0] with N = a[1]: its bar count, its
// window w (N at the last bar, truncated) and the first valid bar s of X.
struct Plan {
    int n;
    int64_t w;
    int64_t s;
};

Plan PlanOf(const CCalcContext* p, float* const* a) {
    int n = p->m_nBarCount;
    return {n, TruncatedN(a[1], n), FirstValid(a[0], n)};
}

// Marks the bars before nFirst and answers true when the statistic writes;
// otherwise marks every bar.
bool Begin(float* y, int n, bool bWrites, int64_t nFirst) {
    MarkBefore(y, n, bWrites ? nFirst : n);
    return bWrites;
}

// AVEDEV (bMean) and DEVSQ: deviations from a running mean, the window's sum
// taken again at every bar.
template <bool bMean>
int Deviation(CCalcContext* p, float* y, float* const* a) {
    if (p->m_nBarCount <= 0) return 0;
    const float* x = a[0];
    auto [n, w, s] = PlanOf(p, a);
    int64_t nFirst = s + w - 1;
    if (!Begin(y, n, w >= 1 && nFirst < n, nFirst)) return 0;
    float fW = AsFloat(w);
    float m = 0.0f;
    for (int64_t k = s; k <= nFirst; ++k)
        m += x[k] / fW;
    float afMean[kBlockBars];
    float afSum[kBlockBars];
    for (int64_t b = nFirst; b < n; b += kBlockBars) {
        int nCount = BlockCount(b, n);
        for (int j = 0; j < nCount; ++j) {
            int64_t i = b + j;
            if (i > nFirst) m = m + (x[i] - x[i - w]) / fW;
            afMean[j] = m;
            afSum[j] = 0.0f;
        }
        for (int64_t k = 0; k < w; ++k) {
            const float* pfSrc = x + (b - w + 1 + k);
            for (int j = 0; j < nCount; ++j) {
                float d = pfSrc[j] - afMean[j];
                afSum[j] += bMean ? std::fabs(d) : d * d;
            }
        }
        for (int j = 0; j < nCount; ++j)
            y[b + j] = bMean ? afSum[j] / fW : afSum[j];
    }
    return 0;
}

// FORCAST (bSlope false) and SLOPE: the least-squares line of each window,
// abscissae 0 ... n - 1 (FORCAST) or 1 ... n (SLOPE), oldest bar first.
template <bool bSlope>
int Regression(CCalcContext* p, float* y, float* const* a) {
    if (p->m_nBarCount <= 0) return 0;
    const float* x = a[0];
    auto [n, w, s] = PlanOf(p, a);
    int64_t nFirst = s + w - 1;
    if (!Begin(y, n, w >= 1 && w < n && nFirst < n, nFirst)) return 0;
    // The abscissae as floats, converted once (w < n, so they fit).
    auto* pfK = static_cast<float*>(std::malloc(static_cast<size_t>(w) * sizeof(float)));
    if (pfK == nullptr) {
        MarkBefore(y, n, n);
        return 0;
    }
    int64_t k0 = bSlope ? 1 : 0;
    float fK1 = 0.0f;
    float fK2 = 0.0f;
    for (int64_t j = 0; j < w; ++j) {
        int64_t k = k0 + j;
        pfK[j] = AsFloat(k);
        fK1 += pfK[j];
        fK2 += AsFloat(k * k);
    }
    float fW = AsFloat(w);
    float fMk = fK1 / fW;
    float fSxx = fK2 - fMk * fMk * fW;
    float afSy[kBlockBars];
    float afSxy[kBlockBars];
    for (int64_t b = nFirst; b < n; b += kBlockBars) {
        int nCount = BlockCount(b, n);
        for (int j = 0; j < nCount; ++j)
            afSy[j] = afSxy[j] = 0.0f;
        for (int64_t k = 0; k < w; ++k) {
            const float* pfSrc = x + (b - w + 1 + k);
            float fK = pfK[k];
            for (int j = 0; j < nCount; ++j) {
                afSy[j] += pfSrc[j];
                afSxy[j] += fK * pfSrc[j];
            }
        }
        for (int j = 0; j < nCount; ++j) {
            float fMy = afSy[j] / fW;
            float fSlope = (afSxy[j] - fMk * fMy * fW) / fSxx;
            y[b + j] = bSlope ? fSlope : fSlope * fMk + fMy;
        }
    }
    std::free(pfK);
    return 0;
}

// VAR over bars nFirst ... n - 1, each window summed again.
void SampleVariance(const float* x, float* y, int n, int64_t w, int64_t nFirst) {
    float fW = AsFloat(w);
    float fDivisor = fW * (fW - 1.0f);
    float afS1[kBlockBars];
    float afS2[kBlockBars];
    for (int64_t b = nFirst; b < n; b += kBlockBars) {
        int nCount = BlockCount(b, n);
        for (int j = 0; j < nCount; ++j)
            afS1[j] = afS2[j] = 0.0f;
        for (int64_t k = 0; k < w; ++k) {
            const float* pfSrc = x + (b - w + 1 + k);
            for (int j = 0; j < nCount; ++j) {
                afS1[j] += pfSrc[j];
                afS2[j] += pfSrc[j] * pfSrc[j];
            }
        }
        for (int j = 0; j < nCount; ++j)
            y[b + j] = (afS2[j] * fW - afS1[j] * afS1[j]) / fDivisor;
    }
}

void SquareRoots(float* y, int n, int64_t nFirst) {
    for (int64_t i = nFirst; i < n; ++i)
        y[i] = std::sqrt(y[i]);
}

// VAR, and STD (bRoot), which needs one bar more.
template <bool bRoot>
int Variance(CCalcContext* p, float* y, float* const* a) {
    if (p->m_nBarCount <= 0) return 0;
    auto [n, w, s] = PlanOf(p, a);
    int64_t nFirst = s + w - 1;
    bool bWrites = bRoot ? w >= 2 && s + w < n : w >= 2 && w < n && nFirst < n;
    if (!Begin(y, n, bWrites, nFirst)) return 0;
    SampleVariance(a[0], y, n, w, nFirst);
    if (bRoot) SquareRoots(y, n, nFirst);
    return 0;
}

// VARP from running sums, and STDP (bRoot).
template <bool bRoot>
int PopulationVariance(CCalcContext* p, float* y, float* const* a) {
    if (p->m_nBarCount <= 0) return 0;
    const float* x = a[0];
    auto [n, w, s] = PlanOf(p, a);
    int64_t nFirst = s + w - 1;
    if (!Begin(y, n, w >= 1 && w < n && nFirst < n, nFirst)) return 0;
    float fW = AsFloat(w);
    float fDivisor = fW * fW;
    float fS1 = 0.0f;
    float fS2 = 0.0f;
    for (int64_t k = s; k <= nFirst; ++k) {
        fS1 += x[k];
        fS2 += x[k] * x[k];
    }
    y[nFirst] = (fS2 * fW - fS1 * fS1) / fDivisor;
    for (int64_t i = nFirst + 1; i < n; ++i) {
        float fOld = x[i - w];
        fS1 = fS1 + x[i] - fOld;
        fS2 = fS2 + x[i] * x[i] - fOld * fOld;
        y[i] = (fS2 * fW - fS1 * fS1) / fDivisor;
    }
    if (bRoot) SquareRoots(y, n, nFirst);
    return 0;
}

// STDDEV: the spread of the n - 1 logarithmic returns before each bar.
int StdDev(CCalcContext* p, float* y, float* const* a) {
    if (p->m_nBarCount <= 0) return 0;
    const float* x = a[0];
    auto [n, w, s] = PlanOf(p, a);
    int64_t nFirst = s + w;
    float* pfReturns = nullptr;
    if (w >= 2 && nFirst < n) {
        pfReturns = static_cast<float*>(std::malloc(static_cast<size_t>(w) * sizeof(float)));
    }
    if (!Begin(y, n, pfReturns != nullptr, nFirst)) return 0;
    float fCount = AsFloat(w - 1);
    for (int64_t i = nFirst; i < n; ++i) {
        float fSum = 0.0f;
        for (int64_t l = 1; l < w; ++l) {
            float fNum = x[i - l];
            float fDen = x[i - l - 1];
            float r = fNum > kEps && fDen > kEps ? std::log(fNum / fDen) : 0.0f;
            pfReturns[l] = r;
            fSum += r;
        }
        float fMean = fSum / fCount;
        float fSq = 0.0f;
        for (int64_t l = 1; l < w; ++l) {
            float d = pfReturns[l] - fMean;
            fSq += d * d;
        }
        y[i] = std::sqrt(fSq / fCount);
    }
    std::free(pfReturns);
    return 0;
}

enum class PairStat { kCovar, kRelate, kBetaEx };

// COVAR, RELATE and BETAEX of X and Y over windows of w bars; the first
// valid bar is the later of the two series'.
void Pair(const float* x, const float* yIn, float* y, int n, int64_t w, PairStat stat) {
    int64_t s = FirstValid(x, n);
    int64_t sY = FirstValid(yIn, n);
    if (sY > s) s = sY;
    if (w < 2 || w >= n || s + w - 1 >= n) {
        MarkBefore(y, n, n);
        return;
    }
    int64_t nFirst = s + w - 1;
    MarkBefore(y, n, nFirst);
    float fW = AsFloat(w);
    for (int64_t i = nFirst; i < n; ++i) {
        int64_t nStart = i - w + 1;
        float fSx = 0.0f;
        float fSy = 0.0f;
        for (int64_t k = nStart; k <= i; ++k) {
            fSx += x[k];
            fSy += yIn[k];
        }
        float fMx = fSx / fW;
        float fMy = fSy / fW;
        float fSxy = 0.0f;
        float fSxx = 0.0f;
        float fSyy = 0.0f;
        for (int64_t k = nStart; k <= i; ++k) {
            float dx = x[k] - fMx;
            float dy = yIn[k] - fMy;
            fSxy += dx * dy;
            fSxx += dx * dx;
            fSyy += dy * dy;
        }
        float fPrevious = y[i - 1];  // the marker before the first written bar
        switch (stat) {
            case PairStat::kCovar:
                y[i] = fSxy / (fW - 1.0f);
                break;
            case PairStat::kRelate: {
                float fDevX = std::sqrt(fSxx / fW);
                float fDevY = std::sqrt(fSyy / fW);
                y[i] = fDevX * fDevY > kEps ? fSxy / fW / fDevX / fDevY : fPrevious;
                break;
            }
            case PairStat::kBetaEx:
                y[i] = fSyy < kEps ? fPrevious : fSxy / fSyy;
                break;
        }
    }
}

template <PairStat stat>
int PairRoutine(CCalcContext* p, float* y, float* const* a) {
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    Pair(a[0], a[1], y, n, RoundedN(a[2], n), stat);
    return 0;
}

// Returns in place, newest first: r[i] = X[i] / X[i-1] - 1, or 0 after a
// value below 1e-5; bar 0 keeps its value.
void ToReturns(float* pf, int n) {
    for (int i = n - 1; i >= 1; --i)
        pf[i] = pf[i - 1] < kEps ? 0.0f : pf[i] / pf[i - 1] - 1.0f;
}

// Runs a routine of the function table into pf; false when none is there.
bool RunRoutine(CCalcContext* p, int32_t nId, float* pf) {
    const tag_FuncEntry* pEntry = FmlFindFunctionById(nId);
    if (pEntry == nullptr || pEntry->pfnImpl == nullptr) return false;
    pEntry->pfnImpl(p, pf, nullptr);
    return true;
}

// BETA: BETAEX of the security's returns on its market index's returns.
int Beta(CCalcContext* p, float* y, float* const* a) {
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    MarkBefore(y, n, n);
    int64_t w = RoundedN(a[0], n);
    float* pfClose = p->TakeSeries();
    float* pfIndex = p->TakeSeries();
    if (pfClose != nullptr && pfIndex != nullptr && RunRoutine(p, kFmlFuncClose, pfClose) &&
        RunRoutine(p, kIdIndexC, pfIndex)) {
        ToReturns(pfClose, n);
        ToReturns(pfIndex, n);
        Pair(pfClose, pfIndex, y, n, w, PairStat::kBetaEx);
    }
    if (pfClose != nullptr) p->GiveBackSeries(pfClose);
    if (pfIndex != nullptr) p->GiveBackSeries(pfIndex);
    return 0;
}

int IVolat(CCalcContext* p, float* y, float* const*) {
    MarkBefore(y, p->m_nBarCount, p->m_nBarCount);
    return 0;
}

}  // namespace

void FmlInstallStatistics() {
    constexpr uint32_t kWholeResult = kFmlImplWritesAllValues | kFmlImplKeepsArgs;
    FmlSetFunctionImpl(kIdAveDev, Deviation<true>, kWholeResult);
    FmlSetFunctionImpl(kIdDevSq, Deviation<false>, kWholeResult);
    FmlSetFunctionImpl(kIdForcast, Regression<false>, kWholeResult);
    FmlSetFunctionImpl(kIdSlope, Regression<true>, kWholeResult);
    FmlSetFunctionImpl(kIdVar, Variance<false>, kWholeResult);
    FmlSetFunctionImpl(kIdStd, Variance<true>, kWholeResult);
    FmlSetFunctionImpl(kIdVarP, PopulationVariance<false>, kWholeResult);
    FmlSetFunctionImpl(kIdStdP, PopulationVariance<true>, kWholeResult);
    FmlSetFunctionImpl(kIdStdDev, StdDev, kWholeResult);
    FmlSetFunctionImpl(kIdCovar, PairRoutine<PairStat::kCovar>, kWholeResult);
    FmlSetFunctionImpl(kIdRelate, PairRoutine<PairStat::kRelate>, kWholeResult);
    FmlSetFunctionImpl(kIdBetaEx, PairRoutine<PairStat::kBetaEx>, kWholeResult);
    FmlSetFunctionImpl(kIdBeta, Beta, kWholeResult);
    FmlSetFunctionImpl(kIdIVolat, IVolat, kWholeResult);
}
