// The shipped interface configuration's frame items: "TAB" titled "标签页",
// a tab page whose first tab is a split page holding a scrolling column
// and a panorama grid and whose last is the multi-window split; "TAB"
// titled "自选" with the subtitle "ZXG", the own-stock tab the own-stock
// switch looks for; "HQCOMBO", the quotes page with a tab per quote zone;
// and "ZXCOMBO", the news page, a tab page of our news page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"
#include "tests/ui/pages/PagesFixture.h"
#include "ui/pages/QimGgComboController.h"
#include "ui/pages/QimHqComboController.h"
#include "ui/pages/QimQjkpComboController.h"
#include "ui/pages/QimScrollViewController.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/pages/QimViewLayoutViewController.h"
#include "ui/pages/QimZxComboController.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/util/QimUtil.h"
#include "ui/web/QimWebView.h"
#include "ui/web/QimWebViewController.h"

namespace {

using tk::CRect;

std::vector<std::string> Classes(const std::vector<tk::TRef<QimMacBaseViewController>>& pages) {
    std::vector<std::string> names;
    for (const auto& p : pages)
        names.push_back(p ? p->ClassName() : "-");
    return names;
}

class ShippedTreeTest : public PagesTest {
protected:
    // The first frame item of the ID and title.
    QimItemRef Item(const std::string& itemID, const std::string& title) const {
        for (const QimItemRef& p : *shell->frame->frameItems())
            if (p->itemID() == itemID && p->title() == title) return p;
        return nullptr;
    }

    void SetUp() override {
        PagesTest::SetUp();
        const std::string shipped =
            ScratchDir::Read(std::string(QIM_STAGED_HOME) + "/syscfg/UIConfig.xml");
        ASSERT_FALSE(shipped.empty());
        ASSERT_TRUE(ScratchDir::Write(FrameConfigInfo::UIConfigPath(), shipped));
        shell->frame = std::make_unique<FrameConfigInfo>();
        shell->frame->loadxml();
    }
};

TEST_F(ShippedTreeTest, TheOwnStockTabIsTheItemItsSwitchLooksFor) {
    // The first "TAB" item is the own-stock tab: the switch takes the first
    // "TAB" titled "自选" with the subtitle "ZXG".
    const QimItemRef pFirst = shell->frame->GetFrameItem("TAB");
    ASSERT_TRUE(pFirst);
    EXPECT_EQ(pFirst->title(), "自选");
    EXPECT_EQ(pFirst->subtitle(), "ZXG");
    ASSERT_EQ(pFirst->childItems()->size(), 3u);
    EXPECT_EQ((*pFirst->childItems())[0]->itemID(), "ZXG");
    EXPECT_EQ((*pFirst->childItems())[1]->itemID(), "HQMG");
    EXPECT_EQ((*pFirst->childItems())[2]->itemID(), "ZXGCOMBO");
}

TEST_F(ShippedTreeTest, TabItemShowsItsContainersWithEmptyLeaves) {
    const QimItemRef pItem = Item("TAB", "标签页");
    ASSERT_TRUE(pItem);
    tk::TRef<tk::CViewController> pMade =
        shell->CreatePage(qimitem::ToValue(*pItem), platform::CValue());
    tk::TRef<QimMacBaseViewController> page(dynamic_cast<QimMacBaseViewController*>(pMade.get()));
    auto* tab = dynamic_cast<QimTabViewController*>(page.get());
    ASSERT_NE(tab, nullptr);
    window->ContentView()->AddSubview(page->View());
    page->View()->SetFrame(CRect(0, 0, 800, 600));

    ASSERT_NE(tab->m_segment(), nullptr);
    EXPECT_EQ(*tab->m_segment()->sectionTitles(),
              (std::vector<std::string>{"分时全景", "个股行情", "分时分析", "K线图", "个股信息",
                                        "多股同列", "多窗看盘"}));
    auto* split = dynamic_cast<QimViewLayoutViewController*>(tab->m_curVC());
    ASSERT_NE(split, nullptr);
    EXPECT_TRUE(split->m_splitView()->IsVertical());
    // The column may not be narrower than a fifth of the page.
    EXPECT_DOUBLE_EQ(split->m_splitView()->MinimumPaneSize(0), 800 * 0.2);
    auto* column = dynamic_cast<QimScrollViewController*>(split->m_viewcontrollers()[0].get());
    auto* grid = dynamic_cast<QimQjkpComboController*>(split->m_viewcontrollers()[1].get());
    ASSERT_TRUE(column && grid);
    EXPECT_EQ(Classes(column->m_VCArr()),
              (std::vector<std::string>{"QimZstViewController", "QimMmpViewController",
                                        "QimTickViewController"}));
    EXPECT_EQ(column->m_documentView()->Frame().Height(), 800);
    EXPECT_EQ(Classes(grid->m_viewarr()),
              (std::vector<std::string>{"QimMGViewController", "QimMGViewController",
                                        "QimFxtViewController", "QimBaseInfoViewController",
                                        "QimF10ViewController"}));
    // Every leaf of the grid is a real page.
    for (const auto& p : grid->m_viewarr()) {
        EXPECT_FALSE(QimPageClassTable::Shared().IsPlaceholder(p->ClassName())) << p->ClassName();
    }
    // The other tabs: the stock library's pages, made when selected.
    tab->SelectIndex(1);
    EXPECT_EQ(tab->m_curVC()->ClassName(), "QimGGViewController");
    EXPECT_FALSE(QimPageClassTable::Shared().IsPlaceholder("QimGGViewController"));

    // The multi-window split: the zone list in its multi-window mode above
    // the stock page of that mode (the lists beside the chart alone).
    tab->SelectIndex(6);
    auto* dwkp = dynamic_cast<QimViewLayoutViewController*>(tab->m_curVC());
    ASSERT_NE(dwkp, nullptr);
    EXPECT_FALSE(dwkp->m_splitView()->IsVertical());
    ASSERT_EQ(dwkp->m_viewcontrollers().size(), 2u);
    EXPECT_EQ(Classes(dwkp->m_viewcontrollers()),
              (std::vector<std::string>{"QimMGViewController", "QimGgComboController"}));
    EXPECT_EQ(qimitem::FirstZone(dwkp->m_viewcontrollers()[0]->GetItem()), "hs_sha");
    auto* stock = dynamic_cast<QimGgComboController*>(dwkp->m_viewcontrollers()[1].get());
    ASSERT_NE(stock, nullptr);
    EXPECT_NE(stock->m_zsfxtvc(), nullptr);
    EXPECT_EQ(stock->m_gginfovc(), nullptr);
    EXPECT_EQ(stock->m_tabvc(), nullptr);
}

TEST_F(ShippedTreeTest, QuotesItemShowsTheZoneTabsBesideTheColumn) {
    tk::TRef<QimMacBaseViewController> page = Make("HQCOMBO");
    auto* quotes = dynamic_cast<QimHqComboController*>(page.get());
    ASSERT_NE(quotes, nullptr);
    page->View()->SetFrame(CRect(0, 0, 800, 600));
    window->ContentView()->AddSubview(page->View());
    auto* tab = dynamic_cast<QimTabViewController*>(quotes->m_tabvc());
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(
        *tab->m_segment()->sectionTitles(),
        (std::vector<std::string>{"沪A", "深A", "创业板", "板块", "新股", "最近浏览", "观察"}));
    EXPECT_EQ(tab->View()->Frame(), CRect(0, 0, 450, 600));
    ASSERT_NE(quotes->m_gginfovc(), nullptr);
    EXPECT_EQ(quotes->m_gginfovc()->ClassName(), "QimGgInfoComboController");
    EXPECT_EQ(quotes->m_gginfovc()->View()->Frame(), CRect(450, 0, 350, 600));
    // Each tab is the zone quote page of its zone.
    const char* zones[] = {"hs_sha", "hs_sza", "hs_cyb", "hs_hybk", "hs_xgsg", "hs_history"};
    for (int i = 5; i >= 0; --i) {
        SCOPED_TRACE(zones[i]);
        quotes->SwithViewWithZoneID(zones[i]);
        ASSERT_NE(tab->m_curVC(), nullptr);
        EXPECT_EQ(tab->m_curVC()->ClassName(), "QimMGViewController");
        EXPECT_EQ(qimitem::FirstZone(tab->m_curVC()->GetItem()), zones[i]);
    }
}

TEST_F(ShippedTreeTest, NewsItemIsATabPageOfOurNewsPage) {
    tk::TRef<QimMacBaseViewController> page = Make("ZXCOMBO");
    auto* combo = dynamic_cast<QimZxComboController*>(page.get());
    ASSERT_NE(combo, nullptr);
    page->View()->SetFrame(CRect(0, 0, 800, 600));
    window->ContentView()->AddSubview(page->View());
    auto* tab = dynamic_cast<QimTabViewController*>(combo->m_tabvc());
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(*tab->m_segment()->sectionTitles(), (std::vector<std::string>{"资讯"}));
    // The news mark reaches the web page, which keeps its lowest 40 points
    // clear of the part of the tab page below the news page.
    auto* news = dynamic_cast<QimWebViewController*>(tab->m_curVC());
    ASSERT_NE(news, nullptr);
    EXPECT_TRUE(news->m_bzixunflag);
    const std::string url = news->webView()->Url();
    EXPECT_EQ(url.rfind("file://" + QimUtil::GetHomePath() + "webApp/app/zx/index.html?color=", 0),
              0u)
        << url;
    EXPECT_NE(url.find("&qsid="), std::string::npos) << url;
}

}  // namespace
