// The stock information page on the headless backend: its four
// arrangements, how it sets up its panels in each, the tab height rule, the
// placement of the ticks for an index, the height messages and the security
// it hands to its panels.
#include "ui/pages/QimGgInfoComboController.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/ui/pages/PagesFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/PositionInfo.h"
#include "ui/pages/RegisterPagesClasses.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimMarketPane.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimTradePage.h"
#include "ui/shell/sdk/QimTradeSeams.h"
#include "ui/util/skin/QimSizeSet.h"
#include "ui/widgets/QimWindowController.h"
#include "ui/widgets/SkinScrollView.h"

namespace {

using platform::CValue;
using tk::CRect;

// The order page's stand-in: what the composite asks of it through the
// order page's interface.
class TradeStandIn : public TestPage, public IQimTradePage {
public:
    explicit TradeStandIn(const QimPageInit& init) : TestPage(init) {}
    void setM_fwtwidth(float f) override { fWidth = f; }
    void setM_fwtheight(float f) override { fHeight = f; }
    // Kept as a list, so that a page bound again can be told from a new one.
    void UpdateHostType(int32_t n) override { hostTypes.push_back(n); }
    void cleanscreen() override {}
    void InitWithGGInfos(const CValue& arr) override { TestPage::InitWithGGInfos(arr); }
    float fWidth = 0;
    float fHeight = 0;
    std::vector<int32_t> hostTypes;
};

// The panels' stand-ins note what the column asks of them through the pane
// interfaces, in order, and "view" when their view is made (with the tick
// flag the page has then).
class NotingPage : public TestPage {
public:
    using TestPage::TestPage;
    // Kept per page and not in the shared log, so that the order is checked panel by panel.
    std::vector<std::string> calls;

protected:
    // The note is written before the view is built, so calls listed ahead of it came before the
    // view was made. The flag is the one the page has at this moment; a later change shows only in
    // m_ntickflag.
    void LoadView() override {
        calls.push_back("view " + std::to_string(m_ntickflag));
        TestPage::LoadView();
    }
};

class BaseStandIn : public NotingPage, public IQimBaseInfoPane {
public:
    using NotingPage::NotingPage;
    void SetBaseLine(int32_t n) override { calls.push_back("SetBaseLine " + std::to_string(n)); }
    void SetTickPage(QimMacBaseViewController* p) override { pTick = p; }
    QimMacBaseViewController* pTick = nullptr;  // not owned
};

class MmpStandIn : public NotingPage, public IQimMarketPane {
public:
    using NotingPage::NotingPage;
    void cleanscreen() override {}
    void ResetMenu(int32_t n) override { calls.push_back("ResetMenu " + std::to_string(n)); }
};

class TickStandIn : public NotingPage, public IQimTickPane {
public:
    using NotingPage::NotingPage;
    void ShowDividflag(bool b) override { calls.push_back("ShowDividflag " + std::to_string(b)); }
};

class ChartStandIn : public TestChartPage {
public:
    using TestChartPage::TestChartPage;
    // This class does not derive from NotingPage, so it keeps its own list, and its "view" entry
    // carries no tick flag.
    std::vector<std::string> calls;
    // The whole list becomes one entry, its values parted by blanks, such as "titles 分时 五日".
    void setM_segstrarr(std::vector<std::string> titles) override {
        std::string line = "titles";
        for (const std::string& t : titles)
            line += " " + t;
        calls.push_back(line);
    }
    void setM_segindexarr(std::vector<int32_t> periods) override {
        std::string line = "periods";
        for (int32_t n : periods)
            line += " " + std::to_string(n);
        calls.push_back(line);
    }
    void setM_bsegfillresetflag(bool b) override {
        calls.push_back("segfill " + std::to_string(b));
    }
    void SetZstDckFlag(bool b) override { calls.push_back("dock " + std::to_string(b)); }
    void SetZstMode(int32_t n) override { calls.push_back("ZstMode " + std::to_string(n)); }
    void SetFxtMode(int32_t n) override { calls.push_back("FxtMode " + std::to_string(n)); }

protected:
    void LoadView() override {
        calls.push_back("view");
        TestChartPage::LoadView();
    }
};

template <class TPage>
void RegisterStandIn(const char* pszClass) {
    QimPageClassTable::Shared().RegisterClass(
        pszClass, {}, [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
            return tk::MakeRef<TPage>(init);
        });
}

// The layout metrics of the base panel's head: 5.5 above, names 14.6 high
// with 3 below each, prices 20.4 high with 4.2 below. Set on the hub's
// table and put back by the destructor.
class HeadMetrics {
public:
    // The old values are read in the initialiser list, before the body overwrites them.
    explicit HeadMetrics(PositionInfo& pos) : m_pos(pos), m_saved(Get(pos)) {
        Set(m_pos, {5.5F, 14.6F, 3, 20.4F, 4.2F});
    }
    ~HeadMetrics() { Set(m_pos, m_saved); }
    HeadMetrics(const HeadMetrics&) = delete;
    HeadMetrics& operator=(const HeadMetrics&) = delete;

private:
    using Values = std::array<float, 5>;
    // Get and Set must list the five metrics in the same order, since only the position in the
    // array ties a value to its metric.
    static Values Get(const PositionInfo& p) {
        return {p.GGHQ1_SpaceTop(), p.GGHQ2_FontNameHeight(), p.GGHQ2_Space1(),
                p.GGHQ2_FontNumHeight(), p.GGHQ2_Space2()};
    }
    static void Set(PositionInfo& p, const Values& v) {
        p.setGGHQ1_SpaceTop(v[0]);
        p.setGGHQ2_FontNameHeight(v[1]);
        p.setGGHQ2_Space1(v[2]);
        p.setGGHQ2_FontNumHeight(v[3]);
        p.setGGHQ2_Space2(v[4]);
    }
    PositionInfo& m_pos;
    Values m_saved;
};
// ⌊20.4 + ⌊⌊5.5⌋ + 2·14.6 + 2·3 + 20.4 + 4.2⌋ + 5⌋ = ⌊20.4 + 64 + 5⌋.
constexpr double kHeadBase = 89;

class GgInfoTest : public PagesTest {
protected:
    // The base SetUp has already made a shell and filled the class table. Both are dropped, the
    // panels enter the empty table, and RegisterStandIns then makes the shell the case uses.
    // Configure loads into that shell, so it has to come after.
    void SetUp() override {
        PagesTest::SetUp();
        // The panels stand in for the intraday and stock libraries', entered
        // before a new shell.
        shell.reset();
        QimPageClassTable::Shared().ResetForTests();
        RegisterStandIn<BaseStandIn>("QimBaseInfoViewController");
        RegisterStandIn<MmpStandIn>("QimMmpViewController");
        RegisterStandIn<TickStandIn>("QimTickViewController");
        // RegisterStandIns enters TestChartPage under this name later, yet the cases expect
        // ChartStandIn, so the entry made first has to hold.
        RegisterStandIn<ChartStandIn>("QimFxZstViewController");
        RegisterStandIn<TradeStandIn>("QimTradeController");
        RegisterGgInfoComboClass();
        RegisterStandIns();
        Configure(
            "<Item ID=\"ZXGUNIT\" Title=\"panel\" Template=\"Custom\"/>"
            "<Item ID=\"HQGGINFO\" Title=\"tabs\" Template=\"Tab\">"
            "<Item ID=\"TPLAIN\" Title=\"T0\" Template=\"Custom\"/></Item>");
        // The hub outlives the case, so what is changed on it is saved here and put back in
        // TearDown.
        hub = QimCore::sharedInstanceios(shell.get());
        head = std::make_unique<HeadMetrics>(*hub->GetPosInfo());
        savedBroker = hub->GetCustomSetting()->m_qsjc();
    }
    void TearDown() override {
        head.reset();
        hub->GetCustomSetting()->setM_qsjc(savedBroker);
        PagesTest::TearDown();
    }
    // Makes the page straight from the class table, as the mode goes in through the init record
    // and not through a frame item. The frame is set before the view enters the window, so the
    // page appears at its given size. Pointers from an earlier call must not be used afterwards,
    // because page lets go of the former page.
    QimGgInfoComboController* ShowMode(int32_t nMode, const CRect& rect = CRect(0, 0, 360, 800)) {
        page = QimPageClassTable::Shared().Create(
            "QimGgInfoComboController", QimPageInit{shell.get(), CValue(), CValue(), nMode});
        auto* p = dynamic_cast<QimGgInfoComboController*>(page.get());
        if (p == nullptr) return nullptr;
        p->View()->SetFrame(rect);
        window->ContentView()->AddSubview(p->View());
        return p;
    }
    // The least height of the tabs, 17 grid rows or 502: a row height of 20 gives 340 and so 502,
    // one of 40 gives 680.
    static double Minimum() {
        return std::max(502.0, 17 * QimSizeSet::sharedInstance().GetSize("SCGrid", "Height"));
    }
    // An absent panel gives a rectangle no placed panel has, so one comparison covers both place
    // and absence.
    static CRect FrameOf(QimMacBaseViewController* p) {
        return p != nullptr ? p->View()->Frame() : CRect(-1, -1, -1, -1);
    }
    tk::TRef<QimMacBaseViewController> page;
    QimCore* hub = nullptr;  // not owned
    std::unique_ptr<HeadMetrics> head;
    std::string savedBroker;
};

// An absent panel, or one of another type, gives "none", while a panel that was asked nothing
// gives an empty list.
template <class TPage>
std::vector<std::string> CallsOf(QimMacBaseViewController* p) {
    auto* pStandIn = dynamic_cast<TPage*>(p);
    return pStandIn != nullptr ? pStandIn->calls : std::vector<std::string>{"none"};
}

}  // namespace

TEST(GgInfoHeights, TabHeightRule) {
    struct Row {
        double y, H, g, tab;
    };
    // The height is the greatest of H - y, 17 · g and 502: 900 - 440 = 460 yields to 502, 1200 -
    // 440 = 760 wins, a g of 40 gives 680, and an H of 0 makes the first term negative.
    for (const Row& r : {Row{440, 900, 20, 502}, Row{440, 1200, 20, 760}, Row{440, 900, 40, 680},
                         Row{790, 0, 20, 502}}) {
        EXPECT_DOUBLE_EQ(r.tab, QimGgInfoComboController::TabHeight(r.y, r.H, r.g)) << r.y;
    }
}

TEST_F(GgInfoTest, FourArrangements) {
    // A view 800 high leaves at most 360 below the other panels, less than the minimum, so the
    // tabs get the minimum in each arrangement that has them.
    const double m = Minimum();
    struct Row {
        int32_t mode;
        CRect base, mmp, tick, chart, chart2, tabs;
        double doc;
    };
    const CRect none(-1, -1, -1, -1);
    // In a column the heights add up: mode 0 has 230 + 210 + 350 = 790 with the tabs below, and
    // modes 1 and 7 drop the chart and put the tabs at 440. In mode 3 the second chart lies above
    // the first, at 89 and 339. Mode 2 is a row instead, 180 + 180 + 320 + 320 = 1000 wide, and
    // its document is as high as the view.
    const std::vector<Row> rows = {
        {0, CRect(0, 0, 350, 230), CRect(0, 230, 180, 210), CRect(180, 230, 170, 210),
         CRect(0, 440, 350, 350), none, CRect(0, 790, 350, m), 790 + m},
        {1, CRect(0, 0, 350, 230), CRect(0, 230, 180, 210), CRect(180, 230, 170, 210), none, none,
         CRect(0, 440, 350, m), 440 + m},
        {7, CRect(0, 0, 350, 230), CRect(0, 230, 180, 210), CRect(180, 230, 170, 210), none, none,
         CRect(0, 440, 350, m), 440 + m},
        // Mode 3's base panel is its head only.
        {3, CRect(0, 0, 350, kHeadBase), none, none, CRect(0, kHeadBase + 250, 350, 250),
         CRect(0, kHeadBase, 350, 250), CRect(0, kHeadBase + 500, 350, m), kHeadBase + 500 + m},
        {2, CRect(360, 0, 320, 800), CRect(0, 0, 180, 800), CRect(180, 0, 180, 800),
         CRect(680, 0, 320, 800), none, none, 800},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        QimGgInfoComboController* p =
            ShowMode(r.mode, r.mode == 2 ? CRect(0, 0, 1000, 800) : CRect(0, 0, 360, 800));
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->m_bloadflag());
        ASSERT_TRUE(p->m_scrollview());
        EXPECT_EQ(FrameOf(p->m_baseinfo()), r.base);
        EXPECT_EQ(FrameOf(p->m_mmpvc()), r.mmp);
        EXPECT_EQ(FrameOf(p->m_tickvc()), r.tick);
        EXPECT_EQ(FrameOf(p->m_zsfxtvc()), r.chart);
        EXPECT_EQ(FrameOf(p->m_zsfxtvc2()), r.chart2);
        EXPECT_EQ(FrameOf(p->m_tabvc()), r.tabs);
        EXPECT_DOUBLE_EQ(r.doc, p->m_fdocheight());
        if (p->m_tabvc()) {
            EXPECT_EQ(qimitem::Text(p->m_tabvc()->GetItem(), qimitem::kItemID), "HQGGINFO");
        }
        EXPECT_EQ(qimitem::Text(p->m_baseinfo()->GetItem(), qimitem::kItemID), "ZXGUNIT");
        page->View()->RemoveFromSuperview();
    }
}

TEST_F(GgInfoTest, SetsUpItsPanelsForTheMode) {
    using Calls = std::vector<std::string>;
    const Calls none{"none"};
    // The tick panel, told to the base panel, draws no dividers.
    const Calls tick{"view 1", "ShowDividflag 0"};
    // Each list holds the expected calls of one panel and is compared whole, so an extra call
    // fails the case just as a wrong order does.
    struct Row {
        int32_t mode;
        const char* broker;
        Calls base, mmp, tick, chart, chart2;
        int32_t baseTickFlag;
    };
    // In mode 3 titles and periods belong together by position: 日K goes with 7, 周K with 8 and 5分
    // with 3. A change to one list needs the same change in the other.
    const std::vector<Row> rows = {
        {0, "QIM", {"view 1"}, {"view 1", "ResetMenu 0"}, tick, {"view"}, none, 1},
        {1, "QIM", {"view 1"}, {"view 1", "ResetMenu 1"}, tick, none, none, 1},
        {7, "QIM", {"view 1"}, {"view 1", "ResetMenu 7"}, tick, none, none, 1},
        // The row: the bid/ask panel is made with tick flag 99 and its menu
        // without quick trades; the chart docks only for "BRKE".
        {2, "QIM", {"view 1"}, {"view 99", "ResetMenu 2"}, tick, {"view"}, none, 99},
        {2, "BRKE", {"view 1"}, {"view 99", "ResetMenu 2"}, tick, {"dock 1", "view"}, none, 99},
        {0, "BRKE", {"view 1"}, {"view 1", "ResetMenu 0"}, tick, {"view"}, none, 1},
        // Two charts with their own period bars, set before their views are
        // made; the base panel with a fixed base line.
        {3,
         "QIM",
         {"view 1", "SetBaseLine 0"},
         none,
         none,
         {"segfill 0", "titles 日K 周K 月K 60分 30分 15分 5分", "periods 7 8 9 6 5 4 3",
          "ZstMode 0", "FxtMode 5", "view"},
         {"segfill 0", "titles 分时 五日", "periods 0 1", "ZstMode 0", "FxtMode 5", "view"},
         1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.mode) + " " + r.broker);
        // Set before the page is made, because the dock call is expected ahead of the chart's
        // view.
        hub->GetCustomSetting()->setM_qsjc(r.broker);
        QimGgInfoComboController* p =
            ShowMode(r.mode, r.mode == 2 ? CRect(0, 0, 1000, 800) : CRect(0, 0, 360, 800));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(CallsOf<BaseStandIn>(p->m_baseinfo()), r.base);
        EXPECT_EQ(CallsOf<MmpStandIn>(p->m_mmpvc()), r.mmp);
        EXPECT_EQ(CallsOf<TickStandIn>(p->m_tickvc()), r.tick);
        EXPECT_EQ(CallsOf<ChartStandIn>(p->m_zsfxtvc()), r.chart);
        EXPECT_EQ(CallsOf<ChartStandIn>(p->m_zsfxtvc2()), r.chart2);
        // In mode 2 the flag ends as 99 although the base panel noted "view 1", so it changes only
        // after that view is made.
        EXPECT_EQ(p->m_baseinfo()->m_ntickflag, r.baseTickFlag);
        auto* pBase = dynamic_cast<BaseStandIn*>(p->m_baseinfo());
        ASSERT_NE(pBase, nullptr);
        // Mode 3 has no tick panel, and there both sides must be null.
        EXPECT_EQ(pBase->pTick, p->m_tickvc());
        page->View()->RemoveFromSuperview();
    }
}

TEST_F(GgInfoTest, SecurityIntakeAndTheTicksOfAnIndex) {
    QimGgInfoComboController* p = ShowMode(1);
    ASSERT_NE(p, nullptr);
    PageLog().clear();
    p->OnPushVC(Message("GGVIEW", Stock("600000", "1")));
    EXPECT_EQ(p->m_strzqdm(), "600000");
    EXPECT_EQ(p->m_nsetcode(), 1);
    // The panels log under the title of the item they are made for, so one message gives an entry
    // for each of the three panels of mode 1.
    EXPECT_EQ(LogOf("panel").size(), 3u) << "base, bid/ask and ticks";
    EXPECT_FALSE(p->IsIndex());
    EXPECT_EQ(p->m_mmpvc()->View()->Alpha(), 1.0f);
    // An index: the ticks across the column under the base panel.
    p->UpdateTick(true);
    // The ticks take over the bid/ask panel's width, 180 + 170 = 350, at the same y and height.
    EXPECT_EQ(FrameOf(p->m_tickvc()), CRect(0, 230, 350, 210));
    p->UpdateTick(false);
    EXPECT_EQ(FrameOf(p->m_tickvc()), CRect(180, 230, 170, 210));
    // An empty list changes nothing.
    p->InitWithGGInfos(CValue::Array());
    EXPECT_EQ(p->m_strzqdm(), "600000");
}

TEST_F(GgInfoTest, HeightMessages) {
    const double m = Minimum();
    QimGgInfoComboController* p = ShowMode(1);
    ASSERT_NE(p, nullptr);
    // Captures p by reference, because p is set to the mode 3 page further down and the last call
    // must reach that one.
    auto Reset = [&p](const char* pszHeight) {
        CValue msg = Message("RESET_HEIGHT");
        msg.Set("HEIGHT", CValue::Text(pszHeight));
        p->OnPushVC(msg);
    };
    // The fraction is dropped: 230.5 becomes 230, which the panel has already, so the tabs keep
    // their height.
    Reset("230.5");
    EXPECT_EQ(p->m_fbaseheight(), 230.0f);
    EXPECT_DOUBLE_EQ(p->m_ftabheight(), m);
    Reset("200");
    EXPECT_EQ(p->m_fbaseheight(), 200.0f);
    // The panel gives up 30 and the tabs gain 30, so their lower edge stays where it was: 440 + m
    // equals 410 + m + 30.
    EXPECT_DOUBLE_EQ(p->m_ftabheight(), m + 30);
    EXPECT_EQ(FrameOf(p->m_mmpvc()), CRect(0, 200, 180, 210));
    EXPECT_EQ(FrameOf(p->m_tabvc()), CRect(0, 410, 350, m + 30));
    Reset("230");
    // The size of each change is added whichever way the panel moves: 30 for 230 to 200, and 30
    // again for the way back.
    EXPECT_DOUBLE_EQ(p->m_ftabheight(), m + 60);

    // A web page of 300 asks for 480 + 22 or the minimum.
    CValue web = Message("ResizeWeb");
    web.Set("WEBHEIGHT", CValue::Text("300"));
    p->OnPushVC(web);
    const double g17 = 17 * QimSizeSet::sharedInstance().GetSize("SCGrid", "Height");
    // The web height counts as at least 480 and gets 22 on top: 300 gives 502, and 900 gives 922
    // further down. The result replaces the tab height, so the 60 added before is gone.
    EXPECT_DOUBLE_EQ(p->m_ftabheight(), std::max(502.0, g17));
    web.Set("WEBHEIGHT", CValue::Text("900"));
    p->OnPushVC(web);
    EXPECT_DOUBLE_EQ(p->m_ftabheight(), std::max(922.0, g17));
    page->View()->RemoveFromSuperview();

    // Mode 3 ignores a new base height.
    p = ShowMode(3);
    ASSERT_NE(p, nullptr);
    Reset("200");
    EXPECT_EQ(p->m_fbaseheight(), static_cast<float>(kHeadBase));
}

namespace {

// A trade core with an ordinary and a credit client, either may be absent.
class InfoClientCore : public IQimJyCoreV2 {
public:
    // Read at each call, so a case can take a client away between two posts.
    bool bOrdinary = true, bCredit = true;
    QimJyClientInfo ordinary, credit;
    const QimJyClientInfo* GetActiveClientInfo(int32_t nKind) override {
        // Kind 1 asks for the credit client, every other kind for the ordinary one; null means
        // that client is absent.
        if (nKind == 1) return bCredit ? &credit : nullptr;
        return bOrdinary ? &ordinary : nullptr;
    }
};

class InfoLogin : public IQimTradeLoginWindowController {
public:
    int nOffers = 0;
    void SetLoginMode(int32_t nMode) override { nOffers += nMode == 0 ? 1 : 0; }
};

}  // namespace

TEST_F(GgInfoTest, QuickOrdersOpenTheOrderPageForTheActiveClient) {
    InfoClientCore core;
    InfoLogin login;
    // core and login are locals whose addresses are handed out here, so both are withdrawn at the
    // end of the case, before they are destroyed.
    SetQimJyCoreV2(&core);
    SetQimTradeLoginWindowController(&login);
    QimGgInfoComboController* p = ShowMode(1);
    ASSERT_NE(p, nullptr);
    p->OnPushVC(Message("GGVIEW", Stock("600000", "1")));
    QimWindowController* runner = QimWindowController::sharedInstance();
    auto Post = [](const char* pszName, const char* pszHost, const char* pszPrice) {
        CValue order = CValue::Dictionary();
        order.Set("HOSTFLAG", CValue::Text(pszHost));
        order.Set("PRICE", CValue::Text(pszPrice));
        tk::CNotificationCenter::Default().Post(pszName, nullptr, order);
    };
    struct Row {
        const char* name;
        const char* host;
        bool bOrdinary, bCredit;
        const char* title;   // "" for the login offer
        const char* runTag;  // of the order page made
        double fExtra;       // window height beyond the view's
    };
    // In the last row host "0" asks for the ordinary client, which is absent. The credit client
    // does not take its place, so a login offer is expected and no window.
    const std::vector<Row> rows = {
        {"ACTION_SDMR", "0", true, true, "闪电买入", "0,0,0", 5},
        {"ACTION_SDMC", "1", true, true, "闪电卖出", "1,1,1", 20},
        {"ACTION_SDMR", "0", false, true, "", "", 0},
    };
    const double c = QimSizeSet::sharedInstance().GetSize("TradeComponent", "ConfirmHeight");
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " " + r.host);
        core.bOrdinary = r.bOrdinary;
        core.bCredit = r.bCredit;
        login.nOffers = 0;
        Post(r.name, r.host, "10.50");
        // Runs what is pending on the main loop, without moving the clock, before the outcome is
        // checked.
        Advance(0);
        if (*r.title == 0) {
            EXPECT_EQ(login.nOffers, 1);
            continue;
        }
        EXPECT_EQ(login.nOffers, 0);
        EXPECT_EQ(runner->myWindow()->Title(), r.title);
        // The order view is 7 · c + 110 high and the window adds the row's extra: with c = 20, 250
        // becomes 255 for the first row and 270 for the second.
        EXPECT_EQ(runner->myWindow()->ContentRect().size.height, 7 * c + 110 + r.fExtra);
        QimMacBaseViewController* pOrder =
            std::string(r.name) == "ACTION_SDMR" ? p->m_sdmrvc() : p->m_sdmcvc();
        ASSERT_NE(pOrder, nullptr);
        EXPECT_EQ(qimitem::Text(pOrder->GetItem(), qimitem::kRunTag), r.runTag);
        auto* pTrade = dynamic_cast<TradeStandIn*>(pOrder);
        ASSERT_NE(pTrade, nullptr);
        EXPECT_EQ(pTrade->fWidth, 310.0F);
        EXPECT_EQ(pTrade->fHeight, static_cast<float>(7 * c + 110));
        EXPECT_EQ(pTrade->hostTypes.back(), std::string(r.host) == "1" ? 1 : 0);
        // The window runner is shared by the rows, so each row closes what it opened.
        runner->CloseWindow();
    }
    // "-1" with no ordinary client takes the credit one.
    core.bOrdinary = false;
    login.nOffers = 0;
    Post("ACTION_SDMR", "-1", "-1");
    Advance(0);
    EXPECT_EQ(login.nOffers, 0);
    EXPECT_EQ(runner->myWindow()->Title(), "闪电买入");
    // The buy pane made for the ordinary account is bound to the credit one.
    auto* pBuy = dynamic_cast<TradeStandIn*>(p->m_sdmrvc());
    ASSERT_NE(pBuy, nullptr);
    // The 0 comes from the first row and the 1 from this post, so the page was reused and not made
    // again. The row that ended in a login offer bound nothing.
    EXPECT_EQ(pBuy->hostTypes, (std::vector<int32_t>{0, 1}));
    runner->CloseWindow();
    // Off screen nothing happens, not even the login offer.
    core.bCredit = false;
    // With both clients gone a login offer would be the expected answer, so a count of 0 shows
    // that the page ignores the post once its view is out of the window.
    p->View()->RemoveFromSuperview();
    Post("ACTION_SDMR", "-1", "-1");
    Advance(0);
    EXPECT_EQ(login.nOffers, 0);
    SetQimJyCoreV2(nullptr);
    SetQimTradeLoginWindowController(nullptr);
}
