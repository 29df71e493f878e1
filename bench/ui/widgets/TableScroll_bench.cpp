// A quote-list table scrolled one page per frame through the headless
// backend (cairo context, Pango text) on the shipped black skin: 40 rows of
// 12 columns, 60 points each, in a themed scroll view 720 × 223 with a
// coloured 23-point header, rows 20 high with the table-grid lines, so ten
// rows to a page; each frame scrolls to the next page (0, 200, 400, 600,
// then from the top again) and the window is painted.
//
// The reference paints the same with direct cairo and Pango calls into a
// surface of the same size: the view's background, the header's fill and
// its twelve titles, per row on show its background, the column edges and
// the bottom line at half a point without antialiasing, every cell's text
// (the texts, fonts, colours and places taken once per page from a
// recording of the window, each laid out anew per frame as the views do),
// and the scroller's knob.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/ui/widgets/TableScene.h"
#include "bench/ui/widgets/WidgetBenchWorld.h"
#include "platform/ui/DrawRecorder.h"

namespace {

using widgetbench::SetColour;

using tablebench::kColumns;
using tablebench::kColumnWidth;
using tablebench::kHeader;
using tablebench::kHeight;
using tablebench::kPageRows;
using tablebench::kPages;
using tablebench::kRowHeight;
using tablebench::kWidth;

// A text the window draws: where (top left, points), in what.
struct DrawnText {
    std::string text;
    double x, y, w, h;
    tk::CFontDesc font;
    tk::CColor color;
};

class CTextCollector : public tk::CDrawRecorder {
public:
    void DrawText(const std::string& s, const tk::CRect& r, const tk::CTextStyle& style) override {
        const tk::CRect d = GetCTM().ApplyToRect(r);
        texts.push_back(
            {s, d.MinX(), kHeight - d.MaxY(), d.Width(), d.Height(), style.font, style.color});
        tk::CDrawRecorder::DrawText(s, r, style);
    }
    std::vector<DrawnText> texts;
};

// The scene in the headless window, and the texts of each page.
class CTableWorld {
public:
    CTableWorld() : m_world(kWidth, kHeight), m_scene(m_world.Content()) {
        for (int p = 0; p < kPages; ++p) {
            m_scene.ScrollTo(p);
            CTextCollector rec;
            m_world.Window().Draw(rec, tk::CRect(0, 0, kWidth, kHeight));
            pageTexts.push_back(std::move(rec.texts));
        }
        m_scene.ScrollTo(0);
    }

    void ScrollTo(int nPage) { m_scene.ScrollTo(nPage); }
    bool Ready() const {
        return !pageTexts.empty() && pageTexts[0].size() >= size_t(kColumns * (kPageRows + 1));
    }
    void Repaint() { m_world.Repaint(); }
    cairo_surface_t* Surface() const { return m_world.Surface(); }
    const tablebench::CTableScene& Scene() const { return m_scene; }

    std::vector<std::vector<DrawnText>> pageTexts;

private:
    widgetbench::CWorld m_world;
    tablebench::CTableScene m_scene;
};

CTableWorld& World() {
    static CTableWorld* s_pWorld = new CTableWorld();  // for the process: the hub stays
    return *s_pWorld;
}

void BM_TableScroll_Ours(benchmark::State& state) {
    CTableWorld& world = World();
    if (!world.Ready()) {
        state.SkipWithError("the table was not built");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        world.ScrollTo(++n % kPages);
        world.Repaint();
        benchmark::DoNotOptimize(cairo_image_surface_get_data(world.Surface()));
    }
    world.ScrollTo(0);
    state.counters["texts"] = double(world.pageTexts[0].size());
}
BENCHMARK(BM_TableScroll_Ours)->Unit(benchmark::kMicrosecond);

void Text(cairo_t* cr, const DrawnText& t) {
    PangoLayout* pLayout = pango_cairo_create_layout(cr);
    PangoFontDescription* pFont = widgetbench::NewPangoFont(t.font);
    pango_layout_set_font_description(pLayout, pFont);
    pango_layout_set_text(pLayout, t.text.data(), int(t.text.size()));
    if (t.w > 0) {
        pango_layout_set_width(pLayout, int(t.w * PANGO_SCALE));
        pango_layout_set_ellipsize(pLayout, PANGO_ELLIPSIZE_END);
    }
    SetColour(cr, t.color);
    cairo_move_to(cr, t.x, t.y);
    pango_cairo_show_layout(cr, pLayout);
    pango_font_description_free(pFont);
    g_object_unref(pLayout);
}

void BM_TableScroll_Ref(benchmark::State& state) {
    CTableWorld& world = World();
    if (!world.Ready()) {
        state.SkipWithError("the table was not built");
        return;
    }
    const tk::CColor back = world.Scene().Rows().back;
    const tk::CColor grid = world.Scene().Rows().grid;
    cairo_surface_t* pSurface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth), int(kHeight));
    int n = 0;
    for (auto _ : state) {
        const std::vector<DrawnText>& texts = world.pageTexts[size_t(++n % kPages)];
        cairo_t* cr = cairo_create(pSurface);
        SetColour(cr, back);
        cairo_paint(cr);
        SetColour(cr, world.Scene().headerColour);
        cairo_rectangle(cr, 0, 0, kWidth, kHeader);
        cairo_fill(cr);
        for (int r = 0; r < kPageRows; ++r) {
            const double y = kHeader + r * kRowHeight;
            SetColour(cr, back);
            cairo_rectangle(cr, 0, y, kWidth, kRowHeight);
            cairo_fill(cr);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            cairo_set_line_width(cr, 0.5);
            SetColour(cr, grid);
            for (int c = 0; c <= kColumns; ++c) {
                cairo_move_to(cr, c * kColumnWidth, y);
                cairo_line_to(cr, c * kColumnWidth, y + kRowHeight);
                cairo_stroke(cr);
            }
            cairo_move_to(cr, 0, y + kRowHeight);
            cairo_line_to(cr, kWidth, y + kRowHeight);
            cairo_stroke(cr);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
        }
        for (const DrawnText& t : texts)
            Text(cr, t);
        const tk::CRect k = world.Scene().knob;
        SetColour(cr, world.Scene().knobColour);
        cairo_new_sub_path(cr);
        cairo_arc(cr, k.MaxX() - 1, k.MinY() + kHeader + 1, 1, -M_PI / 2, 0);
        cairo_arc(cr, k.MaxX() - 1, k.MinY() + kHeader + 50 - 1, 1, 0, M_PI / 2);
        cairo_arc(cr, k.MinX() + 1, k.MinY() + kHeader + 50 - 1, 1, M_PI / 2, M_PI);
        cairo_arc(cr, k.MinX() + 1, k.MinY() + kHeader + 1, 1, M_PI, 3 * M_PI / 2);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(pSurface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(pSurface));
    }
    cairo_surface_destroy(pSurface);
}
BENCHMARK(BM_TableScroll_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
