// The core on the real engine against quote_peer: start and stop from
// either system configuration, the main road of a quote session (connect,
// login, commit, redirects and calls, a push, exit), the refusals of the
// job road, a kick-out and a dropped connection.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SessionManager/LocalCfg.h"
#include "tests/SessionManager/CoreRoadFixture.h"

namespace {

using namespace qim::mobile;
using qim::verav::IJob;

std::string CfgValue(ILocalCfg* pCfg, const char* pszSection, const char* pszKey) {
    char sz[512] = "";
    if (pCfg == nullptr) return "<none>";
    pCfg->GetString(pszSection, pszKey, sz, sizeof(sz), -1, FALSE);
    return sz;
}

TEST_F(CoreRoadTest, InitWritesTheEngineLogSettingsFromEitherSystemConfiguration) {
    struct Case {
        const char* pszName;
        bool bJson;
        std::string text;
        const char* pszMaxSize;
    } const cases[] = {
        {"json default", true, "{\"Public\":{\"MachInfo\":5}}", "1073741824"},
        {"json size", true, "{\"Public\":{\"MaxLogSize\":4096}}", "4096"},
        {"ini default", false, "[Public]\nCfgEncrypt=0\n", "1073741824"},
        {"ini size", false, "[Public]\nMaxLogSize=2048\n", "2048"},
    };
    StartPeer("cluster 1\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::remove((Home() + "syscfg.json").c_str());
        std::remove((Home() + "syscfg/qscfg.ini").c_str());
        ASSERT_TRUE(
            ScratchDir::Write(Home() + (c.bJson ? "syscfg.json" : "syscfg/qscfg.ini"), c.text));
        ASSERT_TRUE(ScratchDir::Write(Home() + "syscfg/verav.xml", VeravText()));
        ASSERT_EQ(m_core.Init(&m_info), 0);
        ILocalCfg* pVerav = m_core.GetVERAVCfg();
        EXPECT_EQ(CfgValue(pVerav, "Log", "Path"), Home() + "log/verav.log");
        EXPECT_EQ(CfgValue(pVerav, "Log", "On"), "1");
        EXPECT_EQ(CfgValue(pVerav, "Log", "Level"), "0");
        EXPECT_EQ(CfgValue(pVerav, "Log", "Flush"), "YES");
        EXPECT_EQ(CfgValue(pVerav, "Log", "MaxSize"), c.pszMaxSize);
        EXPECT_NE(m_core.GetSessionManager(), nullptr);
        ASSERT_NE(m_core.GetSessionManager()->GetEngine(), nullptr);
        EXPECT_TRUE(m_core.IsInitialised());
        if (std::strcmp(c.pszName, "json default") == 0) {
            EXPECT_EQ(m_core.GetMachInfoFlag(), 5);
        }
        EXPECT_EQ(m_core.Uninit(), 0);
        EXPECT_FALSE(m_core.IsInitialised());
        EXPECT_EQ(m_core.GetSessionManager(), nullptr);
    }
}

TEST_F(CoreRoadTest, MainRoadOfAQuoteSession) {
    StartPeer("cluster 1 hosts=2\nfunc 4650 text=quote-answer\n");
    StartCore();
    ISession* pSession = NewSession("HQSession");
    ASSERT_NE(pSession, nullptr);
    EXPECT_EQ(pSession->GetState(), SS_Closed);
    EXPECT_STREQ(ClientOf(pSession)->GetSessionName().Str(), "HQSession");

    // Before the login only the login call may run.
    IJob* pEarly = Redirect(pSession, 4650, "early");
    ASSERT_NE(pEarly, nullptr);
    EXPECT_EQ(pSession->SendJob(pEarly), 19);
    pEarly->Release();

    pSession->Connect();
    ASSERT_TRUE(WaitMsg(pSession, SMK_Connected));
    EXPECT_EQ(pSession->GetState(), SS_Logining);
    EXPECT_TRUE(pSession->IsConnected());
    // The session tells its notify after it has queued the message, so the
    // message can be taken first.
    EXPECT_TRUE(WaitUntil([&] { return m_notify.Calls() > 0; }));

    IJob* pLogin = NamedCall(pSession, "ACL:checkuser", "login", 2, 71);
    ASSERT_NE(pLogin, nullptr);
    ASSERT_EQ(pSession->SendJob(pLogin), 0);
    pLogin->Release();
    TakenMsg answer;
    ASSERT_TRUE(WaitMsg(pSession, SMK_JobAnswer, &answer));
    EXPECT_EQ(answer.strBody, "checkuser ok");
    EXPECT_EQ(answer.nJobData, 71u);
    ClientOf(pSession)->SetLoginInfo("Q1", "U1", "B1", 5);
    pSession->CommitLoginSuccess();
    ASSERT_TRUE(WaitState(pSession, SS_Working));
    EXPECT_TRUE(pSession->IsLoginOK());

    struct Call {
        bool bRedirect;
        const char* pszName;
        int nFunction;
        std::string body, answer;
    } const calls[] = {
        {true, "", 4650, "req", "quote-answer"},
        {true, "", 4680, "echo-me", "echo-me"},
        {false, "HQ:info", 0, "named", "named"},
    };
    uint64_t nData = 100;
    for (const Call& c : calls) {
        SCOPED_TRACE(c.nFunction);
        IJob* pJob = c.bRedirect ? Redirect(pSession, c.nFunction, c.body, ++nData)
                                 : NamedCall(pSession, c.pszName, c.body, 1, ++nData);
        ASSERT_NE(pJob, nullptr);
        ASSERT_EQ(pSession->SendJob(pJob), 0);
        pJob->Release();
        TakenMsg msg;
        ASSERT_TRUE(WaitMsg(pSession, SMK_JobAnswer, &msg));
        EXPECT_EQ(msg.nErrType, 0);
        EXPECT_EQ(msg.strBody, c.answer);
        EXPECT_EQ(msg.nJobData, nData);
    }

    // A quote push reaches the session as message 23.
    EXPECT_EQ(m_peer.Command("push last quote market=1 code=600000 now=1234"), "ok 1");
    TakenMsg push;
    ASSERT_TRUE(WaitMsg(pSession, SMK_Push, &push));
    EXPECT_EQ(push.strClass.rfind("CTAJob_PushingX7By", 0), 0u) << push.strClass;

    // Exit: message 8 on the start, 9 once complete.
    TakenKinds();
    pSession->ExitStart();
    ASSERT_TRUE(WaitMsg(pSession, SMK_ExitStart));
    EXPECT_EQ(pSession->GetState(), SS_Exiting);
    pSession->Exit(false);
    ASSERT_TRUE(WaitMsg(pSession, SMK_ExitComplete));
    EXPECT_TRUE(pSession->IsExit());
}

// A client whose last reference goes after a newer session of its name was
// made (a delivery may hold it that long) ends only its own session: the
// newer one stays registered and connects.
TEST_F(CoreRoadTest, AClientReleasedLateLeavesTheNewerSessionOfItsName) {
    StartPeer("cluster 1\n");
    StartCore();
    ISession* pOld = NewSession("HQSession");
    ASSERT_NE(pOld, nullptr);
    IMBClient* pOldClient = m_clients.back();
    m_clients.pop_back();  // its reference is the test's now
    pOld->SetOpt("DelIMsgNotify");
    pOld->Exit(true);
    m_core.DestroyClient("HQSession");

    ISession* pNew = NewSession("HQSession");
    ASSERT_NE(pNew, nullptr);
    ASSERT_NE(pNew, pOld);
    pOldClient->Release();
    EXPECT_EQ(m_core.GetSessionManager()->FindSession("HQSession"), pNew);
    pNew->Connect();
    ASSERT_TRUE(WaitMsg(pNew, SMK_Connected));
    EXPECT_EQ(pNew->GetState(), SS_Logining);
}

TEST_F(CoreRoadTest, JobsWhileReconnectingAreRefusedOrParked) {
    StartPeer("cluster 1\n");
    StartCore();
    ISession* pSession = NewSession("HQSession");
    ASSERT_NE(pSession, nullptr);
    // A login-type job in state 1 starts the connection and says so.
    IJob* pLogin = NamedCall(pSession, "ACL:checkuser", "login", 2);
    ASSERT_NE(pLogin, nullptr);
    EXPECT_EQ(pSession->SendJob(pLogin), 20);
    pLogin->Release();
    ASSERT_TRUE(WaitMsg(pSession, SMK_Connected));
    pLogin = NamedCall(pSession, "ACL:checkuser", "login", 2);
    ASSERT_EQ(pSession->SendJob(pLogin), 0);
    pLogin->Release();
    ASSERT_TRUE(WaitMsg(pSession, SMK_JobAnswer));
    ClientOf(pSession)->SetLoginInfo("Q1", "U1", "B1", 5);
    pSession->CommitLoginSuccess();
    ASSERT_TRUE(WaitState(pSession, SS_Working));

    // The host answers its next connections late: the session stays in
    // state 3 while it reconnects.
    ASSERT_EQ(m_peer.Command("host 1.1 delay=3000"), "ok");
    EXPECT_EQ(m_peer.Command("drop *"), "ok 1");
    ASSERT_TRUE(WaitState(pSession, SS_Connecting));
    IJob* pJob = Redirect(pSession, 4680, "while-down", 5);
    ASSERT_NE(pJob, nullptr);
    EXPECT_EQ(pSession->SendJob(pJob), 0);
    pJob->Release();
    TakenMsg refused;
    ASSERT_TRUE(WaitMsg(pSession, SMK_JobAnswer, &refused));
    EXPECT_EQ(refused.nErrType, 100);
    EXPECT_EQ(refused.nErrCode, 20000);
    EXPECT_EQ(refused.nJobData, 5u);
    // The reconnection of a logged-in session is message 19.
    ASSERT_TRUE(WaitMsg(pSession, SMK_Reconnected));
    EXPECT_EQ(pSession->GetState(), SS_Logining);
    pSession->CommitLoginSuccess();
    ASSERT_TRUE(WaitState(pSession, SS_Working));

    // With the job cache, a job waits for the commit and then runs.
    ASSERT_EQ(m_peer.Command("host 1.1 delay=0"), "ok");
    pSession->SetOpt("UseJobCache", 1);
    EXPECT_EQ(m_peer.Command("drop *"), "ok 1");
    ASSERT_TRUE(WaitMsg(pSession, SMK_Reconnected));
    ASSERT_EQ(pSession->GetState(), SS_Logining);
    pJob = Redirect(pSession, 4680, "parked", 6);
    EXPECT_EQ(pSession->SendJob(pJob), 0);
    pJob->Release();
    Drain();
    for (const TakenMsg& m : m_taken)
        EXPECT_NE(m.nJobData, 6u) << "the parked job ran before the commit";
    pSession->CommitLoginSuccess();
    TakenMsg parked;
    ASSERT_TRUE(WaitMsg(pSession, SMK_JobAnswer, &parked));
    EXPECT_EQ(parked.nJobData, 6u);
    EXPECT_EQ(parked.strBody, "parked");
}

TEST_F(CoreRoadTest, KickOutGivesMessage17Then20AndClosesTheSession) {
    StartPeer("cluster 1\n");
    StartCore();
    ISession* pSession = NewSession("HQSession");
    ASSERT_NE(pSession, nullptr);
    LogIn(pSession);
    TakenKinds();
    EXPECT_EQ(m_peer.Command("push last kick ap=another-login"), "ok 1");
    ASSERT_TRUE(WaitMsg(pSession, SMK_Disconnected));
    std::vector<int> kinds = TakenKinds();
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds[kinds.size() - 2], SMK_Kickout);
    EXPECT_TRUE(WaitState(pSession, SS_Closed));
}

}  // namespace

namespace {

using namespace qim::mobile;
using qim::verav::IJob;

// Records its calls into a shared journal ("send:NAME", "recv:NAME:KIND");
// OnSendBefore answers nStop.
class JournalHook : public CEventHookBase {
public:
    JournalHook(const char* pszName, int nType, std::vector<std::string>* pJournal)
        : CEventHookBase(pszName, nType), m_pJournal(pJournal) {}
    int OnSendBefore(ISession*, HookEvent*) override {
        m_pJournal->push_back(std::string("send:") + GetHookName());
        return nStop;
    }
    int OnRecvAfter(ISession*, HookEvent* pEvent) override {
        m_pJournal->push_back(std::string("recv:") + GetHookName() + ":" +
                              std::to_string(pEvent->nKind));
        return 0;
    }
    int nStop = 0;

private:
    std::vector<std::string>* m_pJournal;
};

TEST_F(CoreRoadTest, HooksArePlacedByTypeAndWalkedBothWays) {
    StartPeer("cluster 1\n");
    StartCore();
    ISession* pSession = NewSession("HQSession");
    ASSERT_NE(pSession, nullptr);
    LogIn(pSession);
    std::vector<std::string> journal;  // written on the test's and the engine's threads in turn
    JournalHook last("last", 2, &journal), first("first", 0, &journal),
        middle("middle", 1, &journal), stopper("stopper", 2, &journal);
    IMBClient* pClient = ClientOf(pSession);
    pClient->AddEventHook(&last);
    pClient->AddEventHook(&first);
    pClient->AddEventHook(&middle);
    TakenKinds();

    IJob* pJob = Redirect(pSession, 4680, "walk", 3);
    ASSERT_EQ(pSession->SendJob(pJob), 0);
    pJob->Release();
    ASSERT_TRUE(WaitMsg(pSession, SMK_JobAnswer));
    // A hook goes in front of the first one of exactly one type more, else
    // at the end: after the client's own hook (type 0), "last" (2) at the
    // end, "first" (0, no type 1 yet) at the end, "middle" (1) in front of
    // "last".
    const std::vector<std::string> expected = {"send:middle",   "send:last",    "send:first",
                                               "recv:first:16", "recv:last:16", "recv:middle:16"};
    EXPECT_EQ(journal, expected);

    // A hook answering 1 takes the job: nothing reaches the peer, no answer.
    journal.clear();
    stopper.nStop = 1;
    pClient->AddEventHook(&stopper);
    middle.nStop = 2;  // anything but 1 goes on
    pJob = Redirect(pSession, 4680, "stopped", 4);
    EXPECT_EQ(pSession->SendJob(pJob), 0);
    pJob->Release();
    EXPECT_EQ(journal,
              (std::vector<std::string>{"send:middle", "send:last", "send:first", "send:stopper"}));
    pClient->DelEventHook(&stopper);
    pJob = Redirect(pSession, 4680, "after", 5);
    ASSERT_EQ(pSession->SendJob(pJob), 0);
    pJob->Release();
    TakenMsg answer;
    ASSERT_TRUE(WaitMsg(pSession, SMK_JobAnswer, &answer));
    EXPECT_EQ(answer.nJobData, 5u);  // the stopped job never came back
    for (const TakenMsg& m : m_taken)
        EXPECT_NE(m.nJobData, 4u);
    // Connection messages other than 20 pass no hook.
    journal.clear();
    EXPECT_EQ(m_peer.Command("drop *"), "ok 1");
    ASSERT_TRUE(WaitMsg(pSession, SMK_Reconnected));
    for (const std::string& entry : journal)
        EXPECT_EQ(entry.find(":19"), std::string::npos) << entry;
    pClient->DelEventHook(&first);
    pClient->DelEventHook(&middle);
    pClient->DelEventHook(&last);
}

// A login committed before the client got its login information: the
// client's hook keeps every job back until it has.
TEST_F(CoreRoadTest, ClientHoldsJobsBackUntilItHasItsLoginInformation) {
    StartPeer("cluster 1\n");
    StartCore();
    ISession* pSession = NewSession("HQSession");
    ASSERT_NE(pSession, nullptr);
    pSession->Connect();
    ASSERT_TRUE(WaitMsg(pSession, SMK_Connected));
    IJob* pLogin = NamedCall(pSession, "ACL:checkuser", "login", 2);
    ASSERT_NE(pLogin, nullptr);
    ASSERT_EQ(pSession->SendJob(pLogin), 0);
    pLogin->Release();
    ASSERT_TRUE(WaitMsg(pSession, SMK_JobAnswer));
    pSession->CommitLoginSuccess();
    ASSERT_TRUE(WaitState(pSession, SS_Working));
    IJob* pJob = Redirect(pSession, 4680, "held", 1);
    ASSERT_NE(pJob, nullptr);
    EXPECT_EQ(pSession->SendJob(pJob), 0);
    pJob->Release();
    ClientOf(pSession)->SetLoginInfo("Q1", "U1", "B1", 5);
    pJob = Redirect(pSession, 4680, "sent", 2);
    ASSERT_EQ(pSession->SendJob(pJob), 0);
    pJob->Release();
    TakenMsg answer;
    ASSERT_TRUE(WaitMsg(pSession, SMK_JobAnswer, &answer));
    EXPECT_EQ(answer.nJobData, 2u);
    for (const TakenMsg& m : m_taken)
        EXPECT_NE(m.nJobData, 1u) << "the held job was sent";
    size_t nHeld = 0;
    for (const peer::JournalEntry& e : m_peer.Journal())
        nHeld += e.body.find("held") != std::string::npos;
    EXPECT_EQ(nHeld, 0u);
}

TEST_F(CoreRoadTest, RefusedReconnectsSendTheSessionDormantAndActiveWakesIt) {
    StartPeer("cluster 1\n");
    StartCore();
    ISession* pSession = NewSession("HQSession");
    ASSERT_NE(pSession, nullptr);
    LogIn(pSession);
    TakenKinds();
    ASSERT_EQ(m_peer.Command("host 1.1 refuse=1000"), "ok");
    EXPECT_EQ(m_peer.Command("drop *"), "ok 1");
    ASSERT_TRUE(WaitState(pSession, SS_Dormant));
    ASSERT_TRUE(WaitMsg(pSession, SMK_Disconnected));
    ASSERT_EQ(m_peer.Command("host 1.1 refuse=0"), "ok");
    pSession->Active();
    ASSERT_TRUE(WaitMsg(pSession, SMK_Reconnected));
    EXPECT_EQ(pSession->GetState(), SS_Logining);
}

// A job that a hook takes in hand wakes a dormant session (dormant after
// refused reconnections, its message 20 taken: nothing else is under way).
TEST_F(CoreRoadTest, JobTakenByAHookWakesADormantSession) {
    ISession* pSession = LoggedInWithoutTimedReconnection();
    ASSERT_NE(pSession, nullptr);
    ASSERT_EQ(m_peer.Command("host 1.1 refuse=1000"), "ok");
    EXPECT_EQ(m_peer.Command("drop *"), "ok 1");
    ASSERT_TRUE(WaitMsg(pSession, SMK_Disconnected));
    ASSERT_TRUE(WaitState(pSession, SS_Dormant));
    ASSERT_EQ(m_peer.Command("host 1.1 refuse=0"), "ok");
    TakenKinds();
    std::vector<std::string> journal;
    JournalHook taker("taker", 0, &journal);
    taker.nStop = 1;
    ClientOf(pSession)->AddEventHook(&taker);
    IJob* pJob = Redirect(pSession, 4680, "wake", 8);
    ASSERT_NE(pJob, nullptr);
    pSession->SendJob(pJob);
    pJob->Release();
    ClientOf(pSession)->DelEventHook(&taker);
    EXPECT_EQ(journal, std::vector<std::string>{"send:taker"});
    ASSERT_TRUE(WaitMsg(pSession, SMK_Reconnected));
    EXPECT_EQ(pSession->GetState(), SS_Logining);
}

TEST_F(CoreRoadTest, EightTimeOutsInARowDisconnectAndAGoodAnswerRestartsTheCount) {
    StartPeer("cluster 1\nfunc 4653 silent\n");
    StartCore();
    ISession* pSession = NewSession("HQSession");
    ASSERT_NE(pSession, nullptr);
    LogIn(pSession);
    pSession->SetOpt("JobTimeOut", 300);
    // Sends one redirect and takes its answer; its error code.
    auto call = [&](int nFunction) {
        IJob* pJob = Redirect(pSession, nFunction, "t", static_cast<uint64_t>(nFunction));
        EXPECT_NE(pJob, nullptr);
        if (pJob == nullptr) return -1;
        EXPECT_EQ(pSession->SendJob(pJob), 0);
        pJob->Release();
        TakenMsg msg;
        EXPECT_TRUE(WaitMsg(pSession, SMK_JobAnswer, &msg));
        return msg.nErrCode;
    };
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ(call(4653), 10001) << i;
    ASSERT_EQ(call(4680), 0);  // restarts the count
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ(call(4653), 10001) << i;
    EXPECT_EQ(pSession->GetState(), SS_Working);
    ASSERT_EQ(call(4653), 10001);  // the eighth in a row
    EXPECT_TRUE(WaitState(pSession, SS_Dormant));
}

// The engine may report the connection closed before the transition that
// closed it has moved the machine on: here the notification is played on the
// closing thread right after the close went out, in the state being left. It
// must not be taken for a lost connection (a reconnection from state 5): the
// session still goes dormant, and the notification then clears the
// connection and gives message 20.
void PlayClosed(CQIMSession* pSession, void* pStates) {
    static_cast<std::vector<int>*>(pStates)->push_back(pSession->GetState());
    IJob* pClosed = pSession->CreateJob("CTAJob_Closed", 0, 0);
    ASSERT_NE(pClosed, nullptr);
    pSession->OnJobEvent(pClosed);
    pClosed->Release();
    static_cast<std::vector<int>*>(pStates)->push_back(pSession->GetState());
}

TEST_F(CoreRoadTest, ClosedNotificationBeforeTheTimeOutCloseEndsWaitsForDormancy) {
    ISession* pSession = LoggedInWithoutTimedReconnection();
    ASSERT_NE(pSession, nullptr);
    ASSERT_TRUE(pSession->IsConnected());
    TakenKinds();
    auto* pQim = static_cast<CQIMSession*>(pSession);
    std::vector<int> states;
    pQim->SetLeaveSentHook(&PlayClosed, &states);
    pSession->SetOpt("TODisCon");  // the whole transition runs on this thread
    pQim->SetLeaveSentHook(nullptr, nullptr);
    EXPECT_EQ(states, (std::vector<int>{SS_Working, SS_Working}));
    EXPECT_EQ(pSession->GetState(), SS_Dormant);
    EXPECT_FALSE(pSession->IsConnected());
    ASSERT_TRUE(WaitMsg(pSession, SMK_Disconnected));
    // The engine's own notification of that close comes too; still dormant.
    Drain();
    EXPECT_EQ(pSession->GetState(), SS_Dormant);
    pSession->Active();
    ASSERT_TRUE(WaitMsg(pSession, SMK_Reconnected));
    EXPECT_EQ(pSession->GetState(), SS_Logining);
}

// Waits until the peer reports one session on the host.
bool WaitSessionOn(QuotePeer& peer, const std::string& host) {
    for (int i = 0; i < 1500; ++i) {
        if (peer.Command("stats " + host).find("sessions=1") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(CoreRoadTest, HostChangeMovesALoggedInSession) {
    StartPeer("cluster 1 hosts=2\n");
    StartCore();
    ISession* pSession = NewSession("HQSession");
    ASSERT_NE(pSession, nullptr);
    pSession->SetOpt("HostID", "1");
    LogIn(pSession);
    ASSERT_TRUE(WaitSessionOn(m_peer, "1.1"));
    pSession->SetOpt("HostID", "2");
    ASSERT_TRUE(WaitMsg(pSession, SMK_Reconnected));
    EXPECT_TRUE(WaitSessionOn(m_peer, "1.2"));
    EXPECT_EQ(pSession->GetState(), SS_Logining);
}

TEST_F(CoreRoadTest, ClusterSetWhileAnOpenRunsTakesEffectWhenItEnds) {
    StartPeer("cluster 1\ncluster 2\nhost 1.1 delay=1500\n");
    StartCore();
    ISession* pSession = NewSession("HQSession");
    ASSERT_NE(pSession, nullptr);
    pSession->Connect();
    // The open of cluster 1 is under way (its host answers late).
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pSession->SetOpt("ClusterID", "2");
    ASSERT_TRUE(WaitMsg(pSession, SMK_Connected));
    // Cluster 1's open did run; the session went on to cluster 2 after it.
    EXPECT_NE(m_peer.Command("stats 1.1").find("accepted=1"), std::string::npos);
    EXPECT_TRUE(WaitSessionOn(m_peer, "2.1"));
    char szCluster[16] = "";
    pSession->GetOpt("ClusterID", szCluster, static_cast<int>(sizeof(szCluster)));
    EXPECT_STREQ(szCluster, "2");
}

}  // namespace
