// The candlestick chart's drawing.
//
// Chart repaint: drawRect of the drawing view with 150 day bars, MA on the
// price pane, VOL and MACD below, at 1200 × 800 through the cairo context
// into an image surface; the reference draws the same shadows, bodies,
// columns, polylines and sticks with a direct loop of cairo calls at
// positions computed from the same slot geometry and scales.
//
// Full chart repaint: the chart view's background, pane frames and dotted
// grid with the drawing view's 120 day candles, MA, VOL and MACD, against
// the same fills and strokes in a direct loop.
//
// Indicator panes alone: drawZb of six panes (VOL, MACD, KDJ, RSI, BOLL
// with its price bars, WR) into the same surface, against a direct loop
// stroking each pane's lines (and BOLL's bars) with cairo.
//
// Zoom step: OnSubView2 on 1,000 bars in a headless window (count,
// geometry, calIt, display11 with its repaint), against the repaint alone
// plus a direct loop computing the same window and slot widths, and
// against that loop followed by the zoomed bars painted with cairo.
//
// Gap marks: drawQuekou over 150 day bars climbing in steps (12 open up
// gaps, at most 10 marked) into the surface, against a direct loop finding
// the same gaps in plain float arrays and filling their bands with cairo.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "bench/ui/candle/FxtBenchWorld.h"
#include "bench/ui/candle/FxtRefCandles.h"
#include "platform/ui/DrawRecorder.h"
#include "platform/ui/Window.h"
#include "platform/ui/cairo/CairoContext.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"

namespace {

using fxtbench::CChart;
using fxtbench::CRefCandles;
using fxtbench::kHeight;
using fxtbench::kWidth;
using fxtbench::MinMax;
using fxtbench::PaintInto;
using fxtbench::Polyline;
using fxtbench::SetColour;

// --- Chart repaint ----------------------------------------------------------

CChart& RepaintChart() {
    static auto* s_p = new CChart(150, 150, {"MA", "VOL", "MACD"});  // lives for the run
    return *s_p;
}

void BM_FxtRepaint_Ours(benchmark::State& state) {
    CChart& c = RepaintChart();
    if (c.formulas.size() != 3 || c.view->m_ZbData.size() != 150) {
        state.SkipWithError("the panes have no indicator results");
        return;
    }
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    for (auto _ : state)
        PaintInto(pSurface, [&](cairo_t* cr) {
            tk::CCairoContext ctx(cr);
            c.draw->DrawRect(ctx, c.draw->Bounds());
        });
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_FxtRepaint_Ours)->Unit(benchmark::kMicrosecond);

void BM_FxtRepaint_Ref(benchmark::State& state) {
    CChart& c = RepaintChart();
    if (c.formulas.size() != 3) {
        state.SkipWithError("a formula is missing");
        return;
    }
    const CRefCandles candles(c);
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    for (auto _ : state)
        PaintInto(pSurface, candles);
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_FxtRepaint_Ref)->Unit(benchmark::kMicrosecond);

// --- Full chart repaint ---------------------------------------------------------
//
// The chart view's own pass (background, pane frames, dotted grid) and the
// drawing view's over 120 day candles with MA, VOL and MACD, against the
// reference's fill, frame and grid calls followed by its candle loop.

CChart& FullChart() {
    static auto* s_p = new CChart(120, 120, {"MA", "VOL", "MACD"});  // lives for the run
    return *s_p;
}

void BM_FxtFullRepaint_Ours(benchmark::State& state) {
    CChart& c = FullChart();
    if (c.formulas.size() != 3 || c.view->m_ZbData.size() != 120) {
        state.SkipWithError("the panes have no indicator results");
        return;
    }
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    for (auto _ : state)
        PaintInto(pSurface, [&](cairo_t* cr) {
            tk::CCairoContext ctx(cr);
            c.view->DrawRect(ctx, c.view->Bounds());
            c.draw->DrawRect(ctx, c.draw->Bounds());
        });
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_FxtFullRepaint_Ours)->Unit(benchmark::kMicrosecond);

void BM_FxtFullRepaint_Ref(benchmark::State& state) {
    CChart& c = FullChart();
    if (c.formulas.size() != 3) {
        state.SkipWithError("a formula is missing");
        return;
    }
    const EQimFxtView& v = *c.view;
    const tagEQIMCLRCFG& cfg = v.eGetData->Colorcfg();
    const tk::CColor back = c.Colour(cfg.HQ_BACKCOLOR), frame = c.Colour(cfg.HQ_FXTHERICOLOR);
    const CRefCandles candles(c);
    const double pu = v.m_fPerUnitHeight;
    const std::array<const tk::CRect*, 3> rects = {&v.kLineRect, &v.volRect, &v.zbRect};
    const double dash = 1;
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    for (auto _ : state)
        PaintInto(pSurface, [&](cairo_t* cr) {
            SetColour(cr, back);
            cairo_rectangle(cr, 0, 0, kWidth, kHeight);
            cairo_fill(cr);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            cairo_set_line_width(cr, 0.5);
            SetColour(cr, frame);
            for (const tk::CRect* r : rects) {
                cairo_rectangle(cr, r->origin.x, r->origin.y, r->size.width, r->size.height);
                cairo_stroke(cr);
            }
            cairo_set_dash(cr, &dash, 1, 0);
            const tk::CRect& k = v.kLineRect;
            for (double f : {2.0, 4.0, 6.0}) {
                cairo_move_to(cr, k.origin.x, k.origin.y + f * pu);
                cairo_line_to(cr, k.MaxX(), k.origin.y + f * pu);
            }
            for (const tk::CRect* r : {&v.volRect, &v.zbRect}) {
                cairo_move_to(cr, r->origin.x, r->MidY());
                cairo_line_to(cr, r->MaxX(), r->MidY());
            }
            cairo_stroke(cr);
            cairo_set_dash(cr, nullptr, 0, 0);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
            candles(cr);
        });
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_FxtFullRepaint_Ref)->Unit(benchmark::kMicrosecond);

// --- Indicator panes alone ----------------------------------------------------

const std::vector<const char*> kSixPanes = {"VOL", "MACD", "KDJ", "RSI", "BOLL", "WR"};

CChart& PaneChart() {
    static auto* s_p = new CChart(150, 150, kSixPanes);  // lives for the run
    return *s_p;
}

void BM_FxtPanes_Ours(benchmark::State& state) {
    CChart& c = PaneChart();
    if (c.formulas.size() != kSixPanes.size() || c.view->m_ZbDataf5.size() != 150) {
        state.SkipWithError("a formula or a pane is missing");
        return;
    }
    const EQimFxtView& v = *c.view;
    const std::array<const tk::CRect*, 6> rects = {&v.kLineRect, &v.volRect,  &v.zbRect,
                                                   &v.zbf3Rect,  &v.zbf4Rect, &v.zbf5Rect};
    const std::array<const std::vector<zb_Unit>*, 6> data = {
        &v.m_ZbDataTop, &v.m_ZbDataMid, &v.m_ZbData, &v.m_ZbDataf3, &v.m_ZbDataf4, &v.m_ZbDataf5};
    const std::array<int32_t, 6> indexes = {v.m_ntopzbindex, v.m_nmidzbindex, v.m_nbotzbindex,
                                            v.m_nf3zbindex,  v.m_nf4zbindex,  v.m_nf5zbindex};
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    for (auto _ : state)
        PaintInto(pSurface, [&](cairo_t* cr) {
            tk::CCairoContext ctx(cr);
            // The price pane's formula is drawn by the bars' pass; the
            // sub-panes are the panes this measures, VOL among them.
            for (size_t k = 1; k < 6; ++k)
                c.draw->drawZb(ctx, *rects[k], *data[k], indexes[k], static_cast<int32_t>(k));
            c.draw->drawZb(ctx, v.zbRect, v.m_ZbDataTop, v.m_ntopzbindex, 2);
        });
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_FxtPanes_Ours)->Unit(benchmark::kMicrosecond);

void BM_FxtPanes_Ref(benchmark::State& state) {
    CChart& c = PaneChart();
    if (c.formulas.size() != kSixPanes.size()) {
        state.SkipWithError("a formula is missing");
        return;
    }
    const EQimFxtView& v = *c.view;
    const tagEQIMCLRCFG& cfg = v.eGetData->Colorcfg();
    const tk::CColor up = c.Colour(cfg.HQ_KPCOLOR), down = c.Colour(cfg.HQ_KNCOLOR2);
    std::array<std::vector<std::vector<float>>, 6> panes;
    std::array<float, 6> mins{}, maxs{};
    for (size_t k = 0; k < 6; ++k) {
        panes[k] = c.Lines(k);
        MinMax(panes[k], &mins[k], &maxs[k]);
    }
    const std::array<const tk::CRect*, 6> rects = {&v.zbRect,   &v.volRect,  &v.zbRect,
                                                   &v.zbf3Rect, &v.zbf4Rect, &v.zbf5Rect};
    const float x0 = static_cast<float>(v.kLineRect.origin.x) + 2;
    const float w = v.m_dWidth;
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    for (auto _ : state)
        PaintInto(pSurface, [&](cairo_t* cr) {
            cairo_set_line_width(cr, 1);
            for (size_t k = 0; k < 6; ++k) {
                const float fTop = static_cast<float>(rects[k]->origin.y);
                const float fH = static_cast<float>(rects[k]->size.height);
                const float fRange = maxs[k] - mins[k];
                if (k == 0 && fRange > 0) {  // VOL's columns
                    for (size_t i = 0; i < panes[k][0].size(); ++i) {
                        const fxtbench::WireBar& b = c.bars[static_cast<size_t>(v.m_LeftNum) + i];
                        SetColour(cr, b.fClose >= b.fOpen ? up : down);
                        const double h = (panes[k][0][i] - mins[k]) / fRange * fH;
                        cairo_rectangle(cr, x0 + v.dPer * static_cast<float>(i), fTop + fH - h, w,
                                        h);
                        cairo_fill(cr);
                    }
                }
                if (k == 4 && fRange > 0) {  // BOLL's price bars
                    for (size_t i = 0; i < panes[k][0].size(); ++i) {
                        const fxtbench::WireBar& b = c.bars[static_cast<size_t>(v.m_LeftNum) + i];
                        SetColour(cr, b.fClose >= b.fOpen ? up : down);
                        const double x = x0 + v.dPer * static_cast<float>(i) + w / 2;
                        auto Y = [&](float f) { return fTop + fH - (f - mins[k]) / fRange * fH; };
                        cairo_move_to(cr, x, Y(b.fHigh));
                        cairo_line_to(cr, x, Y(b.fLow));
                        cairo_move_to(cr, x - 1, Y(b.fOpen));
                        cairo_line_to(cr, x, Y(b.fOpen));
                        cairo_move_to(cr, x, Y(b.fClose));
                        cairo_line_to(cr, x + 1, Y(b.fClose));
                        cairo_stroke(cr);
                    }
                }
                for (size_t L = 0; L < panes[k].size(); ++L) {
                    SetColour(cr, c.Colour(cfg.HQ_ZBCOLOR[L % 6]));
                    Polyline(cr, panes[k][L], x0 + w / 2, v.dPer, fTop, fH, mins[k], maxs[k]);
                }
            }
        });
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_FxtPanes_Ref)->Unit(benchmark::kMicrosecond);

// --- Zoom step ------------------------------------------------------------------

struct CZoomWorld {
    CZoomWorld() : chart(fxtbench::kBars, 80, {"MA", "VOL", "MACD"}) {
        window = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, kWidth, kHeight));
        window->SetContentView(chart.view.get());
        window->MakeKeyAndOrderFront();
        nLeft = chart.view->m_LeftNum;
        if (chart.view->m_custom) nKept = chart.view->m_custom->m_nklinenum();
    }
    void Reset() {
        chart.view->m_DrawNum = 80;
        chart.view->m_LeftNum = nLeft;
    }
    CChart chart;
    tk::TRef<tk::CWindow> window;
    int32_t nLeft = 0, nKept = 80;
};

CZoomWorld& ZoomWorld() {
    static auto* s_p = new CZoomWorld;  // lives for the run
    return *s_p;
}

void BM_FxtZoomStep_Ours(benchmark::State& state) {
    CZoomWorld& w = ZoomWorld();
    EQimFxtView& v = *w.chart.view;
    if (v.m_AnalyseData.size() != static_cast<size_t>(fxtbench::kBars)) {
        state.SkipWithError("the bars are not held");
        return;
    }
    for (auto _ : state) {
        w.Reset();
        v.OnSubView2();
        benchmark::DoNotOptimize(v.m_DrawNum);
    }
    if (v.m_DrawNum != 157) state.SkipWithError("the zoom did not take 80 to 157 bars");
    w.Reset();
    if (v.m_custom) v.m_custom->setM_nklinenum(w.nKept);
}
BENCHMARK(BM_FxtZoomStep_Ours)->Unit(benchmark::kMicrosecond);

void BM_FxtZoomStep_Ref(benchmark::State& state) {
    CZoomWorld& w = ZoomWorld();
    EQimFxtView& v = *w.chart.view;
    const float fLeft = static_cast<float>(v.kLineRect.origin.x);
    const float fRight = fLeft + static_cast<float>(v.kLineRect.size.width) - 2;
    for (auto _ : state) {
        w.Reset();
        // The new count, the window's right edge kept, the slot and body
        // widths; then the repaint alone.
        const int32_t nNew = std::min(static_cast<int32_t>(80 * 1.97), fxtbench::kBars);
        const int32_t nLeft = std::max(0, w.nLeft + 80 - nNew);
        const float dPer = (fRight - 3 - fLeft) / static_cast<float>(nNew);
        const float fBody = dPer * 0.55F < 1 ? dPer - 1 : dPer * 0.55F;
        benchmark::DoNotOptimize(nLeft);
        benchmark::DoNotOptimize(fBody);
        w.chart.draw->Display();
    }
}
BENCHMARK(BM_FxtZoomStep_Ref)->Unit(benchmark::kMicrosecond);

// The zoom step against cairo directly: the same window and slot widths,
// then the zoomed window's 157 candles, volume columns, MA lines and MACD
// painted over the background into a surface of the window's size.
void BM_FxtZoomStep_RefDirect(benchmark::State& state) {
    CZoomWorld& w = ZoomWorld();
    EQimFxtView& v = *w.chart.view;
    w.Reset();
    v.OnSubView2();  // the zoomed geometry and scales the loop paints
    if (v.m_DrawNum != 157) {
        state.SkipWithError("the zoom did not take 80 to 157 bars");
        w.Reset();
        return;
    }
    const CRefCandles candles(w.chart);
    const tk::CColor back = w.chart.Colour(v.eGetData->Colorcfg().HQ_BACKCOLOR);
    const float fLeft = static_cast<float>(v.kLineRect.origin.x);
    const float fRight = fLeft + static_cast<float>(v.kLineRect.size.width) - 2;
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    for (auto _ : state) {
        const int32_t nNew = std::min(static_cast<int32_t>(80 * 1.97), fxtbench::kBars);
        const int32_t nLeft = std::max(0, w.nLeft + 80 - nNew);
        const float dPer = (fRight - 3 - fLeft) / static_cast<float>(nNew);
        benchmark::DoNotOptimize(nLeft);
        benchmark::DoNotOptimize(dPer);
        PaintInto(pSurface, [&](cairo_t* cr) {
            SetColour(cr, back);
            cairo_paint(cr);
            candles(cr);
        });
    }
    cairo_surface_destroy(pSurface);
    w.Reset();
    if (v.m_custom) v.m_custom->setM_nklinenum(w.nKept);
}
BENCHMARK(BM_FxtZoomStep_RefDirect)->Unit(benchmark::kMicrosecond);

// --- Gap marks -------------------------------------------------------------------

constexpr int32_t kGapMarks = 10;

// Day bars climbing in steps of 12: within a step every two bars overlap,
// each step opens 0.6 above the last, so the last bar of every step but
// the newest leaves an up gap no later bar closes.
std::vector<fxtbench::WireBar> StepBars(int n) {
    std::vector<fxtbench::WireBar> bars = fxtbench::WavyBars(n);
    for (int i = 0; i < n; ++i) {
        fxtbench::WireBar& b = bars[static_cast<size_t>(i)];
        const double c = 10.0 + 0.6 * (i / 12) + 0.05 * std::sin(i * 1.3);
        b.fClose = static_cast<float>(c);
        b.fOpen = static_cast<float>(c - 0.03 * std::sin(i * 0.7));
        b.fHigh = std::max(b.fOpen, b.fClose) + 0.08F;
        b.fLow = std::min(b.fOpen, b.fClose) - 0.07F;
        b.fAmount = b.fVolume * b.fClose;
    }
    return bars;
}

struct CGapWorld {
    CGapWorld() : chart(StepBars(150), 150, {"MA", "VOL", "MACD"}) {}
    CChart chart;
};

CGapWorld& GapWorld() {
    static auto* s_p = new CGapWorld;  // lives for the run
    return *s_p;
}

// The gap limit and unlabelled bands for one benchmark, the user's
// settings back afterwards.
class CGapSettings {
public:
    explicit CGapSettings(CustomSetting& s)
        : m_s(s), m_nMax(s.nmaxqknum()), m_nLabels(s.bshowqkdata()) {
        s.setNmaxqknum(kGapMarks);
        s.setBshowqkdata(0);
    }
    ~CGapSettings() {
        m_s.setNmaxqknum(m_nMax);
        m_s.setBshowqkdata(m_nLabels);
    }
    CGapSettings(const CGapSettings&) = delete;
    CGapSettings& operator=(const CGapSettings&) = delete;

private:
    CustomSetting& m_s;
    int32_t m_nMax;
    int8_t m_nLabels;
};

// The reference: the newest open gaps of the window in plain arrays, their
// bands filled with cairo; answers how many it found.
struct CRefGaps {
    explicit CRefGaps(const CChart& c) : v(*c.view) {
        for (int32_t i = 0; i < v.m_DrawNum; ++i) {
            const fxtbench::WireBar& b = c.bars[static_cast<size_t>(v.m_LeftNum + i)];
            highs.push_back(b.fHigh);
            lows.push_back(b.fLow);
        }
        fill = c.Colour(v.eGetData->Colorcfg().GGK_QK);
        x0 = static_cast<float>(v.kLineRect.origin.x) + 2 +
             2 * DataFxtDrawViewEx::Get5Rate(v.m_dWidth * 0.5F);
        right = static_cast<float>(v.kLineRect.origin.x + v.kLineRect.size.width);
        bottom = static_cast<float>(v.kLineRect.origin.y + v.kLineRect.size.height);
    }
    int operator()(cairo_t* cr) const {
        auto Y = [&](float p) { return bottom - (p - v.m_MinPrice) * v.m_PricePerUnit; };
        SetColour(cr, fill);
        const int n = static_cast<int>(highs.size());
        int nFound = 0;
        for (int j = n - 2; j >= 0 && nFound < kGapMarks; --j) {
            const float H = highs[static_cast<size_t>(j)], L = lows[static_cast<size_t>(j)];
            float U = lows[static_cast<size_t>(j) + 1], D = highs[static_cast<size_t>(j) + 1];
            bool bUp = true, bDown = true;
            for (int i = j + 1; i < n && (bUp || bDown); ++i) {
                bUp = bUp && lows[static_cast<size_t>(i)] > H;
                bDown = bDown && highs[static_cast<size_t>(i)] < L;
                U = std::min(U, lows[static_cast<size_t>(i)]);
                D = std::max(D, highs[static_cast<size_t>(i)]);
            }
            if (!bUp && !bDown) continue;
            const float x = x0 + static_cast<float>(j) * v.dPer;
            const float y = bUp ? Y(U) : Y(L);
            const float h = std::max(0.5F, bUp ? Y(H) - 1 - y : Y(D) - 1 - y);
            cairo_rectangle(cr, x, y + 0.5, right - x, h);
            cairo_fill(cr);
            ++nFound;
        }
        return nFound;
    }

    const EQimFxtView& v;
    std::vector<float> highs, lows;
    tk::CColor fill;
    float x0 = 0, right = 0, bottom = 0;
};

void BM_FxtGapMarks_Ours(benchmark::State& state) {
    CGapWorld& w = GapWorld();
    CChart& c = w.chart;
    if (!c.draw->m_custom || c.view->m_DrawNum != 150) {
        state.SkipWithError("no settings or not 150 bars in view");
        return;
    }
    CGapSettings settings(*c.draw->m_custom);
    // Once, outside the timing: ours marks as many gaps as the reference
    // finds, and at least the limit.
    tk::CDrawRecorder rec;
    c.draw->drawQuekou(rec);
    const auto nOurs = static_cast<int>(rec.StringsOf("FillRect").size());
    int nRef = 0;
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    PaintInto(pSurface, [&](cairo_t* cr) { nRef = CRefGaps(c)(cr); });
    if (nOurs != nRef || nOurs != kGapMarks) {
        state.SkipWithError("ours and the reference mark different numbers of gaps");
        cairo_surface_destroy(pSurface);
        return;
    }
    for (auto _ : state)
        PaintInto(pSurface, [&](cairo_t* cr) {
            tk::CCairoContext ctx(cr);
            c.draw->drawQuekou(ctx);
        });
    cairo_surface_destroy(pSurface);
    state.counters["gaps"] = nOurs;
}
BENCHMARK(BM_FxtGapMarks_Ours)->Unit(benchmark::kMicrosecond);

void BM_FxtGapMarks_Ref(benchmark::State& state) {
    CGapWorld& w = GapWorld();
    const CRefGaps gaps(w.chart);
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    int nFound = 0;
    for (auto _ : state)
        PaintInto(pSurface, [&](cairo_t* cr) { nFound = gaps(cr); });
    cairo_surface_destroy(pSurface);
    state.counters["gaps"] = nFound;
}
BENCHMARK(BM_FxtGapMarks_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
