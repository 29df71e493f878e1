// The order-book panel's clicks: level clicks to the page, the context menu
// and its two broadcasts, the volume switch, the tick-list click opening
// the full tick window in the shared runner; every action reported to a
// trade core installed through the shell's seam before anything else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/ui/intraday/FulltickFixture.h"
#include "tests/ui/shell/support/FakeSdkDelegate.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/DataFulltickComponent.h"
#include "ui/shell/sdk/QimTradeSeams.h"
#include "ui/widgets/QimWindowController.h"

namespace {

using platform::CValue;

// The trade core as the shell's seam holds it: it records the activity
// reports into the log that the page and the broadcasts write too.
class TestTradeCore : public IQimJyCoreV2 {
public:
    explicit TestTradeCore(std::vector<std::string>* pLog) : m_pLog(pLog) {
        m_pOld = GetQimJyCoreV2();
        SetQimJyCoreV2(this);
    }
    ~TestTradeCore() override { SetQimJyCoreV2(m_pOld); }
    TestTradeCore(const TestTradeCore&) = delete;
    TestTradeCore& operator=(const TestTradeCore&) = delete;
    void UpdateOperTime() override { m_pLog->push_back("activity"); }

private:
    std::vector<std::string>* m_pLog;
    IQimJyCoreV2* m_pOld = nullptr;
};

// An application delegate that allows credit trading.
class CreditShell : public FakeSdkDelegate {
public:
    bool IsPtXYOneFlag() override { return true; }
};

class LoggingPage : public QimVCProtocol {
public:
    explicit LoggingPage(std::vector<std::string>* pLog) : m_pLog(pLog) {}
    void OnPushVC(const CValue& msg) override {
        messages.push_back(msg.DeepCopy());
        m_pLog->push_back(msg.Get("MSGTYPE").AsText() + " " + msg.Get("WTJG").AsText());
    }
    std::vector<CValue> messages;

private:
    std::vector<std::string>* m_pLog;
};

// Logs the two quick-trade notifications as "NAME HOSTFLAG PRICE" ("-" for
// a missing price).
class QuickTradeLog {
public:
    explicit QuickTradeLog(std::vector<std::string>* pLog) {
        for (const char* pszName : {"ACTION_SDMR", "ACTION_SDMC"}) {
            tk::CNotificationCenter::Default().AddObserver(
                this, pszName, nullptr, [pLog](const tk::CNotification& n) {
                    const CValue& price = n.data.Get("PRICE");
                    pLog->push_back(n.name + " " + n.data.Get("HOSTFLAG").AsText() + " " +
                                    (price.IsNull() ? "-" : price.AsText()));
                });
        }
    }
    ~QuickTradeLog() { tk::CNotificationCenter::Default().RemoveObserver(this); }
    QuickTradeLog(const QuickTradeLog&) = delete;
    QuickTradeLog& operator=(const QuickTradeLog&) = delete;
};

class ClicksTest : public FulltickTest {
protected:
    void TearDown() override {
        QimWindowRunner::ResetSharedInstances();
        FulltickTest::TearDown();
    }
    // A five-level book panel of kind 99 whose click areas got their
    // frames from a drawing pass: sell 12.31 to 12.35, buy 12.30 down,
    // bid level 4 and 5 empty.
    tk::TRef<DataFulltickComponent> BookPanel() {
        auto panel = MakePanel(200, 400, DataFulltickComponent::kTickFlagOrderForm);
        panel->bonlymmpflag = true;
        panel->m_zqdm = "600000";
        panel->m_zqname = "name";
        panel->mySetcode = 1;
        panel->closep = 12.0F;
        panel->nowp = 12.3F;
        panel->m_fztj = 13.2F;
        std::vector<MmpInfo> levels;
        for (int k = 0; k < 5; ++k)
            levels.push_back(Level(12.31F + 0.01F * k, 100, k < 3 ? 12.30F - 0.01F * k : 0, 100));
        panel->showMmp(levels, 2);
        Draw(*panel);
        return panel;
    }
    static tk::CEvent Click(tk::EEventType nType, tk::CPoint pt) {
        tk::CEvent e;
        e.nType = nType;
        e.ptWindow = pt;
        e.nClickCount = 1;
        return e;
    }

    std::vector<std::string> log;
};

TEST_F(ClicksTest, LevelClicksPostTheirPrice) {
    TestTradeCore core(&log);
    LoggingPage page(&log);
    auto panel = BookPanel();
    panel->vcdelegate = &page;
    struct Case {
        int nTag;
        const char* what;
        const char* wtjg;  // nullptr: no message; "": a message without it
    };
    const Case cases[] = {
        {1002, "sell level 3", "12.33"},      {1007, "bid level 3", "12.28"},
        {1008, "empty bid level 4", nullptr}, {1010, "the close (kind 99)", "12.00"},
        {1011, "the last price", "12.30"},    {1012, "the limit-up price", "13.20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        page.messages.clear();
        panel->OnClickPk(panel->ViewWithTag(c.nTag));
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front(), "activity") << "reported first";
        if (c.wtjg == nullptr) {
            EXPECT_TRUE(page.messages.empty());
            continue;
        }
        ASSERT_EQ(page.messages.size(), 1u);
        const CValue& m = page.messages[0];
        EXPECT_EQ(m.Get("MSGTYPE").AsText(), "GGMMP_PRICE");
        EXPECT_EQ(m.Get("WTJG").AsText(), c.wtjg);
        EXPECT_EQ(m.Get("ZQCODE").AsText(), "600000");
        EXPECT_EQ(m.Get("ZQNAME").AsText(), "name");
        EXPECT_EQ(m.Get("ZQSETCODE").AsText(), "1");
        EXPECT_EQ(m.Get("TARGET").AsText(), "0");
        EXPECT_EQ(m.Get("EXCHANGEID").AsText(), "1");
        EXPECT_EQ(m.Get("PKINDEX").AsText(), std::to_string(c.nTag - 1000));
        EXPECT_EQ(m.Get("HERIFLAG").AsText(), "0");
    }
    // Outside the order-book mode: reported, nothing sent.
    log.clear();
    panel->bonlymmpflag = false;
    panel->OnClickPk(panel->ViewWithTag(1007));
    EXPECT_EQ(log, std::vector<std::string>{"activity"});

    // Decimals from an answer outside 0 to 5 write two.
    panel->bonlymmpflag = true;
    panel->dataPre = 12;
    page.messages.clear();
    panel->OnClickPk(panel->ViewWithTag(1007));
    ASSERT_EQ(page.messages.size(), 1u);
    EXPECT_EQ(page.messages[0].Get("WTJG").AsText(), "12.28");
}

TEST_F(ClicksTest, ContextMenuAndQuickTrades) {
    TestTradeCore core(&log);
    QuickTradeLog trades(&log);
    auto panel = BookPanel();

    const auto Titles = [&] {
        std::vector<std::string> out;
        for (const auto& pItem : panel->Menu()->Items())
            out.push_back(pItem->Title());
        return out;
    };
    const bool bVolumes = panel->m_bpkvolflag;
    panel->ResetMenu(0);
    ASSERT_NE(panel->Menu(), nullptr);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"闪电买入", "闪电卖出",
                                                  bVolumes ? "盘口显示金额" : "盘口显示量"}));
    panel->ResetMenu(DataFulltickComponent::kMenuNoTrade);
    EXPECT_EQ(Titles(), (std::vector<std::string>{bVolumes ? "盘口显示金额" : "盘口显示量"}));
    CreditShell credit;
    QIMCoreSDKDelegate* pOldApp = panel->m_appDelegate;
    panel->m_appDelegate = &credit;
    panel->ResetMenu(0);
    EXPECT_EQ(Titles(),
              (std::vector<std::string>{"闪电买入", "闪电卖出", "闪电信用买入", "闪电信用卖出",
                                        bVolumes ? "盘口显示金额" : "盘口显示量"}));
    panel->m_appDelegate = pOldApp;
    panel->ResetMenu(0);

    // A right click on a row (outside any window: no menu shows), then an
    // item of the menu.
    const auto RightClickOnRow = [&](int nTag) {
        const tk::CRect r = panel->ViewWithTag(nTag)->Frame();
        const tk::CPoint pt = panel->ConvertPointToView(tk::CPoint{r.MidX(), r.MidY()}, nullptr);
        panel->RightMouseDown(Click(tk::kEventRightMouseDown, pt));
    };
    struct Case {
        const char* what;
        int nTag;            // 0: below every row
        int nItem;           // 0 buy, 1 sell
        const char* posted;  // nullptr: nothing
    };
    const Case cases[] = {
        {"sell level 3, quick buy", 1002, 0, "ACTION_SDMR 0 12.33"},
        {"bid level 1, quick sell", 1005, 1, "ACTION_SDMC 0 12.30"},
        {"the limit-up row takes 0", 1012, 0, "ACTION_SDMR 0 0.00"},
        {"an empty level posts nothing", 1009, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RightClickOnRow(c.nTag);
        log.clear();
        panel->Menu()->Items()[static_cast<size_t>(c.nItem)]->Perform();
        if (c.posted == nullptr) {
            EXPECT_EQ(log, std::vector<std::string>{"activity"});
        } else {
            EXPECT_EQ(log, (std::vector<std::string>{"activity", c.posted}));
        }
    }
    // Below every row: no price.
    panel->RightMouseDown(
        Click(tk::kEventRightMouseDown, panel->ConvertPointToView(tk::CPoint{5, 1000}, nullptr)));
    log.clear();
    panel->OnSdMr();
    EXPECT_EQ(log, (std::vector<std::string>{"activity", "ACTION_SDMR 0 -"}));
    // The credit pair with host flag 1.
    RightClickOnRow(1000);
    log.clear();
    panel->OnXySdMr();
    panel->OnXySdMc();
    EXPECT_EQ(log, (std::vector<std::string>{"activity", "ACTION_SDMR 1 12.31", "activity",
                                             "ACTION_SDMC 1 12.31"}));

    // The switch: reported, toggled, saved, and the menu follows.
    log.clear();
    panel->Menu()->Items().back()->Perform();
    EXPECT_EQ(log, std::vector<std::string>{"activity"});
    EXPECT_NE(panel->m_bpkvolflag, bVolumes);
    EXPECT_EQ(panel->m_custom->m_bpkvolflag() != 0, panel->m_bpkvolflag);
    EXPECT_EQ(Titles().back(), panel->m_bpkvolflag ? "盘口显示金额" : "盘口显示量");
    panel->OnPkVol();  // back as it was
}

TEST(ClicksRect, IsPtInRectTestsTheHeightOnly) {
    const tk::CRect r(10, 20, 30, 40);
    struct Case {
        tk::CPoint pt;
        tk::CRect rect;
        bool bIn;
    };
    const Case cases[] = {
        {{0, 20}, r, true},
        {{500, 60}, r, true},
        {{15, 19.9}, r, false},
        {{15, 60.1}, r, false},
        {{15, 30}, tk::CRect(10, 20, 0.00001, 40), false},
        {{15, 20}, tk::CRect(10, 20, 30, 0.00001), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataFulltickComponent::IsPtInRect(c.pt, c.rect), c.bIn)
            << c.pt.x << "," << c.pt.y;
}

// A click on the tick list opens the full tick window in the first shared
// runner after 0.021 s; a click meanwhile or while it is open refreshes it
// and brings it to the front; closing the window lets the next click open
// it again.
TEST_F(ClicksTest, TickListClickOpensTheFullTickWindow) {
    TestTradeCore core(&log);
    auto panel = MakePanel(200, 400, 1);
    panel->bonlytickflag = true;
    CValue secu = CValue::Dictionary();
    secu.Set("ZQCODE", CValue::Text("600000"));
    secu.Set("ZQSETCODE", CValue::Integer(1));
    secu.Set("ZQNAME", CValue::Text("浦发银行"));  // no decimals fetch through the hub
    CValue infos = CValue::Array();
    infos.Append(secu);
    panel->InitWithGGInfos(infos);
    ASSERT_TRUE(panel->m_pfullvc) << "made with the security";
    EXPECT_EQ(panel->m_pfullvc->m_zqdm, "600000");
    panel->m_zqdm = "600000";
    panel->m_zqname = "浦发银行";

    // Clicks reach the panel through the window it is in.
    HeadlessWindow window(tk::CRect(0, 0, 400, 600));
    (*window).ContentView()->AddSubview(panel);
    const auto ClickList = [&] {
        const tk::CPoint pt = panel->ConvertPointToView(tk::CPoint{50, 50}, nullptr);
        (*window).SendEvent(Click(tk::kEventLeftMouseDown, pt));
        (*window).SendEvent(Click(tk::kEventLeftMouseUp, pt));
    };

    // No ticks: the click is reported and does nothing.
    ClickList();
    EXPECT_EQ(log, std::vector<std::string>{"activity"});
    EXPECT_FALSE(panel->m_bfulltickflag);

    panel->showTick(std::vector<TickInfo>(3));
    log.clear();
    ClickList();
    ClickList();
    EXPECT_EQ(log, (std::vector<std::string>{"activity", "activity"}));
    EXPECT_TRUE(panel->m_bfulltickflag);
    QimWindowController* pRunner = QimWindowController::sharedInstance();
    ASSERT_NE(pRunner, nullptr);
    EXPECT_NE(pRunner->myWindow()->ContentView(), panel->m_pfullvc->View()) << "not yet";

    loop.Clock().Advance(DataFulltickComponent::kFullTickDelay);
    loop.Loop().RunPending();
    tk::CWindow* pWindow = pRunner->myWindow();
    ASSERT_EQ(pWindow->ContentView(), panel->m_pfullvc->View());
    EXPECT_EQ(pWindow->Title(), "浦发银行  600000 成交明细");
    EXPECT_EQ(pWindow->ContentRect().size, (tk::CSize{325, 800}));
    EXPECT_EQ(panel->m_pfullvc->View()->Frame().size, (tk::CSize{325, 800}));
    EXPECT_EQ(pRunner->m_delegate(), panel.get());
    loop.Clock().Advance(1);
    loop.Loop().RunPending();  // opened once: nothing more is due

    // Closed: the panel hears it and the next click opens it again.
    pRunner->CloseWindow();
    EXPECT_FALSE(panel->m_bfulltickflag);
    ClickList();
    EXPECT_TRUE(panel->m_bfulltickflag);
    panel->RemoveFromSuperview();

    // Opened again and the panel goes with the window open: the hub lets
    // the controller go.
    loop.Clock().Advance(DataFulltickComponent::kFullTickDelay);
    loop.Loop().RunPending();
    const std::string key = "QimTickView_" + std::to_string(panel->m_pfullvc->m_nlockindex);
    QimObject held;
    ASSERT_TRUE(ZstTestCore()->CenterobjectForKey(key, &held));
    held = QimObject();
    panel = nullptr;
    EXPECT_FALSE(ZstTestCore()->CenterobjectForKey(key, &held));
}

}  // namespace
