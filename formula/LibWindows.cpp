#include "formula/LibWindows.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "formula/CalcContext.h"
#include "formula/FuncTable.h"
#include "formula/LibSupport.h"
#include "formula/SharedRoutines.h"

namespace {

enum : int32_t {
    kIdTopRange = 1023,
    kIdLowRange = 1024,
    kIdFindHigh = 1025,
    kIdFindHighBars = 1026,
    kIdFindLow = 1027,
    kIdFindLowBars = 1028,
    kIdSum = 1082,
    kIdMular = 1083,
    kIdHhv = 1110,
    kIdHhvBars = 1111,
    kIdHod = 1112,
    kIdLlv = 1113,
    kIdLlvBars = 1114,
    kIdLod = 1115,
    kIdSumBars = 1137,
};

constexpr float kInf = std::numeric_limits<float>::infinity();
// Bars summed side by side in the uniform-window path of SUM.
constexpr int kBlockBars = 256;
// Steps a window's first candidate is looked for one by one before a
// binary search takes over (windows that jump back, or far ahead).
constexpr int kSeekSteps = 8;
// Windows up to this many bars are scanned: at that width a scan costs less
// than keeping candidates, whose pops the data decide.
constexpr int64_t kScanWidest = 24;

// 1 for the marker or a NaN: FmlIsValid's opposite in integer operations,
// so that loops run without branches and on whole vectors.
uint32_t InvalidBit(float f) {
    uint32_t u = std::bit_cast<uint32_t>(f);
    return static_cast<uint32_t>(u == kFmlInvalidBits) |
           static_cast<uint32_t>((u & 0x7FFFFFFFu) > 0x7F800000u);
}

// ---- Window extremes -----------------------------------------------------

// The rules of the window scan: the best bar b of a window is replaced by
// each later bar k for which Replace(X[b], X[k]) holds.
// Compare(b, k) is the comparison alone; LLV also replaces an invalid best.
struct HighRule {  // HHV and HHVBARS: ties go to the later bar; NaN restarts
    static constexpr bool kInvalidLoses = false;
    static bool Compare(float b, float k) { return !(b >= k + kFmlEps); }
    static bool Replace(float b, float k) { return Compare(b, k); }
};
struct LowRule {  // LLV: any invalid value restarts the search after it
    static constexpr bool kInvalidLoses = true;
    static bool Compare(float b, float k) { return !(k - kFmlEps >= b); }
    static bool Replace(float b, float k) { return !FmlIsValid(b) || Compare(b, k); }
};
struct LowBarsRule {  // LLVBARS: the marker is a very low value, NaN restarts
    static constexpr bool kInvalidLoses = false;
    static bool Compare(float b, float k) { return !(k - kFmlEps >= b); }
    static bool Replace(float b, float k) { return Compare(b, k); }
};

enum class Extreme { kHigh, kHighBars, kLow, kLowBars };

// Rewrites N in its own buffer: counts of 0 or less, or longer than the
// history, become the whole history (i + 1).
void NormaliseWindows(float* pfN, int n) {
    for (int i = 0; i < n; ++i) {
        int w = FmlTruncToInt(pfN[i]);
        if (w <= 0 || static_cast<int64_t>(w) > static_cast<int64_t>(i) + 1) {
            pfN[i] = FmlCountValue(static_cast<int64_t>(i) + 1);
        }
    }
}

// The first bar of bar i's window; the clamp covers counts that a float
// cannot hold exactly.
int64_t WindowStart(const float* pfN, int64_t i) {
    int64_t w = FmlTruncToInt(pfN[i]);
    if (w < 1 || w > i + 1) w = i + 1;
    return i - w + 1;
}

template <typename Rule>
int64_t ScanBest(const float* x, int64_t nFirst, int64_t i) {
    int64_t b = nFirst;
    if (!Rule::kInvalidLoses) {
        // A select, not a branch: which bar wins is the data's whim.
        for (int64_t k = nFirst + 1; k <= i; ++k)
            b = Rule::Compare(x[b], x[k]) ? k : b;
        return b;
    }
    // Whether the best is valid changes only when the best does.
    bool bValid = FmlIsValid(x[b]);
    for (int64_t k = nFirst + 1; k <= i; ++k) {
        if (!bValid || Rule::Compare(x[b], x[k])) {
            b = k;
            bValid = FmlIsValid(x[k]);
        }
    }
    return b;
}

// The value or distance of bar i from the best bar b of its window [s, i];
// b < 0 when the window holds no valid value (the LLV forms).
template <Extreme eKind>
float Outcome(const float* x, int64_t s, int64_t i, int64_t b) {
    switch (eKind) {
        case Extreme::kHigh:
            return FmlIsValid(x[b]) ? x[b] : FmlInvalidValue();
        case Extreme::kHighBars:
            return FmlCountValue(i - b);
        case Extreme::kLow:
            return b < 0 ? x[s] : x[b];
        case Extreme::kLowBars:
            return FmlCountValue(b < 0 ? i - s : i - b);
    }
    return FmlInvalidValue();
}

// The windows from bar f on: the widest, and the width W when every window
// is the last W bars (fewer at the start), else 0.
struct WindowShape {
    int64_t nWidest;
    int64_t nUniform;
};

WindowShape ShapeOf(const float* pfN, int f, int n) {
    int64_t nLast = (n - 1) - WindowStart(pfN, n - 1) + 1;
    WindowShape shape = {0, nLast};
    for (int64_t i = f; i < n; ++i) {
        int64_t s = WindowStart(pfN, i);
        if (i - s + 1 > shape.nWidest) shape.nWidest = i - s + 1;
        if (s != (i - nLast + 1 > 0 ? i - nLast + 1 : 0)) shape.nUniform = 0;
    }
    return shape;
}

// The scan itself, bar by bar from f: for windows of at most kScanWidest bars.
template <Extreme eKind, typename Rule>
void ScanWindows(const float* x, const float* pfN, float* y, int f, int n, int64_t nUniform) {
    constexpr bool bLow = eKind == Extreme::kLow || eKind == Extreme::kLowBars;
    int64_t nLastInvalid = f - 1;  // bars before f are invalid
    for (int64_t i = f; i < n; ++i) {
        if (!FmlIsValid(x[i])) nLastInvalid = i;
        int64_t s = nUniform == 0          ? WindowStart(pfN, i)
                    : i - nUniform + 1 > 0 ? i - nUniform + 1
                                           : 0;
        // A window of valid values needs no skipping and no validity tests.
        if (bLow && nLastInvalid < s) {
            y[i] = Outcome<eKind>(x, s, i, ScanBest<LowBarsRule>(x, s, i));
            continue;
        }
        int64_t nFirst = s;
        if (bLow) {
            nFirst = FmlFirstValid(x, static_cast<int>(i + 1), static_cast<int>(s));
            if (nFirst > i) {
                y[i] = Outcome<eKind>(x, s, i, -1);
                continue;
            }
        }
        y[i] = Outcome<eKind>(x, s, i, ScanBest<Rule>(x, nFirst, i));
    }
}

// A bar not yet replaced by a later one, with its value at hand.
struct Candidate {
    int32_t nBar;
    float fValue;
};

// The place of the first of pCandidates[0, nCount) (ascending bars) at or
// after bar s, starting from nAt (at most nCount): a window mostly moves on
// by a bar or none; one that moved back or far ahead is searched.
int64_t SeekFirstFrom(const Candidate* pCandidates, int64_t nCount, int64_t nAt, int64_t s) {
    auto before = [](const Candidate& c, int64_t nBar) { return c.nBar < nBar; };
    if (nAt > 0 && pCandidates[nAt - 1].nBar >= s) {  // the window moved back
        return std::lower_bound(pCandidates, pCandidates + nAt, s, before) - pCandidates;
    }
    for (int nStep = 0; nStep < kSeekSteps; ++nStep, ++nAt) {
        if (nAt >= nCount || pCandidates[nAt].nBar >= s) return nAt;
    }
    return std::lower_bound(pCandidates + nAt, pCandidates + nCount, s, before) - pCandidates;
}

// The scans of windows of any width, served by a stack of candidates: the bars not yet replaced
// by a later bar, in order. A bar that replaces a candidate replaces every
// later candidate too (each candidate held its place against the ones after
// it, and the tolerance shifts both comparisons alike), so the candidates it
// replaces are the top of the stack. A scan from s ends on the first
// candidate at or after s: a bar the scan passes over while some best bar
// holds is replaced at the latest by the bar that replaces that best. So
// the results are the scan's for any values and any spacing, each bar
// costing the same whatever the window, and windows may move back.
// False when memory runs out.
template <Extreme eKind, typename Rule>
bool StackWindows(const float* x, const float* pfN, float* y, int f, int n) {
    constexpr bool bLow = eKind == Extreme::kLow || eKind == Extreme::kLowBars;
    auto* pStack = static_cast<Candidate*>(std::malloc(static_cast<size_t>(n) * sizeof(Candidate)));
    if (pStack == nullptr) return false;
    int64_t nTop = 0;  // candidates in pStack[0, nTop)
    int64_t nAt = 0;   // the place of the window's first candidate
    int64_t nLastValid = -1;
    int64_t nFirstValid = f;  // LLVBARS: the window's first valid bar
    int64_t nPrevStart = 0;
    for (int64_t i = 0; i < n; ++i) {
        float v = x[i];
        while (nTop > 0 && Rule::Replace(pStack[nTop - 1].fValue, v))
            --nTop;
        if (nAt > nTop) nAt = nTop;
        pStack[nTop++] = {static_cast<int32_t>(i), v};
        if (bLow && FmlIsValid(v)) nLastValid = i;
        if (i < f) continue;
        int64_t s = WindowStart(pfN, i);
        if (bLow && nLastValid < s) {
            // A window without a valid value: its first bar, or the distance to it.
            y[i] = eKind == Extreme::kLow ? x[s] : FmlCountValue(i - s);
            nPrevStart = s;
            continue;
        }
        int64_t nFrom = s;
        if (eKind == Extreme::kLowBars) {
            // The scan starts at the window's first valid bar: a leading
            // marker would hold its place as a very low value.
            if (s < nPrevStart || nFirstValid < s) nFirstValid = s > f ? s : f;
            while (!FmlIsValid(x[nFirstValid]))
                ++nFirstValid;
            nFrom = nFirstValid;
        }
        nPrevStart = s;
        // Mostly the window moved on by a bar: its first candidate stays or
        // leaves.
        if (nAt < nTop && pStack[nAt].nBar < nFrom) ++nAt;
        if (nAt >= nTop || pStack[nAt].nBar < nFrom || (nAt > 0 && pStack[nAt - 1].nBar >= nFrom)) {
            nAt = SeekFirstFrom(pStack, nTop, nAt, nFrom);
        }
        const Candidate& best = pStack[nAt];
        switch (eKind) {
            case Extreme::kHigh:
                y[i] = FmlIsValid(best.fValue) ? best.fValue : FmlInvalidValue();
                break;
            case Extreme::kLow:
                y[i] = best.fValue;
                break;
            case Extreme::kHighBars:
            case Extreme::kLowBars:
                y[i] = FmlCountValue(i - best.nBar);
                break;
        }
    }
    std::free(pStack);
    return true;
}

// HHV, HHVBARS, LLV, LLVBARS: N normalised in place, then bar i from the
// first valid bar of X on takes what the scan of its window [s, i] ends on.
// The width of the windows alone chooses how, never the values: the same
// results either way, and a bar's cost stays within kScanWidest steps or
// the stack's, whatever the window.
template <Extreme eKind, typename Rule>
int WindowExtreme(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    float* pfN = a[1];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    NormaliseWindows(pfN, n);
    int f = FmlFirstValid(x, n);
    FmlInvalidRange(y, 0, f);
    if (f >= n) return 0;
    WindowShape shape = ShapeOf(pfN, f, n);
    if (shape.nWidest > kScanWidest && StackWindows<eKind, Rule>(x, pfN, y, f, n)) return 0;
    ScanWindows<eKind, Rule>(x, pfN, y, f, n, shape.nUniform);
    return 0;
}

// ---- Ranks -----------------------------------------------------------------

// HOD and LOD: the rank of each value among the last n values, kept in one
// sorted array; a new value ranks ahead of equal older ones.
template <bool bHigh>
int Rank(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int64_t w = FmlTruncToInt(a[1][n - 1]);
    if (w <= 0 || w >= n) w = n;
    auto* pfSorted = static_cast<float*>(std::malloc(static_cast<size_t>(w) * sizeof(float)));
    if (pfSorted == nullptr) {
        FmlInvalidRange(y, 0, n);
        return 0;
    }
    FmlFillRange(pfSorted, 0, w, bHigh ? -kInf : kInf);
    for (int64_t i = 0; i < n; ++i) {
        if (i >= w) {
            float fOld = x[i - w];
            for (int64_t j = 0; j < w; ++j) {
                if (std::fabs(pfSorted[j] - fOld) < kFmlEps) {
                    std::memmove(pfSorted + j, pfSorted + j + 1,
                                 static_cast<size_t>(w - 1 - j) * sizeof(float));
                    break;
                }
            }
        }
        float v = x[i];
        int64_t j = 0;
        for (; j < w - 1; ++j) {
            if (bHigh ? v + kFmlEps > pfSorted[j] : pfSorted[j] > v - kFmlEps) break;
        }
        std::memmove(pfSorted + j + 1, pfSorted + j,
                     static_cast<size_t>(w - 1 - j) * sizeof(float));
        pfSorted[j] = v;
        y[i] = FmlCountValue(j + 1);
    }
    std::free(pfSorted);
    return 0;
}

// ---- Sums and products -------------------------------------------------------

// The valid values of X[i], X[i-1], ..., X[i-w+1] summed in that order.
// A sum begun at +0 never becomes -0, so adding +0 for an invalid value
// leaves it as skipping the value would.
float WindowSum(const float* x, int64_t i, int64_t w) {
    float fSum = 0.0f;
    for (int64_t k = 0; k < w; ++k) {
        float v = x[i - k];
        fSum += InvalidBit(v) ? 0.0f : v;
    }
    return fSum;
}

// WindowSum for bars nFrom..nTo-1 side by side, each in its own order.
void SumBlock(const float* x, float* y, int64_t nFrom, int64_t nTo, int64_t w) {
    float afSum[kBlockBars];
    int64_t nCount = nTo - nFrom;
    for (int64_t i = 0; i < nCount; ++i)
        afSum[i] = 0.0f;
    for (int64_t k = 0; k < w; ++k) {
        const float* pSrc = x + nFrom - k;
        for (int64_t i = 0; i < nCount; ++i) {
            float v = pSrc[i];
            afSum[i] += InvalidBit(v) ? 0.0f : v;
        }
    }
    std::memcpy(y + nFrom, afSum, static_cast<size_t>(nCount) * sizeof(float));
}

// SUM(X, N): the sum of the valid values of the last N bars, N per bar; the
// running total where N is 0 or the window reaches bar 0 or before the
// first valid bar.
int Sum(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    const float* pfN = a[1];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int f = FmlFirstValid(x, n);
    FmlInvalidRange(y, 0, f);
    if (f >= n) return 0;
    int64_t nLowest = f > 1 ? f : 1;  // a window's first bar must be at least this
    float fTotal = 0.0f;
    for (int64_t nBlock = f; nBlock < n; nBlock += kBlockBars) {
        int64_t nEnd = n - nBlock < kBlockBars ? n : nBlock + kBlockBars;
        float fBlockN = pfN[nEnd - 1];
        int64_t w = FmlTruncToInt(fBlockN);
        bool bUniform =
            w > 0 && nBlock - w + 1 >= nLowest && FmlAllSameBits(pfN, nBlock, nEnd, fBlockN);
        if (bUniform) SumBlock(x, y, nBlock, nEnd, w);
        for (int64_t i = nBlock; i < nEnd; ++i) {
            float v = x[i];
            if (i == f) {
                fTotal = v;
            } else if (!InvalidBit(v)) {
                fTotal += v;
            }
            if (bUniform) continue;
            int64_t nWidth = FmlTruncToInt(pfN[i]);
            y[i] = nWidth > 0 && i - nWidth + 1 >= nLowest ? WindowSum(x, i, nWidth) : fTotal;
        }
    }
    return 0;
}

// MULAR(X, N): the product of the valid values of the last N bars in double
// precision, N at the last bar; a running product for N = 0, 1 for N < 0.
int Mular(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int f = FmlFirstValid(x, n);
    if (f >= n) {
        FmlInvalidRange(y, 0, n);
        return 0;
    }
    FmlFillRange(y, 0, f, 1.0f);
    FmlInvalidRange(y, f, n);
    int64_t w = FmlTruncToInt(a[1][n - 1]);
    if (w > n) return 0;
    if (w < 0) {
        FmlFillRange(y, 0, n, 1.0f);
        return 0;
    }
    if (w == 0) {
        double fProduct = 1.0;
        for (int64_t i = f; i < n; ++i) {
            if (FmlIsValid(x[i])) {
                fProduct *= x[i];
                y[i] = static_cast<float>(fProduct);
            } else {
                y[i] = y[i - 1];  // bar f is valid, so i - 1 >= f
            }
        }
        return 0;
    }
    for (int64_t j = w - 1; j < n; ++j) {
        double fProduct = 1.0;
        for (int64_t k = j - w + 1; k <= j; ++k) {
            if (FmlIsValid(x[k])) fProduct *= x[k];
        }
        y[j] = static_cast<float>(fProduct);
    }
    return 0;
}

// SUMBARS(X, A): how many bars back the sum of X first reaches A, A per
// bar; values used as they stand.
int SumBars(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    const float* pfA = a[1];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    int f = FmlFirstValid(x, n);
    FmlInvalidRange(y, 0, f);
    for (int64_t i = f; i < n; ++i) {
        float fA = pfA[i];
        if (fA < x[i] + kFmlEps || std::isnan(fA)) {
            y[i] = 0.0f;
            continue;
        }
        if (fA == kInf) {  // never reached: the walk ends at f
            y[i] = FmlCountValue(i - f);
            continue;
        }
        float fSum = x[i];
        int64_t nBars = i - f;
        for (int64_t k = i - 1; k > f; --k) {
            fSum += x[k];
            if (fSum + kFmlEps > fA) {
                nBars = i - k + 1;
                break;
            }
        }
        y[i] = FmlCountValue(nBars);
    }
    return 0;
}

// ---- Ranges --------------------------------------------------------------

int32_t CountAt(const float* pf, int64_t i) {
    int32_t n;
    std::memcpy(&n, pf + i, sizeof(n));
    return n;
}

// TOPRANGE and LOWRANGE: how many bars straight before each bar lie more
// than the tolerance below (above) it. Each bar's count also tells the
// nearest earlier bar that does not: a bar that qualifies passes on every
// bar that qualified for it, so the walk jumps over them (the relation is
// transitive in floats too, rounding being monotonic). The counts are kept
// as integers in the result until the end.
template <bool bTop>
int Range(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    for (int64_t i = 0; i < n; ++i) {
        float v = x[i];
        int64_t k = i - 1;
        while (k >= 0 && (bTop ? v - x[k] > kFmlEps : v - x[k] < -kFmlEps))
            k -= 1 + CountAt(y, k);
        int32_t nCount = static_cast<int32_t>(i - 1 - k);
        std::memcpy(y + i, &nCount, sizeof(nCount));
    }
    int f = FmlFirstValid(x, n);
    for (int64_t i = f; i < n; ++i)
        y[i] = FmlCountValue(CountAt(y, i));
    FmlInvalidRange(y, 0, f);
    return 0;
}

// ---- T-th extremes -------------------------------------------------------

// A heap of bar positions whose root is the t-th largest (bHigh) or t-th
// smallest value fed so far; an empty slot (-1) stands for -inf or +inf.
template <bool bHigh>
class ExtremeHeap {
public:
    ExtremeHeap(const float* x, int32_t* pnSlots, int64_t nSize)
        : m_x(x), m_pn(pnSlots), m_nSize(nSize) {
        for (int64_t i = 0; i < nSize; ++i)
            m_pn[i] = -1;
    }

    void Feed(int64_t k) {
        float v = m_x[k];
        float fRoot = Value(0);
        if (!(bHigh ? v - kFmlEps >= fRoot : fRoot > v - kFmlEps)) return;
        int64_t nAt = 0;
        for (;;) {
            int64_t l = 2 * nAt + 1;
            if (l >= m_nSize) break;
            int64_t r = l + 1;
            int64_t c = l;
            if (r < m_nSize &&
                (bHigh ? Value(r) <= Value(l) - kFmlEps : Value(r) > Value(l) - kFmlEps)) {
                c = r;
            }
            float fChild = Value(c);
            if (!(bHigh ? fChild <= v - kFmlEps : fChild > v - kFmlEps)) break;
            m_pn[nAt] = m_pn[c];
            nAt = c;
        }
        m_pn[nAt] = static_cast<int32_t>(k);
    }
    // The root's bar, -1 when no bar has entered its slot.
    int32_t Root() const { return m_pn[0]; }

private:
    float Value(int64_t i) const {
        int32_t k = m_pn[i];
        return k >= 0 ? m_x[k] : (bHigh ? -kInf : kInf);
    }

    const float* m_x;
    int32_t* m_pn;
    int64_t m_nSize;
};

// FINDHIGH, FINDLOW and their BARS forms: the T-th extreme of the M bars
// that end N bars ago, N, M and T per bar. A bar whose window is empty or
// reaches past the newest bar, or whose T is below 1, stays invalid.
template <bool bHigh, bool bBars>
int Find(CCalcContext* p, float* y, float* const* a) {
    const float* x = a[0];
    int n = p->m_nBarCount;
    if (n <= 0) return 0;
    FmlInvalidRange(y, 0, n);
    auto* pnSlots = static_cast<int32_t*>(std::malloc(static_cast<size_t>(n) * sizeof(int32_t)));
    if (pnSlots == nullptr) return 0;
    for (int64_t j = n - 1; j >= 0; --j) {
        int64_t nAgo = FmlTruncToInt(a[1][j]);
        int64_t m = FmlTruncToInt(a[2][j]);
        int64_t t = FmlTruncToInt(a[3][j]);
        if (nAgo >= j + 1 || nAgo < 0 || m < 1 || t < 1) continue;
        int64_t s = j + 1 - m - nAgo;
        if (s < 0) s = 0;
        int64_t c = j + 1 - nAgo - s;
        ExtremeHeap<bHigh> heap(x, pnSlots, t < c ? t : c);
        for (int64_t k = s; k <= j - nAgo; ++k)
            heap.Feed(k);
        int32_t nRoot = heap.Root();
        if (nRoot < 0) continue;  // nothing entered: NaN throughout
        y[j] = bBars ? FmlCountValue(j - nRoot) : x[nRoot];
    }
    std::free(pnSlots);
    return 0;
}

}  // namespace

int FmlHhv(CCalcContext* pContext, float* pfResult, float* const* ppfArgs) {
    return WindowExtreme<Extreme::kHigh, HighRule>(pContext, pfResult, ppfArgs);
}

int FmlLlv(CCalcContext* pContext, float* pfResult, float* const* ppfArgs) {
    return WindowExtreme<Extreme::kLow, LowRule>(pContext, pfResult, ppfArgs);
}

void FmlInstallWindows() {
    constexpr uint32_t kWhole = kFmlImplWritesAllValues | kFmlImplKeepsArgs;
    // The extremes normalise N in N's own buffer.
    constexpr uint32_t kExtreme = kFmlImplWritesAllValues | FmlWritesArg(1);
    FmlSetFunctionImpl(kIdHhv, FmlHhv, kExtreme);
    FmlSetFunctionImpl(kIdHhvBars, WindowExtreme<Extreme::kHighBars, HighRule>, kExtreme);
    FmlSetFunctionImpl(kIdLlv, FmlLlv, kExtreme);
    FmlSetFunctionImpl(kIdLlvBars, WindowExtreme<Extreme::kLowBars, LowBarsRule>, kExtreme);
    FmlSetFunctionImpl(kIdHod, Rank<true>, kWhole);
    FmlSetFunctionImpl(kIdLod, Rank<false>, kWhole);
    FmlSetFunctionImpl(kIdSum, Sum, kWhole);
    FmlSetFunctionImpl(kIdMular, Mular, kWhole);
    FmlSetFunctionImpl(kIdSumBars, SumBars, kWhole);
    FmlSetFunctionImpl(kIdTopRange, Range<true>, kWhole);
    FmlSetFunctionImpl(kIdLowRange, Range<false>, kWhole);
    FmlSetFunctionImpl(kIdFindHigh, Find<true, false>, kWhole);
    FmlSetFunctionImpl(kIdFindHighBars, Find<true, true>, kWhole);
    FmlSetFunctionImpl(kIdFindLow, Find<false, false>, kWhole);
    FmlSetFunctionImpl(kIdFindLowBars, Find<false, true>, kWhole);
}
