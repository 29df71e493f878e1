// The main window on the headless backend: how it is built, tabs and their
// pages, the switches by kind, stock requests delivered after the tab
// change, the recent stocks in the per-tab store, the pop-up web windows,
// closing the other windows, scheme and appearance changes, and the bars'
// drawing block.
#include "ui/shell/QimAppMainWindowController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Appearance.h"
#include "platform/ui/DrawRecorder.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/controls/TextField.h"
#include "tests/ui/shell/mainwin/MainWinFixture.h"
#include "ui/config/ColourInfo.h"
#include "ui/config/CustomSetting.h"
#include "ui/lists/QimZXGAddView.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/WfAppStoreWindow.h"
#include "ui/util/QimUtil.h"
#include "ui/util/skin/QimColorSet.h"
#include "ui/widgets/QimWindowController.h"

namespace {

using Lines = std::vector<std::string>;

// The result is null for a null page and for a page of another class, so the cases that go on to
// use it assert it first.
TestMasterPage* Page(QimMacBaseViewController* p) {
    return dynamic_cast<TestMasterPage*>(p);
}

// Posts a recent-stock notification as the pages do.
void PostHistory(const std::string& type, const std::string& code, const std::string& setcode) {
    tk::CUserInfo info{{"MSGTYPE", type}, {"ZQCODE", code}};
    // An empty market leaves its key out altogether, while an empty code is still posted as an
    // empty text. The two incomplete posts of the recent-stock case therefore differ in form: one
    // has a blank value, the other a missing key.
    if (!setcode.empty()) info["ZQSETCODE"] = setcode;
    // The post goes through the default centre without a sender, so the controller is reached only
    // as an observer. It has to exist before the first post.
    tk::CNotificationCenter::Default().Post(QimAppMainWindowController::kOperSystemNotification,
                                            nullptr, std::move(info));
}

// The codes of a stored recent-stock list, in order.
Lines Codes(const platform::CValue& list) {
    Lines codes;
    for (size_t i = 0; i < list.Count(); ++i) {
        // Code and market are joined into one text so that one comparison covers both: "600030/0"
        // and "600030/1" are different stocks although the code is the same.
        codes.push_back(list.At(i).Get("ZQCODE").AsText() + "/" +
                        list.At(i).Get("ZQSETCODE").AsText());
    }
    return codes;
}

using MainWindow = MainWinTest;

TEST_F(MainWindow, IsBuiltAsTheFrameWithTheColumnAndTheFirstPage) {
    // The configuration comes before the window is first asked for, because the buttons of the
    // column and the first page are made from the frame items.
    shell.Configure(UIConfigWith(SixKinds()));
    auto* pFrame = dynamic_cast<WfAppStoreWindow*>(Main().window());
    ASSERT_NE(pFrame, nullptr);
    EXPECT_EQ(pFrame->titleBarHeight(), 30);
    EXPECT_EQ(pFrame->bottomBarHeight(), 30);
    EXPECT_EQ(pFrame->trafficLightButtonsLeftMargin(), 13);
    EXPECT_TRUE(pFrame->centerTrafficLightButtons());
    // Here the blocks only have to be set. What they draw is checked by calling them with a
    // recorder in the cases on the bars and on the scheme change.
    EXPECT_TRUE(pFrame->titleBarDrawingBlock);
    EXPECT_TRUE(pFrame->bottomBarDrawingBlock);
    EXPECT_EQ(pFrame->Title(), "");
    // The main screen's visible area.
    EXPECT_EQ(pFrame->ContentRect(), tk::CRect(0, 0, 1440, 900));
    EXPECT_EQ(Main().GetBottomBarHeight(), 30);

    tk::CView* pContent = pFrame->contentView();
    ASSERT_NE(pContent, nullptr);
    EXPECT_EQ(Main().GetMainViewFrame(), pContent->Frame());
    EXPECT_EQ(Main().GetMainViewHeight(), static_cast<float>(pContent->Frame().Height()));
    // The column and the page lie inside the content view, so their frames are compared with its
    // bounds, which are in its own coordinates, and not with its frame in the window.
    const double fHeight = pContent->Bounds().Height();

    QimMacTabBar* pBar = Main().tabbar();
    ASSERT_NE(pBar, nullptr);
    EXPECT_EQ(pBar->Superview(), pContent);
    // The column takes the left 70 points over the whole height and the page gets the rest: a
    // content view 1440 wide would leave 1370 for the page, starting at x = 70.
    EXPECT_EQ(pBar->Frame(), tk::CRect(0, 0, 70, fHeight));
    EXPECT_EQ(pBar->BackgroundColor(),
              QimColorSet::sharedInstance().GetColor("TOPBAR", "BackColor"));
    EXPECT_EQ(pBar->items().size(), 6u);
    EXPECT_EQ(pBar->selecteIndex(), 0u);

    // Only the first tab's page, right of the column.
    EXPECT_EQ(PageLog(), Lines{"make HQCOMBO"});
    ASSERT_NE(Main().curVC(), nullptr);
    EXPECT_EQ(Main().curVC(), Main().PageAt(0));
    EXPECT_EQ(Main().curVC()->View()->Superview(), pContent);
    EXPECT_EQ(Main().curVC()->View()->Frame(),
              tk::CRect(70, 0, pContent->Bounds().Width() - 70, fHeight));
    // Pages are made when their tab is first selected, so the other five places still hold null
    // after the window is built.
    for (size_t i = 1; i < 6; ++i)
        EXPECT_EQ(Main().PageAt(i), nullptr) << i;

    // Painted by the headless backend: buttons of the column outside their
    // icons, and the column below them.
    Main().ShowWindow();
    tk::CHeadlessWindowHost* pHost = tk::CHeadlessWindowHost::Of(pFrame);
    ASSERT_NE(pHost, nullptr);
    pHost->Render();
    // Frames in the window count y from the bottom, the probed pixels count it from the top. The
    // difference turns one into the other: a content view that ends at 870 in a window 900 high
    // would start 30 pixels below the top.
    const double fTop = pFrame->ContentSize().height - pContent->Frame().MaxY();
    const QimColorSet& colors = QimColorSet::sharedInstance();
    // Each button is 70 high. An offset of 75 falls into the second button, which is not selected,
    // 5 into the selected first one, and 6 × 70 + 5 = 425 just below the last, which ends at 420.
    // At x = 5 the probe stays left of the icons, which begin at 22.5.
    struct Probe {
        double x, y;
        tk::CColor expect;
    } probes[] = {
        {5, fTop + 70 + 5, colors.GetColor("BOTTOMBAR", "BtnbackColor")},
        {5, fTop + 5, colors.GetColor("BOTTOMBAR", "BtnbackColor_Sel")},
        {5, fTop + 6 * 70 + 5, colors.GetColor("TOPBAR", "BackColor")},
    };
    // A channel may be off by one step of 8 bits, 1/255, since the colour is rounded when it is
    // stored as a pixel. Alpha is not compared.
    for (const Probe& probe : probes) {
        const tk::CColor got = pHost->PixelAt(probe.x, probe.y);
        EXPECT_NEAR(got.r, probe.expect.r, 1.0 / 255) << probe.x << "," << probe.y;
        EXPECT_NEAR(got.g, probe.expect.g, 1.0 / 255) << probe.x << "," << probe.y;
        EXPECT_NEAR(got.b, probe.expect.b, 1.0 / 255) << probe.x << "," << probe.y;
    }

    // The page follows the window's size.
    pFrame->setFrame(tk::CRect(0, 0, 1000, 700), true);
    // The expected sizes are read from the content view again after the resize, so the check holds
    // whatever share of the 700 points the bars take.
    EXPECT_EQ(Main().curVC()->View()->Frame().Width(), pContent->Bounds().Width() - 70);
    EXPECT_EQ(pBar->Frame().Height(), pContent->Bounds().Height());
}

TEST_F(MainWindow, TabPagesAreMadeOnceAndASelectedTabsClickChangesNothing) {
    shell.Configure(UIConfigWith(SixKinds()));
    Main().ShowWindow();
    // The pointer is kept to compare identities later: coming back to the tab must show this very
    // object, not a new page of the same class.
    QimMacBaseViewController* pFirst = Main().curVC();
    ClickTab(1);
    EXPECT_EQ(PageLog(), (Lines{"make HQCOMBO", "make GGCOMBO"}));
    EXPECT_EQ(Main().curVC(), Main().PageAt(1));
    // Hidden, not released.
    EXPECT_EQ(pFirst->View()->Superview(), nullptr);
    EXPECT_EQ(Main().PageAt(0), pFirst);

    ClickTab(0);
    EXPECT_EQ(Main().curVC(), pFirst);
    EXPECT_EQ(pFirst->View()->Superview(), Main().mainWindow()->contentView());
    EXPECT_EQ(Main().PageAt(1)->View()->Superview(), nullptr);
    // Of these three clicks only the middle one changes the tab. The first and the last hit the
    // selected tab, and the page of tab 1 exists already, so the log keeps its two lines.
    ClickTab(0);
    ClickTab(1);
    ClickTab(1);
    EXPECT_EQ(PageLog(), (Lines{"make HQCOMBO", "make GGCOMBO"}));
    EXPECT_EQ(Main().curVC(), Main().PageAt(1));
    // A page shown again is pinned once, not once per showing.
    EXPECT_EQ(Main().curVC()->View()->Frame().origin.x, 70);
}

TEST_F(MainWindow, ATabWhosePageCannotBeMadeStaysEmpty) {
    // No page type is registered under "NOPE": the factory makes nothing.
    shell.Configure(
        UIConfigWith(SixKinds() + "<Item ID=\"NOPE\" Template=\"Custom\" Title=\"无\"/>"));
    Main().ShowWindow();
    QimMacBaseViewController* pFirst = Main().curVC();
    // The six kinds take the indexes 0 to 5, so the added item is 6. The selection moves there
    // even though no page comes of it, and the page shown before is taken down instead of staying
    // under the wrong tab.
    ClickTab(6);
    EXPECT_EQ(Main().tabbar()->selecteIndex(), 6u);
    EXPECT_EQ(Main().curVC(), nullptr);
    EXPECT_EQ(Main().PageAt(6), nullptr);
    EXPECT_EQ(pFirst->View()->Superview(), nullptr);
    // Leaving the empty tab is a case of its own: there is no current page to take down, and the
    // first page has to come back all the same.
    ClickTab(0);
    EXPECT_EQ(Main().curVC(), pFirst);
    EXPECT_EQ(pFirst->View()->Superview(), Main().mainWindow()->contentView());
    // The failed tab has left no line, and the return to tab 0 has not made its page a second
    // time.
    EXPECT_EQ(PageLog(), Lines{"make HQCOMBO"});
}

TEST_F(MainWindow, SwitchesSelectTheFirstTabOfTheirKind) {
    struct Case {
        const char* pszName;
        std::function<void(QimAppMainWindowController&)> fn;
        uint64_t nSixKinds;  // selected after the switch with the six kinds
    };
    // The order matters: every case starts from another tab than the one it expects, 0 → 1 → 2 → 3
    // → 4 → 5 → 0. SwitchHq stands last because tab 0 is selected at the start, where a switch
    // that did nothing would pass as well.
    const Case cases[] = {
        {"SWitchGg2", [](auto& m) { m.SWitchGg2(); }, 1},
        {"SwitchInfo", [](auto& m) { m.SwitchInfo(); }, 2},
        {"SwitchJy", [](auto& m) { m.SwitchJy(); }, 3},
        {"SwitchXyJy", [](auto& m) { m.SwitchXyJy(); }, 4},
        {"SWitchZxg", [](auto& m) { m.SWitchZxg(); }, 5},
        {"SwitchHq", [](auto& m) { m.SwitchHq(); }, 0},
    };
    // Two single-stock items: the first one counts.
    shell.Configure(
        UIConfigWith(SixKinds() + "<Item ID=\"GGCOMBO\" Template=\"Custom\" Title=\"二\"/>"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The window is not shown in this case, so the switches are checked to work on a
        // controller whose window has not been put on the screen.
        c.fn(Main());
        // The second GGCOMBO item has index 6. Both items carry the same ID, so the index tells
        // which of them was chosen; the page's ID below could not.
        EXPECT_EQ(Main().tabbar()->selecteIndex(), c.nSixKinds);
        ASSERT_NE(Page(Main().curVC()), nullptr);
        EXPECT_EQ(Page(Main().curVC())->ItemID(),
                  (*shell.frame.frameItems())[c.nSixKinds]->itemID());
    }
    // One page for each of the six kinds: the first tab's from the build and five from the
    // switches. The last switch reuses the first page, and the item at index 6 never gets one.
    EXPECT_EQ(PageLog().size(), 6u);
}

TEST_F(MainWindow, SwitchesOfKindsNotConfiguredChangeNothing) {
    const std::function<void(QimAppMainWindowController&)> switches[] = {
        [](auto& m) { m.SwitchHq(); },     [](auto& m) { m.SWitchGg2(); },
        [](auto& m) { m.SwitchInfo(); },   [](auto& m) { m.SwitchJy(); },
        [](auto& m) { m.SwitchXyJy(); },   [](auto& m) { m.SWitchZxg(); },
        [](auto& m) { m.SWitchGg_F10(); }, [](auto& m) { m.SwitchHq_Zfb("ZONE"); },
    };
    struct Config {
        const char* pszName;
        std::string items;
    } configs[] = {
        {"none", ""},
        // A TAB that is not the own-stock tab, and an unknown kind.
        {"others",
         "<Item ID=\"TAB\" Template=\"Custom\" Title=\"标签\" subTitle=\"ZXG\"/>"
         "<Item ID=\"QJKPCOMBO\" Template=\"Custom\" Title=\"全景\"/>"},
    };
    for (const Config& config : configs) {
        SCOPED_TRACE(config.pszName);
        // Each configuration gets a shell of its own, because the column is built from the items
        // that are there when the window is made.
        TestShell local;
        local.Configure(UIConfigWith(config.items));
        QimAppMainWindowController& m = *local.appMainWindowController();
        ASSERT_NE(m.window(), nullptr);
        // Asking for the window above builds it, and with it the first item's page when there is
        // one. Clearing the log afterwards leaves only what the switches cause.
        PageLog().clear();
        for (const auto& fn : switches)
            fn(m);
        // Some requests are delivered by delayed work. One second is far more than the 0.021 s
        // they wait, so a request that was wrongly queued would show up in the log by now.
        Advance(1);
        EXPECT_EQ(m.tabbar()->selecteIndex(), 0u);
        EXPECT_EQ(PageLog(), Lines{});
        EXPECT_FALSE(m.IsGgGnTab());
        EXPECT_FALSE(m.IsJyGnTab());
    }
}

TEST_F(MainWindow, StockRequestsReachTheSingleStockPageAfterTheTabChange) {
    shell.Configure(UIConfigWith(SixKinds()));
    Main().ShowWindow();
    // From another tab: the tab changes now, the stock follows 0.021 s later.
    Main().SWitchGg("600000", 1);
    EXPECT_EQ(Main().tabbar()->selecteIndex(), 1u);
    // The page is made at once with the tab change, but the stock is not in the log yet: it is
    // handed over by delayed work.
    EXPECT_EQ(PageLog(), (Lines{"make HQCOMBO", "make GGCOMBO"}));
    // The flag marks a page that was brought up by a stock request. The click on tab 2 further
    // down shows the opposite case.
    EXPECT_TRUE(Main().curVC()->m_bchangeggflag);
    // The clock is stepped to both sides of the delay: at 0.020 s nothing may have arrived, at
    // 0.022 s the stock must have.
    Advance(0.02);
    EXPECT_EQ(PageLog().size(), 2u);
    Advance(0.002);
    // The log gives code, market and target. Market 1 leads to target 0 here, market 31 to target
    // 1 further down, and market 0 again to 0.
    EXPECT_EQ(PageLog().back(), "OnSwitchGg GGCOMBO 600000/1/0");

    // On the single-stock tab: no tab change, the same delay; a market
    // outside Shanghai and Shenzhen targets 1, and the related stocks stay
    // for the next request.
    platform::CValue relations = platform::CValue::Array();
    relations.Append(platform::CValue::Text("000001"));
    Main().SWitchGg3("00700", 31, relations);
    // Three lines are two pages made and the first delivery. The second request is not among them,
    // as it waits even when its tab is already in front.
    EXPECT_EQ(PageLog().size(), 3u);
    Advance(0.021);
    EXPECT_EQ(PageLog().back(), "OnSwitchGg GGCOMBO 00700/31/1");
    Main().SWitchGg("000002", 0);
    Advance(0.021);
    EXPECT_EQ(PageLog().back(), "OnSwitchGg GGCOMBO 000002/0/0");
    // The request for 000002 named no related stocks, yet the dictionary still holds those of the
    // request before. Code, market and target are replaced while this entry stays.
    EXPECT_EQ(Page(Main().curVC())->lastStock.Get("RELATIONS"), relations);
    // Two pages made and three deliveries: each request reached the page exactly once.
    EXPECT_EQ(PageLog().size(), 5u);

    // A tab chosen by a click does not mark its page.
    ClickTab(2);
    EXPECT_FALSE(Main().curVC()->m_bchangeggflag);

    // Without a single-stock tab: stored, no tab changes, nothing delivered.
    TestShell local;
    local.Configure(UIConfigWith("<Item ID=\"HQCOMBO\" Template=\"Custom\" Title=\"行情\"/>"));
    QimAppMainWindowController& m = *local.appMainWindowController();
    // The window is asked for only to have it built, and the page line this leaves is cleared
    // before the request is sent.
    m.window();
    PageLog().clear();
    m.SWitchGg("600001", 1);
    Advance(1);
    // The stock is kept as pending before a tab is looked for, so it can be read back although no
    // page could take it.
    EXPECT_EQ(m.pendingStock().Get("ZQCODE").AsText(), "600001");
    EXPECT_EQ(m.tabbar()->selecteIndex(), 0u);
    EXPECT_EQ(PageLog(), Lines{});
}

TEST_F(MainWindow, TabQueriesAndPageRequestsFollowTheSelectedKind) {
    shell.Configure(UIConfigWith(SixKinds()));
    Main().ShowWindow();
    struct Case {
        uint64_t nIndex;
        bool bGg, bJy;
        const char* pszTitlex;  // the page's log line; null: title position 0
    } cases[] = {
        {0, false, false, "UpdateGgTitlex HQCOMBO"},
        {1, true, false, "UpdateGgTitlex GGCOMBO"},
        {2, false, true, nullptr},
        {3, false, true, nullptr},
        {4, false, true, nullptr},
        {5, false, false, "UpdateGgTitlex TAB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nIndex);
        // A selection from code goes the same way as a click: the bar tells the controller, and
        // the page of the new tab becomes the current one.
        Main().tabbar()->setSelecteIndex(c.nIndex);
        EXPECT_EQ(Main().IsGgGnTab(), c.bGg);
        EXPECT_EQ(Main().IsJyGnTab(), c.bJy);
        // The first visit to a tab also logs that its page was made. That line has to go before
        // the title request is checked alone.
        PageLog().clear();
        // The shell is given 7 beforehand so that the two outcomes can be told apart: a test page
        // only logs the request and leaves the 7, while on the information and trade tabs the main
        // window itself sets the position to 0.
        shell.setM_fGgtitlex(7);
        // The shell asks the main window before answering.
        const float fTitlex = shell.GetGgTitlex();
        if (c.pszTitlex != nullptr) {
            EXPECT_EQ(PageLog(), Lines{c.pszTitlex});
            EXPECT_EQ(fTitlex, 7);
        } else {
            EXPECT_EQ(PageLog(), Lines{});
            EXPECT_EQ(fTitlex, 0);
        }
    }

    PageLog().clear();
    Main().SwitchHq_Zfb("ACTION_ZFB_HA");
    // The selection was on tab 5, so this switch first goes back to tab 0. Its page exists, hence
    // no line for making it, and the zone is passed on without any delay, unlike the request that
    // follows.
    EXPECT_EQ(PageLog(), Lines{"SwithViewWithZoneID HQCOMBO ACTION_ZFB_HA"});
    Main().SWitchGg_F10();
    EXPECT_EQ(Main().tabbar()->selecteIndex(), 1u);
    // This request takes the delayed way of the stock requests: the tab has changed already, but
    // the page hears of it only after 0.021 s.
    Advance(0.021);
    EXPECT_EQ(PageLog().back(), "SWitchGg_F10 GGCOMBO");

    // A selection past the frame items: no page, every query NO, nothing sent.
    Main().tabbar()->setSelecteIndex(17);
    // The bar stores an index beyond its six buttons as it is, so the controller has to check the
    // range before it looks up an item or a page.
    EXPECT_EQ(Main().curVC(), nullptr);
    PageLog().clear();
    shell.setM_fGgtitlex(7);
    // The 7 survives: there is no page to ask, and the position is not set to 0 as on a trade tab.
    EXPECT_EQ(shell.GetGgTitlex(), 7);
    EXPECT_FALSE(Main().IsGgGnTab());
    EXPECT_FALSE(Main().IsJyGnTab());
    Main().OnSwitchF10();
    EXPECT_EQ(PageLog(), Lines{});
}

TEST_F(MainWindow, RecentStocksKeepFortyNewestFirstInThePerTabStore) {
    shell.Configure(UIConfigWith(SixKinds()));
    // The call makes the controller, which must be listening before the posts begin. A
    // notification posted earlier would reach nobody.
    Main();
    for (int i = 0; i <= 40; ++i)
        PostHistory("MSG_HISTORY", std::to_string(600000 + i), "1");
    // The 41 posts ran from 600000 to 600040, one more than the list holds. The oldest, 600000,
    // has dropped out, so the list runs from 600040 down to 600001.
    Lines codes = Codes(shell.frame.getTabPersistents("QIM_HISTORY_STOCK"));
    ASSERT_EQ(codes.size(), 40u);
    EXPECT_EQ(codes.front(), "600040/1");
    EXPECT_EQ(codes.back(), "600001/1");

    // A repeat moves to the front without a second entry; the same code of
    // another market is another stock.
    PostHistory("MSG_HISTORY", "600020", "1");
    PostHistory("MSG_HISTORY", "600030", "0");
    codes = Codes(shell.frame.getTabPersistents("QIM_HISTORY_STOCK"));
    ASSERT_EQ(codes.size(), 40u);
    EXPECT_EQ(codes[0], "600030/0");
    EXPECT_EQ(codes[1], "600020/1");
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "600020/1"), 1);
    // The repeat of 600020 left the length at 40 and pushed nothing out. 600030 of market 0 was
    // new, made 41 and cost the oldest entry, 600001, so 600002 is now the last.
    EXPECT_EQ(codes.back(), "600002/1");

    // Not history, or without a code or market: ignored.
    PostHistory("MSG_OTHER", "600099", "1");
    PostHistory("MSG_HISTORY", "", "1");
    PostHistory("MSG_HISTORY", "600098", "");
    // The whole list is compared, so an ignored post may neither add an entry nor change the
    // order.
    EXPECT_EQ(Codes(shell.frame.getTabPersistents("QIM_HISTORY_STOCK")), codes);

    // Written at once: a fresh configuration reads the same list back.
    FrameConfigInfo reread;
    // The second object shares no memory with the shell's, and nothing was asked to save. What it
    // reads can only come from the store on disk.
    reread.loadtabPersistents();
    EXPECT_EQ(Codes(reread.getTabPersistents("QIM_HISTORY_STOCK")), codes);
}

TEST_F(MainWindow, PopUpWebPagesGoToTheirWindowByAddress) {
    shell.Configure(UIConfigWith(SixKinds()));
    Main().ShowWindow();
    // The third address names the page of the third window inside its query and still belongs to
    // the second window, so finding that page's name somewhere in the address is not enough.
    struct Case {
        const char* pszUrl;
        int nWindow;
    } cases[] = {
        {"http://h/other/page.html", 0},
        {"http://h/xuangu/xgstock.html?a=1", 1},
        {"http://h/ztgnevent/ztgn_zx.html?from=/MobInfo/html/cjzx.html", 1},
        {"http://h/MobInfo/html/cjzx.html", 2},
    };
    QimMacBaseViewController* pages[3] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszUrl);
        platform::CValue request = platform::CValue::Dictionary();
        request.Set("OpenUrl", platform::CValue::Text(c.pszUrl));
        request.Set("OpenName", platform::CValue::Text(c.pszUrl));
        // The width is sent as text and the height as an integer on purpose. Both forms have to be
        // read as numbers to give 640 × 480 below.
        request.Set("OpenWidth", platform::CValue::Text("640"));
        request.Set("OpenHeight", platform::CValue::Integer(480));
        request.Set("ZQCODE", platform::CValue::Text("600000"));
        Main().PopDetailWebView(request);
        tk::CWindow* windows[3] = {Main().webWindow(), Main().webWindow2(), Main().webWindow3()};
        tk::CWindow* pWindow = windows[c.nWindow];
        EXPECT_TRUE(pWindow->IsVisible());
        // The name of the request becomes the window's title. It equals the address here, so each
        // case has a title of its own, also the second one in a reused window.
        EXPECT_EQ(pWindow->Title(), c.pszUrl);
        EXPECT_EQ(pWindow->ContentSize(), (tk::CSize{640, 480}));
        QimMacBaseViewController* pPage = Main().popweb(c.nWindow);
        ASSERT_NE(pPage, nullptr);
        EXPECT_EQ(pWindow->ContentView(), pPage->View());
        // A window's page is made once and reused.
        if (pages[c.nWindow] != nullptr) {
            // Two of the addresses go to the second window, so the later one must find the page of
            // the earlier one there.
            EXPECT_EQ(pPage, pages[c.nWindow]);
        }
        pages[c.nWindow] = pPage;
    }
}

// The search text the genie was given.
std::string GenieText(QimMacBaseViewController* pGuy) {
    // A page of another class gives an empty text, which fails every comparison below because each
    // of them expects digits.
    auto* pGenie = dynamic_cast<QimZXGAddView*>(pGuy);
    return pGenie != nullptr ? pGenie->searchField()->StringValue() : std::string();
}

TEST_F(MainWindow, KeyboardGenieOpensInTheFirstPopUpWindow) {
    shell.Configure(UIConfigWith(SixKinds()));
    Main().ShowWindow();
    // The shell's start registers the genie's class.
    ASSERT_TRUE(QimPageClassTable::Shared().HasClass(IQimKeyGuyView::kClassName));
    // Made by the group request without showing; an empty group then comes
    // from the user settings when it shows.
    Main().SetKeyGuyGroup("");
    ASSERT_NE(Main().keyguy(), nullptr);
    // The cast goes from the page to the interface the controller uses for the genie, and is null
    // if the registered class does not implement it. The pointer stays usable for the whole case
    // because the genie is made only once.
    auto* pGuy = dynamic_cast<IQimKeyGuyView*>(Main().keyguy());
    ASSERT_NE(pGuy, nullptr);
    EXPECT_FALSE(Main().webWindow()->IsVisible());
    Main().PopKeyGuy(1, "", "60");
    // The expected name is read from the user's settings after the genie has opened: an empty
    // group before and an empty group now leave the settings as the only source.
    const std::string userGroup =
        QimCore::sharedInstanceios(nullptr)->GetCustomSetting()->m_zxgGroupName();
    EXPECT_EQ(pGuy->groupName(), userGroup);
    EXPECT_EQ(GenieText(Main().keyguy()), "60");
    tk::CWindow* pWindow = Main().webWindow();
    EXPECT_TRUE(pWindow->IsVisible());
    EXPECT_EQ(pWindow->Title(), "Qim键盘精灵");
    EXPECT_EQ(pWindow->ContentView(), Main().keyguy()->View());
    // At the screen's right edge, level with the main window's bottom.
    EXPECT_EQ(pWindow->ContentRect(),
              tk::CRect(1440 - 350, Main().mainWindow()->ContentRect().origin.y, 350, 430));

    Main().PopKeyGuy(0, "mine", "600");
    // A scheme change may recolour the genie but must not reset it: the group and the typed text
    // are checked right after it.
    Main().ChangeKeyGuyScheme();
    EXPECT_EQ(pGuy->groupName(), "mine");
    EXPECT_EQ(GenieText(Main().keyguy()), "600");

    // The first pop-up web page takes the genie's window, and back.
    platform::CValue request = platform::CValue::Dictionary();
    request.Set("OpenUrl", platform::CValue::Text("http://h/page.html"));
    // The request carries only an address. The page still lands in the first window and replaces
    // the genie's view, which the controller keeps for the next opening.
    Main().PopDetailWebView(request);
    EXPECT_EQ(pWindow->ContentView(), Main().popweb(0)->View());
    Main().PopKeyGuy(0, "", "6");
    EXPECT_EQ(pWindow->ContentView(), Main().keyguy()->View());
    // An empty group does not go back to the user's settings this time. The genie already has the
    // group "mine" and keeps it; the settings only fill in when there is none.
    EXPECT_EQ(pGuy->groupName(), "mine");
    EXPECT_EQ(GenieText(Main().keyguy()), "6");
    Main().CloseKeyGuy();
    EXPECT_FALSE(pWindow->IsVisible());
}

TEST_F(MainWindow, ClosingTheMainWindowClosesTheRunnersAndPopUps) {
    shell.Configure(UIConfigWith(SixKinds()));
    Main().ShowWindow();
    // The three runners are shared objects of the whole process, not parts of the controller, so
    // closing the main window has to reach them explicitly.
    QimWindowRunner* runners[] = {QimWindowController::sharedInstance(),
                                  QimWindowController2::sharedInstance(),
                                  QimWindowController3::sharedInstance()};
    auto openAll = [&] {
        for (QimWindowRunner* p : runners)
            p->RunFeModal(tk::MakeRef<tk::CView>().get());
        platform::CValue request = platform::CValue::Dictionary();
        // This address leads to the third pop-up window, which is the one checked below.
        request.Set("OpenUrl", platform::CValue::Text("http://h/MobInfo/html/cjzx.html"));
        Main().PopDetailWebView(request);
        for (QimWindowRunner* p : runners)
            ASSERT_TRUE(p->myWindow()->IsVisible());
        ASSERT_TRUE(Main().webWindow3()->IsVisible());
    };
    openAll();
    Main().CloseOtherWindow();
    for (QimWindowRunner* p : runners)
        EXPECT_FALSE(p->myWindow()->IsVisible());
    EXPECT_FALSE(Main().webWindow3()->IsVisible());

    // The close button's way: asked, then closed.
    openAll();
    // PerformClose takes the path of the close button, so the other windows must be closed from
    // the window's own closing, without a direct call to CloseOtherWindow.
    Main().mainWindow()->PerformClose();
    EXPECT_FALSE(Main().mainWindow()->IsVisible());
    for (QimWindowRunner* p : runners)
        EXPECT_FALSE(p->myWindow()->IsVisible());
    EXPECT_FALSE(Main().webWindow3()->IsVisible());
}

TEST_F(MainWindow, SchemeChangeRecoloursColumnPagesAndBars) {
    shell.Configure(UIConfigWith(SixKinds()));
    Main().ShowWindow();
    // This makes a second page, so the scheme change has two pages to tell and four tabs without
    // one to pass over.
    ClickTab(2);
    PageLog().clear();
    // The colour is copied by value before the change, since the pointer leads into the hub's
    // table, which the change rewrites.
    const tk::CColor backBefore =
        *QimCore::sharedInstanceios(nullptr)->GetColorInfo()->SCGrid_BackColor();
    // The order counts: the skin's scheme first, then the hub's colour table, then the window. The
    // column takes its colours from the skin and the bars take the grid colour from the hub, so
    // both must be new before the window is told.
    QimUtil::SetSkinScheme(kWhiteScheme);
    QimCore::sharedInstanceios(nullptr)->ChangeScheme(static_cast<int32_t>(kWhiteScheme));
    Main().OnChangeScheme();
    const QimColorSet& colors = QimColorSet::sharedInstance();
    EXPECT_EQ(Main().tabbar()->BackgroundColor(), colors.GetColor("TOPBAR", "BackColor"));
    // The two schemes must really differ here, or the check before it would pass with the old
    // colour still in place.
    EXPECT_NE(colors.GetColor("TOPBAR", "BackColor"),
              colors.GetColor("TOPBAR", "BackColor", kBlackScheme));
    // Pages made so far, in tab order; never-shown tabs have none to tell.
    EXPECT_EQ(PageLog(), (Lines{"changeScheme HQCOMBO", "changeScheme ZXCOMBO"}));

    // The bars draw the new scheme's grid background.
    tk::CDrawRecorder rec;
    // The block is called directly instead of painting the window, so the recorder holds the calls
    // of this one bar and nothing else.
    Main().mainWindow()->bottomBarDrawingBlock(rec, true, tk::CRect(0, 0, 100, 30), kWfEdgeBottom,
                                               nullptr);
    const tk::CColor back =
        *QimCore::sharedInstanceios(nullptr)->GetColorInfo()->SCGrid_BackColor();
    auto gradient =
        std::find_if(rec.Calls().begin(), rec.Calls().end(),
                     [](const tk::CDrawCall& d) { return d.op == "DrawLinearGradient"; });
    ASSERT_NE(gradient, rec.Calls().end());
    // The call lists the four end point coordinates, one further value, and then each stop as a
    // position and four colour parts. The first stop's position is at 5 and its colour at 6 to 9,
    // which needs at least ten values.
    ASSERT_GE(gradient->args.size(), 10u);
    EXPECT_EQ(
        tk::CColor::Rgb(gradient->args[6], gradient->args[7], gradient->args[8], gradient->args[9]),
        back);
    EXPECT_NE(back, backBefore);

    // Scheme and hub are shared by all cases of the binary, so the black scheme is put back for
    // those that follow.
    QimUtil::SetSkinScheme(kBlackScheme);
    QimCore::sharedInstanceios(nullptr)->ChangeScheme(static_cast<int32_t>(kBlackScheme));
}

TEST_F(MainWindow, BarsDrawTheGridBackgroundAndATenthPointLine) {
    shell.Configure(UIConfigWith(SixKinds()));
    WfAppStoreWindow* pFrame = dynamic_cast<WfAppStoreWindow*>(Main().window());
    ASSERT_NE(pFrame, nullptr);
    const tk::CColor back =
        *QimCore::sharedInstanceios(nullptr)->GetColorInfo()->SCGrid_BackColor();
    // As main window the bar runs from the grid colour to the same colour, a plain area. Otherwise
    // it runs between two greys and does not depend on the scheme.
    struct Case {
        const char* pszName;
        bool bMain;
        tk::CColor from, to, line;
    } cases[] = {
        {"main", true, back, back, tk::CColor::White(1.0 / 3.0)},
        {"not main", false, tk::CColor::White(0.851), tk::CColor::White(0.929),
         tk::CColor::White(0.6)},
    };
    const tk::CRect rect(0, 0, 1440, 30);
    for (const Case& c : cases) {
        // Both bars must draw alike, so each state is run through both blocks with the same
        // arguments, including the edge.
        for (const WfBarDrawingBlock* pBlock :
             {&pFrame->titleBarDrawingBlock, &pFrame->bottomBarDrawingBlock}) {
            SCOPED_TRACE(c.pszName);
            tk::CDrawRecorder rec;
            (*pBlock)(rec, c.bMain, rect, kWfEdgeTop, nullptr);
            const std::vector<tk::CDrawCall>& calls = rec.Calls();
            auto gradient = std::find_if(calls.begin(), calls.end(), [](const tk::CDrawCall& d) {
                return d.op == "DrawLinearGradient";
            });
            ASSERT_NE(gradient, calls.end());
            // Angle 90 over the rectangle: from its bottom middle to its top.
            const std::vector<double> expect = {
                720, 0,        720,      30,       gradient->args[4],
                0,   c.from.r, c.from.g, c.from.b, c.from.a,
                1,   c.to.r,   c.to.g,   c.to.b,   c.to.a};
            ASSERT_EQ(gradient->args.size(), expect.size());
            for (size_t i = 0; i < expect.size(); ++i)
                EXPECT_NEAR(gradient->args[i], expect[i], 1e-9) << i;
            const std::vector<std::string> fills = rec.StringsOf("FillRect");
            ASSERT_EQ(fills.size(), 1u);
            EXPECT_EQ(fills[0], "FillRect(0,0.1,1440,0.1)");
            const std::vector<std::string> colours = rec.StringsOf("SetFillColor");
            ASSERT_FALSE(colours.empty());
            // A call is built only to be turned into text, so that the expected colour gets the
            // recorder's own number format.
            tk::CDrawCall line{"SetFillColor", {c.line.r, c.line.g, c.line.b, c.line.a}, ""};
            // The last colour set before the end is the line's, so the line is drawn over the
            // background and not under it.
            EXPECT_EQ(colours.back(), line.ToString());
        }
    }
    // A clipping path clips first.
    tk::CDrawRecorder rec;
    // The arguments are those of the main case above except for the last, which was null there.
    WfClippingPath clip{rect, 4};
    pFrame->titleBarDrawingBlock(rec, true, rect, kWfEdgeTop, &clip);
    ASSERT_FALSE(rec.StringsOf("Clip").empty());
}

// Counts the appearance changes it is told of.
class DarkCountingController : public QimAppMainWindowController {
public:
    void ProcessDarkMode() override {
        ++nDark;
        // The base method still runs, so the window reacts to the change as usual while it is
        // counted.
        QimAppMainWindowController::ProcessDarkMode();
    }
    int nDark = 0;
};

TEST_F(MainWindow, AppearanceChangesReachTheWindow) {
    shell.Configure(UIConfigWith(SixKinds()));
    auto pOwn = std::make_unique<DarkCountingController>();
    // The pointer is taken before the move, which leaves pOwn empty. From then on the shell owns
    // the controller and keeps the pointer valid.
    DarkCountingController* pController = pOwn.get();
    shell.SetAppMainWindowController(std::move(pOwn));
    EXPECT_EQ(pController->appDelegate(), &shell);
    pController->ShowWindow();
    EXPECT_EQ(pController->tabbar()->items().size(), 6u);
    // Every toggle is a real change, so two of them give a count of 2. The second also restores
    // the appearance of the process for the cases that follow.
    tk::SetDarkAppearance(!tk::IsDarkAppearance());
    tk::SetDarkAppearance(!tk::IsDarkAppearance());
    EXPECT_EQ(pController->nDark, 2);
}

TEST_F(MainWindow, TheShellShowsItsMainWindowOnce) {
    shell.Configure(UIConfigWith(SixKinds()));
    shell.ShowMainWindow();
    tk::CWindow* pWindow = shell.GetMainWindow();
    ASSERT_NE(dynamic_cast<WfAppStoreWindow*>(pWindow), nullptr);
    EXPECT_TRUE(pWindow->IsVisible());
    EXPECT_TRUE(pWindow->IsKeyWindow());
    EXPECT_EQ(Main().appDelegate(), &shell);
    shell.ShowMainWindow();
    // The second call finds the window made by the first. Together with the single line in the log
    // this shows that neither window nor page was built again.
    EXPECT_EQ(shell.GetMainWindow(), pWindow);
    EXPECT_EQ(PageLog(), Lines{"make HQCOMBO"});
}

}  // namespace
