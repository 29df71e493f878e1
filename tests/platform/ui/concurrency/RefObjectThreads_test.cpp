// References dropped and weak references copied on other threads (run
// under ThreadSanitizer).
#include <gtest/gtest.h>

#include <thread>

#include "platform/ui/Clock.h"
#include "platform/ui/RunLoop.h"
#include "platform/ui/View.h"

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

}  // namespace
