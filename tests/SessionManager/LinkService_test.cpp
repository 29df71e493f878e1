// The link service against quote_peer: the send window (requests held by a
// silent function, answers accounted by posting them), cancellation at a
// page change and on overflow, the use-time window with the clock stepped,
// first-screen requests first in weak-network mode, and short links carrying
// requests on their own connections, cancelled at a page change, and
// failing over to normal mode when they cannot connect.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "SessionManager/DataService_Util.h"
#include "SessionManager/LocalCfg.h"
#include "SessionManager/ProtocolSZSDK2QIM.h"
#include "data/json/Json.h"
#include "data/json/JsonNode.h"
#include "data/json/JsonRef.h"
#include "tests/SessionManager/CoreRoadFixture.h"
#include "tests/support/PlainSocket.h"
#include "tests/support/ProcessThreads.h"

namespace {

using namespace qim::mobile;
using qim::verav::IJob;

constexpr char kCancelled[] = "\xc7\xeb\xc7\xf3\xb3\xb7\xcf\xfa!";
constexpr char kPageChange[] = "\xd2\xb3\xc3\xe6\xc7\xd0\xbb\xbb,\xc7\xeb\xc7\xf3\xb3\xb7\xcf\xfa";
constexpr char kLinkFailed[] = "\xb6\xcc\xc1\xb4\xbd\xd3\xc1\xac\xbd\xd3\xca\xa7\xb0\xdc";

// A head-A quote request of the function for the security.
std::string HeadA(int nFunc, int nMarket, const char* pszCode) {
    std::string body(40, '\0');
    int16_t v = static_cast<int16_t>(nFunc);
    std::memcpy(&body[0], &v, 2);
    v = static_cast<int16_t>(nMarket);
    std::memcpy(&body[2], &v, 2);
    std::memcpy(&body[4], pszCode, std::strlen(pszCode));
    return body;
}

class LinkServiceTest : public CoreRoadTest {
protected:
    // With bQuoteServices the quote services are registered before the
    // start, as the bridge does, so that the core makes the process-wide ones.
    void Start(const std::string& scenario, const std::string& hq, const std::string& pub = "{}",
               bool bQuoteServices = false) {
        m_nThreadsBefore = ProcessThreadCount();
        StartPeer(scenario);
        if (bQuoteServices) RegisterHQServices(&m_core);
        StartCore("{\"Public\":" + pub + ",\"HQ\":" + hq + "}");
        m_pLink = static_cast<CMoreLinkSvc*>(m_core.CreateService(nullptr, "MoreLinkSvc"));
        ASSERT_NE(m_pLink, nullptr);
        m_pSession = NewSession("HQSession");
        ASSERT_NE(m_pSession, nullptr);
        m_pSession->SetOpt("JobTimeOut", 60000);  // silent requests stay in flight
        LogIn(m_pSession);
        TakenKinds();
    }
    void TearDown() override {
        for (IJob* pJob : m_jobs)
            pJob->Release();
        CoreRoadTest::TearDown();
        m_clock.reset();  // the core stops on the clock it ran on
    }
    FakeClockScope& Clock() {
        m_clock = std::make_unique<FakeClockScope>();
        return *m_clock;
    }
    // A redirect sent on the main session; kept for a later answer.
    IJob* Send(int nFunc, const std::string& body, uint64_t nData) {
        IJob* pJob = Redirect(m_pSession, nFunc, body, nData);
        m_jobs.push_back(pJob);  // the test's reference, released at the end
        m_pSession->SendJob(pJob);
        return pJob;
    }
    // The job's answer as the engine would post it. The message queue takes
    // a reference of its own (released by its taker); the poster keeps its.
    void Answer(IJob* pJob) {
        SessionMsg msg{};
        msg.nKind = SMK_JobAnswer;
        msg.pSession = m_pSession;
        msg.pJob = pJob;
        PostedWhileRunning(pJob);
        m_pSession->PostMsg(msg, 0);
    }
    int CountErr(int nCode, const std::string& info) {
        Drain();
        int n = 0;
        for (const TakenMsg& m : m_taken)
            if (m.nErrCode == nCode && m.strErrInfo == info) ++n;
        m_taken.clear();
        return n;
    }
    int MemWeak() {
        return m_core.GetMemCacheCfg()->GetIntDef("Network", "WeakNetwork", -1, -1, FALSE);
    }
    // The redirect requests the peer received, as "function:code".
    std::vector<std::string> Received() {
        std::vector<std::string> out;
        for (const peer::JournalEntry& e : m_peer.Journal()) {
            if (e.Command() != 9908 && e.Command() != 9918) continue;
            if (e.body.size() < 10) continue;
            int16_t nFunc = 0;
            std::memcpy(&nFunc, e.body.data(), 2);
            out.push_back(std::to_string(nFunc) + ":" + std::string(e.body.c_str() + 4));
        }
        return out;
    }
    // Weak mode through one slow answer (the clock stepped 351 ms).
    void MakeWeak(FakeClockScope& clock) {
        IJob* pJob = Send(4653, HeadA(4653, 1, "600009"), 1);
        clock.Advance(0.351);
        Answer(pJob);
        ASSERT_TRUE(m_pLink->IsWeakNetwork());
        Drain();
        m_taken.clear();
    }

    // The answer of the redirect with the job data on the main session.
    bool WaitAnswer(uint64_t nData, TakenMsg* pOut) {
        return WaitUntil([&] {
            Drain();
            for (const TakenMsg& m : m_taken)
                if (m.nJobData == nData && m.nKind == SMK_JobAnswer) {
                    *pOut = m;
                    return true;
                }
            return false;
        });
    }

    // Stops the core with nothing of the test's held; the process's threads
    // then, which are those before Start once the engine is gone.
    int ThreadsAfterStop() {
        for (IJob* pJob : m_jobs)
            pJob->Release();
        m_jobs.clear();
        StopCore();
        return WaitForThreadCount(m_nThreadsBefore);
    }

    CMoreLinkSvc* m_pLink = nullptr;
    ISession* m_pSession = nullptr;
    int m_nThreadsBefore = 0;
    std::vector<IJob*> m_jobs;
    std::unique_ptr<FakeClockScope> m_clock;
};

TEST_F(LinkServiceTest, WindowPageChangeAndOverflow) {
    Start("cluster 1\nfunc 4653 silent\n", "{\"UseReqLimit\":1}");
    for (int i = 0; i < 20; ++i)
        Send(4653, HeadA(4653, 1, "600000"), 100 + i);
    EXPECT_EQ(m_pLink->GetSendPendingNum(), 5);
    EXPECT_EQ(m_pLink->GetWaitingCount(), 15);
    ASSERT_TRUE(WaitUntil([this] { return Received().size() == 5; }));

    // One accounted answer lets one more go.
    Answer(m_jobs[0]);
    EXPECT_EQ(m_pLink->GetSendPendingNum(), 5);
    EXPECT_EQ(m_pLink->GetWaitingCount(), 14);
    ASSERT_TRUE(WaitUntil([this] { return Received().size() == 6; }));

    // A page start cancels everything waiting and resets the window.
    EXPECT_EQ(m_pLink->SetOpt("OneStockStart", "600000", 1), 0);
    EXPECT_EQ(CountErr(20001, kCancelled), 14);
    EXPECT_EQ(m_pLink->GetWaitingCount(), 0);
    EXPECT_EQ(m_pLink->GetSendPendingNum(), 0);

    // More than three windows waiting: all of them cancelled.
    for (int i = 0; i < 5 + 15; ++i)
        Send(4653, HeadA(4653, 1, "600000"), 200 + i);
    EXPECT_EQ(m_pLink->GetWaitingCount(), 15);
    EXPECT_EQ(CountErr(20001, kCancelled), 0);
    Send(4653, HeadA(4653, 1, "600000"), 300);
    EXPECT_EQ(m_pLink->GetWaitingCount(), 0);
    EXPECT_EQ(CountErr(20001, kCancelled), 16);
    EXPECT_EQ(m_pLink->SetOpt("OneStockEnd", "600000", 1), 0);

    // The login call and other sessions' jobs are not taken.
    EXPECT_EQ(m_pLink->SetOpt("Unknown", 1), 1);
}

TEST_F(LinkServiceTest, UseTimeWindowSwitchesWeakNetwork) {
    FakeClockScope& clock = Clock();
    // The server answers 5 s late; the test posts each answer itself first,
    // with the clock stepped, and waits for the late ones before the end.
    Start("cluster 1\nfunc 4653 echo delay=5000\n", "{\"UseReqLimit\":1}");
    struct Step {
        double fSeconds;
        int nAverage;
        bool bWeak;
        int nMemWeak;
    } const steps[] = {
        {0.300, 247, false, -1},  // (7 x 240 + 300) / 8
        {0.351, 261, true, 1},    // (6 x 240 + 300 + 351) / 8
        {0.020, 261, true, 1},    // 30 ms or less: not counted
        {0.100, 243, false, 0},
    };
    uint64_t nData = 10;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.fSeconds);
        IJob* pJob = Send(4653, HeadA(4653, 1, "600000"), ++nData);
        clock.Advance(s.fSeconds);
        Answer(pJob);
        EXPECT_EQ(m_pLink->GetLastAverage(), s.nAverage);
        EXPECT_EQ(m_pLink->IsWeakNetwork(), s.bWeak);
        bool bFlag = !s.bWeak;
        EXPECT_EQ(m_pLink->GetOpt("WeakNetworkFlag", &bFlag), 0);
        EXPECT_EQ(bFlag, s.bWeak);
        EXPECT_EQ(MemWeak(), s.nMemWeak);
    }
    // Each job once posted here and once answered by the server.
    std::map<uint64_t, int> seen;
    EXPECT_TRUE(WaitUntil([&] {
        Drain();
        for (const TakenMsg& m : m_taken)
            ++seen[m.nJobData];
        m_taken.clear();
        for (uint64_t n = 11; n <= nData; ++n)
            if (seen[n] < 2) return false;
        return true;
    }));
}

TEST_F(LinkServiceTest, FirstScreenRequestsFirstInWeakNetwork) {
    FakeClockScope& clock = Clock();
    Start("cluster 1\nfunc 4652 silent\nfunc 4653 silent\nfunc 4654 silent\n",
          "{\"UseReqLimit\":1}");
    MakeWeak(clock);
    m_pLink->SetOpt("OneStockStart", "600000", 1);
    // Within the delay only the page's requests go: five fill the window.
    std::vector<IJob*> fillers;
    for (int i = 0; i < 5; ++i)
        fillers.push_back(Send(4653, HeadA(4653, 1, "600000"), 20 + i));
    ASSERT_TRUE(WaitUntil([this] { return Received().size() == 6; }));
    Send(4654, HeadA(4654, 0, "000002"), 30);  // another stock: waits
    Send(4654, HeadA(4654, 1, "600000"), 31);  // the page's stock
    Send(4652, HeadA(4652, 1, ""), 32);        // newest priority request
    EXPECT_EQ(m_pLink->GetWaitingCount(), 3);
    for (int i = 0; i < 3; ++i)
        Answer(fillers[i]);
    ASSERT_TRUE(WaitUntil([this] { return Received().size() == 8; }));
    EXPECT_EQ(m_pLink->GetWaitingCount(), 1);  // only the page's requests within the delay
    std::vector<std::string> got = Received();
    EXPECT_EQ(got[6], "4652:");
    EXPECT_EQ(got[7], "4654:600000");
    // Past the delay the next accounted answer sends the rest.
    clock.Advance(3.1);
    Answer(fillers[3]);
    ASSERT_TRUE(WaitUntil([this] { return Received().size() == 9; }));
    EXPECT_EQ(Received()[8], "4654:000002");
    Drain();
}

TEST_F(LinkServiceTest, ShortLinksCarryRequestsInWeakNetwork) {
    FakeClockScope& clock = Clock();
    Start("cluster 1\ncluster 1000 hosts=2\nfunc 4653 silent\nfunc 4655 silent\n",
          "{\"UseHQShortLink\":1}");
    // The balance link connects at the first login of the main session.
    ASSERT_TRUE(WaitUntil([this] {
        return m_peer.Command("stats 1000.1").find("accepted=0") == std::string::npos ||
               m_peer.Command("stats 1000.2").find("accepted=0") == std::string::npos;
    }));
    MakeWeak(clock);

    // In weak mode a redirect goes on a short link of its own session and
    // its answer reaches the source job on the main session.
    Send(4680, "echo-on-a-short-link", 40);
    TakenMsg answer;
    ASSERT_TRUE(WaitUntil([&] {
        Drain();
        for (const TakenMsg& m : m_taken)
            if (m.nJobData == 40) {
                answer = m;
                return true;
            }
        return false;
    }));
    EXPECT_EQ(answer.pSession, m_pSession);
    EXPECT_EQ(answer.nErrType, 0);
    EXPECT_EQ(answer.strBody, "echo-on-a-short-link");
    EXPECT_EQ(m_pLink->GetLinkCount(), 1);
    ISession* pLinkSession = m_core.GetSessionManager()->FindSession("XXXXXX_ShortLink_0");
    ASSERT_NE(pLinkSession, nullptr);
    bool bNoTouch = false;
    for (const peer::JournalEntry& e : m_peer.Journal())
        if (e.Command() == 9918 && e.body == "echo-on-a-short-link") bNoTouch = true;
    EXPECT_TRUE(bNoTouch);
    m_taken.clear();

    // A page change answers the request in flight on the link.
    Send(4655, HeadA(4655, 1, "600000"), 41);
    ASSERT_TRUE(WaitUntil([this] {
        for (const std::string& r : Received())
            if (r == "4655:600000") return true;
        return false;
    }));
    m_pLink->SetOpt("OneStockStart", "600001", 1);
    ASSERT_TRUE(WaitUntil([this] {
        Drain();
        for (const TakenMsg& m : m_taken)
            if (m.nJobData == 41) return m.nErrCode == 20004 && m.strErrInfo == kPageChange;
        return false;
    }));
}

TEST_F(LinkServiceTest, ShortLinkConnectFailureForcesNormalMode) {
    FakeClockScope& clock = Clock();
    // Cluster 1000 is one host where nothing listens (a port kept bound).
    const PlainSocket refusing = PlainSocket::Refusing();
    const int nPort = refusing.Port();
    ASSERT_NE(nPort, 0);
    StartPeer("cluster 1\nfunc 4653 silent\n");
    std::string verav = VeravText();
    verav.insert(verav.find("</ClusterGroup>"),
                 "<Cluster ID=\"1000\"><Host ID=\"1\" Name=\"nobody\" Addr=\"127.0.0.1\" Port=\"" +
                     std::to_string(nPort) + "\"/></Cluster>");
    // The engine gives a refused open up after its balance time limit.
    verav.insert(verav.find("<ClusterGroup>"), "<Balance TimeLimit=\"2000\"/>");
    ASSERT_TRUE(ScratchDir::Write(Home() + "syscfg/verav.xml", verav));
    StartCore("{\"Public\":{},\"HQ\":{\"UseHQShortLink\":1}}");
    m_pLink = static_cast<CMoreLinkSvc*>(m_core.CreateService(nullptr, "MoreLinkSvc"));
    ASSERT_NE(m_pLink, nullptr);
    m_pSession = NewSession("HQSession");
    ASSERT_NE(m_pSession, nullptr);
    m_pSession->SetOpt("JobTimeOut", 60000);
    LogIn(m_pSession);
    // The balance link's own failure comes first (it forces normal mode
    // too, which changes nothing yet).
    ISession* pBalance = m_core.GetSessionManager()->FindSession("ShortLink_Balance");
    ASSERT_NE(pBalance, nullptr);
    bool bSettled = false;
    for (int i = 0; i < 4 && !bSettled; ++i)
        bSettled = WaitUntil([pBalance] { return pBalance->GetState() != SS_Connecting; });
    ASSERT_TRUE(bSettled);
    TakenKinds();
    MakeWeak(clock);
    EXPECT_EQ(MemWeak(), 1);
    Send(4680, "never-carried", 50);
    // A refused connect takes the engine some seconds to give up.
    TakenMsg failed;
    bool bFailed = false;
    for (int i = 0; i < 4 && !bFailed; ++i)
        bFailed = WaitUntil([&] {
            Drain();
            for (const TakenMsg& m : m_taken)
                if (m.nJobData == 50) {
                    failed = m;
                    return true;
                }
            return false;
        });
    ASSERT_TRUE(bFailed);
    EXPECT_EQ(failed.nErrCode, 20004);
    EXPECT_EQ(failed.strErrInfo, kLinkFailed);
    EXPECT_FALSE(m_pLink->IsWeakNetwork());
    EXPECT_EQ(MemWeak(), 0);
    // The dead link goes at the next cleanup (due once more than 5 s passed).
    clock.Advance(6);
    m_core.RunMainTimers();
    EXPECT_EQ(m_pLink->GetLinkCount(), 0);
}

// With `ShortLinkMaxConnect` 15 and every link busy, a sixteenth link is
// still opened; the seventeenth request finds none and goes on the main
// session.
TEST_F(LinkServiceTest, PoolOpensTheSixteenthLinkAndRefusesTheSeventeenth) {
    FakeClockScope& clock = Clock();
    Start("cluster 1\ncluster 1000 hosts=2\nfunc 4653 silent\n",
          "{\"UseHQShortLink\":1,\"ShortLink\":{\"ShortLinkMaxConnect\":15,"
          "\"SendPendingNumMax\":20}}");
    MakeWeak(clock);
    auto carried = [this](const std::string& code, int nCommand) {
        for (const peer::JournalEntry& e : m_peer.Journal())
            if (e.Command() == nCommand && e.body.size() > 10 &&
                std::string(e.body.c_str() + 4) == code)
                return true;
        return false;
    };
    ISessionManager* pManager = m_core.GetSessionManager();
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        const std::string code = "6001" + std::to_string(10 + i);
        Send(4653, HeadA(4653, 1, code.c_str()), 60 + i);
        // Each link is working and busy before the next request comes.
        ASSERT_TRUE(WaitUntil([&] { return carried(code, 9918); }));
        ISession* pLink = pManager->FindSession(("XXXXXX_ShortLink_" + std::to_string(i)).c_str());
        ASSERT_NE(pLink, nullptr);
        ASSERT_TRUE(WaitState(pLink, SS_Working));
    }
    EXPECT_EQ(m_pLink->GetLinkCount(), 16);
    Send(4653, HeadA(4653, 1, "600199"), 99);
    ASSERT_TRUE(WaitUntil([&] { return carried("600199", 9908); }));
    EXPECT_FALSE(carried("600199", 9918));
    EXPECT_EQ(m_pLink->GetLinkCount(), 16);
    EXPECT_EQ(pManager->FindSession("XXXXXX_ShortLink_16"), nullptr);
}

// A link left unused for more than 25 s (5 x `ShortLinkFreeDisCon`) is told
// to exit at the cleanup; the next cleanup removes it with its session.
TEST_F(LinkServiceTest, IdleLinkExitsAndIsRemovedAtTheCleanup) {
    FakeClockScope& clock = Clock();
    Start("cluster 1\ncluster 1000 hosts=2\nfunc 4653 silent\n", "{\"UseHQShortLink\":1}");
    MakeWeak(clock);
    Send(4680, "on-a-short-link", 40);
    TakenMsg answer;
    ASSERT_TRUE(WaitAnswer(40, &answer));
    EXPECT_EQ(answer.strBody, "on-a-short-link");
    ISessionManager* pManager = m_core.GetSessionManager();
    ISession* pLinkSession = pManager->FindSession("XXXXXX_ShortLink_0");
    ASSERT_NE(pLinkSession, nullptr);
    pLinkSession->AddRef();
    ASSERT_TRUE(WaitState(pLinkSession, SS_Working));
    EXPECT_EQ(m_pLink->GetLinkCount(), 1);

    clock.Advance(26);
    m_core.RunMainTimers();
    EXPECT_TRUE(pLinkSession->IsExit());
    EXPECT_EQ(pManager->FindSession("XXXXXX_ShortLink_0"), nullptr);
    EXPECT_EQ(m_pLink->GetLinkCount(), 1);
    clock.Advance(6);
    m_core.RunMainTimers();
    EXPECT_EQ(m_pLink->GetLinkCount(), 0);
    pLinkSession->Release();
    // The balance link may still be logging in: the engine goes all the same.
    EXPECT_EQ(ThreadsAfterStop(), m_nThreadsBefore);
}

// A link told to exit (a page change while it sends, the idle cleanup) may
// meet a request its owner gave it a moment before or after: the exited
// session answers neither, so the link answers it itself, sends nothing
// and is never chosen again.
TEST_F(LinkServiceTest, AnExitedLinkAnswersTheRequestItHoldsOrIsGiven) {
    Start("cluster 1\ncluster 1000 hosts=2\n", "{\"UseHQShortLink\":1}");
    constexpr char kLinkExit[] = "\xc1\xb4\xbd\xd3\xcd\xcb\xb3\xf6";
    struct Case {
        const char* pszName;
        bool bGivenBeforeExit;
    };
    const Case cases[] = {{"held when told to exit", true}, {"given after the exit", false}};
    uint64_t nData = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const CShortLinkPtr pLink = CShortLinkPtr::Share(new CShortLink(m_pLink, &m_core));
        pLink->SetNames("0", "", "1000");
        ASSERT_TRUE(pLink->Create(static_cast<int>(90 + nData), 5, false, false));
        ASSERT_TRUE(pLink->TryClaim());
        const std::string body = "for-an-exiting-link-" + std::to_string(nData);
        IJob* pSource = Redirect(m_pSession, 4680, body, nData);
        m_jobs.push_back(pSource);
        IJobPtr pLinkJob = pLink->CreateLinkJob(pSource);
        ASSERT_NE(pLinkJob, nullptr);
        if (c.bGivenBeforeExit) {
            pLink->SetPending(std::move(pLinkJob), pSource);
            pLink->Exit();
        } else {
            pLink->Exit();
            pLink->SendPending(std::move(pLinkJob), pSource);
        }
        TakenMsg answer;
        ASSERT_TRUE(WaitAnswer(nData, &answer));
        EXPECT_EQ(answer.nErrCode, 20004);
        EXPECT_EQ(answer.strErrInfo, kLinkExit);
        EXPECT_FALSE(pLink->IsSendPending());
        EXPECT_FALSE(pLink->TryClaim());
        for (const peer::JournalEntry& e : m_peer.Journal())
            EXPECT_NE(e.body, body);
        ++nData;
    }
}

// The core stops while a short link logs in: its connection stands and the
// host holds its touch back, so the engine stops with the link's connect
// chain open. The engine goes all the same, with its threads.
TEST_F(LinkServiceTest, CoreStopsWhileAShortLinkLogsIn) {
    FakeClockScope& clock = Clock();
    Start(
        "cluster 1\ncluster 1000 hosts=2\nhost 1000.1 delay=4000\nhost 1000.2 delay=4000\n"
        "func 4653 silent\n",
        "{\"UseHQShortLink\":1,\"ShortLink\":{\"ConnectTouch\":1}}");
    MakeWeak(clock);
    Send(4680, "held-by-a-slow-login", 40);
    ISessionManager* pManager = m_core.GetSessionManager();
    ASSERT_TRUE(WaitUntil([&] { return pManager->FindSession("XXXXXX_ShortLink_0") != nullptr; }));
    // The link connects at once (after the balance link's two connections);
    // its touch then waits unread at the host.
    auto accepted = [this](const char* pszHost) {
        const std::string stats = m_peer.Command(std::string("stats ") + pszHost);
        const size_t nAt = stats.find("accepted=");
        return nAt != std::string::npos ? std::atoi(stats.c_str() + nAt + 9) : 0;
    };
    ASSERT_TRUE(WaitUntil([&] { return accepted("1000.1") + accepted("1000.2") >= 3; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(pManager->FindSession("XXXXXX_ShortLink_0")->GetState(), SS_Connecting);
    EXPECT_EQ(ThreadsAfterStop(), m_nThreadsBefore);
}

// The 1-second monitor switches to weak-network mode when a redirect has
// been in flight for more than twice `OneReqMaxUseTime`, but only once a
// short link has connected (no short links: the request just waits).
struct MonitorCase {
    const char* pszHQ;
    bool bWeak;
};

class LinkMonitorTest : public LinkServiceTest,
                        public ::testing::WithParamInterface<MonitorCase> {};

TEST_P(LinkMonitorTest, SlowRequestInFlightSwitchesWeakNetwork) {
    FakeClockScope& clock = Clock();
    Start("cluster 1\ncluster 1000 hosts=2\nfunc 4653 silent\n", GetParam().pszHQ);
    if (GetParam().bWeak) {
        // The balance link's connection clears the short-link failure count.
        ISession* pBalance = m_core.GetSessionManager()->FindSession("ShortLink_Balance");
        ASSERT_NE(pBalance, nullptr);
        ASSERT_TRUE(WaitUntil([pBalance] { return pBalance->IsConnected(); }));
    }
    Send(4653, HeadA(4653, 1, "600000"), 70);
    EXPECT_FALSE(m_pLink->IsWeakNetwork());
    if (GetParam().bWeak) {
        EXPECT_TRUE(WaitUntil([&] {
            clock.Advance(2);
            m_core.RunMainTimers();
            return m_pLink->IsWeakNetwork();
        }));
        EXPECT_EQ(MemWeak(), 1);
    } else {
        for (int i = 0; i < 3; ++i) {
            clock.Advance(2);
            m_core.RunMainTimers();
        }
        EXPECT_FALSE(m_pLink->IsWeakNetwork());
        EXPECT_EQ(MemWeak(), -1);
    }
}

INSTANTIATE_TEST_SUITE_P(Monitor, LinkMonitorTest,
                         ::testing::Values(MonitorCase{"{\"UseHQShortLink\":1}", true},
                                           MonitorCase{"{\"UseReqLimit\":1}", false}));

// The host of the short links: a host of the short-link cluster in
// "verav.xml" until the balance link connects, then the balance link's.
struct HostCase {
    const char* pszCluster1000;  // the cluster's element, or ""
    std::vector<std::string> allowed;
};

class LinkHostTest : public LinkServiceTest, public ::testing::WithParamInterface<HostCase> {};

TEST_P(LinkHostTest, HostFromVeravThenFromTheBalanceLink) {
    const HostCase& c = GetParam();
    StartPeer("cluster 1\ncluster 1000 hosts=2\nfunc 4653 silent\n");
    std::string verav = VeravText();
    const size_t nAt = verav.find("<Cluster ID=\"1000\">");
    ASSERT_NE(nAt, std::string::npos);
    const size_t nEnd = verav.find("</Cluster>", nAt) + std::strlen("</Cluster>");
    std::string cluster = c.pszCluster1000;
    // The hosts keep the peer's ports under the case's ids.
    for (const char* pszHost : {"1000.1", "1000.2"}) {
        const std::string port = std::to_string(m_peer.Port(pszHost));
        const size_t nPort = cluster.find(std::string("PORT") + pszHost);
        if (nPort != std::string::npos) cluster.replace(nPort, 10, port);
    }
    verav.replace(nAt, nEnd - nAt, cluster);
    ASSERT_TRUE(ScratchDir::Write(Home() + "syscfg/verav.xml", verav));
    StartCore("{\"Public\":{},\"HQ\":{\"UseHQShortLink\":1}}");
    m_pLink = static_cast<CMoreLinkSvc*>(m_core.CreateService(nullptr, "MoreLinkSvc"));
    ASSERT_NE(m_pLink, nullptr);
    const std::string host = m_pLink->GetHostID();
    EXPECT_TRUE(std::find(c.allowed.begin(), c.allowed.end(), host) != c.allowed.end()) << host;
    if (c.pszCluster1000[0] == '\0') return;
    // After the main session's login the balance link names the host.
    m_pSession = NewSession("HQSession");
    ASSERT_NE(m_pSession, nullptr);
    LogIn(m_pSession);
    ISession* pBalance = m_core.GetSessionManager()->FindSession("ShortLink_Balance");
    ASSERT_NE(pBalance, nullptr);
    ASSERT_TRUE(WaitUntil([pBalance] { return pBalance->IsConnected(); }));
    char szHost[64] = "";
    pBalance->GetOpt("HostID", szHost, static_cast<int>(sizeof(szHost)));
    EXPECT_TRUE(std::find(c.allowed.begin(), c.allowed.end(), szHost) != c.allowed.end()) << szHost;
    EXPECT_TRUE(WaitUntil([&] { return m_pLink->GetHostID() == szHost; }));
}

INSTANTIATE_TEST_SUITE_P(
    Verav, LinkHostTest,
    ::testing::Values(HostCase{"<Cluster ID=\"1000\"><Host ID=\"7\" Name=\"a\" Addr=\"127.0.0.1\" "
                               "Port=\"PORT1000.1\"/><Host ID=\"8\" Name=\"b\" Addr=\"127.0.0.1\" "
                               "Port=\"PORT1000.2\"/></Cluster>",
                               {"7", "8"}},
                      HostCase{"<Cluster ID=\"1000\"><Host ID=\"9\" Name=\"a\" Addr=\"127.0.0.1\" "
                               "Port=\"PORT1000.2\"/></Cluster>",
                               {"9"}},
                      HostCase{"", {"0"}}));

// The quote maintenance service made by the core at start: with `UserSZYL2`
// 1 it makes the level-2 service, which takes the level-2 requests of every
// session and answers them through "SetAnsData"; its stock page tells the
// link service first (the waiting request cancelled, the window emptied)
// and the partitioning service after it (whose page-all request is then
// sent, not cancelled); the level-2 queue pushes reach its kept stock.
TEST_F(LinkServiceTest, MaintenanceServiceWiresLevel2AndTellsTheLinkServiceFirst) {
    Start("cluster 1\nfunc 4653 silent\n", "{\"UseReqLimit\":1,\"UsePageAllHQ\":1}",
          "{\"UserSZYL2\":1,\"UseHQDataMaintain\":1}", true);
    for (int i = 0; i < 6; ++i)
        Send(4653, HeadA(4653, 1, "600000"), 100 + i);
    // The maintenance service's own start-up requests may hold window places
    // for a moment; once they are answered the sixth silent request waits.
    ASSERT_TRUE(WaitUntil([this] { return m_pLink->GetWaitingCount() == 1; }))
        << m_pLink->GetWaitingCount();
    IDataService* pMaintain = m_core.CreateService(nullptr, "HQDataMaintainSvr");
    ASSERT_NE(pMaintain, nullptr);
    EXPECT_EQ(pMaintain->SetOpt("SubscribeStock", "600000", 1, 1), 0);
    Drain();
    int nCancelled = 0;
    for (const TakenMsg& m : m_taken)
        if (m.nErrCode == 20001) {
            ++nCancelled;
            EXPECT_EQ(m.nJobData, 105u);
            EXPECT_EQ(m.strErrInfo, kCancelled);
        }
    m_taken.clear();
    EXPECT_EQ(nCancelled, 1);
    EXPECT_EQ(m_pLink->GetWaitingCount(), 0);
    EXPECT_TRUE(WaitUntil([this] {
        for (const std::string& r : Received())
            if (r.rfind("4679:", 0) == 0) return true;
        return false;
    }));

    // A level-2 request becomes the vendor's notification on the session,
    // and the vendor's answer given to the process-wide service answers it.
    // (Another security than the page's: the partitioning service holds the
    // page's first-screen answers until its page-all answer.)
    IJob* pJob = Redirect(m_pSession, 4680, HeadA(4680, 1, "600036"), 200);
    pJob->Set("Target", 4);
    m_jobs.push_back(pJob);
    m_pSession->SendJob(pJob);
    TakenMsg notify;
    ASSERT_TRUE(WaitUntil([&] {
        Drain();
        for (const TakenMsg& m : m_taken)
            if (m.strName == "Local:ProtocolSZSDK2QIMSrc") {
                notify = m;
                return true;
            }
        return false;
    }));
    EXPECT_EQ(notify.pSession, m_pSession);
    const LocalAnswer local = ReadLocal(notify.strBody, "ProtocolSZSDK2QIMSrc");
    const size_t nAt = local.content.find("\"JobID\":");
    ASSERT_NE(nAt, std::string::npos) << local.content;
    const std::string jobID =
        std::to_string(std::strtoull(local.content.c_str() + nAt + 8, nullptr, 10));
    IDataService* pL2 = m_core.CreateService(nullptr, "ProtocolSZSDK2QIMSrc");
    ASSERT_NE(pL2, nullptr);
    const std::string answerText =
        "{\"JobID\":" + jobID +
        ",\"FuncID\":4680,\"Data\":\"{\\\"datetime\\\":\\\"20240102093015\\\","
        "\\\"lastPrice\\\":10.8,\\\"buyPrices\\\":[10.7],\\\"buyVolumes\\\":[100],"
        "\\\"sellPrices\\\":[10.9],\\\"sellVolumes\\\":[200]}\"}";
    pL2->SetOpt("SetAnsData", answerText.c_str());
    TakenMsg answer;
    ASSERT_TRUE(WaitAnswer(200, &answer));
    ASSERT_GE(answer.strBody.size(), 99u);
    EXPECT_EQ(answer.strBody.substr(2, 6), "600036");

    // A queue push through the level-2 service is kept by the maintenance
    // service and answers a queue request from the kept data.
    const char* pszPush =
        "{\"FuncID\":4671,\"Data\":{\"buyList\":[{\"QUANTITY_\":[100,200]}]},"
        "\"HQInfo\":{\"buyPrice\":10.7,\"sellPrice\":10.9}}";
    EXPECT_EQ(pL2->SetOpt("SetPushData", pszPush, "600000", 1), 0);
    CJsonRef hRoot(JsonParseText(pszPush, 936, 936));
    CJsonRef hData(JsonGetChild(hRoot, "Data", FALSE));
    CJsonRef hInfo(JsonGetChild(hRoot, "HQInfo", FALSE));
    const L2Bytes expected = L2QueueRecord(hData, 1, "600000", hInfo);
    IJob* pQueue = Redirect(m_pSession, 4671, HeadA(4671, 1, "600000"), 201);
    pQueue->Set("JobDataString", "{\"OperType\":\"GetQueue\"}");
    m_jobs.push_back(pQueue);
    m_pSession->SendJob(pQueue);
    ASSERT_TRUE(WaitAnswer(201, &answer));
    EXPECT_EQ(answer.strBody, std::string(expected.begin(), expected.end()));
}

}  // namespace
