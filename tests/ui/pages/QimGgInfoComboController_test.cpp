// The stock information page on the headless backend: its four
// arrangements, the tab height rule, the placement of the ticks for an
// index, the height messages and the security it hands to its panels.
#include "ui/pages/QimGgInfoComboController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/ui/pages/PagesFixture.h"
#include "ui/pages/RegisterPagesClasses.h"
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
    void UpdateHostType(int32_t n) override { hostTypes.push_back(n); }
    void cleanscreen() override {}
    void InitWithGGInfos(const CValue& arr) override { TestPage::InitWithGGInfos(arr); }
    float fWidth = 0;
    float fHeight = 0;
    std::vector<int32_t> hostTypes;
};

class GgInfoTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        // The panels stand in for the intraday library's and the later
        // base-information panel, entered before a new shell.
        shell.reset();
        QimPageClassTable::Shared().ResetForTests();
        for (const char* pszClass : {"QimBaseInfoViewController", "QimMmpViewController",
                                     "QimTickViewController", "QimTradeController"}) {
            QimPageClassTable::Shared().RegisterClass(
                pszClass, {},
                [pszClass](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
                    if (std::string(pszClass) == "QimTradeController") {
                        return tk::MakeRef<TradeStandIn>(init);
                    }
                    return tk::MakeRef<TestPage>(init);
                });
        }
        RegisterGgInfoComboClass();
        RegisterStandIns();
        Configure(
            "<Item ID=\"ZXGUNIT\" Title=\"panel\" Template=\"Custom\"/>"
            "<Item ID=\"HQGGINFO\" Title=\"tabs\" Template=\"Tab\">"
            "<Item ID=\"TPLAIN\" Title=\"T0\" Template=\"Custom\"/></Item>");
    }
    QimGgInfoComboController* ShowMode(int32_t nMode, const CRect& rect = CRect(0, 0, 360, 800)) {
        page = QimPageClassTable::Shared().Create(
            "QimGgInfoComboController", QimPageInit{shell.get(), CValue(), CValue(), nMode});
        auto* p = dynamic_cast<QimGgInfoComboController*>(page.get());
        if (p == nullptr) return nullptr;
        p->View()->SetFrame(rect);
        window->ContentView()->AddSubview(p->View());
        return p;
    }
    static double Minimum() {
        return std::max(502.0, 17 * QimSizeSet::sharedInstance().GetSize("SCGrid", "Height"));
    }
    static CRect FrameOf(QimMacBaseViewController* p) {
        return p != nullptr ? p->View()->Frame() : CRect(-1, -1, -1, -1);
    }
    tk::TRef<QimMacBaseViewController> page;
};

}  // namespace

TEST(GgInfoHeights, TabHeightRule) {
    struct Row {
        double y, H, g, tab;
    };
    for (const Row& r : {Row{440, 900, 20, 502}, Row{440, 1200, 20, 760}, Row{440, 900, 40, 680},
                         Row{790, 0, 20, 502}}) {
        EXPECT_DOUBLE_EQ(r.tab, QimGgInfoComboController::TabHeight(r.y, r.H, r.g)) << r.y;
    }
}

TEST_F(GgInfoTest, FourArrangements) {
    const double m = Minimum();
    struct Row {
        int32_t mode;
        CRect base, mmp, tick, chart, chart2, tabs;
        double doc;
    };
    const CRect none(-1, -1, -1, -1);
    const std::vector<Row> rows = {
        {0, CRect(0, 0, 350, 230), CRect(0, 230, 180, 210), CRect(180, 230, 170, 210),
         CRect(0, 440, 350, 350), none, CRect(0, 790, 350, m), 790 + m},
        {1, CRect(0, 0, 350, 230), CRect(0, 230, 180, 210), CRect(180, 230, 170, 210), none, none,
         CRect(0, 440, 350, m), 440 + m},
        {7, CRect(0, 0, 350, 230), CRect(0, 230, 180, 210), CRect(180, 230, 170, 210), none, none,
         CRect(0, 440, 350, m), 440 + m},
        {3, CRect(0, 0, 350, 230), none, none, CRect(0, 480, 350, 250), CRect(0, 230, 350, 250),
         CRect(0, 730, 350, m), 730 + m},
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

TEST_F(GgInfoTest, SecurityIntakeAndTheTicksOfAnIndex) {
    QimGgInfoComboController* p = ShowMode(1);
    ASSERT_NE(p, nullptr);
    PageLog().clear();
    p->OnPushVC(Message("GGVIEW", Stock("600000", "1")));
    EXPECT_EQ(p->m_strzqdm(), "600000");
    EXPECT_EQ(p->m_nsetcode(), 1);
    EXPECT_EQ(LogOf("panel").size(), 3u) << "base, bid/ask and ticks";
    EXPECT_FALSE(p->IsIndex());
    EXPECT_EQ(p->m_mmpvc()->View()->Alpha(), 1.0f);
    // An index: the ticks across the column under the base panel.
    p->UpdateTick(true);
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
    auto Reset = [&p](const char* pszHeight) {
        CValue msg = Message("RESET_HEIGHT");
        msg.Set("HEIGHT", CValue::Text(pszHeight));
        p->OnPushVC(msg);
    };
    Reset("230.5");
    EXPECT_EQ(p->m_fbaseheight(), 230.0f);
    EXPECT_DOUBLE_EQ(p->m_ftabheight(), m);
    Reset("200");
    EXPECT_EQ(p->m_fbaseheight(), 200.0f);
    EXPECT_DOUBLE_EQ(p->m_ftabheight(), m + 30);
    EXPECT_EQ(FrameOf(p->m_mmpvc()), CRect(0, 200, 180, 210));
    EXPECT_EQ(FrameOf(p->m_tabvc()), CRect(0, 410, 350, m + 30));
    Reset("230");
    EXPECT_DOUBLE_EQ(p->m_ftabheight(), m + 60);

    // A web page of 300 asks for 480 + 22 or the minimum.
    CValue web = Message("ResizeWeb");
    web.Set("WEBHEIGHT", CValue::Text("300"));
    p->OnPushVC(web);
    const double g17 = 17 * QimSizeSet::sharedInstance().GetSize("SCGrid", "Height");
    EXPECT_DOUBLE_EQ(p->m_ftabheight(), std::max(502.0, g17));
    web.Set("WEBHEIGHT", CValue::Text("900"));
    p->OnPushVC(web);
    EXPECT_DOUBLE_EQ(p->m_ftabheight(), std::max(922.0, g17));
    page->View()->RemoveFromSuperview();

    // Mode 3 ignores a new base height.
    p = ShowMode(3);
    ASSERT_NE(p, nullptr);
    Reset("200");
    EXPECT_EQ(p->m_fbaseheight(), 230.0f);
}

namespace {

// A trade core with an ordinary and a credit client, either may be absent.
class InfoClientCore : public IQimJyCoreV2 {
public:
    bool bOrdinary = true, bCredit = true;
    QimJyClientInfo ordinary, credit;
    const QimJyClientInfo* GetActiveClientInfo(int32_t nKind) override {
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
        Advance(0);
        if (*r.title == 0) {
            EXPECT_EQ(login.nOffers, 1);
            continue;
        }
        EXPECT_EQ(login.nOffers, 0);
        EXPECT_EQ(runner->myWindow()->Title(), r.title);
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
    EXPECT_EQ(pBuy->hostTypes, (std::vector<int32_t>{0, 1}));
    runner->CloseWindow();
    // Off screen nothing happens, not even the login offer.
    core.bCredit = false;
    p->View()->RemoveFromSuperview();
    Post("ACTION_SDMR", "-1", "-1");
    Advance(0);
    EXPECT_EQ(login.nOffers, 0);
    SetQimJyCoreV2(nullptr);
    SetQimTradeLoginWindowController(nullptr);
}
