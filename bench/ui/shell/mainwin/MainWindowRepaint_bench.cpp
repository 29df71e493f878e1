// Repainting the whole main window through the headless backend at
// 1440 × 900: the frame with both bars (the bottom one with three index
// blocks, handed their answer, and the version line), the tab column of six
// buttons with their icons and an empty page, as the controller builds it
// on the shipped skins. The reference paints the same with direct cairo and
// Pango calls into a surface of the same size: the window background, the
// two bars' gradients and lines, the column's background, six button
// backgrounds with their icons scaled to 25 points, the page's background,
// and every text the window draws (taken once from a recording of it: the
// texts, their fonts, colours and places), each laid out anew per frame as
// the views do.
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bench/ui/shell/mainwin/MainWindowScene.h"
#include "platform/ui/DrawRecorder.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/Window.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "ui/config/ColourInfo.h"
#include "ui/shell/WfTitlebarView.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

constexpr double kWidth = 1440;
constexpr double kHeight = 900;
constexpr double kBar = 30;
constexpr double kColumn = 70;
using mainwinbench::kIconPixels;
using mainwinbench::kTabs;
constexpr double kIcon = 25;

// A text the window draws: where (surface pixels, top left), in what.
struct DrawnText {
    std::string text;
    double x, y, fWidth;
    tk::CFontDesc font;
    tk::CColor color;
    bool bTruncate;
};

// A recorder that also keeps each text with its place on the surface.
class CTextCollector : public tk::CDrawRecorder {
public:
    void DrawText(const std::string& s, const tk::CRect& r, const tk::CTextStyle& style) override {
        Keep(s, r, style.font, style.color, style.nLineBreak == tk::kBreakTruncateTail);
        tk::CDrawRecorder::DrawText(s, r, style);
    }
    void DrawTextAtPoint(const std::string& s, tk::CPoint pt, const tk::CFontDesc& font,
                         const tk::CColor& color) override {
        Keep(s, tk::CRect(pt, tk::CSize{0, font.size}), font, color, false);
        tk::CDrawRecorder::DrawTextAtPoint(s, pt, font, color);
    }
    std::vector<DrawnText> texts;

private:
    void Keep(const std::string& s, const tk::CRect& r, const tk::CFontDesc& font,
              const tk::CColor& color, bool bTruncate) {
        const tk::CRect d = GetCTM().ApplyToRect(r);
        texts.push_back({s, d.origin.x, d.origin.y, d.size.width, font, color, bTruncate});
    }
};

// The scene on the headless backend at 1440 × 900, and its texts.
class CWorld {
public:
    CWorld() {
        tk::SetBackend(&m_backend);
        m_backend.SetScreenFrame(tk::CRect(0, 0, kWidth, kHeight));
        m_pScene = std::make_unique<mainwinbench::CMainWindowScene>();
        if (!m_pScene->Window()) return;
        m_pWindow = m_pScene->Window();
        m_pHost = tk::CHeadlessWindowHost::Of(m_pWindow);
        CTextCollector rec;
        m_pWindow->Draw(rec, tk::CRect(0, 0, kWidth, kHeight));
        m_texts = std::move(rec.texts);
    }
    ~CWorld() {
        m_pScene.reset();
        tk::SetBackend(nullptr);
    }
    bool Ready() const { return m_pHost != nullptr && m_pScene->Ready(); }
    void Repaint() {
        m_pWindow->Invalidate(tk::CRect(0, 0, kWidth, kHeight));
        m_pHost->Render();
    }
    cairo_surface_t* Surface() const { return m_pHost->Surface(); }
    const std::vector<DrawnText>& Texts() const { return m_texts; }

private:
    tk::CHeadlessBackend m_backend;
    std::unique_ptr<mainwinbench::CMainWindowScene> m_pScene;
    tk::CWindow* m_pWindow = nullptr;
    tk::CHeadlessWindowHost* m_pHost = nullptr;
    std::vector<DrawnText> m_texts;
};

CWorld& World() {
    static CWorld* s_pWorld = new CWorld();  // for the process: the hub stays
    return *s_pWorld;
}

void BM_MainWindowRepaint_Ours(benchmark::State& state) {
    CWorld& world = World();
    if (!world.Ready()) {
        state.SkipWithError("the main window was not built");
        return;
    }
    for (auto _ : state) {
        world.Repaint();
        benchmark::DoNotOptimize(cairo_image_surface_get_data(world.Surface()));
    }
}
BENCHMARK(BM_MainWindowRepaint_Ours)->Unit(benchmark::kMicrosecond);

void SetColour(cairo_t* cr, const tk::CColor& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// A bar: clipped to its outline (the title bar's top corners rounded by
// fTopCorner, as the frame clips it), the gradient, then the line.
void Bar(cairo_t* cr, double y, const tk::CColor& back, double fTopCorner) {
    cairo_save(cr);
    if (fTopCorner > 0) {
        const double r = fTopCorner;
        cairo_move_to(cr, 0, y + kBar);
        cairo_line_to(cr, 0, y + r);
        cairo_arc(cr, r, y + r, r, M_PI, 1.5 * M_PI);
        cairo_line_to(cr, kWidth - r, y);
        cairo_arc(cr, kWidth - r, y + r, r, 1.5 * M_PI, 2 * M_PI);
        cairo_line_to(cr, kWidth, y + kBar);
        cairo_close_path(cr);
    } else {
        cairo_rectangle(cr, 0, y, kWidth, kBar);
    }
    cairo_clip(cr);
    cairo_pattern_t* pGradient = cairo_pattern_create_linear(kWidth / 2, y + kBar, kWidth / 2, y);
    cairo_pattern_add_color_stop_rgba(pGradient, 0, back.r, back.g, back.b, back.a);
    cairo_pattern_add_color_stop_rgba(pGradient, 1, back.r, back.g, back.b, back.a);
    cairo_rectangle(cr, 0, y, kWidth, kBar);
    cairo_set_source(cr, pGradient);
    cairo_fill(cr);
    cairo_pattern_destroy(pGradient);
    cairo_set_source_rgb(cr, 1.0 / 3, 1.0 / 3, 1.0 / 3);
    cairo_rectangle(cr, 0, y + 0.1, kWidth, 0.1);
    cairo_fill(cr);
    cairo_restore(cr);
}

// One text as a direct Pango loop lays it out and paints it. The recorder's
// places are in the window's bottom-left space: y is turned over.
void Text(cairo_t* cr, const DrawnText& t) {
    PangoLayout* pLayout = pango_cairo_create_layout(cr);
    PangoFontDescription* pFont = pango_font_description_new();
    pango_font_description_set_family(pFont, t.font.ResolvedFamily().c_str());
    pango_font_description_set_absolute_size(pFont, t.font.size * PANGO_SCALE);
    if (t.font.bold) pango_font_description_set_weight(pFont, PANGO_WEIGHT_BOLD);
    pango_layout_set_font_description(pLayout, pFont);
    pango_layout_set_text(pLayout, t.text.data(), int(t.text.size()));
    if (t.bTruncate && t.fWidth > 0) {
        pango_layout_set_width(pLayout, int(t.fWidth * PANGO_SCALE));
        pango_layout_set_ellipsize(pLayout, PANGO_ELLIPSIZE_END);
    }
    SetColour(cr, t.color);
    cairo_move_to(cr, t.x, kHeight - t.y - t.font.size);
    pango_cairo_show_layout(cr, pLayout);
    pango_font_description_free(pFont);
    g_object_unref(pLayout);
}

void BM_MainWindowRepaint_Ref(benchmark::State& state) {
    CWorld& world = World();  // the same colours and texts
    const QimColorSet& colors = QimColorSet::sharedInstance();
    const tk::CColor back = colors.GetColor("SCGrid", "BackColor");
    const tk::CColor column = colors.GetColor("TOPBAR", "BackColor");
    const tk::CColor button = colors.GetColor("BOTTOMBAR", "BtnbackColor");
    const tk::CColor selected = colors.GetColor("BOTTOMBAR", "BtnbackColor_Sel");
    if (!world.Ready()) {
        state.SkipWithError("the main window was not built");
        return;
    }
    cairo_surface_t* pSurface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth), int(kHeight));
    cairo_surface_t* pIcon =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kIconPixels, kIconPixels);
    for (auto _ : state) {
        cairo_t* cr = cairo_create(pSurface);
        cairo_set_source_rgb(cr, 0.93, 0.93, 0.93);
        cairo_paint(cr);
        Bar(cr, 0, back, WfTitlebarView::kTopCornerRadius);
        Bar(cr, kHeight - kBar, back, 0);
        SetColour(cr, column);
        cairo_rectangle(cr, 0, kBar, kColumn, kHeight - 2 * kBar);
        cairo_fill(cr);
        for (int i = 0; i < kTabs; ++i) {
            const double y = kBar + kColumn * i;
            SetColour(cr, i == 0 ? selected : button);
            cairo_rectangle(cr, 0, y, kColumn, kColumn);
            cairo_fill(cr);
            cairo_save(cr);
            cairo_rectangle(cr, (kColumn - kIcon) / 2, y + 10, kIcon, kIcon);
            cairo_clip(cr);
            cairo_translate(cr, (kColumn - kIcon) / 2, y + 10);
            cairo_scale(cr, kIcon / kIconPixels, kIcon / kIconPixels);
            cairo_set_source_surface(cr, pIcon, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        SetColour(cr, back);
        cairo_rectangle(cr, kColumn, kBar, kWidth - kColumn, kHeight - 2 * kBar);
        cairo_fill(cr);
        for (const DrawnText& t : world.Texts())
            Text(cr, t);
        cairo_destroy(cr);
        cairo_surface_flush(pSurface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(pSurface));
    }
    cairo_surface_destroy(pIcon);
    cairo_surface_destroy(pSurface);
    state.counters["texts"] = double(world.Texts().size());
}
BENCHMARK(BM_MainWindowRepaint_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
