// The candlestick chart's data side.
//
// Full load: a 4654 answer of 1,000 day bars taken by the container's
// answer road (the request's record, the bounded reads, the security's
// check) to the chart's showAnalyse done: replace, geometry, price range,
// MA, VOL and MACD through the engine and the indicator ranges. The
// reference reads the same 36-byte bars with memcpy into a vector, makes
// the host records and runs the same three formulas.
//
// Indicator run: calZBFromTcalc over 1,000 bars with MA, VOL, MACD, KDJ,
// RSI and BOLL on the six panes of the vertical layout (the recompute
// cache cleared each time), against a direct loop of the same engine calls
// without panes or zb_Units.
//
// Ranges: calIt and CalcMaxMin over an 80-bar window with the six panes,
// against a direct loop taking the same minima and maxima from plain float
// arrays (the bars' highs, lows and volumes, and each pane's lines).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/ui/candle/FxtBenchWorld.h"

namespace {

using fxtbench::kBars;

const std::vector<const char*> kLoadFormulas = {"MA", "VOL", "MACD"};
const std::vector<const char*> kPaneFormulas = {"MA", "VOL", "MACD", "KDJ", "RSI", "BOLL"};

platform::CValue RefreshRecord() {
    platform::CValue option = platform::CValue::Dictionary();
    option.Set("PERIOD", platform::CValue::Integer(4));
    option.Set("FQFLAG", platform::CValue::Integer(0));
    option.Set("sortindex", platform::CValue::Integer(0));
    return option;
}

// --- Full load -----------------------------------------------------------

struct CLoadWorld {
    CLoadWorld() {
        fxt = fxtbench::ShownContainer();
        EQimFxtView& v = *fxt->m_efxt;
        for (size_t k = 0; k < kLoadFormulas.size(); ++k)
            v.SetInitZb(kLoadFormulas[k], static_cast<int32_t>(k));
        formulas = fxtbench::Formulas(*v.m_tcalc, kLoadFormulas);
        bars = fxtbench::WavyBars();
        result.resultStat = 1;
        result.resultData = fxtbench::BarsAnswer(bars);
        result.receiveLen = static_cast<int32_t>(result.resultData.size());
    }
    tk::TRef<QimFxtView> fxt;
    std::vector<const tag_INDEXINFO*> formulas;
    std::vector<fxtbench::WireBar> bars;
    HqResultData result;
};

CLoadWorld& LoadWorld() {
    static auto* s_pWorld = new CLoadWorld;  // lives for the run
    return *s_pWorld;
}

void BM_FxtFullLoad_Ours(benchmark::State& state) {
    CLoadWorld& w = LoadWorld();
    if (w.formulas.size() != kLoadFormulas.size()) {
        state.SkipWithError("a formula is missing");
        return;
    }
    QimFxtView& fxt = *w.fxt;
    EQimFxtView& v = *fxt.m_efxt;
    const platform::CValue option = RefreshRecord();
    for (auto _ : state) {
        // Each answer loads anew, as the first after a security switch.
        v.m_ReadNum = 0;
        fxt.m_lsdatearr.Set("index_0", option);
        fxt.OnReceiveData(kFxtFunc, kFxtFunc, w.result);
        benchmark::DoNotOptimize(v.m_ZbData.data());
    }
    if (v.m_AnalyseData.size() != static_cast<size_t>(kBars) ||
        v.m_ZbData.size() != static_cast<size_t>(kBars) || v.m_ZbDataTop.empty())
        state.SkipWithError("the bars did not reach the panes");
}
BENCHMARK(BM_FxtFullLoad_Ours)->Unit(benchmark::kMicrosecond);

void BM_FxtFullLoad_Ref(benchmark::State& state) {
    CLoadWorld& w = LoadWorld();
    if (w.formulas.size() != kLoadFormulas.size()) {
        state.SkipWithError("a formula is missing");
        return;
    }
    CMainCalcInterface& calc = *w.fxt->m_efxt->m_tcalc;
    const std::string& answer = w.result.resultData;
    std::vector<fxtbench::WireBar> bars;
    std::vector<HostBarRecord> records;
    for (auto _ : state) {
        int16_t nCount = 0;
        std::memcpy(&nCount, answer.data() + 27, 2);
        const size_t nTaken = std::min<size_t>(static_cast<size_t>(std::max<int16_t>(nCount, 0)),
                                               (answer.size() - kFxtAnswerHead) / kFxtBarSize);
        bars.resize(nTaken);
        std::memcpy(bars.data(), answer.data() + kFxtAnswerHead, nTaken * kFxtBarSize);
        fxtbench::RefRecords(bars, &records);
        calc.SetDataCallback(&FxtCalcDataCallback);
        for (const tag_INDEXINFO* p : w.formulas)
            fxtbench::RefRun(calc, *p, records);
    }
}
BENCHMARK(BM_FxtFullLoad_Ref)->Unit(benchmark::kMicrosecond);

// --- Indicator run and ranges: six panes in the vertical layout ------------

struct CPaneWorld {
    explicit CPaneWorld(int nWindow) {
        zstbench::Scene();
        QimCore* pCore = zstbench::Core();
        view = tk::MakeRef<EQimFxtView>(tk::CRect(0, 0, 1200, 800), 13.0F, 12.0F, 30.0F, 12.0F,
                                        12.0F, true, pCore->GetFxtColorData(), false, pCore,
                                        "600000", 1, false, false, false);
        view->m_bqimvertmode = true;
        view->m_nftnum = 5;
        for (size_t k = 0; k < kPaneFormulas.size(); ++k)
            view->SetInitZb(kPaneFormulas[k], static_cast<int32_t>(k));
        formulas = fxtbench::Formulas(*view->m_tcalc, kPaneFormulas);
        bars = fxtbench::WavyBars();
        fxtbench::RefRecords(bars, &records);
        EQimSinHqInfo info = zstbench::BenchQuote();
        info.nowP = bars.back().fClose;
        view->m_DrawNum = nWindow;
        view->showAnalyse(fxtbench::Units(bars, true), info);
    }
    tk::TRef<EQimFxtView> view;
    std::vector<const tag_INDEXINFO*> formulas;
    std::vector<fxtbench::WireBar> bars;
    std::vector<HostBarRecord> records;
};

CPaneWorld& PaneWorld() {
    static auto* s_pWorld = new CPaneWorld(100);  // lives for the run
    return *s_pWorld;
}

void BM_FxtIndicatorRun_Ours(benchmark::State& state) {
    CPaneWorld& w = PaneWorld();
    if (w.formulas.size() != kPaneFormulas.size()) {
        state.SkipWithError("a formula is missing");
        return;
    }
    for (auto _ : state) {
        w.view->m_nlastdatanum = -1;
        if (!w.view->calZBFromTcalc()) state.SkipWithError("nothing computed");
    }
    if (w.view->m_ZbDataf5.size() != static_cast<size_t>(kBars))
        state.SkipWithError("a pane was not computed");
}
BENCHMARK(BM_FxtIndicatorRun_Ours)->Unit(benchmark::kMicrosecond);

void BM_FxtIndicatorRun_Ref(benchmark::State& state) {
    CPaneWorld& w = PaneWorld();
    if (w.formulas.size() != kPaneFormulas.size()) {
        state.SkipWithError("a formula is missing");
        return;
    }
    CMainCalcInterface& calc = *w.view->m_tcalc;
    for (auto _ : state) {
        calc.SetDataCallback(&FxtCalcDataCallback);
        for (const tag_INDEXINFO* p : w.formulas)
            fxtbench::RefRun(calc, *p, w.records);
    }
}
BENCHMARK(BM_FxtIndicatorRun_Ref)->Unit(benchmark::kMicrosecond);

constexpr int kWindow = 80;

CPaneWorld& RangeWorld() {
    static auto* s_pWorld = new CPaneWorld(kWindow);  // lives for the run
    return *s_pWorld;
}

void BM_FxtRanges_Ours(benchmark::State& state) {
    CPaneWorld& w = RangeWorld();
    EQimFxtView& v = *w.view;
    if (v.m_DrawNum != kWindow || v.m_ZbDataf5.size() != static_cast<size_t>(kBars)) {
        state.SkipWithError("the window or a pane is not as set");
        return;
    }
    for (auto _ : state) {
        v.calIt();
        v.CalcMaxMin();
        benchmark::DoNotOptimize(v.m_MaxPrice);
    }
}
BENCHMARK(BM_FxtRanges_Ours);

// Each pane's lines (as many as its formula draws) over the bars as plain
// arrays, one array a line.
std::vector<std::vector<std::vector<float>>> PlainPanes(CPaneWorld& w) {
    EQimFxtView& v = *w.view;
    std::vector<std::vector<std::vector<float>>> panes;
    const std::vector<zb_Unit>* apList[6] = {&v.m_ZbDataTop, &v.m_ZbDataMid, &v.m_ZbData,
                                             &v.m_ZbDataf3,  &v.m_ZbDataf4,  &v.m_ZbDataf5};
    for (size_t k = 0; k < 6 && k < w.formulas.size(); ++k) {
        std::vector<std::vector<float>> lines;
        for (int32_t L = 1; L <= w.formulas[k]->nLineNum; ++L) {
            std::vector<float> line;
            for (const zb_Unit& u : *apList[k])
                line.push_back(u.GetValue(L));
            lines.push_back(std::move(line));
        }
        panes.push_back(std::move(lines));
    }
    return panes;
}

void BM_FxtRanges_Ref(benchmark::State& state) {
    CPaneWorld& w = RangeWorld();
    EQimFxtView& v = *w.view;
    const std::vector<std::vector<std::vector<float>>> panes = PlainPanes(w);
    std::vector<float> highs, lows, volumes;
    for (const fxtbench::WireBar& b : w.bars) {
        highs.push_back(b.fHigh);
        lows.push_back(b.fLow);
        volumes.push_back(b.fVolume);
    }
    const size_t i0 = static_cast<size_t>(v.m_LeftNum);
    const size_t i1 = std::min(i0 + kWindow, highs.size());
    const float fMarker = FxtInvalidValue();
    for (auto _ : state) {
        float H = highs[i0], L = lows[i0], V = volumes[i0];
        for (size_t i = i0; i < i1; ++i) {
            H = std::max(H, highs[i]);
            L = std::min(L, lows[i]);
            V = std::max(V, volumes[i]);
        }
        benchmark::DoNotOptimize(H);
        benchmark::DoNotOptimize(L);
        benchmark::DoNotOptimize(V);
        for (const auto& lines : panes) {
            float fMax = fMarker, fMin = fMarker;
            for (const std::vector<float>& line : lines)
                for (size_t i = i0; i < i1 && i < line.size(); ++i) {
                    const float f = line[i];
                    if (f == fMarker || std::isnan(f)) continue;
                    fMax = fMax == fMarker ? f : std::max(fMax, f);
                    fMin = fMin == fMarker ? f : std::min(fMin, f);
                }
            benchmark::DoNotOptimize(fMax);
            benchmark::DoNotOptimize(fMin);
        }
    }
}
BENCHMARK(BM_FxtRanges_Ref);

}  // namespace
