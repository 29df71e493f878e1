#include "formula/MovingAverages.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "formula/CalcContext.h"
#include "formula/FuncTable.h"
#include "formula/LibSupport.h"
#include "formula/SharedRoutines.h"

namespace {

constexpr float kEps = 0.00001f;
// Bars summed together in the uniform-window path of MA.
constexpr int kBlockBars = 256;

enum : int32_t {
    kIdSma = 1130,
    kIdTma = 1131,
    kIdMa = 1132,
    kIdWma = 1133,
    kIdEma = 1134,
    kIdMema = 1135,
    kIdDma = 1136,
    kIdExpma = 1138,
    kIdExpmema = 1139,
    kIdXma = 1140,
    kIdAma = 1297,
};

int FirstValid(const float* pf, int n) {
    int i = 0;
    while (i < n && !FmlIsValid(pf[i]))
        ++i;
    return i;
}

// The first valid bar of X over the context's bars, or -1 when there is none.
int FirstBar(const CCalcContext* p, const float* x) {
    int n = p->m_nBarCount;
    if (n <= 0) return -1;
    int f = FirstValid(x, n);
    return f < n ? f : -1;
}

// Y[f] = X[f], then Y[i] = fn(Y[i-1], X[i]) for every later bar. A gap in X
// (marker or NaN) carries the previous average, as EMA does: fed in as it
// stands, the marker's -4e34 would poison every later value.
template <typename Fn>
void Recurse(const float* x, float* y, int f, int n, Fn fn) {
    float fPrev = x[f];
    y[f] = fPrev;
    for (int i = f + 1; i < n; ++i) {
        if (FmlIsValid(x[i])) fPrev = fn(fPrev, x[i]);
        y[i] = fPrev;
    }
}

// True when no value of pf[nFrom..nTo) is the marker or a NaN; written with
// integer tests so that it runs on whole vectors.
bool AllValid(const float* pf, int64_t nFrom, int64_t nTo) {
    uint32_t nBad = 0;
    for (int64_t i = nFrom; i < nTo; ++i) {
        uint32_t u;
        std::memcpy(&u, pf + i, sizeof(u));
        nBad |= static_cast<uint32_t>(u == kFmlInvalidBits) |
                static_cast<uint32_t>((u & 0x7FFFFFFFu) > 0x7F800000u);
    }
    return nBad == 0;
}

float AsFloat(int64_t n) {
    return static_cast<float>(n);
}

// One bar of MA: the valid values of the window summed newest first; the
// marker where the window does not fit.
void MaBar(const float* x, float* y, int i, int f, int w) {
    if (w <= 0 || static_cast<int64_t>(i) - w + 1 < f) {
        y[i] = FmlInvalidValue();
        return;
    }
    float fSum = 0.0f;
    for (int k = 0; k < w; ++k) {
        float v = x[i - k];
        if (FmlIsValid(v)) fSum += v;
    }
    y[i] = fSum / AsFloat(w);
}

// MA over bars nFrom..nTo-1 whose windows of nWidth hold only valid values:
// each bar's sum is formed in the same order as MaBar, bars side by side so
// that the adds run in parallel.
void MaBlock(const float* x, float* y, int nFrom, int nTo, int nWidth) {
    float afSum[kBlockBars];
    float fWidth = AsFloat(nWidth);
    int nCount = nTo - nFrom;
    for (int i = 0; i < nCount; ++i)
        afSum[i] = 0.0f;
    for (int k = 0; k < nWidth; ++k) {
        const float* pSrc = x + nFrom - k;
        for (int i = 0; i < nCount; ++i)
            afSum[i] += pSrc[i];
    }
    for (int i = 0; i < nCount; ++i)
        y[nFrom + i] = afSum[i] / fWidth;
}

// MA(X, N): the plain average of the last N values, N per bar; invalid
// values inside the window add nothing but still count. Blocks of bars that
// share the last bar's N and see only valid values take the fast path; N
// written as a number is the same at every bar without a look.
// Writes every value.
int Ma(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    const float* pfN = a[1];
    int n = p->m_nBarCount;
    int f = FirstBar(p, x);
    FmlFillInvalid(y, static_cast<size_t>(f < 0 ? (n > 0 ? n : 0) : f));
    if (f < 0) return 0;
    float fLastN = pfN[n - 1];
    int nWidth = FmlTruncToInt(fLastN);
    bool bConstantN = FmlArgIsConstant(p, 1);
    for (int nBlock = f; nBlock < n; nBlock += kBlockBars) {
        int nEnd = n - nBlock < kBlockBars ? n : nBlock + kBlockBars;
        int64_t nWindow = static_cast<int64_t>(nBlock) - nWidth + 1;
        if (nWidth > 0 && nWindow >= f &&
            (bConstantN || FmlAllSameBits(pfN, nBlock, nEnd, fLastN)) &&
            AllValid(x, nWindow, nEnd)) {
            MaBlock(x, y, nBlock, nEnd, nWidth);
            continue;
        }
        for (int i = nBlock; i < nEnd; ++i)
            MaBar(x, y, i, f, FmlTruncToInt(pfN[i]));
    }
    return 0;
}

// EMA(X, N) and EXPMA: Y = (Y' x (n-1) + 2X) / (n+1), N per bar, at least 1;
// an invalid X repeats the previous result. Writes every value.
int Ema(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    const float* pfN = a[1];
    int n = p->m_nBarCount;
    int f = FirstBar(p, x);
    FmlFillInvalid(y, static_cast<size_t>(f < 0 ? (n > 0 ? n : 0) : f));
    if (f < 0) return 0;
    // fPrev stands for Y[i-1]; once invalid it stays so.
    float fPrev = x[f];
    y[f] = fPrev;
    for (int i = f + 1; i < n; ++i) {
        float fN = pfN[i];
        int64_t w = FmlTruncToInt(fN >= 1.0f ? fN : 1.0f);  // NaN counts as 1
        float v = x[i];
        if (!FmlIsValid(fPrev)) {
            y[i] = FmlInvalidValue();
            continue;
        }
        if (FmlIsValid(v)) fPrev = (fPrev * AsFloat(w - 1) + (v + v)) / AsFloat(w + 1);
        y[i] = fPrev;
    }
    return 0;
}

// SMA(X, N, M): Y = (Y' x (N-M) + X x M) / N with N and M of the last bar.
int Sma(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    int f = FirstBar(p, x);
    if (f < 0) return 0;
    int n = p->m_nBarCount;
    int64_t nN = FmlTruncToInt(a[1][n - 1]);
    int64_t nM = FmlTruncToInt(a[2][n - 1]);
    if (nN <= 0 || nM >= nN) return 0;
    float fKeep = AsFloat(nN - nM);
    float fM = AsFloat(nM);
    float fN = AsFloat(nN);
    Recurse(x, y, f, n, [=](float fPrev, float v) { return (fPrev * fKeep + v * fM) / fN; });
    return 0;
}

// TMA(X, A, B): Y = Y' x A + X x B with A and B of the last bar.
int Tma(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    int f = FirstBar(p, x);
    if (f < 0) return 0;
    int n = p->m_nBarCount;
    float fA = a[1][n - 1];
    float fB = a[2][n - 1];
    Recurse(x, y, f, n, [=](float fPrev, float v) { return fPrev * fA + v * fB; });
    return 0;
}

// AMA(X, A): Y = Y' + (X - Y') x A with A of the last bar.
int Ama(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    int f = FirstBar(p, x);
    if (f < 0) return 0;
    int n = p->m_nBarCount;
    float fA = a[1][n - 1];
    Recurse(x, y, f, n, [=](float fPrev, float v) { return fPrev + (v - fPrev) * fA; });
    return 0;
}

// DMA(X, A): Y = X x A + (1 - A) x Y' with A per bar; A outside [0, 1]
// gives X.
int Dma(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    const float* pfA = a[1];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int s = 0;
    while (s < n && !(FmlIsValid(x[s]) && FmlIsValid(pfA[s])))
        ++s;
    if (s >= n) return 0;
    y[s] = x[s];
    for (int i = s + 1; i < n; ++i) {
        float fA = pfA[i];
        if (!FmlIsValid(x[i])) {
            y[i] = y[i - 1];  // a gap carries the previous average
        } else if (fA + kEps > 1.0f || fA - kEps < 0.0f || std::isnan(fA)) {
            y[i] = x[i];
        } else {
            y[i] = x[i] * fA + (1.0f - fA) * y[i - 1];
        }
    }
    return 0;
}

// WMA(X, N): weights 1..N, newest heaviest, from running sums in double.
// Invalid values of X from its first valid bar on become 0 in X itself.
int Wma(CCalcContext* p, float* y, float* const* a) {
    float* x = a[0];
    int f = FirstBar(p, x);
    if (f < 0) return 0;
    int n = p->m_nBarCount;
    int64_t nN = FmlTruncToInt(a[1][n - 1]);
    if (nN <= 0) return 0;
    for (int i = f; i < n; ++i) {
        if (!FmlIsValid(x[i])) x[i] = 0.0f;
    }
    if (f + nN > n) return 0;
    double fS = 0.0;
    double fW = 0.0;
    for (int64_t k = 1; k < nN; ++k) {
        float v = x[f + k - 1];
        fS += v;
        fW += static_cast<double>(v * AsFloat(k));
    }
    double fT = static_cast<double>(nN * (nN + 1) / 2);
    float fN = AsFloat(nN);
    for (int64_t i = f + nN - 1; i < n; ++i) {
        fS += x[i];
        fW += static_cast<double>(x[i] * fN);
        y[i] = static_cast<float>(fW / fT);
        fW -= fS;
        fS -= x[i - nN + 1];
    }
    return 0;
}

// MEMA and EXPMEMA: seeded by the plain average of the first N bars (gaps
// repaired in X itself), then smoothed.
template <bool bExponential>
int SeededAverage(CCalcContext* p, float* y, float* const* a) {
    float* x = a[0];
    int f = FirstBar(p, x);
    if (f < 0) return 0;
    int n = p->m_nBarCount;
    int64_t nN = FmlTruncToInt(a[1][n - 1]);
    if (nN <= 0) return 0;
    if (bExponential ? f + nN > n : f + nN >= n) return 0;
    float fSum = 0.0f;
    for (int64_t i = f; i < f + nN; ++i) {
        if (!FmlIsValid(x[i])) x[i] = x[i - 1];
        fSum += x[i];
    }
    float fN = AsFloat(nN);
    int64_t nSeed = f + nN - 1;
    y[nSeed] = fSum / fN;
    for (int64_t i = nSeed + 1; i < n; ++i) {
        float fPrev = y[i - 1];
        if (!FmlIsValid(fPrev)) continue;
        if (!FmlIsValid(x[i])) {
            y[i] = fPrev;
        } else if (bExponential) {
            y[i] = (fPrev * AsFloat(nN - 1) + (x[i] + x[i])) / AsFloat(nN + 1);
        } else {
            y[i] = (fPrev * AsFloat(nN - 1) + x[i]) / fN;
        }
    }
    return 0;
}

// XMA(X, N): the centred average, clipped to the valid span of X.
int Xma(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    const float* pfN = a[1];
    int n = p->m_nBarCount;
    int f = FirstBar(p, x);
    if (f < 0) return 0;
    int e = n;
    while (e > f && !FmlIsValid(x[e - 1]))
        --e;
    for (int i = f; i < e; ++i) {
        int64_t w = FmlTruncToInt(pfN[i]);
        if (w <= 0) continue;
        int64_t h = w / 2;
        int64_t nLow = i - h;
        int64_t nHigh = i - h + w - 1;
        if (nLow < f) nLow = f;
        if (nHigh > e - 1) nHigh = e - 1;
        if (nHigh < nLow) continue;
        // Gaps inside the valid span are left out of the window.
        float fSum = 0.0f;
        int64_t nUsed = 0;
        for (int64_t k = nLow; k <= nHigh; ++k) {
            if (!FmlIsValid(x[k])) continue;
            fSum += x[k];
            ++nUsed;
        }
        if (nUsed > 0) y[i] = fSum / AsFloat(nUsed);
    }
    return 0;
}

}  // namespace

void FmlInstallMovingAverages() {
    constexpr uint32_t kWholeResult = kFmlImplWritesAllValues | kFmlImplKeepsArgs;
    FmlSetFunctionImpl(kIdMa, Ma, kWholeResult);
    FmlSetFunctionImpl(kIdEma, Ema, kWholeResult);
    FmlSetFunctionImpl(kIdExpma, Ema, kWholeResult);
    FmlSetFunctionImpl(kIdSma, Sma, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdTma, Tma, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdAma, Ama, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdDma, Dma, kFmlImplKeepsArgs);
    // WMA, MEMA and EXPMEMA repair the gaps of X in X's own buffer.
    FmlSetFunctionImpl(kIdWma, Wma, FmlWritesArg(0));
    FmlSetFunctionImpl(kIdMema, SeededAverage<false>, FmlWritesArg(0));
    FmlSetFunctionImpl(kIdExpmema, SeededAverage<true>, FmlWritesArg(0));
    FmlSetFunctionImpl(kIdXma, Xma, kFmlImplKeepsArgs);
}
