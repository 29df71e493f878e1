// The composite order pages made through the shell's page factory, headless
// on the fake clock: the order page's size per kind and broker, the panes
// and their frames per kind (followed on a frame change), the query-tab
// items by account kind and run tag, the feature id handed down to the
// query tabs, the page messages, the query refresh every 60 seconds only
// while shown and after every order sent, the market panes cleared on
// logout; and the shipped interface configuration's trading tabs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/SharedObjects.h"
#include "platform/ui/NotificationCenter.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ScratchHome.h"
#include "trade/order/QimComboBuyController2.h"
#include "trade/order/QimComboBuyController3.h"
#include "trade/order/QimMacTradePluginPlus.h"
#include "trade/order/QimTradeController.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/intraday/QimMmpViewController.h"
#include "ui/intraday/QimZstViewController.h"
#include "ui/pages/QimGgInfoComboController.h"
#include "ui/pages/QimJyComboController.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimPageMessage.h"

using platform::CValue;
using tk::CRect;

namespace {

// Counts the refreshes of the query pages (the query page class of the
// library above, entered here in its place).
int g_nRefreshes = 0;

// Its query view, the order form's query delegate.
class QueryView : public tk::CView, public WtTradeDelegate {};

// Stands in for the query page in the tab containers and in the trade-list checks. The containers'
// refresh arrives at RefreshView2, which adds to the shared counter, so one refresh of a page with
// an upper and a lower container adds 2.
class CountingQueryPage : public QimMacBaseViewController, public IQimTradeListPage {
public:
    explicit CountingQueryPage(const QimPageInit& init)
        : QimMacBaseViewController(init.sdk, init.item, init.param),
          m_pQuery(tk::MakeRef<QueryView>()) {}
    void RefreshView() override {}
    void RefreshView2() override { ++g_nRefreshes; }
    // The composite passes this view on to its order form as the query delegate. The page holds
    // the reference, so the view lives as long as the page does.
    tk::CView* GetQueryView() override { return m_pQuery.get(); }
    tk::TRef<QueryView> m_pQuery;
};

// The shell with the interface configuration it is given.
class ComboShell : public QimAppDelegate {
public:
    // The three set-up calls enter the libraries' page classes for this shell, which lets
    // CreatePage make composites, market panes and information pages by class name.
    ComboShell() : QimAppDelegate(QimAppDelegateConfig{}) {
        QimMacCore::QimMacCore_Init(this, CValue());
        QimMacGG::QimMacGG_Init(this, CValue());
        QimMacTradePluginPlus::QimMacTradePluginPlus_Init(this, CValue());
    }
    // The pointer is good until the next Configure(), which replaces the object and destroys the
    // old one.
    FrameConfigInfo* fci() override { return frame.get(); }
    std::unique_ptr<FrameConfigInfo> frame = std::make_unique<FrameConfigInfo>();
};

// Query-tab items of every default name and two named by run tags, with
// one tab each (the first "UPQUERY" tab has a feature id of its own).
const char* const kFixture =
    "<Item ID=\"PTJYCOMBO\" Title=\"普通交易\" Template=\"Custom\">"
    "<Item ID=\"ComboJY_Buy2\" Title=\"买入\" Template=\"Custom\" RunTag=\"0,0,0\">"
    "<Item ID=\"UPQUERY\" Title=\"u\" Template=\"Tab\">"
    "<Item ID=\"ComboJY_Query\" Title=\"持仓\" Template=\"Custom\" FeatureID=\"Own\"/>"
    "<Item ID=\"ComboJY_Query\" Title=\"资金\" Template=\"Custom\"/></Item>"
    "<Item ID=\"DOWNQUERY\" Title=\"d\" Template=\"Tab\">"
    "<Item ID=\"ComboJY_Query\" Title=\"委托\" Template=\"Custom\"/></Item>"
    "<Item ID=\"UPQUERY_XY\" Title=\"ux\" Template=\"Tab\">"
    "<Item ID=\"ComboJY_Query\" Title=\"持仓\" Template=\"Custom\"/></Item>"
    "<Item ID=\"DOWNQUERY_XY\" Title=\"dx\" Template=\"Tab\">"
    "<Item ID=\"ComboJY_Query\" Title=\"委托\" Template=\"Custom\"/></Item>"
    "<Item ID=\"MYUP\" Title=\"mu\" Template=\"Tab\">"
    "<Item ID=\"ComboJY_Query\" Title=\"甲\" Template=\"Custom\"/></Item>"
    "<Item ID=\"MYDOWN\" Title=\"md\" Template=\"Tab\">"
    "<Item ID=\"ComboJY_Query\" Title=\"乙\" Template=\"Custom\"/></Item>"
    "</Item></Item>";

class ComboBuyTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_nRefreshes = 0;
        QimPageClassTable::Shared().ResetForTests();
        // Entered before the shell's constructor runs the libraries' own set-up. The refresh tests
        // rely on this class still being the one made under that name afterwards.
        QimPageClassTable::Shared().RegisterClass(
            "QimQueryController", {},
            [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
                return tk::MakeRef<CountingQueryPage>(init);
            });
        m_pShared = std::make_unique<platform::CSharedObjects>();
        shell = std::make_unique<ComboShell>();
        Configure(std::string("<Root><UI><Nav><Frame>") + kFixture + "</Frame></Nav></UI></Root>");
        Broker("QIM");
    }
    void TearDown() override {
        // The loop walks a copy, because RemoveFromSuperview changes the list it would otherwise
        // iterate. Taking the pages out of the window first also stops their refresh timers, as
        // leaving the window does in the refresh test.
        for (const auto& p : std::vector<tk::TRef<tk::CView>>(window->ContentView()->Subviews()))
            p->RemoveFromSuperview();
        m_pages.clear();
        // Work left over from the released pages is run while the shell and the shared objects
        // still exist. These two go only after that, the shell first.
        loop.Loop().RunPending();
        shell.reset();
        m_pShared.reset();
        QimPageClassTable::Shared().ResetForTests();
    }

    void Configure(const std::string& text) {
        const std::filesystem::path path = FrameConfigInfo::UIConfigPath();
        std::filesystem::create_directories(path.parent_path());
        // The text goes to the place where the configuration is looked for, and a new object then
        // loads it. Pages made later see the new items; a test that calls this again, as the
        // shipped-configuration test does, replaces the fixture completely.
        ASSERT_TRUE(ScratchDir::Write(FrameConfigInfo::UIConfigPath(), text));
        shell->frame = std::make_unique<FrameConfigInfo>();
        shell->frame->loadxml();
    }
    void Broker(const std::string& qsjc) {
        QimCore::sharedInstanceios(shell.get())->GetCustomSetting()->setM_qsjc(qsjc);
    }

    // The page the factory makes for an item of the ID, run tag and
    // feature id.
    tk::TRef<QimMacBaseViewController> Make(const std::string& itemID, const std::string& runTag,
                                            const std::string& feature = "") {
        CValue item = CValue::Dictionary();
        item.Set(qimitem::kItemID, CValue::Text(itemID));
        item.Set(qimitem::kTemplateName, CValue::Text("Custom"));
        item.Set(qimitem::kRunTag, CValue::Text(runTag));
        item.Set("menuFeatureID", CValue::Text(feature));
        tk::TRef<tk::CViewController> pMade = shell->CreatePage(item, CValue());
        tk::TRef<QimMacBaseViewController> page(
            dynamic_cast<QimMacBaseViewController*>(pMade.get()));
        // The fixture keeps a reference to each page. This is what makes the plain pointers
        // returned by Loaded() and Shown() valid until TearDown(), although the local reference
        // there ends with the call.
        if (page) m_pages.push_back(page);
        return page;
    }
    // The page loaded with the frame, outside any window.
    template <class TPage>
    TPage* Loaded(const std::string& itemID, const std::string& runTag, const CRect& r,
                  const std::string& feature = "") {
        tk::TRef<QimMacBaseViewController> page = Make(itemID, runTag, feature);
        auto* p = dynamic_cast<TPage*>(page.get());
        // A wrong class is reported with the item's ID and run tag and gives null, so callers
        // assert on the pointer before they use it.
        EXPECT_NE(p, nullptr) << itemID << " " << runTag;
        if (p == nullptr) return nullptr;
        p->View()->SetFrame(r);
        p->View()->LayoutIfNeeded();
        return p;
    }
    // The page shown in the window.
    template <class TPage>
    TPage* Shown(const std::string& itemID, const std::string& runTag, const CRect& r) {
        TPage* p = Loaded<TPage>(itemID, runTag, r);
        if (p != nullptr) {
            // Entering the window is what starts a page's refresh timer and makes the containers
            // build their first tab; a page from Loaded() has neither.
            window->ContentView()->AddSubview(p->View());
            p->View()->LayoutIfNeeded();
        }
        return p;
    }
    void Advance(double fSeconds) {
        // The clock moves first and the due work runs afterwards, in one go. Nothing runs at the
        // moments in between.
        loop.Clock().Advance(fSeconds);
        loop.Loop().RunPending();
    }

    static CRect FrameIn(const tk::CView* pView, const tk::CView* pPage) {
        CRect r = pPage->ConvertRectFromView(pView->Bounds(), pView);
        // In a page that is not flipped y counts from the bottom, so the distance from the top is
        // the height less the upper edge. An order page of height B at the top of a 700-point page
        // has y = 700 - B and an upper edge at 700, which gives 0.
        if (!pPage->IsFlipped()) r.origin.y = pPage->Bounds().Height() - r.MaxY();
        return r;
    }

    // Members are made in this order and destroyed in reverse. The scratch home is therefore in
    // place before anything below it is created, and it outlives them all.
    ScratchHome home;
    FakeMainLoop loop;
    HeadlessScope headless;
    FakeMeasurerScope measurer;
    HeadlessWindow window{CRect(0, 0, 1000, 700)};
    std::unique_ptr<platform::CSharedObjects> m_pShared;
    std::unique_ptr<ComboShell> shell;
    std::vector<tk::TRef<QimMacBaseViewController>> m_pages;
};

// Sets the type and nothing else. Some messages carry a record under kParam0 and others have their
// values beside the type, so each test adds what its type needs.
CValue Message(const std::string& type) {
    CValue msg = CValue::Dictionary();
    msg.Set(qimmsg::kMsgType, CValue::Text(type));
    return msg;
}

CValue Security(const std::string& code, const std::string& setcode) {
    CValue d = CValue::Dictionary();
    d.Set("ZQCODE", CValue::Text(code));
    d.Set("ZQSETCODE", CValue::Text(setcode));
    return d;
}

// The "-" stands for a missing container and matches the same mark in the expected rows, so one
// comparison covers both the name and the absence.
std::string TabID(const QimTabViewController* pTabs) {
    return pTabs != nullptr ? qimitem::Text(pTabs->GetItem(), qimitem::kItemID) : "-";
}

}  // namespace

TEST_F(ComboBuyTest, TheFactoryMakesTheRealClasses) {
    for (const char* pszClass : {"QimComboBuyController2", "QimComboBuyController3"})
        EXPECT_FALSE(QimPageClassTable::Shared().IsPlaceholder(pszClass)) << pszClass;
    EXPECT_NE(dynamic_cast<QimComboBuyController2*>(Make("ComboJY_XySell2", "1,1,1").get()),
              nullptr);
    EXPECT_NE(dynamic_cast<QimComboBuyController3*>(Make("ComboJY_Sell_XJWT3", "1,1,0").get()),
              nullptr);
    // The cancel, query, bank and password pages are the libraries' own.
    EXPECT_EQ(Make("ComboJY_Cancel", "")->ClassName(), "QimCancelController");
    // The entry for QimQueryController is the counting page from SetUp(); the other three come
    // from the libraries.
    for (const char* pszClass : {"QimCancelController", "QimQueryController", "QimBankController",
                                 "QimPasswordController"})
        EXPECT_FALSE(QimPageClassTable::Shared().IsPlaceholder(pszClass)) << pszClass;
}

TEST_F(ComboBuyTest, OrderPageSizeByClassKindAndBroker) {
    const float B = QimComboBuyPage::BaseHeight();
    struct Row {
        const char* pszID;
        const char* pszRunTag;
        const char* pszBroker;
        float fWidth, fHeight;
    };
    // A run tag holds the form's tag, its kind, the account type, the names of the upper and lower
    // tabs and the subscription variant. "24,24,0,,,2" leaves both names empty and asks for
    // variant 2.
    const Row rows[] = {
        {"ComboJY_Buy2", "0,0,0", "QIM", 310, B},
        {"ComboJY_Buy2", "29,29,1", "QIM", 230, B},
        {"ComboJY_Buy2", "29,29,0", "QIM", 310, B},
        {"ComboJY_Buy2", "24,24,0,,,2", "BRKA", 310, B},
        {"ComboJY_Buy3", "0,0,0", "QIM", 280, B},
        {"ComboJY_Buy3", "24,24,0,,,2", "QIM", 560, B},
        {"ComboJY_Buy3", "24,24,0,,,3", "QIM", 560, B},
        {"ComboJY_Buy3", "24,24,0,,,4", "QIM", 560, B},
        {"ComboJY_Buy3", "24,24,0,,,5", "QIM", 560, B},
        {"ComboJY_Buy3", "24,24,0,,,0", "QIM", 280, B},
        {"ComboJY_Buy3", "24,24,0,,,1", "QIM", 280, B},
        {"ComboJY_Buy3", "24,24,0,,,0", "BRKA", 560, B},
        {"ComboJY_Buy3", "24,24,0,,,1", "BRKA", 560, B},
        {"ComboJY_Buy3", "24,24,0,,,6", "QIM", 280, B},
        {"ComboJY_Buy3", "39,0,0", "QIM", 560, B},
        {"ComboJY_Buy3", "44,1,0", "QIM", 560, B},
        {"ComboJY_Buy3", "47,0,0", "QIM", 560, B},
        {"ComboJY_Buy3", "48,1,0", "QIM", 560, B},
        {"ComboJY_Buy3", "49,0,0", "QIM", 560, B},
        {"ComboJY_Buy3", "50,1,0", "QIM", 560, B},
        {"ComboJY_Buy3", "51,0,0", "QIM", 560, B},
        {"ComboJY_Buy3", "52,1,0", "QIM", 560, B},
        {"ComboJY_Buy3", "53,0,0", "QIM", 280, B},
        {"ComboJY_XySell3", "20,20,1", "BRKC", 280, B + 20},
        {"ComboJY_XySell3", "20,20,1", "BRKB", 280, B},
        {"ComboJY_XySell2", "20,20,1", "BRKC", 310, B},
    };
    // With the "2" IDs the width is 310, or 230 for kind 29 on the credit side. With the "3" IDs
    // it is 280, doubled to 560 for subscription variants 2 to 5, for variants 0 and 1 under BRKA,
    // and for tags such as 39 or 47. The 20 extra points of height need the "3" page, kind 20 and
    // BRKC together.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.pszID) + " " + row.pszRunTag + " " + row.pszBroker);
        Broker(row.pszBroker);
        auto* p = Loaded<QimComboBuyPage>(row.pszID, row.pszRunTag, CRect(0, 0, 1000, 700));
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->m_buyvc(), nullptr);
        EXPECT_EQ(p->m_buyvc()->m_fwtwidth(), row.fWidth);
        EXPECT_EQ(p->m_buyvc()->m_fwtheight(), row.fHeight);
        EXPECT_EQ(p->m_buyvc()->View()->Frame().size, tk::CSize(row.fWidth, row.fHeight));
        // The order page reads the same item.
        EXPECT_EQ(qimitem::Text(p->m_buyvc()->GetItem(), qimitem::kItemID), row.pszID);
    }
}

// The panes of each kind and their frames in a 1000 × 700 page, measured
// from its top left; "-" for a pane the kind has not.
TEST_F(ComboBuyTest, PanesAndFramesByKind) {
    const double B = QimComboBuyPage::BaseHeight();
    // Marks a pane that must not exist. No real pane can have this frame, as its size is negative.
    const CRect none(-1, -1, -1, -1);
    struct Row {
        const char* pszID;
        const char* pszRunTag;
        CRect order, mmp, zst, info, up, down;
        const char* pszUp;
        const char* pszDown;
    };
    // In the first layout the order page and the bid/ask panel take 310 + 180 = 490 points, the
    // chart lies below them, and the tabs share the remaining 510 points in halves of 350. In the
    // "3" layout the information page takes 1000 - 280 = 720 points beside the form, and one
    // container fills the width below. Kind 22 has the order page alone.
    const Row rows[] = {
        {"ComboJY_Buy2", "0,0,0", CRect(0, 0, 310, B), CRect(310, 0, 180, B),
         CRect(0, B, 490, 700 - B), none, CRect(490, 0, 510, 350), CRect(490, 350, 510, 350),
         "UPQUERY", "DOWNQUERY"},
        {"ComboJY_XyBuy2", "2,2,1", CRect(0, 0, 310, B), CRect(310, 0, 180, B),
         CRect(0, B, 490, 700 - B), none, CRect(490, 0, 510, 350), CRect(490, 350, 510, 350),
         "UPQUERY_XY", "DOWNQUERY_XY"},
        {"ComboJY_Buy2", "0,0,0,MYUP,MYDOWN", CRect(0, 0, 310, B), CRect(310, 0, 180, B),
         CRect(0, B, 490, 700 - B), none, CRect(490, 0, 510, 350), CRect(490, 350, 510, 350),
         "MYUP", "MYDOWN"},
        {"ComboJY_Buy2", "24,24,0,,,0", CRect(0, 0, 310, B), none, none, none,
         CRect(310, 0, 690, 700), none, "UPQUERY", "-"},
        {"ComboJY_Buy2", "24,1,1", CRect(0, 0, 310, B), none, none, none, CRect(310, 0, 690, 700),
         none, "UPQUERY_XY", "-"},
        {"ComboJY_XyBuy2", "29,29,1", CRect(0, 0, 230, B), none, none, none,
         CRect(230, 0, 770, 700), none, "UPQUERY_XY", "-"},
        {"ComboJY_XyBuy2", "29,29,1,MYUP", CRect(0, 0, 230, B), none, none, none,
         CRect(230, 0, 770, 700), none, "MYUP", "-"},
        {"ComboJY_XyBuy2", "22,22,1", CRect(0, 0, 310, B), none, none, none, none, none, "-", "-"},
        {"ComboJY_Buy3", "0,0,0", CRect(0, 0, 280, B), none, none, CRect(280, 0, 720, B),
         CRect(0, B, 1000, 700 - B), none, "UPQUERY", "-"},
        {"ComboJY_XySell3", "3,3,1,MYUP", CRect(0, 0, 280, B), none, none, CRect(280, 0, 720, B),
         CRect(0, B, 1000, 700 - B), none, "MYUP", "-"},
        {"ComboJY_Buy3", "24,24,0,,,2", CRect(0, 0, 560, B), none, none, none,
         CRect(0, B, 1000, 700 - B), none, "UPQUERY", "-"},
        {"ComboJY_Buy3", "24,24,0,,,0", CRect(0, 0, 280, B), none, none, none,
         CRect(0, B, 1000, 700 - B), none, "UPQUERY", "-"},
        {"ComboJY_XyBuy3", "43,43,1", CRect(0, 0, 280, B), none, none, none,
         CRect(0, B, 1000, 700 - B), none, "UPQUERY_XY", "-"},
        {"ComboJY_XyBuy3", "29,29,1", CRect(0, 0, 280, B), none, none, none,
         CRect(280, 0, 720, 700), none, "UPQUERY_XY", "-"},
        {"ComboJY_XyBuy3", "22,22,1", CRect(0, 0, 280, B), none, none, none, none, none, "-", "-"},
    };
    // A missing pane has to be null, not just hidden. A pane that exists must be a direct child of
    // the page, because the frame is only then comparable with the row.
    auto check = [&](const char* pszPane, QimMacBaseViewController* pPane, const CRect& r,
                     const tk::CView* pPage) {
        SCOPED_TRACE(pszPane);
        if (r == none) {
            EXPECT_EQ(pPane, nullptr);
            return;
        }
        ASSERT_NE(pPane, nullptr);
        EXPECT_EQ(pPane->View()->Superview(), pPage);
        EXPECT_EQ(FrameIn(pPane->View(), pPage), r);
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.pszID) + " " + row.pszRunTag);
        auto* p = Loaded<QimComboBuyPage>(row.pszID, row.pszRunTag, CRect(0, 0, 1000, 700));
        ASSERT_NE(p, nullptr);
        tk::CView* pPage = p->View();
        check("order", p->m_buyvc(), row.order, pPage);
        // One of the two casts gives null, depending on the page's class. The panes that class
        // does not know are passed on as null and must be marked as absent in the row.
        auto* p2 = dynamic_cast<QimComboBuyController2*>(p);
        auto* p3 = dynamic_cast<QimComboBuyController3*>(p);
        check("mmp", p2 != nullptr ? p2->m_mmpvc() : nullptr, row.mmp, pPage);
        check("zst", p2 != nullptr ? p2->m_zstvc() : nullptr, row.zst, pPage);
        check("info", p3 != nullptr ? p3->m_gginfovc() : nullptr, row.info, pPage);
        check("up", p->m_uptab(), row.up, pPage);
        check("down", p->m_downtab(), row.down, pPage);
        // Names from the run tag come first. Without them the account type in its third field
        // decides: "24,1,1" under the ordinary ID ComboJY_Buy2 still gets UPQUERY_XY.
        EXPECT_EQ(TabID(p->m_uptab()), row.pszUp);
        EXPECT_EQ(TabID(p->m_downtab()), row.pszDown);
        if (p2 != nullptr && p2->m_mmpvc() != nullptr) {
            EXPECT_EQ(p2->m_mmpvc()->m_ntickflag, 99);
            EXPECT_EQ(p2->m_mmpvc()->vcdelegate, p);
            EXPECT_EQ(p2->m_zstvc()->vcdelegate, p);
        }
        if (p3 != nullptr && p3->m_gginfovc() != nullptr) {
            EXPECT_EQ(p3->m_gginfovc()->GetGgMode(), 2);
        }
        if (p->m_uptab() != nullptr) {
            EXPECT_EQ(p->m_uptab()->vcdelegate, p);
        }
        EXPECT_EQ(p->m_buyvc()->vcdelegate, p);
    }
}

TEST_F(ComboBuyTest, PanesFollowTheFrame) {
    auto* p = Loaded<QimComboBuyController2>("ComboJY_Buy2", "0,0,0", CRect(0, 0, 1000, 700));
    ASSERT_NE(p, nullptr);
    const double B = QimComboBuyPage::BaseHeight();
    // The 490 points for the order page and the bid/ask panel are fixed, so a smaller frame is
    // taken from the rest: the tabs get 900 - 490 = 410 points and 500 / 2 = 250 each.
    p->View()->SetFrame(CRect(0, 0, 900, 500));
    p->View()->LayoutIfNeeded();
    tk::CView* pPage = p->View();
    EXPECT_EQ(FrameIn(p->m_zstvc()->View(), pPage), CRect(0, B, 490, 500 - B));
    EXPECT_EQ(FrameIn(p->m_uptab()->View(), pPage), CRect(490, 0, 410, 250));
    EXPECT_EQ(FrameIn(p->m_downtab()->View(), pPage), CRect(490, 250, 410, 250));
    auto* p3 = Loaded<QimComboBuyController3>("ComboJY_Buy3", "0,0,0", CRect(0, 0, 1000, 700));
    ASSERT_NE(p3, nullptr);
    // The width beside the form shrinks to 600 - 280 = 320 while the band keeps its height B. The
    // extra height goes to the tabs below.
    p3->View()->SetFrame(CRect(0, 0, 600, 900));
    p3->View()->LayoutIfNeeded();
    EXPECT_EQ(FrameIn(p3->m_gginfovc()->View(), p3->View()), CRect(280, 0, 320, B));
    EXPECT_EQ(FrameIn(p3->m_uptab()->View(), p3->View()), CRect(0, B, 600, 900 - B));
}

// Only the stock-information composite hands its feature id down, to the
// tabs without one of their own, in the configuration itself.
TEST_F(ComboBuyTest, FeatureIdHandedDownToTheQueryTabs) {
    // Reads the IDs from the configuration and not from a page, since the change under test is
    // made to the shared items. It looks the item up again on each call.
    auto features = [&] {
        std::vector<std::string> ids;
        for (const QimItemRef& p : *shell->frame->GetFrameItem("UPQUERY")->childItems())
            ids.push_back(p->menuFeatureID());
        return ids;
    };
    // The order of the steps matters because the configuration keeps what a page writes. The two
    // cases that must change nothing come first: a page of the other class with an ID, and the
    // right class with an empty one.
    Loaded<QimComboBuyPage>("ComboJY_Buy2", "0,0,0", CRect(0, 0, 1000, 700), "Stock.Buy");
    EXPECT_EQ(features(), (std::vector<std::string>{"Own", ""}));
    Loaded<QimComboBuyPage>("ComboJY_Buy3", "0,0,0", CRect(0, 0, 1000, 700), "");
    EXPECT_EQ(features(), (std::vector<std::string>{"Own", ""}));
    auto* p =
        Loaded<QimComboBuyPage>("ComboJY_Buy3", "0,0,0", CRect(0, 0, 1000, 700), "Stock.Buy3");
    ASSERT_NE(p, nullptr);
    // "Own" was set in the file and stays; the empty ID is filled. From here on the second tab
    // counts as having its own, so a later page cannot change it.
    EXPECT_EQ(features(), (std::vector<std::string>{"Own", "Stock.Buy3"}));
    // The container was made with the changed item.
    const CValue& tabs = qimitem::Children(p->m_uptab()->GetItem());
    ASSERT_EQ(tabs.Count(), 2u);
    EXPECT_EQ(qimitem::Text(tabs.At(1), "menuFeatureID"), "Stock.Buy3");
    // A later page keeps what the first gave.
    Loaded<QimComboBuyPage>("ComboJY_Buy3", "0,0,0", CRect(0, 0, 1000, 700), "Other");
    EXPECT_EQ(features(), (std::vector<std::string>{"Own", "Stock.Buy3"}));
}

TEST_F(ComboBuyTest, PageMessagesReachTheirPanes) {
    auto* p = Shown<QimComboBuyController2>("ComboJY_Buy2", "0,0,0", CRect(0, 0, 1000, 700));
    ASSERT_NE(p, nullptr);
    ETradeWTView* pForm = p->m_buyvc()->m_wtview();
    ASSERT_NE(pForm, nullptr);

    // "GGVIEW": stored and shown by the bid/ask panel and the chart.
    CValue gg = Message("GGVIEW");
    // The security is nested under kParam0. The page keeps the record and passes it to its panes,
    // which is why a message without the record has to leave the old code standing.
    gg.Set(qimmsg::kParam0, Security("600000", "1"));
    p->OnPushVC(gg);
    EXPECT_EQ(qimitem::Text(p->m_ggdict(), "ZQCODE"), "600000");
    EXPECT_EQ(p->m_mmpvc()->m_zqdm, "600000");
    EXPECT_EQ(p->m_mmpvc()->m_setcode, 1);
    // Without a record nothing changes.
    p->OnPushVC(Message("GGVIEW"));
    EXPECT_EQ(qimitem::Text(p->m_ggdict(), "ZQCODE"), "600000");

    // "GGMMP_PRICE": prices above 0.503 only.
    struct PriceRow {
        const char* pszPrice;
        const char* pszShown;
    };
    // The limit itself does not pass, so 0.503 leaves the field empty and 0.51 is the first row to
    // be shown. Text that is empty or no number is dropped as well. An accepted price is written
    // with two decimals: 10.5 becomes "10.50".
    const PriceRow prices[] = {{"0.50", ""}, {"0.503", ""},    {"", ""},
                               {"abc", ""},  {"0.51", "0.51"}, {"10.5", "10.50"}};
    for (const PriceRow& row : prices) {
        SCOPED_TRACE(row.pszPrice);
        // Emptied before each row, so that a price accepted earlier cannot pass for the result of
        // this one.
        pForm->gppriceText->SetStringValue("");
        CValue msg = Message("GGMMP_PRICE");
        msg.Set("WTJG", CValue::Text(row.pszPrice));
        p->OnPushVC(msg);
        EXPECT_EQ(pForm->gppriceText->StringValue(), row.pszShown);
    }
    pForm->gppriceText->SetStringValue("");
    p->OnPushVC(Message("GGMMP_PRICE"));
    EXPECT_EQ(pForm->gppriceText->StringValue(), "");

    // "GGMMP_BHXJ": the whole message to the form when the price passes.
    pForm->setM_strzqdm("600000");
    // The form is put on the same security as the message, code and market alike, and its flag is
    // raised before the messages go out.
    pForm->m_setcode = 1;
    pForm->m_nkcbxjflag = 1;
    for (const char* pszPrice : {"0.50", "0.51"}) {
        // Unlike "GGVIEW", this type carries code, market and price beside the type and not under
        // kParam0.
        CValue msg = Security("600000", "1");
        msg.Set(qimmsg::kMsgType, CValue::Text("GGMMP_BHXJ"));
        msg.Set("WTJG", CValue::Text(pszPrice));
        p->OnPushVC(msg);
    }
    EXPECT_FLOAT_EQ(pForm->fkcbxj, 0.51F);

    // "MMP_ZDX": the limit prices to the bid/ask panel.
    CValue zdx = Security("600000", "1");
    zdx.Set("ZTJ", CValue::Text("11.00"));
    CValue msg = Message("MMP_ZDX");
    msg.Set(qimmsg::kParam0, zdx);
    p->OnPushVC(msg);
    EXPECT_FLOAT_EQ(p->m_mmpvc()->m_etick->m_fztj, 11.0F);
    // Another type is ignored.
    p->OnPushVC(Message("OTHER"));
    // An empty value has no type to read. There is nothing to compare for these two messages; they
    // just have to return normally.
    p->OnPushVC(CValue());
}

TEST_F(ComboBuyTest, StockInformationPageFollowsTheForm) {
    auto* p = Shown<QimComboBuyController3>("ComboJY_Buy3", "0,0,0", CRect(0, 0, 1000, 700));
    ASSERT_NE(p, nullptr);
    QimGgInfoComboController* pInfo = p->m_gginfovc();
    ASSERT_NE(pInfo, nullptr);
    CValue gg = Message("GGVIEW");
    gg.Set(qimmsg::kParam0, Security("000001", "0"));
    p->OnPushVC(gg);
    EXPECT_EQ(pInfo->m_strzqdm(), "000001");
    // The limit prices reach the information page's bid/ask panel.
    auto* pMmp = dynamic_cast<QimMmpViewController*>(pInfo->m_mmpvc());
    ASSERT_NE(pMmp, nullptr);
    // The panel is given its security directly, so that the limit prices that follow are for the
    // security it shows.
    pMmp->InitWithGGInfos([] {
        CValue arr = CValue::Array();
        arr.Append(Security("000001", "0"));
        return arr;
    }());
    CValue zdx = Security("000001", "0");
    zdx.Set("ZTJ", CValue::Text("12.10"));
    CValue msg = Message("MMP_ZDX");
    msg.Set(qimmsg::kParam0, zdx);
    p->OnPushVC(msg);
    EXPECT_FLOAT_EQ(pMmp->m_etick->m_fztj, 12.1F);
    // Logout of every account empties its panes.
    tk::CNotificationCenter::Default().Post(qimnote::kLoginQuit, nullptr,
                                            CValue::Text(qimnote::kQuitAllAccountsText));
    EXPECT_EQ(pMmp->m_zqdm, "");
}

// The refresh of both query containers: every 60 s while shown, after an
// order sent whether shown or not; the timer goes with the page.
TEST_F(ComboBuyTest, QueryRefreshOnTheMinuteWhileShownAndAfterEveryOrder) {
    auto* p = Loaded<QimComboBuyController2>("ComboJY_Buy2", "0,0,0", CRect(0, 0, 1000, 700));
    ASSERT_NE(p, nullptr);
    // Loaded but never shown: no refresh.
    EXPECT_EQ(p->m_timer(), nullptr);
    Advance(120);
    EXPECT_EQ(g_nRefreshes, 0);
    // The containers have their first tab once shown, and the order form
    // the upper one's query view.
    EXPECT_EQ(p->m_buyvc()->m_wtview()->m_queryDelegate, nullptr);
    window->ContentView()->AddSubview(p->View());
    // Runs the work that showing the page has left for the loop, which includes the first tab. The
    // small advance also keeps the later checks off the exact minute: 0.01 + 59.9 is just short of
    // 60, and another 0.1 is just past it.
    Advance(0.01);
    auto* pFirst = dynamic_cast<CountingQueryPage*>(p->m_uptab()->m_VCArr().front().get());
    ASSERT_NE(pFirst, nullptr);
    // The query view inherits both from the view class and from the delegate, so its addresses
    // differ by base. The cast picks the base that the form's pointer refers to.
    EXPECT_EQ(p->m_buyvc()->m_wtview()->m_queryDelegate,
              static_cast<WtTradeDelegate*>(pFirst->m_pQuery.get()));
    ASSERT_NE(p->m_timer(), nullptr);
    EXPECT_EQ(p->m_timer()->Interval(), 60.0);
    Advance(59.9);
    EXPECT_EQ(g_nRefreshes, 0);
    Advance(0.1);
    // The upper and the lower container refresh one page each, so every round adds 2.
    EXPECT_EQ(g_nRefreshes, 2);
    Advance(60);
    EXPECT_EQ(g_nRefreshes, 4);
    // An order sent refreshes both at once.
    tk::CNotificationCenter::Default().Post("MSG_WT_SEND");
    // The count is right without running the loop, so the refresh happens inside the post.
    EXPECT_EQ(g_nRefreshes, 6);
    // Hidden: only the orders refresh.
    p->View()->RemoveFromSuperview();
    // Leaving the window ends the timer, but the page still listens for sent orders: three minutes
    // add nothing and the next order adds 2.
    EXPECT_EQ(p->m_timer(), nullptr);
    Advance(180);
    EXPECT_EQ(g_nRefreshes, 6);
    tk::CNotificationCenter::Default().Post("MSG_WT_SEND");
    EXPECT_EQ(g_nRefreshes, 8);
    // Shown again: one timer, not two.
    window->ContentView()->AddSubview(p->View());
    Advance(60);
    EXPECT_EQ(g_nRefreshes, 10);
    // A page released while shown leaves no timer behind (ASan would see a
    // call on it).
    {
        tk::TRef<QimMacBaseViewController> page = Make("ComboJY_Buy2", "0,0,0");
        page->View()->SetFrame(CRect(0, 0, 1000, 700));
        window->ContentView()->AddSubview(page->View());
        auto* p2 = dynamic_cast<QimComboBuyController2*>(page.get());
        ASSERT_NE(p2, nullptr);
        ASSERT_NE(p2->m_timer(), nullptr);
        EXPECT_TRUE(p2->m_timer()->IsValid());
        // The page leaves the window before the fixture's reference is dropped; the local one ends
        // with the block, and the page goes with it.
        page->View()->RemoveFromSuperview();
        m_pages.pop_back();
    }
    // (A late loop fires a repeating timer once, so minute by minute.)
    Advance(60);
    Advance(60);
    // Two minutes at 2 each, from the first page alone: 10 + 4 = 14. A timer left behind by the
    // released page would raise the count.
    EXPECT_EQ(g_nRefreshes, 14);
    // A page without tabs refreshes nothing.
    auto* cash = Shown<QimComboBuyController2>("ComboJY_XyBuy2", "22,22,1", CRect(0, 0, 800, 600));
    ASSERT_NE(cash, nullptr);
    tk::CNotificationCenter::Default().Post("MSG_WT_SEND");
    // The first page adds its 2. The cash repayment page has no container, so it adds nothing
    // although it is shown.
    EXPECT_EQ(g_nRefreshes, 16);
}

// "MSG_LOGIN_QUIT": every account, or the active account of the page's kind.
TEST_F(ComboBuyTest, LogoutClearsTheMarketPanesOfItsKind) {
    auto* ordinary = Shown<QimComboBuyController2>("ComboJY_Buy2", "0,0,0", CRect(0, 0, 1000, 700));
    auto* credit = Shown<QimComboBuyController2>("ComboJY_XyBuy2", "0,0,1", CRect(0, 0, 1000, 700));
    ASSERT_TRUE(ordinary && credit);
    struct Row {
        const char* pszText;
        const char* pszCurFlag;  // null: none
        bool bOrdinaryCleared, bCreditCleared;
    };
    // The text names the account and its kind; "信用" counts wherever it stands, as in "A 信用账户". The
    // flag tells whether the account was the active one: "1" and "2" clear the panes of that kind,
    // "0" or no flag leaves them. The text for all accounts clears both pages without a flag.
    const Row rows[] = {
        {"普通 A", "0", false, false},
        {"普通 A", "1", true, false},
        {"信用 C", "1", false, true},
        {"信用 C", "0", false, false},
        {"信用 C", nullptr, false, false},
        {"A 信用账户", "2", false, true},
        {qimnote::kQuitAllAccountsText, nullptr, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.pszText) + " " + (row.pszCurFlag ? row.pszCurFlag : "-"));
        CValue arr = CValue::Array();
        arr.Append(Security("600000", "1"));
        for (auto* p : {ordinary, credit}) {
            // Both panels are filled again for each row, so a pane emptied by an earlier row
            // cannot look like the result of this one.
            p->m_mmpvc()->InitWithGGInfos(arr);
            ASSERT_EQ(p->m_mmpvc()->m_zqdm, "600000");
        }
        // The text is wrapped in a dictionary under "OBJECT" here, while the stock-information
        // test posts it bare. The all-accounts text has to work in both shapes.
        CValue object = CValue::Dictionary();
        object.Set("OBJECT", CValue::Text(row.pszText));
        tk::CUserInfo info;
        // Without a flag the entry is left out altogether, which is a different case from an entry
        // holding "0".
        if (row.pszCurFlag != nullptr) info[qimnote::kCurFlag] = std::string(row.pszCurFlag);
        tk::CNotificationCenter::Default().Post(qimnote::kLoginQuit, nullptr, object, info);
        EXPECT_EQ(ordinary->m_mmpvc()->m_zqdm.empty(), row.bOrdinaryCleared);
        EXPECT_EQ(credit->m_mmpvc()->m_zqdm.empty(), row.bCreditCleared);
        // The order page is not touched here.
        EXPECT_NE(ordinary->m_buyvc()->m_wtview(), nullptr);
    }
}

// The shipped interface configuration: the main window's tabs, the two
// trading pages' tabs and every trade item's page through the factory.
TEST_F(ComboBuyTest, ShippedConfigurationTradingTabs) {
    const std::string shipped =
        ScratchDir::Read(std::string(QIM_SOURCE_ROOT) + "/resources/home/syscfg/UIConfig.xml");
    ASSERT_FALSE(shipped.empty());
    // Replaces the small fixture from SetUp() with the real file, through the same path and
    // loader.
    Configure(shipped);
    std::vector<std::string> mainTabs;
    for (const QimItemRef& p : *shell->frame->frameItems())
        mainTabs.push_back(p->title());
    EXPECT_EQ(mainTabs, (std::vector<std::string>{"行情", "个股", "资讯", "自选", "标签页",
                                                  "普通交易", "信用交易", "港股通交易"}));
    struct Trading {
        const char* pszItem;
        std::vector<std::string> titles;
        const char* pszUp;
        const char* pszDown;
    };
    // The order items, then the query pages of the account.
    const Trading trading[] = {
        {"PTJYCOMBO",
         {"买入", "卖出", "盘后买入", "盘后卖出", "新股申购", "更多下单", "撤单", "当日委托",
          "更多撤单", "修改密码", "银证转账", "资金股份", "资金", "股东账户", "历史委托",
          "历史成交", "资金流水", "转账流水"},
         "UPQUERY",
         "DOWNQUERY"},
        {"XYJYCOMBO",
         {"担保品买入", "担保品卖出", "融资买入",   "融券卖出",     "卖券还款", "买券还券",
          "现金还款",   "现券还券",   "担保品划转", "归还融券费用", "合约展期", "更多",
          "撤单",       "当日委托",   "修改密码",   "银证转账",     "资金股份", "资金",
          "股东账户",   "历史委托",   "历史成交",   "资金流水",     "转账流水", "信用资产",
          "融资负债",   "融券负债",   "负债管理",   "展期合约",     "指定合约", "约定融券"},
         "UPQUERY_XY",
         "DOWNQUERY_XY"},
    };
    for (const Trading& t : trading) {
        SCOPED_TRACE(t.pszItem);
        const QimItemRef pItem = shell->frame->GetFrameItem(t.pszItem);
        ASSERT_TRUE(pItem);
        // The trading page's tabs: one per child item, in file order.
        tk::TRef<tk::CViewController> pMade = shell->CreatePage(qimitem::ToValue(*pItem), CValue());
        auto* pJy = dynamic_cast<QimJyComboController*>(pMade.get());
        ASSERT_NE(pJy, nullptr);
        pJy->View()->SetFrame(CRect(0, 0, 1000, 700));
        window->ContentView()->AddSubview(pJy->View());
        auto* pTabs = dynamic_cast<QimTabViewController*>(pJy->m_tabvc());
        ASSERT_NE(pTabs, nullptr);
        ASSERT_NE(pTabs->m_segment(), nullptr);
        // The segment's titles have to match the item's children in number and order, so an item
        // added to or moved in the configuration changes this list.
        EXPECT_EQ(*pTabs->m_segment()->sectionTitles(), t.titles);
        // Taken out of the window before the next trading page is shown, so that just one of them
        // is in it at a time.
        pJy->View()->RemoveFromSuperview();
        // Every order item makes its composite page with the form of its
        // run tag and a feature id; the list items make list pages, the
        // account items their pages. The nested tab pages ("更多下单", ...)
        // hold more of the same kinds.
        std::vector<QimItemRef> pages;
        for (const QimItemRef& pChild : *pItem->childItems()) {
            // Nested tab pages are replaced by their children, one level deep. A further tab page
            // inside would stay in the list and fail the template check below.
            if (pChild->templateName() != "Tab") {
                pages.push_back(pChild);
                continue;
            }
            ASSERT_FALSE(pChild->childItems()->empty()) << pChild->title();
            for (const QimItemRef& pNested : *pChild->childItems())
                pages.push_back(pNested);
        }
        for (const QimItemRef& pChild : pages) {
            SCOPED_TRACE(pChild->title());
            EXPECT_EQ(pChild->templateName(), "Custom");
            EXPECT_FALSE(pChild->menuFeatureID().empty());
            tk::TRef<tk::CViewController> pPage =
                shell->CreatePage(qimitem::ToValue(*pChild), CValue());
            const std::string id = pChild->itemID();
            // List items are sorted out by ID before the composite cast, as they are no order
            // pages. Cancel and "DRWT" items are recognised by a part of the ID, which covers
            // their variants for both account kinds.
            if (id == "ComboJY_Query" || id.find("Cancel") != std::string::npos ||
                id.find("DRWT") != std::string::npos) {
                EXPECT_NE(dynamic_cast<IQimTradeListPage*>(pPage.get()), nullptr);
                continue;
            }
            if (id == "ComboJY_PassWord" || id == "ComboJY_Bank") {
                auto* pBase = dynamic_cast<QimMacBaseViewController*>(pPage.get());
                ASSERT_NE(pBase, nullptr);
                EXPECT_EQ(pBase->ClassName(),
                          id == "ComboJY_Bank" ? "QimBankController" : "QimPasswordController");
                continue;
            }
            auto* pCombo = dynamic_cast<QimComboBuyPage*>(pPage.get());
            ASSERT_NE(pCombo, nullptr);
            pCombo->View()->SetFrame(CRect(0, 0, 1000, 700));
            // The run tag is read on its own and compared with what the form received, so a value
            // lost on the way through the page shows up here.
            const CWtRunTag tag = ReadWtRunTag(pChild->runTag());
            ETradeWTView* pForm = pCombo->m_buyvc()->m_wtview();
            ASSERT_NE(pForm, nullptr);
            EXPECT_EQ(pForm->ntag, tag.ntag);
            EXPECT_EQ(pForm->tradeTypes, tag.tradeTypes);
            EXPECT_EQ(pForm->m_nhostype, tag.hostType);
            // The account type comes out as 1 for each order item under XYJYCOMBO and 0 under
            // PTJYCOMBO. A wrong third field in a run tag would fail here.
            EXPECT_EQ(pCombo->m_nhosttype(), pItem->itemID() == "XYJYCOMBO" ? 1 : 0);
            EXPECT_NE(pForm->menuFeatureID, "");
            // The IPO page's tabs, named by its run tag, hold the new-share
            // list.
            if (pChild->itemID() == "ComboJY_Buy3") {
                EXPECT_NE(pCombo->m_uptab(), nullptr);
                const QimItemRef pTabs = shell->frame->GetFrameItem("XGSGQUERY");
                ASSERT_TRUE(pTabs);
                // Compares the items themselves and not their IDs: the tabs have to hang below
                // this very item.
                EXPECT_EQ(pTabs->parentItem(), pChild);
                ASSERT_EQ(pTabs->childItems()->size(), 2u);
                EXPECT_EQ((*pTabs->childItems())[0]->runTag(), "2,232,0");
                EXPECT_EQ((*pTabs->childItems())[1]->itemID(), "ComboJY_XGSGWT");
            }
        }
        // The query tabs are found below the first order item, each tab a
        // query page.
        for (const char* pszTabs : {t.pszUp, t.pszDown}) {
            const QimItemRef pTabItem = shell->frame->GetFrameItem(pszTabs);
            ASSERT_TRUE(pTabItem) << pszTabs;
            EXPECT_EQ(pTabItem->templateName(), "Tab");
            // The first child is the first order item, "买入" or "担保品买入". The tabs are found by ID
            // from anywhere, so the other order items use them without having a copy of their own.
            EXPECT_EQ(pTabItem->parentItem(), (*pItem->childItems())[0]);
            for (const QimItemRef& pQuery : *pTabItem->childItems()) {
                tk::TRef<tk::CViewController> pPage =
                    shell->CreatePage(qimitem::ToValue(*pQuery), CValue());
                auto* pQueryPage = dynamic_cast<QimMacBaseViewController*>(pPage.get());
                ASSERT_NE(pQueryPage, nullptr);
                EXPECT_EQ(pQueryPage->ClassName(), "QimQueryController");
            }
        }
    }
}
