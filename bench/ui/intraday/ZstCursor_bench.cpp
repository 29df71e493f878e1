// The intraday chart's cursor: one mouse-moved event through the headless
// backend over a 240-minute day at 1200 × 800 in the vertical layout with
// six panes (MA over the price, VOL, MACD, KDJ, RSI, BOLL), the cross-hair
// shown by a click first; the event moves the cross-hair, its captions and
// the detail box and writes the six legends, then the window paints its
// dirty area with the cairo backend. The pointer alternates between two
// minutes, so that every event moves the cross-hair.
//
// The reference is cairo and Pango directly restoring a kept picture of
// the chart and drawing the cross-hair, a box and the legend texts: a move
// should cost little more than that.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>

#include "bench/support/CursorAnchor.h"
#include "bench/ui/intraday/ZstBenchWorld.h"
#include "platform/ui/Window.h"
#include "platform/ui/cairo/CairoContext.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/ui/intraday/ZstSessionContainer.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 800;
constexpr int kDay = 240;
constexpr int32_t kPanes = 6;

// The chart with its six panes computed, alone in a headless window, the
// cross-hair shown.
class CCursorChart {
public:
    CCursorChart() {
        QimCore* pCore = zstbench::Core();
        m_nFtNum = pCore->GetCustomSetting()->nftnum_zst();
        pCore->GetCustomSetting()->setNftnum_zst(kPanes - 1);
        m_pView = tk::MakeRef<EQimZstView>(tk::CRect(0, 0, kWidth, kHeight), 15.0F, 12.0F, 12.0F,
                                           pCore->GetFxtColorData(), pCore, "600000", 1, false,
                                           false, false);
        EQimZstView& v = *m_pView;
        v.m_delegate = &m_container;
        v.m_bdynaMode = true;
        v.m_bqimvertmode = true;
        EQimSinHqInfo quote = zstbench::BenchQuote();
        quote.fjj = 10.01F;
        v.showMinute2(zstbench::WavyDay(kDay), &quote);
        const char* const names[kPanes] = {"MA", "VOL", "MACD", "KDJ", "RSI", "BOLL"};
        for (int32_t k = 0; k < kPanes; ++k)
            v.SetInitZb(names[k], k);
        v.calZBFromTcalc();
        v.OnReSize();

        m_pWindow = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, kWidth, kHeight));
        m_pWindow->SetContentView(&v);
        m_pWindow->MakeKeyAndOrderFront();
        m_pHost = tk::CHeadlessWindowHost::Of(m_pWindow.get());
        m_pHost->Render();
        // A click in the price pane shows the cross-hair.
        const tk::CPoint p = At(0.3);
        m_pHost->MouseDown(m_pHost->FromTop(p));
        m_pHost->MouseUp(m_pHost->FromTop(p));
        m_pHost->Render();
    }
    ~CCursorChart() {
        m_pWindow->Close();
        zstbench::Core()->GetCustomSetting()->setNftnum_zst(m_nFtNum);
    }
    CCursorChart(const CCursorChart&) = delete;
    CCursorChart& operator=(const CCursorChart&) = delete;

    EQimZstView& View() { return *m_pView; }
    tk::CHeadlessWindowHost& Host() { return *m_pHost; }
    tk::CWindow& Window() { return *m_pWindow; }

    // The middle of the price pane at a share of its width, from the top.
    tk::CPoint At(double fShare) const {
        const tk::CRect r0 = m_pView->GetZbRect(0);
        return tk::CPoint{std::floor(r0.origin.x + r0.size.width * fShare) + 0.25,
                          r0.origin.y + r0.size.height / 2};
    }
    // Whether every pane has its units and the cross-hair shows.
    bool Ready() {
        const EQimZstView& v = *m_pView;
        for (const auto* p : {&v.m_ZbDataTop, &v.m_ZbDataMid, &v.m_ZbData, &v.m_ZbDataf3,
                              &v.m_ZbDataf4, &v.m_ZbDataf5})
            if (p->size() != static_cast<size_t>(kDay)) return false;
        return m_pView->IsZstCrossflag() && m_pHost != nullptr;
    }

private:
    ZstSessionContainer m_container;  // the fixed day of the main exchanges
    tk::TRef<EQimZstView> m_pView;
    tk::TRef<tk::CWindow> m_pWindow;
    tk::CHeadlessWindowHost* m_pHost = nullptr;
    int32_t m_nFtNum = 0;
};

void BM_ZstCursorMove_Ours(benchmark::State& state) {
    CCursorChart chart;
    if (!chart.Ready()) {
        state.SkipWithError("the panes or the cross-hair are missing");
        return;
    }
    tk::CHeadlessWindowHost& host = chart.Host();
    const tk::CPoint points[2] = {host.FromTop(chart.At(0.4)), host.FromTop(chart.At(0.6))};
    const float fFirst = chart.View().zstCross->xPos;
    // The share of the window one move repaints.
    host.MouseMoved(points[0]);
    double fDirty = 0;
    for (const tk::CRect& r : chart.Window().DirtyRects())
        fDirty += r.size.width * r.size.height;
    state.counters["dirty share"] = fDirty / (kWidth * kHeight);
    host.Render();
    size_t n = 0;
    for (auto _ : state) {
        host.MouseMoved(points[++n % 2]);
        host.Render();
        benchmark::DoNotOptimize(cairo_image_surface_get_data(host.Surface()));
    }
    if (chart.View().zstCross->xPos == fFirst) state.SkipWithError("the cross-hair did not move");
    if (!chart.View().HasKeptImage())
        state.SkipWithError("a move drew the day again instead of copying its picture");
}
BENCHMARK(BM_ZstCursorMove_Ours)->Unit(benchmark::kMicrosecond);

// The anchor: cairo and Pango directly restoring the chart's picture and
// drawing the two lines, a 12-row box and 18 legend and axis texts (six
// legends of up to three values).
void BM_ZstCursorMove_Ref(benchmark::State& state) {
    benchsupport::CCursorAnchor anchor(kWidth, kHeight, 12, 18);
    bool bNext = true;
    for (auto _ : state) {
        anchor.Move(bNext ? 400 : 600, 300);
        bNext = !bNext;
        benchmark::DoNotOptimize(cairo_image_surface_get_data(anchor.Target()));
    }
}
BENCHMARK(BM_ZstCursorMove_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
