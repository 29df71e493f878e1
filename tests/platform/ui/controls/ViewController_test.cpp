// View controllers: the view loaded on first use, the appearance calls as
// the view enters and leaves windows on screen, and the controller in the
// responder chain.
#include "platform/ui/controls/ViewController.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Application.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CRect;
using Log = std::vector<std::string>;

// Logs its steps as "name:step"; where the view was is checked on the way.
class LoggingController : public tk::CViewController {
public:
    // The log is borrowed and written to at every step, so it has to outlive the controller.
    // Several controllers may share one log, which then shows their steps in a common order.
    LoggingController(std::string strName, Log* pLog)
        : m_strName(std::move(strName)), m_pLog(pLog) {}
    void KeyDown(const tk::CEvent& e) override {
        Add("key");
        // The base passes the event on along the responder chain. Without this call the key would
        // end here and "app:key" would not follow "c:key" in the chain test.
        CViewController::KeyDown(e);
    }
    // Where the view was at each step: its window and whether it showed.
    std::vector<std::pair<tk::CWindow*, bool>> places;

protected:
    void LoadView() override {
        // Logged before SetView, while the view does not count as loaded yet, so this step leaves
        // no entry in places.
        Add("load");
        auto pView = tk::MakeRef<tk::CView>(CRect(0, 0, 100, 80));
        // The child lets tests tell this view from the empty one the base builds, and gives the
        // responder chain test a view below the controller's own.
        AddNewSubview<tk::CView>(pView, CRect(10, 10, 20, 20));
        SetView(pView);
    }
    void ViewDidLoad() override { Add("did-load"); }
    void ViewWillAppear() override { Add("will-appear"); }
    void ViewDidAppear() override { Add("did-appear"); }
    void ViewWillDisappear() override { Add("will-disappear"); }
    void ViewDidDisappear() override { Add("did-disappear"); }

private:
    void Add(const char* pszStep) {
        m_pLog->push_back(m_strName + ":" + pszStep);
        // View() loads the view on first use, so calling it during the load step would start
        // loading again; hence the question first. Once the view is loaded, each logged step adds
        // exactly one place.
        if (IsViewLoaded()) places.emplace_back(View()->Window(), View()->IsOnScreen());
    }
    std::string m_strName;
    Log* m_pLog;
};

class ViewControllerTest : public ::testing::Test {
protected:
    // The log since the last call.
    Log Take() { return std::exchange(m_log, {}); }
    // The fixture keeps a reference of its own, so TearDown reaches every window even when the
    // test's variables are gone.
    tk::TRef<tk::CWindow> NewWindow() {
        auto p = tk::MakeRef<tk::CWindow>(CRect(0, 0, 300, 200));
        m_windows.push_back(p);
        return p;
    }
    // Runs before the members are destroyed, so the windows close while the backend and the log
    // still exist. Closing a window a second time does no harm, as the last step of the appearance
    // test shows.
    void TearDown() override {
        for (auto& p : m_windows)
            p->Close();
    }

    FakeMainLoop m_loop;
    HeadlessScope m_headless;
    Log m_log;
    std::vector<tk::TRef<tk::CWindow>> m_windows;
};

TEST_F(ViewControllerTest, TheViewLoadsOnceOnFirstUse) {
    auto c = tk::MakeRef<LoggingController>("c", &m_log);
    EXPECT_FALSE(c->IsViewLoaded());
    // Neither creating the controller nor asking IsViewLoaded may load the view.
    EXPECT_TRUE(Take().empty());
    tk::CView* pView = c->View();
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->Subviews().size(), 1u);
    // The second use returns the same view, and the log below holds one load, not two.
    EXPECT_EQ(c->View(), pView);
    EXPECT_EQ(Take(), (Log{"c:load", "c:did-load"}));

    // The base builds an empty view.
    auto plain = tk::MakeRef<tk::CViewController>();
    ASSERT_NE(plain->View(), nullptr);
    EXPECT_TRUE(plain->View()->Subviews().empty());
}

TEST_F(ViewControllerTest, AppearanceFollowsTheViewOntoAndOffTheScreen) {
    auto c = tk::MakeRef<LoggingController>("c", &m_log);
    tk::TRef<tk::CWindow> a = NewWindow(), b = NewWindow();
    auto* holder = AddNewSubview<tk::CView>(b->ContentView(), CRect(0, 0, 200, 150));
    // Loads the view now and drops the log of it, so that the steps below yield appearance calls
    // only.
    c->View();
    Take();

    struct Step {
        const char* pszWhat;
        std::function<void()> fn;
        Log expected;
    };
    const Log kAppear = {"c:will-appear", "c:did-appear"};
    const Log kDisappear = {"c:will-disappear", "c:did-disappear"};
    // The steps build on each other: each starts from the windows and the view as the previous one
    // left them, so they cannot be reordered or removed singly. What counts is whether the view is
    // in a window on screen. Moves inside one window and the hidden flag therefore log nothing,
    // while a move between two shown windows logs all four calls.
    const std::vector<Step> steps = {
        {"into a hidden window", [&] { a->ContentView()->AddSubview(c->View()); }, {}},
        {"the window shows", [&] { a->MakeKeyAndOrderFront(); }, kAppear},
        {"shown again", [&] { a->OrderFront(); }, {}},
        {"hidden", [&] { a->OrderOut(); }, kDisappear},
        {"hidden again", [&] { a->OrderOut(); }, {}},
        {"shown", [&] { a->OrderFront(); }, kAppear},
        {"to another hidden window", [&] { holder->AddSubview(c->View()); }, kDisappear},
        {"that one shows", [&] { b->OrderFront(); }, kAppear},
        {"moved inside the window", [&] { b->ContentView()->AddSubview(c->View()); }, {}},
        {"back to the first, shown",
         [&] { a->ContentView()->AddSubview(c->View()); },
         {"c:will-disappear", "c:did-disappear", "c:will-appear", "c:did-appear"}},
        {"hidden flag set", [&] { c->View()->SetHidden(true); }, {}},
        {"hidden flag cleared", [&] { c->View()->SetHidden(false); }, {}},
        {"out of the window", [&] { c->View()->RemoveFromSuperview(); }, kDisappear},
        {"the content view of a shown window", [&] { a->SetContentView(c->View()); }, kAppear},
        {"replaced as content", [&] { a->SetContentView(tk::MakeRef<tk::CView>()); }, kDisappear},
        {"as content again", [&] { a->SetContentView(c->View()); }, kAppear},
        {"the window closes", [&] { a->Close(); }, kDisappear},
        {"closed again", [&] { a->Close(); }, {}},
    };
    for (const Step& step : steps) {
        // Emptied before each step, so that places[i] belongs to the i-th expected log entry.
        c->places.clear();
        step.fn();
        EXPECT_EQ(Take(), step.expected) << step.pszWhat;
        // A disappearing view is still showing in its window when told it
        // will go, and no longer shows there when told it went; an
        // appearing one shows when told it did.
        tk::CWindow* pLeft = nullptr;
        for (size_t i = 0; i < step.expected.size(); ++i) {
            const auto& [pWindow, bShows] = c->places[i];
            if (step.expected[i] == "c:will-disappear") {
                // Remembered for the did-disappear check, which has to know the window the view
                // was leaving.
                pLeft = pWindow;
                EXPECT_TRUE(pWindow != nullptr && bShows) << step.pszWhat;
            }
            if (step.expected[i] == "c:did-disappear") {
                // Only showing in the window it left is ruled out. On a move between two shown
                // windows the view may already show in the new one when it is told it went from
                // the old.
                EXPECT_FALSE(pWindow == pLeft && bShows) << step.pszWhat;
            }
            if (step.expected[i] == "c:did-appear") {
                EXPECT_TRUE(bShows) << step.pszWhat;
            }
        }
    }
}

TEST_F(ViewControllerTest, NestedControllersAreToldParentsFirstAndAViewSwapHandsOver) {
    auto outer = tk::MakeRef<LoggingController>("outer", &m_log);
    auto inner = tk::MakeRef<LoggingController>("inner", &m_log);
    outer->View()->AddSubview(inner->View());
    tk::TRef<tk::CWindow> w = NewWindow();
    w->MakeKeyAndOrderFront();
    // Drops the load steps of both controllers. The empty window that was just shown has none of
    // their views in it yet.
    Take();
    w->ContentView()->AddSubview(outer->View());
    // Both controllers get the will call before either gets the did call, and within each round
    // the outer one comes first.
    EXPECT_EQ(Take(), (Log{"outer:will-appear", "inner:will-appear", "outer:did-appear",
                           "inner:did-appear"}));
    EXPECT_TRUE(inner->IsAppeared());

    // The inner controller takes another view on screen: the old one is
    // told it went, the new one that it came.
    auto pOther = AddNewSubview<tk::CView>(outer->View(), CRect(0, 0, 5, 5));
    // The outer controller logs nothing here, as its own view stays where it is. The old inner
    // view is not removed from the outer view, but from now on it no longer speaks for the inner
    // controller.
    inner->SetView(pOther);
    EXPECT_EQ(Take(), (Log{"inner:will-disappear", "inner:did-disappear", "inner:will-appear",
                           "inner:did-appear"}));
    w->OrderOut();
    // Each inner step appears once although the old and the new view are both in the window: only
    // the current view brings calls.
    EXPECT_EQ(Take(), (Log{"outer:will-disappear", "inner:will-disappear", "outer:did-disappear",
                           "inner:did-disappear"}));
    EXPECT_FALSE(inner->IsAppeared());
}

class KeyLog : public tk::CResponder {
public:
    explicit KeyLog(Log* pLog) : m_pLog(pLog) {}
    // The base is not called, so the key ends at the application's delegate.
    void KeyDown(const tk::CEvent&) override { m_pLog->push_back("app:key"); }

private:
    Log* m_pLog;
};

TEST_F(ViewControllerTest, TheControllerFollowsItsViewInTheResponderChain) {
    auto app = tk::MakeRef<KeyLog>(&m_log);
    tk::CApplication::Shared().SetDelegate(app);
    tk::TRef<tk::CWindow> w = NewWindow();
    auto* holder = AddNewSubview<tk::CView>(w->ContentView(), CRect(0, 0, 200, 150));
    auto c = tk::MakeRef<LoggingController>("c", &m_log);
    holder->AddSubview(c->View());
    tk::CView* pInner = c->View()->Subviews()[0];
    w->MakeKeyAndOrderFront();
    Take();

    std::vector<tk::CResponder*> chain;
    // The limit of 16 ends the walk if the chain ever runs in a circle; seven entries are
    // expected.
    for (tk::CResponder* p = pInner; p != nullptr && chain.size() < 16; p = p->NextResponder())
        chain.push_back(p);
    // The controller comes between its own view and that view's superview, so it sees events its
    // views leave alone before the holder does.
    EXPECT_EQ(chain, (std::vector<tk::CResponder*>{pInner, c->View(), c.get(), holder,
                                                   w->ContentView(), w.get(), app.get()}));

    tk::CEvent key;
    key.nType = tk::kEventKeyDown;
    key.nKeyCode = tk::kKeyReturn;
    // Sent straight to the innermost view, so the log depends on the chain alone and not on which
    // view is first responder.
    pInner->KeyDown(key);
    EXPECT_EQ(Take(), (Log{"c:key", "app:key"}));

    // The controller goes while its view stays in the window: the chain
    // closes over the gap, and the view tells nobody of its appearance.
    tk::TRef<tk::CView> pView = c->View();
    // Drops the last reference and destroys the controller. pView was taken first, because the
    // view can no longer be reached through the controller afterwards.
    c = nullptr;
    EXPECT_EQ(pView->NextResponder(), holder);
    pInner->KeyDown(key);
    EXPECT_EQ(Take(), (Log{"app:key"}));
    w->OrderOut();
    EXPECT_TRUE(Take().empty());
    // The shared application outlives this test, while the delegate writes to a log that goes with
    // the fixture.
    tk::CApplication::Shared().SetDelegate(nullptr);
}

}  // namespace
