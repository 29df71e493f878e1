// The news page on the headless backend: its tab page reaching 40 points
// below the page, the news mark handed down, the messages dropped and the
// title it posts.
#include "ui/pages/QimZxComboController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ui/pages/ComboFixture.h"
#include "ui/pages/QimTabViewController.h"

namespace {

using tk::CRect;

class ZxComboTest : public ComboTest {};

TEST_F(ZxComboTest, TabPageReachesFortyPointsBelowAndIsMarkedAsNews) {
    Configure(
        "<Item ID=\"ZXCOMBO\" Title=\"资讯\" Template=\"Custom\">"
        "<Item ID=\"TPLAIN\" Template=\"Custom\" Title=\"news\"/></Item>");
    shell->setM_fGgtitlex(5);
    tk::TRef<QimMacBaseViewController> page = ShowAt("ZXCOMBO", CRect(0, 0, 700, 500));
    auto* p = dynamic_cast<QimZxComboController*>(page.get());
    ASSERT_NE(p, nullptr);
    auto* tab = dynamic_cast<QimTabViewController*>(p->m_tabvc());
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->View()->Frame(), CRect(0, 0, 700, 540));
    EXPECT_TRUE(tab->m_bzixunflag);
    ASSERT_NE(tab->m_curVC(), nullptr);
    EXPECT_TRUE(tab->m_curVC()->m_bzixunflag);
    EXPECT_EQ(titles, std::vector<std::string>{"资讯|0|"});
    EXPECT_EQ(shell->m_fGgtitlex(), 0);
    // Every message stops here.
    PageLog().clear();
    dynamic_cast<TestPage&>(*tab->m_curVC()).Raise(Message("GGVIEW", Stock("600000", "1")));
    EXPECT_EQ(LogOf("news"), std::vector<std::string>{});
    p->View()->SetFrame(CRect(0, 0, 300, 200));
    EXPECT_EQ(tab->View()->Frame(), CRect(0, 0, 300, 240));
}

}  // namespace
