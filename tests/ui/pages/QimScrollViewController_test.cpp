// The scroll page on the headless backend: children stacked at the sums of
// the heights before them (500 for a height of 0, a text that is no number,
// none, or a negative one), a child the factory refuses left out, and the
// column as wide as the visible area, scrolling when taller than the page.
#include "ui/pages/QimScrollViewController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/pages/PagesFixture.h"

namespace {

using tk::CRect;

std::string ScrollChild(const std::string& title, const std::string& param) {
    return "<Item ID=\"TPLAIN\" Template=\"Custom\" Title=\"" + title + "\" RunParam=\"" + param +
           "\"/>";
}

class ScrollTest : public PagesTest {};

TEST_F(ScrollTest, ChildrenStackAtTheSumsOfTheHeightsBefore) {
    struct Case {
        const char* pszName;
        std::vector<std::string> children;
        std::vector<CRect> frames;  // in the column
        double fColumn;
    };
    const Case cases[] = {
        {"200, 0, 100",
         {ScrollChild("a", "Height:200"), ScrollChild("b", "Height:0"),
          ScrollChild("c", "Height:100")},
         {CRect(0, 0, 300, 200), CRect(0, 200, 300, 500), CRect(0, 700, 300, 100)},
         800},
        {"text, none, negative",
         {ScrollChild("a", "Height:abc"), ScrollChild("b", "Width:30"),
          ScrollChild("c", "Height:-20")},
         {CRect(0, 0, 300, 500), CRect(0, 500, 300, 500), CRect(0, 1000, 300, 500)},
         1500},
        {"a refused child is left out",
         {ScrollChild("a", "Height:120"),
          "<Item ID=\"TNONE\" Template=\"Custom\" RunParam=\"Height:70\"/>",
          ScrollChild("c", "Height:30")},
         {CRect(0, 0, 300, 120), CRect(0, 120, 300, 30)},
         150},
        {"no children", {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::string items = "<Item ID=\"V\" Template=\"VScroll\">";
        for (const std::string& child : c.children)
            items += child;
        Configure(items + "</Item>");
        tk::TRef<QimMacBaseViewController> page = Show("V", CRect(0, 0, 300, 400));
        auto& scroll = dynamic_cast<QimScrollViewController&>(*page);
        std::vector<CRect> frames;
        for (const auto& p : scroll.m_VCArr())
            frames.push_back(p->View()->Frame());
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(scroll.m_documentView()->Frame(), CRect(0, 0, 300, c.fColumn));
        EXPECT_EQ(scroll.m_scrollView()->Frame(), CRect(0, 0, 300, 400));
        for (const auto& p : scroll.m_VCArr()) {
            EXPECT_EQ(p->vcdelegate, page.get());
            EXPECT_EQ(p->parentvc().get(), page.get());
        }
        page->View()->RemoveFromSuperview();
    }
}

TEST_F(ScrollTest, TheColumnFollowsTheWidthAndScrollsWhenTaller) {
    Configure("<Item ID=\"V\" Template=\"VScroll\">" + ScrollChild("a", "Height:300") +
              ScrollChild("b", "Height:300") + "</Item>");
    tk::TRef<QimMacBaseViewController> page = Show("V", CRect(0, 0, 300, 400));
    auto& scroll = dynamic_cast<QimScrollViewController&>(*page);
    tk::CScrollView* view = scroll.m_scrollView();
    EXPECT_EQ(view->DocumentVisibleRect(), CRect(0, 0, 300, 400));  // from the top
    EXPECT_FALSE(view->VerticalScroller()->IsHidden());
    window.Host().ScrollWheel(view->ConvertPointToView({100, 100}, nullptr), 0, -5);
    EXPECT_EQ(view->DocumentVisibleRect().MinY(), 50);
    // Wider: the column and its pages follow.
    page->View()->SetFrame(CRect(0, 0, 500, 700));
    EXPECT_EQ(scroll.m_documentView()->Frame(), CRect(0, 0, 500, 600));
    EXPECT_EQ(scroll.m_VCArr()[1]->View()->Frame(), CRect(0, 300, 500, 300));
    // No longer taller than the page: nothing to scroll.
    EXPECT_TRUE(view->VerticalScroller()->IsHidden());
    EXPECT_EQ(view->DocumentVisibleRect().MinY(), 0);
    // Below the shorter column the page's background shows through.
    EXPECT_FALSE(view->DrawsBackground());
}

}  // namespace
