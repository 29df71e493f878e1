// The statistics of the formula library over one million day bars through a
// calculation object, as a chart runs them (the BOLL and CCI built-in texts,
// and STD, STDP, VARP, AVEDEV, FORCAST and SLOPE with N = 20), each against
// a direct loop that computes the same statements in the same order from
// the same bar records: "Ref" into plain value arrays, "RefSeries" into
// buffers of the host's layout. Before timing, each case checks on the
// first 10,000 bars that it gives the values of its direct loop.
//
// Text interning: VAR2STR(C,2) over 10,000 and 100,000 bars, run again and
// again, against GLib's GHashTable interning the same texts; the counter
// pool_bytes_per_run is the growth of the text pool per run.
#include <benchmark/benchmark.h>
#include <glib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "formula/FormulaGroups.h"
#include "formula/FormulaTypes.h"
#include "formula/IndexCalc.h"
#include "formula/TextPool.h"

namespace {

constexpr int kBars = 1000000;
constexpr int kCheckBars = 10000;
constexpr int kN = 20;
constexpr int kCciN = 14;
constexpr size_t kTextBytes = 251;

const char* const kBollText =
    "BOLL:MA(CLOSE,M);\r\nUB:BOLL+2*STD(CLOSE,M);\r\nLB:BOLL-2*STD(CLOSE,M);";
const char* const kCciText =
    "TYP:=(HIGH+LOW+CLOSE)/3;\r\nCCI:(TYP-MA(TYP,N))/(0.015*AVEDEV(TYP,N));";

// Day bars of a random walk on a one-cent grid.
std::vector<HostBarRecord> MakeHostBars(int n) {
    std::mt19937 rng(31);
    std::uniform_int_distribution<int> step(-30, 30);
    std::uniform_int_distribution<int> spread(0, 40);
    std::vector<HostBarRecord> host;
    int nCents = 2000;
    for (int i = 0; i < n; ++i) {
        nCents += step(rng);
        if (nCents < 100) nCents = 100 + spread(rng);
        HostBarRecord bar = {};
        bar.nDate = 19900101 + (i / 336) * 10000 + (i / 28 % 12) * 100 + i % 28;
        bar.fClose = static_cast<float>(nCents) / 100.0f;
        bar.fOpen = bar.fClose;
        bar.fHigh = static_cast<float>(nCents + spread(rng)) / 100.0f;
        bar.fLow = static_cast<float>(nCents - spread(rng) / 2) / 100.0f;
        bar.fVolume = 1000;
        host.push_back(bar);
    }
    return host;
}

const std::vector<HostBarRecord>& HostBars() {
    static const std::vector<HostBarRecord> s_bars = MakeHostBars(kBars);
    return s_bars;
}

// One formula of group 0 with the parameters M and N.
class Formula {
public:
    explicit Formula(const std::string& strText) : m_strText(strText) {
        std::strcpy(m_record.acCode, "BENCH");
        m_record.lpszDefTxt = m_strText.data();
        const char* apszNames[2] = {"M", "N"};
        const float afValues[2] = {kN, kCciN};
        m_record.nParaNum = 2;
        for (int k = 0; k < 2; ++k) {
            std::strcpy(m_record.aPara[k].acParaName, apszNames[k]);
            m_record.aPara[k].nMin = 1;
            m_record.aPara[k].nMax = 1000;
            m_record.aPara[k].nDefault = afValues[k];
            for (float& f : m_record.aPara[k].afValue)
                f = afValues[k];
        }
        m_pGroup = &m_record;
    }
    ~Formula() { FmlSetFormulaGroup(0, nullptr, 0); }
    Formula(const Formula&) = delete;
    Formula& operator=(const Formula&) = delete;

    // Installs the formula as group 0 (other benchmarks install their own).
    void Install() { FmlSetFormulaGroup(0, &m_pGroup, 1); }

private:
    std::string m_strText;
    tag_INDEXINFO m_record = {};
    tag_INDEXINFO* m_pGroup = nullptr;
};

// Runs a formula over the first n host bars into nLines host buffers.
class OurRun {
public:
    OurRun(const std::string& strText, int nBars, int nLines)
        : m_formula(strText), m_nLines(nLines) {
        m_formula.Install();
        m_pCalc->SetData("600000", 1, 4, HostBars().data(), nBars, 0);
        for (int i = 0; i < nLines; ++i)
            m_apOutputs[i] = m_pCalc->AllocResult(nBars);
    }
    ~OurRun() {
        for (int i = 0; i < m_nLines; ++i)
            m_pCalc->FreeResult(m_apOutputs[i]);
    }
    OurRun(const OurRun&) = delete;
    OurRun& operator=(const OurRun&) = delete;

    bool Run() { return m_pCalc->CalcByIndex(0, 0, m_apOutputs, 0) == 0; }
    const float* Line(int i) const { return m_apOutputs[i]; }
    const tag_BarRecord* Bars() const {
        return static_cast<const tag_BarRecord*>(m_pCalc->GetDataBuffer());
    }

private:
    Formula m_formula;
    std::unique_ptr<CIndexCalc> m_pCalc = std::make_unique<CIndexCalc>(1);
    int m_nLines;
    float* m_apOutputs[kFmlMaxLines] = {};
};

// The direct loops: bar records in, value lines out (n bars each).
using Lines = std::vector<std::vector<float>>;
using Direct = std::function<void(const tag_BarRecord*, int, Lines&)>;

float Marker() {
    return FmlInvalidValue();
}

void MarkBefore(float* y, int nFrom) {
    for (int i = 0; i < nFrom; ++i)
        y[i] = Marker();
}

// MA: the window summed newest first.
void Average(const float* x, int n, int w, float* y) {
    MarkBefore(y, w - 1);
    for (int i = w - 1; i < n; ++i) {
        float fSum = 0.0f;
        for (int k = 0; k < w; ++k)
            fSum += x[i - k];
        y[i] = fSum / static_cast<float>(w);
    }
}

// STD: (S2 n - S1^2) / (n (n - 1)) of each window, oldest first, then the root.
void SampleDeviation(const float* x, int n, int w, float* y) {
    MarkBefore(y, w - 1);
    float fW = static_cast<float>(w);
    float fDivisor = fW * (fW - 1.0f);
    for (int i = w - 1; i < n; ++i) {
        float fS1 = 0.0f;
        float fS2 = 0.0f;
        for (int k = i - w + 1; k <= i; ++k) {
            fS1 += x[k];
            fS2 += x[k] * x[k];
        }
        y[i] = std::sqrt((fS2 * fW - fS1 * fS1) / fDivisor);
    }
}

// VARP from running sums; STDP takes the roots.
void PopulationVariance(const float* x, int n, int w, bool bRoot, float* y) {
    MarkBefore(y, w - 1);
    float fW = static_cast<float>(w);
    float fDivisor = fW * fW;
    float fS1 = 0.0f;
    float fS2 = 0.0f;
    for (int k = 0; k < w; ++k) {
        fS1 += x[k];
        fS2 += x[k] * x[k];
    }
    y[w - 1] = (fS2 * fW - fS1 * fS1) / fDivisor;
    for (int i = w; i < n; ++i) {
        float fOld = x[i - w];
        fS1 = fS1 + x[i] - fOld;
        fS2 = fS2 + x[i] * x[i] - fOld * fOld;
        y[i] = (fS2 * fW - fS1 * fS1) / fDivisor;
    }
    if (!bRoot) return;
    for (int i = w - 1; i < n; ++i)
        y[i] = std::sqrt(y[i]);
}

// AVEDEV: a running mean, the deviations summed again at every bar.
void MeanDeviation(const float* x, int n, int w, float* y) {
    MarkBefore(y, w - 1);
    float fW = static_cast<float>(w);
    float m = 0.0f;
    for (int k = 0; k < w; ++k)
        m += x[k] / fW;
    for (int i = w - 1; i < n; ++i) {
        if (i > w - 1) m = m + (x[i] - x[i - w]) / fW;
        float fSum = 0.0f;
        for (int k = i - w + 1; k <= i; ++k)
            fSum += std::fabs(x[k] - m);
        y[i] = fSum / fW;
    }
}

// FORCAST (abscissae 0 ... n - 1) and SLOPE (1 ... n).
void Regression(const float* x, int n, int w, bool bSlope, float* y) {
    MarkBefore(y, w - 1);
    int k0 = bSlope ? 1 : 0;
    float fK1 = 0.0f;
    float fK2 = 0.0f;
    for (int k = k0; k < k0 + w; ++k) {
        fK1 += static_cast<float>(k);
        fK2 += static_cast<float>(k * k);
    }
    float fW = static_cast<float>(w);
    float fMk = fK1 / fW;
    float fSxx = fK2 - fMk * fMk * fW;
    for (int i = w - 1; i < n; ++i) {
        float fSy = 0.0f;
        float fSxy = 0.0f;
        const float* pfWindow = x + (i - w + 1);
        for (int j = 0; j < w; ++j) {
            fSy += pfWindow[j];
            fSxy += static_cast<float>(k0 + j) * pfWindow[j];
        }
        float fMy = fSy / fW;
        float fSlope = (fSxy - fMk * fMy * fW) / fSxx;
        y[i] = bSlope ? fSlope : fSlope * fMk + fMy;
    }
}

// An operator over two lines: the marker where either value is.
template <typename Fn>
void Operate(const float* a, const float* b, int n, float* y, Fn fn) {
    for (int i = 0; i < n; ++i) {
        bool bValid = FmlIsValid(a[i]) && FmlIsValid(b[i]);
        y[i] = bValid ? fn(a[i], b[i]) : Marker();
    }
}

// Scratch lines of the direct loops, allocated once.
std::vector<float>& Scratch(int k) {
    static std::vector<std::vector<float>> s_scratch(4, std::vector<float>(kBars));
    return s_scratch[k];
}

void Closes(const tag_BarRecord* pBars, int n, float* y) {
    for (int i = 0; i < n; ++i)
        y[i] = pBars[i].fClose;
}

void DirectBoll(const tag_BarRecord* pBars, int n, Lines& lines) {
    float* c = Scratch(0).data();
    float* std1 = Scratch(1).data();
    float* std2 = Scratch(2).data();
    Closes(pBars, n, c);
    float* boll = lines[0].data();
    Average(c, n, kN, boll);
    SampleDeviation(c, n, kN, std1);
    Operate(boll, std1, n, lines[1].data(), [](float m, float d) { return m + 2.0f * d; });
    SampleDeviation(c, n, kN, std2);
    Operate(boll, std2, n, lines[2].data(), [](float m, float d) { return m - 2.0f * d; });
}

void DirectCci(const tag_BarRecord* pBars, int n, Lines& lines) {
    float* typ = Scratch(0).data();
    float* ma = Scratch(1).data();
    float* dev = Scratch(2).data();
    for (int i = 0; i < n; ++i)
        typ[i] = (pBars[i].fHigh + pBars[i].fLow + pBars[i].fClose) / 3.0f;
    Average(typ, n, kCciN, ma);
    MeanDeviation(typ, n, kCciN, dev);
    const float fScale = 0.015f;
    float* cci = lines[0].data();
    for (int i = 0; i < n; ++i) {
        bool bValid = FmlIsValid(ma[i]) && FmlIsValid(dev[i]);
        cci[i] = bValid ? (typ[i] - ma[i]) / (fScale * dev[i]) : Marker();
    }
}

template <void (*Stat)(const float*, int, float*)>
void DirectStat(const tag_BarRecord* pBars, int n, Lines& lines) {
    float* c = Scratch(0).data();
    Closes(pBars, n, c);
    Stat(c, n, lines[0].data());
}

void Std20(const float* x, int n, float* y) {
    SampleDeviation(x, n, kN, y);
}
void StdP20(const float* x, int n, float* y) {
    PopulationVariance(x, n, kN, true, y);
}
void VarP20(const float* x, int n, float* y) {
    PopulationVariance(x, n, kN, false, y);
}
void AveDev20(const float* x, int n, float* y) {
    MeanDeviation(x, n, kN, y);
}
void Forcast20(const float* x, int n, float* y) {
    Regression(x, n, kN, false, y);
}
void Slope20(const float* x, int n, float* y) {
    Regression(x, n, kN, true, y);
}

struct Case {
    std::string strText;
    int nLines;
    Direct direct;
};

// False, with the first difference, when the formula's values over the
// first kCheckBars bars are not its direct loop's, bit for bit.
bool SameAsDirect(const Case& c, std::string* pstrWhy) {
    OurRun ours(c.strText, kCheckBars, c.nLines);
    if (!ours.Run()) {
        *pstrWhy = "the formula did not run";
        return false;
    }
    Lines lines(c.nLines, std::vector<float>(kCheckBars));
    c.direct(ours.Bars(), kCheckBars, lines);
    for (int j = 0; j < c.nLines; ++j) {
        for (int i = 0; i < kCheckBars; ++i) {
            if (std::memcmp(&lines[j][i], ours.Line(j) + i, sizeof(float)) == 0) continue;
            char acWhy[128];
            std::snprintf(acWhy, sizeof(acWhy), "line %d bar %d: %.9g, the direct loop %.9g", j, i,
                          static_cast<double>(ours.Line(j)[i]), static_cast<double>(lines[j][i]));
            *pstrWhy = acWhy;
            return false;
        }
    }
    return true;
}

void RunOurs(benchmark::State& state, const Case& c) {
    std::string strWhy;
    if (!SameAsDirect(c, &strWhy)) {
        state.SkipWithError(strWhy.c_str());
        return;
    }
    OurRun ours(c.strText, kBars, c.nLines);
    if (!ours.Run()) {
        state.SkipWithError("the formula did not run");
        return;
    }
    for (auto _ : state) {
        ours.Run();
        benchmark::DoNotOptimize(ours.Line(0)[kBars - 1]);
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}

// The direct loop into value lines, or into the host's layout (the marker
// in the drawing planes, then drawing kind and plane count).
void RunDirect(benchmark::State& state, const Case& c, bool bSeries) {
    CIndexCalc calc(1);
    calc.SetData("600000", 1, 4, HostBars().data(), kBars, 0);
    const auto* pBars = static_cast<const tag_BarRecord*>(calc.GetDataBuffer());
    Lines lines(c.nLines, std::vector<float>(bSeries ? FmlSeriesFloats(kBars) : kBars));
    for (auto _ : state) {
        c.direct(pBars, kBars, lines);
        if (bSeries) {
            for (std::vector<float>& line : lines) {
                FmlFillInvalid(line.data() + kBars, 5 * static_cast<size_t>(kBars));
                line[6 * kBars] = 0.0f;
                line[6 * kBars + 1] = 1.0f;
            }
        }
        benchmark::DoNotOptimize(lines[0][kBars - 1]);
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}

const Case& BollCase() {
    static const Case s_case{kBollText, 3, DirectBoll};
    return s_case;
}
const Case& CciCase() {
    static const Case s_case{kCciText, 1, DirectCci};
    return s_case;
}

#define QIM_LIBRARY_CASE(Name, CaseExpr)                        \
    void BM_##Name##_Ours(benchmark::State& state) {            \
        RunOurs(state, CaseExpr);                               \
    }                                                           \
    BENCHMARK(BM_##Name##_Ours)->Unit(benchmark::kMillisecond); \
    void BM_##Name##_Ref(benchmark::State& state) {             \
        RunDirect(state, CaseExpr, false);                      \
    }                                                           \
    BENCHMARK(BM_##Name##_Ref)->Unit(benchmark::kMillisecond);  \
    void BM_##Name##_RefSeries(benchmark::State& state) {       \
        RunDirect(state, CaseExpr, true);                       \
    }                                                           \
    BENCHMARK(BM_##Name##_RefSeries)->Unit(benchmark::kMillisecond)

const Case& StatCase(const char* pszText, Direct direct) {
    static std::vector<std::unique_ptr<Case>> s_cases;
    for (const std::unique_ptr<Case>& p : s_cases) {
        if (p->strText == pszText) return *p;
    }
    s_cases.push_back(std::make_unique<Case>(Case{pszText, 1, std::move(direct)}));
    return *s_cases.back();
}

QIM_LIBRARY_CASE(Boll, BollCase());
QIM_LIBRARY_CASE(Cci, CciCase());
QIM_LIBRARY_CASE(Std20, StatCase("X:STD(CLOSE,20);", DirectStat<Std20>));
QIM_LIBRARY_CASE(StdP20, StatCase("X:STDP(CLOSE,20);", DirectStat<StdP20>));
QIM_LIBRARY_CASE(VarP20, StatCase("X:VARP(CLOSE,20);", DirectStat<VarP20>));
QIM_LIBRARY_CASE(AveDev20, StatCase("X:AVEDEV(CLOSE,20);", DirectStat<AveDev20>));
QIM_LIBRARY_CASE(Forcast20, StatCase("X:FORCAST(CLOSE,20);", DirectStat<Forcast20>));
QIM_LIBRARY_CASE(Slope20, StatCase("X:SLOPE(CLOSE,20);", DirectStat<Slope20>));

// Interning: VAR2STR(C,2) through a calculation object, the pool kept from
// run to run as the engine keeps it.
void BM_Intern_Ours(benchmark::State& state) {
    int nBars = static_cast<int>(state.range(0));
    FmlTextPool().Destroy();
    OurRun ours("X:VAR2STR(CLOSE,2);", nBars, 1);
    if (!ours.Run()) {
        state.SkipWithError("the formula did not run");
        return;
    }
    int64_t nBefore = static_cast<int64_t>(FmlTextPool().GetCount()) * kTextBytes;
    for (auto _ : state) {
        ours.Run();
        benchmark::DoNotOptimize(ours.Line(0)[nBars - 1]);
    }
    int64_t nAfter = static_cast<int64_t>(FmlTextPool().GetCount()) * kTextBytes;
    state.counters["pool_bytes_per_run"] =
        static_cast<double>(nAfter - nBefore) / static_cast<double>(state.iterations());
    state.counters["texts"] = FmlTextPool().GetCount();
    state.SetItemsProcessed(state.iterations() * nBars);
    FmlTextPool().Destroy();
}
BENCHMARK(BM_Intern_Ours)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same texts into a GHashTable kept from run to run: each close
// formatted with "%.2f", looked up, entered with the next number when new,
// and its number stored per bar.
void BM_Intern_Ref(benchmark::State& state) {
    int nBars = static_cast<int>(state.range(0));
    CIndexCalc calc(1);
    calc.SetData("600000", 1, 4, HostBars().data(), nBars, 0);
    const auto* pBars = static_cast<const tag_BarRecord*>(calc.GetDataBuffer());
    GHashTable* pTable = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, nullptr);
    std::vector<float> numbers(static_cast<size_t>(nBars));
    guint nNext = 0;
    char acText[kTextBytes];
    for (auto _ : state) {
        for (int i = 0; i < nBars; ++i) {
            std::snprintf(acText, sizeof(acText), "%.*f", 2, static_cast<double>(pBars[i].fClose));
            gpointer pNumber = g_hash_table_lookup(pTable, acText);
            if (pNumber == nullptr) {
                pNumber = GUINT_TO_POINTER(++nNext);
                g_hash_table_insert(pTable, g_strdup(acText), pNumber);
            }
            numbers[static_cast<size_t>(i)] = static_cast<float>(GPOINTER_TO_UINT(pNumber));
        }
        benchmark::DoNotOptimize(numbers[static_cast<size_t>(nBars) - 1]);
    }
    g_hash_table_destroy(pTable);
    state.SetItemsProcessed(state.iterations() * nBars);
}
BENCHMARK(BM_Intern_Ref)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
