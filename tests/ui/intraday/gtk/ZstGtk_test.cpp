// The intraday chart view on a real display (Xvfb): a GTK window holding the
// view fed the Shanghai day through its intake. The server's pixels at the
// close line, a price point, a volume bar and the background equal the
// headless drawing of the same window; a resize of the top level from
// outside (what a window manager sends) runs one layout pass, and the screen
// then equals the headless drawing at the new size. With the caption row
// on, the caption's price and a figure of its grid equal it too.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"
#include "tests/support/ScratchHome.h"
#include "tests/ui/intraday/ZstFixtures.h"
#include "tests/ui/intraday/ZstSessionContainer.h"
#include "tests/ui/shell/support/GtkShippedScope.h"
#include "tests/ui/shell/support/SkinSdkHost.h"
#include "tests/ui/shell/support/WindowImage.h"
#include "ui/config/EQimGetData.h"
#include "ui/config/timecfgInfo.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/quote/QimQuoteHosts.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/util/skin/QimSkinImages.h"
// X11 last: its macros clash with names of the headers above.
#include "tests/platform/ui/gtk/GtkTestSupport.h"
#include "tests/ui/intraday/gtk/LabelOnScreen.h"

namespace {

using tk::CRect;

constexpr int kSameColour = 2;
constexpr int kWidth = 800;
constexpr int kHeight = 500;

// A point of the chart, in the view's (and the window content's) pixels.
struct ChartPoint {
    std::string name;
    int x, y;
};

// The points compared: the close line where the day trades well above it,
// a price point on a flat stretch, the middle of a volume bar centred in
// its pixel column, and the left blank's background.
std::vector<ChartPoint> ChosenPoints(EQimZstView& v) {
    std::vector<ChartPoint> points;
    const bool bJhjj = v.IsJhjjFlag();
    const std::vector<Minute_Unit>& m = v.m_MinuteData;
    auto px = [](float f) { return static_cast<int>(std::floor(f)); };

    const float fMid = v.GetZtZbTop() + v.GetZtZbHeight() / 2;
    const float xClose =
        (v.GetXFromMinuteIndex(234, bJhjj) + v.GetXFromMinuteIndex(235, bJhjj)) / 2;
    points.push_back({"close line", px(xClose), px(fMid)});

    for (size_t i = 120; i + 1 < m.size(); ++i) {
        if (m[i - 1].now == m[i].now && m[i].now == m[i + 1].now) {
            const auto n = static_cast<int32_t>(i);
            points.push_back({"price point", px(v.GetXFromMinuteIndex(n, bJhjj)),
                              px(v.getYFromValue(m[i].now, 1))});
            break;
        }
    }
    for (size_t i = 1; i < m.size(); ++i) {
        const float x = v.GetXFromMinuteIndex(static_cast<int32_t>(i), bJhjj);
        const float fTop = v.getYFromValue(static_cast<float>(m[i].nowvol), 0);
        // Outside the vertical and broker layouts the bars stand on the row
        // grid's bottom.
        const float fBase = 2 * v.titleHeight + 6 * v.perSecHeight - 1;
        if (std::fabs(x - std::floor(x) - 0.5F) < 0.1F && fTop < fBase - 4) {
            points.push_back({"volume bar", px(x), px((fTop + fBase) / 2)});
            break;
        }
    }
    points.push_back({"background", 1, px(v.GetZtZbTop() + 10)});
    return points;
}

// The screen at the window's area against the headless drawing of the same
// window, at the chart's chosen points.
void ExpectScreenAsHeadless(XServer& x, tk::CWindow* pWindow, EQimZstView& v) {
    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(pWindow, &ox, &oy));
    const tk::CSize size = pWindow->ContentSize();
    XServer::Shot shot;
    ASSERT_TRUE(x.Grab(ox, oy, int(size.width), int(size.height), &shot));
    shelltest::CWindowImage image(pWindow);
    const std::vector<ChartPoint> points = ChosenPoints(v);
    ASSERT_EQ(points.size(), 4u);
    const unsigned long back =
        shelltest::Rgb(EQimGetData::GetNSColor(v.eGetData->Colorcfg().HQ_BACKCOLOR));
    for (const ChartPoint& p : points) {
        SCOPED_TRACE(p.name + " " + std::to_string(p.x) + "," + std::to_string(p.y));
        ASSERT_TRUE(p.x >= 0 && p.y >= 0 && p.x < size.width && p.y < size.height);
        EXPECT_LE(shelltest::Distance(shot.Pixel(p.x, p.y), image.Pixel(p.x, p.y)), kSameColour);
        // Something of the chart is there, not an empty window.
        if (p.name == "background") {
            EXPECT_LE(shelltest::Distance(shot.Pixel(p.x, p.y), back), kSameColour);
        } else {
            EXPECT_GT(shelltest::Distance(shot.Pixel(p.x, p.y), back), kSameColour);
        }
    }
}

// The backend, the main thread on the toolkit's run loop, the shipped home
// with the fixture trading-time table, and the hub with its shared objects
// (which go before the home) for each case.
class ZstGtkTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string strError;
        ASSERT_TRUE(m_scope.Open(0, &strError)) << strError;
        QimUtil::CreatePath(QimUtil::GetHomePath() + "syscfg");
        ASSERT_TRUE(ScratchDir::Write(timecfgInfo::TimeCfgPath(),
                                      ScratchDir::Read(std::string(QIM_SOURCE_ROOT) +
                                                       "/tests/ui/intraday/fixtures/timecfg.ini")));
        auto pTimes = std::make_shared<timecfgInfo>();
        pTimes->loadTimeCfgFromFile();
        m_scope.OwnSharedObjects();
        pCore = QimCore::sharedInstanceios(&m_host);
        pCore->ChangeScheme(0);
        QimColorSet::sharedInstance();
        pContainer = std::make_unique<ZstSessionContainer>(pTimes);
        day = LoadZstFixture("sh_day.txt");
        ASSERT_EQ(day.Minutes().size(), 241u);
        ASSERT_TRUE(x.IsOpen());
    }
    void TearDown() override {
        if (window) window->Close();
        view = nullptr;
        window = nullptr;
        pContainer.reset();
        pCore = nullptr;
        m_scope.Close();
    }

    // The Shanghai day in a window of the chart's size, the view made and
    // set up as the container makes its reduced form, or its full form
    // with the caption row; shown once the view's start-up has run.
    void ShowDay(bool bCaption) {
        window = tk::MakeRef<tk::CWindow>(CRect(100, 100, kWidth, kHeight));
        view = tk::MakeRef<EQimZstView>(CRect(0, 0, kWidth, kHeight), 15.0F, 12.0F, 12.0F,
                                        pCore->GetFxtColorData(), pCore, "600000", 1, false, false,
                                        false);
        view->m_delegate = pContainer.get();
        view->m_bbrkfmode = bCaption;
        view->m_bdynaMode = bCaption;
        if (bCaption) view->m_btitleflag = true;
        view->m_blayflag = false;
        window->SetContentView(view.get());
        view->showMinute2(day.Minutes(), &day.quote);
        window->MakeKeyAndOrderFront();
        // The view makes its cross-hair window a moment after it is made and
        // lays out again then; a fast build paints before that, and the pass
        // would fall into whatever the case counts next.
        ASSERT_TRUE(RunUntil([&] { return view->zstCross != nullptr; }));
        if (bCaption) {
            // Each paint pass of the chart sets the caption's labels anew,
            // which marks them for display again while the frame that draws
            // them is being made: a frame drawn is what counts here.
            auto* pHost = tk::CGtkWindowHost::Of(window.get());
            const int n = pHost->DrawCount();
            window->Invalidate(CRect(0, 0, 1, 1));
            ASSERT_TRUE(RunUntil([&] { return pHost->DrawCount() > n; }));
            XSync(x.XDisplay(), False);
        } else {
            ASSERT_TRUE(WaitPainted(window));
        }
        ASSERT_EQ(view->m_MinuteData.size(), 241u);
    }

    XServer x;
    QimCore* pCore = nullptr;
    std::unique_ptr<ZstSessionContainer> pContainer;
    ZstFixture day;
    tk::TRef<tk::CWindow> window;
    tk::TRef<EQimZstView> view;

private:
    GtkShippedScope m_scope;
    SkinSdkHost m_host;
};

TEST_F(ZstGtkTest, ShanghaiDayOnTheScreenAsHeadlessAndOneLayoutPerResize) {
    ShowDay(false);
    ExpectScreenAsHeadless(x, window, *view);

    // A new size from outside: one layout pass, then the same picture.
    const ::Window top = XServer::TopLevel(window);
    ASSERT_NE(top, 0u);
    const int32_t nBefore = view->m_nlayoutpasses;
    XResizeWindow(x.XDisplay(), top, 700, 450);
    XSync(x.XDisplay(), False);
    ASSERT_TRUE(RunUntil([&] { return view->viewWidth == 700 && view->viewHeight == 450; }));
    RunUntil([] { return false; }, 0.5);
    ASSERT_TRUE(WaitPainted(window));
    const int32_t nPasses = view->m_nlayoutpasses - nBefore;
    std::printf("layout passes for the resize to 700 x 450: %d\n", static_cast<int>(nPasses));
    EXPECT_EQ(nPasses, 1);
    ExpectScreenAsHeadless(x, window, *view);
}

// The live caption (the container's full form: the broker layout with the
// caption row): the server's pixels over the latest price and the day's
// high in the grid equal the headless drawing of the same window, every
// pixel of the two labels, with the glyphs' ink among them.
TEST_F(ZstGtkTest, QuoteCaptionOnTheScreenAsHeadless) {
    ShowDay(true);
    ASSERT_EQ(view->titleArray.size(), 17u);
    NSLabelEx* pPrice = view->titleArray[10].get();
    NSLabelEx* pHigh = view->lHigh.get();
    ASSERT_NE(pHigh, nullptr);
    EXPECT_EQ(view->titleArray[8]->text(), "浦发银行");
    EXPECT_EQ(view->titleArray[9]->text(), "600000");
    EXPECT_EQ(pPrice->text(), "10.11");
    EXPECT_EQ(pHigh->text(), "10.19");

    int ox = 0, oy = 0;
    ASSERT_TRUE(x.AreaOrigin(window, &ox, &oy));
    const tk::CSize size = window->ContentSize();
    XServer::Shot shot;
    ASSERT_TRUE(x.Grab(ox, oy, int(size.width), int(size.height), &shot));
    shelltest::CWindowImage image(window);
    for (NSLabelEx* pLabel : {pPrice, pHigh}) {
        const LabelOnScreen on = CompareOnScreen(shot, image, pLabel, kSameColour);
        SCOPED_TRACE(pLabel->text() + " at " + on.Where());
        ASSERT_TRUE(on.bInside);
        EXPECT_EQ(on.nDiffer, 0);
        EXPECT_GE(on.nInk, 20) << "no text drawn";
    }
}

}  // namespace
