// Handlers re-entering one state machine from several threads at once (run
// under ThreadSanitizer): the bookkeeping stays consistent and every parked
// event runs once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "SessionManager/SStateMachine.h"

using namespace qim::mobile;

namespace {

enum { S0 = 0, S1 = 1 };
enum { EvStart = 1, EvFollow = 2, EvParked = 3, EvToggle = 4, EvEnd = 28 };

class ThreadedMachine : public CSStateMachine {
public:
    ThreadedMachine();

    // Parks one event, then lets the outcome chain on to EvFollow.
    int Start(int, int, void*) {
        ++m_nStarts;
        QueueEvent(EvParked, S0, nullptr);
        return 1;
    }
    // Re-enters the machine from inside a handler.
    int Follow(int, int, void*) {
        ++m_nFollows;
        ProcessEvent(EvToggle, nullptr);
        return 0;
    }
    int Parked(int, int, void*) {
        ++m_nParkedRuns;
        return 0;
    }
    int Toggle(int, int, void*) {
        ++m_nToggles;
        return 0;
    }

    std::atomic<int> m_nStarts{0}, m_nFollows{0}, m_nParkedRuns{0}, m_nToggles{0};

protected:
    int OnTransition(PFN_TRANSITION pfn, int nEvent, int nState, void* pJob) override {
        return pfn ? (this->*pfn)(nEvent, nState, pJob) : 1;
    }
};

#define H(name) static_cast<PFN_TRANSITION>(&ThreadedMachine::name)
const STransitionRow kTable[] = {
    {EvStart, S0, H(Start), kRowRepeat, {{1, EvFollow, S0}}, 1},
    {EvFollow, S0, H(Follow), kRowRepeat, {}, 0},
    {EvParked, S0, H(Parked), kRowQueueable, {}, 0},
    {EvToggle, S0, H(Toggle), kRowRepeat, {}, 0},
};
#undef H

ThreadedMachine::ThreadedMachine() : CSStateMachine(kTable, 4, S0) {}

TEST(SStateMachineThreads, HandlersReenterFromManyThreads) {
    ThreadedMachine machine;
    constexpr int kThreads = 4, kRounds = 300;
    std::atomic<int> nFailures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < kRounds; ++i)
                if (machine.ProcessEvent(EvStart, nullptr) != 0) ++nFailures;
        });
    for (auto& th : threads)
        th.join();
    // Events parked by one thread may be run by another's chain; any left
    // over run now.
    EXPECT_EQ(machine.RunQueuedEvents(S0), 0);
    EXPECT_EQ(nFailures.load(), 0);
    EXPECT_EQ(machine.m_nStarts.load(), kThreads * kRounds);
    EXPECT_EQ(machine.m_nFollows.load(), kThreads * kRounds);
    EXPECT_EQ(machine.m_nToggles.load(), kThreads * kRounds);
    EXPECT_EQ(machine.m_nParkedRuns.load(), kThreads * kRounds);
    EXPECT_EQ(machine.GetCurrentState(), S0);
}

}  // namespace
