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

#include "bench/ui/intraday/ZstBenchWorld.h"
#include "platform/ui/DrawRecorder.h"
#include "platform/ui/cairo/CairoContext.h"
#include "tests/ui/intraday/ZstSessionContainer.h"
#include "ui/intraday/EQimZstView.h"

namespace {

constexpr int kWidth = 1200;
constexpr int kHeight = 800;

using zstbench::kMinutes;

// A day of 241 minutes: a price wandering about 10.00, its running
// average, volumes of every size.
std::vector<Minute_Unit> Day() {
    std::vector<Minute_Unit> day(kMinutes);
    double fAmount = 0, fVolume = 0;
    for (int i = 0; i < kMinutes; ++i) {
        Minute_Unit& m = day[static_cast<size_t>(i)];
        m.minute = zstbench::ShanghaiMinute(i);
        m.now = static_cast<float>(10.0 + 0.08 * std::sin(i / 17.0) + 0.03 * std::sin(i / 3.0));
        m.nowvol = static_cast<uint32_t>(2000 + 1500 * (1 + std::sin(i * 1.7)) + 40 * (i % 13));
        fAmount += m.now * m.nowvol;
        fVolume += m.nowvol;
        m.average = static_cast<float>(fAmount / fVolume);
    }
    return day;
}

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
        m_pView->showMinute2(Day(), &quote);
    }
    CChart(const CChart&) = delete;
    CChart& operator=(const CChart&) = delete;

    EQimZstView& View() { return *m_pView; }

private:
    ZstSessionContainer m_container;  // the fixed day of the main exchanges
    tk::TRef<EQimZstView> m_pView;
};

// What the reference paints: one item per fill or stroke of the view's
// pass, in order, with its state.
struct CItem {
    bool bRect = false;  // a filled rectangle, else a path
    tk::CRect r;
    std::vector<double> points;  // x, y, x, y ...
    std::vector<bool> moves;     // per point: starts a subpath
    int nMode = 0;
    tk::CColor colour;
    double fWidth = 1, fAlpha = 1;
    bool bAntialias = true;
    std::vector<double> dash;
};

std::vector<CItem> ItemsOf(const tk::CDrawRecorder& recorder) {
    std::vector<CItem> items;
    CItem state, path;
    tk::CColor stroke, fill;
    for (const tk::CDrawCall& call : recorder.Calls()) {
        const std::vector<double>& a = call.args;
        if (call.op == "SetStrokeColor") {
            stroke = tk::CColor::Rgb(a[0], a[1], a[2], a[3]);
        } else if (call.op == "SetFillColor") {
            fill = tk::CColor::Rgb(a[0], a[1], a[2], a[3]);
        } else if (call.op == "SetLineWidth") {
            state.fWidth = a[0];
        } else if (call.op == "SetAlpha") {
            state.fAlpha = a[0];
        } else if (call.op == "SetShouldAntialias") {
            state.bAntialias = a[0] != 0;
        } else if (call.op == "SetLineDash") {
            state.dash.assign(a.begin() + 1, a.end());
        } else if (call.op == "MoveTo" || call.op == "LineTo") {
            path.points.push_back(a[0]);
            path.points.push_back(a[1]);
            path.moves.push_back(call.op == "MoveTo");
        } else if (call.op == "AddRect") {
            const double x[] = {a[0], a[0] + a[2], a[0] + a[2], a[0], a[0]};
            const double y[] = {a[1], a[1], a[1] + a[3], a[1] + a[3], a[1]};
            for (int i = 0; i < 5; ++i) {
                path.points.push_back(x[i]);
                path.points.push_back(y[i]);
                path.moves.push_back(i == 0);
            }
        } else if (call.op == "DrawPath") {
            CItem item = state;
            item.points = std::move(path.points);
            item.moves = std::move(path.moves);
            item.nMode = static_cast<int>(a[0]);
            item.colour = item.nMode == tk::kPathStroke ? stroke : fill;
            if (!item.points.empty()) items.push_back(std::move(item));
            path = CItem();
        } else if (call.op == "BeginPath") {
            path = CItem();
        } else if (call.op == "FillRect") {
            CItem item = state;
            item.bRect = true;
            item.r = tk::CRect(a[0], a[1], a[2], a[3]);
            item.colour = fill;
            items.push_back(std::move(item));
        }
    }
    return items;
}

void PaintDirect(cairo_t* cr, const std::vector<CItem>& items) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const CItem& item : items) {
        const tk::CColor& c = item.colour;
        cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * item.fAlpha);
        cairo_set_antialias(cr, item.bAntialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        if (item.bRect) {
            cairo_rectangle(cr, item.r.origin.x, item.r.origin.y, item.r.size.width,
                            item.r.size.height);
            cairo_fill(cr);
            continue;
        }
        cairo_set_line_width(cr, item.fWidth);
        cairo_set_dash(cr, item.dash.data(), static_cast<int>(item.dash.size()), 0);
        for (size_t i = 0; i < item.moves.size(); ++i) {
            if (item.moves[i]) {
                cairo_move_to(cr, item.points[2 * i], item.points[2 * i + 1]);
            } else {
                cairo_line_to(cr, item.points[2 * i], item.points[2 * i + 1]);
            }
        }
        if (item.nMode == tk::kPathStroke) {
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
    }
}

// The pixels in which two surfaces of the chart's size differ by more than
// one step of a component.
size_t DifferingPixels(cairo_surface_t* a, cairo_surface_t* b) {
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const unsigned char* pa = cairo_image_surface_get_data(a);
    const unsigned char* pb = cairo_image_surface_get_data(b);
    const int nStride = cairo_image_surface_get_stride(a);
    size_t n = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const unsigned char* p = pa + y * nStride + 4 * x;
            const unsigned char* q = pb + y * nStride + 4 * x;
            for (int k = 0; k < 4; ++k) {
                if (std::abs(int(p[k]) - int(q[k])) > 1) {
                    ++n;
                    break;
                }
            }
        }
    }
    return n;
}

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
    std::vector<CItem> items;
    {
        CChart chart;
        tk::CDrawRecorder recorder;
        chart.View().DrawRect(recorder, chart.View().Bounds());
        items = ItemsOf(recorder);
    }
    size_t nPoints = 0;
    for (const CItem& item : items)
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
        PaintDirect(cr, items);
        cairo_destroy(cr);
        state.counters["differing pixels"] = static_cast<double>(DifferingPixels(pOurs, pRef));
        cairo_surface_destroy(pOurs);
        cairo_surface_destroy(pRef);
    }
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(pSurface);
        PaintDirect(cr, items);
        cairo_destroy(cr);
        cairo_surface_flush(pSurface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(pSurface));
    }
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_ZstPaint_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
