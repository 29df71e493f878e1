// The indicator drawing of the intraday chart: the six panes of a 241-minute
// Shanghai day in the vertical layout (MA over the price pane, VOL, MACD,
// KDJ, RSI and BOLL below it), computed once by the formula engine, then
// drawn pane by pane through the toolkit's cairo context into a 1200 × 800
// image surface.
//
// The reference strokes and fills the same polylines, sticks and
// rectangles with direct cairo calls (cairo_move_to, cairo_line_to,
// cairo_stroke), their coordinates and colours taken once from a recording
// of the view's own drawing, so that the difference is the view's own work:
// the mappings, the per-minute tests and the toolkit's context.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

#include "bench/ui/intraday/ZstBenchItems.h"
#include "bench/ui/intraday/ZstBenchWorld.h"
#include "platform/ui/DrawRecorder.h"
#include "platform/ui/cairo/CairoContext.h"
#include "tests/ui/intraday/ZstSessionContainer.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 800;
constexpr int32_t kPanes = 6;

using zstbench::kMinutes;

// The view in the vertical layout with five sub-panes and their
// indicators computed.
class CPanes {
public:
    CPanes() {
        QimCore* pCore = zstbench::Core();
        m_pView = tk::MakeRef<EQimZstView>(tk::CRect(0, 0, kWidth, kHeight), 15.0F, 12.0F, 12.0F,
                                           pCore->GetFxtColorData(), pCore, "600000", 1, false,
                                           false, false);
        EQimZstView& v = *m_pView;
        v.m_delegate = &m_container;
        m_nFtNum = v.m_custom->nftnum_zst();
        v.m_custom->setNftnum_zst(kPanes - 1);
        v.m_bqimvertmode = true;
        EQimSinHqInfo quote = zstbench::BenchQuote();
        v.showMinute2(zstbench::WavyDay(), &quote);
        const char* const names[kPanes] = {"MA", "VOL", "MACD", "KDJ", "RSI", "BOLL"};
        for (int32_t k = 0; k < kPanes; ++k)
            v.SetInitZb(names[k], k);
        v.calZBFromTcalc();
    }
    ~CPanes() { m_pView->m_custom->setNftnum_zst(m_nFtNum); }
    CPanes(const CPanes&) = delete;
    CPanes& operator=(const CPanes&) = delete;

    void Draw(tk::IDrawContext& ctx) {
        for (int32_t k = 0; k < kPanes; ++k)
            m_pView->drawZb(ctx, k);
    }
    // Whether every pane has its units (a benchmark of empty panes measures
    // nothing).
    bool Computed() const {
        const EQimZstView& v = *m_pView;
        for (const auto* p : {&v.m_ZbDataTop, &v.m_ZbDataMid, &v.m_ZbData, &v.m_ZbDataf3,
                              &v.m_ZbDataf4, &v.m_ZbDataf5})
            if (p->size() != static_cast<size_t>(kMinutes)) return false;
        return true;
    }

private:
    ZstSessionContainer m_container;  // the fixed day of the main exchanges
    tk::TRef<EQimZstView> m_pView;
    int32_t m_nFtNum = 0;
};

void BM_ZstDrawing_Ours(benchmark::State& state) {
    CPanes panes;
    if (!panes.Computed()) {
        state.SkipWithError("the panes have no indicator results");
        return;
    }
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(pSurface);
        {
            tk::CCairoContext ctx(cr);
            panes.Draw(ctx);
        }
        cairo_destroy(cr);
        cairo_surface_flush(pSurface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(pSurface));
    }
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_ZstDrawing_Ours)->Unit(benchmark::kMicrosecond);

void BM_ZstDrawing_Ref(benchmark::State& state) {
    std::vector<zstbench::CItem> items;
    {
        CPanes panes;
        tk::CDrawRecorder recorder;
        panes.Draw(recorder);
        items = zstbench::ItemsOf(recorder);
    }
    size_t nPoints = 0;
    for (const zstbench::CItem& item : items)
        nPoints += item.moves.size();
    state.counters["items"] = static_cast<double>(items.size());
    state.counters["points"] = static_cast<double>(nPoints);
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(pSurface);
        zstbench::PaintDirect(cr, items);
        cairo_destroy(cr);
        cairo_surface_flush(pSurface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(pSurface));
    }
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_ZstDrawing_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
