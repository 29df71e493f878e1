// The repaint benchmarks' references: a recording of a window's drawing
// painted straight into cairo and Pango. CTextCollector records a frame and
// keeps each text's font and colour by the index of its call; CReplay
// paints the recorded calls in order (the same transforms, fills,
// gradients, lines, clips and layers), laying every text out anew through
// one Pango layout, as the views do; CPangoFonts makes each font once.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/DrawRecorder.h"

namespace cairoreplay {

// A text the window draws: its font and colour.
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
    // Styled texts (the headers' titles) are painted in their first run's
    // font and colour.
    void DrawStyledText(const tk::CStyledText& text, const tk::CRect& r, tk::ETextAlign nAlign,
                        tk::ELineBreak nLineBreak) override {
        const tk::CTextRun& run = text.Runs().front();
        texts[Calls().size()] = {run.font, run.color};
        tk::CDrawRecorder::DrawStyledText(text, r, nAlign, nLineBreak);
    }
    std::map<size_t, DrawnText> texts;  // by the index of the text's call
};

// Pango fonts of the recorded fonts (absolute size, bold or not), made once
// each and found by a short search (a window draws in a handful of fonts);
// freed with the set.
class CPangoFonts {
public:
    CPangoFonts() = default;
    ~CPangoFonts() {
        for (auto& [font, pFont] : m_fonts)
            pango_font_description_free(pFont);
    }
    CPangoFonts(const CPangoFonts&) = delete;
    CPangoFonts& operator=(const CPangoFonts&) = delete;

    PangoFontDescription* Font(const tk::CFontDesc& font) {
        for (const auto& [made, pFont] : m_fonts)
            if (made == font) return pFont;
        PangoFontDescription* p = pango_font_description_new();
        pango_font_description_set_family(p, font.ResolvedFamily().c_str());
        pango_font_description_set_absolute_size(p, font.size * PANGO_SCALE);
        if (font.bold) pango_font_description_set_weight(p, PANGO_WEIGHT_BOLD);
        m_fonts.emplace_back(font, p);
        return p;
    }

private:
    std::vector<std::pair<tk::CFontDesc, PangoFontDescription*>> m_fonts;
};

// One recording painted into a cairo context (not owned, nor the layout,
// the recording or the fonts).
class CReplay {
public:
    CReplay(cairo_t* cr, PangoLayout* pLayout, const CTextCollector& rec, CPangoFonts& fonts)
        : m_cr(cr), m_pLayout(pLayout), m_rec(rec), m_fonts(fonts) {}

    // The number of calls it could not paint; their kinds in unpainted.
    int Paint() {
        int nUnpainted = 0;
        const std::vector<tk::CDrawCall>& calls = m_rec.Calls();
        for (size_t i = 0; i < calls.size(); ++i) {
            if (!One(i, calls[i])) {
                ++nUnpainted;
                if (unpainted.find(calls[i].op) == std::string::npos)
                    unpainted += calls[i].op + " ";
            }
        }
        return nUnpainted;
    }

    std::string unpainted;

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
            const auto n = static_cast<tk::ELineJoin>(a[0]);
            cairo_set_line_join(m_cr, n == tk::kLineJoinRound   ? CAIRO_LINE_JOIN_ROUND
                                      : n == tk::kLineJoinBevel ? CAIRO_LINE_JOIN_BEVEL
                                                                : CAIRO_LINE_JOIN_MITER);
        } else if (op == "SetLineCap") {
            const auto n = static_cast<tk::ELineCap>(a[0]);
            cairo_set_line_cap(m_cr, n == tk::kLineCapRound    ? CAIRO_LINE_CAP_ROUND
                                     : n == tk::kLineCapSquare ? CAIRO_LINE_CAP_SQUARE
                                                               : CAIRO_LINE_CAP_BUTT);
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
        } else if (op == "AddArc") {
            // Centre, radius, start and end angles, clockwise.
            (a[5] != 0 ? cairo_arc_negative : cairo_arc)(m_cr, a[0], a[1], a[2], a[3], a[4]);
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
        } else if (op == "BeginTransparencyLayer") {
            // The layer's drawing composited at once with its alpha.
            m_layers.push_back(a[0]);
            cairo_push_group(m_cr);
        } else if (op == "EndTransparencyLayer") {
            if (m_layers.empty()) return false;
            cairo_pop_group_to_source(m_cr);
            cairo_paint_with_alpha(m_cr, m_layers.back());
            m_layers.pop_back();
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
        auto text = m_rec.texts.find(nAt);
        if (s.empty() || text == m_rec.texts.end()) return;
        pango_layout_set_font_description(m_pLayout, m_fonts.Font(text->second.font));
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
    const CTextCollector& m_rec;
    CPangoFonts& m_fonts;
    CState m_st;
    std::vector<CState> m_stack;
    std::vector<double> m_layers;  // the open transparency layers' alphas
};

}  // namespace cairoreplay
