// References dropped and weak references copied on other threads (run
// under ThreadSanitizer).
#include <gtest/gtest.h>

#include <thread>

#include "platform/ui/Clock.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace {

// Records the thread its destructor ran on.
class ThreadRecordingView : public tk::CView {
public:
    explicit ThreadRecordingView(std::thread::id* pWhere) : m_pWhere(pWhere) {}
    ~ThreadRecordingView() override { *m_pWhere = std::this_thread::get_id(); }

private:
    std::thread::id* m_pWhere;
};

class MainLoopOnFakeClock : public ::testing::Test {
protected:
    MainLoopOnFakeClock() : loop(&clock) { pPrevious = tk::CRunLoop::SetMain(&loop); }
    ~MainLoopOnFakeClock() override { tk::CRunLoop::SetMain(pPrevious); }

    tk::CFakeClock clock;
    tk::CRunLoop loop;
    tk::CRunLoop* pPrevious;
};

TEST_F(MainLoopOnFakeClock, AViewsLastReferenceDroppedOnAWorkerGoesOnTheMainThread) {
    std::thread::id destroyedOn;
    tk::TRef<tk::CView> view = tk::MakeRef<ThreadRecordingView>(&destroyedOn);
    tk::TWeakRef<tk::CView> weak(view);
    std::thread worker([p = std::move(view), weak]() mutable {
        tk::TWeakRef<tk::CView> copy = weak;  // copies are any thread's
        p = nullptr;
    });
    worker.join();
    EXPECT_EQ(destroyedOn, std::thread::id());  // not on the worker
    EXPECT_EQ(weak.Get().get(), nullptr);       // going: no new strong reference
    EXPECT_EQ(loop.RunPending(), 1);
    EXPECT_EQ(destroyedOn, std::this_thread::get_id());
}

TEST_F(MainLoopOnFakeClock, AnImageMayGoOnAnyThread) {
    tk::TRef<tk::CImage> image = tk::MakeRef<tk::CImage>(4, 4);
    std::thread worker([p = std::move(image)]() mutable { p = nullptr; });
    worker.join();
    EXPECT_EQ(loop.RunPending(), 0);  // nothing was posted
}

// Counts the updates it was given.
class UpdatedView : public tk::CView {
public:
    using CView::CView;
    void Update(int n) {
        nLast = n;
        ++nUpdates;
        SetNeedsDisplay();
    }
    int nLast = -1;
    int nUpdates = 0;
};

TEST_F(MainLoopOnFakeClock, UpdatesPostedWithWeakReferencesStopWhenTheWindowGoes) {
    constexpr int kUpdates = 10000, kCloseAt = 5000;
    tk::EThreadCheckAction nBefore = tk::ThreadCheckAction();
    tk::SetThreadCheckAction(tk::kThreadCheckRefuse);  // a report would show as a count
    tk::TRef<tk::CWindow> window = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, 200, 100));
    tk::TRef<UpdatedView> view = tk::MakeRef<UpdatedView>(tk::CRect(0, 0, 50, 50));
    window->ContentView()->AddSubview(view);
    tk::TWeakRef<UpdatedView> weak(view);
    UpdatedView* pRaw = view;
    int nUpdatesAtClose = -1;
    int nRun = 0;    // main thread only
    view = nullptr;  // the window holds it alone
    std::thread worker([&, weak] {
        for (int i = 0; i < kUpdates; ++i)
            tk::CRunLoop::PostToMain([&, weak, i] {
                if (tk::TRef<UpdatedView> p = weak.Get()) p->Update(i);
                if (++nRun == kCloseAt) {
                    nUpdatesAtClose = pRaw->nUpdates;
                    window->Close();
                    window = nullptr;  // and the view with it
                }
            });
    });
    loop.RunUntil([&] { return nRun == kUpdates; });
    worker.join();
    EXPECT_EQ(nUpdatesAtClose, kCloseAt);
    EXPECT_EQ(weak.Get().get(), nullptr);
    EXPECT_EQ(tk::ThreadCheckReportCount(), 0);
    tk::SetThreadCheckAction(nBefore);
}

}  // namespace
