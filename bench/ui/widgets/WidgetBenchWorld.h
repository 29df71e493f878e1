// The set-up the widget repaint benchmarks share: a scratch home with the
// shipped skins, colour and size tables, the black scheme, the quote hub
// made once on a host that serves the skin's images, the headless backend
// (Pango text) and one window of the asked size. The reference cases paint
// into a cairo surface of the same size with direct cairo and Pango calls;
// the helpers below are theirs.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <string>

#include "platform/ui/Window.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSkinImages.h"

namespace widgetbench {

// The hub's host: the skin's images from the home folder.
class CSkinHost : public FakeSdkDelegate {
public:
    tk::TRef<tk::CImage> GetQimSkinImg2(const std::string& folder,
                                        const std::string& name) override {
        return QimSkinImages::GetQimSkinImg2(folder, name);
    }
};

// The home and the hub, once per process (the hub stays).
inline QimCore* Core() {
    static QimCore* s_pCore = [] {
        static std::unique_ptr<ScratchHome> s_home = MakeShippedHome();
        UseShippedSkins(0);  // "black"
        static CSkinHost s_host;
        QimCore* pCore = QimCore::sharedInstanceios(&s_host);
        pCore->ChangeScheme(0);
        QimColorSet::sharedInstance();
        return pCore;
    }();
    return s_pCore;
}

// The headless backend and one shown window of w × h points.
class CWorld {
public:
    CWorld(double w, double h) {
        Core();
        tk::SetBackend(&m_backend);
        m_pWindow = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, w, h));
        m_pWindow->MakeKeyAndOrderFront();
        m_pHost = tk::CHeadlessWindowHost::Of(m_pWindow.get());
    }
    ~CWorld() {
        m_pWindow->Close();
        m_pWindow = nullptr;
        tk::SetBackend(nullptr);
    }
    CWorld(const CWorld&) = delete;
    CWorld& operator=(const CWorld&) = delete;

    tk::CWindow& Window() { return *m_pWindow; }
    tk::CView* Content() { return m_pWindow->ContentView(); }
    // The whole window painted again.
    void Repaint() {
        m_pWindow->Invalidate(tk::CRect(tk::CPoint(), m_pWindow->ContentSize()));
        m_pHost->Render();
    }
    cairo_surface_t* Surface() const { return m_pHost->Surface(); }

private:
    tk::CHeadlessBackend m_backend;
    tk::TRef<tk::CWindow> m_pWindow;
    tk::CHeadlessWindowHost* m_pHost = nullptr;
};

inline void SetColour(cairo_t* cr, const tk::CColor& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// A Pango font description of the font (absolute size, bold or not).
inline PangoFontDescription* NewPangoFont(const tk::CFontDesc& font) {
    PangoFontDescription* pFont = pango_font_description_new();
    pango_font_description_set_family(pFont, font.ResolvedFamily().c_str());
    pango_font_description_set_absolute_size(pFont, font.size * PANGO_SCALE);
    if (font.bold) pango_font_description_set_weight(pFont, PANGO_WEIGHT_BOLD);
    return pFont;
}

// The text's logical width and height in the layout's font.
inline void Measure(PangoLayout* pLayout, const std::string& text, double* pWidth,
                    double* pHeight) {
    pango_layout_set_text(pLayout, text.data(), static_cast<int>(text.size()));
    PangoRectangle logical;
    pango_layout_get_extents(pLayout, nullptr, &logical);
    *pWidth = static_cast<double>(logical.width) / PANGO_SCALE;
    *pHeight = static_cast<double>(logical.height) / PANGO_SCALE;
}

// The largest size from nStart down to 9 at which the text is at most
// fRoom wide, else 8: the widgets' title fitting done with Pango alone.
// Leaves the layout in the size found and answers it.
inline double FitSize(PangoLayout* pLayout, PangoFontDescription* pFont, const std::string& text,
                      int nStart, double fRoom) {
    double w = 0, h = 0;
    for (int n = nStart; n >= 9; --n) {
        pango_font_description_set_absolute_size(pFont, n * PANGO_SCALE);
        pango_layout_set_font_description(pLayout, pFont);
        Measure(pLayout, text, &w, &h);
        if (w <= fRoom) return n;
    }
    pango_font_description_set_absolute_size(pFont, 8 * PANGO_SCALE);
    pango_layout_set_font_description(pLayout, pFont);
    return 8;
}

// The text centred in the rectangle (top-left coordinates) in the layout's
// font, clipped to it.
inline void CentredText(cairo_t* cr, PangoLayout* pLayout, const std::string& text, double x,
                        double y, double w, double h, const tk::CColor& color) {
    double tw = 0, th = 0;
    Measure(pLayout, text, &tw, &th);
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    SetColour(cr, color);
    cairo_move_to(cr, x + (w - tw) / 2, y + (h - th) / 2);
    pango_cairo_show_layout(cr, pLayout);
    cairo_restore(cr);
}

}  // namespace widgetbench
