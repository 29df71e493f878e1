// The operations the native indicators share: smoothing S, exponential
// smoothing E and its seeded form E', the difference of two series, the
// window extremes of the bars, the capital of every bar, and scratch series
// taken from the context's pool. All arithmetic is single precision, in the
// order the natives are defined by.
#pragma once

#include <cstdint>

#include "formula/CalcContext.h"
#include "formula/FormulaTypes.h"

// S(X, N) in place over n values: from the first valid value f on,
// X[j] = (X[j-1] (N - 1) + X[j]) / N; nothing when N <= 0, f + N > n or
// f + 1 >= n.
void FmlNativeSmooth(float* pfX, int n, int nN);
// E(X, N) in place, same conditions: X[j] = (2 X[j] + X[j-1] (N - 1)) / (N + 1).
void FmlNativeExpSmooth(float* pfX, int n, int nN);
// E'(X, N): S over the first min(n, N) values, then the E step from bar N on.
void FmlNativeSeededExpSmooth(float* pfX, int n, int nN);
// C = A - B from the first bar at which both are valid (C may be A or B).
void FmlNativeDifference(const float* pfA, const float* pfB, float* pfC, int n);
// C = A + B from the later of the two first valid bars (C may be A or B).
void FmlNativeSum(const float* pfA, const float* pfB, float* pfC, int n);
// Copies n values.
void FmlNativeCopy(float* pfDst, const float* pfSrc, int n);

// The highest high and lowest low of bars max(i - N + 1, 0) to i; a later
// bar replaces an extreme only when it passes it by the tolerance.
void FmlNativeWindow(const tag_BarRecord* pBars, int i, int64_t nN, float* pfHigh, float* pfLow);

// The total and tradable capital of every bar (2 x bar count floats). True
// when the host answered: its first record holds two non-zero values.
bool FmlNativeCapital(const CCalcContext* p, float* pfPairs);

// Series buffers of the context's pool, given back when this goes.
class CNativeScratch {
public:
    explicit CNativeScratch(CCalcContext* p) : m_p(p) {}
    ~CNativeScratch();
    CNativeScratch(const CNativeScratch&) = delete;
    CNativeScratch& operator=(const CNativeScratch&) = delete;

    // A buffer whose values and trailer hold the marker and whose planes
    // read as it (CCalcContext::TakeNodeSeries), or null when memory runs out.
    float* Take();

private:
    static constexpr int kMaxTaken = 256;
    CCalcContext* m_p;
    float* m_apTaken[kMaxTaken] = {};
    int m_nTaken = 0;
};
