// The trade page names in the shell's registry and factory, the order page
// made through the page class table, its run tag and feature id, the code
// changes it passes on and the host type through the page interface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "tests/support/ScratchDir.h"
#include "tests/trade/order/OrderFormFixture.h"
#include "trade/order/DBPHZLockScreen.h"
#include "trade/order/QimMacTradePluginPlus.h"
#include "trade/order/QimTradeController.h"
#include "ui/config/QimItemInfo.h"
#include "ui/shell/QimAppDelegate.h"
#include "ui/shell/sdk/QimEmptyPages.h"
#include "ui/shell/sdk/QimPageClasses.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/shell/sdk/QimTradePage.h"

using platform::CValue;

namespace {

CValue Item(const std::string& itemID, const std::string& runTag, const std::string& feature = "") {
    CValue item = CValue::Dictionary();
    item.Set(qimitem::kItemID, CValue::Text(itemID));
    item.Set(qimitem::kRunTag, CValue::Text(runTag));
    if (!feature.empty()) item.Set("menuFeatureID", CValue::Text(feature));
    return item;
}

// A record the query views post.
CValue Record(const std::string& code, int32_t nHost, int32_t nHgt = 0, int32_t nSgt = 0) {
    CValue info = CValue::Dictionary();
    info.Set("ZQCODE", CValue::Text(code));
    info.Set("hosttype", CValue::Text(std::to_string(nHost)));
    info.Set("HGTFLAG", CValue::Text(std::to_string(nHgt)));
    info.Set("SGTFLAG", CValue::Text(std::to_string(nSgt)));
    return info;
}

class CQuerySpy : public WtTradeDelegate {
public:
    std::vector<std::string> filters;
    void SetFilterStr(const std::string& filter) override { filters.push_back(filter); }
};

}  // namespace

TEST(TradeRegistration, ThirtySixNamesInTableOrderFirstRegistrationKept) {
    ScratchDir folder;
    QimPageClassTable::Shared().ResetForTests();
    QimAppDelegate shell{QimAppDelegateConfig{{"1.0.0", 1, ""}, folder.Path(), "", {}}};
    QimMacCore::QimMacCore_Init(&shell, CValue());
    // Another module took a name first.
    ASSERT_TRUE(shell.QimRegisterViewControllor("ComboJY_Bank", "QimOtherBank", CValue()));
    QimMacTradePluginPlus::QimMacTradePluginPlus_Init(&shell, CValue());

    const auto& table = QimMacTradePluginPlus::Table();
    ASSERT_EQ(table.size(), 36U);
    EXPECT_STREQ(table.front().pszName, "ComboJY_Buy2");
    EXPECT_STREQ(table[8].pszName, "ComboJY_Buy3");
    EXPECT_STREQ(table[16].pszName, "ComboJY_DBPHZCancel");
    EXPECT_STREQ(table.back().pszName, "ComboJY_PassWord");
    for (const auto& entry : table) {
        SCOPED_TRACE(entry.pszName);
        const std::string expected =
            std::string(entry.pszName) == "ComboJY_Bank" ? "QimOtherBank" : entry.pszClass;
        EXPECT_EQ(shell.GetQimRegisterViewControllorClassName(entry.pszName), expected);
    }
    // A second run changes nothing.
    QimMacTradePluginPlus::QimMacTradePluginPlus_Init(&shell, CValue());
    EXPECT_EQ(shell.GetQimRegisterViewControllorClassName("ComboJY_Bank"), "QimOtherBank");

    // The factory makes the class registered for a trade item (a
    // placeholder until its library registers it).
    CValue item = Item("ComboJY_Buy2", "0,0,0");
    item.Set(qimitem::kTemplateName, CValue::Text("Custom"));
    QimPageClassTable::Shared().RegisterPlaceholder(
        "QimComboBuyController2", {QimMacBaseViewController::kClassName},
        [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
            return tk::MakeRef<QimEmptyPage>(init);
        });
    tk::TRef<tk::CViewController> page =
        tk::TRef<tk::CViewController>::Adopt(shell.CreateViewController(item, CValue()));
    ASSERT_TRUE(page);
    auto* pPage = dynamic_cast<QimMacBaseViewController*>(page.get());
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->ClassName(), "QimComboBuyController2");

    // The order page through the table is this library's.
    EXPECT_FALSE(QimPageClassTable::Shared().IsPlaceholder("QimTradeController"));
    tk::TRef<QimMacBaseViewController> order = QimPageClassTable::Shared().Create(
        "QimTradeController", QimPageInit{&shell, Item("QIM_SDMR", "0,0,0"), CValue(), {}});
    EXPECT_NE(dynamic_cast<QimTradeController*>(order.get()), nullptr);
    EXPECT_NE(dynamic_cast<IQimTradePage*>(order.get()), nullptr);
    QimPageClassTable::Shared().ResetForTests();
}

class TradePageTest : public OrderFormTest {
protected:
    tk::TRef<QimTradeController> Page(const CValue& item, float fWidth = 310, float fHeight = 292) {
        auto page = tk::MakeRef<QimTradeController>(QimPageInit{&m_sdk, item, CValue(), {}});
        page->setM_fwtwidth(fWidth);
        page->setM_fwtheight(fHeight);
        page->View();
        return page;
    }
};

TEST_F(TradePageTest, RunTagBuildsTheFormOfItsKind) {
    struct Row {
        const char* pszRunTag;
        int32_t ntag, type, host, sg;
    };
    const Row rows[] = {
        {"2,2,1", 2, 2, 1, 0},
        {"24,24,0,,,3", 24, 24, 0, 3},
        {"", 0, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszRunTag);
        tk::TRef<QimTradeController> page = Page(Item("ComboJY_Buy2", row.pszRunTag));
        ETradeWTView* pForm = page->m_wtview();
        ASSERT_NE(pForm, nullptr);
        EXPECT_EQ(pForm->ntag, row.ntag);
        EXPECT_EQ(pForm->tradeTypes, row.type);
        EXPECT_EQ(pForm->m_nhostype, row.host);
        EXPECT_EQ(pForm->m_nzqsgflag, row.sg);
        EXPECT_EQ(pForm->Superview(), page->View());
        EXPECT_EQ(pForm->Frame().size.width, 310);
        EXPECT_EQ(pForm->Frame().size.height, 292);
        EXPECT_EQ(pForm->m_dbpDelegate, page.get());
    }
}

TEST_F(TradePageTest, FeatureIdPrefix) {
    struct Row {
        const char* pszBroker;
        const char* pszFeature;
        const char* pszId;
    };
    const Row rows[] = {{"QIM", "Stock.Buy", "MAC.Stock.Buy"},
                        {"BRKC", "Stock.Buy", "PC.Stock.Buy"},
                        {"BRKE", "X", "MAC.X"},
                        {"QIM", "", ""},
                        {"BRKC", "", ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.pszBroker) + " " + row.pszFeature);
        Broker(row.pszBroker);
        tk::TRef<QimTradeController> page = Page(Item("ComboJY_Buy2", "0,0,0", row.pszFeature));
        EXPECT_EQ(page->m_wtview()->menuFeatureID, row.pszId);
    }
}

TEST_F(TradePageTest, QuickPanesAndTheHostTypeThroughThePageInterface) {
    tk::TRef<QimTradeController> buy = Page(Item("QIM_SDMR", "0,0,0"));
    EXPECT_TRUE(buy->IsSdmmFlag());
    EXPECT_TRUE(buy->m_wtview()->m_bsdmmgnflag);
    EXPECT_FALSE(Page(Item("ComboJY_Buy2", "0,0,0"))->IsSdmmFlag());
    IQimTradePage* pTrade = buy.get();
    pTrade->UpdateHostType(1);
    EXPECT_EQ(buy->m_wtview()->m_nhostype, 1);
    EXPECT_EQ(buy->m_fwtwidth(), 310.0F);
    auto fresh = tk::MakeRef<QimTradeController>(QimPageInit{&m_sdk, CValue(), CValue(), {}});
    EXPECT_EQ(fresh->m_fwtwidth(), 310.0F);
    EXPECT_EQ(fresh->m_fwtheight(), 310.0F);
    // Before the view loads there is no form and nothing happens.
    fresh->UpdateHostType(1);
    EXPECT_EQ(fresh->m_wtview(), nullptr);
}

TEST_F(TradePageTest, BondConversionPagesFilterTheQueryViewToBonds) {
    CQuerySpy spy;
    Page(Item("ComboJY_Sell2", "40,40,0"))->SetQueryDelegate(&spy);
    Page(Item("ComboJY_Sell2", "41,41,0"))->SetQueryDelegate(&spy);
    tk::TRef<QimTradeController> sell = Page(Item("ComboJY_Sell2", "1,1,0"));
    sell->SetQueryDelegate(&spy);
    EXPECT_EQ(spy.filters, (std::vector<std::string>{"ZQ", "ZQ"}));
    EXPECT_EQ(sell->m_wtview()->m_queryDelegate, &spy);
}

// Counts the records the page hands its form.
class CCountingPage : public QimTradeController {
public:
    using QimTradeController::QimTradeController;
    int nCodes = 0;
    int nPositions = 0;
    void InitWithGGInfos(const CValue& arr) override {
        QimTradeController::InitWithGGInfos(arr);
        ++nCodes;
    }
    void InitWithGGInfos1(const CValue& arr) override {
        QimTradeController::InitWithGGInfos1(arr);
        ++nPositions;
    }
};

// The page passes a chosen code on only while it and its form can be seen.
TEST_F(TradePageTest, CodeChangesReachOnlyVisiblePages) {
    auto host = tk::MakeRef<tk::CView>(tk::CRect(0, 0, 400, 400));
    auto make = [&](const CValue& item) {
        auto page = tk::MakeRef<CCountingPage>(QimPageInit{&m_sdk, item, CValue(), {}});
        page->View();
        host->AddSubview(page->View());
        page->m_bappearflag = true;
        return page;
    };
    auto shown = make(Item("ComboJY_Buy2", "0,0,0"));
    auto hiddenForm = make(Item("ComboJY_Buy2", "0,0,0"));
    hiddenForm->m_wtview()->SetAlphaValue(0);
    auto hiddenPage = make(Item("ComboJY_Buy2", "0,0,0"));
    hiddenPage->View()->SetAlphaValue(0);
    auto early = make(Item("ComboJY_Buy2", "0,0,0"));
    early->m_bappearflag = false;
    auto loose = tk::MakeRef<CCountingPage>(
        QimPageInit{&m_sdk, Item("ComboJY_Buy2", "0,0,0"), CValue(), {}});
    loose->View();
    loose->m_bappearflag = true;
    tk::CNotificationCenter::Default().Post(
        tk::CNotification("NOTIFY_ZQDM_CHANGE", nullptr, {}, Record("600000", 0)));
    EXPECT_EQ(shown->nCodes, 1);
    EXPECT_EQ(hiddenForm->nCodes, 0);
    EXPECT_EQ(hiddenPage->nCodes, 0);
    EXPECT_EQ(early->nCodes, 0);
    EXPECT_EQ(loose->nCodes, 0);
}

// A position's code goes only to the sell page of the record's account and
// connect flags, whether it is seen or not.
TEST_F(TradePageTest, PositionsReachTheSellPageOfTheirKind) {
    struct Row {
        const char* pszId;
        const char* pszRunTag;
        CValue record;
        bool bTaken;
    };
    const Row rows[] = {
        {"ComboJY_Sell2", "32,1,0", Record("600000", 0, 1, 0), true},
        {"ComboJY_Sell3", "32,1,0", Record("600000", 0, 1, 1), true},
        {"ComboJY_Sell2", "32,1,1", Record("600000", 0, 1, 0), false},
        {"ComboJY_Buy2", "32,1,0", Record("600000", 0, 1, 0), false},
        {"ComboJY_Sell_XJWT2", "32,1,0", Record("600000", 0, 1, 0), false},
        {"ComboJY_Sell2", "1,1,0", Record("600000", 0, 1, 0), false},
        {"ComboJY_Sell2", "35,1,0", Record("000001", 0, 0, 1), true},
        {"ComboJY_Sell2", "1,1,0", Record("000001", 0), true},
        {"ComboJY_Sell2", "1,1", Record("000001", 0), false},
        {"ComboJY_Sell2", "1,1,1", Record("000001", 1), true},
        {"ComboJY_Sell2", "1,1,0", Record("000001", 1), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.pszId) + " " + row.pszRunTag);
        auto page = tk::MakeRef<CCountingPage>(
            QimPageInit{&m_sdk, Item(row.pszId, row.pszRunTag), CValue(), {}});
        page->View();
        for (const char* pszName : {"NOTIFY_ZJGF_ZQDM_CHANGE", "NOTIFY_ZJGF_TAB_ZQDM_CHANGE"}) {
            tk::CNotificationCenter::Default().Post(
                tk::CNotification(pszName, nullptr, {}, row.record));
        }
        EXPECT_EQ(page->nPositions, row.bTaken ? 2 : 0);
    }
}

// The page's observations end with it, the form's with them.
TEST_F(TradePageTest, ObservationsEndWithThePage) {
    tk::CNotificationCenter& center = tk::CNotificationCenter::Default();
    const int nBefore = center.ObserverCount();
    {
        tk::TRef<QimTradeController> page = Page(Item("ComboJY_Buy2", "0,0,0"));
        EXPECT_EQ(center.ObserverCount(), nBefore + 4 + 6);
    }
    EXPECT_EQ(center.ObserverCount(), nBefore);
}

// The counterpart-account lock screen on the page: made only for a credit
// collateral transfer other than BRKC's; covering the form (alpha 0) for
// the brokers whose customers type the account, never shown for the
// input-free ones; the verified answer handed to the form, the screen put
// back after a login without memory and taken away with it.
TEST_F(TradePageTest, CounterpartLockScreen) {
    struct Case {
        const char* broker;
        const char* runTag;
        bool bScreen, bCovering;
    };
    const Case cases[] = {
        {"QIM", "8,8,1", true, true},    {"BRKG", "8,8,1", true, true},
        {"BRKB", "8,8,1", true, false},  {"BRKF", "8,8,1", true, false},
        {"BRKC", "8,8,1", false, false}, {"QIM", "8,8,0", false, false},
        {"QIM", "0,0,1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.broker) + " " + c.runTag);
        Broker(c.broker);
        tk::TRef<QimTradeController> page = Page(Item("ComboJY_DBPHZ", c.runTag, "Credit.Dbphz"));
        ETradeWTView* pForm = page->m_wtview();
        DBPHZLockScreen* pScreen = page->m_dbphzlockview_();
        EXPECT_EQ(pScreen != nullptr, c.bScreen);
        if (pScreen == nullptr) continue;
        EXPECT_EQ(pScreen->tradeDelegate(), page.get());
        EXPECT_EQ(pScreen->Superview() == page->View(), c.bCovering);
        EXPECT_EQ(pForm->Alpha(), c.bCovering ? 0.0F : 1.0F);

        platform::CValue records = platform::CValue::Array();
        platform::CValue r = platform::CValue::Dictionary();
        r.AppendTextEntry("gddm", "A001");
        r.AppendTextEntry("zhlb", "0");
        r.AppendTextEntry("xw", "S0");
        records.Append(std::move(r));
        page->tradeDBPHZunlockscreen(records, "P1", JySecretText(std::string_view("pw")));
        EXPECT_EQ(pForm->saveDate->DBPHZ_ptgddm.value_or(""), "A001");
        EXPECT_EQ(pForm->Alpha(), 1.0F);
        EXPECT_EQ(pScreen->Superview(), nullptr);

        // A login without memory: the screen covers again (the input-free
        // brokers look up again instead); with memory it goes away.
        page->SwitchDbpLockScreen();
        EXPECT_EQ(pScreen->Superview() == page->View(), c.bCovering);
        page->SwitchDbpLockScreen2();
        EXPECT_EQ(pScreen->Superview(), nullptr);
        EXPECT_EQ(pForm->Alpha(), 1.0F);
    }
}

// The covered form leaves the keys to the lock screen: its appearance and
// its code field's end of editing take no focus back, and a form that had
// the focus when the screen came lets it go.
TEST_F(TradePageTest, CoveredFormLeavesTheKeysToTheLockScreen) {
    HeadlessScope headless;
    HeadlessWindow window(tk::CRect(0, 0, 310, 292));
    tk::TRef<QimTradeController> page = Page(Item("ComboJY_DBPHZ", "8,8,1", "Credit.Dbphz"));
    window->SetContentView(page->View());
    ETradeWTView* pForm = page->m_wtview();
    DBPHZLockScreen* pScreen = page->m_dbphzlockview_();
    ASSERT_NE(pScreen, nullptr);
    ASSERT_EQ(pScreen->Superview(), page->View());
    pForm->onviewWillAppear();
    EXPECT_EQ(window->FirstResponder(), nullptr);
    EXPECT_TRUE(window->MakeFirstResponder(pScreen->ptGDDMText.get()));
    EXPECT_TRUE(window->MakeFirstResponder(pScreen->passwordText.get()));

    // Uncovered, the form takes the focus; covered again, it lets it go.
    page->SwitchDbpLockScreen2();
    pForm->onviewWillAppear();
    EXPECT_EQ(window->FirstResponder(), pForm->gpcodeText.get());
    page->SwitchDbpLockScreen();
    EXPECT_EQ(window->FirstResponder(), nullptr);
    EXPECT_TRUE(window->MakeFirstResponder(pScreen->ptGDDMText.get()));
    EXPECT_EQ(window->FirstResponder(), pScreen->ptGDDMText.get());
    window->SetContentView(nullptr);
}
