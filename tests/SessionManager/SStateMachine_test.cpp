// The session state machine base on a small table: lookups, run-once rows,
// outcomes, chains, re-lookups after a handler moved the machine, and parked
// events.
#include "SessionManager/SStateMachine.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace qim::mobile;

namespace {

enum { S0 = 0, S1 = 1, S2 = 2, S3 = 3 };
enum {
    EvOnce = 1,  // S0, runs once per entry; 1 -> S1 + EvStep
    EvStep = 2,  // S1; 1 -> S2 + EvEnd
    EvBack = 4,  // S2; 1 -> S0 + EvEnd
    EvNoHandler = 5,
    EvJumpInside = 6,  // S0; its handler moves the machine to S3 first
    EvJump = 7,        // S0; 1 -> S3 + EvEnd
    EvPark = 8,        // S1, parkable; 1 -> S2 + EvEnd
    EvRepeat = 9,      // S0, repeats; only 1 is an outcome
    EvEnd = 28,        // handler-less in S0, S2, S3: ends chains
};

class TestMachine : public CSStateMachine {
public:
    explicit TestMachine(int nInitial);

    int Ret(int nEvent, int nState, void* pJob) {
        m_log.push_back(std::to_string(nEvent) + "@" + std::to_string(nState) +
                        (pJob ? std::string(":") + static_cast<const char*>(pJob) : ""));
        auto it = m_results.find(nEvent);
        return it == m_results.end() ? 1 : it->second;
    }
    int JumpInside(int nEvent, int nState, void* pJob) {
        Ret(nEvent, nState, pJob);
        ProcessEvent(EvJump, nullptr);
        return 1;
    }
    void Enter(int nState) { SetState(nState); }

    std::vector<std::string> m_log;
    std::map<int, int> m_results;  // handler results by event; 1 otherwise

protected:
    int OnTransition(PFN_TRANSITION pfn, int nEvent, int nState, void* pJob) override {
        if (pfn == nullptr) return 1;
        return (this->*pfn)(nEvent, nState, pJob);
    }
};

#define H(name) static_cast<PFN_TRANSITION>(&TestMachine::name)
const STransitionRow kTable[] = {
    {EvOnce, S0, H(Ret), kRowOnce, {{1, EvStep, S1}}, 1},
    {EvStep, S1, H(Ret), kRowRepeat, {{1, EvEnd, S2}}, 1},
    {EvBack, S2, H(Ret), kRowRepeat, {{1, EvEnd, S0}}, 1},
    {EvNoHandler, S0, nullptr, kRowRepeat, {}, 0},
    {EvJumpInside, S0, H(JumpInside), kRowRepeat, {{1, EvEnd, S2}}, 1},
    {EvJump, S0, H(Ret), kRowRepeat, {{1, EvEnd, S3}}, 1},
    {EvPark, S1, H(Ret), kRowQueueable, {{1, EvEnd, S2}}, 1},
    {EvRepeat, S0, H(Ret), kRowRepeat, {{1, EvEnd, S2}}, 1},
    {EvEnd, S0, nullptr, kRowRepeat, {}, 0},
    {EvEnd, S2, nullptr, kRowRepeat, {}, 0},
    {EvEnd, S3, nullptr, kRowRepeat, {}, 0},
    {EvOnce, S0, H(Ret), kRowRepeat, {{1, EvEnd, S3}}, 1},  // shadowed: the first row wins
};
#undef H

TestMachine::TestMachine(int nInitial)
    : CSStateMachine(kTable, sizeof(kTable) / sizeof(kTable[0]), nInitial) {}

// Operations of a scenario.
enum Op { kProcess, kQueue, kRun, kRunAs, kEnter, kResult };
struct Step {
    Op op;
    int nEvent;  // kQueue: event; kRun, kRunAs, kEnter: the state; kResult: event
    int nArg;    // kQueue: the state; kResult: the handler result
    const char* pszJob;
    int nExpect;  // operation's result (kEnter, kResult: unused)
    int nState;   // the state afterwards
};

TEST(SStateMachine, EdgeCasesOfTheBase) {
    struct Scenario {
        const char* pszName;
        int nInitial;
        std::vector<Step> steps;
        std::vector<std::string> log;  // handlers run, in order
    } scenarios[] = {
        {"no row in the state: 14, nothing changes",
         S1,
         {{kProcess, EvOnce, 0, nullptr, 14, S1}},
         {}},
        {"row without handler: 8", S0, {{kProcess, EvNoHandler, 0, nullptr, 8, S0}}, {}},
        {"chain through S1 ends on the handler-less row: 8 in S2",
         S0,
         {{kProcess, EvOnce, 0, nullptr, 8, S2}},
         {"1@0", "2@1"}},
        {"run-once row: 17 until the state is entered again",
         S0,
         {{kResult, EvOnce, 0, nullptr, 0, S0},
          {kProcess, EvOnce, 0, nullptr, 0, S0},
          {kProcess, EvOnce, 0, nullptr, 17, S0},
          {kEnter, S0, 0, nullptr, 0, S0},  // staying does not re-arm
          {kProcess, EvOnce, 0, nullptr, 17, S0},
          {kEnter, S2, 0, nullptr, 0, S2},
          {kEnter, S0, 0, nullptr, 0, S0},
          {kProcess, EvOnce, 0, nullptr, 0, S0}},
         {"1@0", "1@0"}},
        {"a result outside the outcomes: 0, same state",
         S0,
         {{kResult, EvRepeat, 7, nullptr, 0, S0}, {kProcess, EvRepeat, 0, nullptr, 0, S0}},
         {"9@0"}},
        {"handler moved the machine: the row is looked up again, 14",
         S0,
         {{kProcess, EvJumpInside, 0, nullptr, 14, S3}},
         {"6@0", "7@0"}},
        {"parking: only on mode-2 rows, never runs a handler",
         S1,
         {{kQueue, EvStep, -1, "a", 16, S1},
          {kQueue, EvOnce, S0, "a", 16, S1},
          {kQueue, EvOnce, S1, "a", 14, S1},
          {kQueue, EvPark, -1, "a", 0, S1}},
         {}},
        {"parked events run in order in the current state",
         S1,
         {{kResult, EvPark, 0, nullptr, 0, S1},
          {kQueue, EvPark, -1, "a", 0, S1},
          {kQueue, EvPark, S1, "b", 0, S1},
          {kRun, S1, 0, nullptr, 0, S1},
          {kRun, S1, 0, nullptr, 0, S1}},  // the queue is empty now
         {"8@1:a", "8@1:b"}},
        {"after the first non-zero result the rest of the queue is dropped",
         S1,
         {{kQueue, EvPark, -1, "a", 0, S1},
          {kQueue, EvPark, -1, "b", 0, S1},
          {kRun, S1, 0, nullptr, 8, S2},
          {kEnter, S1, 0, nullptr, 0, S1},
          {kRun, S1, 0, nullptr, 0, S1}},
         {"8@1:a"}},
        {"RunQueuedEventsAs puts the state back",
         S0,
         {{kQueue, EvPark, S1, "a", 0, S0}, {kRunAs, S1, 0, nullptr, 0, S0}},
         {"8@1:a"}},
        {"a chain runs the events parked in the state it reaches",
         S0,
         {{kQueue, EvPark, S1, "p", 0, S0},
          {kResult, EvStep, 0, nullptr, 0, S0},  // EvStep leaves the machine in S1
          {kProcess, EvOnce, 0, nullptr, 8, S2}},
         {"1@0", "2@1", "8@1:p"}},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.pszName);
        TestMachine machine(s.nInitial);
        for (size_t i = 0; i < s.steps.size(); ++i) {
            const Step& step = s.steps[i];
            void* pJob = const_cast<char*>(step.pszJob);
            int nGot = 0;
            switch (step.op) {
                case kProcess:
                    nGot = machine.ProcessEvent(step.nEvent, pJob);
                    break;
                case kQueue:
                    nGot = machine.QueueEvent(step.nEvent, step.nArg, pJob);
                    break;
                case kRun:
                    nGot = machine.RunQueuedEvents(step.nEvent);
                    break;
                case kRunAs:
                    nGot = machine.RunQueuedEventsAs(step.nEvent);
                    break;
                case kEnter:
                    machine.Enter(step.nEvent);
                    break;
                case kResult:
                    machine.m_results[step.nEvent] = step.nArg;
                    break;
            }
            if (step.op != kEnter && step.op != kResult) {
                EXPECT_EQ(nGot, step.nExpect) << "step " << i;
            }
            EXPECT_EQ(machine.GetCurrentState(), step.nState) << "step " << i;
        }
        EXPECT_EQ(machine.m_log, s.log);
    }
}

TEST(SStateMachine, InitBindsOnceAndFindsTheFirstRow) {
    TestMachine machine(S0);
    static const STransitionRow kOther[] = {{EvEnd, S1, nullptr, kRowRepeat, {}, 0}};
    machine.Init(kOther, 1, S1);
    EXPECT_EQ(machine.GetCurrentState(), S0);
    EXPECT_EQ(machine.GetPrevState(), -1);
    EXPECT_EQ(machine.FindTransition(EvOnce, -1), 0);
    EXPECT_EQ(machine.FindTransition(EvEnd, S3), 10);
    EXPECT_EQ(machine.FindTransition(EvEnd, S1), -1);
    EXPECT_EQ(machine.ProcessEvent(EvJump, nullptr), 8);
    EXPECT_EQ(machine.GetPrevState(), S0);
}

}  // namespace
