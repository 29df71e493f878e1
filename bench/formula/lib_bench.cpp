// Library functions over one million day bars through a calculation object,
// as a chart runs them (results into host buffers taken once): the built-in
// texts MA, EXPMA, MACD, KDJ, RSI, BOLL, DMI, CCI, ATR, WR and OBV; HHV, LLV,
// SUM and REF with N = 9 and 250 (HHV with 250 also over prices off the cent
// grid); COUNT; the natives SAR, NVI and PVI. Each against a direct loop that
// computes the same statements in the same order from the same bar records
// into whole series (values, the marker in the drawing planes, the trailer);
// a call written twice in a text is computed twice there too. The window sums
// and extremes of the direct loops scan each window, as the statement reads;
// HHV with 250 is also timed against a monotonic queue of candidate bars over
// a plain array ("Queue"). Before timing, each case checks on the first
// 10,000 bars that the engine gives its direct loops' values.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "DayBars.h"
#include "formula/BuiltinFormulas.h"
#include "formula/FormulaGroups.h"
#include "formula/FormulaTypes.h"
#include "formula/IndexCalc.h"

namespace {

constexpr int kCheckBars = 10000;
constexpr float kEps = 0.00001f;

using benchbars::HostBars;
using benchbars::kBars;

// ---- Direct loops -------------------------------------------------------------

using Line = std::vector<float>;

float Invalid() {
    return FmlInvalidValue();
}

template <typename Fn>
void FieldOf(const tag_BarRecord* pBars, int n, float* y, Fn field) {
    for (int i = 0; i < n; ++i)
        y[i] = field(pBars[i]);
}
void Closes(const tag_BarRecord* p, int n, float* y) {
    FieldOf(p, n, y, [](const tag_BarRecord& bar) { return bar.fClose; });
}
void Highs(const tag_BarRecord* p, int n, float* y) {
    FieldOf(p, n, y, [](const tag_BarRecord& bar) { return bar.fHigh; });
}
void Lows(const tag_BarRecord* p, int n, float* y) {
    FieldOf(p, n, y, [](const tag_BarRecord& bar) { return bar.fLow; });
}
void Opens(const tag_BarRecord* p, int n, float* y) {
    FieldOf(p, n, y, [](const tag_BarRecord& bar) { return bar.fOpen; });
}
// VOL of a share of market 1: in hands of 100 shares.
void Volumes(const tag_BarRecord* p, int n, float* y) {
    FieldOf(p, n, y, [](const tag_BarRecord& bar) { return bar.fVolume / 100.0f; });
}

// An operator: the result where both operands are valid, else the marker.
template <typename Fn>
void Binary(const float* a, const float* b, int n, float* y, Fn fn) {
    for (int i = 0; i < n; ++i)
        y[i] = FmlIsValid(a[i]) && FmlIsValid(b[i]) ? fn(a[i], b[i]) : Invalid();
}
// An operator with a number: the result where the series is valid.
template <typename Fn>
void WithNumber(const float* a, int n, float* y, Fn fn) {
    for (int i = 0; i < n; ++i)
        y[i] = FmlIsValid(a[i]) ? fn(a[i]) : Invalid();
}
// Division: a zero divisor repeats the quotient before.
void Divide(const float* a, const float* b, int n, float* y) {
    for (int i = 0; i < n; ++i) {
        if (!FmlIsValid(a[i]) || !FmlIsValid(b[i])) {
            y[i] = Invalid();
        } else if (std::fabs(b[i]) < kEps) {
            y[i] = i > 0 ? y[i - 1] : Invalid();
        } else {
            y[i] = a[i] / b[i];
        }
    }
}

// HHV(X, w) and LLV(X, w) of valid series: each window scanned from its
// first bar, the best replaced as the statement says.
void Highest(const float* x, int n, int w, float* y) {
    for (int i = 0; i < n; ++i) {
        int b = i - w + 1 > 0 ? i - w + 1 : 0;
        for (int k = b + 1; k <= i; ++k) {
            if (!(x[b] >= x[k] + kEps)) b = k;
        }
        y[i] = x[b];
    }
}
void Lowest(const float* x, int n, int w, float* y) {
    for (int i = 0; i < n; ++i) {
        int b = i - w + 1 > 0 ? i - w + 1 : 0;
        for (int k = b + 1; k <= i; ++k) {
            if (!(x[k] - kEps >= x[b])) b = k;
        }
        y[i] = x[b];
    }
}

int FirstValid(const float* x, int n) {
    int f = 0;
    while (f < n && !FmlIsValid(x[f]))
        ++f;
    return f;
}

// SUM(X, w): the window's valid values newest first where the window starts
// after bar 0 and the first valid bar, else the running total.
void Sum(const float* x, int n, int w, float* y) {
    int f = FirstValid(x, n);
    float fTotal = 0.0f;
    for (int i = 0; i < n; ++i) {
        if (i < f) {
            y[i] = Invalid();
            continue;
        }
        if (i == f) {
            fTotal = x[i];
        } else if (FmlIsValid(x[i])) {
            fTotal += x[i];
        }
        if (i - w + 1 < 1 || i - w + 1 < f) {
            y[i] = fTotal;
            continue;
        }
        float fSum = 0.0f;
        for (int k = 0; k < w; ++k) {
            if (FmlIsValid(x[i - k])) fSum += x[i - k];
        }
        y[i] = fSum;
    }
}

// MA(X, w): the valid values of the window newest first over w, once the
// window lies after the first valid bar; no line for a period of 0.
void Average(const float* x, int n, int w, float* y) {
    int f = FirstValid(x, n);
    for (int i = 0; i < n; ++i) {
        if (w <= 0 || i - w + 1 < f) {
            y[i] = Invalid();
            continue;
        }
        float fSum = 0.0f;
        for (int k = 0; k < w; ++k) {
            if (FmlIsValid(x[i - k])) fSum += x[i - k];
        }
        y[i] = fSum / static_cast<float>(w);
    }
}

// SMA(X, N, M) from the first valid bar; a gap carries the value before.
void Smooth(const float* x, int n, int nN, int nM, float* y) {
    int f = FirstValid(x, n);
    float fKeep = static_cast<float>(nN - nM);
    float fM = static_cast<float>(nM);
    float fN = static_cast<float>(nN);
    for (int i = 0; i < f; ++i)
        y[i] = Invalid();
    if (f >= n) return;
    float fPrev = x[f];
    y[f] = fPrev;
    for (int i = f + 1; i < n; ++i) {
        if (FmlIsValid(x[i])) fPrev = (fPrev * fKeep + x[i] * fM) / fN;
        y[i] = fPrev;
    }
}

// EMA(X, w) from the first valid bar: Y = (Y' x (w-1) + 2X) / (w+1); a gap
// carries the value before.
void Exponential(const float* x, int n, int w, float* y) {
    int f = FirstValid(x, n);
    for (int i = 0; i < f; ++i)
        y[i] = Invalid();
    if (f >= n) return;
    float fKeep = static_cast<float>(w - 1);
    float fDiv = static_cast<float>(w + 1);
    float fPrev = x[f];
    y[f] = fPrev;
    for (int i = f + 1; i < n; ++i) {
        if (FmlIsValid(x[i])) fPrev = (fPrev * fKeep + (x[i] + x[i])) / fDiv;
        y[i] = fPrev;
    }
}

// STD(X, w): the sample deviation of each window, its sums taken oldest
// first; from the first bar with a whole window, given a bar after it.
void Deviation(const float* x, int n, int w, float* y) {
    int f = FirstValid(x, n);
    int nFirst = f + w - 1;
    bool bWrites = w >= 2 && f + w < n;
    for (int i = 0; i < (bWrites ? nFirst : n); ++i)
        y[i] = Invalid();
    if (!bWrites) return;
    float fW = static_cast<float>(w);
    float fDivisor = fW * (fW - 1.0f);
    for (int i = nFirst; i < n; ++i) {
        float fS1 = 0.0f;
        float fS2 = 0.0f;
        for (int k = i - w + 1; k <= i; ++k) {
            fS1 += x[k];
            fS2 += x[k] * x[k];
        }
        y[i] = std::sqrt((fS2 * fW - fS1 * fS1) / fDivisor);
    }
}

// AVEDEV(X, w): the mean absolute deviation of each window (oldest first)
// from the window's mean, the mean moved along bar by bar.
void MeanDeviation(const float* x, int n, int w, float* y) {
    int f = FirstValid(x, n);
    int nFirst = f + w - 1;
    bool bWrites = w >= 1 && nFirst < n;
    for (int i = 0; i < (bWrites ? nFirst : n); ++i)
        y[i] = Invalid();
    if (!bWrites) return;
    float fW = static_cast<float>(w);
    float m = 0.0f;
    for (int k = f; k <= nFirst; ++k)
        m += x[k] / fW;
    for (int i = nFirst; i < n; ++i) {
        if (i > nFirst) m = m + (x[i] - x[i - w]) / fW;
        float fSum = 0.0f;
        for (int k = i - w + 1; k <= i; ++k)
            fSum += std::fabs(x[k] - m);
        y[i] = fSum / fW;
    }
}

// SUM(X, 0): the running total of the valid values from the first one.
void Total(const float* x, int n, float* y) {
    int f = FirstValid(x, n);
    for (int i = 0; i < f; ++i)
        y[i] = Invalid();
    float fTotal = 0.0f;
    for (int i = f; i < n; ++i) {
        if (i == f) {
            fTotal = x[i];
        } else if (FmlIsValid(x[i])) {
            fTotal += x[i];
        }
        y[i] = fTotal;
    }
}

// IF(C, A, B) from the condition's first valid bar: A where C is not 0.
void Choose(const float* c, const float* a, const float* b, int n, float* y) {
    int f = FirstValid(c, n);
    for (int i = 0; i < f; ++i)
        y[i] = Invalid();
    for (int i = f; i < n; ++i)
        y[i] = c[i] != 0.0f ? a[i] : b[i];
}

// REF(X, w): w bars back from the first valid bar, the value before (X at
// bar 0) where there is none.
void Back(const float* x, int n, int w, float* y) {
    int f = FirstValid(x, n);
    for (int i = 0; i < f; ++i)
        y[i] = Invalid();
    for (int i = f; i < n; ++i)
        y[i] = i >= w ? x[i - w] : i == 0 ? x[0] : y[i - 1];
}

float Larger(float a, float b) {
    return b > a ? b : a;
}
float Smaller(float a, float b) {
    return a < b ? a : b;
}

// ABS(X): the magnitude of every value from the first valid bar on.
void Magnitude(const float* x, int n, float* y) {
    int f = FirstValid(x, n);
    for (int i = 0; i < n; ++i)
        y[i] = i < f ? Invalid() : std::fabs(x[i]);
}

// Scratch series of kBars values, allocated once.
class Scratch {
public:
    float* operator[](int k) {
        while (static_cast<int>(m_lines.size()) <= k)
            m_lines.emplace_back(kBars);
        return m_lines[k].data();
    }

private:
    std::vector<Line> m_lines;
};

// The host's lines: whole series with the marker in the planes.
class HostLines {
public:
    HostLines(int nLines, int n) : m_n(n) {
        for (int j = 0; j < nLines; ++j)
            m_lines.emplace_back(FmlSeriesFloats(static_cast<size_t>(n)));
    }
    float* operator[](int j) { return m_lines[j].data(); }
    // The planes and trailer as the engine delivers them: functions give
    // kind 0 and one plane, operators keep the marker.
    void Finish(int j, bool bFunction) {
        float* pf = m_lines[j].data();
        FmlFillInvalid(pf + m_n, 5 * static_cast<size_t>(m_n));
        pf[6 * m_n] = bFunction ? 0.0f : Invalid();
        pf[6 * m_n + 1] = bFunction ? 1.0f : Invalid();
    }

private:
    int m_n;
    std::vector<Line> m_lines;
};

using DirectFn = void (*)(const tag_BarRecord*, int, HostLines&, Scratch&);

float Minus(float a, float b) {
    return a - b;
}
float Plus(float a, float b) {
    return a + b;
}

// MA(5,10,20,60,0,0,0): MAk:MA(CLOSE,Mk).
void DirectMa(const tag_BarRecord* p, int n, HostLines& out, Scratch& s) {
    const int anM[] = {5, 10, 20, 60, 0, 0, 0};
    for (int j = 0; j < 7; ++j) {
        Closes(p, n, s[0]);
        Average(s[0], n, anM[j], out[j]);
        out.Finish(j, true);
    }
}

// EXPMA(12,50): EXP1:EMA(CLOSE,M1); EXP2:EMA(CLOSE,M2).
void DirectExpma(const tag_BarRecord* p, int n, HostLines& out, Scratch& s) {
    const int anM[] = {12, 50};
    for (int j = 0; j < 2; ++j) {
        Closes(p, n, s[0]);
        Exponential(s[0], n, anM[j], out[j]);
        out.Finish(j, true);
    }
}

// MACD(12,26,9): DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG); DEA:EMA(DIF,MID);
// MACD:(DIF-DEA)*2.
void DirectMacd(const tag_BarRecord* p, int n, HostLines& out, Scratch& s) {
    Closes(p, n, s[0]);
    Exponential(s[0], n, 12, s[1]);
    Closes(p, n, s[2]);
    Exponential(s[2], n, 26, s[3]);
    Binary(s[1], s[3], n, out[0], Minus);
    Exponential(out[0], n, 9, out[1]);
    Binary(out[0], out[1], n, s[4], Minus);
    WithNumber(s[4], n, out[2], [](float a) { return a * 2.0f; });
    out.Finish(0, false);
    out.Finish(1, true);
    out.Finish(2, false);
}

// BOLL(20): BOLL:MA(CLOSE,M); UB:BOLL+2*STD(CLOSE,M); LB:BOLL-2*STD(CLOSE,M).
void DirectBoll(const tag_BarRecord* p, int n, HostLines& out, Scratch& s) {
    Closes(p, n, s[0]);
    Average(s[0], n, 20, out[0]);
    Closes(p, n, s[1]);
    Deviation(s[1], n, 20, s[2]);
    WithNumber(s[2], n, s[3], [](float a) { return 2.0f * a; });
    Binary(out[0], s[3], n, out[1], Plus);
    Closes(p, n, s[4]);
    Deviation(s[4], n, 20, s[5]);
    WithNumber(s[5], n, s[6], [](float a) { return 2.0f * a; });
    Binary(out[0], s[6], n, out[2], Minus);
    out.Finish(0, true);
    out.Finish(1, false);
    out.Finish(2, false);
}

// CCI(14): TYP:=(HIGH+LOW+CLOSE)/3; CCI:(TYP-MA(TYP,N))/(0.015*AVEDEV(TYP,N)).
void DirectCci(const tag_BarRecord* p, int n, HostLines& out, Scratch& s) {
    Highs(p, n, s[0]);
    Lows(p, n, s[1]);
    Binary(s[0], s[1], n, s[2], Plus);
    Closes(p, n, s[3]);
    Binary(s[2], s[3], n, s[4], Plus);
    WithNumber(s[4], n, s[5], [](float a) { return a / 3.0f; });  // TYP
    Average(s[5], n, 14, s[6]);
    Binary(s[5], s[6], n, s[7], Minus);
    MeanDeviation(s[5], n, 14, s[8]);
    WithNumber(s[8], n, s[9], [](float a) { return 0.015f * a; });
    Divide(s[7], s[9], n, out[0]);
    out.Finish(0, false);
}

// OBV(30): VA:=IF(CLOSE>REF(CLOSE,1),VOL,-VOL);
// OBV:SUM(IF(CLOSE=REF(CLOSE,1),0,VA),0); MAOBV:MA(OBV,M).
void DirectObv(const tag_BarRecord* p, int n, HostLines& out, Scratch& s) {
    Closes(p, n, s[0]);
    Closes(p, n, s[1]);
    Back(s[1], n, 1, s[2]);
    Binary(s[0], s[2], n, s[3], [](float a, float b) { return b <= a - kEps ? 1.0f : 0.0f; });
    Volumes(p, n, s[4]);
    Volumes(p, n, s[5]);
    WithNumber(s[5], n, s[6], [](float a) { return -1.0f * a; });
    Choose(s[3], s[4], s[6], n, s[7]);  // VA
    Closes(p, n, s[8]);
    Closes(p, n, s[9]);
    Back(s[9], n, 1, s[10]);
    for (int i = 0; i < n; ++i) {
        float d = s[8][i] - s[10][i];
        s[11][i] = -kEps < d && d < kEps ? 1.0f : 0.0f;
    }
    for (int i = 0; i < n; ++i)
        s[12][i] = 0.0f;
    Choose(s[11], s[12], s[7], n, s[13]);
    Total(s[13], n, out[0]);
    Average(out[0], n, 30, out[1]);
    out.Finish(0, true);
    out.Finish(1, true);
}

// KDJ(9,3,3): RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;
// K:SMA(RSV,M1,1); D:SMA(K,M2,1); J:3*K-2*D.
void DirectKdj(const tag_BarRecord* p, int n, HostLines& out, Scratch& s) {
    Closes(p, n, s[0]);
    Lows(p, n, s[1]);
    Lowest(s[1], n, 9, s[2]);
    Binary(s[0], s[2], n, s[3], [](float a, float b) { return a - b; });
    Highs(p, n, s[4]);
    Highest(s[4], n, 9, s[5]);
    Lows(p, n, s[6]);
    Lowest(s[6], n, 9, s[7]);
    Binary(s[5], s[7], n, s[8], [](float a, float b) { return a - b; });
    Divide(s[3], s[8], n, s[9]);
    for (int i = 0; i < n; ++i)
        s[10][i] = FmlIsValid(s[9][i]) ? s[9][i] * 100.0f : Invalid();
    Smooth(s[10], n, 3, 1, out[0]);
    Smooth(out[0], n, 3, 1, out[1]);
    for (int i = 0; i < n; ++i) {
        float k = out[0][i];
        float d = out[1][i];
        out[2][i] = FmlIsValid(k) && FmlIsValid(d) ? 3.0f * k - 2.0f * d : Invalid();
    }
    out.Finish(0, true);
    out.Finish(1, true);
    out.Finish(2, false);
}

// RSI(6,12,24): LC:=REF(CLOSE,1); RSIk:SMA(MAX(CLOSE-LC,0),Nk,1)/
// SMA(ABS(CLOSE-LC),Nk,1)*100.
void DirectRsi(const tag_BarRecord* p, int n, HostLines& out, Scratch& s) {
    Closes(p, n, s[0]);
    Back(s[0], n, 1, s[1]);
    const int anN[] = {6, 12, 24};
    for (int j = 0; j < 3; ++j) {
        Closes(p, n, s[2]);
        Binary(s[2], s[1], n, s[3], [](float a, float b) { return a - b; });
        for (int i = 0; i < n; ++i)
            s[4][i] = Larger(s[3][i], 0.0f);
        Smooth(s[4], n, anN[j], 1, s[5]);
        Closes(p, n, s[6]);
        Binary(s[6], s[1], n, s[7], [](float a, float b) { return a - b; });
        Magnitude(s[7], n, s[8]);
        Smooth(s[8], n, anN[j], 1, s[9]);
        Divide(s[5], s[9], n, s[10]);
        for (int i = 0; i < n; ++i)
            out[j][i] = FmlIsValid(s[10][i]) ? s[10][i] * 100.0f : Invalid();
        out.Finish(j, false);
    }
}

// The true range of every bar: MAX(MAX(H-L, ABS(H-REF(C,1))), ABS(L-REF(C,1)))
// (DMI) or with the differences the other way round (ATR).
void TrueRange(const tag_BarRecord* p, int n, bool bCloseFirst, float* y, Scratch& s) {
    Highs(p, n, s[20]);
    Lows(p, n, s[21]);
    Closes(p, n, s[22]);
    Back(s[22], n, 1, s[23]);
    Closes(p, n, s[22]);
    Back(s[22], n, 1, s[24]);
    for (int i = 0; i < n; ++i) {
        float h = s[20][i];
        float l = s[21][i];
        float a = bCloseFirst ? s[23][i] - h : h - s[23][i];
        float b = bCloseFirst ? s[24][i] - l : l - s[24][i];
        y[i] = Larger(Larger(h - l, std::fabs(a)), std::fabs(b));
    }
}

// ATR(14): MTR:MAX(MAX((HIGH-LOW),ABS(REF(CLOSE,1)-HIGH)),ABS(REF(CLOSE,1)-LOW));
// ATR:MA(MTR,N).
void DirectAtr(const tag_BarRecord* p, int n, HostLines& out, Scratch& s) {
    TrueRange(p, n, true, out[0], s);
    Average(out[0], n, 14, out[1]);
    out.Finish(0, true);
    out.Finish(1, true);
}

// DMI(14,6): MTR, HD, LD, DMP, DMM, PDI, MDI, ADX and ADXR as its text.
void DirectDmi(const tag_BarRecord* p, int n, HostLines& out, Scratch& s) {
    TrueRange(p, n, false, s[0], s);
    Sum(s[0], n, 14, s[1]);  // MTR
    Highs(p, n, s[2]);
    Highs(p, n, s[3]);
    Back(s[3], n, 1, s[4]);
    Binary(s[2], s[4], n, s[5], [](float a, float b) { return a - b; });  // HD
    Lows(p, n, s[6]);
    Back(s[6], n, 1, s[7]);
    Lows(p, n, s[8]);
    Binary(s[7], s[8], n, s[9], [](float a, float b) { return a - b; });  // LD
    for (int i = 0; i < n; ++i) {
        float hd = s[5][i];
        float ld = s[9][i];
        bool bPlus = 0.0f <= hd - kEps && ld <= hd - kEps;
        bool bMinus = 0.0f <= ld - kEps && hd <= ld - kEps;
        s[10][i] = bPlus ? hd : 0.0f;
        s[11][i] = bMinus ? ld : 0.0f;
    }
    Sum(s[10], n, 14, s[12]);  // DMP
    Sum(s[11], n, 14, s[13]);  // DMM
    for (int i = 0; i < n; ++i)
        s[14][i] = s[12][i] * 100.0f;
    Divide(s[14], s[1], n, out[0]);  // PDI
    for (int i = 0; i < n; ++i)
        s[15][i] = s[13][i] * 100.0f;
    Divide(s[15], s[1], n, out[1]);  // MDI
    Binary(out[1], out[0], n, s[16], [](float a, float b) { return a - b; });
    Magnitude(s[16], n, s[17]);
    Binary(out[1], out[0], n, s[18], [](float a, float b) { return a + b; });
    Divide(s[17], s[18], n, s[19]);
    Binary(s[19], s[19], n, s[25], [](float a, float) { return a * 100.0f; });
    Average(s[25], n, 6, out[2]);  // ADX
    Back(out[2], n, 6, s[26]);
    Binary(out[2], s[26], n, s[27], [](float a, float b) { return a + b; });
    Binary(s[27], s[27], n, out[3], [](float a, float) { return a / 2.0f; });  // ADXR
    for (int j = 0; j < 4; ++j)
        out.Finish(j, j == 2);
}

// WR(10,6): WRk:100*(HHV(HIGH,Nk)-CLOSE)/(HHV(HIGH,Nk)-LLV(LOW,Nk)).
void DirectWr(const tag_BarRecord* p, int n, HostLines& out, Scratch& s) {
    const int anN[] = {10, 6};
    for (int j = 0; j < 2; ++j) {
        Highs(p, n, s[0]);
        Highest(s[0], n, anN[j], s[1]);
        Closes(p, n, s[2]);
        Binary(s[1], s[2], n, s[3], [](float a, float b) { return 100.0f * (a - b); });
        Highs(p, n, s[4]);
        Highest(s[4], n, anN[j], s[5]);
        Lows(p, n, s[6]);
        Lowest(s[6], n, anN[j], s[7]);
        Binary(s[5], s[7], n, s[8], [](float a, float b) { return a - b; });
        Divide(s[3], s[8], n, out[j]);
        out.Finish(j, false);
    }
}

template <int w, bool bHigh>
void DirectExtreme(const tag_BarRecord* p, int n, HostLines& out, Scratch& s) {
    if (bHigh) {
        Highs(p, n, s[0]);
        Highest(s[0], n, w, out[0]);
    } else {
        Lows(p, n, s[0]);
        Lowest(s[0], n, w, out[0]);
    }
    out.Finish(0, true);
}

// HHV(X, w) through a monotonic queue of candidate bars over a plain
// array, the tolerant comparison of the statement deciding what leaves.
void QueueHighest(const float* x, int n, int w, float* y) {
    static std::vector<int32_t> s_queue;
    s_queue.resize(static_cast<size_t>(n));
    int32_t* q = s_queue.data();
    int nHead = 0;
    int nTail = 0;
    for (int i = 0; i < n; ++i) {
        while (nTail > nHead && !(x[q[nTail - 1]] >= x[i] + kEps))
            --nTail;
        q[nTail++] = i;
        if (q[nHead] <= i - w) ++nHead;
        y[i] = x[q[nHead]];
    }
}

template <int w>
void QueueExtreme(const tag_BarRecord* p, int n, HostLines& out, Scratch& s) {
    Highs(p, n, s[0]);
    QueueHighest(s[0], n, w, out[0]);
    out.Finish(0, true);
}

template <int w>
void DirectSum(const tag_BarRecord* p, int n, HostLines& out, Scratch& s) {
    Closes(p, n, s[0]);
    Sum(s[0], n, w, out[0]);
    out.Finish(0, true);
}

template <int w>
void DirectRef(const tag_BarRecord* p, int n, HostLines& out, Scratch& s) {
    Closes(p, n, s[0]);
    Back(s[0], n, w, out[0]);
    out.Finish(0, true);
}

// COUNT(CLOSE>OPEN,20): a window of 20 bars sliding over the condition.
void DirectCount(const tag_BarRecord* p, int n, HostLines& out, Scratch& s) {
    Closes(p, n, s[0]);
    Opens(p, n, s[1]);
    Binary(s[0], s[1], n, s[2], [](float c, float o) { return o <= c - kEps ? 1.0f : 0.0f; });
    int nOnes = 0;
    for (int i = 0; i < n; ++i) {
        nOnes += std::fabs(s[2][i] - 1.0f) < kEps ? 1 : 0;
        if (i >= 20) nOnes -= std::fabs(s[2][i - 20] - 1.0f) < kEps ? 1 : 0;
        out[0][i] = static_cast<float>(nOnes);
    }
    out.Finish(0, true);
}

// The natives' lines carry the marker in their planes and trailer.
// SAR(4, 2, 2, 20): the lowest low of bars 0 to 3, then the stop and reverse.
void DirectSar(const tag_BarRecord* p, int n, HostLines& out, Scratch&) {
    float* y = out[0];
    const int nN = 4;
    const float a0 = 0.02f, fStep = 0.02f, fLimit = 0.2f;
    FmlFillInvalid(y, nN - 1);
    float fLow = p[0].fLow;
    for (int k = 1; k < nN; ++k) {
        if (p[k].fLow + kEps <= fLow) fLow = p[k].fLow;
    }
    y[nN - 1] = fLow;
    bool bRising = true;
    float a = a0, e = p[0].fHigh;
    for (int i = nN; i < n; ++i) {
        float s = y[i - 1], h = p[i].fHigh, l = p[i].fLow;
        float hp = p[i - 1].fHigh, lp = p[i - 1].fLow;
        float fNew;
        if (bRising && s >= l + kEps) {
            a = a0;
            fNew = Larger(Larger(h, hp), e + a0 * (l - e));
            e = l;
            bRising = false;
        } else if (bRising) {
            if (h - kEps >= e) {
                a = a + fStep < fLimit ? a + fStep : fLimit;
                e = h;
            }
            fNew = Smaller(Smaller(l, lp), s + a * (e - s));
        } else if (h - kEps >= s) {
            a = a0;
            fNew = Smaller(Smaller(l, lp), s + a0 * (h - e));
            e = h;
            bRising = true;
        } else {
            if (e >= l + kEps) {
                a = a + fStep < fLimit ? a + fStep : fLimit;
                e = l;
            }
            fNew = Larger(Larger(h, hp), s + a * (e - s));
        }
        y[i] = fNew;
    }
    out.Finish(0, false);
}

// NVI(72) and PVI(72): the index, and its copy smoothed over 72 bars.
template <bool bFalling>
void DirectVolumeIndex(const tag_BarRecord* p, int n, HostLines& out, Scratch&) {
    float* y = out[0];
    float v = 100.0f;
    y[0] = v;
    for (int i = 1; i < n; ++i) {
        bool bMoved = bFalling ? p[i - 1].fVolume >= p[i].fVolume + kEps
                               : p[i].fVolume - kEps >= p[i - 1].fVolume;
        float c = p[i - 1].fClose;
        if (bMoved && !(c < kEps && c > -kEps)) v = v * (p[i].fClose / c);
        y[i] = v;
    }
    float* z = out[1];
    std::memcpy(z, y, static_cast<size_t>(n) * sizeof(float));
    for (int j = 1; j < n; ++j)
        z[j] = (z[j - 1] * 71.0f + z[j]) / 72.0f;
    out.Finish(0, false);
    out.Finish(1, false);
}

// ---- Cases ------------------------------------------------------------------

struct Param {
    const char* pszName;
    float fValue;
};

struct Case {
    const char* pszCode;
    const char* pszText;  // null: a native
    std::vector<Param> params;
    int nLines;
    DirectFn pfnDirect;
    DirectFn pfnQueue = nullptr;  // a further reference, "_RefQueue"
    bool bOffGrid = false;        // over OffGridHostBars
};

const std::vector<HostBarRecord>& BarsOf(const Case& c) {
    return c.bOffGrid ? benchbars::OffGridHostBars() : HostBars();
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> s_cases = {
        {"MA",
         "MA1:MA(CLOSE,M1);\r\nMA2:MA(CLOSE,M2);\r\nMA3:MA(CLOSE,M3);\r\nMA4:MA(CLOSE,M4);\r\n"
         "MA5:MA(CLOSE,M5);\r\nMA6:MA(CLOSE,M6);\r\nMA7:MA(CLOSE,M7);",
         {{"M1", 5}, {"M2", 10}, {"M3", 20}, {"M4", 60}, {"M5", 0}, {"M6", 0}, {"M7", 0}},
         7,
         DirectMa},
        {"EXPMA",
         "EXP1:EMA(CLOSE,M1);\r\nEXP2:EMA(CLOSE,M2);",
         {{"M1", 12}, {"M2", 50}},
         2,
         DirectExpma},
        {"MACD",
         "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\r\nDEA:EMA(DIF,MID);\r\n"
         "MACD:(DIF-DEA)*2,COLORSTICK;",
         {{"SHORT", 12}, {"LONG", 26}, {"MID", 9}},
         3,
         DirectMacd},
        {"KDJ",
         "RSV:=(CLOSE-LLV(LOW,N))/(HHV(HIGH,N)-LLV(LOW,N))*100;\r\nK:SMA(RSV,M1,1);\r\n"
         "D:SMA(K,M2,1);\r\nJ:3*K-2*D;",
         {{"N", 9}, {"M1", 3}, {"M2", 3}},
         3,
         DirectKdj},
        {"RSI",
         "LC:=REF(CLOSE,1);\r\nRSI1:SMA(MAX(CLOSE-LC,0),N1,1)/SMA(ABS(CLOSE-LC),N1,1)*100;\r\n"
         "RSI2:SMA(MAX(CLOSE-LC,0),N2,1)/SMA(ABS(CLOSE-LC),N2,1)*100;\r\n"
         "RSI3:SMA(MAX(CLOSE-LC,0),N3,1)/SMA(ABS(CLOSE-LC),N3,1)*100;",
         {{"N1", 6}, {"N2", 12}, {"N3", 24}},
         3,
         DirectRsi},
        {"DMI",
         "MTR:=SUM(MAX(MAX(HIGH-LOW,ABS(HIGH-REF(CLOSE,1))),ABS(LOW-REF(CLOSE,1))),N);\r\n"
         "HD:=HIGH-REF(HIGH,1);\r\nLD:=REF(LOW,1)-LOW;\r\nDMP:=SUM(IF(HD>0&&HD>LD,HD,0),N);\r\n"
         "DMM:=SUM(IF(LD>0&&LD>HD,LD,0),N);\r\nPDI:DMP*100/MTR;\r\nMDI:DMM*100/MTR;\r\n"
         "ADX:MA(ABS(MDI-PDI)/(MDI+PDI)*100,M);\r\nADXR:(ADX+REF(ADX,M))/2;",
         {{"N", 14}, {"M", 6}},
         4,
         DirectDmi},
        {"ATR",
         "MTR:MAX(MAX((HIGH-LOW),ABS(REF(CLOSE,1)-HIGH)),ABS(REF(CLOSE,1)-LOW));\r\n"
         "ATR:MA(MTR,N);",
         {{"N", 14}},
         2,
         DirectAtr},
        {"WR",
         "WR1:100*(HHV(HIGH,N)-CLOSE)/(HHV(HIGH,N)-LLV(LOW,N));\r\n"
         "WR2:100*(HHV(HIGH,N1)-CLOSE)/(HHV(HIGH,N1)-LLV(LOW,N1));",
         {{"N", 10}, {"N1", 6}},
         2,
         DirectWr},
        {"BOLL",
         "BOLL:MA(CLOSE,M);\r\nUB:BOLL+2*STD(CLOSE,M);\r\nLB:BOLL-2*STD(CLOSE,M);",
         {{"M", 20}},
         3,
         DirectBoll},
        {"CCI",
         "TYP:=(HIGH+LOW+CLOSE)/3;\r\nCCI:(TYP-MA(TYP,N))/(0.015*AVEDEV(TYP,N));",
         {{"N", 14}},
         1,
         DirectCci},
        {"OBV",
         "VA:=IF(CLOSE>REF(CLOSE,1),VOL,-VOL);\r\nOBV:SUM(IF(CLOSE=REF(CLOSE,1),0,VA),0);\r\n"
         "MAOBV:MA(OBV,M);",
         {{"M", 30}},
         2,
         DirectObv},
        {"HHV9", "X:HHV(HIGH,9);", {}, 1, DirectExtreme<9, true>},
        {"HHV250", "X:HHV(HIGH,250);", {}, 1, DirectExtreme<250, true>, QueueExtreme<250>},
        {"HHV250OffGrid",
         "X:HHV(HIGH,250);",
         {},
         1,
         DirectExtreme<250, true>,
         QueueExtreme<250>,
         true},
        {"LLV9", "X:LLV(LOW,9);", {}, 1, DirectExtreme<9, false>},
        {"LLV250", "X:LLV(LOW,250);", {}, 1, DirectExtreme<250, false>},
        {"SUM9", "X:SUM(CLOSE,9);", {}, 1, DirectSum<9>},
        {"SUM250", "X:SUM(CLOSE,250);", {}, 1, DirectSum<250>},
        {"REF9", "X:REF(CLOSE,9);", {}, 1, DirectRef<9>},
        {"REF250", "X:REF(CLOSE,250);", {}, 1, DirectRef<250>},
        {"CNT", "X:COUNT(CLOSE>OPEN,20);", {}, 1, DirectCount},
        {"SAR", nullptr, {{"N", 4}, {"S", 2}, {"A", 2}, {"M", 20}}, 1, DirectSar},
        {"NVI", nullptr, {{"N", 72}}, 2, DirectVolumeIndex<true>},
        {"PVI", nullptr, {{"N", 72}}, 2, DirectVolumeIndex<false>},
    };
    return s_cases;
}

// The formula records of the cases, group 0 in case order.
struct Records {
    std::vector<tag_INDEXINFO> records;
    std::vector<tag_INDEXINFO*> group;

    Records() : records(Cases().size()) {
        for (size_t n = 0; n < Cases().size(); ++n) {
            const Case& c = Cases()[n];
            tag_INDEXINFO& record = records[n];
            std::strncpy(record.acCode, c.pszCode, sizeof(record.acCode) - 1);
            record.nIndexNo = static_cast<int16_t>(n);
            record.lpszDefTxt = const_cast<char*>(c.pszText);
            // As the built-in records: MA and EXPMA are library functions' names too.
            record.nDelStatus = kFmlFlagNameMayBeFunc;
            record.nParaNum = static_cast<uint8_t>(c.params.size());
            if (c.pszText == nullptr) record.nLineNum = static_cast<uint8_t>(c.nLines);
            for (size_t k = 0; k < c.params.size(); ++k) {
                tag_ParaInfo& para = record.aPara[k];
                std::strncpy(para.acParaName, c.params[k].pszName, kFmlNameBytes - 1);
                para.nMin = 0;
                para.nMax = 1000;
                para.nDefault = c.params[k].fValue;
                for (float& f : para.afValue)
                    f = c.params[k].fValue;
            }
            group.push_back(&record);
        }
    }
    // Other benchmarks install their own groups.
    void Install() { FmlSetFormulaGroup(0, group.data(), static_cast<int>(group.size())); }
};

Records& TheRecords() {
    static Records s_records;
    return s_records;
}

// The engine's lines of case n over the first nBars bars, and the bar
// records it converted them to.
struct EngineRun {
    std::unique_ptr<CIndexCalc> pCalc = std::make_unique<CIndexCalc>(1);
    float* apOutputs[kFmlMaxLines] = {};
    int nLines = 0;

    EngineRun(int n, int nBars) : nLines(Cases()[n].nLines) {
        TheRecords().Install();
        pCalc->SetData("600000", 1, 4, BarsOf(Cases()[n]).data(), nBars, 0);
        for (int j = 0; j < nLines; ++j)
            apOutputs[j] = pCalc->AllocResult(nBars);
    }
    ~EngineRun() {
        for (int j = 0; j < nLines; ++j)
            pCalc->FreeResult(apOutputs[j]);
    }
    const tag_BarRecord* Bars() const {
        return static_cast<const tag_BarRecord*>(pCalc->GetDataBuffer());
    }
};

// Empty when the engine and a direct loop agree on the first kCheckBars
// bars, else where they part.
std::string Agree(EngineRun& run, DirectFn pfnDirect) {
    HostLines lines(run.nLines, kCheckBars);
    Scratch scratch;
    pfnDirect(run.Bars(), kCheckBars, lines, scratch);
    for (int j = 0; j < run.nLines; ++j) {
        for (int i = 0; i < kCheckBars; ++i) {
            float a = run.apOutputs[j][i];
            float b = lines[j][i];
            bool bSame = FmlIsValid(a) ? std::memcmp(&a, &b, sizeof(a)) == 0 : !FmlIsValid(b);
            if (!bSame) {
                return "line " + std::to_string(j) + " bar " + std::to_string(i) + ": " +
                       std::to_string(a) + " against " + std::to_string(b);
            }
        }
    }
    return "";
}

// Empty when the engine and the case's direct loops agree on the first
// kCheckBars bars, else where they part.
std::string Check(int n) {
    const Case& c = Cases()[n];
    for (int k = 0; k < kFmlBuiltinCount && c.pszText != nullptr; ++k) {
        const tag_FmlBuiltinFormula* pEntry = FmlGetBuiltinFormula(k);
        if (std::strcmp(pEntry->pszCode, c.pszCode) == 0 && pEntry->pszText != nullptr &&
            std::strcmp(pEntry->pszText, c.pszText) != 0) {
            return "not the built-in text";
        }
    }
    EngineRun run(n, kCheckBars);
    if (run.pCalc->CalcByIndex(0, n, run.apOutputs, 0) != 0) return "the formula did not run";
    std::string strDiffers = Agree(run, c.pfnDirect);
    if (strDiffers.empty() && c.pfnQueue != nullptr) strDiffers = Agree(run, c.pfnQueue);
    return strDiffers;
}

void RunOurs(benchmark::State& state, int n) {
    std::string strDiffers = Check(n);
    if (!strDiffers.empty()) {
        state.SkipWithError(strDiffers.c_str());
        return;
    }
    EngineRun run(n, kBars);
    run.pCalc->CalcByIndex(0, n, run.apOutputs, 0);  // takes the buffers it keeps
    for (auto _ : state) {
        run.pCalc->CalcByIndex(0, n, run.apOutputs, 0);
        benchmark::DoNotOptimize(run.apOutputs[0][kBars - 1]);
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}

void RunDirect(benchmark::State& state, int n, DirectFn pfnDirect) {
    EngineRun run(n, kBars);  // for the engine's bar records
    HostLines lines(run.nLines, kBars);
    Scratch scratch;
    pfnDirect(run.Bars(), kBars, lines, scratch);  // allocates its scratch
    for (auto _ : state) {
        pfnDirect(run.Bars(), kBars, lines, scratch);
        benchmark::DoNotOptimize(lines[0][kBars - 1]);
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}

// Registers "BM_<code>_Ours" and "BM_<code>_Ref" for every case, and
// "BM_<code>_RefQueue" for a case with a queue loop.
int RegisterCases() {
    for (size_t n = 0; n < Cases().size(); ++n) {
        int nCase = static_cast<int>(n);
        std::string strName = std::string("BM_") + Cases()[n].pszCode;
        benchmark::RegisterBenchmark((strName + "_Ours").c_str(), [nCase](benchmark::State& state) {
            RunOurs(state, nCase);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((strName + "_Ref").c_str(), [nCase](benchmark::State& state) {
            RunDirect(state, nCase, Cases()[nCase].pfnDirect);
        })->Unit(benchmark::kMillisecond);
        if (Cases()[n].pfnQueue == nullptr) continue;
        benchmark::RegisterBenchmark((strName + "_RefQueue").c_str(), [nCase](
                                                                          benchmark::State& state) {
            RunDirect(state, nCase, Cases()[nCase].pfnQueue);
        })->Unit(benchmark::kMillisecond);
    }
    return 0;
}

const int g_nRegistered = RegisterCases();

}  // namespace
