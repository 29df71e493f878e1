// The holdings page's table of 2,000 rows (trading_peer's demo centre, its
// positions repeated) scrolled one page per frame through the headless
// backend (cairo context, Pango text) on the shipped black skin: the page
// 900 × 500 with its bar (the funds lines) in a window of that size, each
// frame scrolled to the next page of rows (from the top again after the
// last) and the window painted.
//
// The reference paints the same pages with direct cairo and Pango calls
// into a surface of the same size, taken once per page from a recording of
// the window: the same fills, gradients, lines, clips, layers and
// transforms in the same order, and every text (its font, colour, place and
// alignment) laid out anew per frame through one Pango layout, as the views
// do. The replay follows the quote table's repaint benchmark. The skin's
// images are not served (neither side draws them).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "platform/ui/DrawRecorder.h"
#include "platform/ui/Window.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/trade/core/peer/ClientPeerFixture.h"
#include "tests/trade/query/peer/ListPeerFixture.h"
#include "tests/ui/shell/support/ShippedHome.h"
#include "trade/query/ETradeUserInfoView.h"
#include "ui/config/CustomSetting.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/skin/QimColorSet.h"

namespace {

constexpr int kRows = 2000;
constexpr double kWidth = 900;
constexpr double kHeight = 500;
constexpr int32_t kHoldingsTag = 146;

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
        // The header's titles: the first run's font and colour.
        const tk::CTextRun& run = text.Runs().front();
        texts[Calls().size()] = {run.font, run.color};
        tk::CDrawRecorder::DrawStyledText(text, r, nAlign, nLineBreak);
    }
    std::map<size_t, DrawnText> texts;
};

// The demo centre, the page on screen with its rows, and one recording of
// the window per page of rows.
class ScrollWorld : public ClientInfoPeerTest {
public:
    ScrollWorld() {
        SetUp();
        Build();
    }
    ~ScrollWorld() override {
        for (auto& [key, pFont] : m_fonts)
            pango_font_description_free(pFont);
        if (m_pWindow) m_pWindow->Close();
        m_pWindow = nullptr;
        view = nullptr;
        tk::SetBackend(nullptr);
        QimJyCoreV2::SetSharedInstance(nullptr);
        m_custom.reset();
        m_pShared.reset();
        TearDown();
    }
    void TestBody() override {}

    void Build() {
        Start({"--holding-rows=" + std::to_string(kRows)});
        if (HasFailure()) return Fail("the centre did not start");
        // The shipped skins and colour tables, the black scheme (once logged
        // in: the login reads the fixture's own home).
        m_pHome = MakeShippedHome();
        UseShippedSkins(0);
        m_pShared = std::make_unique<platform::CSharedObjects>();
        m_sdk.bridge = m_bridge.get();
        QimCore* pHub = QimCore::sharedInstanceios(&m_sdk);
        if (pHub == nullptr) return Fail("no hub");
        pHub->ChangeScheme(0);
        QimColorSet::sharedInstance();
        m_custom = pHub->GetCustomSetting();
        m_custom->setM_qsjc("");
        querytest::AddDemoHolders(*client, customer);
        client->m_bconlogflag = true;
        QimJyCoreV2::SetSharedInstance(core.get());
        tk::SetBackend(&m_backend);
        m_pWindow = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, kWidth, kHeight));
        m_pWindow->MakeKeyAndOrderFront();
        m_pHost = tk::CHeadlessWindowHost::Of(m_pWindow.get());
        view = tk::MakeRef<ETradeUserInfoView>(tk::CRect(0, 0, kWidth, kHeight), &m_sdk, 0,
                                               kHoldingsTag, 0, false);
        view->toolbarShowFlag = true;
        m_pWindow->ContentView()->AddSubview(view);
        view->viewDidAppear();
        if (!RunUntil([&] {
                return !view->m_bbusy && view->barView && view->barView->stzjgf().bzflag[0] == 1;
            }) ||
            view->showDataArray.size() != size_t(kRows) || !view->myTableView || !view->scrollView)
            return Fail("the page's rows");
        m_pHost->Render();
        const double fPage = view->scrollView->ContentView()->DocumentVisibleRect().Height();
        const double fDocument = view->myTableView->Frame().Height();
        if (fPage <= 0) return Fail("no rows on show");
        for (double y = 0; y + fPage <= fDocument; y += fPage)
            m_pageTops.push_back(y);
        for (size_t p = 0; p < m_pageTops.size(); ++p) {
            ScrollTo(p);
            m_recordings.emplace_back();
            m_pWindow->Draw(m_recordings.back(), tk::CRect(0, 0, kWidth, kHeight));
        }
        ScrollTo(0);
        bReady = m_pageTops.size() > 10;
    }

    size_t Pages() const { return m_pageTops.size(); }
    void ScrollTo(size_t nPage) {
        view->scrollView->ContentView()->ScrollToPoint(tk::CPoint{0, m_pageTops[nPage]});
    }
    void Repaint() {
        m_pWindow->Invalidate(tk::CRect(tk::CPoint(), m_pWindow->ContentSize()));
        m_pHost->Render();
    }
    cairo_surface_t* Surface() const { return m_pHost->Surface(); }
    const CTextCollector& Recording(size_t nPage) const { return m_recordings[nPage]; }

    // The Pango font of a recorded font, made once.
    PangoFontDescription* Font(const tk::CFontDesc& font) {
        const std::string key =
            font.family + "/" + std::to_string(font.size) + "/" + (font.bold ? "b" : "r");
        auto it = m_fonts.find(key);
        if (it != m_fonts.end()) return it->second;
        PangoFontDescription* p = pango_font_description_new();
        pango_font_description_set_family(p, font.ResolvedFamily().c_str());
        pango_font_description_set_absolute_size(p, font.size * PANGO_SCALE);
        if (font.bold) pango_font_description_set_weight(p, PANGO_WEIGHT_BOLD);
        return m_fonts.emplace(key, p).first->second;
    }

    static void Fail(const char* pszWhat) { std::fprintf(stderr, "scroll bench: %s\n", pszWhat); }

    std::unique_ptr<ScratchHome> m_pHome;  // the fixture's home goes after it
    querytest::ListPeerSdk m_sdk;
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    std::shared_ptr<CustomSetting> m_custom;
    tk::CHeadlessBackend m_backend;
    tk::TRef<tk::CWindow> m_pWindow;
    tk::CHeadlessWindowHost* m_pHost = nullptr;  // owned by the window
    tk::TRef<ETradeUserInfoView> view;
    bool bReady = false;

private:
    std::vector<double> m_pageTops;
    std::vector<CTextCollector> m_recordings;
    std::map<std::string, PangoFontDescription*> m_fonts;
};

ScrollWorld& World() {
    // Torn down at exit: the centre and the bridge's threads end before the
    // process's statics go.
    static ScrollWorld s_world;
    return s_world;
}

void BM_HoldingsScroll_Ours(benchmark::State& state) {
    ScrollWorld& w = World();
    if (!w.bReady) {
        state.SkipWithError("the centre or the page failed");
        return;
    }
    size_t n = 0;
    for (auto _ : state) {
        w.ScrollTo(++n % w.Pages());
        w.Repaint();
        benchmark::DoNotOptimize(cairo_image_surface_get_data(w.Surface()));
    }
    w.ScrollTo(0);
    state.counters["pages"] = static_cast<double>(w.Pages());
    state.counters["calls"] = static_cast<double>(w.Recording(1).Calls().size());
}
BENCHMARK(BM_HoldingsScroll_Ours)->Unit(benchmark::kMicrosecond);

// One recording painted straight into cairo and Pango.
class CReplay {
public:
    CReplay(cairo_t* cr, PangoLayout* pLayout, ScrollWorld& w, const CTextCollector& rec)
        : m_cr(cr), m_pLayout(pLayout), m_w(w), m_rec(rec) {}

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
        } else if (op == "DrawText" || op == "DrawStyledText") {
            // x, y, w, h, then for DrawText size, bold, alignment, line
            // break; for DrawStyledText alignment, line break.
            const int nAlign = static_cast<int>(op == "DrawText" ? a[6] : a[4]);
            Text(nAt, c.text, a[0], a[1], a[2], a[3], nAlign);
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
        pango_layout_set_font_description(m_pLayout, m_w.Font(text->second.font));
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
    ScrollWorld& m_w;
    const CTextCollector& m_rec;
    CState m_st;
    std::vector<CState> m_stack;
    std::vector<double> m_layers;  // the open transparency layers' alphas
};

// The share of pixels (per cent) that two surfaces of the same size hold
// alike, within one step per channel; 0 for surfaces of different sizes.
double SamePixels(cairo_surface_t* a, cairo_surface_t* b) {
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b)) return 0;
    const unsigned char* pa = cairo_image_surface_get_data(a);
    const unsigned char* pb = cairo_image_surface_get_data(b);
    const int sa = cairo_image_surface_get_stride(a), sb = cairo_image_surface_get_stride(b);
    int64_t nSame = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool bSame = true;
            for (int c = 0; c < 4; ++c)
                bSame = bSame && std::abs(pa[y * sa + 4 * x + c] - pb[y * sb + 4 * x + c]) <= 1;
            nSame += bSame;
        }
    }
    return 100.0 * static_cast<double>(nSame) / (static_cast<double>(w) * h);
}

void BM_HoldingsScroll_Ref(benchmark::State& state) {
    ScrollWorld& w = World();
    if (!w.bReady) {
        state.SkipWithError("the centre or the page failed");
        return;
    }
    cairo_surface_t* pSurface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(kWidth), int(kHeight));
    PangoLayout* pLayout = nullptr;
    int nUnpainted = 0;
    std::string unpainted;
    size_t n = 0;
    for (auto _ : state) {
        cairo_t* cr = cairo_create(pSurface);
        if (pLayout == nullptr) pLayout = pango_cairo_create_layout(cr);
        CReplay replay(cr, pLayout, w, w.Recording(++n % w.Pages()));
        nUnpainted = replay.Paint();
        unpainted = replay.unpainted;
        cairo_destroy(cr);
        cairo_surface_flush(pSurface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(pSurface));
    }
    // How much of one page the two paint alike (a check that the reference
    // paints the page, not a measure).
    {
        cairo_t* cr = cairo_create(pSurface);
        CReplay(cr, pLayout, w, w.Recording(1)).Paint();
        cairo_destroy(cr);
        cairo_surface_flush(pSurface);
        w.ScrollTo(1);
        w.Repaint();
        w.ScrollTo(0);
        state.counters["same_pixels_pct"] = SamePixels(pSurface, w.Surface());
        // QIM_SCROLL_PNG=prefix writes both pictures of the page, to look at.
        if (const char* psz = std::getenv("QIM_SCROLL_PNG")) {
            cairo_surface_write_to_png(w.Surface(), (std::string(psz) + "ours.png").c_str());
            cairo_surface_write_to_png(pSurface, (std::string(psz) + "ref.png").c_str());
        }
    }
    if (pLayout != nullptr) g_object_unref(pLayout);
    cairo_surface_destroy(pSurface);
    if (nUnpainted > 0) state.SkipWithError(("a call not painted: " + unpainted).c_str());
}
BENCHMARK(BM_HoldingsScroll_Ref)->Unit(benchmark::kMicrosecond);

}  // namespace
