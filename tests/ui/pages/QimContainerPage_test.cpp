// The routing of page messages over a real tree made by the page factory:
// a tab page (the top, without a parent) holding a split page holding a
// scroll page of three test pages beside a fourth page. A message raised by
// a leaf climbs to the top and comes down once to every page; containers
// remember the security of a "GGVIEW"; stock pages get InitWithGGInfos.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/pages/PagesFixture.h"
#include "ui/pages/QimScrollViewController.h"
#include "ui/pages/QimTabViewController.h"
#include "ui/pages/QimViewLayoutViewController.h"
#include "ui/shell/sdk/QimPageMessage.h"

namespace {

using platform::CValue;
using tk::CRect;

const char* const kTree =
    "<Item ID=\"ROOT\" Template=\"Tab\" Title=\"根\">"
    "  <Item ID=\"SPLIT\" Template=\"ViewLayout\" Title=\"分栏\" RunParam=\"Vertical:1\">"
    "    <Item ID=\"COL\" Template=\"VScroll\" Title=\"列\">"
    "      <Item ID=\"TSTOCK\" Template=\"Custom\" Title=\"A\" RunParam=\"Height:200\"/>"
    "      <Item ID=\"TPLAIN\" Template=\"Custom\" Title=\"B\" RunParam=\"Height:100\"/>"
    "      <Item ID=\"TSTOCK\" Template=\"Custom\" Title=\"C\" RunParam=\"Height:100\"/>"
    "    </Item>"
    "    <Item ID=\"TPLAIN\" Template=\"Custom\" Title=\"D\"/>"
    "  </Item>"
    "  <Item ID=\"TPLAIN\" Template=\"Custom\" Title=\"E\"/>"
    "</Item>"
    "<Item ID=\"EMPTYCOL\" Template=\"VScroll\" Title=\"空列\"/>";

class RoutingTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        Configure(kTree);
        root = Show("ROOT", CRect(0, 0, 800, 600));
        ASSERT_TRUE(root);
        auto* pTab = dynamic_cast<QimTabViewController*>(root.get());
        ASSERT_NE(pTab, nullptr);
        split = dynamic_cast<QimViewLayoutViewController*>(pTab->m_VCArr()[0].get());
        ASSERT_NE(split, nullptr);
        column = dynamic_cast<QimScrollViewController*>(split->m_viewcontrollers()[0].get());
        ASSERT_NE(column, nullptr);
        PageLog().clear();
    }

    tk::TRef<QimMacBaseViewController> root;
    QimViewLayoutViewController* split = nullptr;
    QimScrollViewController* column = nullptr;
};

TEST_F(RoutingTest, ATreeOfFourLeavesIsBuiltOnce) {
    EXPECT_EQ(column->m_VCArr().size(), 3u);
    EXPECT_EQ(split->m_viewcontrollers().size(), 2u);
    // The tree's parents: the tab page's first page has the tab page.
    EXPECT_EQ(split->vcdelegate, root.get());
    EXPECT_EQ(column->vcdelegate, split);
    EXPECT_EQ(Find(root, "A")->vcdelegate, column);
    EXPECT_EQ(Find(root, "D")->parentvc().get(), split);
    EXPECT_EQ(Find(root, "E"), nullptr);  // the second tab is made on selection
}

TEST_F(RoutingTest, AMessageRaisedByALeafComesDownOnceToEveryLeaf) {
    struct Case {
        const char* pszRaiser;
        CValue msg;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"A",
         Message("GGVIEW", Stock("600000", "1")),
         {"A init 600000/1/-", "B push GGVIEW MSG_DIRECTION_DELIVER", "C init 600000/1/-",
          "D push GGVIEW MSG_DIRECTION_DELIVER"}},
        {"D",
         Message("GGVIEW", Stock("000001", "0")),
         {"A init 000001/0/-", "B push GGVIEW MSG_DIRECTION_DELIVER", "C init 000001/0/-",
          "D push GGVIEW MSG_DIRECTION_DELIVER"}},
        // Any other message goes to every page through DeliverMsg, the
        // raiser included, once.
        {"B",
         Message("RESET_HEIGHT"),
         {"A push RESET_HEIGHT MSG_DIRECTION_DELIVER", "B push RESET_HEIGHT MSG_DIRECTION_DELIVER",
          "C push RESET_HEIGHT MSG_DIRECTION_DELIVER",
          "D push RESET_HEIGHT MSG_DIRECTION_DELIVER"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszRaiser);
        PageLog().clear();
        Find(root, c.pszRaiser)->Raise(c.msg);
        EXPECT_EQ(PageLog(), c.log);
        if (c.msg.Get("MSGTYPE").AsText() != "GGVIEW") continue;
        const std::string code = c.msg.Get("PARAM0").Get("ZQCODE").AsText();
        const uint64_t nSetcode = code == "600000" ? 1 : 0;
        for (QimMacBaseViewController* p :
             {root.get(), static_cast<QimMacBaseViewController*>(split),
              static_cast<QimMacBaseViewController*>(column)}) {
            EXPECT_EQ(p->curcode, code);
            EXPECT_EQ(p->cursetcode, nSetcode);
        }
    }
}

// A message handed to a container that has a parent goes up only: the
// container's other children do not hear it from it.
TEST_F(RoutingTest, AMessageFromBelowIsNotPassedToSiblingsOnTheWayUp) {
    tk::TRef<TestPage> parent =
        tk::MakeRef<TestPage>(QimPageInit{shell.get(), Stock("", ""), {}, {}});
    column->setVcdelegate(parent);
    PageLog().clear();
    Find(root, "A")->Raise(Message("GGVIEW", Stock("600000", "1")));
    EXPECT_EQ(PageLog(), (std::vector<std::string>{" push GGVIEW MSG_DIRECTION_CONVERGE"}));
    EXPECT_EQ(column->curcode, "");
}

TEST_F(RoutingTest, AContainerWithoutChildrenStillRecordsTheSecurity) {
    tk::TRef<QimMacBaseViewController> empty = Show("EMPTYCOL", CRect(0, 0, 100, 100));
    shell->DeliverMsg(empty, Message("GGVIEW", Stock("399001", "0")));
    EXPECT_EQ(empty->curcode, "399001");
    EXPECT_EQ(empty->cursetcode, 0u);
    shell->DeliverMsg(empty, Message("GGVIEW", Stock("600519", "1")));
    EXPECT_EQ(empty->cursetcode, 1u);
}

// The main window's stock switch on a master page that is a container.
TEST_F(RoutingTest, OnSwitchGgRoutesTheStockDownFromTheTop) {
    CValue dict = CValue::Dictionary();
    dict.Set("ZQCODE", CValue::Text("600036"));
    dict.Set("ZQSETCODE", CValue::Integer(1));
    dict.Set("TARGET", CValue::Integer(0));
    dynamic_cast<IQimMasterPage&>(*root).OnSwitchGg(dict);
    EXPECT_EQ(PageLog(), (std::vector<std::string>{
                             "A init 600036/1/0", "B push GGVIEW MSG_DIRECTION_DELIVER",
                             "C init 600036/1/0", "D push GGVIEW MSG_DIRECTION_DELIVER"}));
    EXPECT_EQ(root->cursetcode, 1u);
}

}  // namespace
