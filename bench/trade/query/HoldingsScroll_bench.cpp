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
// do (bench/support/CairoReplay.h). The skin's images are not served
// (neither side draws them).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/CairoReplay.h"
#include "bench/trade/query/QueryWorld.h"
#include "platform/SharedObjects.h"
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

using cairoreplay::CPangoFonts;
using cairoreplay::CReplay;
using cairoreplay::CTextCollector;

// The demo centre, the page on screen with its rows, and one recording of
// the window per page of rows.
class ScrollWorld : public QueryWorld {
public:
    ScrollWorld() : QueryWorld("scroll") { Build(); }
    ~ScrollWorld() override {
        if (m_pWindow) m_pWindow->Close();
        m_pWindow = nullptr;
        view = nullptr;
        tk::SetBackend(nullptr);
    }

    void Build() {
        // The shipped skins and colour tables, the black scheme (once logged
        // in: the login reads the fixture's own home).
        if (!StartWorld(
                {"--holding-rows=" + std::to_string(kRows)},
                [&] {
                    m_pHome = MakeShippedHome();
                    UseShippedSkins(0);
                },
                [](QimCore& hub) {
                    hub.ChangeScheme(0);
                    QimColorSet::sharedInstance();
                }))
            return;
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

    std::unique_ptr<ScratchHome> m_pHome;  // the fixture's home goes after it
    tk::CHeadlessBackend m_backend;
    tk::TRef<tk::CWindow> m_pWindow;
    tk::CHeadlessWindowHost* m_pHost = nullptr;  // owned by the window
    tk::TRef<ETradeUserInfoView> view;
    bool bReady = false;
    CPangoFonts fonts;  // the reference's

private:
    std::vector<double> m_pageTops;
    std::vector<CTextCollector> m_recordings;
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
        CReplay replay(cr, pLayout, w.Recording(++n % w.Pages()), w.fonts);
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
        CReplay(cr, pLayout, w.Recording(1), w.fonts).Paint();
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
