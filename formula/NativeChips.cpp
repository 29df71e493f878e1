// The native chip-distribution indicators: SSR and SSRP on a grid of one
// cent, PAV and PAVE on a table of 200 price cells.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "formula/CalcContext.h"
#include "formula/HostData.h"
#include "formula/HostRecords.h"
#include "formula/LibSupport.h"
#include "formula/NativeSupport.h"
#include "formula/Natives.h"
#include "formula/SecurityRecords.h"
#include "formula/SharedRoutines.h"

namespace {

// SSR and SSRP: the bars they run over and the prices their grid allows.
constexpr int kChipWindow = 720;
// Bounds the memory of the grid as well as its range, since the cell count grows with the highest
// price.
constexpr float kMaxGridPrice = 1000.0f;
// PAV and PAVE: cells of the table and the chips a count stands for.
constexpr int kPavCells = 200;
constexpr uint32_t kPavChipUnit = 1000;

// A value cut to an integer within [lo, hi]; NaN gives lo.
int64_t CellOf(float f, int64_t lo, int64_t hi) {
    // The test is negated because each comparison with NaN is false, which sends NaN down this
    // branch before the cast.
    if (!(f >= static_cast<float>(lo))) return lo;
    if (f > static_cast<float>(hi)) return hi;
    return static_cast<int64_t>(f);
}

// The integer part of a count, saturated to the unsigned 32-bit range.
uint32_t SatCount(float f) {
    if (!(f > 0.0f)) return 0;
    // 4294967296 is 2 to the power 32, the first value a uint32_t can't hold. Casting it would be
    // undefined, so the test must come before the cast.
    if (f >= 4294967296.0f) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(f);
}

// SSR (bBand) and SSRP.
void CentGrid(CCalcContext* p, bool bBand) {
    int n = p->m_nBarCount;
    const tag_BarRecord* pBars = p->m_pBars;
    // Chips are gathered from bar s on: with 1000 bars s is 280, with fewer than 720 it is 0.
    int s = n >= kChipWindow ? n - kChipWindow : 0;
    float fLow = 0.0f;
    float fHigh = 0.0f;
    // SSRP takes its price range from the whole history, SSR from the window alone. Either way the
    // range covers each bar whose volume is spread below.
    for (int i = bBand ? s : 0; i < n; ++i) {
        // A price that is not finite gives no range.
        if (!std::isfinite(pBars[i].fLow) || !std::isfinite(pBars[i].fHigh)) return;
        if (i == (bBand ? s : 0) || pBars[i].fLow < fLow) fLow = pBars[i].fLow;
        if (i == (bBand ? s : 0) || pBars[i].fHigh > fHigh) fHigh = pBars[i].fHigh;
    }
    // With no bars both extremes are still 0 and the function ends here. Returning leaves all
    // output lines as they were.
    if (!(fLow >= kFmlEps && fLow <= kMaxGridPrice && fHigh >= kFmlEps && fHigh <= kMaxGridPrice)) {
        return;
    }
    // Within the price limit the grid holds at most 100002 cells.
    int64_t lo = static_cast<int64_t>(fLow * 100.0f - 1.0f);
    // The grid has a cell to spare at both ends. A low of 10.00 and a high of 10.50 give lo 999
    // and hi 1051, so 53 cells, and cell k sits at index k - lo.
    int64_t hi = static_cast<int64_t>(fHigh * 100.0f + 1.0f);
    std::vector<float> cells(static_cast<size_t>(hi - lo + 1), 0.0f);
    std::vector<float> pairs(2 * static_cast<size_t>(n));
    float* pfOut = p->m_apNativeOut[0];
    if (FmlNativeCapital(p, pairs.data())) {
        float fPercent = static_cast<float>(FmlTruncToInt(p->m_afNativePara[2]));
        for (int i = s; i < n; ++i) {
            const tag_BarRecord& bar = pBars[i];
            float f = pairs[2 * static_cast<size_t>(i) + 1];
            // Without tradable shares there is no turnover rate to divide by, so the chips stay as
            // they are and the previous bar's result is repeated.
            if (f < kFmlEps) {
                if (i > 0) pfOut[i] = pfOut[i - 1];
                continue;
            }
            // The share of old chips that did not change hands. With f at 1000 and a volume of
            // 200, 0.8 of each cell stays before the 200 new chips are added, so a full grid of
            // 1000 keeps its sum.
            float fKeep = 1.0f - bar.fVolume / f;
            for (float& cell : cells)
                cell *= fKeep;
            int64_t kl = CellOf(bar.fLow * 100.0f, lo, hi);
            int64_t kh = CellOf(bar.fHigh * 100.0f, lo, hi);
            if (kh >= kl) {
                // The 1 counts both end cells. Volume 500 over cells 1000 to 1004 adds 100 to
                // each, and a bar with one price puts all its volume into one cell.
                float fShare = bar.fVolume / static_cast<float>(kh - kl + 1);
                for (int64_t k = kl; k <= kh; ++k)
                    cells[static_cast<size_t>(k - lo)] += fShare;
            }
            float fSum = 0.0f;
            for (float cell : cells)
                fSum += cell;
            float fTotal = fSum / 10000.0f;
            float fAverage = 0.0f;
            if (fTotal != 0.0f) {
                for (int64_t k = lo; k <= hi; ++k) {
                    // Cell numbers are cents, so the last division returns to price units: equal
                    // chips in cells 1000 and 1002 average 10.01.
                    fAverage += static_cast<float>(k) *
                                (cells[static_cast<size_t>(k - lo)] / 10000.0f / fTotal) / 100.0f;
                }
            }
            if (!bBand) {
                pfOut[i] = fAverage;
                continue;
            }
            // Price times a percentage is already in cents: a close of 10 with 5 percent gives 50,
            // which is 5 percent of 1000 cents.
            float b = bar.fClose * fPercent;
            float a = fAverage * 100.0f;
            int64_t nFrom = CellOf(a - b, lo, hi);
            int64_t nTo = CellOf(a + b, lo, hi);
            pfOut[i] = 0.0f;
            if (nTo >= nFrom && fTotal != 0.0f) {
                float fBand = 0.0f;
                for (int64_t k = nFrom; k <= nTo; ++k)
                    fBand += cells[static_cast<size_t>(k - lo)];
                // A percentage, as fTotal was already divided by 10000: 500 of 1000 chips give 500
                // / 100 / 0.1 = 50.
                pfOut[i] = fBand / 100.0f / fTotal;
            }
        }
    }
    for (int k = 1; k <= 2; ++k) {
        FmlNativeCopy(p->m_apNativeOut[k], pfOut, n);
        FmlNativeSmooth(p->m_apNativeOut[k], n, FmlTruncToInt(p->m_afNativePara[k - 1]));
    }
}

// PAV (bEven false) and PAVE: the profitable share into O0 (PAV) or O2,
// the trapped share, negative, into O1 (PAV) or O0. False when the
// security has no tradable shares.
bool CellTable(CCalcContext* p, bool bEven) {
    unsigned char abInfo[kFmlSecurityInfoBytes];
    FmlAskOwnRecord(p, kFmlHostSecurityInfo, abInfo, sizeof(abInfo), FmlNoAnswer::kVoid);
    float f;
    // Copied bytewise because the field lies at a byte offset in a char buffer, which need not be
    // aligned for a float.
    std::memcpy(&f, abInfo + kFmlInfoCirculating, sizeof(f));
    if (!(f >= kFmlEps)) return false;
    int n = p->m_nBarCount;
    const tag_BarRecord* pBars = p->m_pBars;
    float* pfProfit = p->m_apNativeOut[bEven ? 2 : 0];
    float* pfTrapped = p->m_apNativeOut[bEven ? 0 : 1];
    uint32_t anCells[kPavCells] = {};
    uint32_t anNew[kPavCells];
    // Needs at least one bar. The range starts from it and can only widen in the loop.
    float fTop = pBars[0].fHigh;
    float fBottom = pBars[0].fLow;
    float fPrevTop = fTop;
    float fPrevBottom = fBottom;
    float fPrevCell = (fTop - fBottom) / kPavCells;
    for (int i = 0; i < n; ++i) {
        const tag_BarRecord& bar = pBars[i];
        if (bar.fHigh > fTop) fTop = bar.fHigh;
        if (bar.fLow < fBottom) fBottom = bar.fLow;
        float fCell = (fTop - fBottom) / kPavCells;
        // While all bars so far share one price the cells have no height to divide by, and the
        // outputs of the bar are left alone.
        if (fCell >= kFmlEps) {
            if (fPrevBottom - fBottom > kFmlEps || fTop - fPrevTop > kFmlEps) {
                // A second table is needed because several old cells can land in one new cell
                // while anCells is still being read.
                std::memset(anNew, 0, sizeof(anNew));
                for (int j = 0; j < kPavCells; ++j) {
                    uint32_t c = anCells[j];
                    if (c == 0) continue;
                    float u = static_cast<float>(j) * fPrevCell / fCell;
                    int64_t k = FmlTruncToInt64(u);
                    if (k < 0 || k >= kPavCells) continue;
                    float r = u - static_cast<float>(k);
                    if (fPrevCell - kFmlEps >= fCell - fCell * r + kFmlEps) {
                        anNew[k] += SatCount(r * static_cast<float>(c));
                        // The part beyond the last cell stays in it.
                        anNew[k + 1 < kPavCells ? k + 1 : k] +=
                            SatCount((1.0f - r) * static_cast<float>(c));
                    } else {
                        anNew[k] += c;
                    }
                }
                std::memcpy(anCells, anNew, sizeof(anCells));
            }
            // One share count serves all bars here. A volume above it makes fKeep negative, and
            // SatCount then empties the cells.
            float fKeep = 1.0f - bar.fVolume / f;
            for (uint32_t& c : anCells)
                c = SatCount(static_cast<float>(c) * fKeep);
            // Cells count downwards from fTop. With a top of 200 and cells of 0.5, a bar from 180
            // to 190 gives uh 20 and ul 40.
            float uh = (fTop - bar.fHigh) / fCell;
            float ul = (fTop - bar.fLow) / fCell;
            int64_t kh = FmlTruncToInt64(uh);
            int64_t kl = FmlTruncToInt64(ul);
            if (kh >= 0 && kh < kPavCells && kl >= kh) {
                // In that example a volume of 2100 is divided by 21 and adds 100 to each of cells
                // 20 to 40. A low at fBottom gives a position of about 200, past the last cell, so
                // the loop is bounded too.
                uint32_t nAdd = SatCount(bar.fVolume / (ul - uh + 1.0f));
                for (int64_t k = kh; k <= kl && k < kPavCells; ++k)
                    anCells[k] += nAdd;
            }
            uint64_t nProfit = 0;
            uint64_t nTrapped = 0;
            for (int j = 0; j < kPavCells; ++j) {
                // Integer division drops the remainder in each cell: 999 chips count as nothing.
                uint32_t nChips = anCells[j] / kPavChipUnit;
                // Each cell is judged by its upper edge: with a close of 190 in the example, cell
                // 20 at 190 is trapped and cell 21 at 189.5 is in profit.
                if (bar.fClose >= fTop - static_cast<float>(j) * fCell + kFmlEps) {
                    nProfit += nChips;
                } else {
                    nTrapped += nChips;
                }
            }
            float fp = static_cast<float>(nProfit);
            float ft = static_cast<float>(nTrapped);
            if (fp + ft > kFmlEps) {
                // Units of 300 in profit and 100 trapped give 75 and -25.
                pfProfit[i] = fp / (fp + ft) * 100.0f;
                pfTrapped[i] = -ft / (fp + ft) * 100.0f;
            }
        }
        fPrevTop = fTop;
        fPrevBottom = fBottom;
        fPrevCell = fCell;
    }
    return true;
}

}  // namespace

void FmlNativeSsr(CCalcContext* p) {
    CentGrid(p, true);
}

void FmlNativeSsrp(CCalcContext* p) {
    CentGrid(p, false);
}

void FmlNativePav(CCalcContext* p) {
    if (!CellTable(p, false)) return;
    int n = p->m_nBarCount;
    float* const* ppOut = p->m_apNativeOut;
    FmlNativeCopy(ppOut[2], ppOut[0], n);
    FmlNativeSmooth(ppOut[2], n, FmlTruncToInt(p->m_afNativePara[0]));
    FmlNativeCopy(ppOut[3], ppOut[1], n);
    FmlNativeSmooth(ppOut[3], n, FmlTruncToInt(p->m_afNativePara[1]));
    // The trapped share is negative, so adding gives the net share: 75 and -25 make 50.
    FmlNativeSum(ppOut[2], ppOut[3], ppOut[4], n);
}

void FmlNativePave(CCalcContext* p) {
    if (!CellTable(p, true)) return;
    int n = p->m_nBarCount;
    float* const* ppOut = p->m_apNativeOut;
    FmlNativeCopy(ppOut[1], ppOut[0], n);
    FmlNativeSmooth(ppOut[0], n, 2);
    FmlNativeSmooth(ppOut[1], n, FmlTruncToInt(p->m_afNativePara[1]));
    FmlNativeSmooth(ppOut[2], n, FmlTruncToInt(p->m_afNativePara[0]));
    FmlNativeSum(ppOut[1], ppOut[2], ppOut[2], n);
}
