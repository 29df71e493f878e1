// The tab page on the headless backend: tabs built once on the first
// appearance, pages made on their first selection and kept, only the
// selected page inside; the bar at the bottom and the credit strip by run
// tag; the jump by zone into a nested tab page and past a "TAB" child that
// is a split page; the sell tab chosen by "NOTIFY_ZJGF_ZQDM_CHANGE"; the
// messages and security changes on the way down; the combined chart set-up.
#include "ui/pages/QimTabViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/ui/pages/PagesFixture.h"
#include "ui/config/ColourInfo.h"
#include "ui/quote/hub/QimCore.h"
#include "ui/shell/sdk/QimPageMessage.h"

namespace {

using platform::CValue;
using tk::CRect;

// The bar is 22 high and stops 10 short of the right edge, so with no strip it is 590 wide and the
// page below it is 400 - 22 = 378 high.
constexpr double kTabW = 600, kTabH = 400;

// The run tag's fields are separated by commas: "bottom" or nothing for the bar's place, 1 for a
// credit strip, the strip's height in steps of 25, and the kind of strip. A leading comma, as in
// ",1,2,RZFZ", leaves the bar at the top.
std::string TabItem(const std::string& runTag, const std::string& children) {
    return "<Item ID=\"T\" Template=\"Tab\" RunTag=\"" + runTag + "\">" + children + "</Item>";
}

// The extra text is placed inside the tag as it stands, so it must be whole attributes with their
// quotes, such as RunTag or Zones.
std::string Page(const char* pszID, const std::string& title, const std::string& extra = "") {
    return std::string("<Item ID=\"") + pszID + "\" Template=\"Custom\" Title=\"" + title + "\" " +
           extra + "/>";
}

// The first two pages take a security and the third does not, so one set of tabs shows both what a
// stock page receives and what a plain page is spared.
const std::string kThree = Page("TSTOCK", "甲") + Page("TSTOCK", "乙") + Page("TPLAIN", "丙");

class TabTest : public PagesTest {
protected:
    // The pointer is borrowed from the member page and goes stale when the next call replaces it.
    QimTabViewController* ShowTab(const std::string& runTag, const std::string& children) {
        Configure(TabItem(runTag, children));
        page = Show("T", CRect(0, 0, kTabW, kTabH));
        return dynamic_cast<QimTabViewController*>(page.get());
    }
    // Clicks the bar's segment.
    void ClickTab(QimTabViewController* tab, int nIndex) {
        // The bar must exist, so the tab page has to have appeared with at least one child. The
        // click lands in the middle of the segment: tab 1 is hit at 1.5 segment widths, and 11 is
        // half the bar's height of 22.
        IndicatorTabBar* bar = tab->m_segment();
        const double x = (nIndex + 0.5) * bar->segmentWidth;
        const tk::CPoint pt = bar->ConvertPointToView({x, 11}, nullptr);
        window.Host().MouseDown(pt);
        window.Host().MouseUp(pt);
    }
    // Measures from the top edge of the member page. Tests that build their page with Make leave
    // that member unset and cannot use this.
    CRect Placed(QimMacBaseViewController* p) { return FromTop(p->View(), page->View()); }

    tk::TRef<QimMacBaseViewController> page;
};

TEST_F(TabTest, TabsAreBuiltOnceAndPagesMadeOnTheirFirstSelection) {
    QimTabViewController* tab = ShowTab("", kThree);
    ASSERT_NE(tab, nullptr);
    IndicatorTabBar* bar = tab->m_segment();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(*bar->sectionTitles(), (std::vector<std::string>{"甲", "乙", "丙"}));
    EXPECT_EQ(tab->m_tabbarHeight(), 22u);
    // There is an entry for each tab from the start, but it stays null until the tab is first
    // selected, so code that walks the array has to expect nulls.
    ASSERT_EQ(tab->m_VCArr().size(), 3u);
    EXPECT_TRUE(tab->m_VCArr()[0] && !tab->m_VCArr()[1] && !tab->m_VCArr()[2]);
    EXPECT_EQ(LogOf("甲"), (std::vector<std::string>{"甲 make", "甲 appear"}));
    EXPECT_EQ(tab->m_curVC()->vcdelegate, tab);  // made on the first appearance
    EXPECT_EQ(Placed(tab->m_curVC()), CRect(0, 22, kTabW, kTabH - 22));
    EXPECT_EQ(FromTop(bar, tab->View()), CRect(0, 0, kTabW - 10, 22));
    // The bar's settings.
    const std::shared_ptr<ColourInfo> colours =
        QimCore::sharedInstanceios(shell.get())->GetColorInfo();
    // The expected mode is worked out from the colour settings instead of being fixed: an
    // underline alpha of 1 gives mode 1, and other values give mode 2.
    EXPECT_EQ(bar->indicatorShowMode, colours->GGBAR_UnderlineColor_Alpha() == 1 ? 1 : 2);
    EXPECT_EQ(bar->m_fmaxwidth, 120);
    EXPECT_EQ(bar->selectionIndicatorMode, 0);
    EXPECT_EQ(bar->selectionIndicatorHeight, 2);
    EXPECT_EQ(bar->segmentEdgeInset.left, 6);

    ClickTab(tab, 1);
    QimMacBaseViewController* second = tab->m_VCArr()[1];
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(tab->m_curVC(), second);
    // The page made on the first appearance has the tab page as its delegate. A page made by a
    // later selection takes the tab page's own delegate instead, which is null here because none
    // was set.
    EXPECT_EQ(second->vcdelegate, nullptr);  // the tab page's own parent
    EXPECT_EQ(tab->m_VCArr()[0]->View()->Superview(), nullptr);
    EXPECT_EQ(second->View()->Superview(), tab->View());
    // Going back and forth must find the same object again. The equal pointer and the single
    // "make" entry together show that the page was kept and not made anew.
    ClickTab(tab, 0);
    ClickTab(tab, 1);
    EXPECT_EQ(tab->m_VCArr()[1].get(), second);
    EXPECT_EQ(LogOf("乙").front(), "乙 make");
    EXPECT_EQ(std::count(PageLog().begin(), PageLog().end(), "乙 make"), 1);
    // Appearing again builds nothing more.
    tab->View()->RemoveFromSuperview();
    // Adding the view again is a second appearance. If the tabs were built again, the array would
    // hold more than three entries.
    window->ContentView()->AddSubview(tab->View());
    EXPECT_EQ(tab->m_VCArr().size(), 3u);
    // Selecting the shown tab again refreshes its page.
    PageLog().clear();
    tab->SelectIndex(1);
    EXPECT_EQ(PageLog(), std::vector<std::string>{"乙 refresh"});
    // With three tabs the valid indexes are 0 to 2. An index outside them is ignored and the
    // current page stays.
    tab->SelectIndex(7);
    tab->SelectIndex(-1);
    EXPECT_EQ(tab->m_curVC(), second);
}

TEST_F(TabTest, BarAtTheBottomAndTheCreditStripByRunTag) {
    struct Case {
        const char* pszRunTag;
        bool bStrip;
        double fStrip;
        CRect bar, child;
        std::vector<std::string> query;  // what the strip's page was made with
    };
    // The strip's height is the third field times 25: 2 gives 50 and 3 gives 75. A 0 or a negative
    // number counts as 1 and gives 25, while a missing field gives a strip of height 0 whose page
    // is still made. With the bar at the top, the page starts at the strip plus 22, so 50 + 22 =
    // 72 with 400 - 72 = 328 left. The fourth field picks the run tag for the strip's page, which
    // is empty when no kind is named.
    const Case cases[] = {
        {"bottom",
         false,
         0,
         CRect(0, kTabH - 22, kTabW - 10, 22),
         CRect(0, 0, kTabW, kTabH - 22),
         {}},
        {",1,2,RZFZ",
         true,
         50,
         CRect(0, 50, kTabW - 10, 22),
         CRect(0, 72, kTabW, kTabH - 72),
         {"query runTag 2,233,1"}},
        {",1,3,FZGL",
         true,
         75,
         CRect(0, 75, kTabW - 10, 22),
         CRect(0, 97, kTabW, kTabH - 97),
         {"query runTag 2,235,1"}},
        {",1,0",
         true,
         25,
         CRect(0, 25, kTabW - 10, 22),
         CRect(0, 47, kTabW, kTabH - 47),
         {"query runTag "}},
        {",1,-4,RQFZ",
         true,
         25,
         CRect(0, 25, kTabW - 10, 22),
         CRect(0, 47, kTabW, kTabH - 47),
         {"query runTag 2,234,1"}},
        {",1",
         true,
         0,
         CRect(0, 0, kTabW - 10, 22),
         CRect(0, 22, kTabW, kTabH - 22),
         {"query runTag "}},
        {",256,2", false, 0, CRect(0, 0, kTabW - 10, 22), CRect(0, 22, kTabW, kTabH - 22), {}},
        // At the bottom with a strip: the page lies under the strip.
        {"bottom,1,2",
         true,
         50,
         CRect(0, kTabH - 22, kTabW - 10, 22),
         CRect(0, 0, kTabW, kTabH - 22),
         {"query runTag "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszRunTag);
        // The log is shared by all cases, so the entries of the case before have to go before the
        // next page is built.
        PageLog().clear();
        QimTabViewController* tab = ShowTab(c.pszRunTag, kThree);
        EXPECT_EQ(tab->m_bviewkzflag, c.bStrip);
        EXPECT_EQ(tab->m_kzviewheight(), c.fStrip);
        EXPECT_EQ(FromTop(tab->m_segment(), tab->View()), c.bar);
        EXPECT_EQ(Placed(tab->m_curVC()), c.child);
        std::vector<std::string> query;
        // Building the tabs also logs entries such as "make" and "appear". Only those that begin
        // with "query" tell what the strip's page was made with.
        for (const std::string& s : PageLog()) {
            if (s.rfind("query", 0) == 0) query.push_back(s);
        }
        EXPECT_EQ(query, c.query);
        if (c.bStrip) {
            ASSERT_NE(tab->m_kzvc(), nullptr);
            EXPECT_EQ(Placed(tab->m_kzvc()), CRect(0, 0, kTabW, c.fStrip));
            // The strip's page is no tab and has no entry in m_VCArr, yet its delegate is the tab
            // page.
            EXPECT_EQ(tab->m_kzvc()->vcdelegate, tab);
        }
        page->View()->RemoveFromSuperview();
    }
}

TEST_F(TabTest, AnItemWithoutChildrenShowsNoBar) {
    QimTabViewController* tab = ShowTab("", "");
    // The page counts as loaded although it has no bar, so the flag does not promise that
    // m_segment is there.
    EXPECT_TRUE(tab->m_bloadflag);
    EXPECT_EQ(tab->m_segment(), nullptr);
    EXPECT_EQ(tab->GetFirstTabView(), nullptr);
}

TEST_F(TabTest, TheStripPageHearsSchemesButNoMessages) {
    QimTabViewController* tab = ShowTab(",1,1,FZGL", kThree);
    // Drops what building the page logged, so that the lists below hold only what the four calls
    // caused.
    PageLog().clear();
    tab->OnPushVC(Message("GGVIEW", Stock("600000", "1")));
    tab->OnPushVC(Message("RESET_HEIGHT"));
    // The lambda is called on the spot and yields a list with one security, the form
    // InitWithGGInfos takes.
    tab->InitWithGGInfos([] {
        CValue list = CValue::Array();
        list.Append(Stock("000001", "0"));
        return list;
    }());
    tab->changeScheme();
    // The strip's page has no title, so its entries are found under the empty text and begin with
    // a space.
    EXPECT_EQ(LogOf(""), std::vector<std::string>{" scheme"});
    EXPECT_EQ(LogOf("甲"), (std::vector<std::string>{"甲 init 600000/1/-",
                                                     "甲 push RESET_HEIGHT MSG_DIRECTION_DELIVER",
                                                     "甲 init 000001/0/-", "甲 scheme"}));
}

TEST_F(TabTest, AHiddenPageGetsTheMessageTheShownOneTheSecurity) {
    // Selecting 乙 and going back leaves it made but hidden, while 丙 was never selected and so does
    // not exist yet.
    QimTabViewController* tab = ShowTab("", kThree);
    ClickTab(tab, 1);
    ClickTab(tab, 0);
    PageLog().clear();
    tab->OnPushVC(Message("GGVIEW", Stock("600000", "1")));
    // The shown stock page gets the security itself by init, and the hidden one gets the message
    // marked for delivery downwards. 丙 has no entry because a message does not cause a page to be
    // made.
    EXPECT_EQ(PageLog(), (std::vector<std::string>{"甲 init 600000/1/-",
                                                   "乙 push GGVIEW MSG_DIRECTION_DELIVER"}));
    EXPECT_EQ(tab->curcode, "600000");
    // Without PARAM0 every page gets the message.
    PageLog().clear();
    tab->OnPushVC(Message("GGVIEW"));
    EXPECT_EQ(PageLog(), (std::vector<std::string>{"甲 push GGVIEW MSG_DIRECTION_DELIVER",
                                                   "乙 push GGVIEW MSG_DIRECTION_DELIVER"}));
    // InitWithGGInfos: only the shown stock page.
    PageLog().clear();
    CValue list = CValue::Array();
    list.Append(Stock("000002", "0"));
    tab->InitWithGGInfos(list);
    EXPECT_EQ(PageLog(), std::vector<std::string>{"甲 init 000002/0/-"});
    EXPECT_EQ(tab->cursetcode, 0u);
    // "ResizeWeb" and "ZSFXT_ZOOM" go straight to the parent.
    tk::TRef<TestPage> parent =
        tk::MakeRef<TestPage>(QimPageInit{shell.get(), Stock("", ""), {}, {}});
    // A parent that logs shows where the two messages go. The entries end in "-" and not in the
    // delivery mark, and as the whole log is compared, the tabs' own pages are shown to get
    // nothing.
    tab->setVcdelegate(parent);
    PageLog().clear();
    tab->OnPushVC(Message("ZSFXT_ZOOM"));
    tab->OnPushVC(Message("ResizeWeb"));
    EXPECT_EQ(PageLog(), (std::vector<std::string>{" push ZSFXT_ZOOM -", " push ResizeWeb -"}));
}

TEST_F(TabTest, TabSwitchGivesTheStockPageTheCurrentSecurity) {
    QimTabViewController* tab = ShowTab("", kThree);
    struct Case {
        const char* pszSetcode;
        const char* pszEntry;
    };
    // The tab switch adds a third value to the init, which is 0 for set code 1 and 1 for set code
    // 2. InitWithGGInfos leaves it out, which the log shows as "-".
    const Case cases[] = {{"1", "乙 init 600000/1/0"}, {"2", "乙 init 600000/2/1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszSetcode);
        CValue list = CValue::Array();
        list.Append(Stock("600000", c.pszSetcode));
        tab->InitWithGGInfos(list);
        // In the second case 乙 is still shown from the first. Without going to tab 0 the next
        // click would only refresh it and no init would follow.
        ClickTab(tab, 0);
        PageLog().clear();
        ClickTab(tab, 1);
        // In the first case this click also makes the page, so "make" and "appear" come before the
        // init; the last entry is the one that counts in both cases.
        EXPECT_EQ(LogOf("乙").back(), c.pszEntry);
    }
    // A plain page gets nothing.
    PageLog().clear();
    ClickTab(tab, 2);
    EXPECT_EQ(LogOf("丙"), (std::vector<std::string>{"丙 make", "丙 appear"}));
}

TEST_F(TabTest, CombinedChartPagesAreSetUpFromTheirRunTags) {
    QimTabViewController* tab =
        ShowTab("", Page("FSFX", "图", "RunTag=\"2,600000,3\"") +
                        Page("FSFX", "线", "RunTag=\"1,000001\"") + Page("FSFX", "空"));
    // The run tag holds the set code, the code and the title mode, while the log writes the code
    // first: "2,600000,3" becomes init 600000/2/0. The third field turns the title flag on and
    // sets the mode. This page came with the first appearance and not with a tab switch, so there
    // is no second init.
    EXPECT_EQ(LogOf("图"),
              (std::vector<std::string>{"图 make", "图 appear", "图 HideFtflag 1", "图 titleflag 1",
                                        "图 SetTitleMode 3", "图 init 600000/2/0"}));
    EXPECT_TRUE(tab->m_VCArr()[0]->m_bselfzqdmflag);
    ClickTab(tab, 1);
    // Set up from its run tag, then given the tab page's security.
    EXPECT_EQ(LogOf("线"),
              (std::vector<std::string>{"线 make", "线 appear", "线 HideFtflag 1", "线 titleflag 0",
                                        "线 init 000001/1/0", "线 init /0/0"}));
    // Without a run tag: nothing but the tab switch's security.
    ClickTab(tab, 2);
    EXPECT_EQ(LogOf("空").size(), 3u);  // make, appear, the tab switch's init
    EXPECT_FALSE(tab->m_VCArr()[2]->m_bselfzqdmflag);
}

const std::string kNested =
    "<Item ID=\"TAB\" Template=\"ViewLayout\" Title=\"分栏\">" + Page("TPLAIN", "s1") +
    Page("TPLAIN", "s2") + "</Item>" + "<Item ID=\"TAB\" Template=\"Tab\" Title=\"内\">" +
    Page("TPLAIN", "n0", "Zones=\"zone_a\"") + Page("TPLAIN", "n1", "Zones=\"zone_b,zone_x\"") +
    "</Item>" + Page("TPLAIN", "c", "Zones=\"zone_c\"") + Page("F10", "F10");

TEST_F(TabTest, JumpByZoneSearchesNestedTabPagesOnly) {
    QimTabViewController* tab = ShowTab("", kNested);
    // Show the nested tab page once, so that it has its bar.
    ClickTab(tab, 1);
    // The first child has the ID "TAB" as well, so the ID does not tell what was made; the cast
    // does.
    auto* nested = dynamic_cast<QimTabViewController*>(tab->m_VCArr()[1].get());
    ASSERT_NE(nested, nullptr);
    ASSERT_NE(nested->m_segment(), nullptr);
    struct Case {
        const char* pszZone;
        bool bFound;
        int64_t nOuter, nNested;
    };
    // The cases build on each other. A search that fails must leave the selection alone, so the
    // last two expect the 2 and 0 that "zone_c" left behind. For "zone_b" both bars move: the
    // outer one to the nested page at 1 and the inner one to n1 at 1.
    const Case cases[] = {
        {"zone_b", true, 1, 1},   {"zone_a", true, 1, 0},
        {"zone_c", true, 2, 0},   {"zone_x", false, 2, 0},  // only the first zone counts
        {"nowhere", false, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszZone);
        EXPECT_EQ(tab->SwithSubViewWithZoneID(c.pszZone, tab), c.bFound);
        EXPECT_EQ(tab->m_segment()->selectedIndex(), c.nOuter);
        EXPECT_EQ(nested->m_segment()->selectedIndex(), c.nNested);
    }
    // The "TAB" child made a split page: searched past, not asked.
    EXPECT_NE(tab->m_VCArr()[0], nullptr);
    tab->SWitchGg_F10();
    EXPECT_EQ(tab->m_segment()->selectedIndex(), 3);
}

TEST_F(TabTest, PickedPositionSelectsTheMatchingSellTab) {
    // The four candidates differ in the first field of their run tag (1, 32 or 35) and in the last
    // (0 or 1). The final tab has only one field and is not chosen by any case.
    QimTabViewController* tab =
        ShowTab("", Page("TPLAIN", "概览") + Page("ComboJY_Sell2", "普卖", "RunTag=\"1,x,0\"") +
                        Page("ComboJY_Sell2", "沪卖", "RunTag=\"32,x,0\"") +
                        Page("ComboJY_Sell3", "深卖", "RunTag=\"35,x,1\"") +
                        Page("ComboJY_Sell3", "信卖", "RunTag=\"1,x,1\"") +
                        Page("ComboJY_Sell3", "短", "RunTag=\"1\""));
    std::vector<std::string> reposted;
    // The lambda refers to a local vector, so the observer must be removed at the end of the test.
    tk::CNotificationCenter::Default().AddObserver(
        this, QimTabViewController::kTabChangeZqdm, nullptr,
        [&](const tk::CNotification& n) { reposted.push_back(n.data.Get("ZQCODE").AsText()); });
    struct Case {
        int nHost, nHgt, nSgt;
        int64_t nTab;
        bool bReposted;
    };
    // Host type 0 leads to the tabs ending in 0 and host type 1 to those ending in 1. Within
    // these, nHgt picks the tab with 32, nSgt the one with 35, and neither the one with 1. The
    // order matters: the fifth case repeats the first when the page already exists, and the sixth
    // expects tab 3 to stay from the fifth.
    const Case cases[] = {
        {1, 0, 1, 3, true},  {1, 0, 0, 4, true},  {0, 1, 0, 2, true},
        {0, 0, 0, 1, true},  {1, 0, 1, 3, false},  // made before: not posted again
        {2, 0, 0, 3, false},                       // no tab for host type 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nTab);
        CValue info = Stock("600000", "1");
        info.Set("hosttype", CValue::Integer(c.nHost));
        // One flag goes in as text and the other as an integer, and both have to be understood:
        // "1" here leads to tab 2, and the integer 1 below leads to tab 3.
        info.Set("HGTFLAG", CValue::Text(std::to_string(c.nHgt)));
        info.Set("SGTFLAG", CValue::Integer(c.nSgt));
        reposted.clear();
        tk::CNotificationCenter::Default().Post(QimTabViewController::kChangeZqdm, nullptr, info);
        EXPECT_EQ(tab->m_segment()->selectedIndex(), c.nTab);
        EXPECT_EQ(reposted.size(), c.bReposted ? 1u : 0u);
    }
    // Fully transparent: nothing happens.
    tab->View()->SetAlphaValue(0);
    CValue info = Stock("600000", "1");
    // Host type 0 led to tabs 1 and 2 above, so a selection still at 3 shows that the notification
    // was ignored.
    info.Set("hosttype", CValue::Integer(0));
    tk::CNotificationCenter::Default().Post(QimTabViewController::kChangeZqdm, nullptr, info);
    EXPECT_EQ(tab->m_segment()->selectedIndex(), 3);
    tk::CNotificationCenter::Default().RemoveObserver(this);
}

TEST_F(TabTest, FirstTabViewAndQueryPagesOfTheTradingForms) {
    Configure(TabItem("", Page("ComboJY_Query", "查") + Page("TPLAIN", "其")));
    tk::TRef<QimMacBaseViewController> made = Make("T");
    auto* tab = dynamic_cast<QimTabViewController*>(made.get());
    EXPECT_EQ(tab->GetFirstTabView(), nullptr);  // no entries before the first appearance
    window->ContentView()->AddSubview(tab->View());
    auto* query = dynamic_cast<TestQueryPage*>(tab->m_VCArr()[0].get());
    ASSERT_NE(query, nullptr);
    // The answer is the view inside the query page and not the page itself.
    EXPECT_EQ(tab->GetFirstTabView(), query->m_pQuery.get());
    EXPECT_TRUE(tab->IsSameTradeQueryView(query));
    tk::TRef<TestPage> other =
        tk::MakeRef<TestPage>(QimPageInit{shell.get(), Stock("", ""), {}, {}});
    EXPECT_FALSE(tab->IsSameTradeQueryView(other));
}

TEST_F(TabTest, FundFlowTabChosenOnceByTheChangeFlag) {
    Configure(
        "<Item ID=\"ZXZJLL\" Title=\"资金\">"
        "<Item ID=\"a\" Type=\"HQMG\" Zones=\"bk_today\"/>"
        "<Item ID=\"b\" Type=\"ZXG\" Zones=\"bk_history\"/>"
        "<Item ID=\"c\" Type=\"HQMG\" Zones=\"bk_history\"/></Item>" +
        TabItem("", kThree));
    tk::TRef<QimMacBaseViewController> made = Make("T");
    // The flag has to be set before the page enters the window, because the tab is chosen on the
    // first appearance.
    made->setM_bchangeggflag(true);
    window->ContentView()->AddSubview(made->View());
    auto* tab = dynamic_cast<QimTabViewController*>(made.get());
    // Entry a shares only the type with entry c, and b only the zone. The expected tab 2 is c's
    // position among all three entries; counted among the HQMG entries alone it would be 1.
    EXPECT_EQ(tab->m_segment()->selectedIndex(), 2);
    EXPECT_EQ(tab->m_curVC(), tab->m_VCArr()[2].get());
    // The flag is cleared once it has been used, so a later appearance does not move the selection
    // again.
    EXPECT_FALSE(tab->m_bchangeggflag);
}

TEST_F(TabTest, RankingStyleClearsTheBarsColours) {
    Configure(TabItem("", kThree));
    tk::TRef<QimMacBaseViewController> made = Make("T");
    // The bar is made and coloured on the first appearance, so the ranking flag must be set before
    // the view is added.
    made->setM_bzhsortflag(true);
    window->ContentView()->AddSubview(made->View());
    IndicatorTabBar* bar = dynamic_cast<QimTabViewController&>(*made).m_segment();
    EXPECT_EQ(bar->backgroundColor(), tk::CColor::Clear());
    EXPECT_EQ(bar->selectionIndicatorColor, tk::CColor::Clear());
    EXPECT_EQ(*bar->underLineColor(), tk::CColor::Clear());
    // The black skin's ranking titles.
    EXPECT_EQ(bar->textColor, tk::CColor::Rgb(192 / 255.0, 192 / 255.0, 0, 1));
    // The pages made take the page's flags.
    EXPECT_TRUE(dynamic_cast<QimTabViewController&>(*made).m_VCArr()[0]->m_bzhsortflag);
}

}  // namespace
