// Toolkit calls made off the main thread: a debug build stops with the
// function's name, the refusing action (release builds) changes nothing and
// reports each function once.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/ui/controls/ScrollView.h"
#include "platform/ui/controls/TableView.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/controls/WebView.h"
#include "tests/platform/ui/support/ToolkitFixture.h"

namespace {

using tk::CRect;

class CountingSource : public tk::ITableViewDataSource {
public:
    int NumberOfRows(tk::CTableView*) override {
        // The count shows whether the table asked for its rows again, which is how a reload that
        // took effect would become visible.
        ++nAsked;
        return 3;
    }
    int nAsked = 0;
};

class ThreadChecks : public ::testing::Test {
protected:
    void SetUp() override {
        view = AddNewSubview<tk::CView>(window->ContentView(), CRect(10, 10, 50, 50));
        field = AddNewSubview<tk::CTextField>(window->ContentView(), CRect(10, 70, 100, 24));
        // This value is the reference for the refused SetStringValue call, which tries to replace
        // it with "000001".
        field->SetStringValue("600000");
        auto* scroll =
            AddNewSubview<tk::CScrollView>(window->ContentView(), CRect(150, 0, 150, 100));
        table = tk::MakeRef<tk::CTableView>();
        scroll->SetDocumentView(table);
        table->SetDataSource(&source);
        web = AddNewSubview<tk::CWebView>(window->ContentView(), CRect(0, 100, 100, 50));
        // Rendering once clears the display flags left by building the views. Without it the
        // checks for NeedsDisplay would fail before any call was made.
        window.Host().Render();
    }

    struct Entry {
        // The text is used as a pattern. The first entry ends in an escaped bracket, so that it
        // cannot be satisfied by SetNeedsDisplayInRect, which begins with the same name.
        const char* name;            // what the stopping message names
        std::function<void()> call;  // made on a worker
        // Runs on the main thread after the call and checks that the state is as before. The death
        // test does not use it.
        std::function<void()> unchanged;
    };
    // The list also takes the values to compare with (timer deadline, row questions, render
    // count), so it has to be built after SetUp and before the first of its calls. The lambdas
    // hold the fixture by pointer and must not outlive it.
    std::vector<Entry> Entries() {
        const double fDeadline = tk::CRunLoop::Main().NextDeadline();
        const int nAsked = source.nAsked;
        // Both flags are checked, because marking a view can also mark its window: the main-thread
        // call at the end of the refusal test shows exactly that.
        auto Clean = [this] {
            EXPECT_FALSE(window->NeedsDisplay());
            EXPECT_FALSE(view->NeedsDisplay());
        };
        return {
            {"CView::SetNeedsDisplay\\(", [this] { view->SetNeedsDisplay(); }, Clean},
            {"CView::SetNeedsDisplayInRect",
             [this] { view->SetNeedsDisplayInRect(CRect(0, 0, 5, 5)); }, Clean},
            {"CView::Display", [this] { view->Display(); },
             [this, n = window.Host().RenderCount()] {
                 // n was taken when the list was built, so a render that Display caused would show
                 // as a higher count.
                 EXPECT_EQ(window.Host().RenderCount(), n);
             }},
            {"CWindow::Invalidate", [this] { window->Invalidate(CRect(0, 0, 20, 20)); }, Clean},
            {"CView::SetFrame", [this] { view->SetFrame(CRect(0, 0, 5, 5)); },
             [this] { EXPECT_EQ(view->Frame(), CRect(10, 10, 50, 50)); }},
            {"CView::AddSubview", [this] { view->AddSubview(loose); },
             [this] { EXPECT_EQ(loose->Superview(), nullptr); }},
            {"CTextField::SetStringValue", [this] { field->SetStringValue("000001"); },
             [this] { EXPECT_EQ(field->StringValue(), "600000"); }},
            {"CTableView::ReloadData", [this] { table->ReloadData(); },
             [this, nAsked] { EXPECT_EQ(source.nAsked, nAsked); }},
            {"CWebView::LoadHtmlString", [this] { web->LoadHtmlString("<p>1</p>"); },
             [this] {
                 EXPECT_FALSE(web->IsLoading());
                 EXPECT_EQ(web->Url(), "");
             }},
            {"CRunLoop::ScheduleTimer",
             [] {
                 // A refused call still returns a timer object, which callers can use without a
                 // null check, but it is not valid. The callback fails the test if the timer fires
                 // after all.
                 auto p = tk::CRunLoop::Main().ScheduleTimer(
                     1, false, [](tk::CTimer&) { ADD_FAILURE() << "a refused timer fired"; });
                 EXPECT_FALSE(p->IsValid());
             },
             [fDeadline] { EXPECT_EQ(tk::CRunLoop::Main().NextDeadline(), fDeadline); }},
        };
    }

    FakeMainLoop loop;
    HeadlessScope headless;
    HeadlessWindow window{CRect(0, 0, 300, 200)};
    CountingSource source;
    tk::CView* view = nullptr;
    tk::CTextField* field = nullptr;
    tk::TRef<tk::CTableView> table;
    tk::CWebView* web = nullptr;
    tk::TRef<tk::CView> loose = tk::MakeRef<tk::CView>(CRect(0, 0, 5, 5));
};

using ThreadChecksDeathTest = ThreadChecks;

TEST_F(ThreadChecksDeathTest, ACallOffTheMainThreadStopsNamingTheFunction) {
    // The calls start a worker thread, and a plain fork is unreliable once threads exist. In this
    // style each death test runs in a freshly started copy of the test program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Entry& e : Entries()) {
        SCOPED_TRACE(e.name);
        // The pattern must match what the child process printed, so stopping for some other reason
        // does not pass.
        EXPECT_DEATH(StopOnWorker(e.call), StoppedOffMainThread(e.name));
    }
}

TEST_F(ThreadChecks, RefusedCallsChangeNothingAndReportEachFunctionOnce) {
    // The refusing action holds as long as this object lives, which includes the main-thread calls
    // at the end.
    CheckActionScope refuse(tk::kThreadCheckRefuse);
    int nReports = 0;
    for (const Entry& e : Entries()) {
        SCOPED_TRACE(e.name);
        RunOnWorker(e.call);
        // The second call has to be refused too, yet add no report: the count goes up by one per
        // entry, from 1 to 10 over the list.
        RunOnWorker(e.call);
        // Checked after both calls, so a change that slipped through on the repeated one is found
        // as well.
        e.unchanged();
        EXPECT_EQ(tk::ThreadCheckReportCount(), ++nReports);
    }
    // The same calls on the main thread go through.
    view->SetNeedsDisplay();
    // The refusing action is still in force here, so it is the thread that decides and not the
    // setting alone.
    EXPECT_TRUE(window->NeedsDisplay());
    field->SetStringValue("000001");
    EXPECT_EQ(field->StringValue(), "000001");
}

}  // namespace
