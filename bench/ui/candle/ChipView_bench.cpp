// The chip distribution over 250 day bars of quote_peer's generated market
// (a stock of seed 58, its bars read as the candlestick chart reads the
// market's answer to its request 4654), shown by the chip view in the chip
// column of the chart as the single-stock page holds it:
// - ChipCalc: one calculation in mode 2 (the chip records of the window and
//   the seven distribution maps, on the worker, handed back to the main
//   loop), the cursor moving between the last two bars so that nothing is
//   reused; against a direct loop spreading each bar's volume over its
//   price cells with the same triangle weights and decaying the older
//   chips by the turnover, into one std::map<int64_t, double> per window.
// - ChipRequest: ShowChipInfo2 to the view repainted through the headless
//   window with the cairo backend; against the calculation alone
//   (QimChipSource::Compute) plus the direct cairo loop below.
// - ChipPaint: painting mode 1 alone into a 300 x 800 surface; against a
//   direct cairo loop stroking the same shown rows in the profit and loss
//   colours.
// The calculation runs on the view's worker: the first two pairs are timed
// by the wall clock.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "bench/ui/intraday/ZstBenchWorld.h"
#include "platform/ui/Window.h"
#include "platform/ui/cairo/CairoContext.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/peers/quote_peer/QuotePeerMarketDay.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/FxtAnswer.h"
#include "ui/candle/FxtChipHost.h"
#include "ui/candle/QimFxtView.h"
#include "ui/config/CustomSetting.h"
#include "ui/stock/EChipView.h"

namespace {

constexpr double kChipWidth = 300;
constexpr double kChipHeight = 800;

// The market's first stock and its 250 day bars.
struct CMarketBars {
    CMarketBars() {
        const quotepeer::MarketWalk walk(58, 20);
        const quotepeer::MarketDay day(walk, 20261216, 10 * 3600 + 31 * 60);
        for (const quotepeer::MarketSecurity& s : walk.Securities()) {
            if (s.bIndex) continue;
            code = s.code;
            nMarket = s.nMarket;
            break;
        }
        FxtRequest request;
        request.nMarket = static_cast<int16_t>(nMarket);
        request.code = code;
        request.nPeriod = 4;
        request.nCount = 250;
        std::string answer;
        if (day.BarsAnswer(FxtRequestBody(request), &answer))
            bars = ReadFxtAnswer(
                       std::span(reinterpret_cast<const uint8_t*>(answer.data()), answer.size()),
                       false, false)
                       .bars;
    }
    std::string code;
    int32_t nMarket = 0;
    std::vector<Analyse_Unit> bars;
};

const CMarketBars& MarketBars() {
    static const CMarketBars s_bars;
    return s_bars;
}

// The candlestick container as the single-stock page makes it (no channels:
// its own requests go nowhere), its chart holding the market's stock with
// the chips on in the mode, in a headless window kChipHeight high; the
// chip column's view is about kChipWidth wide.
class CChipScene {
public:
    explicit CChipScene(int32_t nMode) {
        zstbench::Scene();
        const double fChartWidth = 900;
        zstbench::Core()->GetCustomSetting()->setBmobilechip_gnflag(1);
        m_pFxt = tk::MakeRef<QimFxtView>(tk::CRect(0, 0, fChartWidth, kChipHeight),
                                         zstbench::Core(), nullptr, true);
        m_pFxt->SetFxtMode(1);
        m_pFxt->ProcessTimer(false);
        m_pWindow = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, fChartWidth, kChipHeight));
        m_pWindow->SetContentView(m_pFxt.get());
        m_pWindow->MakeKeyAndOrderFront();
        m_pHost = tk::CHeadlessWindowHost::Of(m_pWindow.get());
        EQimSinHqInfo info;
        info.setcode = static_cast<uint16_t>(MarketBars().nMarket);
        info.gpcode = MarketBars().code;
        info.xsflag = 2;
        EQimFxtView& v = Chart();
        v.m_DrawNum = 80;
        v.showAnalyse(MarketBars().bars, info);
        v.EnableCmfb();
        v.SetFrame(v.Frame());
        Await();
        if (Chip() == nullptr) return;
        Draw().drawChip();
        if (nMode == 2) Chip()->OnChipView2();
        if (nMode == 3) Chip()->OnChipView3();
        Await();
        if (m_pHost != nullptr) m_pHost->Render();
    }
    ~CChipScene() {
        Await();
        m_pWindow->Close();
    }
    CChipScene(const CChipScene&) = delete;
    CChipScene& operator=(const CChipScene&) = delete;

    EChipView* Chip() const {
        auto* pDraw = dynamic_cast<DataFxtDrawViewEx*>(m_pFxt->m_efxt->drawView.get());
        return pDraw != nullptr ? pDraw->m_chipview.get() : nullptr;
    }
    EQimFxtView& Chart() { return *m_pFxt->m_efxt; }
    DataFxtDrawViewEx& Draw() { return dynamic_cast<DataFxtDrawViewEx&>(*Chart().drawView); }
    QimChipSource& Source() { return Chart().ChipHost().ChipSource(); }
    tk::CHeadlessWindowHost* Host() const { return m_pHost; }
    bool Await() {
        tk::CRunLoop& loop = zstbench::Scene().loop;
        EChipView* pChip = Chip();
        if (pChip == nullptr) return false;
        return loop.RunUntil([pChip] { return !pChip->IsCalculating(); }, loop.Now() + 10);
    }
    // The cursor's bar, relative to the first shown bar: the last or the one
    // before it.
    int32_t CursorIndex(bool bLast) {
        QimChipSource& src = Source();
        const int32_t n = static_cast<int32_t>(src.m_AnalyseData.size()) - 1 - src.m_LeftNum;
        return bLast ? n : n - 1;
    }
    bool Shows() const {
        if (Chip() == nullptr) return false;
        EChipView::KeyArray keys = Chip()->ShownKeys(0);
        return keys && !keys->empty();
    }

private:
    tk::TRef<QimFxtView> m_pFxt;
    tk::TRef<tk::CWindow> m_pWindow;
    tk::CHeadlessWindowHost* m_pHost = nullptr;
};

// The direct loop: each bar's volume over its price cells (one cent) with
// the triangle weights, the chips before it decayed by its turnover; one map
// of the whole and one per window of the chips older than the window.
void DirectChips(const std::vector<Analyse_Unit>& bars, std::map<int64_t, double>* pMaps) {
    const std::vector<int32_t> windows = {5, 10, 20, 30, 60, 100};
    const int32_t n = static_cast<int32_t>(bars.size());
    std::vector<std::vector<std::pair<int64_t, double>>> spread(bars.size());
    std::vector<double> keep(bars.size() + 1, 1.0);  // decay after bar i
    for (int32_t i = 0; i < n; ++i) {
        const Analyse_Unit& b = bars[static_cast<size_t>(i)];
        const int64_t lo = std::llround(b.lowp * 100.0);
        const int64_t hi = std::max(lo, static_cast<int64_t>(std::llround(b.highp * 100.0)));
        const int64_t c = std::llround(b.closep * 100.0);
        const double rise = static_cast<double>(hi - lo) + 1;
        auto& cells = spread[static_cast<size_t>(i)];
        double fSum = 0;
        for (int64_t k = lo; k <= hi; ++k) {
            const double w = k <= c ? static_cast<double>(k - lo + 1) / rise
                                    : static_cast<double>(hi - k + 1) / rise;
            cells.emplace_back(k, w);
            fSum += w;
        }
        for (auto& cell : cells)
            cell.second *= b.volumn / fSum;
        const double fTurn = b.fSettle > 0 ? b.volumn / (b.fSettle * 10000.0) : 0.01;
        keep[static_cast<size_t>(i)] = 1 - std::min(1.0, fTurn);
    }
    double fDecay = 1;
    for (int32_t i = n - 1; i >= 0; --i) {
        const size_t s = static_cast<size_t>(i);
        for (const auto& [key, vol] : spread[s]) {
            pMaps[0][key] += vol * fDecay;
            for (size_t w = 0; w < windows.size(); ++w)
                if (i < n - windows[w]) pMaps[w + 1][key] += vol * fDecay;
        }
        fDecay *= keep[s];
    }
}

// The direct painter: the rows of the shown whole distribution at the
// view's y of their price, as long as their share of the largest bucket,
// profit rows (at or below the close) in one colour and loss rows in the
// other.
void DirectRows(cairo_t* cr, const EChipView& chip, const std::vector<int64_t>& keys,
                const std::vector<double>& vols) {
    const double fMax = chip.m_fmaxvol_show;
    cairo_set_line_width(cr, 1);
    for (size_t i = 0; i < keys.size(); ++i) {
        const float fPrice = static_cast<float>(EChipView::KeyPrice(keys[i], 2));
        if (fPrice < chip.m_minprice_show || fPrice > chip.m_maxprice_show) continue;
        const double y = chip.getYPos(fPrice);
        if (fPrice <= chip.m_fclosep_show)
            cairo_set_source_rgb(cr, 0.9, 0.2, 0.2);
        else
            cairo_set_source_rgb(cr, 0.2, 0.6, 0.9);
        cairo_move_to(cr, 0.5, y);
        cairo_line_to(cr, (kChipWidth - 1) * vols[i] / fMax, y);
        cairo_stroke(cr);
    }
}

void BM_ChipCalc_Ours(benchmark::State& state) {
    CChipScene scene(2);
    if (MarketBars().bars.size() != 250 || !scene.Shows()) {
        state.SkipWithError("the chip view shows no distribution");
        return;
    }
    bool bLast = false;
    for (auto _ : state) {
        scene.Chip()->ShowChipInfo2(scene.CursorIndex(bLast));
        bLast = !bLast;
        scene.Await();
    }
}
BENCHMARK(BM_ChipCalc_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChipCalc_Ref(benchmark::State& state) {
    const std::vector<Analyse_Unit>& bars = MarketBars().bars;
    for (auto _ : state) {
        std::map<int64_t, double> maps[7];
        DirectChips(bars, maps);
        benchmark::DoNotOptimize(maps[0].size());
    }
}
BENCHMARK(BM_ChipCalc_Ref)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChipRequest_Ours(benchmark::State& state) {
    CChipScene scene(1);
    if (scene.Host() == nullptr || !scene.Shows()) {
        state.SkipWithError("the chip view shows no distribution");
        return;
    }
    bool bLast = false;
    for (auto _ : state) {
        scene.Chip()->ShowChipInfo2(scene.CursorIndex(bLast));
        bLast = !bLast;
        scene.Await();
        scene.Host()->Render();
        benchmark::DoNotOptimize(cairo_image_surface_get_data(scene.Host()->Surface()));
    }
}
BENCHMARK(BM_ChipRequest_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();

// The shown rows of the scene's distribution, for the direct painters.
void ShownRows(const EChipView& chip, std::vector<int64_t>* pKeys, std::vector<double>* pVols) {
    EChipView::KeyArray keys = chip.ShownKeys(0);
    if (!keys) return;
    *pKeys = *keys;
    for (int64_t key : *keys)
        pVols->push_back(chip.GetMapValue3(key));
}

void BM_ChipRequest_Ref(benchmark::State& state) {
    CChipScene scene(1);
    if (!scene.Shows()) {
        state.SkipWithError("the chip view shows no distribution");
        return;
    }
    QimChipSource& src = scene.Source();
    const int32_t nLast = scene.CursorIndex(true);
    const ChipCalcInput in = src.MakeCalcInput(nLast, src.m_LeftNum);
    std::vector<int64_t> keys;
    std::vector<double> vols;
    ShownRows(*scene.Chip(), &keys, &vols);
    cairo_surface_t* pSurface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(kChipWidth), static_cast<int>(kChipHeight));
    for (auto _ : state) {
        ChipCalcOutput out;
        QimChipSource::Compute(in, &out);
        benchmark::DoNotOptimize(out.lines.size());
        cairo_t* cr = cairo_create(pSurface);
        DirectRows(cr, *scene.Chip(), keys, vols);
        cairo_destroy(cr);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(pSurface));
    }
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_ChipRequest_Ref)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChipPaint_Ours(benchmark::State& state) {
    CChipScene scene(1);
    EChipView* pChip = scene.Chip();
    if (!scene.Shows()) {
        state.SkipWithError("the chip view shows no distribution");
        return;
    }
    cairo_surface_t* pSurface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(kChipWidth), static_cast<int>(kChipHeight));
    for (auto _ : state) {
        cairo_t* cr = cairo_create(pSurface);
        {
            tk::CCairoContext ctx(cr);
            pChip->DrawChip1(ctx);
        }
        cairo_destroy(cr);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(pSurface));
    }
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_ChipPaint_Ours)->Unit(benchmark::kMicrosecond);

void BM_ChipPaint_Ref(benchmark::State& state) {
    CChipScene scene(1);
    if (!scene.Shows()) {
        state.SkipWithError("the chip view shows no distribution");
        return;
    }
    std::vector<int64_t> keys;
    std::vector<double> vols;
    ShownRows(*scene.Chip(), &keys, &vols);
    cairo_surface_t* pSurface = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(kChipWidth), static_cast<int>(kChipHeight));
    for (auto _ : state) {
        cairo_t* cr = cairo_create(pSurface);
        DirectRows(cr, *scene.Chip(), keys, vols);
        cairo_destroy(cr);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(pSurface));
    }
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_ChipPaint_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
