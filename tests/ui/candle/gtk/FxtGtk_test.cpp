// The candlestick chart on a real display (Xvfb): a GTK window holding the
// chart view with its drawing view, fed "999999"'s day bars of a quote_peer
// market as the chart reads its own answer to request 4654, with the MA
// main-pane formula, the VOL pane and the MACD pane. The server's pixels of
// the drawing view equal the headless drawing of the same window at every
// 4th pixel, and bodies, columns and sticks are there in their colours.
#include <cairo.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "formula/MainCalcInterface.h"
#include "platform/ui/Application.h"
#include "tests/peers/quote_peer/QuotePeerMarketDay.h"
#include "tests/support/QuotePeer.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/candle/FxtAnswerWriter.h"
#include "tests/ui/quote/ChannelFixture.h"
#include "tests/ui/quote/PeerHosts.h"
#include "tests/ui/shell/support/GtkShippedScope.h"
#include "tests/ui/shell/support/SkinSdkHost.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "ui/candle/DataFxtDetailComponent.h"
#include "ui/candle/DataFxtDrawViewEx.h"
#include "ui/candle/EQimFxtView.h"
#include "ui/candle/FxtAnswer.h"
#include "ui/candle/QimFxtView.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageMessage.h"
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

// Whether a pixel is the view's background or, in the vertical layout, the
// panes' own.
class BackColours {
public:
    explicit BackColours(const tagEQIMCLRCFG& cfg)
        : m_back(shelltest::Rgb(EQimGetData::GetNSColor(cfg.HQ_BACKCOLOR))),
          m_paneBack(shelltest::Rgb(EQimGetData::GetNSColor(cfg.HQ_BACKCOLOR_FULLFXT))) {}
    bool operator()(unsigned long c) const {
        return shelltest::Distance(c, m_back) <= kSameColour ||
               shelltest::Distance(c, m_paneBack) <= kSameColour;
    }

private:
    unsigned long m_back, m_paneBack;
};

// The list of one Shanghai security the pages hand to the container.
platform::CValue ShanghaiSecurity(const std::string& code, const char* pszName) {
    platform::CValue secu = platform::CValue::Dictionary();
    secu.Set("ZQCODE", platform::CValue::Text(code));
    secu.Set("ZQSETCODE", platform::CValue::Integer(1));
    secu.Set("ZQNAME", platform::CValue::Text(pszName));
    platform::CValue infos = platform::CValue::Array();
    infos.Append(secu);
    return infos;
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
    container->InitWithGGInfos(ShanghaiSecurity("999999", "上证指数"));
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
    const BackColours isBack(cfg);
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

// Forty day bars of chosen prices for one stock: an oscillation around 10
// with a bar of open = close, a down gap that bar 20 fills, an ex-rights
// day, then an up gap at bar 30 left open and a steady rise, rising on
// even and falling on odd bars, so that the moving averages run below the
// bodies. Bar 39 has the largest volume, bar 34 half of it.
std::vector<fxttest::Bar> FortyBars() {
    std::vector<fxttest::Bar> bars(40);
    // Weekdays from Monday 19 October 2026.
    std::chrono::sys_days day = std::chrono::year{2026} / 10 / 19;
    for (fxttest::Bar& b : bars) {
        while (std::chrono::weekday(day).c_encoding() % 6 == 0)
            day += std::chrono::days(1);
        const std::chrono::year_month_day ymd(day);
        b.date = static_cast<uint32_t>(int(ymd.year()) * 10000 + unsigned(ymd.month()) * 100 +
                                       unsigned(ymd.day()));
        day += std::chrono::days(1);
    }
    auto set = [&](int i, float o, float h, float l, float c) {
        fxttest::Bar& b = bars[static_cast<size_t>(i)];
        b.open = o;
        b.high = h;
        b.low = l;
        b.close = c;
    };
    for (int i = 0; i < 40; ++i) {
        fxttest::Bar& b = bars[static_cast<size_t>(i)];
        b.volume = 50000.0F + 1000.0F * static_cast<float>(i);
        b.amount = b.volume * 10;
        if (i < 16) {
            const bool bUp = i % 2 == 0;
            set(i, bUp ? 9.9F : 10.1F, 10.15F, 9.85F, bUp ? 10.1F : 9.9F);
        } else if (i < 20) {
            set(i, 9.45F, 9.6F, 9.4F, 9.55F);
        } else if (i == 20) {
            set(i, 9.6F, 10.15F, 9.55F, 10.1F);
        } else if (i < 29) {
            const bool bUp = i % 2 == 1;
            set(i, bUp ? 10.2F : 10.5F, 10.55F, i == 21 ? 10.1F : 10.15F, bUp ? 10.5F : 10.2F);
        } else if (i == 29) {
            set(i, 10.6F, 11.0F, 10.5F, 10.9F);
        } else {
            const float base = 14.5F + 0.5F * static_cast<float>(i - 30);
            const bool bUp = i % 2 == 0;
            set(i, bUp ? base - 0.2F : base + 0.3F, base + 0.4F, base - 0.3F,
                bUp ? base + 0.3F : base - 0.2F);
        }
    }
    set(10, 10.0F, 10.15F, 9.85F, 10.0F);
    bars[25].settle = -50000;
    bars[34].volume = 100000;
    bars[39].volume = 200000;
    return bars;
}

// Stands for the program's key handling on the single-stock page: the
// arrow keys no view took go to the chart as the application posts them,
// with the chart named by its key interface.
class ArrowKeysToChart : public tk::CResponder {
public:
    explicit ArrowKeysToChart(IQimGgChartKeys* pChart) : m_pChart(pChart) {}
    void KeyDown(const tk::CEvent& e) override {
        const bool bDown = e.nKeyCode == tk::kKeyDownArrow;
        if (!bDown && e.nKeyCode != tk::kKeyUpArrow) return;
        tk::CNotificationCenter::Default().Post(
            bDown ? qimnote::kFxtInitDown : qimnote::kFxtInitUp, m_pChart,
            {{qimnote::kArrowKey, std::string(bDown ? "2" : "1")}});
    }

private:
    IQimGgChartKeys* m_pChart;  // not owned
};

// The container on the single-stock page's terms against quote_peer, whose
// channels answer the bar request with the forty bars: candle bodies,
// a volume column and the open gap's band where the bars, the reported
// panes and the chart's geometry put them; an XTEST drag of three slot
// widths to the right moves the candles three slots on; the down arrow
// zooms out to narrower bodies; a click shows the cross-hair and the
// detail box of the bar under it.
TEST_F(FxtGtkTest, FortyBarsDraggedZoomedAndClickedOnTheScreen) {
    ResolverTable names;
    LoopbackOnly filter;
    QuotePeer peer;
    ASSERT_TRUE(peer.Start("", {"--market", "--market-clock=15:30:00"}));
    // A code the generated market does not hold: its quotes stay empty, so
    // nothing but the scenario's bars reaches the chart.
    const quotepeer::MarketWalk walk(quotepeer::MarketWalk::kDefaultSeed,
                                     quotepeer::MarketWalk::kDefaultCount);
    std::string code;
    for (int n = 600990; code.empty() && n < 601990; ++n) {
        const std::string c = std::to_string(n);
        bool bTaken = false;
        for (const auto& s : walk.Securities())
            bTaken = bTaken || (s.nMarket == 1 && s.code == c);
        if (!bTaken) code = c;
    }
    ASSERT_FALSE(code.empty());
    const std::vector<fxttest::Bar> bars = FortyBars();
    // The answer's quote block is the last bar's day, so the chart has its
    // snapshot (and computes its indicators) without a quote of the market.
    fxttest::Quote quote;
    quote.date = bars.back().date;
    quote.time = 150000;
    quote.close = bars[38].close;
    quote.open = bars.back().open;
    quote.high = bars.back().high;
    quote.low = bars.back().low;
    quote.now = bars.back().close;
    quote.volume = static_cast<uint32_t>(bars.back().volume / 100);
    quote.amount = bars.back().amount;
    ASSERT_EQ(peer.Command("chan 4654 hex=" + fxttest::Hex(fxttest::Answer(1, code, bars, &quote))),
              "ok");
    hosts = MakePeerHosts(peer.ClusterElements(), true, true);
    m_host.hosts = hosts.get();

    CustomSetting* pSet = pCore->GetCustomSetting().get();
    const int32_t nSavedStyle = pSet->nklinetype();
    const int32_t nSavedKeep = pSet->m_bsaveknumflag();
    const uint64_t nSavedAuto = pSet->bautoRefHq();
    pSet->setNklinetype(0);
    pSet->setM_bsaveknumflag(0);
    // A refresh answer puts the window back on the newest bars; on a loaded
    // machine the five-second refresh would land between the drag and the
    // check.
    pSet->setBautoRefHq(0);
    struct Restore {
        CustomSetting* p;
        int32_t nStyle, nKeep;
        uint64_t nAuto;
        ~Restore() {
            p->setNklinetype(nStyle);
            p->setM_bsaveknumflag(nKeep);
            p->setBautoRefHq(nAuto);
        }
    } restore{pSet, nSavedStyle, nSavedKeep, nSavedAuto};

    window = tk::MakeRef<tk::CWindow>(tk::CRect(100, 100, kWidth, kHeight));
    container = tk::MakeRef<QimFxtView>(tk::CRect(0, 0, kWidth, kHeight), pCore, &m_host, true);
    container->SetFxtMode(1);
    window->SetContentView(container.get());
    EQimFxtView& v = *container->m_efxt;
    auto keys = tk::MakeRef<ArrowKeysToChart>(&v);
    tk::CApplication::Shared().SetDelegate(keys.get());
    struct Unset {
        ~Unset() { tk::CApplication::Shared().SetDelegate(nullptr); }
    } unset;
    container->InitWithGGInfos(ShanghaiSecurity(code, "测试股份"));
    window->MakeKeyAndOrderFront();
    ASSERT_TRUE(RunUntil([&] { return v.m_AnalyseData.size() == bars.size(); }, 20))
        << v.m_AnalyseData.size() << " bars";
    for (size_t i = 0; i < bars.size(); ++i)
        ASSERT_FLOAT_EQ(v.m_AnalyseData[i].closep, bars[i].close) << "bar " << i;
    // Thirty slots: ten bars left of the window to pan into.
    container->SetFxtDrawNum(30);
    v.m_LeftNum = 10;
    v.display2();
    ASSERT_TRUE(WaitPainted(window.get()));
    ASSERT_EQ(v.m_DrawNum, 30);
    ASSERT_EQ(v.m_LeftNum, 10);

    const tagEQIMCLRCFG& cfg = pCore->GetFxtColorData()->Colorcfg();
    const unsigned long up = shelltest::Rgb(EQimGetData::GetNSColor(cfg.HQ_KPCOLOR));
    const unsigned long down = shelltest::Rgb(EQimGetData::GetNSColor(cfg.HQ_KNCOLOR2));
    const unsigned long gap = shelltest::Rgb(EQimGetData::GetNSColor(cfg.GGK_QK));
    const BackColours isBack(cfg);
    auto grab = [&](XServer::Shot* pShot) {
        int ox = 0, oy = 0;
        ASSERT_TRUE(x.AreaOrigin(window.get(), &ox, &oy));
        ASSERT_TRUE(x.Grab(ox, oy, kWidth, kHeight, pShot));
    };
    // The chart's geometry from what it reports: slot width, body
    // half-width and the price pane's scale.
    struct Geometry {
        double L, per, w, bottom, min, unit;
        int32_t left;
        double X(int bar) const { return L + w + 2 + per * (bar - left); }
        double Y(double price) const { return bottom - (price - min) * unit; }
    };
    auto geometry = [&] {
        const tk::CRect k = v.kLineRect;
        const double per = (k.size.width - 5) / v.m_DrawNum;
        EXPECT_NEAR(v.dPer, per, 1e-3);
        EXPECT_NEAR(v.m_PricePerUnit, k.size.height / (v.m_MaxPrice - v.m_MinPrice), 1e-3);
        EXPECT_EQ(v.m_fklineoffset, 0);
        return Geometry{k.origin.x, per,          DataFxtDrawViewEx::Get5Rate(v.m_dWidth * 0.5F),
                        k.MaxY(),   v.m_MinPrice, v.m_PricePerUnit,
                        v.m_LeftNum};
    };
    // A candle's body: its colour at the middle of a price inside it, the
    // background two points left and right of the body.
    auto body = [&](const XServer::Shot& shot, const Geometry& g, int bar, unsigned long colour) {
        SCOPED_TRACE("bar " + std::to_string(bar));
        const fxttest::Bar& b = bars[static_cast<size_t>(bar)];
        // A row inside the body away from the dotted grid lines.
        double y = 0;
        for (double f : {0.5, 0.3, 0.7}) {
            y = g.Y(b.open + (b.close - b.open) * f);
            const double fromGrid = std::remainder(y - v.kLineRect.origin.y, v.m_fPerUnitHeight);
            if (std::fabs(fromGrid) > 2) break;
        }
        const ViewPixel c = InWindow(g.X(bar), y);
        EXPECT_LE(shelltest::Distance(shot.Pixel(c.x, c.y), colour), kSameColour);
        const ViewPixel outL = InWindow(g.X(bar) - g.w - 2, y);
        const ViewPixel outR = InWindow(g.X(bar) + g.w + 2, y);
        EXPECT_TRUE(isBack(shot.Pixel(outL.x, outL.y))) << outL.x << "," << outL.y;
        EXPECT_TRUE(isBack(shot.Pixel(outR.x, outR.y))) << outR.x << "," << outR.y;
        // The body's width on the screen, along its middle row.
        int nWide = 0;
        for (int px = c.x - int(g.per); px <= c.x + int(g.per); ++px)
            nWide += shelltest::Distance(shot.Pixel(px, c.y), colour) <= kSameColour ? 1 : 0;
        return nWide;
    };

    {
        SCOPED_TRACE("thirty slots");
        XServer::Shot shot;
        grab(&shot);
        const Geometry g = geometry();
        const int nWide = body(shot, g, 34, up);
        EXPECT_NEAR(nWide, 2 * g.w, 2);
        body(shot, g, 35, down);
        // Bar 34's volume column, half the height of bar 39's: its rising
        // colour three points below its top, background three above.
        const tk::CRect vr = v.volRect;
        const double top = vr.MaxY() - vr.size.height * bars[34].volume / bars[39].volume;
        const double cx = vr.origin.x + 2 + g.per * (34 - g.left) + g.w;
        const ViewPixel in = InWindow(cx, top + 3), over = InWindow(cx, top - 3);
        EXPECT_LE(shelltest::Distance(shot.Pixel(in.x, in.y), up), kSameColour);
        EXPECT_TRUE(isBack(shot.Pixel(over.x, over.y))) << over.x << "," << over.y;
        // The open up gap between bar 29's high and bar 30's low, drawn from
        // bar 29's slot to the pane's right edge.
        const ViewPixel band = InWindow(g.X(32), g.Y(14.1));
        ASSERT_LT(g.Y(bars[30].low) + 0.5, band.y);
        ASSERT_GT(g.Y(bars[29].high) - 1, band.y);
        EXPECT_LE(shelltest::Distance(shot.Pixel(band.x, band.y), gap), kSameColour);
        const ViewPixel before = InWindow(g.X(29) - g.per / 2, g.Y(12.5));
        EXPECT_TRUE(isBack(shot.Pixel(before.x, before.y))) << before.x << "," << before.y;
    }

    // A slow drag of three slot widths to the right, released after a
    // pause: three older bars come in.
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(window.get(), &ox, &oy));
    const Geometry g0 = geometry();
    const int px0 = ox + int(v.kLineRect.MidX()), py0 = oy + int(v.kLineRect.MidY());
    Display* d = x.XDisplay();
    XTestFakeMotionEvent(d, -1, px0, py0, CurrentTime);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XFlush(d);
    RunUntil([] { return false; }, 0.1);
    const int nSteps = 30;
    for (int i = 1; i <= nSteps; ++i) {
        XTestFakeMotionEvent(d, -1, px0 + int(std::lround(3 * g0.per * i / nSteps)), py0,
                             CurrentTime);
        XFlush(d);
        RunUntil([] { return false; }, 0.04);
    }
    RunUntil([] { return false; }, 0.4);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
    ASSERT_TRUE(RunUntil([&] { return !v.m_binertia_heri && !v.m_btouching; }, 5));
    RunUntil([] { return false; }, 0.3);
    ASSERT_TRUE(WaitPainted(window.get()));
    EXPECT_EQ(v.m_LeftNum, 7);
    EXPECT_FALSE(v.IsCrossShowFlag());
    {
        SCOPED_TRACE("dragged three slots");
        XServer::Shot shot;
        grab(&shot);
        const Geometry g = geometry();
        EXPECT_NEAR(g.X(34) - g0.X(34), 3 * g0.per, 1e-3);
        body(shot, g, 34, up);
        body(shot, g, 35, down);
    }

    // The down arrow: the zoom-out animation to more slots, the bodies
    // narrower as the new count gives them.
    const int32_t nBefore = v.m_DrawNum;
    x.Key(XK_Down);
    ASSERT_TRUE(RunUntil([&] { return v.m_DrawNum > nBefore && !v.m_binertia_vert; }, 5))
        << v.m_DrawNum;
    ASSERT_TRUE(WaitPainted(window.get()));
    {
        SCOPED_TRACE("zoomed out to " + std::to_string(v.m_DrawNum));
        XServer::Shot shot;
        grab(&shot);
        const Geometry g = geometry();
        EXPECT_LT(g.per, g0.per);
        const int nWide = body(shot, g, 34, up);
        EXPECT_NEAR(nWide, 2 * g.w, 2);
        EXPECT_LT(g.w, g0.w);
    }

    // A click on bar 36's candle: the cross-hair there and the detail box
    // with its open, high, low and close.
    const Geometry g = geometry();
    const fxttest::Bar& b36 = bars[36];
    const ViewPixel at = InWindow(g.X(36), g.Y((b36.open + b36.close) / 2));
    x.Click(ox + at.x, oy + at.y);
    ASSERT_TRUE(RunUntil([&] { return v.IsCrossShowFlag(); }, 5));
    EXPECT_EQ(v.cursor, 36);
    auto* pDetail = dynamic_cast<DataFxtDetailComponent*>(v.detailView.get());
    ASSERT_NE(pDetail, nullptr);
    ASSERT_TRUE(RunUntil([&] { return !pDetail->IsHidden(); }, 5));
    const std::vector<std::string> rows = pDetail->RowValues();
    ASSERT_GE(rows.size(), 5u);
    const float want[] = {b36.open, b36.high, b36.low, b36.close};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(std::stof(rows[static_cast<size_t>(i + 1)]), want[i], 0.0005)
            << pDetail->titleArray[static_cast<size_t>(i + 1)];
    ASSERT_TRUE(WaitPainted(window.get()));
    DumpScreen(x, window.get(), "QIM_FXT_FORTY_PNG");
}

}  // namespace
