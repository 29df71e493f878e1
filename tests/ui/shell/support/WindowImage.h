// A window drawn the headless way into a cairo image, and the pixel helpers
// that compare it with what a display server shows, for the shell's GTK
// tests.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/cairo/CairoContext.h"

namespace shelltest {

// One pixel of a cairo ARGB32 image as 0xRRGGBB (the image is opaque).
inline unsigned long CairoRgb(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v & 0xFFFFFF;
}

// The largest difference of one colour channel.
inline int Distance(unsigned long a, unsigned long b) {
    int d = 0;
    for (int shift : {0, 8, 16})
        d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return d;
}

// The window's content drawn now into an image of its size, on white.
class CWindowImage {
public:
    explicit CWindowImage(tk::CWindow* pWindow) {
        const tk::CSize size = pWindow->ContentSize();
        m_pSurface =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(size.width), int(size.height));
        cairo_t* cr = cairo_create(m_pSurface);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        {
            tk::CCairoContext ctx(cr);
            pWindow->Draw(ctx, tk::CRect(tk::CPoint(), size));
        }
        cairo_destroy(cr);
        cairo_surface_flush(m_pSurface);
    }
    ~CWindowImage() { cairo_surface_destroy(m_pSurface); }
    CWindowImage(const CWindowImage&) = delete;
    CWindowImage& operator=(const CWindowImage&) = delete;

    int Width() const { return cairo_image_surface_get_width(m_pSurface); }
    int Height() const { return cairo_image_surface_get_height(m_pSurface); }
    // Top-left origin, pixels.
    unsigned long Pixel(int x, int y) const {
        const unsigned char* pRow = cairo_image_surface_get_data(m_pSurface) +
                                    size_t(y) * cairo_image_surface_get_stride(m_pSurface);
        return CairoRgb(pRow + size_t(x) * 4);
    }

private:
    cairo_surface_t* m_pSurface;
};

// The centre of a view as a pixel of its window's content (top-left origin).
inline void CentrePixel(tk::CView* pView, int* px, int* py) {
    const tk::CRect b = pView->Bounds();
    const tk::CPoint w = pView->ConvertPointToView(
        {b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2}, nullptr);
    *px = int(std::floor(w.x));
    *py = int(std::floor(pView->Window()->ContentSize().height - w.y));
}

// A view's bounds as pixels of its window's content (top-left origin): the
// first column and row, and those after the last.
inline void PixelRect(tk::CView* pView, int* px0, int* py0, int* px1, int* py1) {
    const tk::CRect b = pView->Bounds();
    const tk::CPoint a = pView->ConvertPointToView(b.origin, nullptr);
    const tk::CPoint c =
        pView->ConvertPointToView({b.origin.x + b.size.width, b.origin.y + b.size.height}, nullptr);
    const double fHeight = pView->Window()->ContentSize().height;
    *px0 = int(std::lround(std::min(a.x, c.x)));
    *px1 = int(std::lround(std::max(a.x, c.x)));
    *py0 = int(std::lround(fHeight - std::max(a.y, c.y)));
    *py1 = int(std::lround(fHeight - std::min(a.y, c.y)));
}

// A colour as 0xRRGGBB.
inline unsigned long Rgb(const tk::CColor& c) {
    auto channel = [](double v) {
        return (unsigned long)std::lround(std::clamp(v, 0.0, 1.0) * 255);
    };
    return channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

}  // namespace shelltest
