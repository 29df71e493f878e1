// The reference painting of the intraday drawing benchmarks: a recorded
// pass of the chart read back as its fills and strokes with their state,
// painted again with direct cairo calls, and the count of pixels in which
// two paintings differ.
#pragma once

#include <cairo.h>

#include <cstdlib>
#include <vector>

#include "platform/ui/DrawRecorder.h"

namespace zstbench {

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

inline std::vector<CItem> ItemsOf(const tk::CDrawRecorder& recorder) {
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

inline void PaintDirect(cairo_t* cr, const std::vector<CItem>& items) {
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

// The pixels in which two surfaces of one size differ by more than one step
// of a component.
inline size_t DifferingPixels(cairo_surface_t* a, cairo_surface_t* b) {
    const int nWidth = cairo_image_surface_get_width(a);
    const int nHeight = cairo_image_surface_get_height(a);
    cairo_surface_flush(a);
    cairo_surface_flush(b);
    const unsigned char* pa = cairo_image_surface_get_data(a);
    const unsigned char* pb = cairo_image_surface_get_data(b);
    const int nStride = cairo_image_surface_get_stride(a);
    size_t n = 0;
    for (int y = 0; y < nHeight; ++y) {
        for (int x = 0; x < nWidth; ++x) {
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

}  // namespace zstbench
