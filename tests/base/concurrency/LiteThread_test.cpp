// Thread objects and the manager's thread registry, with real threads.
#include "base/sys/LiteThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "base/rsm/SysRSManager.h"

#include "tests/base/concurrency/MsSince.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Polls the condition every 2 ms and returns true as soon as it holds. The condition is tested
// before the deadline, so it runs at least once even with no time to wait.
template <typename Pred>
bool Eventually(Pred pred, std::chrono::milliseconds wait = 5000ms) {
    auto deadline = Clock::now() + wait;
    while (!pred()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Counts the manager calls a stop makes.
class CountingManager : public CSysRSManager {
public:
    CountingManager() : CSysRSManager("") {}
    // Counts the call and then passes it on, so the base class still does the real join and the
    // tests see true results.
    void JoinThread(THREAD_RECORD* pRecord) override {
        ++m_nJoins;
        CSysRSManager::JoinThread(pRecord);
    }
    void AbandonThread(THREAD_RECORD* pRecord, int nExitCode) override {
        ++m_nAbandons;
        CSysRSManager::AbandonThread(pRecord, nExitCode);
    }
    // Walks the registry by position: GetNextThread moves pos on, and a null pos ends the walk.
    // The tests call it from the thread that also does the starts and stops.
    int ThreadCount() {
        int n = 0;
        for (TClibPosition pos = GetFirstThreadPosition(); pos != nullptr; GetNextThread(pos))
            ++n;
        return n;
    }

    std::atomic<int> m_nJoins{0};
    std::atomic<int> m_nAbandons{0};
};

// A thread procedure that follows the protocol: one work item per signal
// of its work event, a heartbeat per idle wait, out at the stop event.
struct Worker {
    // Owns neither object. Proc uses the worker until its last steps, so a test has to end the
    // thread before the worker goes out of scope.
    Worker(CountingManager* pM, CLiteThread* pT) : pManager(pM), pThread(pT) {}

    CountingManager* pManager;
    CLiteThread* pThread;
    CSingleEvent evWork;
    CSingleEvent evInside;   // signalled inside each work item
    CSingleEvent evProceed;  // a work item waits for it when bHold is set
    std::atomic<bool> bHold{false};
    std::atomic<bool> bIgnoreStop{false};
    std::atomic<bool> bRelease{false};  // ends a thread that ignores its stop
    std::atomic<int> nItems{0};

    static void* Proc(void* pParam) {
        Worker* w = static_cast<Worker*>(pParam);
        // Lives on the thread's own stack for the whole run and is handed to every manager call
        // below.
        CThdCtx ctx(w->pManager, w->pThread->GetRecord(), w->pThread);
        w->pManager->OnThreadStart(&ctx, pParam);
        for (;;) {
            w->pManager->SetThreadIdle(&ctx);
            // In this mode the stop event is never looked at and no heartbeat is sent; only
            // bRelease leads out of the loop.
            if (w->bIgnoreStop) {
                if (w->bRelease) break;
                std::this_thread::sleep_for(5ms);
                continue;
            }
            // A poll does not take the signal, so the stop stays visible until it is cleared
            // elsewhere.
            if (w->pThread->GetStopEvent()->PollEvent(1)) break;
            // The wait is short so that an idle thread comes back to the stop check after about 20
            // ms instead of sleeping until work arrives.
            if (!w->evWork.WaitEvent(20)) {
                w->pManager->ThreadHeartbeat(&ctx);
                continue;
            }
            // A paused thread is held inside this call. evInside is set only after it, so a test
            // can tell a held item from one that has begun.
            w->pManager->BeginThreadWork(&ctx, 0, "<Test.Work>");
            w->evInside.SetEvent();
            // Waits without limit: a test that sets bHold must signal evProceed before it stops
            // the thread.
            if (w->bHold) w->evProceed.WaitEvent(-1);
            // Raised before EndThreadWork, so a test that sees the new count cannot yet rely on
            // the busy counters having dropped.
            ++w->nItems;
            w->pManager->EndThreadWork(&ctx);
        }
        w->pManager->OnThreadEnd(&ctx);
        // Set last, after OnThreadEnd, so that whoever waits for the exit finds the manager's
        // end-of-thread work done.
        w->pThread->GetExitEvent()->SetEvent();
        return nullptr;
    }
};

TEST(LiteThread, StopOfAThreadNeverStartedCallsNothing) {
    CountingManager rsm;
    CLiteThread thread(THREAD_TYPE_S, "idle", nullptr);
    EXPECT_FALSE(thread.IsRunning());
    // With no running thread a stop succeeds whatever the time-out, and neither joins nor
    // abandons.
    EXPECT_TRUE(thread.Stop(&rsm, 2));
    EXPECT_TRUE(thread.Stop(&rsm, 0));
    EXPECT_EQ(rsm.m_nJoins, 0);
    EXPECT_EQ(rsm.m_nAbandons, 0);
}

TEST(LiteThread, StopWithZeroJoinsAndTheObjectCanStartAgain) {
    CountingManager rsm;
    CLiteThread thread(THREAD_TYPE_S, "worker", nullptr);
    Worker w(&rsm, &thread);
    for (int nRound = 0; nRound < 2; ++nRound) {
        ASSERT_TRUE(thread.Start(&rsm, &Worker::Proc, &w));
        EXPECT_TRUE(thread.IsRunning());
        EXPECT_EQ(rsm.ThreadCount(), 1);
        w.evWork.SetEvent();
        // The worker is not reset between rounds, so the count goes to 1 in the first and 2 in the
        // second.
        EXPECT_TRUE(Eventually([&] { return w.nItems == nRound + 1; }));
        EXPECT_TRUE(thread.Stop(&rsm, 0));
        EXPECT_FALSE(thread.IsRunning());
        EXPECT_EQ(rsm.ThreadCount(), 0);
        // The same record serves the next round, so a stop must leave it without a thread id or an
        // old heartbeat.
        EXPECT_EQ(thread.GetRecord()->nThreadId, 0u);
        EXPECT_EQ(thread.GetRecord()->tHeartbeat, 0);
    }
    EXPECT_EQ(rsm.m_nJoins, 2);
    EXPECT_EQ(rsm.GetZombieCount(), 0);
}

TEST(LiteThread, StopWithATimeOutJoinsAThreadThatAnswers) {
    CountingManager rsm;
    CLiteThread thread(THREAD_TYPE_R, "worker", nullptr);
    Worker w(&rsm, &thread);
    ASSERT_TRUE(thread.Start(&rsm, &Worker::Proc, &w));
    auto start = Clock::now();
    EXPECT_TRUE(thread.Stop(&rsm, 5));
    // The time-out is only an upper limit: a thread that answers is joined well before the 5
    // seconds are over.
    EXPECT_LT(MsSince(start), 1000);
    EXPECT_EQ(rsm.m_nJoins, 1);
    EXPECT_EQ(rsm.m_nAbandons, 0);
    // The stop and exit events were cleared: a new run does not stop at once.
    ASSERT_TRUE(thread.Start(&rsm, &Worker::Proc, &w));
    w.evWork.SetEvent();
    EXPECT_TRUE(Eventually([&] { return w.nItems == 1; }));
    EXPECT_TRUE(thread.Stop(&rsm, -1));
}

TEST(LiteThread, AThreadThatIgnoresItsStopIsAbandonedAfterTheTimeOut) {
    CountingManager rsm;
    CLiteThread thread(THREAD_TYPE_S, "stubborn", nullptr);
    Worker w(&rsm, &thread);
    w.bIgnoreStop = true;
    ASSERT_TRUE(thread.Start(&rsm, &Worker::Proc, &w));
    // Kept before the stop, because the thread is joined by hand at the end, after Stop has given
    // it up.
    DWORD_PTR hThread = thread.GetRecord()->hThread;
    auto start = Clock::now();
    EXPECT_FALSE(thread.Stop(&rsm, 2));
    int64_t nElapsed = MsSince(start);
    // Stop takes seconds while MsSince gives milliseconds: 2 means about 2000, with slack on both
    // sides for timing.
    EXPECT_GE(nElapsed, 1900);
    EXPECT_LT(nElapsed, 4000);
    EXPECT_EQ(rsm.m_nAbandons, 1);
    EXPECT_EQ(rsm.m_nJoins, 0);
    EXPECT_FALSE(thread.IsRunning());
    // Abandoning takes the thread out of the registry and puts it among the zombies: 0 threads, 1
    // zombie.
    EXPECT_EQ(rsm.ThreadCount(), 0);
    EXPECT_EQ(rsm.GetZombieCount(), 1);
    rsm.CleanZombies(FALSE);  // the platform never reports an end
    EXPECT_EQ(rsm.GetZombieCount(), 1);

    // Let the abandoned thread finish and reap it, so that nothing outlives
    // the objects it uses.
    w.bRelease = true;
    EXPECT_TRUE(clibJoinThread(hThread, nullptr));
    // TRUE drops the entry that the call with FALSE had to keep.
    rsm.CleanZombies(TRUE);
    EXPECT_EQ(rsm.GetZombieCount(), 0);
}

TEST(LiteThread, RequestStopUsesTheOwnersEventSet) {
    CountingManager rsm;
    CMultiEvent stops(2, 0);
    CLiteThread thread(THREAD_TYPE_S, "set", &stops);
    EXPECT_EQ(thread.GetStopEvents(), &stops);
    // Given a set, the thread signals event 0 of that set and leaves its own stop event alone;
    // without one, as with "own" below, it signals its own.
    thread.RequestStop();
    EXPECT_TRUE(stops.WaitEvent(0, 0));
    EXPECT_FALSE(thread.GetStopEvent()->WaitEvent(0));

    CLiteThread own(THREAD_TYPE_S, "own", nullptr);
    own.RequestStop();
    EXPECT_TRUE(own.GetStopEvent()->WaitEvent(0));
}

struct ExWorker {
    CSysRSManager* pManager;
    CLiteThreadEx* pThread;

    static void* Proc(void* pParam) {
        ExWorker* w = static_cast<ExWorker*>(pParam);
        CThdCtx ctx(w->pManager, w->pThread->GetRecord(), w->pThread);
        w->pManager->OnThreadStart(&ctx, pParam);
        // Unlike the poll in Worker, this wait takes the stop signal. That is enough here, since
        // the loop ends on the first success.
        while (w->pThread->GetStopEvents()->WaitEvent(0, 20) == FALSE)
            w->pManager->ThreadHeartbeat(&ctx);
        w->pManager->OnThreadEnd(&ctx);
        w->pThread->GetExitEvents()->SetEvent(0);
        return nullptr;
    }
};

TEST(LiteThread, ExtendedThreadStopsThroughEventZeroOfItsSets) {
    CSysRSManager rsm("");
    // The first two numbers size the sets: 2 exit events and 3 stop events, of which this test's
    // thread uses only event 0.
    CLiteThreadEx thread(2, 3, 0, THREAD_TYPE_C, "ex");
    EXPECT_EQ(thread.GetExitEvents()->GetEventCount(), 2);
    EXPECT_EQ(thread.GetStopEvents()->GetEventCount(), 3);
    ExWorker w{&rsm, &thread};
    EXPECT_TRUE(thread.Stop(&rsm, 1));  // not started
    ASSERT_TRUE(thread.Start(&rsm, &ExWorker::Proc, &w));
    EXPECT_TRUE(thread.Stop(&rsm, 0));  // joined; the exit signal then taken
    // An exit signal left over from the first run would make the next stop believe that the new
    // thread had already ended.
    EXPECT_FALSE(thread.GetExitEvents()->WaitEvent(0, 0));
    ASSERT_TRUE(thread.Start(&rsm, &ExWorker::Proc, &w));
    EXPECT_TRUE(thread.Stop(&rsm, 3));
    EXPECT_FALSE(thread.IsRunning());
}

TEST(ThreadRegistry, PausedThreadWaitsAtItsNextWorkItem) {
    CountingManager rsm;
    CLiteThread thread(THREAD_TYPE_S, "pausable", nullptr);
    Worker w(&rsm, &thread);
    ASSERT_TRUE(thread.Start(&rsm, &Worker::Proc, &w));
    DWORD_PTR nId = thread.GetRecord()->nThreadId;

    // Paused before the work is signalled, so the item cannot slip through ahead of the pause.
    rsm.PauseThread(nId);
    EXPECT_EQ(thread.GetRecord()->bPaused, 1);
    w.evWork.SetEvent();
    EXPECT_FALSE(w.evInside.WaitEvent(300));  // held before the work begins
    EXPECT_EQ(w.nItems, 0);
    rsm.SetThreadFlag(nId);
    EXPECT_EQ(thread.GetRecord()->bMarked, 1);
    rsm.ResumeThread(nId);
    // Resuming clears the mark as well as letting the held item go on.
    EXPECT_EQ(thread.GetRecord()->bMarked, 0);
    EXPECT_TRUE(w.evInside.WaitEvent(5000));
    EXPECT_TRUE(Eventually([&] { return w.nItems == 1; }));
    EXPECT_TRUE(thread.Stop(&rsm, 5));

    // A record that is not pausable is not affected.
    CLiteThread fixed(THREAD_TYPE_S, "fixed", nullptr);
    // Cleared before the start, so the thread never runs as pausable; PauseThread then leaves
    // bPaused at 0 and the work goes through.
    fixed.GetRecord()->bPausable = 0;
    Worker w2(&rsm, &fixed);
    ASSERT_TRUE(fixed.Start(&rsm, &Worker::Proc, &w2));
    rsm.PauseThread(fixed.GetRecord()->nThreadId);
    EXPECT_EQ(fixed.GetRecord()->bPaused, 0);
    w2.evWork.SetEvent();
    EXPECT_TRUE(w2.evInside.WaitEvent(5000));
    EXPECT_TRUE(fixed.Stop(&rsm, 5));
}

TEST(ThreadRegistry, BusyThreadsAreCountedPerKindAndGroup) {
    CountingManager rsm;
    THREAD_GROUP group{};
    CLiteThread thread(THREAD_TYPE_S, "busy", nullptr);
    // Attached before the start, so that the first work item is already counted in the group.
    thread.GetRecord()->pGroup = &group;
    Worker w(&rsm, &thread);
    // Holds the thread inside its item, so the levels below can be read while it is surely busy.
    w.bHold = true;
    ASSERT_TRUE(thread.Start(&rsm, &Worker::Proc, &w));
    INDICATOR_LV* pAll = rsm.GetLevelIndicator(CSysRSManager::IND_THREADS);
    INDICATOR_LV* pKind = rsm.GetLevelIndicator(CSysRSManager::IND_STHREADS);

    w.evWork.SetEvent();
    ASSERT_TRUE(w.evInside.WaitEvent(5000));
    // One busy thread of type S counts in the total and in its own kind, but not in the R kind.
    EXPECT_EQ(pAll->nLevel, 1u);
    EXPECT_EQ(pKind->nLevel, 1u);
    EXPECT_EQ(rsm.GetLevelIndicator(CSysRSManager::IND_RTHREADS)->nLevel, 0u);
    EXPECT_EQ(group.nBusy, 1);
    EXPECT_EQ(thread.GetRecord()->bBusy, 1);
    EXPECT_STREQ(thread.GetRecord()->szWorkName, "<Test.Work>");
    w.evProceed.SetEvent();
    EXPECT_TRUE(Eventually([&] { return w.nItems == 1; }));
    // Needs its own wait: nItems goes up just before EndThreadWork lowers the levels.
    EXPECT_TRUE(Eventually([&] { return pAll->nLevel == 0u; }));
    EXPECT_EQ(pKind->nLevel, 0u);
    // Totals and peaks stay when the level falls back to 0; they record that one item ran.
    EXPECT_EQ(pAll->nTotal, 1u);
    EXPECT_EQ(pKind->nTotal, 1u);
    EXPECT_EQ(pAll->nPeakLevel, 1u);
    EXPECT_EQ(group.nBusy, 0);
    EXPECT_EQ(group.nPeak, 1);
    EXPECT_TRUE(thread.Stop(&rsm, 5));
}

TEST(ThreadRegistry, HooksRunOnEveryThreadInOrder) {
    CSysRSManager rsm("");
    // Static because the hooks are lambdas without captures and can reach only static variables.
    // They outlive a run of the test, hence the explicit zeroing.
    static std::atomic<int> s_nStarts;
    static std::atomic<int> s_nEnds;
    s_nStarts = 0;
    s_nEnds = 0;
    auto onStart = [](void* p) { s_nStarts += *static_cast<int*>(p); };
    auto onEnd = [](void* p) { s_nEnds += *static_cast<int*>(p); };
    int nOne = 1;
    int nTen = 10;
    EXPECT_TRUE(rsm.AddThreadHook("Trace", &nOne, onStart, onEnd));
    // Names are compared without regard to case, so this is a duplicate and its 10 is never added.
    EXPECT_FALSE(rsm.AddThreadHook("TRACE", &nTen, onStart, onEnd));
    EXPECT_TRUE(rsm.AddThreadHook("Other", &nTen, onStart, nullptr));

    CLiteThread thread(THREAD_TYPE_S, "hooked", nullptr);
    struct Proc {
        static void* Run(void* pParam) {
            auto* pThis = static_cast<std::pair<CSysRSManager*, CLiteThread*>*>(pParam);
            CThdCtx ctx(pThis->first, pThis->second->GetRecord(), pThis->second);
            pThis->first->OnThreadStart(&ctx, pParam);
            pThis->second->GetStopEvent()->WaitEvent(-1);
            pThis->first->OnThreadEnd(&ctx);
            pThis->second->GetExitEvent()->SetEvent();
            return nullptr;
        }
    };
    // The thread reads this pair until it ends, so the pair must live until Stop has returned.
    std::pair<CSysRSManager*, CLiteThread*> arg(&rsm, &thread);
    ASSERT_TRUE(thread.Start(&rsm, &Proc::Run, &arg));
    // Trace adds 1 and Other adds 10, giving 11. At the end only Trace has a hook, so s_nEnds
    // becomes 1.
    EXPECT_TRUE(Eventually([] { return s_nStarts == 11; }));
    EXPECT_TRUE(thread.Stop(&rsm, 5));
    EXPECT_EQ(s_nEnds, 1);

    EXPECT_TRUE(rsm.RemoveThreadHook("trace"));
    EXPECT_FALSE(rsm.RemoveThreadHook("trace"));
    ASSERT_TRUE(thread.Start(&rsm, &Proc::Run, &arg));
    // With Trace removed only Other runs: 11 + 10 = 21, and s_nEnds stays at 1 because Other has
    // no end hook.
    EXPECT_TRUE(Eventually([] { return s_nStarts == 21; }));
    EXPECT_TRUE(thread.Stop(&rsm, 5));
    EXPECT_EQ(s_nEnds, 1);
}

}  // namespace
