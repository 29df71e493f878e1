// The own-stock page on the headless backend: in normal mode the own-stock
// list page beside the stock-information column, in speed-test
// mode the list page alone, shown in the shared window runner sized by the
// list page's width; the messages it passes and the titles it posts.
#include "ui/pages/QimZxgComboController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/ui/pages/ComboFixture.h"
#include "ui/shell/sdk/QimPageItem.h"
#include "ui/widgets/QimWindowController.h"

namespace {

using platform::CValue;
using tk::CRect;

constexpr const char* kListClass = "QimZXGViewController";

// A list page that knows the width of its speed-test form.
class WideListPage : public TestPage, public IQimZxgListPage {
public:
    using TestPage::TestPage;
    float GetXtcsWidth() override { return s_fWidth; }
    static inline float s_fWidth = 0;
};

class ZxgComboTest : public ComboTest {
protected:
    QimZxgComboController* ShowOwnStock() {
        page = ShowAt("ZXGCOMBO", CRect(0, 0, 700, 500));
        return dynamic_cast<QimZxgComboController*>(page.get());
    }
    // The speed-test page as the shell makes it: for an item of its own,
    // by class.
    tk::TRef<QimMacBaseViewController> MakeSpeedTest() {
        CValue item = CValue::Dictionary();
        item.Set(qimitem::kItemID, CValue::Text("XTCSCOMBO"));
        item.Set(qimitem::kTitle, CValue::Text("主站测速"));
        return QimPageClassTable::Shared().Create("QimZxgComboController",
                                                  QimPageInit{shell.get(), item, CValue(), {}});
    }
    static std::string Items() {
        return "<Item ID=\"ZXGCOMBO\" Title=\"自选\" Template=\"Custom\"/>" + InfoItems();
    }
    tk::TRef<QimMacBaseViewController> page;
};

TEST_F(ZxgComboTest, NormalModeListBesideTheColumn) {
    Configure(Items());
    shell->setM_fGgtitlex(5);
    QimZxgComboController* p = ShowOwnStock();
    ASSERT_NE(p, nullptr);
    QimMacBaseViewController* list = p->m_zxgvc();
    auto* info = dynamic_cast<TestInfoPage*>(p->m_gginfovc());
    ASSERT_TRUE(list && info);
    // The list page is the shell's own-stock list page, made for the column's item.
    EXPECT_EQ(list->ClassName(), kListClass);
    EXPECT_FALSE(QimPageClassTable::Shared().IsPlaceholder(kListClass));
    EXPECT_EQ(qimitem::Text(list->GetItem(), qimitem::kItemID), "ZXGUNIT");
    EXPECT_EQ(list->vcdelegate, p);
    EXPECT_EQ(list->View()->Frame(), CRect(0, 0, 350, 500));
    EXPECT_EQ(info->View()->Frame(), CRect(350, 0, 350, 500));
    EXPECT_EQ(info->ggmode, 2);
    EXPECT_EQ(p->View()->Subviews().back().get(), info->View());
    EXPECT_EQ(titles, (std::vector<std::string>{"|0|", "|2|0"}));
    EXPECT_EQ(shell->m_fGgtitlex(), 350);
    // "GGVIEW" goes on to the column as it came; others stop here.
    PageLog().clear();
    p->OnPushVC(Message("GGVIEW", Stock("600000", "1")));
    p->OnPushVC(Message("RESET_HEIGHT"));
    EXPECT_EQ(LogOf("info"), std::vector<std::string>{"info push GGVIEW -"});
}

TEST_F(ZxgComboTest, SpeedTestModeShowsTheListAloneInTheSharedRunner) {
    Configure(Items());
    shell->setM_fGgtitlex(5);
    page = MakeSpeedTest();
    auto* p = dynamic_cast<QimZxgComboController*>(page.get());
    ASSERT_NE(p, nullptr);
    page->View()->SetFrame(CRect(0, 0, 700, 500));
    window->ContentView()->AddSubview(page->View());
    EXPECT_EQ(p->m_gginfovc(), nullptr);
    QimMacBaseViewController* list = p->m_zxgvc();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ClassName(), kListClass);
    EXPECT_EQ(qimitem::Text(list->GetItem(), qimitem::kItemID), "XTCSCOMBO");
    EXPECT_EQ(list->View()->Frame(), CRect(0, 0, 700, 500));
    EXPECT_EQ(titles, std::vector<std::string>{"|0|"});
    EXPECT_EQ(shell->m_fGgtitlex(), 0);
    PageLog().clear();
    p->OnPushVC(Message("GGVIEW", Stock("600000", "1")));
    EXPECT_TRUE(PageLog().empty());
    p->View()->RemoveFromSuperview();

    // Shown twice by the shell's menu: the same list page, the window 500
    // wide at least.
    QimWindowController* runner = QimWindowController::sharedInstance();
    p->setM_window(runner);
    for (int i = 0; i < 2; ++i) {
        titles.clear();
        p->ShowTestView();
        EXPECT_EQ(runner->myWindow()->Title(), "主站测速");
        EXPECT_EQ(runner->myWindow()->ContentRect().size, (tk::CSize{500, 400}));
        EXPECT_EQ(runner->m_delegate(), p);
        EXPECT_EQ(runner->myWindow()->ContentView(), p->View());
        EXPECT_EQ(p->m_zxgvc(), list);
        EXPECT_EQ(titles, std::vector<std::string>{"|0|"});
        runner->CloseWindow();
    }
}

TEST_F(ZxgComboTest, SpeedTestWindowTakesTheFormsWidthFrom500) {
    // The list page stands in before the shell enters its classes (a real
    // class is never replaced).
    QimPageClassTable::Shared().ResetForTests();
    QimPageClassTable::Shared().RegisterClass(
        kListClass, {}, [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
            return tk::MakeRef<WideListPage>(init);
        });
    shell = std::make_unique<TestShell>();
    Configure(Items());
    QimWindowController* runner = QimWindowController::sharedInstance();
    for (float fForm : {790.0F, 500.0F, 300.0F}) {
        SCOPED_TRACE(fForm);
        WideListPage::s_fWidth = fForm;
        tk::TRef<QimMacBaseViewController> made = MakeSpeedTest();
        auto& p = dynamic_cast<QimZxgComboController&>(*made);
        p.setM_window(runner);
        p.ShowTestView();
        EXPECT_EQ(runner->myWindow()->ContentRect().size.width, std::max(fForm, 500.0F));
        runner->CloseWindow();
    }
}

TEST_F(ZxgComboTest, NoDidAppearTitleInTheSharedRunner) {
    Configure(Items());
    tk::TRef<QimMacBaseViewController> made = Make("ZXGCOMBO");
    auto& p = dynamic_cast<QimZxgComboController&>(*made);
    p.setM_window(QimWindowController::sharedInstance());
    made->View()->SetFrame(CRect(0, 0, 700, 500));
    window->ContentView()->AddSubview(made->View());
    EXPECT_EQ(titles, std::vector<std::string>{"|0|"});
}

}  // namespace
