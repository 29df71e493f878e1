// The ten-level order-book panel painted whole through the cairo drawing
// context with the headless backend's Pango measurer (ours): 240 × 420
// points, the shipped black scheme, a Shanghai share with ten asks and ten
// bids shown as amounts in 万, 60 texts and the divider line.
//
// The reference paints the same with direct cairo and Pango calls: the
// same texts written with snprintf every pass, each shaped once in a layout
// of its own that measures it for the columns and then draws it, clipped to
// its cell and aligned in it as the panel aligns it, and the same line.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/ui/intraday/ZstBenchWorld.h"
#include "platform/ui/DrawRecorder.h"
#include "platform/ui/cairo/CairoContext.h"
#include "platform/ui/cairo/PangoSupport.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/PositionInfo.h"
#include "ui/intraday/DataFulltickComponent.h"

namespace {

constexpr double kWidth = 240, kHeight = 420;
// The reference also has ten levels written into it as literals: the two name tables, the 20 rows
// in fRow, the l + 9 of the bids and the 10 * fRow of the divider. Changing this number means
// changing those with it.
constexpr int kLevels = 10;
constexpr float kClose = 10.00F;

// Index l - 1 holds level l, best prices first. Level 1 is an ask near 10.01 for 1037 and a bid
// near 10.00 for 2011; level 10 is an ask near 10.10 for 10037 and a bid near 9.91 for 20011.
std::vector<MmpInfo> Book() {
    std::vector<MmpInfo> levels;
    for (int l = 1; l <= kLevels; ++l) {
        MmpInfo m;
        m.sellp = 10.00F + 0.01F * static_cast<float>(l);
        m.sellv = 1000U * static_cast<unsigned>(l) + 37;
        m.buyp = 10.01F - 0.01F * static_cast<float>(l);
        m.buyv = 2000U * static_cast<unsigned>(l) + 11;
        levels.push_back(m);
    }
    return levels;
}

// The panel gets the same Book() and kClose that the reference reads, so a change to either
// reaches both sides of the comparison.
tk::TRef<DataFulltickComponent> MakePanel() {
    auto panel =
        tk::MakeRef<DataFulltickComponent>(tk::CRect(0, 0, kWidth, kHeight), zstbench::Core(), 8);
    panel->bLevel2 = true;
    panel->bonlymmpflag = true;
    panel->mySetcode = 1;
    panel->m_zqdm = "600000";
    panel->closep = kClose;
    panel->showMmp(Book(), 2);
    panel->m_bpkvolflag = false;
    return panel;
}

// The caller owns the surface and destroys it.
cairo_surface_t* NewSurface() {
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth), int(kHeight));
}

void BM_TenLevelPaint_Ours(benchmark::State& state) {
    tk::TRef<DataFulltickComponent> panel = MakePanel();
    // An untimed pass into a recorder proves the workload before anything is measured: three texts
    // per ask and three per bid, 6 * 10 = 60. It runs before the surface exists, so the early
    // return has nothing to release.
    tk::CDrawRecorder recorder;
    panel->DrawRect(recorder, panel->Bounds());
    if (recorder.StringsOf("DrawText").size() != 6 * kLevels) {
        state.SkipWithError("the panel did not draw its sixty texts");
        return;
    }
    cairo_surface_t* pSurface = NewSurface();
    cairo_t* cr = cairo_create(pSurface);
    {
        // The inner scope ends the context before cr is destroyed below.
        tk::CCairoContext ctx(cr);
        for (auto _ : state) {
            // Lives for one pass, so that state set by one paint does not pile up in the next.
            tk::CSaveGState save(ctx);
            panel->DrawRect(ctx, panel->Bounds());
        }
    }
    cairo_surface_flush(pSurface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(pSurface));
    cairo_destroy(cr);
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_TenLevelPaint_Ours)->Unit(benchmark::kMicrosecond);

// One text of the reference: its cell, alignment and colour.
struct Cell {
    std::string text;
    // Until the columns are known, x holds the column number (0 label, 1 price, 2 amount) and w
    // stays 0; the paint loop looks the real values up in xs and ws.
    double x, y, w, h;
    int nAlign;
    tk::CColor colour;
    double fWidth = 0, fHeight = 0;  // measured
};

void BM_TenLevelPaint_Ref(benchmark::State& state) {
    const std::shared_ptr<ColourInfo> colours = zstbench::Core()->GetColorInfo();
    const std::shared_ptr<PositionInfo> metrics = zstbench::Core()->GetPosInfo();
    const tk::CColor txt = colours->GGKPanKou_TxtColor().value_or(tk::CColor::Black());
    const tk::CColor volume = colours->GGKPanKou_VolumeColor().value_or(tk::CColor::Black());
    const tk::CColor divide = colours->GGKPanKou_DivideColor().value_or(tk::CColor::Black());
    const auto price = [&](float p) {
        return colours
            ->GetUpDownColor("GGKPanKou_PriceColor", p > kClose ? 0 : (p < kClose ? 1 : 2))
            .value_or(tk::CColor::Black());
    };
    const tk::CFontDesc font = tk::CFontDesc{std::string(), metrics->GGKPanKou_Font() - 2.0,
                                             static_cast<int>(metrics->GGKPanKou_FontBold()) != 0};
    const double fEdge = metrics->GGKPanKou_Edge();
    // 5 points above, 2 between the sides and 4 below leave 409 for 20 rows, 20.45 each.
    const double fRow = (kHeight - 5 - 6) / 20, fTop = 5;
    const std::vector<MmpInfo> book = Book();
    static const char* const kAsk[] = {"卖一", "卖二", "卖三", "卖四", "卖五",
                                       "卖六", "卖七", "卖八", "卖九", "卖十"};
    static const char* const kBid[] = {"买一", "买二", "买三", "买四", "买五",
                                       "买六", "买七", "买八", "买九", "买十"};

    cairo_surface_t* pSurface = NewSurface();
    cairo_t* cr = cairo_create(pSurface);
    // One layout per text, and one for the label width.
    std::vector<PangoLayout*> layouts;
    // One more than the texts: layouts 0 to 59 belong to the cells of the same index, the last
    // measures the label column.
    for (int i = 0; i <= 6 * kLevels; ++i) {
        PangoLayout* p = pango_cairo_create_layout(cr);
        // Each layout made from cr has a Pango context of its own, so the options are set on every
        // one, before any measuring.
        tk::ApplyTextOptions(pango_layout_get_context(p));
        pango_layout_set_font_description(p, tk::PangoFontFor(font));
        layouts.push_back(p);
    }
    PangoLayout* pLayout = layouts.back();
    // Kept outside the loop so that clear() reuses the storage and the count can be read at the
    // end.
    std::vector<Cell> cells;
    cells.reserve(6 * kLevels);
    for (auto _ : state) {
        // Texts and their widths.
        cells.clear();
        double fPriceW = 0, fVolumeW = 0, fLabelW = 0, h = 0;
        widgetbench::Measure(pLayout, "买一", &fLabelW, &h);
        char sz[64];
        // Appends one row's three cells, then measures them in the layouts of the same index,
        // which keep the shaped text for drawing. The order of the pushes matters: the widths are
        // taken from the last and last but one.
        const auto add = [&](const char* pszName, float p, uint64_t v, double y) {
            cells.push_back({pszName, 0, y, 0, fRow, tk::kAlignLeft, txt});
            std::snprintf(sz, sizeof(sz), "%.*f", 2, static_cast<double>(p));
            cells.push_back({sz, 1, y, 0, fRow, tk::kAlignCenter, price(p)});
            // The amount in 万, taking 100 shares to a unit of volume: 10.01 * 1037 * 100 / 10000
            // is about 103.8, written as 104万.
            const float a = p * static_cast<float>(v) * 100.0F / 10000.0F;
            std::snprintf(sz, sizeof(sz), a < 10 ? "%.2f万" : (a < 100 ? "%.1f万" : "%.0f万"),
                          static_cast<double>(a));
            cells.push_back({sz, 2, y, 0, fRow, tk::kAlignRight, volume});
            for (size_t i = cells.size() - 3; i < cells.size(); ++i)
                widgetbench::Measure(layouts[i], cells[i].text, &cells[i].fWidth,
                                     &cells[i].fHeight);
            fPriceW = std::max(fPriceW, cells[cells.size() - 2].fWidth);
            fVolumeW = std::max(fVolumeW, cells.back().fWidth);
        };
        // Asks run from ten down to one, so level 10 starts at 5 and level 1 at 189.05; the bids
        // follow from 211.5.
        for (int l = kLevels; l >= 1; --l)
            add(kAsk[l - 1], book[l - 1].sellp, book[l - 1].sellv, (kLevels - l) * fRow + fTop);
        for (int l = 1; l <= kLevels; ++l)
            add(kBid[l - 1], book[l - 1].buyp, book[l - 1].buyv, (l + 9) * fRow + fTop + 2);
        // What the edges and the widest texts leave is split into two equal gaps, which puts the
        // right end of the amounts at kWidth - fEdge. All sixty texts must be measured first.
        const double fGap = (kWidth - 2 * fEdge - fLabelW - fPriceW - fVolumeW) / 2;
        const double xs[] = {fEdge, fEdge + fLabelW + fGap, fEdge + fLabelW + 2 * fGap + fPriceW};
        const double ws[] = {fLabelW, fPriceW, fVolumeW};

        // The texts, each clipped to its cell and aligned in it.
        for (size_t i = 0; i < cells.size(); ++i) {
            const Cell& c = cells[i];
            const auto nColumn = static_cast<size_t>(c.x);
            const double x = xs[nColumn], w = ws[nColumn];
            double fShift = 0;
            if (c.nAlign == tk::kAlignRight) fShift = w - c.fWidth;
            if (c.nAlign == tk::kAlignCenter) fShift = (w - c.fWidth) / 2;
            // A clip can only shrink, so without the restore the next cell would be cut to its
            // overlap with this one.
            cairo_save(cr);
            cairo_rectangle(cr, x, c.y, w, c.h);
            cairo_clip(cr);
            widgetbench::SetColour(cr, c.colour);
            cairo_move_to(cr, x + fShift, c.y);
            pango_cairo_show_layout(cr, layouts[i]);
            cairo_restore(cr);
        }
        // The divider.
        const double y = 10 * fRow + fTop + 1 - (fRow - h) / 2;
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
        widgetbench::SetColour(cr, divide);
        cairo_set_line_width(cr, metrics->GGKPanKou_MMPSpanLine());
        cairo_move_to(cr, fEdge, y);
        cairo_line_to(cr, kWidth - fEdge, y);
        cairo_stroke(cr);
        // The divider is drawn outside any save, so the antialiasing is put back by hand for the
        // next pass.
        cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    }
    cairo_surface_flush(pSurface);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(pSurface));
    for (PangoLayout* p : layouts)
        g_object_unref(p);
    cairo_destroy(cr);
    cairo_surface_destroy(pSurface);
    state.counters["texts"] = static_cast<double>(cells.size());
}
BENCHMARK(BM_TenLevelPaint_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
