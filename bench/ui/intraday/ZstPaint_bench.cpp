// One paint of the intraday chart: a 241-minute Shanghai day with its
// volume pane at 1200 × 800, in the BrKf layout (area under the price line,
// grid with the dashed middle line, price and average lines, 241 volume
// bars), through the toolkit's cairo context into an image surface.
//
// The reference draws the same with direct cairo calls on a surface of the
// same size: the same rectangles, polylines, bars and grid segments in the
// same colours, widths, dash and anti-aliasing, their coordinates worked
// out beforehand (taken once from a recording of the view's own pass), so
// that the difference is the view's own work: the mappings, the layer
// states and the toolkit's context.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/ui/intraday/ZstBenchItems.h"
#include "bench/ui/intraday/ZstBenchWorld.h"
#include "platform/ui/DrawRecorder.h"
#include "platform/ui/cairo/CairoContext.h"
#include "tests/ui/intraday/ZstSessionContainer.h"
#include "ui/intraday/EQimZstView.h"

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 800;

using zstbench::kMinutes;

// The view with the day.
class CChart {
public:
    CChart() {
        QimCore* pCore = zstbench::Core();
        m_pView = tk::MakeRef<EQimZstView>(tk::CRect(0, 0, kWidth, kHeight), 15.0F, 12.0F, 12.0F,
                                           pCore->GetFxtColorData(), pCore, "600000", 1, false,
                                           false, false);
        m_pView->m_delegate = &m_container;
        EQimSinHqInfo quote;
        quote.setcode = 1;
        quote.gpcode = "600000";
        quote.closeP = 10;
        quote.openP = 9.99F;
        quote.maxP = 10.12F;
        quote.minP = 9.88F;
        quote.xsflag = 2;
        m_pView->showMinute2(zstbench::WavyDay(), &quote);
    }
    CChart(const CChart&) = delete;
    CChart& operator=(const CChart&) = delete;

    EQimZstView& View() { return *m_pView; }

private:
    ZstSessionContainer m_container;  // the fixed day of the main exchanges
    tk::TRef<EQimZstView> m_pView;
};

void BM_ZstPaint_Ours(benchmark::State& state) {
    CChart chart;
    EQimZstView& view = chart.View();
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(pSurface);
        {
            tk::CCairoContext ctx(cr);
            view.DrawRect(ctx, view.Bounds());
        }
        cairo_destroy(cr);
        cairo_surface_flush(pSurface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(pSurface));
    }
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_ZstPaint_Ours)->Unit(benchmark::kMicrosecond);

void BM_ZstPaint_Ref(benchmark::State& state) {
    std::vector<zstbench::CItem> items;
    {
        CChart chart;
        tk::CDrawRecorder recorder;
        chart.View().DrawRect(recorder, chart.View().Bounds());
        items = zstbench::ItemsOf(recorder);
    }
    size_t nPoints = 0;
    for (const zstbench::CItem& item : items)
        nPoints += item.moves.size();
    state.counters["items"] = static_cast<double>(items.size());
    state.counters["points"] = static_cast<double>(nPoints);
    {
        // The reference paints what the view paints.
        CChart chart;
        cairo_surface_t* pOurs = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        cairo_surface_t* pRef = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
        cairo_t* cr = cairo_create(pOurs);
        {
            tk::CCairoContext ctx(cr);
            chart.View().DrawRect(ctx, chart.View().Bounds());
        }
        cairo_destroy(cr);
        cr = cairo_create(pRef);
        zstbench::PaintDirect(cr, items);
        cairo_destroy(cr);
        state.counters["differing pixels"] =
            static_cast<double>(zstbench::DifferingPixels(pOurs, pRef));
        cairo_surface_destroy(pOurs);
        cairo_surface_destroy(pRef);
    }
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
BENCHMARK(BM_ZstPaint_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
