// The panorama page on the headless backend: the grid of rows and cells by
// the rows' run tags (height shares, the last row and cell taking what is
// left, an empty row counted among the rows), the ranking style per row,
// cells the factory refuses placed by the failure rule, the title it posts
// on appearance (none as the ranking pop-up), and IsRightZhSort.
#include "ui/pages/QimQjkpComboController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/ui/pages/PagesFixture.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/widgets/QimWindowController.h"

namespace {

using tk::CRect;

// At 600 by 500 three cells are 200 wide and a row share of 0.6 is 300 high, so the expected
// frames are whole numbers and compare exactly.
constexpr double kQjkpW = 600, kQjkpH = 500;

// The ID picks the page the factory makes, and "TNONE" stands for one it refuses. The title goes
// into the markup unescaped, so a quote or an ampersand in it would break the item. The page's log
// entries are found again by this title.
std::string Cell(const std::string& title, const char* pszID = "TPLAIN") {
    return std::string("<Item ID=\"") + pszID + "\" Template=\"Custom\" Title=\"" + title + "\"/>";
}

// The first field of the run tag is the row's share of the height. A second field of 1 turns on
// the ranking style, as in "0.5,1".
std::string Row(const std::string& runTag, const std::string& cells) {
    return "<Item ID=\"ROW\" RunTag=\"" + runTag + "\">" + cells + "</Item>";
}

std::string Panorama(const std::string& rows, const std::string& title = "全景",
                     const std::string& subtitle = "") {
    return "<Item ID=\"QJKPCOMBO\" Template=\"Custom\" Title=\"" + title + "\" subTitle=\"" +
           subtitle + "\">" + rows + "</Item>";
}

class PanoramaTest : public PagesTest {
protected:
    // The pointer returned is only borrowed: the member page owns the controller, and the next
    // call replaces it. It is null when the page made is of another type.
    QimQjkpComboController* ShowPanorama(const std::string& item) {
        Configure(item);
        page = Show("QJKPCOMBO", CRect(0, 0, kQjkpW, kQjkpH));
        return dynamic_cast<QimQjkpComboController*>(page.get());
    }
    // The frames come in the order of m_viewarr, which has no entry for a refused cell, so an
    // index here can differ from the cell's position in the markup.
    std::vector<CRect> Frames(QimQjkpComboController* p) {
        std::vector<CRect> frames;
        for (const auto& c : p->m_viewarr())
            frames.push_back(c->View()->Frame());
        return frames;
    }

    tk::TRef<QimMacBaseViewController> page;
};

TEST_F(PanoramaTest, GridByRowSharesAsOneTable) {
    struct Case {
        const char* pszName;
        std::string rows;
        int64_t nRows;
        std::vector<CRect> frames;
    };
    // In the first case 0.6 of 500 gives 300, three cells share 600 as 200 each, and the last row
    // gets the remaining 200. A single row is also the last one, so its 0.5 is overridden and it
    // gets all 500. Four rows without a share get 500 / 4 = 125 each, and "0" reads the same as no
    // share. With the empty row, 0.3 of 500 is 150 and b starts at 150, directly below a, so that
    // row takes no height.
    const Case cases[] = {
        {"0.6 and the rest",
         Row("0.6", Cell("a") + Cell("b") + Cell("c")) + Row("", Cell("d")),
         2,
         {CRect(0, 0, 200, 300), CRect(200, 0, 200, 300), CRect(400, 0, 200, 300),
          CRect(0, 300, 600, 200)}},
        {"a single row fills the page",
         Row("0.5", Cell("a") + Cell("b")),
         1,
         {CRect(0, 0, 300, 500), CRect(300, 0, 300, 500)}},
        {"no share: an equal part",
         Row("", Cell("a")) + Row("0", Cell("b")) + Row("", Cell("c")) + Row("", Cell("d")),
         4,
         {CRect(0, 0, 600, 125), CRect(0, 125, 600, 125), CRect(0, 250, 600, 125),
          CRect(0, 375, 600, 125)}},
        // The empty row counts: the last row with cells keeps its share.
        {"an empty row counts among the rows",
         Row("0.3", Cell("a")) + Row("", "") + Row("0.3", Cell("b")),
         3,
         {CRect(0, 0, 600, 150), CRect(0, 150, 600, 150)}},
        {"other children are no rows",
         "<Item ID=\"TPLAIN\" Title=\"x\"/>" + Row("", Cell("a")),
         1,
         {CRect(0, 0, 600, 500)}},
        {"no rows", "", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        QimQjkpComboController* p = ShowPanorama(Panorama(c.rows));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->m_nrownum, c.nRows);
        EXPECT_EQ(Frames(p), c.frames);
        // A flipped view counts y downwards from the top, which the expected frames rely on: the
        // second row has the larger y.
        EXPECT_TRUE(p->View()->IsFlipped());
        page->View()->RemoveFromSuperview();
    }
}

TEST_F(PanoramaTest, RefusedCellsArePlacedByTheFailureRule) {
    // Row 1: a, (refused), b; row 2: (refused), c; row 3: d.
    QimQjkpComboController* p =
        ShowPanorama(Panorama(Row("0.2", Cell("a") + Cell("x", "TNONE") + Cell("b")) +
                              Row("0.4", Cell("x", "TNONE") + Cell("c")) + Row("", Cell("d"))));
    // Row 1 is 0.2 of 500 = 100 high with cells of 200. With the middle one refused, b starts at
    // a's right edge and takes 600 - 200 = 400. That edge at 600 leaves c a width of 0, and c also
    // takes b's y and height instead of those of its own row. The last row then gets 500 - 100 =
    // 400.
    EXPECT_EQ(Frames(p), (std::vector<CRect>{
                             CRect(0, 0, 200, 100),    // a
                             CRect(200, 0, 400, 100),  // b, against a, to the right edge
                             CRect(600, 0, 0, 100),    // c, against b (the last made)
                             CRect(0, 100, 600, 400),  // d, below a: row 2 gave no neighbour
                         }));
    // The grid follows the page's size.
    page->View()->SetFrame(CRect(0, 0, 300, 1000));
    // The shares are worked out again from the new size: 300 / 3 = 100 wide and 0.2 of 1000 = 200
    // high, with 800 left for d. Index 3 is d because the refused cells have no entries.
    EXPECT_EQ(p->m_viewarr()[0]->View()->Frame(), CRect(0, 0, 100, 200));
    EXPECT_EQ(p->m_viewarr()[3]->View()->Frame(), CRect(0, 200, 300, 800));
}

TEST_F(PanoramaTest, RankingStyleAndParentsPerRow) {
    const std::string tab =
        "<Item ID=\"TAB\" Template=\"Tab\" Title=\"标签\">" + Cell("t") + "</Item>";
    // The same tab item stands in both rows, so a difference between the two tab pages can only
    // come from the rows. The made cells are tab, a, tab, at indexes 0, 1 and 2.
    QimQjkpComboController* p =
        ShowPanorama(Panorama(Row("0.5,1", tab + Cell("a")) + Row("0.5", tab)));
    ASSERT_EQ(p->m_viewarr().size(), 3u);
    auto* ranked = dynamic_cast<QimTabViewController*>(p->m_viewarr()[0].get());
    auto* plain = dynamic_cast<QimTabViewController*>(p->m_viewarr()[2].get());
    ASSERT_TRUE(ranked && plain);
    EXPECT_TRUE(ranked->m_bzhsortflag);
    EXPECT_FALSE(plain->m_bzhsortflag);
    // The tab page gets the panorama as its delegate, while the plain cell beside it gets none.
    EXPECT_EQ(ranked->vcdelegate, p);
    EXPECT_EQ(p->m_viewarr()[1]->vcdelegate, nullptr);
    // Messages that reach the page are dropped.
    PageLog().clear();
    p->OnPushVC(Message("GGVIEW", Stock("600000", "1")));
    EXPECT_TRUE(PageLog().empty());
    // changeScheme reaches every cell.
    p->changeScheme();
    EXPECT_EQ(LogOf("a"), std::vector<std::string>{"a scheme"});
}

TEST_F(PanoramaTest, TitleOnAppearanceButNotAsTheRankingPopup) {
    std::vector<std::string> titles;
    // The lambda holds a reference to the local vector, so the observer has to be removed before
    // this test returns.
    tk::CNotificationCenter::Default().AddObserver(
        this, "MSG_GGHQ_TITLE", nullptr, [&](const tk::CNotification& n) {
            titles.push_back(n.Text("ZQNAME") + "|" + n.Text("ZQVIEWFLAG") + "|" +
                             n.Text("DGTLFLAG"));
        });
    struct Case {
        const char* pszSubtitle;
        bool bPopup;
        std::vector<std::string> titles;
        float fTitlex;  // the shell's title position afterwards (it starts at 5)
    };
    const Case cases[] = {
        {"", false, {"上证A股|0|1"}, 0},
        {"ZHSORT", false, {"综合排名 - 上证A股|0|1"}, 0},
        {"ZHSORT", true, {}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszSubtitle + std::to_string(c.bPopup));
        Configure(Panorama(Row("", Cell("a")), "上证A股", c.pszSubtitle));
        // The page is made but not yet in a window, which leaves time to set the pop-up's flags
        // before the appearance that reads them.
        tk::TRef<QimMacBaseViewController> made = Make("QJKPCOMBO");
        auto* p = dynamic_cast<QimQjkpComboController*>(made.get());
        if (c.bPopup) {
            p->setM_bzhsortflag(true);
            p->setM_bpopupflag(true);
            p->setM_window(QimWindowController3::sharedInstance());
        }
        // The shell outlives each case and an ordinary page sets this to 0, so it is put back to
        // 5; otherwise the pop-up case could not show that the value is left alone.
        shell->setM_fGgtitlex(5);
        titles.clear();
        // Entering the window is the appearance that posts the title. The post is delivered at
        // once, so the list can be checked on the next line.
        window->ContentView()->AddSubview(made->View());
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(shell->m_fGgtitlex(), c.fTitlex);
        made->View()->RemoveFromSuperview();
    }
    tk::CNotificationCenter::Default().RemoveObserver(this);
}

TEST_F(PanoramaTest, IsRightZhSortPairsTitlesWithActions) {
    struct Case {
        const char* pszTitle;
        const char* pszSubtitle;
        const char* pszAction;
        bool bRight;
    };
    // Title, subtitle and action must all agree. A known title with another title's action fails,
    // so does a title without a pair, and so does a right pair when the subtitle is not "ZHSORT".
    const Case cases[] = {
        {"上证A股", "ZHSORT", "ACTION_ZHSORT_HA", true},
        {"深证A股", "ZHSORT", "ACTION_ZHSORT_SA", true},
        {"创业板", "ZHSORT", "ACTION_ZHSORT_CY", true},
        {"科创板", "ZHSORT", "ACTION_ZHSORT_KC", true},
        {"沪深A股", "ZHSORT", "ACTION_ZHSORT_HS", true},
        {"上证A股", "ZHSORT", "ACTION_ZHSORT_SA", false},
        {"中小板", "ZHSORT", "ACTION_ZHSORT_ZX", false},
        {"上证A股", "", "ACTION_ZHSORT_HA", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszTitle) + c.pszAction);
        // No rows are needed and the page is never shown: the answer depends on the item's title
        // and subtitle, which are there once the page is made.
        Configure(Panorama("", c.pszTitle, c.pszSubtitle));
        tk::TRef<QimMacBaseViewController> made = Make("QJKPCOMBO");
        EXPECT_EQ(dynamic_cast<QimQjkpComboController&>(*made).IsRightZhSort(c.pszAction),
                  c.bRight);
    }
}

}  // namespace
