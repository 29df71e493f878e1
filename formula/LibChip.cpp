#include "formula/LibChip.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "formula/CalcContext.h"
#include "formula/FuncTable.h"
#include "formula/HostRecords.h"
#include "formula/LibSupport.h"
#include "formula/SecurityRecords.h"
#include "formula/SharedRoutines.h"

namespace {

enum : int32_t {
    kIdCost = 1196,
    kIdWinner = 1203,
    kIdLWinner = 1204,
    kIdPWinner = 1205,
    kIdCostEx = 1206,
    kIdPPart = 1207,
};

// Prices above this get no chips.
constexpr float kMaxPrice = 10000.0f;
constexpr float kCentsPerUnit = 100.0f;
constexpr float kCentValue = 0.01f;
// The widest grid prices up to kMaxPrice give; a wider one can only come
// from lows far below zero.
constexpr int64_t kMaxCells = 1000000;
// Cell-bars one call may process; the oldest bars beyond it are dropped.
constexpr int64_t kWorkLimit = 5000000;
// Warrants of the two exchanges count their capital in hundreds.
constexpr float kWarrantCapitalScale = 100.0f;

// The cent grid between the lowest low and the highest high of the bars.
struct Grid {
    float fHigh;
    float fLow;
    int64_t nBottom;  // cent of cell 0
    int64_t nTop;     // cent of the last cell
    int64_t nCells;
    int64_t nStart;  // first bar processed (the work limit)
};

// The grid of the context's bars; false when the prices give none (not
// finite, above kMaxPrice, an empty or too wide grid) or the security is a
// market index.
bool PrepareGrid(const CCalcContext* p, Grid* pGrid) {
    int n = p->m_nBarCount;
    if (n <= 0 || p->m_pBars == nullptr) return false;
    float fHigh = p->m_pBars[0].fHigh;
    float fLow = p->m_pBars[0].fLow;
    for (int i = 1; i < n; ++i) {
        float h = p->m_pBars[i].fHigh;
        float l = p->m_pBars[i].fLow;
        if (h > fHigh) fHigh = h;
        if (l < fLow) fLow = l;
    }
    if (!std::isfinite(fHigh) || !std::isfinite(fLow)) return false;
    if (fLow > kMaxPrice || fHigh > kMaxPrice) return false;
    // Saturated: a low far below zero gives the lowest bottom, never a
    // wrapped one.
    int64_t nBottom = FmlTruncToInt64(fLow * kCentsPerUnit + 1.0f);
    int64_t nTop = FmlTruncToInt64(fHigh * kCentsPerUnit - 1.0f);
    if (nTop < nBottom) return false;
    uint64_t nWidth = static_cast<uint64_t>(nTop) - static_cast<uint64_t>(nBottom);
    if (nWidth >= static_cast<uint64_t>(kMaxCells)) return false;
    int64_t nCells = static_cast<int64_t>(nWidth) + 1;
    // Below 2^51 with the cells bounded: no overflow.
    int64_t nStart = 0;
    if (nCells * n >= kWorkLimit + 1) {
        nStart = n - kWorkLimit / nCells;
        if (nStart < 0) nStart = 0;
    }
    if (FmlIsIndexCode(p->m_acCode, p->m_nMarket)) return false;
    *pGrid = {fHigh, fLow, nBottom, nTop, nCells, nStart};
    return true;
}

// What processing one bar did to the distribution.
enum class Step {
    kSkipped,   // no circulating capital: unchanged
    kRejected,  // prices that are not numbers: decayed, nothing added
    kAdded,
};

// The chips per grid cell. Cells outside [m_nLo, m_nHi] have never been
// touched and hold 0, so passes over the distribution skip them; the values
// are the ones a pass over every cell gives.
class Chips {
public:
    explicit Chips(const Grid& grid) : m_grid(grid) {
        m_pfCells = new (std::nothrow) float[static_cast<size_t>(grid.nCells)]();
    }
    ~Chips() { delete[] m_pfCells; }
    Chips(const Chips&) = delete;
    Chips& operator=(const Chips&) = delete;

    bool Ok() const { return m_pfCells != nullptr; }

    // Empties the distribution.
    void Clear() {
        for (int64_t c = m_nLo; c <= m_nHi; ++c)
            m_pfCells[c] = 0.0f;
        m_nLo = m_grid.nCells;
        m_nHi = -1;
    }

    // Thins the chips by the bar's turnover and spreads its volume over its
    // range as a triangle. A capital below the tolerance (at or below it
    // when bSkipAtTolerance) skips the bar; NaN capital skips it too.
    Step Add(const tag_BarRecord& bar, float fCapital, bool bSkipAtTolerance) {
        bool bSkip = bSkipAtTolerance ? !(fCapital > kFmlEps) : !(fCapital >= kFmlEps);
        if (bSkip) return Step::kSkipped;
        float fVolume = bar.fVolume;
        float fKeep = 1.0f - fVolume / fCapital;
        // A factor that is not finite turns the empty cells too.
        if (!std::isfinite(fKeep)) Touch(0, m_grid.nCells - 1);
        for (int64_t c = m_nLo; c <= m_nHi; ++c)
            m_pfCells[c] *= fKeep;
        int64_t lo, hi;
        if (!CellOf(bar.fLow, &lo) || !CellOf(bar.fHigh, &hi)) return Step::kRejected;
        if (hi < lo) return Step::kAdded;
        Touch(lo, hi);
        int64_t mid = (lo + hi) / 2;
        if (mid == lo || mid == hi) {
            m_pfCells[mid] += fVolume;
            return Step::kAdded;
        }
        const int64_t nCells = hi - lo + 1;
        for (int64_t c = lo; c <= hi; ++c)
            m_pfCells[c] += FmlChipTriangleWeight<float>(c - lo, nCells, fVolume);
        return Step::kAdded;
    }

    // The cell of the last cent at or below a price, limited to the top of
    // the grid (below 0 for prices below it); false for an invalid price.
    bool LimitCell(float fPrice, int64_t* pk) const {
        if (!FmlIsValid(fPrice)) return false;
        float x = fPrice * kCentsPerUnit - static_cast<float>(m_grid.nBottom);
        float fTop = static_cast<float>(m_grid.nTop - m_grid.nBottom);
        *pk = FmlTruncToInt64(x < fTop ? x : fTop);
        return true;
    }

    // The chips of cells 0 ... k and of every cell.
    void Sums(int64_t k, float* pfPart, float* pfTotal) const {
        float fSum = 0.0f;
        float fPart = 0.0f;
        for (int64_t c = m_nLo; c <= m_nHi; ++c) {
            fSum += m_pfCells[c];
            if (c == k) fPart = fSum;
        }
        if (k >= m_nHi) fPart = fSum;
        *pfPart = fPart;
        *pfTotal = fSum;
    }

    // The chips (*pfChips) and their value at the cells' prices (*pfValue)
    // of cells 0 ... k.
    void ValueSums(int64_t k, float* pfChips, float* pfValue) const {
        float fChips = 0.0f;
        float fValue = 0.0f;
        int64_t nTo = k < m_nHi ? k : m_nHi;
        for (int64_t c = m_nLo; c <= nTo; ++c) {
            fChips += m_pfCells[c];
            fValue += static_cast<float>(m_grid.nBottom + c) * kCentValue * m_pfCells[c];
        }
        *pfChips = fChips;
        *pfValue = fValue;
    }

    float Total() const {
        float fSum = 0.0f;
        for (int64_t c = m_nLo; c <= m_nHi; ++c)
            fSum += m_pfCells[c];
        return fSum;
    }

    // The first cell at which the running sum from cell 0 reaches fTarget,
    // or -1.
    int64_t CellReaching(float fTarget) const {
        if (m_nLo > 0 && 0.0f >= fTarget) return 0;  // the untouched cells below
        float fSum = 0.0f;
        for (int64_t c = m_nLo; c <= m_nHi; ++c) {
            fSum += m_pfCells[c];
            if (fSum >= fTarget) return c;
        }
        return -1;
    }

private:
    // The cell of a bar's price clamped into the grid; false for NaN.
    bool CellOf(float fPrice, int64_t* pc) const {
        float x = fPrice * kCentsPerUnit;
        if (x != x) return false;
        float fBottom = static_cast<float>(m_grid.nBottom);
        float fTop = static_cast<float>(m_grid.nTop);
        if (x < fBottom) x = fBottom;
        if (x > fTop) x = fTop;
        int64_t c = FmlTruncToInt64(x) - m_grid.nBottom;
        if (c < 0 || c >= m_grid.nCells) return false;
        *pc = c;
        return true;
    }
    void Touch(int64_t lo, int64_t hi) {
        if (lo < m_nLo) m_nLo = lo;
        if (hi > m_nHi) m_nHi = hi;
    }

    Grid m_grid;
    float* m_pfCells = nullptr;  // owned
    int64_t m_nLo = m_grid.nCells;
    int64_t m_nHi = -1;
};

// The capital pairs of the bars, freed with the object.
class Capital {
public:
    explicit Capital(CCalcContext* p) {
        m_pfPairs = static_cast<float*>(
            std::malloc(static_cast<size_t>(p->m_nBarCount) * kFmlCapitalBytes));
        m_bPresent = m_pfPairs != nullptr && FmlChipCapital(p, m_pfPairs);
    }
    ~Capital() { std::free(m_pfPairs); }
    Capital(const Capital&) = delete;
    Capital& operator=(const Capital&) = delete;

    bool Present() const { return m_bPresent; }
    float Circulating(int64_t i) const { return m_pfPairs[2 * i + 1]; }

private:
    float* m_pfPairs = nullptr;  // owned
    bool m_bPresent = false;
};

bool IsWarrant(const CCalcContext* p) {
    int nClass = FmlSecurityClass(p->m_nMarket, p->m_acCode);
    return nClass == 1 || nClass == 12;
}

// The count argument read at the last bar.
int CountAtLast(const CCalcContext* p, const float* pfArg) {
    return FmlTruncToInt(pfArg[p->m_nBarCount - 1]);
}

// The previous bar's result, or nothing at bar 0.
void KeepPrevious(float* pfResult, int64_t i) {
    if (i > 0) pfResult[i] = pfResult[i - 1];
}

// The share of the chips at or below the price; false when the price is
// not valid. fTotalFloor is the total the share needs to exceed.
enum class Share { kNone, kValue, kPrevious };
Share ShareAtOrBelow(const Chips& chips, float fPrice, float fTotalFloor, float* pf) {
    int64_t k;
    if (!chips.LimitCell(fPrice, &k)) return Share::kNone;
    float fPart, fTotal;
    chips.Sums(k, &fPart, &fTotal);
    if (k < 0) fPart = 0.0f;
    if (!(fTotal > fTotalFloor)) return Share::kPrevious;
    *pf = fPart / fTotal;
    return Share::kValue;
}

void WriteShare(const Chips& chips, float fPrice, float fTotalFloor, float* pfResult, int64_t i) {
    float f;
    switch (ShareAtOrBelow(chips, fPrice, fTotalFloor, &f)) {
        case Share::kNone:
            break;
        case Share::kValue:
            pfResult[i] = f;
            break;
        case Share::kPrevious:
            KeepPrevious(pfResult, i);
            break;
    }
}

// Runs fn(chips, capital, grid) once the grid, the index test and the
// capital allow it.
template <typename Fn>
void WithChips(CCalcContext* p, Fn fn) {
    Grid grid;
    if (!PrepareGrid(p, &grid)) return;
    Capital capital(p);
    if (!capital.Present()) return;
    Chips chips(grid);
    if (!chips.Ok()) return;
    fn(chips, capital, grid);
}

int Cost(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    if (p->m_nBarCount <= 0) return 0;
    float fShare = ppfArgs[0][p->m_nBarCount - 1] / 100.0f;
    if (!(fShare >= kFmlEps && fShare <= 1.0f)) return 0;
    WithChips(p, [&](Chips& chips, const Capital& capital, const Grid& grid) {
        float fScale = IsWarrant(p) ? kWarrantCapitalScale : 1.0f;
        float fLast = 0.0f;
        for (int64_t i = grid.nStart; i < p->m_nBarCount; ++i) {
            float fCapital = capital.Circulating(i);
            if (fScale != 1.0f) fCapital /= fScale;
            Step step = chips.Add(p->m_pBars[i], fCapital, true);
            if (step == Step::kRejected) continue;
            if (step == Step::kAdded) {
                int64_t m = chips.CellReaching(chips.Total() * fShare);
                fLast = m < 0 ? 0.0f
                              : grid.fLow + static_cast<float>(m) * (grid.fHigh - grid.fLow) /
                                                static_cast<float>(grid.nCells);
            }
            pfResult[i] = fLast;
        }
    });
    return 0;
}

int Winner(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    WithChips(p, [&](Chips& chips, const Capital& capital, const Grid& grid) {
        float fScale = IsWarrant(p) ? kWarrantCapitalScale : 1.0f;
        for (int64_t i = grid.nStart; i < p->m_nBarCount; ++i) {
            float fCapital = capital.Circulating(i);
            if (fScale != 1.0f) fCapital /= fScale;
            if (chips.Add(p->m_pBars[i], fCapital, false) != Step::kAdded) continue;
            WriteShare(chips, ppfArgs[0][i], kFmlEps, pfResult, i);
        }
    });
    return 0;
}

int CostEx(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    WithChips(p, [&](Chips& chips, const Capital& capital, const Grid& grid) {
        float fScale = IsWarrant(p) ? kWarrantCapitalScale : 1.0f;
        for (int64_t i = grid.nStart; i < p->m_nBarCount; ++i) {
            float fCapital = capital.Circulating(i);
            if (fScale != 1.0f) fCapital /= fScale;
            if (chips.Add(p->m_pBars[i], fCapital, false) != Step::kAdded) continue;
            int64_t kx, ky;
            if (!chips.LimitCell(ppfArgs[0][i], &kx) || !chips.LimitCell(ppfArgs[1][i], &ky)) {
                continue;
            }
            float fChipsX, fValueX, fChipsY, fValueY;
            chips.ValueSums(kx, &fChipsX, &fValueX);
            chips.ValueSums(ky, &fChipsY, &fValueY);
            float fChips = fChipsX - fChipsY;
            // Equal chip sums under different values are rounding: no
            // average to take.
            if (std::fabs(fValueX - fValueY) > kFmlEps && fChips != 0.0f) {
                pfResult[i] = (fValueX - fValueY) / fChips;
            } else {
                KeepPrevious(pfResult, i);
            }
        }
    });
    return 0;
}

int PWinner(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    if (p->m_nBarCount <= 0) return 0;
    int64_t n = CountAtLast(p, ppfArgs[0]);
    if (n < 0) return 0;
    WithChips(p, [&](Chips& chips, const Capital& capital, const Grid& grid) {
        int64_t nCount = p->m_nBarCount;
        for (int64_t i = grid.nStart; i < nCount - n; ++i) {
            if (chips.Add(p->m_pBars[i], capital.Circulating(i), false) != Step::kAdded) continue;
            int64_t j = i + n;
            WriteShare(chips, ppfArgs[1][j], 0.0f, pfResult, j);
        }
    });
    return 0;
}

int LWinner(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    if (p->m_nBarCount <= 0) return 0;
    int64_t n = CountAtLast(p, ppfArgs[0]);
    if (n < 0) return 0;
    WithChips(p, [&](Chips& chips, const Capital& capital, const Grid& grid) {
        int64_t nFirst = n - 1 > grid.nStart ? n - 1 : grid.nStart;
        for (int64_t i = nFirst; i < p->m_nBarCount; ++i) {
            chips.Clear();
            Step last = Step::kAdded;
            for (int64_t b = i - n + 1; b <= i; ++b)
                last = chips.Add(p->m_pBars[b], capital.Circulating(b), false);
            if (last == Step::kRejected) continue;
            // A window without capital holds no chips: the share of the
            // previous bar stands.
            WriteShare(chips, ppfArgs[1][i], 0.0f, pfResult, i);
        }
    });
    return 0;
}

int PPart(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    int64_t nCount = p->m_nBarCount;
    if (nCount <= 0 || p->m_pBars == nullptr) return 0;
    int64_t n = CountAtLast(p, ppfArgs[0]);
    if (n < 0 || nCount <= n) return 0;
    Capital capital(p);
    if (!capital.Present()) return 0;
    float fLastCapital = capital.Circulating(nCount - 1);
    // Without the last bar's capital there is no turnover to take.
    if (!(fLastCapital > kFmlEps)) return 0;
    for (int64_t i = n; i < nCount; ++i) {
        float fKept = 1.0f;
        for (int64_t j = i - n; j < i; ++j)
            fKept *= 1.0f - p->m_pBars[j].fVolume / fLastCapital;
        if (capital.Circulating(i) > kFmlEps) pfResult[i] = fKept;
    }
    // Later fetches of this calculation ask for the adjusted data.
    if (n > 0) p->m_nHostFlag = 1;
    return 0;
}

}  // namespace

bool FmlChipCapital(CCalcContext* pContext, float* pfPairs) {
    return FmlAskCapitalByDate(pContext, pfPairs) && pfPairs[0] != 0.0f && pfPairs[1] != 0.0f;
}

void FmlInstallChip() {
    FmlSetFunctionImpl(kIdCost, Cost, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdWinner, Winner, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdCostEx, CostEx, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdPWinner, PWinner, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdLWinner, LWinner, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdPPart, PPart, kFmlImplKeepsArgs);
}
