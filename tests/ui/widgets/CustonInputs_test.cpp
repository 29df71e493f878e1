// The focus-reporting inputs in a headless window: focus and released keys
// reported to the form per input, user activity from the combo box and the
// buttons, and the buttons' presses.
#include "ui/widgets/CustonInputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/controls/Menu.h"
#include "tests/platform/ui/support/ToolkitFixture.h"
#include "ui/widgets/MenuButtons.h"
#include "ui/widgets/WidgetHooks.h"

namespace {

using tk::CRect;

// The form: records every report as "call:tag".
class Form : public getFocusDelegate {
public:
    void getFocus(int n) override { log.push_back("focus:" + std::to_string(n)); }
    void getEnter(int n) override { log.push_back("enter:" + std::to_string(n)); }
    void getPrev(int n) override { log.push_back("prev:" + std::to_string(n)); }
    void getEsc(int n) override { log.push_back("esc:" + std::to_string(n)); }
    void getKeyUp(const tk::CEvent&) override { log.push_back("keyup"); }
    std::vector<std::string> log;
};

struct Activity : IUserActivityHook {
    void UpdateOperTime() override { ++nCount; }
    int nCount = 0;
};

// Catches the key-ups an input passes up the responder chain.
class Content : public tk::CView {
public:
    using tk::CView::CView;
    void KeyUp(const tk::CEvent& e) override { passed.push_back(e.nKeyCode); }
    std::vector<int> passed;
};

class InputsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUserActivityHook(&activity);
        auto content = tk::MakeRef<Content>(CRect(0, 0, 400, 300));
        window->SetContentView(content);
        pContent = content.get();
    }
    void TearDown() override { SetUserActivityHook(nullptr); }

    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window{CRect(100, 100, 400, 300)};
    Content* pContent = nullptr;
    Form form;
    Activity activity;
};

TEST_F(InputsTest, ReportFocusAndReleasedNavigationKeysPerInput) {
    auto* field = AddNewSubview<CustonTextField>(pContent, CRect(10, 10, 100, 22));
    auto* combo = AddNewSubview<CustonComboBox>(pContent, CRect(10, 40, 100, 22));
    auto* secure = AddNewSubview<CustomSecureTextField>(pContent, CRect(10, 70, 100, 22));
    field->SetTag(1);
    combo->SetTag(2);
    secure->SetTag(3);
    field->setFocusDelegate(&form);
    combo->setFocusDelegate(&form);
    secure->setFocusDelegate(&form);

    struct Case {
        tk::CView* pInput;
        const char* name;
        // Reports for Return, keypad Enter, Down, Up, Esc, "a" released.
        std::vector<std::string> reports;
        int nActivity;            // user activity reported by the six key-ups
        std::vector<int> passed;  // key-ups handed up the responder chain
    };
    const Case cases[] = {
        {field,
         "text field",
         {"focus:1", "enter:1", "enter:1", "enter:1", "prev:1", "esc:1"},
         0,
         {36, 76, 125, 126, 53, 0}},
        {combo, "combo box", {"focus:2", "enter:2", "enter:2", "enter:2", "prev:2"}, 6, {}},
        {secure, "secure field", {"focus:3", "enter:3", "enter:3", "enter:3", "prev:3"}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.log.clear();
        pContent->passed.clear();
        activity.nCount = 0;
        ASSERT_TRUE(window->MakeFirstResponder(c.pInput));
        for (uint16_t k : {tk::kKeyReturn, tk::kKeyPadEnter, tk::kKeyDownArrow, tk::kKeyUpArrow,
                           tk::kKeyEscape, tk::kKeyA})
            window.Host().KeyUp(k, "");
        EXPECT_EQ(form.log, c.reports);
        EXPECT_EQ(activity.nCount, c.nActivity);
        // Only the text field's base sees the key-ups (and passes them on).
        EXPECT_EQ(pContent->passed, c.passed);
    }
}

TEST_F(InputsTest, InputsWithoutAFormReportNothing) {
    auto* combo = AddNewSubview<CustonComboBox>(pContent, CRect(10, 40, 100, 22));
    ASSERT_TRUE(window->MakeFirstResponder(combo));
    window.Host().KeyUp(tk::kKeyReturn, "");
    EXPECT_TRUE(form.log.empty());
    EXPECT_EQ(activity.nCount, 1) << "activity still counts";
}

TEST_F(InputsTest, MenuButtonReportsActivityEvenWhenDisabledAndSendsNoAction) {
    auto* button = AddNewSubview<MyNsButton>(pContent, CRect(10, 10, 80, 24), "menu");
    int nActions = 0;
    button->SetAction([&](tk::CControl*) { ++nActions; });
    EXPECT_FALSE(button->m_bmenuflag);

    struct Case {
        const char* name;
        bool bEnabled, bMenuFlag;
        bool bMenuShows;
    };
    const Case cases[] = {
        {"enabled with the flag", true, true, true},
        {"enabled without the flag", true, false, false},
        {"disabled with the flag", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto menu = tk::MakeRef<tk::CMenu>();
        menu->AddItem(tk::MakeRef<tk::CMenuItem>("item"));
        button->SetMenu(menu);
        button->SetEnabled(c.bEnabled);
        button->m_bmenuflag = c.bMenuFlag;
        activity.nCount = 0;
        bool bShown = false;
        // The menu's tracking loop: note it showed and close it.
        loop.Loop().PerformAfterDelay(0, nullptr, [&] {
            bShown = tk::CMenu::TrackedMenu() != nullptr;
            tk::CMenu::CancelTracking();
        });
        window.Host().MouseDown(tk::CPoint{50, 20});
        window.Host().MouseUp(tk::CPoint{50, 20});
        loop.Clock().Advance(1);
        loop.Loop().RunPending();
        EXPECT_EQ(activity.nCount, 1);
        EXPECT_EQ(bShown, c.bMenuShows);
        EXPECT_EQ(nActions, 0);
    }
}

TEST_F(InputsTest, FlatButtonPressFlipsStateAndReleaseSendsAction) {
    auto* button = AddNewSubview<QimFlatButton>(pContent, CRect(10, 10, 80, 24), "flat");
    int nActions = 0;
    button->SetAction([&](tk::CControl*) { ++nActions; });
    button->SetState(tk::kStateMixed);
    const tk::CPoint ptIn{50, 20};  // window coordinates: inside the button

    window.Host().MouseDown(ptIn);
    EXPECT_EQ(button->State(), tk::kStateOn) << "anything but on becomes on";
    EXPECT_TRUE(button->IsHighlighted());
    window.Host().MouseUp(ptIn);
    EXPECT_FALSE(button->IsHighlighted());
    EXPECT_EQ(button->State(), tk::kStateOn) << "the release flips nothing";
    EXPECT_EQ(nActions, 1);
    window.Host().MouseDown(ptIn);
    EXPECT_EQ(button->State(), tk::kStateOff);
    window.Host().MouseUp(ptIn);
    EXPECT_EQ(activity.nCount, 2);

    button->SetEnabled(false);
    window.Host().MouseDown(ptIn);
    window.Host().MouseUp(ptIn);
    EXPECT_EQ(activity.nCount, 3) << "disabled: still activity";
    EXPECT_EQ(button->State(), tk::kStateOff);
    EXPECT_EQ(nActions, 2);
}

}  // namespace
