// The filled quote table repainted whole at 1440 × 900 through the headless
// backend (cairo context, Pango text) on the shipped black skin: the quote
// table page of the shipped Shanghai A zone (layout "AB", 18 columns) in a
// window of that size, filled once from quote_peer with the rows that fit
// (31), its header, rows with their grid lines and every cell's text.
//
// The reference paints the same into a surface of the same size with
// direct cairo and Pango calls, taken once from a recording of the window:
// the same transforms, fills, lines and clips in the same order, and every
// text (its font, colour, place and alignment) laid out anew per frame as
// the views do, through one Pango layout (bench/support/CairoReplay.h).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>

#include "bench/support/CairoReplay.h"
#include "bench/ui/lists/ListsBenchWorld.h"
#include "bench/ui/widgets/WidgetBenchWorld.h"

namespace {

constexpr double kWidth = 1440;
constexpr double kHeight = 900;

using cairoreplay::CPangoFonts;
using cairoreplay::CReplay;
using cairoreplay::CTextCollector;

// The table at 1440 × 900 and the recording of one repaint of it.
struct CRepaintWorld {
    CRepaintWorld() : world(kWidth, kHeight) {
        world.Repaint();
        world.Window().Draw(recording, tk::CRect(0, 0, kWidth, kHeight));
    }
    listsbench::CTableWorld world;
    CTextCollector recording;
    CPangoFonts fonts;  // for the run
};

CRepaintWorld& RepaintWorld() {
    static auto* s_pWorld = new CRepaintWorld();
    return *s_pWorld;
}

void BM_TableRepaint_Ours(benchmark::State& state) {
    CRepaintWorld& w = RepaintWorld();
    const int nRows = w.world.Page().tableView()->NumberOfRows();
    if (nRows < 30) {
        state.SkipWithError("the table was not filled");
        return;
    }
    for (auto _ : state) {
        w.world.Repaint();
        benchmark::DoNotOptimize(cairo_image_surface_get_data(w.world.Surface()));
    }
    state.counters["rows"] = nRows;
    state.counters["texts"] = static_cast<double>(w.recording.texts.size());
    state.counters["calls"] = static_cast<double>(w.recording.Calls().size());
}
BENCHMARK(BM_TableRepaint_Ours)->Unit(benchmark::kMicrosecond);

void BM_TableRepaint_Ref(benchmark::State& state) {
    CRepaintWorld& w = RepaintWorld();
    cairo_surface_t* pSurface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth), int(kHeight));
    PangoLayout* pLayout = nullptr;
    int nUnpainted = 0;
    std::string unpainted;
    for (auto _ : state) {
        cairo_t* cr = cairo_create(pSurface);
        if (pLayout == nullptr) pLayout = pango_cairo_create_layout(cr);
        CReplay replay(cr, pLayout, w.recording, w.fonts);
        nUnpainted = replay.Paint();
        unpainted = replay.unpainted;
        cairo_destroy(cr);
        cairo_surface_flush(pSurface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(pSurface));
    }
    if (pLayout != nullptr) g_object_unref(pLayout);
    cairo_surface_destroy(pSurface);
    if (nUnpainted > 0) state.SkipWithError(("a call not painted: " + unpainted).c_str());
}
BENCHMARK(BM_TableRepaint_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
