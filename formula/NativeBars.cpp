// The native indicators over the bar records: MSI, BB, WIDTH, ASI, NVI,
// PVI, NDB, MCST, KDJ-QIM and BOLL-M.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "formula/CalcContext.h"
#include "formula/HostRecords.h"
#include "formula/LibSupport.h"
#include "formula/NativeSupport.h"
#include "formula/Natives.h"
#include "formula/SharedRoutines.h"

namespace {

// BB and WIDTH: the smoothing period of the close and the bars they need.
constexpr int kBandPeriod = 20;
constexpr int kBandMinBars = 40;

// Parameters are stored as floats and their integer part serves as the count, so 12.9 gives 12.
int Count(const CCalcContext* p, int k) {
    return FmlTruncToInt(p->m_afNativePara[k]);
}

// O1 = O0 smoothed with the count of parameter k.
void SmoothedCopy(CCalcContext* p, int nTo, int nFrom, int nPara) {
    int n = p->m_nBarCount;
    // The smoothing works in place, so the copy comes first and output nFrom keeps its unsmoothed
    // values.
    FmlNativeCopy(p->m_apNativeOut[nTo], p->m_apNativeOut[nFrom], n);
    FmlNativeSmooth(p->m_apNativeOut[nTo], n, Count(p, nPara));
}

// Both counts sit in the record's extra bytes as 16-bit values, one at offset 0 and the declines
// at offset 2. memcpy reads them without needing alignment.
uint16_t IssueCount(const tag_BarRecord& bar, bool bDecline) {
    uint16_t nCount;
    std::memcpy(&nCount, bar.abExtra + (bDecline ? 2 : 0), sizeof(nCount));
    return nCount;
}

// BB (bWidth false) and WIDTH (true).
void Band(CCalcContext* p, bool bWidth) {
    int n = p->m_nBarCount;
    const tag_BarRecord* pBars = p->m_pBars;
    CNativeScratch scratch(p);
    float* pfM = scratch.Take();
    if (pfM == nullptr) return;
    for (int i = 0; i < n; ++i)
        pfM[i] = pBars[i].fClose;
    FmlNativeSmooth(pfM, n, kBandPeriod);
    // pfM[j] is the smoothed close of bar j; the shifted line M[i] of the
    // definition is pfM[i - 1].
    float* pfOut = p->m_apNativeOut[0];
    // The first result is at bar 39, whose window is bars 19 to 38. Each smoothed close it uses
    // therefore has at least 20 closes up to its own bar.
    for (int i = kBandMinBars - 1; i < n; ++i) {
        float fSum = 0.0f;
        for (int j = i - kBandPeriod; j < i; ++j) {
            // Each close is measured against the smoothed value of its own bar, not against one
            // mean for the window, and bar i itself stays out.
            float fDev = pBars[j].fClose - pfM[j];
            fSum += fDev * fDev;
        }
        float d = std::sqrt(fSum / static_cast<float>(kBandPeriod));
        float fMid = pfM[i - 1];
        pfOut[i] = bWidth ? d * 4.0f / fMid : (pBars[i].fClose - fMid + d) * 100.0f / d * 0.25f;
    }
    SmoothedCopy(p, 1, 0, 0);
}

// NVI (bFalling) and PVI.
void VolumeIndex(CCalcContext* p, bool bFalling) {
    int n = p->m_nBarCount;
    const tag_BarRecord* pBars = p->m_pBars;
    float* pfOut = p->m_apNativeOut[0];
    float v = 100.0f;
    pfOut[0] = v;
    for (int i = 1; i < n; ++i) {
        float fVol = pBars[i].fVolume;
        float fPrev = pBars[i - 1].fVolume;
        bool bMoved = bFalling ? fPrev >= fVol + kFmlEps : fVol - kFmlEps >= fPrev;
        float fPrevClose = pBars[i - 1].fClose;
        // A bar that does not qualify, or that follows a close of about zero, carries the index
        // on. When volume falls from 500 to 400 and the close rises from 10 to 11, NVI goes from
        // 100 to 110 while PVI stays at 100.
        if (bMoved && !(std::fabs(fPrevClose) < kFmlEps)) v = v * (pBars[i].fClose / fPrevClose);
        pfOut[i] = v;
    }
    SmoothedCopy(p, 1, 0, 0);
}

}  // namespace

void FmlNativeMsi(CCalcContext* p) {
    int n = p->m_nBarCount;
    const tag_BarRecord* pBars = p->m_pBars;
    CNativeScratch scratch(p);
    float* pfX = scratch.Take();
    float* pfY = scratch.Take();
    if (pfY == nullptr) return;
    pfX[0] = 0.0f;
    for (int i = 1; i < n; ++i) {
        // The 16-bit counts widen to int before the subtraction, so a fall comes out negative.
        // Advances going from 1000 to 1200 and declines from 900 to 700 give 200 - (-200) = 400.
        int nAdvance = IssueCount(pBars[i], false) - IssueCount(pBars[i - 1], false);
        int nDecline = IssueCount(pBars[i], true) - IssueCount(pBars[i - 1], true);
        pfX[i] = static_cast<float>(nAdvance - nDecline);
    }
    // Both smoothings must start from the same raw series, so it is copied before the first one
    // overwrites pfX.
    FmlNativeCopy(pfY, pfX, n);
    FmlNativeExpSmooth(pfX, n, Count(p, 0));
    FmlNativeExpSmooth(pfY, n, Count(p, 1));
    float* pfOut = p->m_apNativeOut[0];
    // Bar 0 puts the offset of -1000 into the running sum once; later bars only add their own term
    // to it.
    pfOut[0] = (pfX[0] + pfY[0]) * 30.0f + (pfX[0] - pfY[0]) - 1000.0f;
    for (int i = 1; i < n; ++i)
        pfOut[i] = pfOut[i - 1] + (pfX[i] + pfY[i]) * 30.0f + (pfX[i] - pfY[i]);
    SmoothedCopy(p, 1, 0, 2);
}

void FmlNativeBb(CCalcContext* p) {
    Band(p, false);
}

void FmlNativeWidth(CCalcContext* p) {
    Band(p, true);
}

void FmlNativeAsi(CCalcContext* p) {
    int n = p->m_nBarCount;
    const tag_BarRecord* pBars = p->m_pBars;
    float* pfOut = p->m_apNativeOut[0];
    float fPeriod = p->m_afNativePara[0];
    // Declared outside the loop, so r keeps the previous bar's value when none of the branches
    // below matches, as can happen with NaN prices.
    float r = 0.0f;
    pfOut[0] = 0.0f;
    for (int i = 1; i < n; ++i) {
        const tag_BarRecord& bar = pBars[i];
        const tag_BarRecord& prev = pBars[i - 1];
        float a = std::fabs(bar.fHigh - prev.fClose);
        float b = std::fabs(bar.fLow - prev.fClose);
        float c = std::fabs(bar.fHigh - prev.fLow);
        float d = std::fabs(prev.fClose - prev.fOpen);
        float k = a > b ? a : b;
        float fMax = k > c ? k : c;
        if (std::fabs(a - fMax) < kFmlEps) {
            r = a + b / 2.0f + d / 4.0f;
        } else if (std::fabs(b - fMax) < kFmlEps) {
            r = b + a / 2.0f + d / 4.0f;
        } else if (std::fabs(c - fMax) < kFmlEps) {
            r = c + d / 4.0f;
        }
        float fStep = 0.0f;
        if (!(std::fabs(r) < kFmlEps)) {
            // Worked example: a previous bar with open 11, close 11 and low 10, then a bar with
            // open 11, high 13, low 11 and close 12, give a = 2, b = 0, c = 3, d = 0, so r = 3 and
            // k = 2. The step is 1.5 x 50 / 3 x 2 = 50, divided by the period.
            fStep = ((bar.fClose - prev.fClose) + (bar.fClose - bar.fOpen) / 2.0f +
                     (prev.fClose - prev.fOpen)) *
                    50.0f / r * k / fPeriod;
        }
        pfOut[i] = pfOut[i - 1] + fStep;
    }
    float* pfAverage = p->m_apNativeOut[1];
    FmlNativeCopy(pfAverage, pfOut, n);
    // Bar 0 is the fixed starting zero, not a computed step, so the average begins at bar 1.
    FmlNativeSmooth(pfAverage + 1, n - 1, Count(p, 0));
}

void FmlNativeNvi(CCalcContext* p) {
    VolumeIndex(p, true);
}

void FmlNativePvi(CCalcContext* p) {
    VolumeIndex(p, false);
}

void FmlNativeNdb(CCalcContext* p) {
    int n = p->m_nBarCount;
    const tag_BarRecord* pBars = p->m_pBars;
    bool bSt = p->m_acCode[0] == 'S' && p->m_acCode[1] == 'T';
    float* pfOut = p->m_apNativeOut[0];
    for (int i = 1; i < n; ++i) {
        float c = pBars[i].fClose;
        float cp = pBars[i - 1].fClose;
        double fUpper = static_cast<double>(c + kFmlEps);
        double fLower = static_cast<double>(c - kFmlEps);
        // The tolerance lets a close exactly on the 10% limit qualify: after 10, a close of 11 is
        // up and one of 9 is down. Codes starting with ST also qualify on moves beyond 5%.
        bool bUp = fUpper > 1.1 * cp || (bSt && fLower >= 1.05 * cp);
        bool bDown = !bUp && (0.9 * cp > fLower || (bSt && 0.95 * cp >= fUpper));
        // On a limit move the whole change from the previous close replaces one of the two
        // distances. After 10, a bar with low 10.5 and high and close 11 adds 1 + 0 = 1.
        float a = bUp ? c - cp : c - pBars[i].fLow;
        float b = bDown ? c - cp : c - pBars[i].fHigh;
        // Bar 0 is not written here, so the sum has to start at bar 1 without reading it.
        pfOut[i] = i == 1 ? a + b : (pfOut[i - 1] + b) + a;
    }
    SmoothedCopy(p, 1, 0, 0);
    SmoothedCopy(p, 2, 0, 1);
}

void FmlNativeMcst(CCalcContext* p) {
    int n = p->m_nBarCount;
    const tag_BarRecord* pBars = p->m_pBars;
    auto* pfPairs = static_cast<float*>(std::malloc(static_cast<size_t>(n) * kFmlCapitalBytes));
    if (pfPairs == nullptr) return;
    if (!FmlNativeCapital(p, pfPairs)) {
        std::free(pfPairs);
        return;
    }
    // The second value of the last bar's pair serves for every bar, so the pairs can be freed at
    // once.
    float f = pfPairs[2 * static_cast<size_t>(n - 1) + 1];
    std::free(pfPairs);
    float* pfOut = p->m_apNativeOut[0];
    const tag_BarRecord& first = pBars[0];
    float c = f * first.fClose + first.fAmount - first.fClose * first.fVolume;
    pfOut[0] = f > 0.0f ? c / f : 0.0f;
    bool bNoShares = f + kFmlEps <= 1.0f;
    for (int i = 1; i < n; ++i) {
        if (bNoShares || pBars[i].fVolume + kFmlEps <= 1.0f) {
            pfOut[i] = pfOut[i - 1];
            continue;
        }
        // c is the total cost of f shares: traded volume leaves at the previous average and the
        // amount paid comes in. With f = 1000, c = 10020 and an average of 10.02, a volume of 200
        // for 2100 gives 10020 + 2100 - 2004 = 10116, so 10.116.
        c = c + pBars[i].fAmount - pBars[i].fVolume * pfOut[i - 1];
        pfOut[i] = c / f;
    }
}

void FmlNativeKdjQim(CCalcContext* p) {
    int n = p->m_nBarCount;
    int nN = Count(p, 0);
    int nM = Count(p, 1);
    // The seed goes to bar nN - 2, which must lie within 0 to n - 1. With nN = n + 1 only the seed
    // is written.
    if (nN < 2 || nM <= 0 || static_cast<int64_t>(n) + 1 < nN) return;
    const tag_BarRecord* pBars = p->m_pBars;
    CNativeScratch scratch(p);
    float* pfRsv = scratch.Take();
    if (pfRsv == nullptr) return;
    for (int i = 0; i < n; ++i) {
        float h, l;
        FmlNativeWindow(pBars, i, nN, &h, &l);
        float fRange = h - l;
        // A flat window has no range to divide by and counts as the midpoint, 50.
        pfRsv[i] = std::fabs(fRange) < kFmlEps
                       ? 50.0f
                       : (pBars[i].fClose - l) / (fRange > kFmlEps ? fRange : kFmlEps) * 100.0f;
    }
    float* pfK = p->m_apNativeOut[0];
    float* pfD = p->m_apNativeOut[1];
    float* pfJ = p->m_apNativeOut[2];
    pfK[nN - 2] = pfD[nN - 2] = pfJ[nN - 2] = 50.0f;
    float fM = static_cast<float>(nM);
    float fKeep = static_cast<float>(nM - 1);
    for (int i = nN - 1; i < n; ++i) {
        // K must come before D, and D before J, as each uses the one above. From seeds of 50 with
        // nM = 3, an RSV of 80 gives K = 60, D = 53.33 and J = 180 - 106.67 = 73.33.
        pfK[i] = (pfK[i - 1] * fKeep + pfRsv[i]) / fM;
        pfD[i] = (pfD[i - 1] * fKeep + pfK[i]) / fM;
        pfJ[i] = pfK[i] * fM - pfD[i] * fKeep;
    }
}

void FmlNativeBollM(CCalcContext* p) {
    int n = p->m_nBarCount;
    int nN = Count(p, 0);
    const tag_BarRecord* pBars = p->m_pBars;
    float* pfMid = p->m_apNativeOut[0];
    for (int i = 0; i < n; ++i)
        pfMid[i] = pBars[i].fClose;
    // This overwrites the closes in the output, so the deviations below read them from the bar
    // records again. The middle line is written even when there are too few bars for the other
    // two.
    FmlNativeSmooth(pfMid, n, nN);
    // A period below 1 has no window to measure.
    if (nN < 1 || 2 * static_cast<int64_t>(nN) > n) return;
    float fPeriod = p->m_afNativePara[0];
    float* pfUpper = p->m_apNativeOut[1];
    float* pfLower = p->m_apNativeOut[2];
    for (int i = 2 * nN - 1; i < n; ++i) {
        float fSum = 0.0f;
        for (int j = i - nN; j < i; ++j) {
            float fDev = pBars[j].fClose - pfMid[j + 1];
            fSum += fDev * fDev;
        }
        float d = std::sqrt(fSum / fPeriod);
        pfUpper[i] = pfMid[i] + 2.0f * d;
        pfLower[i] = pfMid[i] - 2.0f * d;
    }
}
