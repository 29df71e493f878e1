// The candlestick chart on a real display (Xvfb): a GTK window holding the
// chart view with its drawing view, fed "999999"'s day bars of a quote_peer
// market as the chart reads its own answer to request 4654, with the MA
// main-pane formula, the VOL pane and the MACD pane. The server's pixels of
// the drawing view equal the headless drawing of the same window at every
// 4th pixel, and bodies, columns and sticks are there in their colours.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "formula/MainCalcInterface.h"
#include "tests/peers/quote_peer/QuotePeerMarketDay.h"
#include "tests/support/QuotePeer.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/quote/ChannelFixture.h"
#include "tests/ui/quote/PeerHosts.h"
#include "tests/ui/shell/support/GtkShippedScope.h"
#include "tests/ui/shell/support/SkinSdkHost.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/FxtAnswer.h"
#include "ui/candle/QimFxtView.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSkinImages.h"
// X11 last: its macros clash with names of the headers above.
#include "tests/platform/ui/gtk/GtkTestSupport.h"

namespace {

constexpr int kSameColour = 2;
constexpr int kWidth = 800;
constexpr int kHeight = 600;

class FxtGtkTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string strError;
        ASSERT_TRUE(m_scope.Open(0, &strError)) << strError;
        m_scope.OwnSharedObjects();
        pCore = QimCore::sharedInstanceios(&m_host);
        pCore->ChangeScheme(0);
        QimColorSet::sharedInstance();
        ASSERT_TRUE(x.IsOpen());
    }
    void TearDown() override {
        if (window) window->Close();
        if (container) container->RemoveFromSuperview();
        container = nullptr;
        m_host.hosts = nullptr;
        if (hosts) QimQuoteHosts::SetShared(nullptr);
        hosts.reset();
        if (chart) chart->PreDealloc();
        draw = nullptr;
        chart = nullptr;
        window = nullptr;
        pCore = nullptr;
        m_scope.Close();
    }

    XServer x;
    SkinSdkHost m_host;
    QimCore* pCore = nullptr;
    tk::TRef<tk::CWindow> window;
    tk::TRef<EQimFxtView> chart;
    tk::TRef<DataFxtDrawViewEx> draw;
    tk::TRef<QimFxtView> container;
    std::unique_ptr<QimQuoteHosts> hosts;

private:
    GtkShippedScope m_scope;
};

// The window's area of the screen as a PNG at the path the variable names,
// when it is set.
void DumpScreen(XServer& x, tk::CWindow* pWindow, const char* pszVariable) {
    const char* pszPath = std::getenv(pszVariable);
    if (pszPath == nullptr) return;
    int ox = 0, oy = 0;
    const tk::CSize size = pWindow->ContentSize();
    const int w = int(size.width), h = int(size.height);
    XServer::Shot shot;
    if (!x.AreaOrigin(pWindow, &ox, &oy) || !x.Grab(ox, oy, w, h, &shot)) return;
    cairo_surface_t* pPng = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    unsigned char* pData = cairo_image_surface_get_data(pPng);
    const int nStride = cairo_image_surface_get_stride(pPng);
    for (int py = 0; py < h; ++py)
        for (int px = 0; px < w; ++px) {
            const uint32_t c = static_cast<uint32_t>(shot.Pixel(px, py));
            std::memcpy(pData + size_t(py) * nStride + size_t(px) * 4, &c, 4);
        }
    cairo_surface_mark_dirty(pPng);
    cairo_surface_write_to_png(pPng, pszPath);
    cairo_surface_destroy(pPng);
}

// A pixel of the chart, in the view's (and the window content's) pixels:
// the chart fills the window from its top left.
struct ViewPixel {
    int x, y;
};
ViewPixel InWindow(double x, double y) {
    return {static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y))};
}

TEST_F(FxtGtkTest, ChartOnTheScreenAsHeadless) {
    const quotepeer::MarketWalk walk(58, 20);
    const quotepeer::MarketDay day(walk, 20261216, 10 * 3600 + 31 * 60);
    FxtRequest request;
    request.nMarket = 1;
    request.code = "999999";
    request.nPeriod = 4;
    request.nCount = 150;
    std::string answer;
    ASSERT_TRUE(day.BarsAnswer(FxtRequestBody(request), &answer));
    FxtAnswer read = ReadFxtAnswer(
        std::span(reinterpret_cast<const uint8_t*>(answer.data()), answer.size()), false, false);
    ASSERT_GT(read.bars.size(), 60u);

    window = tk::MakeRef<tk::CWindow>(tk::CRect(100, 100, kWidth, kHeight));
    const tk::CRect frame(0, 0, kWidth, kHeight);
    chart = tk::MakeRef<EQimFxtView>(frame, 13.0F, 12.0F, 30.0F, 12.0F, 12.0F, true,
                                     pCore->GetFxtColorData(), false, pCore, "999999", 1, false,
                                     false, true);
    draw = tk::MakeRef<DataFxtDrawViewEx>(frame, pCore->GetFxtColorData(), pCore, false);
    draw->setM_pparent(chart.get());
    chart->drawView = draw;
    chart->AddSubview(draw.get());
    window->SetContentView(chart.get());
    // The panes of the vertical layout at 800 × 600 (eight price rows).
    EQimFxtView& v = *chart;
    v.kLineRect = tk::CRect(0, 26, 791, 321.6);
    v.volRect = tk::CRect(0, 347.6, 791, 120.2);
    v.zbRect = tk::CRect(0, 467.8, 791, 120.2);
    v.m_fPerUnitHeight = 321.6F / 8;
    v.m_bqimvertmode = true;
    v.m_bshowf3zbflag = v.m_bshowf4zbflag = v.m_bshowf5zbflag = false;
    ASSERT_NE(v.m_tcalc, nullptr);
    v.m_ntopzbindex = v.m_tcalc->FindFormula(0, "MA")->nIndexNo;
    v.m_nvolzbindex = v.m_nmidzbindex = v.m_tcalc->FindFormula(0, "VOL")->nIndexNo;
    v.m_nbotzbindex = v.m_tcalc->FindFormula(0, "MACD")->nIndexNo;
    const int32_t nSavedStyle = pCore->GetCustomSetting()->nklinetype();
    pCore->GetCustomSetting()->setNklinetype(0);
    v.m_DrawNum = 60;
    EQimSinHqInfo info;
    info.setcode = 1;
    info.gpcode = "999999";
    info.zsflag = true;
    window->MakeKeyAndOrderFront();
    v.showAnalyse(read.bars, info);
    v.display2();
    ASSERT_TRUE(WaitPainted(window.get()));

    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(window.get(), &ox, &oy));
    XServer::Shot shot;
    ASSERT_TRUE(x.Grab(ox, oy, kWidth, kHeight, &shot));
    shelltest::CWindowImage image(window.get());
    pCore->GetCustomSetting()->setNklinetype(nSavedStyle);

    // Every 4th pixel each way of the drawing view, and how many are of the
    // rising and the falling colour.
    const tagEQIMCLRCFG& cfg = pCore->GetFxtColorData()->Colorcfg();
    const unsigned long up = shelltest::Rgb(EQimGetData::GetNSColor(cfg.HQ_KPCOLOR));
    const unsigned long down = shelltest::Rgb(EQimGetData::GetNSColor(cfg.HQ_KNCOLOR2));
    int nDiffer = 0, nUp = 0, nDown = 0, nUpVol = 0, nDownVol = 0;
    std::string first;
    for (int py = 0; py < kHeight; py += 4)
        for (int px = 0; px < kWidth; px += 4) {
            const unsigned long s = shot.Pixel(px, py);
            if (shelltest::Distance(s, image.Pixel(px, py)) > kSameColour && nDiffer++ == 0)
                first = std::to_string(px) + "," + std::to_string(py);
            const bool bVol = py >= 348 && py < 468;
            if (shelltest::Distance(s, up) <= kSameColour) ++(bVol ? nUpVol : nUp);
            if (shelltest::Distance(s, down) <= kSameColour) ++(bVol ? nDownVol : nDown);
        }
    EXPECT_EQ(0, nDiffer) << "first at " << first;
    std::printf("sampled: %d rising and %d falling body pixels, %d and %d column pixels\n", nUp,
                nDown, nUpVol, nDownVol);
    EXPECT_GT(nUp, 20);
    EXPECT_GT(nDown, 20);
    EXPECT_GT(nUpVol, 20);
    EXPECT_GT(nDownVol, 20);

    DumpScreen(x, window.get(), "QIM_FXT_PNG");
}

// The container as the single-stock page holds it, in chart mode 1, against
// quote_peer's generated market for "999999" through the real channels: the
// server's pixels equal the headless drawing of the same window at the
// background away from every line, the price pane's frame lines, the dotted
// grid line at four unit heights and inside price label 0; a resize
// of the top level from outside runs one layout pass.
TEST_F(FxtGtkTest, ContainerAgainstThePeerOnTheScreenAsHeadless) {
    ResolverTable names;
    LoopbackOnly filter;
    QuotePeer peer;
    ASSERT_TRUE(peer.Start("", {"--market", "--market-clock=10:30:00"}));
    hosts = MakePeerHosts(peer.ClusterElements(), true, true);
    m_host.hosts = hosts.get();

    window = tk::MakeRef<tk::CWindow>(tk::CRect(100, 100, kWidth, kHeight));
    container = tk::MakeRef<QimFxtView>(tk::CRect(0, 0, kWidth, kHeight), pCore, &m_host, true);
    container->SetFxtMode(1);
    window->SetContentView(container.get());
    EQimFxtView& v = *container->m_efxt;
    platform::CValue secu = platform::CValue::Dictionary();
    secu.Set("ZQCODE", platform::CValue::Text("999999"));
    secu.Set("ZQSETCODE", platform::CValue::Integer(1));
    secu.Set("ZQNAME", platform::CValue::Text("上证指数"));
    platform::CValue infos = platform::CValue::Array();
    infos.Append(secu);
    container->InitWithGGInfos(infos);
    window->MakeKeyAndOrderFront();
    ASSERT_TRUE(RunUntil(
        [&] {
            return !v.m_AnalyseData.empty() && !v.axisArray.empty() &&
                   !v.axisArray[0]->text().empty();
        },
        20))
        << v.m_AnalyseData.size() << " bars";
    ASSERT_TRUE(v.m_bqimvertmode);
    ASSERT_EQ(container->Frame().origin, tk::CPoint());
    ASSERT_EQ(v.Frame().origin, tk::CPoint());
    ASSERT_TRUE(WaitPainted(window.get()));

    const tagEQIMCLRCFG& cfg = pCore->GetFxtColorData()->Colorcfg();
    // The view's background and, in this layout, the panes' own.
    const unsigned long back = shelltest::Rgb(EQimGetData::GetNSColor(cfg.HQ_BACKCOLOR));
    const unsigned long paneBack =
        shelltest::Rgb(EQimGetData::GetNSColor(cfg.HQ_BACKCOLOR_FULLFXT));
    auto isBack = [&](unsigned long c) {
        return shelltest::Distance(c, back) <= kSameColour ||
               shelltest::Distance(c, paneBack) <= kSameColour;
    };
    auto compare = [&](const char* pszWhat) {
        SCOPED_TRACE(pszWhat);
        int ox = 0, oy = 0;
        ASSERT_TRUE(x.AreaOrigin(window.get(), &ox, &oy));
        const tk::CSize size = window->ContentSize();
        XServer::Shot shot;
        ASSERT_TRUE(x.Grab(ox, oy, int(size.width), int(size.height), &shot));
        shelltest::CWindowImage image(window.get());
        auto same = [&](ViewPixel p) {
            return shelltest::Distance(shot.Pixel(p.x, p.y), image.Pixel(p.x, p.y)) <= kSameColour;
        };
        const tk::CRect k = v.kLineRect;
        const double pu = v.m_fPerUnitHeight;
        ASSERT_GT(pu, 10);

        // The background away from every line: a headless background pixel
        // of the price pane whose 7 × 7 neighbourhood is background too.
        bool bFound = false;
        for (double y = k.origin.y + pu / 2; y < k.MaxY() && !bFound; y += pu)
            for (double px = k.MaxX() - 8; px > k.origin.x + 8 && !bFound; px -= 7) {
                const ViewPixel c = InWindow(px, y);
                bool bClear = true;
                for (int dy = -3; dy <= 3 && bClear; ++dy)
                    for (int dx = -3; dx <= 3 && bClear; ++dx)
                        bClear = isBack(image.Pixel(c.x + dx, c.y + dy));
                if (!bClear) continue;
                bFound = true;
                EXPECT_TRUE(same(c)) << "background at " << c.x << "," << c.y;
                EXPECT_TRUE(isBack(shot.Pixel(c.x, c.y)));
            }
        EXPECT_TRUE(bFound) << "no clear background in the price pane";

        // The price pane's frame: its top and bottom edges drawn across the
        // pane (half-point lines, one pixel without anti-aliasing), the same
        // on the screen.
        auto edge = [&](const char* pszEdge, double y) {
            const ViewPixel at = InWindow(k.MidX(), y);
            auto ink = [&](int py) {
                int n = 0;
                for (int px = at.x - 40; px < at.x + 40; ++px)
                    n += isBack(image.Pixel(px, py)) ? 0 : 1;
                return n;
            };
            int nEdge = at.y;
            for (int py = at.y - 1; py <= at.y + 1; ++py)
                if (ink(py) > ink(nEdge)) nEdge = py;
            EXPECT_GE(ink(nEdge), 70) << pszEdge << " near y " << at.y;
            for (int px = at.x - 40; px < at.x + 40; ++px)
                EXPECT_TRUE(same({px, nEdge})) << pszEdge << " at " << px << "," << nEdge;
        };
        edge("frame top", k.origin.y);
        edge("frame bottom", k.MaxY());

        // The dotted grid line at four unit heights: a run of 16 pixels of
        // it alternating between ink and background, the same on the screen.
        const ViewPixel grid = InWindow(k.origin.x, k.origin.y + 4 * pu);
        auto dotted = [&](int py) {
            int nRun = 0;
            for (int px = grid.x + 1; px < grid.x + int(k.size.width) - 2; ++px) {
                const bool bInk = !isBack(image.Pixel(px, py));
                nRun = bInk != !isBack(image.Pixel(px - 1, py)) ? nRun + 1 : 0;
                if (nRun == 16) return px - 15;
            }
            return -1;
        };
        int nGridRow = grid.y, nRunAt = dotted(grid.y);
        for (int py : {grid.y - 1, grid.y + 1})
            if (nRunAt < 0) nRunAt = dotted(nGridRow = py);
        ASSERT_GE(nRunAt, 0) << "no dotted run near y " << grid.y;
        for (int px = nRunAt; px < nRunAt + 16; ++px)
            EXPECT_TRUE(same({px, nGridRow})) << "grid at " << px << "," << nGridRow;

        // Price label 0: every pixel of its frame the same, some of them
        // ink.
        NSLabelEx& label = *v.axisArray[0];
        const tk::CRect f = label.Frame();
        ASSERT_GT(f.size.width, 0);
        const ViewPixel a = InWindow(f.origin.x, f.origin.y);
        int nInk = 0, nDiffer = 0;
        for (int py = a.y + 1; py < a.y + int(f.size.height) - 1; ++py)
            for (int px = a.x + 1; px < a.x + int(f.size.width) - 1; ++px) {
                nInk += isBack(image.Pixel(px, py)) ? 0 : 1;
                nDiffer += same({px, py}) ? 0 : 1;
            }
        EXPECT_EQ(nDiffer, 0) << "price label 0 \"" << label.text() << "\"";
        EXPECT_GE(nInk, 10) << "price label 0 \"" << label.text() << "\"";
    };
    compare("800 x 600");

    // A new size from outside, as a window manager sends it: one layout
    // pass, and the same again.
    const ::Window top = XServer::TopLevel(window.get());
    ASSERT_NE(top, 0u);
    const int32_t nBefore = v.m_nlayoutcount;
    XResizeWindow(x.XDisplay(), top, 700, 520);
    XSync(x.XDisplay(), False);
    ASSERT_TRUE(RunUntil([&] { return v.viewWidth == 700 && v.viewHeight == 520; }));
    RunUntil([] { return false; }, 0.5);
    ASSERT_TRUE(WaitPainted(window.get()));
    const int32_t nPasses = v.m_nlayoutcount - nBefore;
    std::printf("layout passes for the resize to 700 x 520: %d\n", static_cast<int>(nPasses));
    EXPECT_EQ(nPasses, 1);
    compare("700 x 520");
    DumpScreen(x, window.get(), "QIM_FXT_CONTAINER_PNG");
}

}  // namespace
