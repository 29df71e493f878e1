// Repainting a chart-like view (240 candles, three indicator lines, a dashed
// grid and axis texts) into a 1600 × 1000 image: through a window, its view
// tree and the cairo drawing context (ours) against the same drawing made
// with cairo and Pango calls directly (the reference). Both clear the image
// first, as a repaint must. And on a display (Xvfb in practice): Display of
// the same window under the GTK backend, which paints into the window's
// backing surface before it returns, against the headless repaint.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/platform/ui/GtkBench.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/Window.h"
#include "platform/ui/cairo/PangoSupport.h"
#include "platform/ui/gtk/GtkBackend.h"
#include "platform/ui/gtk/GtkWindowHost.h"
#include "platform/ui/headless/HeadlessBackend.h"

namespace {

// Draws one fixed chart again and again and reports the time and rate per full repaint. TheChart
// holds the generated prices, averages, label texts and the mapping to pixels; ChartView::DrawRect
// and DrawDirect both read it and issue the same shapes in the same order, so a change to one
// drawing needs the same change in the other. Each benchmark builds the chart and draws once
// before its timed loop. Those with a window install a backend before creating it, and close it
// and drop their references before the backend is unset.
constexpr int kBars = 240;
constexpr double kWidth = 1600, kHeight = 1000;
// The plot area, 1490 by 880 pixels. The 100 pixels left at the right hold the price texts and the
// 100 below hold the dates.
constexpr double kLeft = 10, kTop = 20, kRight = 1500, kBottom = 900;
constexpr int kPriceLabels = 9, kDateLabels = 6;
constexpr double kFontSize = 12;

struct Bar {
    double open, high, low, close;
};

struct Chart {
    std::vector<Bar> bars;
    std::vector<double> ma[3];
    // Start values outside the range of the prices, so the first bar replaces both.
    double lo = 1e9, hi = -1e9;
    std::vector<std::string> priceTexts, dateTexts;

    Chart() {
        unsigned seed = 12345;
        auto Rand = [&] {
            // A fixed seed and unsigned wrap-around give the same bars in each run. Bits 16 to 30
            // make a number from 0 to 1: the first is 21468 / 32767, about 0.655, so the first bar
            // goes from 12 to about 12.11.
            seed = seed * 1103515245u + 12345u;
            return double((seed >> 16) & 0x7fff) / 32767.0;
        };
        double p = 12.0;
        for (int i = 0; i < kBars; ++i) {
            Bar b;
            b.open = p;
            b.close = p * (1 + (Rand() - 0.5) * 0.06);
            // High and low start from the outer ends of the body and move outwards by up to 2 %,
            // so low <= open, close <= high holds for each bar.
            b.high = std::max(b.open, b.close) * (1 + Rand() * 0.02);
            b.low = std::min(b.open, b.close) * (1 - Rand() * 0.02);
            p = b.close;
            bars.push_back(b);
            lo = std::min(lo, b.low);
            hi = std::max(hi, b.high);
        }
        const int periods[3] = {5, 10, 20};
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < kBars; ++i) {
                // The first bars have fewer predecessors than the period, so they average what
                // there is: with period 5, bar 2 takes bars 0 to 2 and bar 10 takes bars 6 to 10.
                // Each line thus has a point for every bar.
                int n = std::min(i + 1, periods[k]);
                double s = 0;
                for (int j = i - n + 1; j <= i; ++j)
                    s += bars[j].close;
                ma[k].push_back(s / n);
            }
        char buf[32];
        for (int i = 0; i < kPriceLabels; ++i) {
            // Label 0 is the lowest price and label 8 the highest, matching the grid lines, which
            // are 880 / 8 = 110 pixels apart.
            std::snprintf(buf, sizeof buf, "%.2f", lo + (hi - lo) * i / (kPriceLabels - 1));
            priceTexts.push_back(buf);
        }
        for (int i = 0; i < kDateLabels; ++i) {
            std::snprintf(buf, sizeof buf, "2024-%02d-%02d", 1 + i * 2, 5 + i);
            dateTexts.push_back(buf);
        }
    }
    // The middle of a bar's slot. Slots are 1490 / 240, about 6.2 pixels wide, so bar 0 is at
    // about 13.1 and bar 239 at about 1496.9.
    double X(int i) const { return kLeft + (kRight - kLeft) * (i + 0.5) / kBars; }
    // Higher prices get smaller y: lo maps to 900 and hi to 20. Needs hi > lo.
    double Y(double v) const { return kBottom - (v - lo) / (hi - lo) * (kBottom - kTop); }
    double BarWidth() const { return (kRight - kLeft) / kBars * 0.7; }
};

// Built on the first call; the benchmarks call it before their loops so that this is not timed.
const Chart& TheChart() {
    static const Chart s_chart;
    return s_chart;
}

const double kDash[] = {3, 3};
const tk::CColor kUp = tk::CColor::Rgb(0.9, 0.1, 0.1);
const tk::CColor kDown = tk::CColor::Rgb(0.1, 0.7, 0.2);
const tk::CColor kGrid = tk::CColor::White(0.6);
const tk::CColor kMa[3] = {tk::CColor::Rgb(1, 0.6, 0), tk::CColor::Rgb(0.2, 0.4, 1),
                           tk::CColor::Rgb(0.7, 0, 0.7)};

// --- ours: a flipped view drawing through the toolkit's context ---

class ChartView : public tk::CView {
public:
    using tk::CView::CView;
    // With y growing downwards, as in a plain cairo image, the view can use the same coordinates
    // as DrawDirect.
    bool IsFlipped() const override { return true; }

    void DrawRect(tk::IDrawContext& ctx, const tk::CRect&) override {
        const Chart& c = TheChart();
        ctx.SetShouldAntialias(false);
        ctx.SetStrokeColor(kGrid);
        ctx.SetLineWidth(1);
        ctx.SetLineDash(0, kDash, 2);
        ctx.BeginPath();
        for (int i = 0; i < kPriceLabels; ++i) {
            double y = kBottom - (kBottom - kTop) * i / (kPriceLabels - 1);
            ctx.MoveTo(kLeft, y);
            ctx.LineTo(kRight, y);
        }
        ctx.StrokePath();
        // Back to solid lines, or the wicks and averages below would be dashed too.
        ctx.SetLineDash(0, nullptr, 0);
        double w = c.BarWidth();
        for (int i = 0; i < kBars; ++i) {
            const Bar& b = c.bars[i];
            const tk::CColor& col = b.close >= b.open ? kUp : kDown;
            ctx.SetStrokeColor(col);
            ctx.SetFillColor(col);
            ctx.BeginPath();
            ctx.MoveTo(c.X(i), c.Y(b.high));
            ctx.LineTo(c.X(i), c.Y(b.low));
            ctx.StrokePath();
            // The higher price gives the upper edge, y0. A bar whose open and close nearly meet
            // would have almost no body, so its height is at least 1 pixel.
            double y0 = c.Y(std::max(b.open, b.close)), y1 = c.Y(std::min(b.open, b.close));
            ctx.FillRect(tk::CRect(c.X(i) - w / 2, y0, w, std::max(1.0, y1 - y0)));
        }
        ctx.SetShouldAntialias(true);
        ctx.SetLineWidth(1.5);
        for (int k = 0; k < 3; ++k) {
            ctx.SetStrokeColor(kMa[k]);
            ctx.BeginPath();
            ctx.MoveTo(c.X(0), c.Y(c.ma[k][0]));
            for (int i = 1; i < kBars; ++i)
                ctx.LineTo(c.X(i), c.Y(c.ma[k][i]));
            ctx.StrokePath();
        }
        tk::CTextStyle style{tk::SystemFont(kFontSize), tk::CColor::White(0.2), tk::kAlignRight,
                             tk::kBreakClip};
        // Each 18-pixel box is centred on its grid line, and its right edge is at 1504 + 90 =
        // 1594, inside the image.
        for (int i = 0; i < kPriceLabels; ++i) {
            double y = kBottom - (kBottom - kTop) * i / (kPriceLabels - 1);
            ctx.DrawText(c.priceTexts[i], tk::CRect(kRight + 4, y - 9, 90, 18), style);
        }
        style.nAlign = tk::kAlignCenter;
        for (int i = 0; i < kDateLabels; ++i) {
            double x = kLeft + (kRight - kLeft) * i / (kDateLabels - 1);
            ctx.DrawText(c.dateTexts[i], tk::CRect(x - 50, kBottom + 4, 100, 18), style);
        }
    }
};

void BM_ChartRepaint_Ours(benchmark::State& state) {
    TheChart();
    tk::CHeadlessBackend backend;
    tk::SetBackend(&backend);
    {
        tk::TRef<tk::CWindow> window = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, kWidth, kHeight));
        window->SetBackgroundColor(tk::CColor::White(1));
        tk::TRef<ChartView> view = tk::MakeRef<ChartView>(tk::CRect(0, 0, kWidth, kHeight));
        window->ContentView()->AddSubview(view);
        tk::CHeadlessWindowHost* host = tk::CHeadlessWindowHost::Of(window);
        // A first repaint outside the timing, so one-time costs of drawing do not count; the
        // reference does the same.
        host->Render();
        for (auto _ : state) {
            view->SetNeedsDisplay();
            host->Render();
            benchmark::DoNotOptimize(cairo_image_surface_get_data(host->Surface()));
        }
        window->Close();
    }
    tk::SetBackend(nullptr);
    // Iterations divided by the measured time: 2 ms a repaint shows as 500.
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// --- the reference: the same drawing with cairo and Pango directly ---

void SetRgb(cairo_t* cr, const tk::CColor& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Aligns by hand: with no layout width set, Pango has no box to align in, so the offset comes from
// the measured text. A text of 30720 Pango units is 30 pixels wide; in a 90-pixel box, right
// alignment moves it by 60.
void ShowText(cairo_t* cr, PangoLayout* layout, const std::string& text, double x, double y,
              double w, double h, PangoAlignment align) {
    pango_layout_set_text(layout, text.data(), int(text.size()));
    pango_layout_set_width(layout, -1);
    int tw = 0, th = 0;
    pango_layout_get_size(layout, &tw, &th);
    double fText = double(tw) / PANGO_SCALE;
    double dx = align == PANGO_ALIGN_RIGHT    ? w - fText
                : align == PANGO_ALIGN_CENTER ? (w - fText) / 2
                                              : 0;
    // A cairo clip can only shrink, so it is undone after each text; otherwise the next box would
    // be cut by this one.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_move_to(cr, x + dx, y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
}

void DrawDirect(cairo_t* cr, PangoLayout* layout) {
    const Chart& c = TheChart();
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    SetRgb(cr, kGrid);
    cairo_set_line_width(cr, 1);
    cairo_set_dash(cr, kDash, 2, 0);
    for (int i = 0; i < kPriceLabels; ++i) {
        double y = kBottom - (kBottom - kTop) * i / (kPriceLabels - 1);
        cairo_move_to(cr, kLeft, y);
        cairo_line_to(cr, kRight, y);
    }
    // cairo_stroke and cairo_fill clear the path, which is why no new path is begun here as in
    // DrawRect.
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    double w = c.BarWidth();
    for (int i = 0; i < kBars; ++i) {
        const Bar& b = c.bars[i];
        SetRgb(cr, b.close >= b.open ? kUp : kDown);
        cairo_move_to(cr, c.X(i), c.Y(b.high));
        cairo_line_to(cr, c.X(i), c.Y(b.low));
        cairo_stroke(cr);
        double y0 = c.Y(std::max(b.open, b.close)), y1 = c.Y(std::min(b.open, b.close));
        cairo_rectangle(cr, c.X(i) - w / 2, y0, w, std::max(1.0, y1 - y0));
        cairo_fill(cr);
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    cairo_set_line_width(cr, 1.5);
    for (int k = 0; k < 3; ++k) {
        SetRgb(cr, kMa[k]);
        cairo_move_to(cr, c.X(0), c.Y(c.ma[k][0]));
        for (int i = 1; i < kBars; ++i)
            cairo_line_to(cr, c.X(i), c.Y(c.ma[k][i]));
        cairo_stroke(cr);
    }
    SetRgb(cr, tk::CColor::White(0.2));
    for (int i = 0; i < kPriceLabels; ++i) {
        double y = kBottom - (kBottom - kTop) * i / (kPriceLabels - 1);
        ShowText(cr, layout, c.priceTexts[i], kRight + 4, y - 9, 90, 18, PANGO_ALIGN_RIGHT);
    }
    for (int i = 0; i < kDateLabels; ++i) {
        double x = kLeft + (kRight - kLeft) * i / (kDateLabels - 1);
        ShowText(cr, layout, c.dateTexts[i], x - 50, kBottom + 4, 100, 18, PANGO_ALIGN_CENTER);
    }
}

void BM_ChartRepaint_Ref(benchmark::State& state) {
    TheChart();
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth), int(kHeight));
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    // The toolkit's own text options and font, so both sides render the same glyphs.
    tk::ApplyTextOptions(pango_layout_get_context(layout));
    pango_layout_set_font_description(layout, tk::PangoFontFor(tk::SystemFont(kFontSize)));
    DrawDirect(cr, layout);
    for (auto _ : state) {
        DrawDirect(cr, layout);
        // cairo requires a flush before the pixels are read directly.
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// --- Display under GTK against the headless repaint of the same view ---

// The headless window's repaint, as BM_ChartRepaint_Ours.
void BM_ChartDisplayGtk_RefHeadless(benchmark::State& state) {
    BM_ChartRepaint_Ours(state);
}
void BM_ChartDisplayGtkFramed_RefHeadless(benchmark::State& state) {
    BM_ChartRepaint_Ours(state);
}

// Display after Display; with bFramed, GTK's frame (the copy of the backing
// surface to the server) runs between two, outside the measured time.
void ChartDisplayGtk(benchmark::State& state, bool bFramed) {
    tk::CGtkBackend* pGtk = OpenGtkForBench(state);
    if (!pGtk) return;
    TheChart();
    tk::CRunLoop& loop = tk::CRunLoop::Main();
    {
        tk::TRef<tk::CWindow> window =
            tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, kWidth, kHeight), tk::kStyleTitled);
        window->SetBackgroundColor(tk::CColor::White(1));
        tk::TRef<ChartView> view = tk::MakeRef<ChartView>(tk::CRect(0, 0, kWidth, kHeight));
        window->ContentView()->AddSubview(view);
        window->MakeKeyAndOrderFront();
        auto* host = tk::CGtkWindowHost::Of(window);
        // Waits for the window's first draw, so that it falls outside the loop; if the deadline
        // passes first, the run goes on all the same.
        loop.RunUntil([&] { return host->DrawCount() > 0; }, loop.Now() + 10);
        for (auto _ : state) {
            view->SetNeedsDisplay();
            window->Display();
            // GTK's copy to the screen is not what is measured.
            if (!bFramed) continue;
            state.PauseTiming();
            // Runs what is ready without blocking and stops when nothing more is dispatched.
            while (g_main_context_iteration(nullptr, FALSE)) {
            }
            state.ResumeTiming();
        }
        window->Close();
    }
    tk::SetBackend(nullptr);
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Here the main loop is not run between two Displays.
void BM_ChartDisplayGtk_Ours(benchmark::State& state) {
    ChartDisplayGtk(state, false);
}
void BM_ChartDisplayGtkFramed_Ours(benchmark::State& state) {
    ChartDisplayGtk(state, true);
}

}  // namespace

BENCHMARK(BM_ChartRepaint_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartRepaint_Ref)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartDisplayGtk_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartDisplayGtk_RefHeadless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartDisplayGtkFramed_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartDisplayGtkFramed_RefHeadless)->Unit(benchmark::kMillisecond);
