// A view's pixels on the display server against the headless drawing of its
// window, for the intraday chart's GTK tests: every whole pixel of the view
// (its edges may share a pixel with what stands beside it), and the ink the
// headless drawing has there, the pixels apart from the colour most of them
// have (the background).
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "tests/ui/shell/support/WindowImage.h"
// X11 last: its macros clash with names of the headers above.
#include "tests/platform/ui/gtk/GtkTestSupport.h"

struct LabelOnScreen {
    // The view's whole pixels in its window's content (top-left origin):
    // the first column and row, and those after the last.
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int nDiffer = 0;  // pixels the screen has otherwise than the headless drawing
    int nInk = 0;     // pixels of the headless drawing apart from the background
    bool bInside = false;

    std::string Where() const {
        return std::to_string(x0) + "," + std::to_string(y0) + " to " + std::to_string(x1) + "," +
               std::to_string(y1);
    }
};

// shot: the window's content as the server shows it; nSame: the largest
// difference of a colour channel that counts as the same colour.
inline LabelOnScreen CompareOnScreen(const XServer::Shot& shot,
                                     const shelltest::CWindowImage& image, tk::CView* pView,
                                     int nSame) {
    LabelOnScreen out;
    const tk::CRect w = pView->ConvertRectToView(pView->Bounds(), nullptr);
    const double fHeight = pView->Window()->ContentSize().height;
    out.x0 = int(std::ceil(w.MinX()));
    out.x1 = int(std::floor(w.MaxX()));
    out.y0 = int(std::ceil(fHeight - w.MaxY()));
    out.y1 = int(std::floor(fHeight - w.MinY()));
    out.bInside = out.x0 >= 0 && out.y0 >= 0 && out.x1 <= image.Width() &&
                  out.y1 <= image.Height() && out.x0 < out.x1 && out.y0 < out.y1;
    if (!out.bInside) return out;
    std::map<unsigned long, int> colours;
    for (int y = out.y0; y < out.y1; ++y)
        for (int x = out.x0; x < out.x1; ++x)
            ++colours[image.Pixel(x, y)];
    const unsigned long back =
        std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    for (int y = out.y0; y < out.y1; ++y)
        for (int x = out.x0; x < out.x1; ++x) {
            const unsigned long want = image.Pixel(x, y);
            out.nDiffer += shelltest::Distance(shot.Pixel(x, y), want) > nSame ? 1 : 0;
            out.nInk += shelltest::Distance(want, back) > 32 ? 1 : 0;
        }
    return out;
}
