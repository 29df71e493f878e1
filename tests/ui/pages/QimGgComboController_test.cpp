// The single-stock page on the headless backend: its four parts made from
// the frame items, the variant of "GGCOMBO_DWKP", the messages it hands on,
// the zoom re-placement and the security switch.
#include "ui/pages/QimGgComboController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/ui/pages/ComboFixture.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/util/skin/QimSizeSet.h"

namespace {

using platform::CValue;
using tk::CRect;

// The page items: the page, the left tabs (the recently viewed list
// second), the bottom tabs, and optionally the right and middle tabs.
std::string Items(bool bBottom, bool bRight, bool bMiddle, const char* pszHistory = "bk_history") {
    // The second left tab carries pszHistory as its zone, which the history test varies. Each flag
    // adds a whole tab page, and the combination decides which parts the page makes.
    std::string s =
        "<Item ID=\"GGCOMBO\" Title=\"个股\" Template=\"Custom\"/>"
        "<Item ID=\"GGCOMBO_DWKP\" Title=\"个股2\" Template=\"Custom\"/>"
        "<Item ID=\"ZXZJLL\" Title=\"left\" Template=\"Tab\">"
        "<Item ID=\"TPLAIN\" Title=\"L0\" Template=\"Custom\"/>"
        "<Item ID=\"TPLAIN\" Title=\"L1\" Type=\"HQMG\" Zones=\"" +
        std::string(pszHistory) + "\"/></Item>";
    if (bBottom)
        s += "<Item ID=\"GGINFO\" Title=\"bottom\" Template=\"Tab\">"
             "<Item ID=\"TPLAIN\" Title=\"B0\" Template=\"Custom\"/></Item>";
    if (bRight)
        s += "<Item ID=\"GGINFO4\" Title=\"right\" Template=\"Tab\">"
             "<Item ID=\"TPLAIN\" Title=\"R0\" Template=\"Custom\"/></Item>";
    if (bMiddle)
        s += "<Item ID=\"GGINFO3\" Title=\"middle\" Template=\"Tab\">"
             "<Item ID=\"TPLAIN\" Title=\"M0\" Template=\"Custom\"/></Item>";
    return s;
}

class GgComboTest : public ComboTest {
protected:
    QimGgComboController* ShowStock(const std::string& id = "GGCOMBO") {
        // The member holds the reference, so a pointer from an earlier call must not be used after
        // the next one.
        page = ShowAt(id, CRect(0, 0, 1200, 800));
        return dynamic_cast<QimGgComboController*>(page.get());
    }
    static double Bottom() {
        const double c = QimSizeSet::sharedInstance().GetSize("TradeComponent", "ConfirmHeight");
        // A height of 0 selects the rule's floor, which is 200 with c = 20.
        return QimGgComboController::BottomHeight(0, c);
    }
    // A null flag leaves its key out of the message, which differs from an empty text.
    static CValue Zoom(const char* f1, const char* f2) {
        CValue m = CValue::Dictionary();
        m.Set("MSGTYPE", CValue::Text("ZSFXT_ZOOM"));
        if (f1 != nullptr) m.Set("FLAG", CValue::Text(f1));
        if (f2 != nullptr) m.Set("FLAG2", CValue::Text(f2));
        return m;
    }
    tk::TRef<QimMacBaseViewController> page;
};

}  // namespace

TEST(GgComboHeights, BottomTabHeight) {
    struct Row {
        double H, c, h;
    };
    // The tabs get a third of what is left after 230, but no less than 200, all with c = 20: 900
    // gives 670 / 3 = 223.3, 700 gives 156.7 and so 200, 2000 gives 590.
    for (const Row& r : {Row{900, 20, (900 - 230) / 3.0}, Row{700, 20, 200}, Row{2000, 20, 590},
                         Row{0, 20, 200}}) {
        EXPECT_DOUBLE_EQ(r.h, QimGgComboController::BottomHeight(r.H, r.c)) << r.H;
    }
}

// A page 1200 wide splits into 350 for the left tabs, 500 for the chart and 350 for the
// information page. The bottom tabs start at the chart's left edge and run on under the
// information page, so they are 500 + 350 = 850 wide.
TEST_F(GgComboTest, FourPartsInTheirPlaces) {
    Configure(Items(true, false, false));
    QimGgComboController* p = ShowStock();
    ASSERT_NE(p, nullptr);
    const double h = Bottom();
    ASSERT_TRUE(p->m_tabvc2() && p->m_zsfxtvc() && p->m_gginfovc() && p->m_tabvc());
    EXPECT_EQ(nullptr, p->m_tabvc4());
    EXPECT_EQ(p->m_tabvc2()->ClassName(), "QimTabViewController");
    EXPECT_EQ(qimitem::Text(p->m_tabvc2()->GetItem(), qimitem::kItemID), "ZXZJLL");
    // The chart has the left tabs' item as its own, which is why its log entries are found under
    // the title "left".
    EXPECT_EQ(qimitem::Text(p->m_zsfxtvc()->GetItem(), qimitem::kItemID), "ZXZJLL");
    EXPECT_EQ(dynamic_cast<TestInfoPage*>(p->m_gginfovc())->ggmode, 1);
    EXPECT_EQ(p->m_tabvc2()->View()->Frame(), CRect(0, 0, 350, 800));
    EXPECT_EQ(p->m_gginfovc()->View()->Frame(), CRect(850, 0, 350, 800 - h));
    EXPECT_EQ(p->m_zsfxtvc()->View()->Frame(), CRect(350, 0, 500, 800 - h));
    EXPECT_EQ(p->m_tabvc()->View()->Frame(), CRect(350, 800 - h, 850, h));
    EXPECT_EQ(p->m_zsfxtvc()->vcdelegate, p);
    EXPECT_EQ(p->m_tabvc()->vcdelegate, p);
    EXPECT_TRUE(p->m_tabvc2()->m_bgggnflag);
    EXPECT_EQ(titles, (std::vector<std::string>{"|0|", "|2|0"}));
    // The left edge of the right column, 1200 - 350.
    EXPECT_EQ(shell->m_fGgtitlex(), 850);
    // A page that shows a chart has no F10 to switch to.
    p->SWitchGg_F10();
}

// Right tabs take the place of the information page and middle tabs that of the chart, here over
// the full height as there are no bottom tabs. With only the left tabs configured, the information
// page returns and the centre stays empty.
TEST_F(GgComboTest, RightTabsMiddleTabsAndNeither) {
    Configure(Items(false, true, true));
    QimGgComboController* p = ShowStock();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(nullptr, p->m_zsfxtvc());
    EXPECT_EQ(nullptr, p->m_gginfovc());
    ASSERT_TRUE(p->m_tabvc4() && p->m_tabvc());
    EXPECT_EQ(qimitem::Text(p->m_tabvc()->GetItem(), qimitem::kItemID), "GGINFO3");
    EXPECT_EQ(p->m_tabvc4()->View()->Frame(), CRect(850, 0, 350, 800));
    EXPECT_EQ(p->m_tabvc()->View()->Frame(), CRect(350, 0, 500, 800));
    page->View()->RemoveFromSuperview();

    Configure(Items(false, false, false));
    p = ShowStock();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(nullptr, p->m_zsfxtvc());
    EXPECT_EQ(nullptr, p->m_tabvc());
    EXPECT_EQ(p->m_gginfovc()->View()->Frame(), CRect(850, 0, 350, 800));
}

TEST_F(GgComboTest, GgViewAndZoom) {
    Configure(Items(true, false, false));
    QimGgComboController* p = ShowStock();
    ASSERT_NE(p, nullptr);
    const double h = Bottom();
    PageLog().clear();
    p->OnPushVC(Message("GGVIEW", Stock("600000", "1")));
    // The page adds this flag itself; the message did not carry it.
    EXPECT_EQ(p->m_ggdict().Get("ZOOMFLAG").AsText(), "1");
    EXPECT_EQ(p->m_ggdict().Get("ZQCODE").AsText(), "600000");
    // The chart page and the information page are made for the left item:
    // the chart gets the security, the information page the message.
    EXPECT_EQ(LogOf("left"),
              (std::vector<std::string>{"left init 600000/1/-", "left push GGVIEW -"}));

    // The bottom tabs follow the chart's new bottom edge in the same pass:
    // with the right column hidden they shrink to nothing below it.
    struct Row {
        const char* f1;
        const char* f2;
        CRect chart, bottom;
        bool bRightHidden, bLeftHidden;
    };
    // The rows run on one page, each from the state the row before left. FLAG "2" hides the right
    // column and "1" shows it; FLAG2 does the same for the left. A hidden column gives its 350 to
    // the chart: 500 becomes 850, or 1200 with both hidden. In the fifth row FLAG "3" also keeps
    // FLAG2 "2" from acting, so the layout of the fourth row must stand.
    const std::vector<Row> rows = {
        {"2", "0", CRect(350, 0, 850, 800), CRect(350, 800, 850, 0), true, false},
        {"1", "2", CRect(0, 0, 850, 800 - h), CRect(0, 800 - h, 1200, h), false, true},
        {"2", "2", CRect(0, 0, 1200, 800), CRect(0, 800, 1200, 0), true, true},
        {"1", "1", CRect(350, 0, 500, 800 - h), CRect(350, 800 - h, 850, h), false, false},
        // nothing changes
        {"3", "2", CRect(350, 0, 500, 800 - h), CRect(350, 800 - h, 850, h), false, false},
        {nullptr, nullptr, CRect(350, 0, 500, 800 - h), CRect(350, 800 - h, 850, h), false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.f1 ? r.f1 : "-") + "/" + (r.f2 ? r.f2 : "-"));
        p->OnPushVC(Zoom(r.f1, r.f2));
        EXPECT_EQ(p->m_zsfxtvc()->View()->Frame(), r.chart);
        EXPECT_EQ(p->m_tabvc()->View()->Frame(), r.bottom);
        EXPECT_EQ(p->m_gginfovc()->View()->IsHidden(), r.bRightHidden);
        EXPECT_EQ(p->m_tabvc2()->View()->IsHidden(), r.bLeftHidden);
    }
}

// Bottom and right tabs are configured, yet this variant must not make them. The chart then runs
// from 350 to the page's right edge, 850 wide and the full height.
TEST_F(GgComboTest, TheDwkpVariantShowsLeftAndChartOnly) {
    Configure(Items(true, true, false));
    QimGgComboController* p = ShowStock("GGCOMBO_DWKP");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(nullptr, p->m_gginfovc());
    EXPECT_EQ(nullptr, p->m_tabvc4());
    EXPECT_EQ(nullptr, p->m_tabvc());
    ASSERT_TRUE(p->m_zsfxtvc());
    EXPECT_TRUE(p->m_tabvc2()->m_bdwkpflag);
    EXPECT_EQ(p->m_zsfxtvc()->View()->Frame(), CRect(350, 0, 850, 800));
    EXPECT_EQ(shell->m_fGgtitlex(), 0);
    p->OnPushVC(Message("GGVIEW", Stock("600000", "1")));
    EXPECT_EQ(p->m_ggdict().Get("ZOOMFLAG").AsText(), "0");
    // Zoom: the page's own edges stand in for the missing column.
    p->OnPushVC(Zoom("1", "2"));
    EXPECT_EQ(p->m_zsfxtvc()->View()->Frame(), CRect(0, 0, 1200, 800));
}

TEST_F(GgComboTest, SwitchGgGoesToTheHistoryTab) {
    // Only "bk_history" counts as the recently viewed list here; with "hs_history" the same switch
    // must hand nothing on.
    for (const char* zone : {"bk_history", "hs_history"}) {
        SCOPED_TRACE(zone);
        Configure(Items(true, false, false, zone));
        QimGgComboController* p = ShowStock();
        ASSERT_NE(p, nullptr);
        std::vector<std::string> posted;
        // The address of posted is the observer's key and the block writes into it, so the
        // observer has to be removed before the vector goes out of scope at the end of the round.
        tk::CNotificationCenter::Default().AddObserver(
            &posted, "MSG_HQ_GGZJLLINFO", nullptr,
            [&posted](const tk::CNotification& n) { posted.push_back(n.Text("ZQCODE")); });
        // Drops the entries made while the page was built, so that only the switch is seen.
        PageLog().clear();
        CValue dict = Stock("000002", "0");
        p->OnSwitchGg(dict);
        tk::CNotificationCenter::Default().RemoveObserver(&posted);
        auto* pTabs = dynamic_cast<QimTabViewController*>(p->m_tabvc2());
        ASSERT_NE(pTabs, nullptr);
        if (std::string(zone) == "bk_history") {
            EXPECT_EQ(posted, std::vector<std::string>{"000002"});
            // The chart page, then the information page.
            EXPECT_EQ(LogOf("left"),
                      (std::vector<std::string>{"left init 000002/0/-", "left init 000002/0/-"}));
            // The chart shows its panel arrows as after "GGVIEW".
            auto* pChart = dynamic_cast<TestPage*>(p->m_zsfxtvc());
            ASSERT_NE(pChart, nullptr);
            EXPECT_EQ(pChart->m_lastInit.Get("ZOOMFLAG").AsText(), "1");
        } else {
            EXPECT_TRUE(posted.empty());
            EXPECT_TRUE(LogOf("left").empty());
        }
        // The next round shows a new page in the same window.
        page->View()->RemoveFromSuperview();
    }
}
