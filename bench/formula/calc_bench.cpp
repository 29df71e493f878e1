// Runs MA(C,5), EMA(C,12) and MACD over one million day bars through a
// calculation object, as a chart does (results into host buffers taken once),
// against three direct loops that compute the same lines from the same bar
// records: the plain reference gathers the closes and computes the values
// into arrays; "Series" writes each line as the engine hands it to the host
// (values, the marker in the drawing planes, the trailer); "Values" is that
// loop with the values alone in plain arrays. The engine reads each bar field
// from the records once per SetData and keeps it for later runs over the
// same data, so MA(C,5) is also timed with SetData before every run, against
// SetData and the series loop ("Ma5Fresh"). Also SetData on a calculation
// object that already holds a million bars, against the bare conversion.
// Reported per run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "formula/FormulaGroups.h"
#include "formula/FormulaTypes.h"
#include "formula/IndexCalc.h"
#include "formula/TextPool.h"

namespace {

constexpr int kBars = 1000000;

struct Setup {
    std::vector<HostBarRecord> host;
    tag_INDEXINFO aRecords[3] = {};
    tag_INDEXINFO* apGroup[3] = {};

    Setup() {
        std::mt19937 rng(12);
        std::uniform_real_distribution<float> step(-0.5f, 0.5f);
        float fClose = 50.0f;
        for (int i = 0; i < kBars; ++i) {
            fClose += step(rng);
            if (fClose < 1.0f) fClose = 1.0f;
            HostBarRecord bar = {};
            bar.nDate = 19900101 + (i / 336) * 10000 + (i / 28 % 12) * 100 + i % 28;
            bar.fOpen = bar.fHigh = bar.fLow = bar.fClose = fClose;
            bar.fVolume = 1000;
            host.push_back(bar);
        }
        Set(0, "MA5", "X:MA(CLOSE,5);");
        Set(1, "EMA12", "X:EMA(CLOSE,12);");
        Set(2, "MACD",
            "DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\r\nDEA:EMA(DIF,MID);\r\n"
            "MACD:(DIF-DEA)*2,COLORSTICK;");
        const char* apszParams[3] = {"SHORT", "LONG", "MID"};
        const float afValues[3] = {12, 26, 9};
        tag_INDEXINFO& macd = aRecords[2];
        macd.nParaNum = 3;
        for (int k = 0; k < 3; ++k) {
            std::strcpy(macd.aPara[k].acParaName, apszParams[k]);
            macd.aPara[k].nMin = 2;
            macd.aPara[k].nMax = 200;
            macd.aPara[k].nDefault = afValues[k];
            for (int p = 0; p < kFmlPeriodKinds; ++p)
                macd.aPara[k].afValue[p] = afValues[k];
        }
        FmlSetFormulaGroup(0, apGroup, 3);
    }

    void Set(int n, const char* pszCode, const char* pszText) {
        std::strcpy(aRecords[n].acCode, pszCode);
        aRecords[n].nIndexNo = static_cast<int16_t>(n);
        aRecords[n].lpszDefTxt = const_cast<char*>(pszText);
        apGroup[n] = &aRecords[n];
    }
};

Setup& Data() {
    static Setup s_setup;
    return s_setup;
}

void RunOurs(benchmark::State& state, int nIndex, int nLines) {
    Setup& setup = Data();
    FmlSetFormulaGroup(0, setup.apGroup, 3);  // other benchmarks install their own
    auto pCalc = std::make_unique<CIndexCalc>(1);
    pCalc->SetData("600000", 1, 4, setup.host.data(), kBars, 0);
    float* apOutputs[kFmlMaxLines] = {};
    for (int i = 0; i < nLines; ++i)
        apOutputs[i] = pCalc->AllocResult(kBars);
    if (pCalc->CalcByIndex(0, nIndex, apOutputs, 0) != 0) {
        state.SkipWithError("the formula did not run");
        return;
    }
    for (auto _ : state) {
        pCalc->CalcByIndex(0, nIndex, apOutputs, 0);
        benchmark::DoNotOptimize(apOutputs[0][kBars - 1]);
    }
    for (int i = 0; i < nLines; ++i)
        pCalc->FreeResult(apOutputs[i]);
    state.SetItemsProcessed(state.iterations() * kBars);
}

// A direct loop: each run gathers the closes of the engine's bar records, as
// CLOSE reads them, and hands them to compute, which returns its last value.
template <typename Fn>
void RunRef(benchmark::State& state, Fn compute) {
    CIndexCalc calc(1);
    calc.SetData("600000", 1, 4, Data().host.data(), kBars, 0);
    const auto* pBars = static_cast<const tag_BarRecord*>(calc.GetDataBuffer());
    std::vector<float> closes(kBars);
    for (auto _ : state) {
        for (int i = 0; i < kBars; ++i)
            closes[i] = pBars[i].fClose;
        benchmark::DoNotOptimize(compute(closes));
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}

void Ema(const std::vector<float>& x, int n, std::vector<float>& y) {
    float fKeep = static_cast<float>(n - 1);
    float fDiv = static_cast<float>(n + 1);
    float fPrev = x[0];
    y[0] = fPrev;
    for (size_t i = 1; i < x.size(); ++i) {
        fPrev = (fPrev * fKeep + (x[i] + x[i])) / fDiv;
        y[i] = fPrev;
    }
}

// The loops of the "Series" and "Values" references: the lines straight from
// the bar records into buffers taken once.
class DirectLines {
public:
    DirectLines(int nLines, bool bSeries) : m_bSeries(bSeries) {
        size_t nFloats = bSeries ? FmlSeriesFloats(kBars) : kBars;
        for (int j = 0; j < nLines; ++j)
            m_lines.emplace_back(nFloats);
    }
    float* Line(int j) { return m_lines[j].data(); }
    // The host's layout: the marker in the planes, then the trailer.
    void Finish(int j, float fKind, float fPlanes) {
        if (!m_bSeries) return;
        float* pf = Line(j);
        FmlFillInvalid(pf + kBars, 5 * static_cast<size_t>(kBars));
        pf[6 * kBars] = fKind;
        pf[6 * kBars + 1] = fPlanes;
    }

private:
    bool m_bSeries;
    std::vector<std::vector<float>> m_lines;
};

const tag_BarRecord* EngineBars(CIndexCalc& calc) {
    calc.SetData("600000", 1, 4, Data().host.data(), kBars, 0);
    return static_cast<const tag_BarRecord*>(calc.GetDataBuffer());
}

void DirectMa5(const tag_BarRecord* pBars, float* y) {
    for (int i = 0; i < 4; ++i)
        y[i] = FmlInvalidValue();
    for (int i = 4; i < kBars; ++i) {
        float fSum = 0.0f;
        for (int k = 0; k < 5; ++k)
            fSum += pBars[i - k].fClose;
        y[i] = fSum / 5.0f;
    }
}

template <typename Fn>
void DirectEma(Fn x, int n, float* y) {
    float fKeep = static_cast<float>(n - 1);
    float fDiv = static_cast<float>(n + 1);
    float fPrev = x(0);
    y[0] = fPrev;
    for (int i = 1; i < kBars; ++i) {
        float v = x(i);
        fPrev = (fPrev * fKeep + (v + v)) / fDiv;
        y[i] = fPrev;
    }
}

// Runs a direct loop, compute(bars, lines), into nLines lines.
template <typename Fn>
void RunDirect(benchmark::State& state, int nLines, bool bSeries, Fn compute) {
    CIndexCalc calc(1);
    const tag_BarRecord* pBars = EngineBars(calc);
    DirectLines lines(nLines, bSeries);
    for (auto _ : state) {
        compute(pBars, lines);
        benchmark::DoNotOptimize(lines.Line(nLines - 1)[kBars - 1]);
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}

void Ma5Lines(const tag_BarRecord* pBars, DirectLines& lines) {
    DirectMa5(pBars, lines.Line(0));
    lines.Finish(0, 0, 1);
}

void Ema12Lines(const tag_BarRecord* pBars, DirectLines& lines) {
    DirectEma([&](int i) { return pBars[i].fClose; }, 12, lines.Line(0));
    lines.Finish(0, 0, 1);
}

void MacdLines(const tag_BarRecord* pBars, DirectLines& lines) {
    // The two averages are scratch, allocated once like the lines.
    static std::vector<float> fast(kBars);
    static std::vector<float> slow(kBars);
    auto close = [&](int i) { return pBars[i].fClose; };
    DirectEma(close, 12, fast.data());
    DirectEma(close, 26, slow.data());
    float* pfDif = lines.Line(0);
    float* pfDea = lines.Line(1);
    float* pfMacd = lines.Line(2);
    for (int i = 0; i < kBars; ++i)
        pfDif[i] = fast[i] - slow[i];
    DirectEma([&](int i) { return pfDif[i]; }, 9, pfDea);
    for (int i = 0; i < kBars; ++i)
        pfMacd[i] = (pfDif[i] - pfDea[i]) * 2.0f;
    // Operator results carry the marker in their trailer, EMA's 0 and 1.
    lines.Finish(0, FmlInvalidValue(), FmlInvalidValue());
    lines.Finish(1, 0, 1);
    lines.Finish(2, FmlInvalidValue(), FmlInvalidValue());
}

void BM_Ma5_Ours(benchmark::State& state) {
    RunOurs(state, 0, 1);
}
BENCHMARK(BM_Ma5_Ours)->Unit(benchmark::kMillisecond);

void BM_Ma5_Ref(benchmark::State& state) {
    std::vector<float> ma(kBars);
    RunRef(state, [&](const std::vector<float>& closes) {
        for (int i = 4; i < kBars; ++i) {
            float fSum = 0.0f;
            for (int k = 0; k < 5; ++k)
                fSum += closes[i - k];
            ma[i] = fSum / 5.0f;
        }
        return ma[kBars - 1];
    });
}
BENCHMARK(BM_Ma5_Ref)->Unit(benchmark::kMillisecond);

void BM_Ma5_RefSeries(benchmark::State& state) {
    RunDirect(state, 1, true, Ma5Lines);
}
BENCHMARK(BM_Ma5_RefSeries)->Unit(benchmark::kMillisecond);

void BM_Ma5_RefValues(benchmark::State& state) {
    RunDirect(state, 1, false, Ma5Lines);
}
BENCHMARK(BM_Ma5_RefValues)->Unit(benchmark::kMillisecond);

// New data before every run: the first run over them gathers CLOSE from the
// records as the direct loop does.
void BM_Ma5Fresh_Ours(benchmark::State& state) {
    Setup& setup = Data();
    FmlSetFormulaGroup(0, setup.apGroup, 3);
    auto pCalc = std::make_unique<CIndexCalc>(1);
    pCalc->SetData("600000", 1, 4, setup.host.data(), kBars, 0);
    float* apOutputs[kFmlMaxLines] = {pCalc->AllocResult(kBars)};
    if (pCalc->CalcByIndex(0, 0, apOutputs, 0) != 0) {
        state.SkipWithError("the formula did not run");
        return;
    }
    for (auto _ : state) {
        pCalc->SetData("600000", 1, 4, setup.host.data(), kBars, 0);
        pCalc->CalcByIndex(0, 0, apOutputs, 0);
        benchmark::DoNotOptimize(apOutputs[0][kBars - 1]);
    }
    pCalc->FreeResult(apOutputs[0]);
    state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_Ma5Fresh_Ours)->Unit(benchmark::kMillisecond);

void BM_Ma5Fresh_RefSeries(benchmark::State& state) {
    CIndexCalc calc(1);
    DirectLines lines(1, true);
    Ma5Lines(EngineBars(calc), lines);
    for (auto _ : state) {
        Ma5Lines(EngineBars(calc), lines);
        benchmark::DoNotOptimize(lines.Line(0)[kBars - 1]);
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_Ma5Fresh_RefSeries)->Unit(benchmark::kMillisecond);

void BM_Ema12_Ours(benchmark::State& state) {
    RunOurs(state, 1, 1);
}
BENCHMARK(BM_Ema12_Ours)->Unit(benchmark::kMillisecond);

void BM_Ema12_Ref(benchmark::State& state) {
    std::vector<float> ema(kBars);
    RunRef(state, [&](const std::vector<float>& closes) {
        Ema(closes, 12, ema);
        return ema[kBars - 1];
    });
}
BENCHMARK(BM_Ema12_Ref)->Unit(benchmark::kMillisecond);

void BM_Ema12_RefSeries(benchmark::State& state) {
    RunDirect(state, 1, true, Ema12Lines);
}
BENCHMARK(BM_Ema12_RefSeries)->Unit(benchmark::kMillisecond);

void BM_Ema12_RefValues(benchmark::State& state) {
    RunDirect(state, 1, false, Ema12Lines);
}
BENCHMARK(BM_Ema12_RefValues)->Unit(benchmark::kMillisecond);

void BM_Macd_Ours(benchmark::State& state) {
    RunOurs(state, 2, 3);
}
BENCHMARK(BM_Macd_Ours)->Unit(benchmark::kMillisecond);

void BM_Macd_Ref(benchmark::State& state) {
    std::vector<float> fast(kBars);
    std::vector<float> slow(kBars);
    std::vector<float> dif(kBars);
    std::vector<float> dea(kBars);
    std::vector<float> macd(kBars);
    RunRef(state, [&](const std::vector<float>& closes) {
        Ema(closes, 12, fast);
        Ema(closes, 26, slow);
        for (int i = 0; i < kBars; ++i)
            dif[i] = fast[i] - slow[i];
        Ema(dif, 9, dea);
        for (int i = 0; i < kBars; ++i)
            macd[i] = (dif[i] - dea[i]) * 2.0f;
        return macd[kBars - 1];
    });
}
BENCHMARK(BM_Macd_Ref)->Unit(benchmark::kMillisecond);

void BM_Macd_RefSeries(benchmark::State& state) {
    RunDirect(state, 3, true, MacdLines);
}
BENCHMARK(BM_Macd_RefSeries)->Unit(benchmark::kMillisecond);

void BM_Macd_RefValues(benchmark::State& state) {
    RunDirect(state, 3, false, MacdLines);
}
BENCHMARK(BM_Macd_RefValues)->Unit(benchmark::kMillisecond);

// SetData on an object that holds a million bars already: a chart handing
// new data to the calculation object it keeps.
void BM_SetData_Ours(benchmark::State& state) {
    CIndexCalc calc(1);
    calc.SetData("600000", 1, 4, Data().host.data(), kBars, 0);
    for (auto _ : state) {
        calc.SetData("600000", 1, 4, Data().host.data(), kBars, 0);
        benchmark::DoNotOptimize(calc.GetDataBuffer());
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_SetData_Ours)->Unit(benchmark::kMillisecond);

// The conversion alone, into records allocated once.
void BM_SetData_Ref(benchmark::State& state) {
    const std::vector<HostBarRecord>& host = Data().host;
    std::vector<tag_BarRecord> bars(kBars + 1);
    for (auto _ : state) {
        for (int i = 0; i < kBars; ++i) {
            const HostBarRecord& in = host[i];
            tag_BarRecord& out = bars[i];
            out.nYear = static_cast<uint16_t>(in.nDate / 10000);
            out.nMonth = static_cast<uint8_t>(in.nDate / 100 % 100);
            out.nDay = static_cast<uint8_t>(in.nDate % 100);
            out.nHour = static_cast<uint8_t>(in.nSeconds / 3600);
            out.nMinute = static_cast<uint8_t>(in.nSeconds / 60 % 60);
            out.nSecond = static_cast<uint8_t>(in.nSeconds % 60);
            std::memcpy(&out.fOpen, &in.fOpen, 6 * sizeof(float) + sizeof(out.abExtra));
        }
        benchmark::DoNotOptimize(bars.data());
    }
    state.SetItemsProcessed(state.iterations() * kBars);
}
BENCHMARK(BM_SetData_Ref)->Unit(benchmark::kMillisecond);

}  // namespace
