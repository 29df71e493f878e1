// The quotes page on the headless backend: its tab page beside the
// 350-point stock-information column and the column's mode, a "GGVIEW" from
// a list in a tab reaching the column, the title notifications by moment
// with the title position, and the jump to a zone.
#include "ui/pages/QimHqComboController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/pages/ComboFixture.h"
#include "ui/pages/QimTabViewController.h"

namespace {

using tk::CRect;

std::string Quotes(const std::string& tabs) {
    return "<Item ID=\"HQCOMBO\" Title=\"行情\" Template=\"Custom\">" + tabs + "</Item>";
}

std::string QuoteTab(const std::string& title, const std::string& zones = "") {
    return "<Item ID=\"TPLAIN\" Template=\"Custom\" Title=\"" + title + "\" Zones=\"" + zones +
           "\"/>";
}

class HqComboTest : public ComboTest {
protected:
    QimHqComboController* ShowQuotes(double fWidth = 700) {
        page = ShowAt("HQCOMBO", CRect(0, 0, fWidth, 500));
        return dynamic_cast<QimHqComboController*>(page.get());
    }
    tk::TRef<QimMacBaseViewController> page;
};

TEST_F(HqComboTest, TabPageBesideAColumnOf350Points) {
    Configure(Quotes(QuoteTab("沪A") + QuoteTab("深A")) + InfoItems());
    QimHqComboController* p = ShowQuotes();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->View()->IsFlipped());
    auto* tab = dynamic_cast<QimTabViewController*>(p->m_tabvc());
    auto* info = dynamic_cast<TestInfoPage*>(p->m_gginfovc());
    ASSERT_TRUE(tab && info);
    EXPECT_EQ(tab->View()->Frame(), CRect(0, 0, 350, 500));
    EXPECT_EQ(info->View()->Frame(), CRect(350, 0, 350, 500));
    EXPECT_EQ(info->Title(), "info");
    EXPECT_EQ(tab->vcdelegate, p);
    EXPECT_EQ(*tab->m_segment()->sectionTitles(), (std::vector<std::string>{"沪A", "深A"}));
    // The column keeps its width.
    p->View()->SetFrame(CRect(0, 0, 1000, 400));
    EXPECT_EQ(tab->View()->Frame(), CRect(0, 0, 650, 400));
    EXPECT_EQ(info->View()->Frame(), CRect(650, 0, 350, 400));
}

TEST_F(HqComboTest, ColumnModeFromTheModeItem) {
    struct Case {
        std::string items;
        int32_t nMode;
    };
    const Case cases[] = {
        {InfoItems("2,1"), 2},
        {InfoItems("3"), 3},
        {InfoItems(""), 0},
        {"<Item ID=\"ZXGUNIT\" Title=\"info\" Template=\"Custom\"/>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        Configure(Quotes(QuoteTab("沪A")) + c.items);
        tk::TRef<QimMacBaseViewController> made = Make("HQCOMBO");
        made->View();
        auto* info =
            dynamic_cast<TestInfoPage*>(dynamic_cast<QimHqComboController&>(*made).m_gginfovc());
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->ggmode, c.nMode);
    }
}

TEST_F(HqComboTest, GgViewFromAListReachesTheColumnOnly) {
    Configure(Quotes(QuoteTab("list") + QuoteTab("other")) + InfoItems());
    QimHqComboController* p = ShowQuotes();
    auto* tab = dynamic_cast<QimTabViewController*>(p->m_tabvc());
    auto* list = dynamic_cast<TestPage*>(tab->m_curVC());
    ASSERT_NE(list, nullptr);
    PageLog().clear();
    list->Raise(Message("GGVIEW", Stock("600000", "1")));
    list->Raise(Message("RESET_HEIGHT"));
    EXPECT_EQ(LogOf("info"), std::vector<std::string>{"info push GGVIEW MSG_DIRECTION_CONVERGE"});
    EXPECT_TRUE(LogOf("list").empty());
    // A tab shown by selection names the quotes page as its parent.
    tab->SelectIndex(1);
    auto* other = dynamic_cast<TestPage*>(tab->m_curVC());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->vcdelegate, p);
    PageLog().clear();
    other->Raise(Message("GGVIEW", Stock("000001", "0")));
    EXPECT_EQ(LogOf("info"), std::vector<std::string>{"info push GGVIEW MSG_DIRECTION_CONVERGE"});
    // The scheme reaches both sub-pages.
    PageLog().clear();
    p->changeScheme();
    EXPECT_EQ(LogOf("info"), std::vector<std::string>{"info scheme"});
    EXPECT_EQ(LogOf("other"), std::vector<std::string>{"other scheme"});
}

TEST_F(HqComboTest, TitlesByMomentAndTheColumnsPosition) {
    Configure(Quotes(QuoteTab("沪A")) + InfoItems());
    shell->setM_fGgtitlex(5);
    QimHqComboController* p = ShowQuotes();
    EXPECT_EQ(titles, (std::vector<std::string>{"|0|", "|2|0"}));
    EXPECT_EQ(shell->m_fGgtitlex(), 350);
    titles.clear();
    p->View()->RemoveFromSuperview();
    EXPECT_TRUE(titles.empty());
    p->View()->SetFrame(CRect(0, 0, 900, 500));
    p->UpdateGgTitlex();
    EXPECT_EQ(shell->m_fGgtitlex(), 550);
}

TEST_F(HqComboTest, ZoneJumpSelectsTheTabOfTheZone) {
    Configure(Quotes(QuoteTab("沪A", "hs_sha") + QuoteTab("深A", "hs_sza")) + InfoItems());
    ShowQuotes();
    auto* master = dynamic_cast<IQimMasterPage*>(page.get());
    ASSERT_NE(master, nullptr);
    master->SwithViewWithZoneID("hs_sza");
    auto* tab =
        dynamic_cast<QimTabViewController*>(dynamic_cast<QimHqComboController&>(*page).m_tabvc());
    EXPECT_EQ(dynamic_cast<TestPage&>(*tab->m_curVC()).Title(), "深A");
}

}  // namespace
