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
// the views do, through one Pango layout.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "bench/ui/lists/ListsBenchWorld.h"
#include "bench/ui/widgets/WidgetBenchWorld.h"
#include "platform/ui/DrawRecorder.h"

namespace {

constexpr double kWidth = 1440;
constexpr double kHeight = 900;

// A text the window draws, by the index of its call in the recording.
struct DrawnText {
    tk::CFontDesc font;
    tk::CColor color;
};

class CTextCollector : public tk::CDrawRecorder {
public:
    void DrawText(const std::string& s, const tk::CRect& r, const tk::CTextStyle& style) override {
        texts[Calls().size()] = {style.font, style.color};
        tk::CDrawRecorder::DrawText(s, r, style);
    }
    void DrawTextAtPoint(const std::string& s, tk::CPoint pt, const tk::CFontDesc& font,
                         const tk::CColor& color) override {
        texts[Calls().size()] = {font, color};
        tk::CDrawRecorder::DrawTextAtPoint(s, pt, font, color);
    }
    void DrawStyledText(const tk::CStyledText& text, const tk::CRect& r, tk::ETextAlign nAlign,
                        tk::ELineBreak nLineBreak) override {
        // The header's titles: one run each (no sort arrow in this zone).
        const tk::CTextRun& run = text.Runs().front();
        texts[Calls().size()] = {run.font, run.color};
        tk::CDrawRecorder::DrawStyledText(text, r, nAlign, nLineBreak);
    }
    std::map<size_t, DrawnText> texts;
};

// The table at 1440 × 900 and the recording of one repaint of it.
struct CRepaintWorld {
    CRepaintWorld() : world(kWidth, kHeight) {
        world.Repaint();
        world.Window().Draw(recording, tk::CRect(0, 0, kWidth, kHeight));
        for (const auto& [nAt, text] : recording.texts)
            fonts[nAt] = widgetbench::NewPangoFont(text.font);
    }
    listsbench::CTableWorld world;
    CTextCollector recording;
    std::map<size_t, PangoFontDescription*> fonts;  // for the run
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

// The recorded calls painted straight into cairo and Pango.
class CReplay {
public:
    CReplay(cairo_t* cr, PangoLayout* pLayout, const CRepaintWorld& w)
        : m_cr(cr), m_pLayout(pLayout), m_w(w) {}

    // Answers the number of calls it could not paint.
    int Paint() {
        int nUnpainted = 0;
        const std::vector<tk::CDrawCall>& calls = m_w.recording.Calls();
        for (size_t i = 0; i < calls.size(); ++i) {
            if (!One(i, calls[i])) {
                ++nUnpainted;
                unpainted = calls[i].op;
            }
        }
        return nUnpainted;
    }

    std::string unpainted;  // the last call not painted

private:
    struct CState {
        tk::CColor fill, stroke;
        double fAlpha = 1;
    };

    void Source(const tk::CColor& c) {
        cairo_set_source_rgba(m_cr, c.r, c.g, c.b, c.a * m_st.fAlpha);
    }

    bool One(size_t nAt, const tk::CDrawCall& c) {
        const std::vector<double>& a = c.args;
        const std::string& op = c.op;
        if (op == "SaveGState") {
            m_stack.push_back(m_st);
            cairo_save(m_cr);
        } else if (op == "RestoreGState") {
            if (m_stack.empty()) return false;
            m_st = m_stack.back();
            m_stack.pop_back();
            cairo_restore(m_cr);
        } else if (op == "SetStrokeColor") {
            m_st.stroke = {a[0], a[1], a[2], a[3]};
        } else if (op == "SetFillColor") {
            m_st.fill = {a[0], a[1], a[2], a[3]};
        } else if (op == "SetAlpha") {
            m_st.fAlpha = a[0];
        } else if (op == "SetLineWidth") {
            cairo_set_line_width(m_cr, a[0]);
        } else if (op == "SetLineJoin") {
            cairo_set_line_join(m_cr, static_cast<cairo_line_join_t>(a[0]));
        } else if (op == "SetLineCap") {
            cairo_set_line_cap(m_cr, static_cast<cairo_line_cap_t>(a[0]));
        } else if (op == "SetShouldAntialias") {
            cairo_set_antialias(m_cr, a[0] != 0 ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        } else if (op == "ConcatCTM") {
            cairo_matrix_t m;
            cairo_matrix_init(&m, a[0], a[1], a[2], a[3], a[4], a[5]);
            cairo_transform(m_cr, &m);
        } else if (op == "TranslateCTM") {
            cairo_translate(m_cr, a[0], a[1]);
        } else if (op == "ScaleCTM") {
            cairo_scale(m_cr, a[0], a[1]);
        } else if (op == "BeginPath") {
            cairo_new_path(m_cr);
        } else if (op == "MoveTo") {
            cairo_move_to(m_cr, a[0], a[1]);
        } else if (op == "LineTo") {
            cairo_line_to(m_cr, a[0], a[1]);
        } else if (op == "AddRect") {
            cairo_rectangle(m_cr, a[0], a[1], a[2], a[3]);
        } else if (op == "ClosePath") {
            cairo_close_path(m_cr);
        } else if (op == "DrawPath") {
            const int nMode = static_cast<int>(a[0]);
            const bool bFill = nMode != tk::kPathStroke;
            const bool bStroke = nMode >= tk::kPathStroke;
            cairo_set_fill_rule(m_cr, nMode == tk::kPathEOFill || nMode == tk::kPathEOFillStroke
                                          ? CAIRO_FILL_RULE_EVEN_ODD
                                          : CAIRO_FILL_RULE_WINDING);
            if (bFill) {
                Source(m_st.fill);
                bStroke ? cairo_fill_preserve(m_cr) : cairo_fill(m_cr);
            }
            if (bStroke) {
                Source(m_st.stroke);
                cairo_stroke(m_cr);
            }
        } else if (op == "FillRect") {
            cairo_new_path(m_cr);
            cairo_rectangle(m_cr, a[0], a[1], a[2], a[3]);
            Source(m_st.fill);
            cairo_fill(m_cr);
        } else if (op == "StrokeRect") {
            cairo_new_path(m_cr);
            cairo_rectangle(m_cr, a[0], a[1], a[2], a[3]);
            Source(m_st.stroke);
            cairo_stroke(m_cr);
        } else if (op == "ClipToRect") {
            cairo_new_path(m_cr);
            cairo_rectangle(m_cr, a[0], a[1], a[2], a[3]);
            cairo_clip(m_cr);
        } else if (op == "DrawLinearGradient") {
            // Start, end, options, then per stop its place and colour.
            cairo_pattern_t* p = cairo_pattern_create_linear(a[0], a[1], a[2], a[3]);
            for (size_t n = 5; n + 4 < a.size(); n += 5)
                cairo_pattern_add_color_stop_rgba(p, a[n], a[n + 1], a[n + 2], a[n + 3],
                                                  a[n + 4] * m_st.fAlpha);
            cairo_pattern_set_extend(p, a[4] != 0 ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
            cairo_set_source(m_cr, p);
            cairo_paint(m_cr);
            cairo_pattern_destroy(p);
        } else if (op == "DrawText" || op == "DrawStyledText") {
            // x, y, w, h, then for DrawText size, bold, alignment, line
            // break; for DrawStyledText alignment, line break.
            const int nAlign = static_cast<int>(op == "DrawText" ? a[6] : a[4]);
            Text(nAt, c.text, a[0], a[1], a[2], a[3], nAlign);
        } else if (op == "DrawTextAtPoint") {
            Text(nAt, c.text, a[0], a[1], 0, 0, tk::kAlignLeft);
        } else {
            return false;
        }
        return true;
    }

    // The text from the rectangle's top, clipped to it and aligned within
    // it by its logical width, upright whichever way y grows.
    void Text(size_t nAt, const std::string& s, double x, double y, double w, double h,
              int nAlign) {
        auto font = m_w.fonts.find(nAt);
        auto text = m_w.recording.texts.find(nAt);
        if (s.empty() || font == m_w.fonts.end()) return;
        pango_layout_set_font_description(m_pLayout, font->second);
        pango_layout_set_text(m_pLayout, s.data(), static_cast<int>(s.size()));
        PangoRectangle logical;
        pango_layout_get_extents(m_pLayout, nullptr, &logical);
        const double fText = static_cast<double>(logical.width) / PANGO_SCALE;
        if (h == 0) h = static_cast<double>(logical.height) / PANGO_SCALE;
        double fShift = 0;
        if (nAlign == tk::kAlignRight) fShift = w - fText;
        if (nAlign == tk::kAlignCenter) fShift = (w - fText) / 2;
        cairo_save(m_cr);
        if (w > 0) {
            cairo_new_path(m_cr);
            cairo_rectangle(m_cr, x, y, w, h);
            cairo_clip(m_cr);
        }
        cairo_matrix_t m;
        cairo_get_matrix(m_cr, &m);
        if (m.xx * m.yy - m.yx * m.xy < 0) {
            cairo_translate(m_cr, x + fShift, y + h);
            cairo_scale(m_cr, 1, -1);
        } else {
            cairo_translate(m_cr, x + fShift, y);
        }
        cairo_move_to(m_cr, 0, 0);
        Source(text->second.color);
        pango_cairo_show_layout(m_cr, m_pLayout);
        cairo_restore(m_cr);
    }

    cairo_t* m_cr;
    PangoLayout* m_pLayout;
    const CRepaintWorld& m_w;
    CState m_st;
    std::vector<CState> m_stack;
};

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
        CReplay replay(cr, pLayout, w);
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
