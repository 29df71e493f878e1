// The shared window runners on the headless backend: showing a page's view
// modally or not, Esc, the close button, handing a window over, reuse and
// placement, and runners opened from one another.
#include "ui/widgets/QimWindowController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/ui/support/ToolkitFixture.h"
#include "ui/widgets/WidgetHooks.h"

namespace {

using tk::CRect;

// The application delegate: a toolkit responder that offers the
// configuration services. Keys must not reach it past the runners' hook.
class AppDelegate : public tk::CResponder, public IConfigServices {
public:
    void KeyDown(const tk::CEvent& e) override { keys.push_back(e.nKeyCode); }
    std::vector<int> keys;
};

struct Hooks : IUserActivityHook, IAppKeyHook {
    void UpdateOperTime() override { ++nActivity; }
    void ProcesskeyDown(const tk::CEvent& e, EProcessKeyFlag nFlag) override {
        keys.emplace_back(e.nKeyCode, nFlag);
    }
    int nActivity = 0;
    std::vector<std::pair<int, EProcessKeyFlag>> keys;
};

class Page : public QimWndDelegate {
public:
    Page(std::string name, std::vector<std::string>* pLog)
        : m_name(std::move(name)), m_pLog(pLog) {}
    void OnCloseWindowController() override {
        ++nClosed;
        m_pLog->push_back(m_name + " told");
    }
    int nClosed = 0;

private:
    std::string m_name;
    std::vector<std::string>* m_pLog;
};

class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        tk::CApplication::Shared().SetDelegate(app);
        SetUserActivityHook(&hooks);
        SetAppKeyHook(&hooks);
        // A run the test fails to end must not wait for ever on the fake clock.
        watchdog = loop.Loop().ScheduleTimer(600, true, [](tk::CTimer&) {
            ADD_FAILURE() << "a modal run did not end";
            tk::CApplication::Shared().AbortModal();
        });
    }
    void TearDown() override {
        QimWindowRunner::ResetSharedInstances();
        SetUserActivityHook(nullptr);
        SetAppKeyHook(nullptr);
        tk::CApplication::Shared().SetDelegate(nullptr);
    }

    static std::vector<QimWindowRunner*> SharedRunners() {
        return {QimWindowController::sharedInstance(), QimWindowController2::sharedInstance(),
                QimWindowController3::sharedInstance()};
    }
    static void Key(QimWindowRunner* pRunner, uint16_t nKey) {
        tk::CHeadlessWindowHost::Of(pRunner->myWindow())->KeyDown(nKey, "");
    }
    static tk::TRef<tk::CView> NewView() { return tk::MakeRef<tk::CView>(CRect(0, 0, 300, 200)); }
    // Where Center puts a window of the runners' size.
    static CRect CentredFrame() {
        tk::TRef<tk::CWindow> p = tk::MakeRef<tk::CWindow>(CRect(0, 0, 1024, 622));
        p->Center();
        return p->ContentRect();
    }

    FakeMainLoop loop;
    HeadlessScope headless;
    tk::TRef<AppDelegate> app = tk::MakeRef<AppDelegate>();
    Hooks hooks;
    std::vector<std::string> log;
    std::shared_ptr<tk::CTimer> watchdog;
};

TEST_F(RunnerTest, EachKindHasOneSharedRunnerWithAWindowOfItsOwn) {
    std::vector<QimWindowRunner*> runners = SharedRunners();
    EXPECT_EQ(runners, SharedRunners());
    tk::TRef<QimWindowController> unshared = QimWindowController::initModalWindow();
    runners.push_back(unshared);
    EXPECT_NE(unshared.get(), QimWindowController::initModalWindow().get());
    for (size_t i = 0; i < runners.size(); ++i) {
        QimWindowRunner* p = runners[i];
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(p->myWindow(), runners[j]->myWindow());
        tk::CWindow* pWindow = p->myWindow();
        EXPECT_EQ(pWindow->ContentRect(), CRect(0, 0, 1024, 622));
        EXPECT_EQ(pWindow->StyleMask(), tk::kStyleTitled | tk::kStyleClosable);
        EXPECT_EQ(pWindow->Title(), "");
        EXPECT_FALSE(pWindow->IsVisible());
        EXPECT_EQ(pWindow->Delegate(), p);
        EXPECT_EQ(p->sdkdelegate(), static_cast<IConfigServices*>(app.get()));
        EXPECT_EQ(p->m_delegate(), nullptr);
        EXPECT_FALSE(p->IsModal());
    }
    EXPECT_EQ(hooks.nActivity, 0);
}

// Esc closes a window shown without a modal run and tells its page once;
// other keys go to the application's key handling with flag 0.
TEST_F(RunnerTest, EscClosesANonModalWindowAndTellsThePageOnce) {
    for (QimWindowRunner* pRunner : SharedRunners()) {
        Page page("page", &log);
        pRunner->setM_delegate(&page);
        pRunner->SetWindowTitle("数据维护");
        tk::TRef<tk::CView> view = NewView();
        int nActivity = hooks.nActivity;
        pRunner->RunFeModal(view);  // returns at once
        tk::CWindow* pWindow = pRunner->myWindow();
        EXPECT_EQ(hooks.nActivity, nActivity + 1);
        EXPECT_TRUE(pWindow->IsVisible());
        EXPECT_TRUE(pWindow->IsKeyWindow());
        EXPECT_EQ(pWindow->ContentView(), view.get());
        EXPECT_EQ(pWindow->ContentRect(), CentredFrame());
        EXPECT_EQ(pWindow->Title(), "数据维护");

        hooks.keys.clear();
        Key(pRunner, tk::kKeyReturn);
        Key(pRunner, tk::kKeyDownArrow);
        EXPECT_EQ(hooks.keys, (std::vector<std::pair<int, EProcessKeyFlag>>{
                                  {tk::kKeyReturn, EProcessKeyFlag::kRunner},
                                  {tk::kKeyDownArrow, EProcessKeyFlag::kRunner}}));
        EXPECT_TRUE(pWindow->IsVisible());

        Key(pRunner, tk::kKeyEscape);
        EXPECT_FALSE(pWindow->IsVisible());
        EXPECT_EQ(page.nClosed, 1);
        EXPECT_EQ(pRunner->m_delegate(), nullptr);
        EXPECT_EQ(pWindow->ContentView(), nullptr);
        EXPECT_EQ(hooks.keys.size(), 2u);  // Esc was taken
        EXPECT_EQ(hooks.nActivity, nActivity + 2);
        pRunner->CloseWindow();  // closing again tells nobody
        EXPECT_EQ(page.nClosed, 1);
    }
    EXPECT_TRUE(app->keys.empty());
}

// During a modal run Esc goes to the application; the close button ends the
// run, and the caller goes on only after its page was told.
TEST_F(RunnerTest, TheCloseButtonEndsAModalRunAfterThePageIsTold) {
    for (QimWindowRunner* pRunner : SharedRunners()) {
        log.clear();
        hooks.keys.clear();
        Page page("page", &log);
        pRunner->setM_delegate(&page);
        tk::TRef<tk::CView> view = NewView();
        loop.Loop().PerformAfterDelay(1, nullptr, [&] {
            EXPECT_TRUE(pRunner->IsModal());
            EXPECT_EQ(tk::CApplication::Shared().ModalWindow(), pRunner->myWindow());
            Key(pRunner, tk::kKeyEscape);
            EXPECT_TRUE(pRunner->myWindow()->IsVisible());
            log.push_back("close button");
            pRunner->myWindow()->PerformClose();
        });
        pRunner->RunModal(view);
        log.push_back("returned");
        EXPECT_EQ(log, (std::vector<std::string>{"close button", "page told", "returned"}));
        EXPECT_EQ(hooks.keys, (std::vector<std::pair<int, EProcessKeyFlag>>{
                                  {tk::kKeyEscape, EProcessKeyFlag::kRunner}}));
        EXPECT_FALSE(pRunner->IsModal());
        EXPECT_FALSE(pRunner->myWindow()->IsVisible());
        EXPECT_EQ(tk::CApplication::Shared().ModalWindow(), nullptr);

        // No longer modal: Esc closes the window when it is shown again.
        pRunner->RunFeModal(view);
        Key(pRunner, tk::kKeyEscape);
        EXPECT_FALSE(pRunner->myWindow()->IsVisible());
    }
}

TEST_F(RunnerTest, HandingOverTellsTheEarlierPageOnce) {
    QimWindowRunner* pRunner = QimWindowController2::sharedInstance();
    Page a("A", &log), b("B", &log);
    pRunner->setM_delegate(&a);
    pRunner->setM_delegate(&a);
    EXPECT_TRUE(log.empty());
    pRunner->RunFeModal(NewView());
    pRunner->setM_delegate(&b);
    EXPECT_EQ(log, std::vector<std::string>{"A told"});
    pRunner->setM_delegate(&b);
    EXPECT_EQ(pRunner->m_delegate(), &b);
    tk::TRef<tk::CView> view = NewView();
    pRunner->RunFeModal(view);  // replaces the content, tells nobody
    EXPECT_EQ(pRunner->myWindow()->ContentView(), view.get());
    pRunner->CloseWindow();
    EXPECT_EQ(log, (std::vector<std::string>{"A told", "B told"}));
    EXPECT_EQ(a.nClosed + b.nClosed, 2);

    // Clearing the delegate tells the page that held the window.
    pRunner->setM_delegate(&a);
    pRunner->setM_delegate(nullptr);
    EXPECT_EQ(a.nClosed, 2);
    pRunner->RunFeModal(NewView());
    pRunner->CloseWindow();  // no page, nothing told; the content still goes
    EXPECT_EQ(pRunner->myWindow()->ContentView(), nullptr);
    EXPECT_EQ(log.size(), 3u);
}

TEST_F(RunnerTest, TheWindowServesAgainAtOnce) {
    QimWindowRunner* pRunner = QimWindowController3::sharedInstance();
    tk::CWindow* pWindow = pRunner->myWindow();
    size_t nWindows = tk::CApplication::Shared().Windows().size();
    Page page("page", &log);
    for (int i = 0; i < 3; ++i) {
        pRunner->setM_delegate(&page);
        tk::TRef<tk::CView> view = NewView();
        pRunner->RunFeModal(view);
        EXPECT_EQ(pRunner->myWindow(), pWindow);
        EXPECT_EQ(pWindow->ContentView(), view.get());
        EXPECT_TRUE(pWindow->IsVisible());
        pRunner->CloseWindow();
    }
    EXPECT_EQ(page.nClosed, 3);
    EXPECT_EQ(tk::CApplication::Shared().Windows().size(), nWindows);
}

TEST_F(RunnerTest, NoCenterKeepsTheFramePlacedBefore) {
    QimWindowRunner* pRunner = QimWindowController::sharedInstance();
    const CRect rPlaced(40, 60, 510, 340);
    pRunner->SetWindowFrame(rPlaced);
    pRunner->RunFeModal_NoCenter(NewView());
    EXPECT_EQ(pRunner->myWindow()->ContentRect(), rPlaced);
    EXPECT_TRUE(pRunner->myWindow()->IsKeyWindow());
    pRunner->CloseWindow();

    pRunner->SetWindowFrame(rPlaced);
    pRunner->RunFeModal(NewView());
    CRect rShown = pRunner->myWindow()->ContentRect();
    EXPECT_EQ(rShown.size, rPlaced.size);
    EXPECT_NE(rShown.origin, rPlaced.origin);
    pRunner->SetWindowFrame(rPlaced);
    pRunner->BringToFront();
    EXPECT_EQ(pRunner->myWindow()->ContentRect(), rShown);
}

// A page may go while it holds a window; the runner forgets it rather than
// calling it (under ASan a call would be a use after free).
TEST_F(RunnerTest, APageThatWentIsNotTold) {
    QimWindowRunner* pRunner = QimWindowController::sharedInstance();
    auto gone = std::make_unique<Page>("gone", &log);
    pRunner->setM_delegate(gone.get());
    pRunner->RunFeModal(NewView());
    gone.reset();
    EXPECT_EQ(pRunner->m_delegate(), nullptr);
    Key(pRunner, tk::kKeyEscape);
    EXPECT_FALSE(pRunner->myWindow()->IsVisible());

    auto held = std::make_unique<Page>("held", &log);
    pRunner->setM_delegate(held.get());
    held.reset();
    Page next("next", &log);
    pRunner->setM_delegate(&next);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(pRunner->m_delegate(), &next);
}

// A dialog opens a further one in the second runner. Closing the first
// window (as a scheme change closes every shared window) ends the first
// run only: the second keeps its run until its own window closes.
TEST_F(RunnerTest, ClosingOneRunnersWindowLeavesAnothersRun) {
    QimWindowRunner* pFirst = QimWindowController::sharedInstance();
    QimWindowRunner* pSecond = QimWindowController2::sharedInstance();
    Page first("first", &log), second("second", &log);
    pFirst->setM_delegate(&first);
    loop.Loop().PerformAfterDelay(1, nullptr, [&] {
        pSecond->setM_delegate(&second);
        loop.Loop().PerformAfterDelay(1, nullptr, [&] {
            pFirst->CloseWindow();
            EXPECT_TRUE(pSecond->myWindow()->IsVisible());
            EXPECT_EQ(tk::CApplication::Shared().ModalWindow(), pSecond->myWindow());
            log.push_back("second still runs");
        });
        loop.Loop().PerformAfterDelay(2, nullptr, [&] { pSecond->CloseWindow(); });
        pSecond->RunModal(NewView());
        log.push_back("second returned");
    });
    pFirst->RunModal(NewView());
    log.push_back("first returned");
    EXPECT_EQ(log, (std::vector<std::string>{"first told", "second still runs", "second told",
                                             "second returned", "first returned"}));
    EXPECT_FALSE(pFirst->IsModal());
    EXPECT_FALSE(pSecond->IsModal());
}

}  // namespace
