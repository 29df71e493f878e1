// The anchor of a cross-hair move over a chart, drawn with cairo and Pango
// directly: the chart's picture, kept in an image surface, restored whole
// into the window's surface, then the overlay a move changes: the two
// lines, a detail box with its rows and the caption and axis texts.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>

#include "platform/ui/Font.h"

namespace benchsupport {

class CCursorAnchor {
public:
    // nBoxRows rows in the box, nTexts caption and axis texts.
    CCursorAnchor(int nWidth, int nHeight, int nBoxRows, int nTexts)
        : m_nWidth(nWidth), m_nHeight(nHeight), m_nBoxRows(nBoxRows), m_nTexts(nTexts) {
        m_pPicture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, nWidth, nHeight);
        m_pTarget = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, nWidth, nHeight);
        // Something like a chart to keep: a dark ground and 240 bodies.
        cairo_t* cr = cairo_create(m_pPicture);
        cairo_set_source_rgb(cr, 0.05, 0.05, 0.08);
        cairo_paint(cr);
        for (int i = 0; i < 240; ++i) {
            const double x = 40 + i * (nWidth - 80) / 240.0;
            const double y = nHeight * (0.2 + 0.3 * ((i * 37) % 100) / 100.0);
            cairo_set_source_rgb(cr, i % 2 ? 0.9 : 0.1, i % 2 ? 0.2 : 0.8, 0.2);
            cairo_rectangle(cr, x, y, 3, 20 + (i * 13) % 40);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        m_pFont = pango_font_description_new();
        pango_font_description_set_family(m_pFont, tk::SystemFontFamily().c_str());
        pango_font_description_set_absolute_size(m_pFont, 12 * PANGO_SCALE);
    }
    ~CCursorAnchor() {
        pango_font_description_free(m_pFont);
        cairo_surface_destroy(m_pPicture);
        cairo_surface_destroy(m_pTarget);
    }
    CCursorAnchor(const CCursorAnchor&) = delete;
    CCursorAnchor& operator=(const CCursorAnchor&) = delete;

    // One move: the cross-hair at x, y.
    void Move(double x, double y) {
        cairo_t* cr = cairo_create(m_pTarget);
        cairo_set_source_surface(cr, m_pPicture, 0, 0);
        cairo_paint(cr);
        cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, x + 0.5, 0);
        cairo_line_to(cr, x + 0.5, m_nHeight);
        cairo_move_to(cr, 0, y + 0.5);
        cairo_line_to(cr, m_nWidth, y + 0.5);
        cairo_stroke(cr);
        PangoLayout* pLayout = pango_cairo_create_layout(cr);
        pango_layout_set_font_description(pLayout, m_pFont);
        char buf[64];
        // The box.
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_rectangle(cr, 60, 40, 150, 18.0 * m_nBoxRows + 8);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 1, 0.8, 0.2);
        for (int r = 0; r < m_nBoxRows; ++r) {
            std::snprintf(buf, sizeof buf, "%.2f", x * 0.01 + r);
            pango_layout_set_text(pLayout, buf, -1);
            cairo_move_to(cr, 66, 44 + 18.0 * r);
            pango_cairo_show_layout(cr, pLayout);
        }
        // The captions and axis tags.
        for (int t = 0; t < m_nTexts; ++t) {
            std::snprintf(buf, sizeof buf, "MA%d:%.2f", t, y * 0.01 + t);
            pango_layout_set_text(pLayout, buf, -1);
            cairo_move_to(cr, 80 + 100.0 * (t % 10), 4 + 200.0 * (t / 10));
            pango_cairo_show_layout(cr, pLayout);
        }
        g_object_unref(pLayout);
        cairo_destroy(cr);
        cairo_surface_flush(m_pTarget);
    }
    cairo_surface_t* Target() const { return m_pTarget; }

private:
    int m_nWidth, m_nHeight, m_nBoxRows, m_nTexts;
    cairo_surface_t* m_pPicture = nullptr;  // owned
    cairo_surface_t* m_pTarget = nullptr;   // owned
    PangoFontDescription* m_pFont = nullptr;
};

}  // namespace benchsupport
