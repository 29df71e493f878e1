// The stock chart pages: made by the shell's page factory from their page
// types; the single-stock and candlestick pages' layout, security and
// refresh; the analysis page's charts by its periods, its period bar
// switching between the intraday chart and the candlestick chart,
// its layout, the one shown chart refreshed, its intraday chart's volume
// legend after the close beside the base-information page, and its
// multi-window and multi-stock modes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/DrawRecorder.h"
#include "tests/peers/quote_peer/QuotePeerMarket.h"
#include "tests/support/ScratchDir.h"
#include "tests/ui/stock/StockFixture.h"
#include "ui/candle/QimFxtView.h"
#include "ui/candle/RegisterCandleClasses.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/QimItemInfo.h"
#include "ui/intraday/EQimZstView.h"
#include "ui/intraday/QimZstView.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/stock/QimBaseInfoViewController.h"
#include "ui/stock/QimFxZstViewController.h"
#include "ui/stock/QimFxtZhViewController.h"
#include "ui/stock/QimGGViewController.h"
#include "ui/widgets/EFxtSegment.h"

using platform::CValue;

namespace {

// The index of the view among its superview's subviews (higher: in front).
size_t Place(const tk::CView* pView) {
    const auto& subs = pView->Superview()->Subviews();
    for (size_t i = 0; i < subs.size(); ++i) {
        if (subs[i].get() == pView) return i;
    }
    return subs.size();
}

class StockPagesTest : public StockTest {
protected:
    void SetUp() override {
        StockTest::SetUp();
        RegisterCandleClasses();
    }
    template <class T>
    tk::TRef<T> Page(const char* pszClass) {
        tk::TRef<QimMacBaseViewController> p = MakePage(pszClass);
        return tk::TRef<T>(dynamic_cast<T*>(p.get()));
    }
    // An analysis page with the host's titles and period numbers.
    tk::TRef<QimFxZstViewController> Analysis(std::vector<std::string> titles = {},
                                              std::vector<int32_t> periods = {}) {
        auto p = Page<QimFxZstViewController>(QimFxZstViewController::kClassName);
        p->setM_segstrarr(std::move(titles));
        p->setM_segindexarr(std::move(periods));
        p->View();
        return p;
    }
    static void Hide(QimMacBaseViewController& page) { page.View()->RemoveFromSuperview(); }
};

TEST_F(StockPagesTest, FactoryMakesEachStockPageByType) {
    ScratchDir folder;
    QimAppDelegate app{QimAppDelegateConfig{{"1.0.0", 1, ""}, folder.Path(), "", {}}};
    QimMacCore::QimMacCore_Init(&app, CValue());
    QimMacGG::QimMacGG_Init(&app, CValue());
    struct Row {
        CValue item;
        const char* pszClass;
    };
    const Row rows[] = {
        {PageItem("", "HQGG", "x"), QimGGViewController::kClassName},
        {PageItem("", "FXTZH", "x"), QimFxtZhViewController::kClassName},
        {PageItem("", "FSFX", "x"), QimFxZstViewController::kClassName},
        {PageItem("Custom", "", "FSFX"), QimFxZstViewController::kClassName},
        {PageItem("Custom", "", "FSFX2"), QimFxZstViewController::kClassName},
        {PageItem("Custom", "", "HQGG"), QimGGViewController::kClassName},
        {PageItem("Custom", "", "FXTZH"), QimFxtZhViewController::kClassName},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(qimitem::Text(row.item, qimitem::kType) + "/" +
                     qimitem::Text(row.item, qimitem::kItemID));
        tk::TRef<tk::CViewController> p = app.CreatePage(row.item, CValue());
        auto* pPage = dynamic_cast<QimStockPage*>(p.get());
        ASSERT_NE(pPage, nullptr);
        EXPECT_EQ(pPage->ClassName(), row.pszClass);
        EXPECT_FALSE(QimPageClassTable::Shared().IsPlaceholder(row.pszClass));
        EXPECT_EQ(pPage->m_sdkdelegate, &app);
        // Its charts are made with the view, the candlestick one the
        // container in mode 1 (the vertical layout, interactive).
        pPage->View();
        ASSERT_NE(FxtChart(pPage->m_efxt), nullptr);
        EXPECT_TRUE(FxtChart(pPage->m_efxt)->m_efxt->m_bqimvertmode);
        EXPECT_TRUE(FxtChart(pPage->m_efxt)->m_efxt->m_bdynaMode);
    }
}

TEST_F(StockPagesTest, SingleStockPageStacksTheChartsAndFeedsBoth) {
    auto pPage = Page<QimGGViewController>(QimGGViewController::kClassName);
    pPage->m_bgggnflag = true;
    Show(*pPage, tk::CRect(0, 0, 1000, 600));
    ASSERT_TRUE(pPage->m_ezst && pPage->m_efxt);
    EXPECT_EQ(pPage->m_efxt->Frame(), tk::CRect(0, 0, 1000, 300));
    EXPECT_EQ(pPage->m_ezst->Frame(), tk::CRect(0, 310, 1000, 290));
    EXPECT_TRUE(FxtChart(pPage->m_efxt)->m_bggflag);
    EXPECT_TRUE(pPage->m_ezst->m_bggflag);

    EXPECT_FALSE(pPage->m_binitflag);
    pPage->InitWithGGInfos(Security(1, "600000", "浦发银行"));
    EXPECT_TRUE(pPage->m_binitflag);
    EXPECT_EQ(pPage->m_ezst->m_zqdm, "600000");
    EXPECT_EQ(FxtChart(pPage->m_efxt)->m_zqcode, "600000");

    // The security reaches the chart view.
    EXPECT_EQ(FxtChart(pPage->m_efxt)->m_efxt->m_zqdm, "600000");

    // Shown: both refresh and the chart answers the hub's registry; hidden:
    // both stop and the registry key is withdrawn.
    QimFxtView& chart = *FxtChart(pPage->m_efxt);
    QimObject entry;
    EXPECT_TRUE(pPage->m_ezst->TimerRunning());
    EXPECT_TRUE(chart.TimerRunning());
    EXPECT_TRUE(chart.m_SDKDelegate->CenterobjectForKey(chart.RegistryKey(), &entry));
    Hide(*pPage);
    EXPECT_FALSE(pPage->m_ezst->TimerRunning());
    EXPECT_FALSE(chart.TimerRunning());
    EXPECT_FALSE(chart.m_SDKDelegate->CenterobjectForKey(chart.RegistryKey(), &entry));
}

TEST_F(StockPagesTest, CandlestickPageIsItsChart) {
    auto pPage = Page<QimFxtZhViewController>(QimFxtZhViewController::kClassName);
    // In the multi-window mode the chart is made without the stock flag.
    pPage->m_bgggnflag = true;
    pPage->m_bdwkpflag = true;
    Show(*pPage, tk::CRect(0, 0, 500, 400));
    QimFxtView* pChart = FxtChart(pPage->m_efxt);
    ASSERT_NE(pChart, nullptr);
    EXPECT_EQ(pPage->View(), pChart);
    EXPECT_FALSE(pChart->m_bggflag);
    pPage->InitWithGGInfos(Security(0, "000001", "平安银行"));
    EXPECT_EQ(pChart->m_zqcode, "000001");
    EXPECT_TRUE(pChart->TimerRunning());
    Hide(*pPage);
    EXPECT_FALSE(pChart->TimerRunning());
}

TEST_F(StockPagesTest, AnalysisPageSwitchesBetweenTheIntradayAndTheCandlestickChart) {
    tk::TRef<QimFxZstViewController> pPage = Analysis();
    ASSERT_TRUE(pPage->m_ezst && pPage->m_efxt && pPage->m_fxzsSeg && pPage->m_titleview);
    QimZstView& zst = *pPage->m_ezst;
    QimFxtView& fxt = *FxtChart(pPage->m_efxt);
    // The intraday chart is shown at first, in front.
    EXPECT_EQ(zst.AlphaValue(), 1);
    EXPECT_EQ(fxt.AlphaValue(), 0);
    EXPECT_GT(Place(&zst), Place(&fxt));
    EXPECT_EQ(pPage->m_fxzsSeg->GetSegNum(), 12);

    Show(*pPage, tk::CRect(0, 0, 800, 500));
    EXPECT_EQ(zst.Frame(), tk::CRect(0, 30, 800, 470));
    EXPECT_EQ(fxt.Frame(), tk::CRect(0, 30, 800, 470));
    EXPECT_TRUE(pPage->m_titleview->Frame().IsEmpty());
    EXPECT_EQ(pPage->m_fxzsSeg->Frame(), tk::CRect(0, 0, 800, 30));
    // The shown chart refreshes; the candlestick container's timer runs
    // from its construction, and hidden (alpha 0) it asks for nothing.
    EXPECT_TRUE(zst.TimerRunning());
    EXPECT_EQ(fxt.AlphaValue(), 0);

    pPage->InitWithGGInfos(Security(1, "600000", "浦发银行"));
    EXPECT_EQ(zst.m_zqdm, "600000");
    EXPECT_EQ(fxt.m_zqcode, "600000");

    struct Step {
        int32_t nItem;
        bool bFxtShown;
        int32_t nPeriod;  // the candlestick chart's period afterwards
        bool bDuo;        // the intraday chart's five-day picture
    };
    const Step steps[] = {
        {7, true, IQimFxtView::kPeriodDay, false},
        {2, true, IQimFxtView::kPeriod1Min, false},
        {1, false, IQimFxtView::kPeriod1Min, true},
        {11, true, IQimFxtView::kPeriodYear, true},
        {10, true, IQimFxtView::kPeriodQuarter, true},
        {0, false, IQimFxtView::kPeriodQuarter, false},
    };
    auto expectShown = [&](const Step& s) {
        EXPECT_EQ(fxt.AlphaValue(), s.bFxtShown ? 1 : 0);
        EXPECT_EQ(zst.AlphaValue(), s.bFxtShown ? 0 : 1);
        EXPECT_EQ(Place(&fxt) > Place(&zst), s.bFxtShown);
        EXPECT_EQ(fxt.m_efxt->periodIndex, s.nPeriod);
        EXPECT_EQ(zst.m_ezst->m_bduorzst, s.bDuo);
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.nItem);
        // The click of the bar's item, as the item tells its bar.
        pPage->m_fxzsSeg->OnClick(s.nItem, 0);
        expectShown(s);
    }
    // A period number past the bar's changes nothing.
    pPage->OnClick(QimFxZstViewController::kSegTag, 12);
    expectShown(steps[5]);

    // Hidden, both stop; shown again with the candlestick chart in front,
    // only that one starts.
    pPage->OnClick(QimFxZstViewController::kSegTag, 8);
    Hide(*pPage);
    EXPECT_FALSE(zst.TimerRunning());
    EXPECT_FALSE(fxt.TimerRunning());
    Show(*pPage, tk::CRect(0, 0, 800, 500));
    EXPECT_TRUE(fxt.TimerRunning());
    EXPECT_FALSE(zst.TimerRunning());
    EXPECT_EQ(fxt.m_efxt->periodIndex, IQimFxtView::kPeriodWeek);
    Hide(*pPage);
}

// A period taken in the candlestick chart's own bar moves the page's mark
// to that period's item; a period the page's bar lacks leaves none marked.
TEST_F(StockPagesTest, AnalysisPageBarFollowsTheChartsOwnPeriod) {
    struct Case {
        const char* name;
        std::vector<std::string> titles;
        std::vector<int32_t> periods;
        int32_t nMarked;  // the page's item after the chart's "周K"
    };
    const Case cases[] = {
        {"the whole bar", {}, {}, 8},
        {"no week item", {"分时", "日K"}, {0, 7}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tk::TRef<QimFxZstViewController> pPage = Analysis(c.titles, c.periods);
        QimFxtView& fxt = *FxtChart(pPage->m_efxt);
        Show(*pPage, tk::CRect(0, 0, 800, 500));
        pPage->InitWithGGInfos(Security(1, "600000", "浦发银行"));
        pPage->m_fxzsSeg->OnClick(c.titles.empty() ? 7 : 1, 0);
        ASSERT_EQ(fxt.m_efxt->periodIndex, IQimFxtView::kPeriodDay);
        // The chart's own bar, its "周K" item.
        EFxtSegment& own = *fxt.m_efxt->m_zqsegment;
        int32_t nWeek = -1;
        for (int32_t i = 0; i < own.GetSegNum(); ++i)
            if (own.GetTitle(i) == "周K") nWeek = i;
        ASSERT_GE(nWeek, 0);
        fxt.m_efxt->OnClick(1, nWeek);
        EXPECT_EQ(fxt.m_efxt->periodIndex, IQimFxtView::kPeriodWeek);
        EXPECT_EQ(pPage->m_fxzsSeg->ncurindex, c.nMarked);
        // Set by the page itself, the period is not told back.
        pPage->m_fxzsSeg->SelSegment3(0);
        pPage->OnClick(QimFxZstViewController::kSegTag, c.titles.empty() ? 7 : 1);
        EXPECT_EQ(pPage->m_fxzsSeg->ncurindex, 0);
        Hide(*pPage);
    }
}

TEST_F(StockPagesTest, AnalysisPageMakesTheChartsItsPeriodsNeed) {
    struct Case {
        std::vector<std::string> titles;
        std::vector<int32_t> periods;
        bool bZst, bFxt;
    };
    const Case cases[] = {
        {{"分时", "日K"}, {0, 7}, true, true},
        {{"日K", "周K"}, {7, 8}, false, true},
        {{"分时", "五日"}, {}, true, false},
        {{"分时", "五日", "1分"}, {}, true, true},  // the third by its position
        {{"其他"}, {12}, true, true},
        {{"其他"}, {-1}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titles.front() + std::to_string(c.titles.size()));
        tk::TRef<QimFxZstViewController> pPage = Analysis(c.titles, c.periods);
        EXPECT_EQ(bool(pPage->m_ezst), c.bZst);
        EXPECT_EQ(bool(pPage->m_efxt), c.bFxt);
        // The chart shown first: the intraday one when there is one.
        if (c.bZst) {
            EXPECT_EQ(pPage->m_ezst->AlphaValue(), 1);
        } else {
            EXPECT_EQ(pPage->m_efxt->AlphaValue(), 1);
        }
        EXPECT_EQ(pPage->m_fxzsSeg->GetSegNum(), static_cast<int32_t>(c.titles.size()));
    }

    // The host's titles "分时", "日K" with the numbers 0 and 7: the second
    // item is the day period.
    tk::TRef<QimFxZstViewController> pPage = Analysis({"分时", "日K"}, {0, 7});
    pPage->OnClick(1, 1);
    EXPECT_EQ(FxtChart(pPage->m_efxt)->m_efxt->periodIndex, IQimFxtView::kPeriodDay);
    EXPECT_EQ(pPage->m_efxt->AlphaValue(), 1);

    // Candlestick periods alone: the intraday items find no chart.
    tk::TRef<QimFxZstViewController> pFxtOnly = Analysis({"周K", "分时"}, {8, 0});
    pFxtOnly->OnClick(1, 1);
    EXPECT_EQ(pFxtOnly->m_efxt->AlphaValue(), 0);
    pFxtOnly->OnClick(1, 0);
    EXPECT_EQ(FxtChart(pFxtOnly->m_efxt)->m_efxt->periodIndex, IQimFxtView::kPeriodWeek);
    pFxtOnly->HideFtflag(true);
    pFxtOnly->SwitchToHpMode();
    EXPECT_TRUE(FxtChart(pFxtOnly->m_efxt)->m_efxt->m_bheriflag);
    EXPECT_TRUE(FxtChart(pFxtOnly->m_efxt)->m_efxt->m_bhideftflag);
}

// A program without the candlestick library: no maker, no container. Each
// page is made, laid out, fed, switched and shown without one; the
// intraday chart keeps its place and its work.
TEST_F(StockPagesTest, PagesGoOnWithoutACandlestickChart) {
    SetFxtViewMaker(nullptr);

    auto pGg = Page<QimGGViewController>(QimGGViewController::kClassName);
    pGg->m_bgggnflag = true;
    Show(*pGg, tk::CRect(0, 0, 1000, 600));
    EXPECT_FALSE(pGg->m_efxt);
    ASSERT_TRUE(pGg->m_ezst);
    EXPECT_EQ(pGg->m_ezst->Frame(), tk::CRect(0, 310, 1000, 290));
    pGg->InitWithGGInfos(Security(1, "600000", "浦发银行"));
    EXPECT_TRUE(pGg->m_binitflag);
    EXPECT_EQ(pGg->m_ezst->m_zqdm, "600000");
    EXPECT_TRUE(pGg->m_ezst->TimerRunning());
    pGg->changeScheme();
    Hide(*pGg);
    EXPECT_FALSE(pGg->m_ezst->TimerRunning());

    auto pZh = Page<QimFxtZhViewController>(QimFxtZhViewController::kClassName);
    Show(*pZh, tk::CRect(0, 0, 500, 400));
    EXPECT_FALSE(pZh->m_efxt);
    ASSERT_NE(pZh->View(), nullptr);
    pZh->InitWithGGInfos(Security(0, "000001", "平安银行"));
    EXPECT_TRUE(pZh->m_binitflag);
    pZh->changeScheme();
    Hide(*pZh);

    // The analysis page: the intraday periods as before; a candlestick
    // period hides the intraday chart and shows an empty area.
    tk::TRef<QimFxZstViewController> pFx = Analysis();
    EXPECT_FALSE(pFx->m_efxt);
    ASSERT_TRUE(pFx->m_ezst);
    Show(*pFx, tk::CRect(0, 0, 800, 500));
    EXPECT_EQ(pFx->m_ezst->Frame(), tk::CRect(0, 30, 800, 470));
    EXPECT_EQ(pFx->m_ezst->AlphaValue(), 1);
    pFx->InitWithGGInfos(Security(1, "600000", "浦发银行"));
    EXPECT_EQ(pFx->m_ezst->m_zqdm, "600000");
    pFx->OnClick(QimFxZstViewController::kSegTag, 7);
    EXPECT_EQ(pFx->m_ezst->AlphaValue(), 0);
    pFx->OnClick(QimFxZstViewController::kSegTag, 1);
    EXPECT_EQ(pFx->m_ezst->AlphaValue(), 1);
    EXPECT_TRUE(pFx->m_ezst->m_ezst->m_bduorzst);
    pFx->SwitchToHpMode();
    pFx->HideFtflag(true);
    pFx->changeScheme();
    pFx->cleanscreen();
    EXPECT_EQ(pFx->m_ezst->m_zqdm, "");
    Hide(*pFx);
    EXPECT_FALSE(pFx->m_ezst->TimerRunning());

    // Candlestick periods alone: neither chart, an empty chart area.
    tk::TRef<QimFxZstViewController> pFxtOnly = Analysis({"日K", "周K"}, {7, 8});
    EXPECT_FALSE(pFxtOnly->m_efxt);
    EXPECT_FALSE(pFxtOnly->m_ezst);
    Show(*pFxtOnly, tk::CRect(0, 0, 800, 500));
    pFxtOnly->InitWithGGInfos(Security(1, "600000"));
    pFxtOnly->OnClick(QimFxZstViewController::kSegTag, 1);
    pFxtOnly->cleanscreen();
    Hide(*pFxtOnly);
}

TEST_F(StockPagesTest, AnalysisPageLayout) {
    // Item widths: the width over the titles (12 without), 28 to 89.
    struct Case {
        double fWidth;
        int32_t nItem;
    };
    for (const Case& c : {Case{800, 66}, Case{3000, 89}, Case{300, 28}}) {
        SCOPED_TRACE(c.fWidth);
        tk::TRef<QimFxZstViewController> pPage = Analysis();
        pPage->ResetFrame(tk::CRect(0, 0, c.fWidth, 500));
        EXPECT_EQ(pPage->m_fxzsSeg->m_nsegwidth, c.nItem);
        EXPECT_EQ(pPage->m_rect(), tk::CRect(0, 0, c.fWidth, 500));
    }
    tk::TRef<QimFxZstViewController> pTwo = Analysis({"分时", "日K"}, {0, 7});
    pTwo->ResetFrame(tk::CRect(0, 0, 150, 500));
    EXPECT_EQ(pTwo->m_fxzsSeg->m_nsegwidth, 75);

    // The title bar in title mode 2 and a frame 600 high.
    tk::TRef<QimFxZstViewController> pPage = Analysis();
    pPage->setM_btitleflag(true);
    pPage->SetTitleMode(2);
    Show(*pPage, tk::CRect(0, 0, 900, 600));
    EXPECT_EQ(pPage->m_titleview->Frame(), tk::CRect(0, 0, 900, 20));
    EXPECT_EQ(pPage->m_fxzsSeg->Frame(), tk::CRect(0, 20, 900, 30));
    EXPECT_EQ(pPage->m_ezst->Frame(), tk::CRect(0, 50, 900, 550));
    EXPECT_EQ(pPage->m_efxt->Frame(), tk::CRect(0, 50, 900, 550));
    // The title bar refreshes while shown, and its security is the page's.
    EXPECT_TRUE(pPage->m_titleview->TimerRunning());
    pPage->InitWithGGInfos(Security(1, "600000", "浦发银行"));
    EXPECT_EQ(pPage->m_titleview->m_zqcode(), "600000");
    pPage->cleanscreen();
    EXPECT_EQ(pPage->m_titleview->m_zqcode(), "");
    EXPECT_EQ(pPage->m_ezst->m_zqdm, "");
    EXPECT_TRUE(FxtChart(pPage->m_efxt)->m_cur_fxzst_secu.IsNull());
    Hide(*pPage);
    EXPECT_FALSE(pPage->m_titleview->TimerRunning());

    // With the broker "BRKL" the candlestick titles drop the "K".
    Hub().GetCustomSetting()->setM_qsjc("BRKL");
    tk::TRef<QimFxZstViewController> pBrkl = Analysis();
    std::vector<std::string> tail;
    for (int32_t i = 7; i < 12; ++i)
        tail.push_back(pBrkl->m_fxzsSeg->GetTitle(i));
    EXPECT_EQ(tail, (std::vector<std::string>{"日", "周", "月", "季", "年"}));
    EXPECT_EQ(pPage->m_fxzsSeg->GetTitle(7), "日K");
}

// The volume of minute i of a day-minutes answer (4653), read at the
// answer table's offsets: 35 the minutes of 18 bytes, the volume at 10.
uint32_t MinuteVolume(const std::string& body, size_t i) {
    uint32_t n = 0;
    const size_t nAt = 35 + 18 * i + 10;
    if (nAt + 4 <= body.size()) std::memcpy(&n, body.data() + nAt, 4);
    return n;
}

// The stock page after the close against the generated market at 15:30,
// the program's clock at 15:30 too: the analysis page's intraday chart holds
// the day's 240 minutes, the base-information page beside it broadcasts its
// snapshot (whose day volume the chart's live minute takes). The volume
// pane's legend shows the last minute's volume with no cross-hair, and the
// volume of the minute under the cross-hair while it is shown, as the peer
// sent them.
TEST_F(StockPagesTest, VolumeLegendShowsThePeersMinuteAfterTheClose) {
    ASSERT_NO_FATAL_FAILURE(StartMarketPeer("15:30:00"));
    loop.Clock().SetWallMs(WallMsAt(15, 30));
    const quotepeer::MarketWalk walk(quotepeer::MarketWalk::kDefaultSeed,
                                     quotepeer::MarketWalk::kDefaultCount);
    const quotepeer::MarketSecurity* pStock = nullptr;
    for (const quotepeer::MarketSecurity& m : walk.Securities())
        if (!m.bIndex && m.nMarket == 1 && pStock == nullptr) pStock = &m;
    ASSERT_NE(pStock, nullptr);

    tk::TRef<QimFxZstViewController> pPage = Analysis();
    Show(*pPage, tk::CRect(0, 0, 900, 600));
    pPage->InitWithGGInfos(Security(1, pStock->code));
    EQimZstView& v = *pPage->m_ezst->m_ezst;
    ASSERT_TRUE(v.m_bqimvertmode);
    ASSERT_TRUE(Await([&] { return v.m_MinuteData.size() == 240; }));
    const std::vector<peer::JournalEntry> days = peer.ChannelAnswers(4653);
    ASSERT_EQ(days.size(), 1u);

    tk::TRef<QimMacBaseViewController> pInfo = MakePage(QimBaseInfoViewController::kClassName);
    auto* pBase = dynamic_cast<QimBaseInfoViewController*>(pInfo.get());
    ASSERT_NE(pBase, nullptr);
    Show(*pBase, tk::CRect(900, 0, 300, 600));
    pBase->InitWithGGInfos(Security(1, pStock->code));
    ASSERT_TRUE(Await([&] { return pBase->m_sinHqInfo.hqdate != 0; }));
    ASSERT_EQ(v.m_MinuteData.size(), 240u);

    // The generated minutes are under 10,000 hands: written whole, after
    // the hidden line name's blank.
    auto legend = [&](size_t i) { return " " + std::to_string(MinuteVolume(days[0].body, i)); };
    tk::CDrawRecorder recorder;
    v.DrawRect(recorder, v.Bounds());
    EXPECT_EQ(v.m_midzblabel->text(), "分时成交量");
    EXPECT_EQ(v.midzb[0]->text(), legend(239));
    EXPECT_EQ(v.m_MinuteData.back().nowvol, MinuteVolume(days[0].body, 239));

    // A click in the price pane over minute 100: the cross-hair there, and
    // a drawing after it leaves the legend at its minute.
    const tk::CRect price = v.GetZbRect(0);
    const float x = v.GetXFromMinuteIndex(100, v.IsJhjjFlag());
    ASSERT_EQ(v.GetCursorFromXPos(x), 100);
    const tk::CPoint at = v.ConvertPointToView({x, price.MidY()}, nullptr);
    window->Host().MouseDown(at);
    window->Host().MouseUp(at);
    ASSERT_TRUE(v.IsZstCrossflag());
    EXPECT_EQ(v.midzb[0]->text(), legend(100));
    v.DrawRect(recorder, v.Bounds());
    EXPECT_EQ(v.midzb[0]->text(), legend(100));
}

// A broadcast as the keyboard genie posts it.
void Broadcast(const char* pszNote, const char* pszType, const char* pszFlagKey,
               const std::string& code, tk::CView* pTitle, bool bWithTitle) {
    tk::CUserInfo info{{"MSGTYPE", std::string(pszType)},
                       {"ZQCODE", code},
                       {"ZQSETCODE", std::string("1")},
                       {pszFlagKey, std::string("1")}};
    if (bWithTitle) info["TITLEVIEW"] = pTitle;
    tk::CNotificationCenter::Default().Post(pszNote, nullptr, std::move(info));
}

TEST_F(StockPagesTest, MultiWindowModeTakesOnlyFlaggedSecurities) {
    tk::TRef<QimFxZstViewController> pPage = Analysis();
    pPage->setM_btitleflag(true);
    pPage->UpdateDwkpflag(true);
    EXPECT_TRUE(pPage->m_bdwkpflag);
    EXPECT_TRUE(pPage->m_titleview->m_bdwkpflag());
    EXPECT_EQ(pPage->m_titleview->m_gginfolabel()->textholder, "点击切换股票");
    QimZstView& zst = *pPage->m_ezst;

    pPage->InitWithGGInfos(Security(1, "600000"));
    EXPECT_EQ(zst.m_zqdm, "600000");
    // The host's later security without the flag is ignored ...
    pPage->InitWithGGInfos(Security(0, "000001"));
    EXPECT_EQ(zst.m_zqdm, "600000");
    // ... a broadcast with the flag and no title view is taken ...
    Broadcast("MSG_HQ_DWKP", "MSG_DWKP", "DWKPFLAG", "600036", nullptr, false);
    EXPECT_EQ(zst.m_zqdm, "600036");
    EXPECT_EQ(pPage->m_titleview->m_zqcode(), "600036");
    // ... as is one naming this page's view; another page's is not.
    Broadcast("MSG_HQ_DWKP", "MSG_DWKP", "DWKPFLAG", "600519", pPage->m_backview.get(), true);
    EXPECT_EQ(zst.m_zqdm, "600519");
    auto pOther = tk::MakeRef<tk::CView>();
    Broadcast("MSG_HQ_DWKP", "MSG_DWKP", "DWKPFLAG", "000002", pOther.get(), true);
    EXPECT_EQ(zst.m_zqdm, "600519");
    // Out of the mode, broadcasts are not followed.
    pPage->UpdateDwkpflag(false);
    EXPECT_EQ(pPage->m_titleview->m_gginfolabel()->textholder, "");
    Broadcast("MSG_HQ_DWKP", "MSG_DWKP", "DWKPFLAG", "000003", nullptr, false);
    EXPECT_EQ(zst.m_zqdm, "600519");
}

TEST_F(StockPagesTest, MultiStockModeKeepsTheChosenSecurity) {
    tk::TRef<QimFxZstViewController> pPage = Analysis();
    pPage->UpdateDgtlflag(true);
    QimZstView& zst = *pPage->m_ezst;
    pPage->InitWithGGInfos(Security(1, "600000"));
    // Without a title view the broadcast is ignored.
    Broadcast("MSG_HQ_DGTL", "MSG_DGTL", "DGTLFLAG", "600036", nullptr, false);
    EXPECT_EQ(zst.m_zqdm, "600000");
    Broadcast("MSG_HQ_DGTL", "MSG_DGTL", "DGTLFLAG", "600036", pPage->m_backview.get(), true);
    EXPECT_EQ(zst.m_zqdm, "600036");
    EXPECT_TRUE(pPage->m_bselfzqdmflag);
    // The host's other securities leave the chosen one.
    pPage->InitWithGGInfos(Security(0, "000001"));
    EXPECT_EQ(zst.m_zqdm, "600036");
    EXPECT_EQ(FxtChart(pPage->m_efxt)->m_zqcode, "600036");
}

}  // namespace
