#include "formula/LibTurning.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "formula/CalcContext.h"
#include "formula/FuncTable.h"
#include "formula/HostRecords.h"
#include "formula/LibChip.h"
#include "formula/LibSupport.h"
#include "formula/SharedRoutines.h"

namespace {

enum : int32_t {
    kIdPeak = 1197,
    kIdPeakBars = 1198,
    kIdSar = 1199,
    kIdSarTurn = 1200,
    kIdTrough = 1201,
    kIdTroughBars = 1202,
    kIdZig = 1208,
    kIdZigA = 1209,
    kIdNewSar = 1210,
    kIdLfs = 1211,
};

constexpr float kTurningEps = kFmlEps;
// Pairs of neighbouring bars that must agree for K to count as a constant.
constexpr int kConstantPairs = 10;
constexpr float kPercent = 100.0f;
constexpr float kPerMille = 1000.0f;

// A pooled scratch series of the context, given back with the object.
class Scratch {
public:
    explicit Scratch(CCalcContext* p) : m_p(p), m_pf(p->TakeSeries()) {}
    ~Scratch() {
        if (m_pf != nullptr) m_p->GiveBackSeries(m_pf);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    float* Get() const { return m_pf; }

private:
    CCalcContext* m_p;
    float* m_pf;
};

// ---- Zig-zag ----

// True when K holds one valid value over the last bars.
bool IsConstant(const float* pfK, int n) {
    int nPairs = (n - 2 < kConstantPairs - 1 ? n - 2 : kConstantPairs - 1) + 1;
    for (int k = 0; k < nPairs; ++k) {
        int j = n - 1 - k;
        if (!FmlIsValid(pfK[j - 1]) || !(std::fabs(pfK[j - 1] - pfK[j]) < kTurningEps))
            return false;
    }
    return true;
}

// The price series K selects into pfPrice: a bar field for the constants 0
// to 3, else K itself.
void PriceSeries(const CCalcContext* p, const float* pfK, float* pfPrice) {
    int n = p->m_nBarCount;
    int nField = IsConstant(pfK, n) ? FmlTruncToInt(pfK[n - 1]) : -1;
    for (int i = 0; i < n; ++i) {
        const tag_BarRecord& bar = p->m_pBars[i];
        switch (nField) {
            case 0:
                pfPrice[i] = bar.fOpen;
                break;
            case 1:
                pfPrice[i] = bar.fHigh;
                break;
            case 2:
                pfPrice[i] = bar.fLow;
                break;
            case 3:
                pfPrice[i] = bar.fClose;
                break;
            default:
                pfPrice[i] = pfK[i];
                break;
        }
    }
}

// Segment from bar l to bar r anchored at its left end (rising) or its
// right end (falling); the far end gets its own price.
void DrawRising(const float* pp, int l, int r, float* pfOut) {
    float fSpan = static_cast<float>(r - l + 1);
    float fMove = pp[r] - pp[l];
    pfOut[l] = pp[l];
    for (int d = 1; d <= r - l; ++d)
        pfOut[l + d] = pp[l] + static_cast<float>(d + 1) * fMove / fSpan;
}
void DrawFalling(const float* pp, int l, int r, float* pfOut) {
    float fSpan = static_cast<float>(r - l + 1);
    float fMove = pp[l] - pp[r];
    pfOut[r] = pp[r];
    for (int d = 1; d <= r - l; ++d)
        pfOut[r - d] = pp[r] + static_cast<float>(d + 1) * fMove / fSpan;
}

// Whether a move from a to b (either way) turns the line: N percent of a
// for ZIG, X price units for ZIGA.
struct TurnRule {
    bool bAbsolute;
    float fMove;
    bool FirstMove(float a, float b) const {
        float d = std::fabs(b - a);
        return bAbsolute ? d >= fMove : d * kPercent >= fMove * a;
    }
    bool Rise(float fTrough, float fPeak) const {
        return bAbsolute ? fMove < fPeak - fTrough + kTurningEps
                         : fMove * fTrough < (fPeak - fTrough) * kPercent + kTurningEps;
    }
    bool Fall(float fPeak, float fTrough) const {
        return bAbsolute ? fMove < fPeak - fTrough + kTurningEps
                         : fMove * fPeak < (fPeak - fTrough) * kPercent + kTurningEps;
    }
};

// The zig-zag line of the price series pp into pfOut (every bar written,
// 0 before the first valid price). False when it has no turning points to
// look for: a move below the tolerance or no valid price.
bool ZigLine(const float* pp, int n, const TurnRule& rule, float* pfOut) {
    FmlFillRange(pfOut, 0, n, 0.0f);
    if (n <= 0 || !(rule.fMove >= kTurningEps)) return false;
    int a = FmlFirstValid(pp, n);
    if (a >= n) return false;
    int nLast = a;
    int nCandidate = a;  // +b a peak at b, -b a trough at b
    int nFrom = n;       // first bar of the main pass
    for (int i = a + 1; i <= n - 2; ++i) {
        if (rule.FirstMove(pp[a], pp[i])) {
            nCandidate = pp[i] > pp[a] ? i : -i;
            nFrom = i + 1;
            break;
        }
    }
    for (int i = nFrom; i <= n - 2; ++i) {
        float x = pp[i];
        if (x + kTurningEps > pp[i - 1] && x + kTurningEps > pp[i + 1]) {
            if (nCandidate < 0) {
                int t = -nCandidate;
                if (rule.Rise(pp[t], x)) {
                    DrawFalling(pp, nLast, t, pfOut);
                    nLast = t;
                    nCandidate = i;
                }
            } else if (x - kTurningEps >= pp[nCandidate]) {
                nCandidate = i;
            }
        } else if (pp[i - 1] > x - kTurningEps && pp[i + 1] > x - kTurningEps) {
            if (nCandidate > 0) {
                int c = nCandidate;
                if (rule.Fall(pp[c], x)) {
                    DrawRising(pp, nLast, c, pfOut);
                    nLast = c;
                    nCandidate = -i;
                }
            } else if (pp[-nCandidate] >= x + kTurningEps) {
                nCandidate = -i;
            }
        }
    }
    float fLastPrice = pp[n - 1];
    int f = nCandidate < 0 ? -nCandidate : nCandidate;
    if (f >= n - 2) {
        if (nCandidate > 0) {
            if (fLastPrice + kTurningEps > pp[f]) nCandidate = n - 1;
        } else if (pp[f] > fLastPrice - kTurningEps) {
            nCandidate = -(n - 1);
        }
    }
    f = nCandidate < 0 ? -nCandidate : nCandidate;
    if (nCandidate > 0) {
        DrawRising(pp, nLast, f, pfOut);
    } else {
        DrawFalling(pp, nLast, f, pfOut);
    }
    if (f < n - 1) {
        if (fLastPrice + kTurningEps > pp[f]) {
            DrawRising(pp, f, n - 1, pfOut);
        } else {
            DrawFalling(pp, f, n - 1, pfOut);
        }
    }
    return true;
}

// ZIG or ZIGA of the arguments (K, move) into pfOut; false as ZigLine.
bool Zig(CCalcContext* p, float* const* ppfArgs, bool bAbsolute, float* pfOut) {
    int n = p->m_nBarCount;
    if (n <= 0 || p->m_pBars == nullptr) return false;
    TurnRule rule{bAbsolute, ppfArgs[1][n - 1]};
    if (!(rule.fMove >= kTurningEps)) {
        FmlFillRange(pfOut, 0, n, 0.0f);
        return false;
    }
    Scratch price(p);
    if (price.Get() == nullptr) {
        FmlFillRange(pfOut, 0, n, 0.0f);
        return false;
    }
    PriceSeries(p, ppfArgs[0], price.Get());
    return ZigLine(price.Get(), n, rule, pfOut);
}

template <bool bAbsolute>
int ZigRoutine(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    if (p->m_nBarCount <= 0) return 0;
    Zig(p, ppfArgs, bAbsolute, pfResult);
    return 0;
}

// ---- Peaks and troughs of the zig-zag ----

enum class Turn { kPeak, kTrough };
enum class Report { kValue, kBars };

// A step of the line toward a turn (a rise before a peak, a fall before a
// trough) of at least the tolerance, and a step away from it.
bool Toward(Turn turn, float fFrom, float fTo) {
    return turn == Turn::kPeak ? fFrom <= fTo - kTurningEps : fFrom >= fTo + kTurningEps;
}
bool Away(Turn turn, float fFrom, float fTo) {
    return turn == Turn::kPeak ? fTo <= fFrom - kTurningEps : fTo >= fFrom + kTurningEps;
}
// Not a step away: flat within the tolerance or toward.
bool NotAway(Turn turn, float fFrom, float fTo) {
    return turn == Turn::kPeak ? fFrom < fTo + kTurningEps : fFrom > fTo - kTurningEps;
}

template <Turn turn, Report report>
int TurnRoutine(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    int n = p->m_nBarCount;
    if (n <= 0 || p->m_pBars == nullptr) return 0;
    int m = FmlTruncToInt(ppfArgs[2][n - 1]);
    // More turns than bars are never found.
    if (m <= 0 || m > n) return 0;
    Scratch line(p);
    float* z = line.Get();
    if (z == nullptr || !Zig(p, ppfArgs, false, z)) return 0;
    int s = FmlFirstValid(z, n);
    if (s >= n) return 0;
    // The first turn.
    int nFirst = n - 1;
    for (int j = s + 1; j < n; ++j) {
        if (!NotAway(turn, z[j - 1], z[j])) continue;
        if (!Toward(turn, z[j - 1], z[j])) {
            nFirst = j - 1;
        } else {
            int i = j;
            while (i + 1 < n && Toward(turn, z[i], z[i + 1]))
                ++i;
            nFirst = i;
        }
        break;
    }
    // The turns found so far, oldest first; the m-th most recent is the
    // one reported, bar 0 counting as none.
    std::vector<int> turns;
    turns.push_back(nFirst);
    auto write = [&](int k) {
        int nCount = static_cast<int>(turns.size());
        if (nCount < m) return;
        int a = turns[static_cast<size_t>(nCount - m)];
        if (a == 0) return;
        pfResult[k] = report == Report::kValue ? z[a] : FmlCountValue(k - a);
    };
    for (int k = nFirst; k <= n - 2; ++k) {
        // At the first turn the step before counts as one away from it.
        bool bArrived = k != nFirst && NotAway(turn, z[k - 1], z[k]);
        if (bArrived && Away(turn, z[k], z[k + 1])) turns.push_back(k);
        write(k);
    }
    write(n - 1);
    return 0;
}

// ---- Stop and reverse ----

float Max3(float a, float b, float c) {
    float x = a > b ? a : b;
    return x > c ? x : c;
}
float Min3(float a, float b, float c) {
    float x = a < b ? a : b;
    return x < c ? x : c;
}

// The highest high and lowest low of bars [nFrom, nTo); a later extreme
// replaces the running one only when it passes it by the tolerance.
void Extremes(const tag_BarRecord* pBars, int nFrom, int nTo, float* pfHigh, float* pfLow) {
    float fHigh = pBars[nFrom].fHigh;
    float fLow = pBars[nFrom].fLow;
    for (int i = nFrom + 1; i < nTo; ++i) {
        float h = pBars[i].fHigh;
        float l = pBars[i].fLow;
        if (h - kTurningEps >= fHigh) fHigh = h;
        if (l + kTurningEps <= fLow) fLow = l;
    }
    *pfHigh = fHigh;
    *pfLow = fLow;
}

// SAR of the arguments (N, S, M) into pfOut; false when it writes nothing.
bool Sar(const CCalcContext* p, float* const* ppfArgs, float* pfOut) {
    int nCount = p->m_nBarCount;
    if (nCount <= 0 || p->m_pBars == nullptr) return false;
    int n = FmlTruncToInt(ppfArgs[0][nCount - 1]);
    // Fewer than one start bar would reach before bar 0.
    if (n < 1 || n >= nCount) return false;
    float fStep = ppfArgs[1][nCount - 1] / kPercent;
    float fLimit = ppfArgs[2][nCount - 1] / kPercent;
    const tag_BarRecord* pBars = p->m_pBars;
    float fHigh0, fLow0;
    Extremes(pBars, 0, n, &fHigh0, &fLow0);
    pfOut[n - 1] = fLow0;
    bool bUp = true;
    float fExtreme = fHigh0;
    float fAf = fStep;
    for (int i = n; i < nCount; ++i) {
        float fPrev = pfOut[i - 1];
        float h = pBars[i].fHigh;
        float l = pBars[i].fLow;
        float hPrev = pBars[i - 1].fHigh;
        float lPrev = pBars[i - 1].fLow;
        float r;
        if (bUp) {
            if (fPrev >= l + kTurningEps) {
                bUp = false;
                fAf = fStep;
                r = Max3(h, hPrev, fExtreme + fAf * (l - fExtreme));
                fExtreme = l;
            } else {
                if (h - kTurningEps >= fExtreme) {
                    fAf = fAf + fStep < fLimit ? fAf + fStep : fLimit;
                    fExtreme = h;
                }
                r = Min3(l, lPrev, fPrev + fAf * (fExtreme - fPrev));
            }
        } else {
            if (h - kTurningEps >= fPrev) {
                bUp = true;
                fAf = fStep;
                r = Min3(l, lPrev, fPrev + fAf * (h - fExtreme));
                fExtreme = h;
            } else {
                if (fExtreme >= l + kTurningEps) {
                    fAf = fAf + fStep < fLimit ? fAf + fStep : fLimit;
                    fExtreme = l;
                }
                r = Max3(h, hPrev, fPrev + fAf * (fExtreme - fPrev));
            }
        }
        pfOut[i] = r;
    }
    return true;
}

int SarRoutine(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    Sar(p, ppfArgs, pfResult);
    return 0;
}

int SarTurn(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    int n = p->m_nBarCount;
    if (n <= 0 || p->m_pBars == nullptr) return 0;
    Scratch scratch(p);
    float* pfSar = scratch.Get();
    if (pfSar == nullptr || !Sar(p, ppfArgs, pfSar)) return 0;
    int s = FmlFirstValid(pfSar, n);
    if (s >= n) return 0;
    pfResult[s] = 0.0f;
    bool bDown = pfSar[s] - kTurningEps >= p->m_pBars[s].fClose;
    for (int i = s + 1; i < n; ++i) {
        float c = p->m_pBars[i].fClose;
        bool bIsDown = pfSar[i] - kTurningEps >= c;
        bool bIsUp = pfSar[i] + kTurningEps <= c;
        pfResult[i] = bIsUp && bDown ? 1.0f : (!bIsUp && bIsDown && !bDown ? -1.0f : 0.0f);
        bDown = bIsDown;
    }
    return 0;
}

int NewSar(CCalcContext* p, float* pfResult, float* const* ppfArgs) {
    int nCount = p->m_nBarCount;
    if (nCount <= 0 || p->m_pBars == nullptr) return 0;
    int n = FmlTruncToInt(ppfArgs[0][0]);
    // The start compares the closes of bars n - 2 and n - 1.
    if (n < 2 || n > nCount) return 0;
    const float* pfStep = ppfArgs[1];
    float fStep0 = pfStep[0] / kPerMille;
    const tag_BarRecord* pBars = p->m_pBars;
    bool bDown = pBars[n - 2].fClose >= pBars[n - 1].fClose + kTurningEps;
    float fHigh, fLow;
    Extremes(pBars, 0, n, &fHigh, &fLow);
    pfResult[n - 1] = bDown ? fHigh : fLow;
    float fAf = fStep0;
    bool bAccelerate = false;
    for (int j = n; j < nCount; ++j) {
        float fPrev = pfResult[j - 1];
        float c = pBars[j].fClose;
        float r;
        if (bDown) {
            if (bAccelerate && pBars[j - 1].fLow >= pBars[j].fLow + kTurningEps) {
                fAf = fAf + pfStep[j] / kPerMille;
            }
            r = fPrev + fAf * (pBars[j].fLow - fPrev);
            if (c - kTurningEps < r) {
                bAccelerate = true;
            } else {
                bDown = false;
                Extremes(pBars, j - n, j, &fHigh, &fLow);
                r = fLow;
                fAf = fStep0;
                bAccelerate = false;
            }
        } else {
            if (bAccelerate && pBars[j].fHigh - kTurningEps >= pBars[j - 1].fHigh) {
                fAf = fAf + pfStep[j] / kPerMille;
            }
            r = fPrev + fAf * (pBars[j].fHigh - fPrev);
            if (r >= c + kTurningEps) {
                bDown = true;
                Extremes(pBars, j - n, j, &fHigh, &fLow);
                r = fHigh;
                fAf = fStep0;
                bAccelerate = false;
            } else {
                bAccelerate = true;
            }
        }
        pfResult[j] = r;
    }
    return 0;
}

// ---- Locking factor ----

int Lfs(CCalcContext* p, float* pfResult, float* const*) {
    int n = p->m_nBarCount;
    if (n <= 0 || p->m_pBars == nullptr) return 0;
    if (FmlIsIndexCode(p->m_acCode, p->m_nMarket)) return 0;
    auto* pfPairs = static_cast<float*>(std::malloc(static_cast<size_t>(n) * kFmlCapitalBytes));
    if (pfPairs == nullptr) return 0;
    if (!FmlChipCapital(p, pfPairs)) {
        std::free(pfPairs);
        return 0;
    }
    constexpr float kMinCapital = 1.0f + kTurningEps;
    float fCapital = 0.0f;  // carried over bars without capital
    bool bStarted = false;
    float fA = 0.0f, fB = 0.0f;
    for (int b = 0; b < n; ++b) {
        float fBar = pfPairs[2 * b + 1];
        if (fBar >= kMinCapital) {
            fCapital = fBar;
        } else if (!(fCapital >= kMinCapital)) {
            continue;  // no capital yet
        }
        float t = p->m_pBars[b].fVolume / fCapital;
        if (!bStarted) {
            fA = fB = t;
            bStarted = true;
        } else {
            double dKeep = 1.0 - static_cast<double>(t);
            fA = static_cast<float>(t + static_cast<double>(fA) * dKeep * 4.0 / 5.0);
            fB = static_cast<float>(t + static_cast<double>(fB) * dKeep * 12.0 / 13.0);
        }
        // Without turnover in the slow rate there is no ratio.
        if (fB != 0.0f) pfResult[b] = (1.0f - fA / fB) * kPercent;
    }
    std::free(pfPairs);
    return 0;
}

}  // namespace

void FmlInstallTurning() {
    constexpr uint32_t kZigTraits = kFmlImplKeepsArgs | kFmlImplWritesAllValues;
    FmlSetFunctionImpl(kIdZig, ZigRoutine<false>, kZigTraits);
    FmlSetFunctionImpl(kIdZigA, ZigRoutine<true>, kZigTraits);
    FmlSetFunctionImpl(kIdPeak, TurnRoutine<Turn::kPeak, Report::kValue>, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdPeakBars, TurnRoutine<Turn::kPeak, Report::kBars>, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdTrough, TurnRoutine<Turn::kTrough, Report::kValue>, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdTroughBars, TurnRoutine<Turn::kTrough, Report::kBars>, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdSar, SarRoutine, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdSarTurn, SarTurn, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdNewSar, NewSar, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdLfs, Lfs, kFmlImplKeepsArgs);
}
