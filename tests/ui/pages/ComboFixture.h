// The set-up the composite pages' tests share: a recording stock-
// information column registered under its class name (it keeps the mode it
// was made with), a page made at a size before it is shown (so that it
// appears with its final layout), and the title notifications recorded as
// "<ZQNAME>|<ZQVIEWFLAG>|<DGTLFLAG>".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/NotificationCenter.h"
#include "tests/ui/pages/PagesFixture.h"

class TestInfoPage : public TestPage {
public:
    explicit TestInfoPage(const QimPageInit& init) : TestPage(init), ggmode(init.ggmode) {}
    std::optional<int32_t> ggmode;
};

class ComboTest : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        // The column stands in for the library's own class, which the shell
        // enters first (a real class is never replaced): the table again,
        // the stand-ins before a new shell.
        shell.reset();
        QimPageClassTable::Shared().ResetForTests();
        QimPageClassTable::Shared().RegisterClass(
            "QimGgInfoComboController", {},
            [](const QimPageInit& init) -> tk::TRef<QimMacBaseViewController> {
                return tk::MakeRef<TestInfoPage>(init);
            });
        RegisterStandIns();
        tk::CNotificationCenter::Default().AddObserver(
            this, "MSG_GGHQ_TITLE", nullptr, [this](const tk::CNotification& n) {
                titles.push_back(n.Text("ZQNAME") + "|" + n.Text("ZQVIEWFLAG") + "|" +
                                 n.Text("DGTLFLAG"));
            });
    }
    void TearDown() override {
        tk::CNotificationCenter::Default().RemoveObserver(this);
        PagesTest::TearDown();
    }

    // The page of the frame item, sized, then shown in the window.
    tk::TRef<QimMacBaseViewController> ShowAt(const std::string& itemID, const tk::CRect& rect) {
        tk::TRef<QimMacBaseViewController> pPage = Make(itemID);
        if (!pPage) return nullptr;
        pPage->View()->SetFrame(rect);
        window->ContentView()->AddSubview(pPage->View());
        return pPage;
    }

    // The column's item and the mode item, as frame items.
    static std::string InfoItems(const std::string& modeRunTag = "2,1") {
        return "<Item ID=\"ZXGUNIT\" Title=\"info\" Template=\"Custom\"/>"
               "<Item ID=\"HQGGMODE\" Title=\"mode\" RunTag=\"" +
               modeRunTag + "\"/>";
    }

    std::vector<std::string> titles;
};
