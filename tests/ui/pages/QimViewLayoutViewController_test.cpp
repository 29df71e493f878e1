// The split page on the headless backend: the edge cases of its children
// and run parameters as one table, the pane limits checked by dragging the
// divider through the mouse to both ends, and a child the factory refuses.
#include "ui/pages/QimViewLayoutViewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/ui/pages/PagesFixture.h"

namespace {

using tk::CRect;

// The divider is 1 thick, so without limits it can go from 0 to 399 along the width and to 299
// along the height.
constexpr double kWidth = 400;
constexpr double kHeight = 300;

class SplitTest : public PagesTest {
protected:
    // Drags divider 0 of the page's split view to fPosition along the split
    // and answers where it stays.
    double DragTo(QimViewLayoutViewController& page, double fPosition) {
        tk::CSplitView* split = page.m_splitView();
        // Positions are taken in the split view's own coordinates and turned into window
        // coordinates for the mouse. The split view must exist, so this is only for pages that
        // were built with two panes.
        const CRect d = split->DividerRect(0);
        const bool bVertical = split->IsVertical();
        const tk::CPoint from{d.MidX(), d.MidY()};
        // Only the coordinate along the split changes; the other stays at the divider's middle.
        const tk::CPoint to =
            bVertical ? tk::CPoint{fPosition, d.MidY()} : tk::CPoint{d.MidX(), fPosition};
        window.Host().MouseDown(split->ConvertPointToView(from, nullptr));
        window.Host().MouseDragged(split->ConvertPointToView(to, nullptr));
        window.Host().MouseUp(split->ConvertPointToView(to, nullptr));
        // Reads the position back after the drag, so the limits show as the difference between
        // where the mouse went and where the divider stayed.
        return split->PositionOfDivider(0);
    }
};

// Entries in the run parameter are separated by semicolons, and a name from its value by a colon,
// as in "ViewMinScale:0.2;ViewMaxScale:0.6".
std::string LayoutChild(const std::string& param) {
    return "<Item ID=\"TPLAIN\" Template=\"Custom\" Title=\"c\" RunParam=\"" + param + "\"/>";
}

TEST_F(SplitTest, ChildrenAndRunParametersAsOneTable) {
    struct Case {
        const char* pszName;
        std::string runParam;
        std::vector<std::string> children;
        bool bBuilt;
        bool bVertical;      // panes side by side
        double fLow, fHigh;  // where the divider stays when dragged to either end
    };
    const double w = kWidth, h = kHeight;
    // A minimum of the second pane limits the far end: 0.25 of 400 keeps 100 free, and the divider
    // takes 1 more, so the high end is 299. For heights, 0.2 and 0.6 of 300 give 60 and 180. With
    // "YES" the panes stand side by side but the scales do not limit their widths, so the divider
    // runs from 0 to 399. A minimum of 0.8 above a maximum of 0.2 pins the divider at 320.
    const Case cases[] = {
        {"no child", "Vertical:1", {}, false, false, 0, 0},
        {"one child", "Vertical:1", {LayoutChild("")}, false, false, 0, 0},
        {"three children",
         "Vertical:1",
         {LayoutChild(""), LayoutChild(""), LayoutChild("")},
         false,
         false,
         0,
         0},
        {"no limits", "Vertical:1", {LayoutChild(""), LayoutChild("")}, true, true, 0, w - 1},
        {"minimum 1.5 reads 0.5",
         "Vertical:1",
         {LayoutChild("ViewMinScale:1.5"), LayoutChild("")},
         true,
         true,
         w / 2,
         w - 1},
        {"minimum -0.2 reads 0.5",
         "Vertical:1",
         {LayoutChild("ViewMinScale:-0.2"), LayoutChild("")},
         true,
         true,
         w / 2,
         w - 1},
        {"maximum 1 stays 1",
         "Vertical:1",
         {LayoutChild("ViewMaxScale:1"), LayoutChild("ViewMinScale:0.25")},
         true,
         true,
         0,
         w * 0.75 - 1},
        {"three parts are no entry",
         "Vertical:1",
         {LayoutChild("ViewMinScale:0.3:1"), LayoutChild("")},
         true,
         true,
         0,
         w - 1},
        {"heights without Vertical",
         "",
         {LayoutChild("ViewMinScale:0.2;ViewMaxScale:0.6"), LayoutChild("")},
         true,
         false,
         h * 0.2,
         h * 0.6},
        {"YES: side by side, heights limited",
         "Vertical:YES",
         {LayoutChild("ViewMinScale:0.2;ViewMaxScale:0.6"), LayoutChild("")},
         true,
         true,
         0,
         w - 1},
        {"minimum above maximum keeps the minimum",
         "Vertical:1",
         {LayoutChild("ViewMinScale:0.8;ViewMaxScale:0.2"), LayoutChild("")},
         true,
         true,
         w * 0.8,
         w * 0.8},
        {"a refused child",
         "Vertical:1",
         {LayoutChild(""), "<Item ID=\"TNONE\" Template=\"Custom\" Title=\"x\"/>"},
         false,
         false,
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::string items =
            "<Item ID=\"S\" Template=\"ViewLayout\" RunParam=\"" + c.runParam + "\">";
        for (const std::string& child : c.children)
            items += child;
        Configure(items + "</Item>");
        tk::TRef<QimMacBaseViewController> page = Show("S", CRect(0, 0, w, h));
        auto& split = dynamic_cast<QimViewLayoutViewController&>(*page);
        // A split needs exactly two children that were both made. If one is refused, the other is
        // not kept either, and the list of controllers is empty.
        if (!c.bBuilt) {
            EXPECT_EQ(split.m_splitView(), nullptr);
            EXPECT_TRUE(split.m_viewcontrollers().empty());
            // Messages reach nobody below it.
            PageLog().clear();
            shell->DeliverMsg(page, Message("GGVIEW", Stock("600000", "1")));
            EXPECT_TRUE(PageLog().empty());
            page->View()->RemoveFromSuperview();
            // The checks below and DragTo use the split view, which is null for these cases.
            continue;
        }
        ASSERT_NE(split.m_splitView(), nullptr);
        EXPECT_EQ(split.m_splitView()->Frame(), CRect(0, 0, w, h));
        EXPECT_EQ(split.m_splitView()->IsVertical(), c.bVertical);
        EXPECT_EQ(split.m_viewcontrollers().size(), 2u);
        // The first division is equal, held within the limits.
        const double fExtent = c.bVertical ? w : h;
        // This must come before the drags, which move the divider. Without limits it stands at
        // (400 - 1) / 2 = 199.5; a minimum of 0.5 lifts that to 200, and the pinned case gives
        // 320. The clamp needs the low end not to be above the high end, which holds for the built
        // cases.
        EXPECT_DOUBLE_EQ(split.m_splitView()->PositionOfDivider(0),
                         std::clamp((fExtent - 1) / 2, c.fLow, c.fHigh));
        EXPECT_DOUBLE_EQ(DragTo(split, 0), c.fLow);
        EXPECT_DOUBLE_EQ(DragTo(split, fExtent), c.fHigh);
        page->View()->RemoveFromSuperview();
    }
}

TEST_F(SplitTest, LimitsFollowThePageSize) {
    Configure("<Item ID=\"S\" Template=\"ViewLayout\" RunParam=\"Vertical:1\">" +
              LayoutChild("ViewMinScale:0.5") + LayoutChild("") + "</Item>");
    tk::TRef<QimMacBaseViewController> page = Show("S", CRect(0, 0, 400, 300));
    auto& split = dynamic_cast<QimViewLayoutViewController&>(*page);
    // The limit is kept as a share and not as a length: half of 600 is 300, where a value fixed at
    // the first size would still be 200.
    page->View()->SetFrame(CRect(0, 0, 600, 300));
    EXPECT_DOUBLE_EQ(split.m_splitView()->MinimumPaneSize(0), 300);
    EXPECT_DOUBLE_EQ(DragTo(split, 10), 300);
}

TEST(SplitScale, RunParameterTexts) {
    struct Case {
        const char* pszText;
        std::optional<double> scale;
    };
    // An empty text means no limit, which differs from a limit of 0. The number at the start is
    // read and the rest ignored, so "0.25xyz" gives 0.25 and "abc" gives 0. Values outside 0 to 1
    // become 0.5, as with "2e3", which reads as 2000; both ends of the range are kept as they are.
    const Case cases[] = {{"", std::nullopt}, {"0.3", 0.3},  {"1", 1},    {"0", 0},
                          {"1.5", 0.5},       {"-0.2", 0.5}, {"abc", 0},  {"0.25xyz", 0.25},
                          {" 0.7", 0.7},      {"1e-1", 0.1}, {"2e3", 0.5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        EXPECT_EQ(QimViewLayoutViewController::PaneScale(c.pszText), c.scale);
    }
}

}  // namespace
