// Objects whose last other reference goes inside a call of their own: the
// call keeps them until it returns (AddressSanitizer reports otherwise).
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/controls/Alert.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/ComboBox.h"
#include "platform/ui/controls/ImageView.h"
#include "platform/ui/controls/Menu.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CRect;
using tk::TRef;

// The cases run one after another inside a single test and share this loop, headless scope and
// window, so each case has to leave the content view empty for the next one.
class LifetimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fails the test, then cancels menu tracking and aborts the modal run, so whichever nested
        // run is stuck ends and the failure is reported instead of a hang.
        watchdog = loop.Loop().ScheduleTimer(600, true, [](tk::CTimer&) {
            ADD_FAILURE() << "a menu, list or modal run did not end";
            tk::CMenu::CancelTracking();
            tk::CApplication::Shared().AbortModal();
        });
    }
    // Looks up the key window at the moment of the call, so keys and clicks go to the sheet, menu
    // or list that is up then and not to the fixture's window.
    tk::CHeadlessWindowHost* KeyHost() {
        return tk::CHeadlessWindowHost::Of(tk::CApplication::Shared().KeyWindow());
    }
    tk::CView* Content() { return window->ContentView(); }

    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window{CRect(0, 0, 400, 300)};
    std::shared_ptr<tk::CTimer> watchdog;
};

// Closes its window when the window is resized, and drops the caller's
// reference when the window closes.
class ClosingDelegate : public tk::IWindowDelegate {
public:
    // Closing from inside the resize notification makes WindowWillClose run nested in the caller's
    // SetContentRect.
    void WindowDidResize(tk::CWindow* p) override { p->Close(); }
    void WindowWillClose(tk::CWindow*) override {
        // Counted before the caller's reference is cleared, because clearing it lets go of the
        // window while its own close is still on the stack.
        ++*pActions;
        *pHeld = nullptr;
    }
    // Points at the caller's own reference. Both pointers are used without a check, so they must
    // be set before the window is resized.
    TRef<tk::CWindow>* pHeld = nullptr;
    int* pActions = nullptr;
};

// Removes the combo box from inside its own selection notification. The case using it keeps a
// plain pointer, which must not be used after the choice.
class RemovingComboDelegate : public tk::IComboBoxDelegate {
public:
    void SelectionDidChange(tk::CComboBox* c) override {
        ++*pActions;
        c->RemoveFromSuperview();  // its superview held it alone
    }
    int* pActions = nullptr;
};

TEST_F(LifetimeTest, ObjectsLiveThroughCallsThatDropTheirLastOtherReference) {
    struct Case {
        const char* name;
        // Runs one case; the case reports each action through the counter it is given.
        std::function<void(int* pActions)> run;
    };
    const Case cases[] = {
        {"a button removed and dropped by its action, clicked in code",
         [&](int* pActions) {
             TRef<tk::CButton> held = tk::MakeRef<tk::CButton>(CRect(10, 10, 80, 24), "OK");
             Content()->AddSubview(held);
             // A plain pointer adds no reference, so once the action clears held, nothing in the
             // test keeps the button during PerformClick.
             tk::CButton* p = held;
             // held is captured by reference; a copy would make the button's own action keep the
             // button alive and defeat the case.
             p->SetAction([&held, pActions](tk::CControl* c) {
                 ++*pActions;
                 c->RemoveFromSuperview();
                 held = nullptr;
             });
             p->PerformClick();
         }},
        {"the same button clicked by a press and release in its window",
         [&](int* pActions) {
             TRef<tk::CButton> held = tk::MakeRef<tk::CButton>(CRect(10, 10, 80, 24), "OK");
             Content()->AddSubview(held);
             held->SetAction([&held, pActions](tk::CControl* c) {
                 ++*pActions;
                 c->RemoveFromSuperview();
                 held = nullptr;
             });
             // (20, 20) lies inside the button, which covers x 10 to 90 and y 10 to 34.
             window.Host().MouseDown({20, 20});
             window.Host().MouseUp({20, 20});
         }},
        {"a view held by its superview alone removes itself in its action",
         [&](int* pActions) {
             // Just a plain pointer comes back here, so p must not be used once the release below
             // has run the action.
             auto* p = AddNewSubview<tk::CImageView>(Content(), CRect(10, 10, 50, 50));
             p->SetAction([pActions](tk::CControl* c) {
                 ++*pActions;
                 c->RemoveFromSuperview();
             });
             window.Host().MouseDown({30, 30});
             window.Host().MouseUp({30, 30});
         }},
        {"a window held by the caller alone, closed by its own delegate",
         [&](int* pActions) {
             // Declared before held, so it is destroyed after it and outlives the window that was
             // given its address.
             ClosingDelegate delegate;
             TRef<tk::CWindow> held = tk::MakeRef<tk::CWindow>(CRect(0, 0, 100, 80));
             delegate.pHeld = &held;
             delegate.pActions = pActions;
             held->SetDelegate(&delegate);
             held->MakeKeyAndOrderFront();
             tk::CWindow* p = held;
             // Going from 100 to 120 wide sets off the whole chain: resize notification, close,
             // held cleared, all before this call returns.
             p->SetContentRect(CRect(0, 0, 120, 80));
             EXPECT_FALSE(held);
         }},
        {"an alert shown as a sheet and dropped",
         [&](int* pActions) {
             {
                 // The inner block ends the test's reference while the sheet is still up, so the
                 // Return key below has to reach the callback without it.
                 TRef<tk::CAlert> alert = tk::MakeRef<tk::CAlert>();
                 alert->AddButton("确定");
                 alert->BeginSheetModalForWindow(&*window, [pActions](int) { ++*pActions; });
             }
             KeyHost()->KeyDown(tk::kKeyReturn, "\r");
             EXPECT_EQ(window->AttachedSheet(), nullptr);
         }},
        {"a context menu whose action drops the menu",
         [&](int* pActions) {
             auto* button = AddNewSubview<tk::CButton>(Content(), CRect(10, 10, 80, 24), "菜单");
             TRef<tk::CMenu> menu = tk::MakeRef<tk::CMenu>();
             menu->AddItem("删除", [&menu, pActions](tk::CMenuItem*) {
                 ++*pActions;
                 menu = nullptr;
             });
             // Queued first, because PopUpContextMenu comes back only after the menu is done; the
             // keys arrive 0.1 s later from inside its run.
             loop.Loop().PerformAfterDelay(0.1, nullptr, [&] {
                 KeyHost()->KeyDown(tk::kKeyDownArrow, "");
                 KeyHost()->KeyDown(tk::kKeyReturn, "\r");
             });
             tk::CEvent e;
             e.ptWindow = {20, 20};
             tk::CMenu::PopUpContextMenu(menu, e, button);
             EXPECT_FALSE(menu);
             // The action drops the menu and not the button, so the button is removed here for the
             // check that the content view is empty.
             button->RemoveFromSuperview();
         }},
        {"a combo box whose list's choice removes it",
         [&](int* pActions) {
             RemovingComboDelegate delegate;
             delegate.pActions = pActions;
             auto* combo = AddNewSubview<tk::CComboBox>(Content(), CRect(10, 200, 150, 25));
             combo->AddItem("自选股");
             combo->AddItem("分组1");
             combo->SetEditable(false);
             combo->SetComboDelegate(&delegate);
             // Queued before the click that opens the list, so that KeyHost finds the list's
             // window when this runs. FromTop takes a point measured from the top of that window.
             loop.Loop().PerformAfterDelay(0.1, nullptr, [&] {
                 tk::CHeadlessWindowHost* h = KeyHost();
                 h->MouseDown(h->FromTop({20, 20 + 10}));
                 h->MouseUp(h->FromTop({20, 20 + 10}));
             });
             // (50, 212) is inside the combo box, which covers x 10 to 160 and y 200 to 225.
             window.Host().MouseDown({50, 212});
             window.Host().MouseUp({50, 212});
             EXPECT_TRUE(Content()->Subviews().empty());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int nActions = 0;
        c.run(&nActions);
        // Zero would mean the action was lost along with its object, two that it ran twice.
        EXPECT_EQ(nActions, 1);
        EXPECT_TRUE(Content()->Subviews().empty());
        // Runs whatever the case left due, so that it cannot act in the middle of the next case.
        loop.Loop().RunPending();
    }
}

}  // namespace
