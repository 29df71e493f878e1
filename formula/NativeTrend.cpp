// The native trend-stop and signal indicators: SAR, ZXNH, VTY and SC.
#include <bit>
#include <cmath>
#include <cstdint>

#include "formula/CalcContext.h"
#include "formula/LibSupport.h"
#include "formula/NativeSupport.h"
#include "formula/Natives.h"
#include "formula/SharedRoutines.h"

namespace {

// ZXNH's stop line: its start bar and factors; the limit is the float just
// below 0.2.
constexpr int kFitStart = 3;
// Used both as the starting factor and as its step.
constexpr float kFitFactor = 0.02f;
constexpr uint32_t kFitLimitBits = 0x3E4CCCCCu;
// SC: the weights spread over a signal bar and the four after it.
constexpr float kScoreWeights[] = {10.0f, 9.0f, 8.0f, 6.0f, 3.0f};

// A NaN in either operand yields b, so the order of the operands matters.
float Larger(float a, float b) {
    return a > b ? a : b;
}
float Smaller(float a, float b) {
    return a < b ? a : b;
}

// The stop-and-reverse recursion over bars nFrom to n - 1, starting rising
// with the extreme point at the first bar's high; pfStop[nFrom - 1] holds
// the first stop.
void StopAndReverse(const tag_BarRecord* pBars, float* pfStop, int nFrom, int n, float fStart,
                    float fStep, float fLimit) {
    bool bRising = true;
    // The acceleration factor a and the extreme e belong to the current direction, and both
    // restart at a reversal.
    float a = fStart;
    float e = pBars[0].fHigh;
    for (int i = nFrom; i < n; ++i) {
        const tag_BarRecord& bar = pBars[i];
        const tag_BarRecord& prev = pBars[i - 1];
        float s = pfStop[i - 1];
        float fNew;
        if (bRising) {
            if (s >= bar.fLow + kFmlEps) {
                a = fStart;
                // The stop moves to the other side, near the old extreme: with e at 20, a low of
                // 15 and a start factor of 0.02 it is 19.9, or the higher of the last two highs if
                // that is greater. This must be worked out before e is overwritten.
                fNew = Larger(Larger(bar.fHigh, prev.fHigh), e + fStart * (bar.fLow - e));
                e = bar.fLow;
                bRising = false;
            } else {
                // Only a new extreme speeds the stop up, and the factor never rises past the
                // limit.
                if (bar.fHigh - kFmlEps >= e) {
                    a = Smaller(a + fStep, fLimit);
                    e = bar.fHigh;
                }
                // Moves the stop by a part of its distance to the extreme: from 10 towards 20 with
                // 0.02 gives 10.2. It is then held at or below the last two lows.
                fNew = Smaller(Smaller(bar.fLow, prev.fLow), s + a * (e - s));
            }
        } else {
            if (bar.fHigh - kFmlEps >= s) {
                a = fStart;
                fNew = Smaller(Smaller(bar.fLow, prev.fLow), s + fStart * (bar.fHigh - e));
                e = bar.fHigh;
                bRising = true;
            } else {
                if (e >= bar.fLow + kFmlEps) {
                    a = Smaller(a + fStep, fLimit);
                    e = bar.fLow;
                }
                // The mirror of the rising case: e lies below s, so the step is downwards, and the
                // last two highs are the floor.
                fNew = Larger(Larger(bar.fHigh, prev.fHigh), s + a * (e - s));
            }
        }
        pfStop[i] = fNew;
    }
}

// Adds (fSign 1) or subtracts (-1) the weights at bar i and the four after it.
void Score(float* pfOut, int n, int i, float fSign) {
    // Weights that would fall past the last bar are dropped. Scores add up where signals overlap.
    for (int k = 0; k < 5 && i + k < n; ++k)
        pfOut[i + k] += fSign * kScoreWeights[k];
}

// A crossing of A above B between bars i - 1 and i.
bool CrossesAbove(const float* pfA, const float* pfB, int i) {
    // Needs i of at least 1. Both bars must differ by the tolerance, so a line that rises to
    // equality on one bar and passes on the next counts as no crossing.
    return pfB[i - 1] >= pfA[i - 1] + kFmlEps && pfA[i] - kFmlEps >= pfB[i];
}
// A crossing of A below B between bars i - 1 and i.
bool CrossesBelow(const float* pfA, const float* pfB, int i) {
    return pfA[i - 1] - kFmlEps >= pfB[i - 1] && pfB[i] >= pfA[i] + kFmlEps;
}

}  // namespace

void FmlNativeSar(CCalcContext* p) {
    int n = p->m_nBarCount;
    int nN = FmlTruncToInt(p->m_afNativePara[0]);
    // A period below 1 has no first stop to start from.
    if (nN < 1 || n < nN) return;
    float* pfOut = p->m_apNativeOut[0];
    float fHigh;
    // The first stop is the lowest low of the first N bars, written straight into the output at N
    // - 1. The window's high is not used.
    FmlNativeWindow(p->m_pBars, nN - 1, nN, &fHigh, &pfOut[nN - 1]);
    if (n <= nN) return;
    // The parameters are percentages: 2 becomes a factor of 0.02.
    StopAndReverse(p->m_pBars, pfOut, nN, n, p->m_afNativePara[1] / 100.0f,
                   p->m_afNativePara[2] / 100.0f, p->m_afNativePara[3] / 100.0f);
}

void FmlNativeZxnh(CCalcContext* p) {
    int n = p->m_nBarCount;
    if (n < kFitStart + 1) return;
    const tag_BarRecord* pBars = p->m_pBars;
    CNativeScratch scratch(p);
    float* pfT = scratch.Take();
    float* pfS = scratch.Take();
    if (pfS == nullptr) return;
    bool bAverage =
        !FmlIsIndexCode(p->m_acCode, p->m_nMarket) && (p->m_nMarket == 0 || p->m_nMarket == 1);
    for (int i = 0; i < n; ++i) {
        const tag_BarRecord& bar = pBars[i];
        // A bar without volume falls back to the mean of close, high and low, which also avoids
        // dividing by zero.
        pfT[i] = bAverage && bar.fVolume > 0.0f ? bar.fAmount / bar.fVolume
                                                : (bar.fClose + bar.fHigh + bar.fLow) / 3.0f;
    }
    float fHigh;
    // Seeds the stop at bar 3 with the lowest low of bars 0 to 3, so the recursion begins at bar
    // 4.
    FmlNativeWindow(pBars, kFitStart, kFitStart + 1, &fHigh, &pfS[kFitStart]);
    StopAndReverse(pBars, pfS, kFitStart + 1, n, kFitFactor, kFitFactor,
                   std::bit_cast<float>(kFitLimitBits));
    float* pfOut = p->m_apNativeOut[0];
    FmlFillRange(pfOut, 0, n, 0.0f);
    // The first and last bars are marked whatever the runs below find.
    pfOut[0] = 1.0f;
    pfOut[n - 1] = 1.0f;
    int l = kFitStart + 1;
    // Each pass takes one run of bars whose closes stay on the same side of the stop, marks its
    // extreme and continues at the bar that ended it. As k starts at l + 1, the walk always
    // advances.
    while (l < n) {
        bool bBelow = pBars[l].fClose < pfS[l] + kFmlEps;
        int nBest = l;
        int k = l + 1;
        for (; k < n; ++k) {
            float c = pBars[k].fClose;
            // A close within the tolerance of the stop continues a run on either side.
            if (bBelow ? !(c < pfS[k] + kFmlEps) : !(pfS[k] - kFmlEps < c)) break;
            // A run below the stop looks for the lowest price, one above for the highest. Near
            // ties keep the earlier bar.
            if (bBelow ? pfT[k] + kFmlEps <= pfT[nBest] : pfT[k] >= pfT[nBest] + kFmlEps) {
                nBest = k;
            }
        }
        // Bar 4, where the first run starts, is not marked as its extreme.
        if (nBest > kFitStart + 1) pfOut[nBest] = 1.0f;
        l = k;
    }
}

void FmlNativeVty(CCalcContext* p) {
    int n = p->m_nBarCount;
    const tag_BarRecord* pBars = p->m_pBars;
    CNativeScratch scratch(p);
    float* pfR = scratch.Take();
    if (pfR == nullptr) return;
    pfR[0] = pBars[0].fHigh - pBars[0].fLow;
    for (int i = 1; i < n; ++i) {
        const tag_BarRecord& bar = pBars[i];
        float cp = pBars[i - 1].fClose;
        // The gap from the previous close counts too: a high of 11 and a low of 10 after a close
        // of 12 give a range of 2, not 1.
        pfR[i] = Larger(Larger(bar.fHigh - bar.fLow, bar.fHigh - cp), cp - bar.fLow);
    }
    FmlNativeExpSmooth(pfR, n, FmlTruncToInt(p->m_afNativePara[0]));
    float fShare = p->m_afNativePara[1] / 100.0f;
    // From here on pfR holds the distance of the stop from the close: a parameter of 150 makes it
    // 1.5 times the smoothed range.
    for (int i = 0; i < n; ++i)
        pfR[i] = fShare * pfR[i];
    if (n < 2) return;
    float* pfOut = p->m_apNativeOut[0];
    float c = pBars[0].fClose - pfR[0];
    float x = pBars[0].fClose;
    bool bRising = true;
    for (int i = 1; i < n; ++i) {
        // Written before the bar's close is looked at, so the line shows the stop set by the bars
        // before it. Bar 0 gets no value.
        pfOut[i] = c;
        float d = pBars[i].fClose;
        if (bRising) {
            if (c >= d + kFmlEps) {
                bRising = false;
                // The stop jumps to the other side of the close: a close of 10 under a stop of
                // 10.5, with a distance of 1, gives 11.
                c = d + pfR[i];
                x = d;
            } else {
                // x is the highest close since the turn. The stop hangs below it by the current
                // distance, so it can also fall when the ranges widen.
                x = Larger(d, x);
                c = x - pfR[i];
            }
        } else if (d - kFmlEps >= c) {
            bRising = true;
            c = d - pfR[i];
            x = d;
        } else {
            x = Smaller(d, x);
            c = x + pfR[i];
        }
    }
}

void FmlNativeSc(CCalcContext* p) {
    int n = p->m_nBarCount;
    const tag_BarRecord* pBars = p->m_pBars;
    float* pfOut = p->m_apNativeOut[0];
    // Score adds to what is there, so the line must start at zero.
    FmlFillRange(pfOut, 0, n, 0.0f);
    CNativeScratch scratch(p);
    float* pfDif = scratch.Take();
    float* pfSlow = scratch.Take();
    float* pfDea = scratch.Take();
    float* pfP5 = scratch.Take();
    float* pfP10 = scratch.Take();
    float* pfV5 = scratch.Take();
    float* pfV10 = scratch.Take();
    if (pfV10 == nullptr) return;
    for (int i = 0; i < n; ++i) {
        const tag_BarRecord& bar = pBars[i];
        pfDif[i] = (2.0f * bar.fClose + bar.fHigh + bar.fLow) * 0.25f;
        pfP5[i] = pfP10[i] = bar.fClose;
        pfV5[i] = pfV10[i] = bar.fVolume;
    }
    // The copy has to be taken while pfDif still holds the unsmoothed price, as both averages
    // start from it.
    FmlNativeCopy(pfSlow, pfDif, n);
    FmlNativeSeededExpSmooth(pfDif, n, 12);
    FmlNativeSeededExpSmooth(pfSlow, n, 26);
    // Written over the fast average, which is not needed again.
    FmlNativeDifference(pfDif, pfSlow, pfDif, n);
    FmlNativeCopy(pfDea, pfDif, n);
    FmlNativeSeededExpSmooth(pfDea, n, 9);
    // Bar 34 lies beyond the seed stretches of all three averages, the longest being 26 bars.
    for (int i = 34; i < n; ++i) {
        if (CrossesAbove(pfDif, pfDea, i)) Score(pfOut, n, i, 1.0f);
        if (CrossesBelow(pfDif, pfDea, i)) Score(pfOut, n, i, -1.0f);
    }
    FmlNativeSmooth(pfP5, n, 5);
    FmlNativeSmooth(pfP10, n, 10);
    FmlNativeSmooth(pfV5, n, 5);
    FmlNativeSmooth(pfV10, n, 10);
    // These scores stack on the earlier ones: an upward price cross one bar after an upward pfDif
    // cross, with no volume cross, gives 9 + 10 = 19 on the second bar.
    for (int i = 11; i < n; ++i) {
        if (CrossesAbove(pfP5, pfP10, i)) Score(pfOut, n, i, 1.0f);
        if (CrossesBelow(pfP5, pfP10, i)) Score(pfOut, n, i, -1.0f);
        if (CrossesBelow(pfV5, pfV10, i)) Score(pfOut, n, i, -1.0f);
        if (CrossesAbove(pfV5, pfV10, i)) Score(pfOut, n, i, -1.0f);
    }
}
