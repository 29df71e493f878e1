// Every row of the session's transition table run through PostEvent on a
// session of the real engine whose completions the test plays itself: the
// manager is set exiting, so that nothing the engine finishes reaches the
// session, and each case brings a fresh session to its state by played
// completions, posts the row's event and checks the result, the state
// reached, the messages posted and those the hooks saw. Also an open completion that comes back
// before the reconnection that sent it has left the logged-in state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/SessionManager/CoreRoadFixture.h"

namespace {

using namespace qim::mobile;
using qim::verav::IJob;

// How a case's session reaches its state.
enum Road {
    kClosed,            // set up: state 1
    kConnecting,        // Connect: state 3, its open under way
    kLostConnection,    // logged in, then the connection lost: state 3
    kLogining,          // Connect and the open done: state 2
    kWorking,           // logged in: state 5
    kDormant,           // logged in, then idle-closed and the close done: state 6
    kExitStarted,       // logged in, then ExitStart: state 7
    kExitedFromClosed,  // set up, then Exit: state 7
};

// The job posted with the event.
enum Played { kNoJob, kOpenDone, kOpenFailed, kClosedJob, kAnswer };

// The kinds of the messages its OnRecvAfter sees.
class KindHook : public CEventHookBase {
public:
    KindHook() : CEventHookBase("kinds", 2) {}
    int OnRecvAfter(ISession*, HookEvent* pEvent) override {
        kinds.push_back(pEvent->nKind);
        return 0;
    }
    std::vector<int> kinds;
};

class SessionTableTest : public CoreRoadTest {
protected:
    void SetUp() override {
        StartPeer("cluster 1\n");
        StartCore();
        // The engine's completions stop here; the test plays them.
        m_core.GetSessionManager()->SetExiting();
    }
    void TearDown() override {
        ISessionManager* pManager = m_core.GetSessionManager();
        for (const std::string& name : m_names) {
            if (ISession* pSession = pManager->FindSession(name.c_str()))
                pSession->DelSessionEventHook(&m_hook);
            pManager->DestroySession(name.c_str());
        }
        // What the engine finished meanwhile is taken and dropped.
        for (int i = 0; i < 50; ++i) {
            int nError = 0;
            while (IJob* pDone = pManager->GetJobQueue()->GetQueuedCompletionJob(0, &nError))
                pDone->Release();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        CoreRoadTest::TearDown();
    }

    CQIMSession* NewPlayedSession() {
        const std::string name = "T" + std::to_string(m_names.size());
        m_names.push_back(name);
        ISession* pSession = m_core.GetSessionManager()->CreateSession(name.c_str(), false);
        EXPECT_NE(pSession, nullptr);
        if (pSession == nullptr) return nullptr;
        pSession->SetOpt("ClientInfo", "dev1", "build7", 37, "1.2.3", 0, "qim", "", "", 0);
        EXPECT_TRUE(pSession->Init(&m_notify, 0, "1"));
        pSession->AddSessionEventHook(&m_hook);
        return static_cast<CQIMSession*>(pSession);
    }
    IJob* PlayedJob(CQIMSession* pSession, Played played) {
        IJob* pJob = nullptr;
        switch (played) {
            case kNoJob:
                return nullptr;
            case kOpenDone:
            case kOpenFailed:
                pJob = pSession->CreateJob("CTAJob_OpenEx", 0, 2);
                if (pJob != nullptr && played == kOpenFailed) {
                    pJob->Set("ErrType", 3);
                    pJob->Set("ErrInfo", "refused");
                }
                break;
            case kClosedJob:
                pJob = pSession->CreateJob("CTAJob_Closed", 0, 0);
                break;
            case kAnswer:
                pJob = Redirect(pSession, 4680, "a", 5);
                break;
        }
        EXPECT_NE(pJob, nullptr);
        return pJob;
    }
    int Post(CQIMSession* pSession, int nEvent, Played played) {
        IJob* pJob = PlayedJob(pSession, played);
        // A job posted as parked carries a reference for the session.
        if (pJob != nullptr && nEvent == E_PreRunSend) pJob->Set("AddRef");
        int nResult = pSession->PostEvent(nEvent, pJob);
        if (pJob != nullptr) pJob->Release();
        return nResult;
    }
    void Bring(CQIMSession* pSession, Road road) {
        switch (road) {
            case kClosed:
                break;
            case kConnecting:
                pSession->Connect();
                break;
            case kLogining:
                pSession->Connect();
                Post(pSession, E_OpenCpl, kOpenDone);
                break;
            case kWorking:
            case kLostConnection:
            case kDormant:
            case kExitStarted:
                pSession->Connect();
                Post(pSession, E_OpenCpl, kOpenDone);
                pSession->CommitLoginSuccess();
                if (road == kLostConnection) Post(pSession, E_DisCon, kClosedJob);
                if (road == kDormant) {
                    pSession->SetOpt("TODisCon");
                    Post(pSession, E_DisCon, kClosedJob);  // that close done
                }
                if (road == kExitStarted) pSession->ExitStart();
                break;
            case kExitedFromClosed:
                pSession->PostEvent(E_Exit, nullptr);
                break;
        }
    }
    std::vector<std::string> m_names;
    KindHook m_hook;  // on every session of the test
};

struct RowCase {
    Road road;
    int nState;  // where the road leads
    int nEvent;
    Played played;
    int nResult;
    int nStateAfter;
    std::vector<int> kinds;  // the messages posted
};

TEST_F(SessionTableTest, EveryRowRunsFromItsState) {
    const RowCase cases[] = {
        // Closed. The creation ran in Init; a run-once row does not run twice.
        {kClosed, SS_Closed, E_CloseCpl, kNoJob, kCoreBadPointer, SS_Closed, {}},
        {kClosed, SS_Closed, E_Create, kNoJob, kCoreReentered, SS_Closed, {}},
        {kClosed, SS_Closed, E_Connect, kNoJob, kCoreBadPointer, SS_Connecting, {}},
        {kClosed, SS_Closed, E_Exit, kNoJob, kCoreOk, SS_Exiting, {}},
        {kClosed, SS_Closed, E_DisCon, kClosedJob, kCoreOk, SS_Closed, {SMK_Disconnected}},
        {kClosed, SS_Closed, E_JobAns, kAnswer, kCoreNoTransition, SS_Closed, {}},
        // Logining.
        {kLogining, SS_Logining, E_CloseCpl, kNoJob, kCoreBadPointer, SS_Logining, {}},
        {kLogining, SS_Logining, E_Close, kNoJob, kCoreBadPointer, SS_Closed, {}},
        {kLogining, SS_Logining, E_LoginCommit, kNoJob, kCoreBadPointer, SS_Working, {}},
        {kLogining, SS_Logining, E_LoginAbort, kNoJob, kCoreBadPointer, SS_Closed, {}},
        {kLogining, SS_Logining, E_Exit, kNoJob, kCoreBadPointer, SS_Exiting, {}},
        {kLogining,
         SS_Logining,
         E_DisCon,
         kClosedJob,
         kCoreBadPointer,
         SS_Closed,
         {SMK_Disconnected}},
        {kLogining, SS_Logining, E_Connected, kOpenDone, kCoreOk, SS_Logining, {SMK_Connected}},
        {kLogining, SS_Logining, E_Send, kAnswer, kCoreOk, SS_Logining, {}},
        {kLogining, SS_Logining, E_JobAns, kAnswer, kCoreOk, SS_Logining, {SMK_JobAnswer}},
        {kLogining, SS_Logining, E_ChangeHost, kNoJob, kCoreBadPointer, SS_Connecting, {}},
        // Connecting: the open of Connect is under way.
        {kConnecting, SS_Connecting, E_CloseCpl, kNoJob, kCoreBadPointer, SS_Connecting, {}},
        {kConnecting, SS_Connecting, E_ReConnect, kNoJob, kCoreBadPointer, SS_Connecting, {}},
        {kConnecting, SS_Connecting, E_OpenCpl, kOpenDone, kCoreOk, SS_Logining, {SMK_Connected}},
        {kConnecting, SS_Connecting, E_OpenCpl, kOpenFailed, kCoreBadPointer, SS_Connecting, {}},
        {kConnecting, SS_Connecting, E_Send, kAnswer, kCoreOk, SS_Connecting, {}},
        {kConnecting, SS_Connecting, E_Exit, kNoJob, kCoreOk, SS_Exiting, {}},
        {kConnecting, SS_Connecting, E_JobAns, kAnswer, kCoreOk, SS_Connecting, {SMK_JobAnswer}},
        {kConnecting, SS_Connecting, E_Close, kNoJob, kCoreOk, SS_Connecting, {}},
        {kConnecting, SS_Connecting, E_DisCon, kClosedJob, kCoreBadPointer, SS_Connecting, {}},
        {kConnecting, SS_Connecting, E_ChangeHost, kNoJob, kCoreOk, SS_Connecting, {}},
        {kConnecting, SS_Connecting, E_Connect, kNoJob, kCoreReentered, SS_Connecting, {}},
        {kLostConnection, SS_Connecting, E_Connect, kNoJob, kCoreBadPointer, SS_Connecting, {}},
        {kLostConnection,
         SS_Connecting,
         E_OpenCpl,
         kOpenDone,
         kCoreOk,
         SS_Logining,
         {SMK_Reconnected}},
        // Working.
        {kWorking, SS_Working, E_CloseCpl, kNoJob, kCoreBadPointer, SS_Working, {}},
        {kWorking, SS_Working, E_Exit, kNoJob, kCoreBadPointer, SS_Exiting, {}},
        {kWorking, SS_Working, E_ExitStart, kNoJob, kCoreOk, SS_Exiting, {SMK_ExitStart}},
        {kWorking, SS_Working, E_DisCon, kClosedJob, kCoreBadPointer, SS_Connecting, {}},
        {kWorking, SS_Working, E_Send, kAnswer, kCoreOk, SS_Working, {}},
        {kWorking, SS_Working, E_PreRunSend, kAnswer, kCoreOk, SS_Working, {}},
        {kWorking, SS_Working, E_JobAns, kAnswer, kCoreOk, SS_Working, {SMK_JobAnswer}},
        {kWorking, SS_Working, E_Push, kAnswer, kCoreOk, SS_Working, {SMK_Push}},
        {kWorking, SS_Working, E_Kickout, kAnswer, kCoreBadPointer, SS_Closed, {SMK_Kickout}},
        {kWorking, SS_Working, E_TimeOutDisCon, kNoJob, kCoreBadPointer, SS_Dormant, {}},
        {kWorking, SS_Working, E_ChangeHost, kNoJob, kCoreBadPointer, SS_Working, {}},
        {kWorking, SS_Working, E_LoginSuccess, kNoJob, kCoreReentered, SS_Working, {}},
        {kWorking, SS_Working, E_OpenCpl, kOpenDone, kCoreNoTransition, SS_Working, {}},
        {kWorking, SS_Working, E_Timer, kNoJob, kCoreNoTransition, SS_Working, {}},
        // Dormant.
        {kDormant, SS_Dormant, E_CloseCpl, kNoJob, kCoreBadPointer, SS_Dormant, {}},
        {kDormant, SS_Dormant, E_Exit, kNoJob, kCoreOk, SS_Exiting, {SMK_ExitComplete}},
        {kDormant, SS_Dormant, E_ExitStart, kNoJob, kCoreOk, SS_Exiting, {SMK_ExitComplete}},
        {kDormant, SS_Dormant, E_Active, kNoJob, kCoreBadPointer, SS_Connecting, {}},
        {kDormant, SS_Dormant, E_Connect, kNoJob, kCoreBadPointer, SS_Connecting, {}},
        {kDormant, SS_Dormant, E_ChangeHost, kNoJob, kCoreBadPointer, SS_Connecting, {}},
        {kDormant, SS_Dormant, E_JobAns, kAnswer, kCoreOk, SS_Dormant, {SMK_JobAnswer}},
        {kDormant, SS_Dormant, E_OpenCpl, kOpenDone, kCoreOk, SS_Logining, {SMK_Reconnected}},
        {kDormant, SS_Dormant, E_DisCon, kClosedJob, kCoreOk, SS_Dormant, {SMK_Disconnected}},
        // Exiting.
        {kExitStarted, SS_Exiting, E_CloseCpl, kNoJob, kCoreBadPointer, SS_Exiting, {}},
        {kExitStarted, SS_Exiting, E_ExitComplete, kNoJob, kCoreOk, SS_Exiting, {}},
        {kExitStarted, SS_Exiting, E_ExitStart, kNoJob, kCoreReentered, SS_Exiting, {}},
        {kExitedFromClosed, SS_Exiting, E_ExitStart, kNoJob, kCoreOk, SS_Exiting, {SMK_ExitStart}},
        {kExitStarted, SS_Exiting, E_Send, kAnswer, kCoreOk, SS_Exiting, {}},
        {kExitStarted, SS_Exiting, E_JobAns, kAnswer, kCoreOk, SS_Exiting, {SMK_JobAnswer}},
        {kExitStarted,
         SS_Exiting,
         E_DisCon,
         kClosedJob,
         kCoreOk,
         SS_Exiting,
         {SMK_Disconnected, SMK_ExitComplete}},
        {kExitStarted, SS_Exiting, E_Exit, kNoJob, kCoreOk, SS_Exiting, {SMK_ExitComplete}},
        {kExitedFromClosed, SS_Exiting, E_Exit, kNoJob, kCoreReentered, SS_Exiting, {}},
    };
    int nCase = 0;
    for (const RowCase& c : cases) {
        SCOPED_TRACE("case " + std::to_string(nCase++) + ": event " + std::to_string(c.nEvent) +
                     " in state " + std::to_string(c.nState));
        CQIMSession* pSession = NewPlayedSession();
        ASSERT_NE(pSession, nullptr);
        Bring(pSession, c.road);
        ASSERT_EQ(pSession->GetState(), c.nState);
        Drain();
        TakenKinds();
        m_hook.kinds.clear();
        EXPECT_EQ(Post(pSession, c.nEvent, c.played), c.nResult);
        EXPECT_EQ(pSession->GetState(), c.nStateAfter);
        Drain();
        EXPECT_EQ(TakenKinds(), c.kinds);
        // Answers, pushes and disconnections pass the hooks; the messages of
        // the connection and the exit (8, 9, 17, 18, 19) do not.
        std::vector<int> hooked;
        for (int nKind : c.kinds)
            if (nKind == SMK_JobAnswer || nKind == SMK_Push || nKind == SMK_Disconnected)
                hooked.push_back(nKind);
        EXPECT_EQ(m_hook.kinds, hooked);
    }
}

// A reconnection from the logged-in state sends its open before the machine
// has left state 5; the engine may finish that open at once, on another
// thread. Here its completion is played at that very point: it must not be
// lost (state 5 has no row for it), or the session would stay connecting with
// its open taken for still running, and never connect again.
void PlayOpenDone(CQIMSession* pSession, void* pStates) {
    static_cast<std::vector<int>*>(pStates)->push_back(pSession->GetState());
    IJob* pOpen = pSession->CreateJob("CTAJob_OpenEx", 0, 2);
    ASSERT_NE(pOpen, nullptr);
    pSession->OnJobEvent(pOpen);
    pOpen->Release();
    static_cast<std::vector<int>*>(pStates)->push_back(pSession->GetState());
}

TEST_F(SessionTableTest, OpenDoneBeforeTheReconnectionLeftTheLoggedInState) {
    CQIMSession* pSession = NewPlayedSession();
    ASSERT_NE(pSession, nullptr);
    Bring(pSession, kWorking);
    ASSERT_EQ(pSession->GetState(), SS_Working);
    Drain();
    TakenKinds();
    std::vector<int> states;
    pSession->SetLeaveSentHook(&PlayOpenDone, &states);
    IJob* pClosed = PlayedJob(pSession, kClosedJob);
    ASSERT_NE(pClosed, nullptr);
    pSession->OnJobEvent(pClosed);  // the connection is lost
    pClosed->Release();
    pSession->SetLeaveSentHook(nullptr, nullptr);
    EXPECT_EQ(states, (std::vector<int>{SS_Working, SS_Working}));
    EXPECT_EQ(pSession->GetState(), SS_Logining);
    EXPECT_TRUE(pSession->IsConnected());
    Drain();
    EXPECT_EQ(TakenKinds(), std::vector<int>{SMK_Reconnected});
}

// An engine thread may move the machine while the send handler runs (a
// kick-out or an idle close of the same session): the job has gone out, and
// SendJob says so, whatever state the machine is in when the handler ends.
void KickOut(CQIMSession* pSession, void*) {
    pSession->PostEvent(E_Kickout, nullptr);
}
void IdleClose(CQIMSession* pSession, void*) {
    pSession->SetOpt("TODisCon");
}

TEST_F(SessionTableTest, AJobSentWhileTheMachineMovesOnCountsAsSent) {
    struct Case {
        const char* pszName;
        void (*pfnMove)(CQIMSession*, void*);
        int nStateAfter;
    };
    const Case cases[] = {
        {"the machine stays", nullptr, SS_Working},
        {"kicked out meanwhile", &KickOut, SS_Closed},
        {"closed for idleness meanwhile", &IdleClose, SS_Dormant},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CQIMSession* pSession = NewPlayedSession();
        ASSERT_NE(pSession, nullptr);
        Bring(pSession, kWorking);
        ASSERT_EQ(pSession->GetState(), SS_Working);
        pSession->SetSendHook(c.pfnMove, nullptr);
        IJob* pJob = PlayedJob(pSession, kAnswer);
        ASSERT_NE(pJob, nullptr);
        EXPECT_EQ(pSession->SendJob(pJob), kCoreOk);
        pJob->Release();
        pSession->SetSendHook(nullptr, nullptr);
        EXPECT_EQ(pSession->GetState(), c.nStateAfter);
    }
}

// An idle close's own link notice may come once a job has been parked for
// the next link: the job waits for that link instead of going out on the
// closed one (and failing there as not connected), and goes once the next
// link has logged in.
TEST_F(SessionTableTest, AJobParkedAfterAnIdleCloseWaitsForTheNextLink) {
    CQIMSession* pSession = NewPlayedSession();
    ASSERT_NE(pSession, nullptr);
    pSession->SetOpt("UseJobCache", 1);
    Bring(pSession, kWorking);
    pSession->SetOpt("TODisCon");  // its close under way
    ASSERT_EQ(pSession->GetState(), SS_Dormant);
    IJob* pJob = PlayedJob(pSession, kAnswer);
    ASSERT_NE(pJob, nullptr);
    pJob->Set("AddRef");  // the session's reference, as a parked send takes it
    ASSERT_EQ(pSession->QueueEvent(E_PreRunSend, SS_Working, pJob), kCoreOk);
    EXPECT_EQ(Post(pSession, E_DisCon, kClosedJob), kCoreOk);
    EXPECT_EQ(pSession->QueuedEventCount(E_PreRunSend, SS_Working), 1)
        << "the parked job went out on the closed link";
    pSession->Connect();
    Post(pSession, E_OpenCpl, kOpenDone);
    pSession->CommitLoginSuccess();
    EXPECT_EQ(pSession->GetState(), SS_Working);
    EXPECT_EQ(pSession->QueuedEventCount(E_PreRunSend, SS_Working), 0);
    pJob->Release();
}

// A quit session opens no link. Quit while its own close is pending, it
// stays in the logged-in state (the quit has nothing more to close), and the
// report of the lost link may still reach it: a delivery on an engine thread
// took it before the quit unregistered it. No open goes out for that report.
void CountSent(CQIMSession*, void* pCount) {
    ++*static_cast<int*>(pCount);
}

TEST_F(SessionTableTest, AQuitSessionOpensNoLinkForALostLink) {
    const CQIMSessionPtr pSession = CQIMSessionPtr::Share(NewPlayedSession());
    ASSERT_NE(pSession, nullptr);
    Bring(pSession.Get(), kWorking);
    pSession->SetOpt("DisConnect");  // its close goes out, the link not yet down
    pSession->Exit(true);
    ASSERT_TRUE(pSession->IsExit());
    ASSERT_EQ(pSession->GetState(), SS_Working);
    int nSent = 0;
    pSession->SetLeaveSentHook(&CountSent, &nSent);
    IJob* pClosed = PlayedJob(pSession.Get(), kClosedJob);
    ASSERT_NE(pClosed, nullptr);
    pSession->OnJobEvent(pClosed);
    pClosed->Release();
    pSession->SetLeaveSentHook(nullptr, nullptr);
    EXPECT_EQ(nSent, 0);
    EXPECT_NE(pSession->GetState(), SS_Connecting);
}

}  // namespace
