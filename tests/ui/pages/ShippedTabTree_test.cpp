// The shipped interface configuration's "TAB" frame item: a tab page of
// three tabs whose first is a split page holding a scrolling column and a
// panorama grid, every leaf the empty page of its kind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"
#include "tests/ui/pages/PagesFixture.h"
#include "ui/pages/QimQjkpComboController.h"
#include "ui/pages/QimScrollViewController.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/pages/QimViewLayoutViewController.h"

namespace {

using tk::CRect;

std::vector<std::string> Classes(const std::vector<tk::TRef<QimMacBaseViewController>>& pages) {
    std::vector<std::string> names;
    for (const auto& p : pages)
        names.push_back(p ? p->ClassName() : "-");
    return names;
}

class ShippedTreeTest : public PagesTest {};

TEST_F(ShippedTreeTest, TabItemShowsItsContainersWithEmptyLeaves) {
    const std::string shipped =
        ScratchDir::Read(std::string(QIM_STAGED_HOME) + "/syscfg/UIConfig.xml");
    ASSERT_FALSE(shipped.empty());
    ASSERT_TRUE(ScratchDir::Write(FrameConfigInfo::UIConfigPath(), shipped));
    shell->frame = std::make_unique<FrameConfigInfo>();
    shell->frame->loadxml();
    tk::TRef<QimMacBaseViewController> page = Make("TAB");
    auto* tab = dynamic_cast<QimTabViewController*>(page.get());
    ASSERT_NE(tab, nullptr);
    window->ContentView()->AddSubview(page->View());
    page->View()->SetFrame(CRect(0, 0, 800, 600));

    ASSERT_NE(tab->m_segment(), nullptr);
    EXPECT_EQ(*tab->m_segment()->sectionTitles(),
              (std::vector<std::string>{"分时全景", "个股行情", "分时分析"}));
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
    for (const auto& p : grid->m_viewarr())
        EXPECT_TRUE(QimPageClassTable::Shared().IsPlaceholder(p->ClassName()));
    // The other tabs: empty pages of their kinds, made when selected.
    tab->SelectIndex(1);
    EXPECT_EQ(tab->m_curVC()->ClassName(), "QimGGViewController");
}

}  // namespace
