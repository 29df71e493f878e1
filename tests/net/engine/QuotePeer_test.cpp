// quote_peer against the real engine, as the core's sessions will meet it:
// the chained open on any host of several clusters, the login call and the
// named calls, redirects answered by function number (delayed, silent,
// refused), connects refused a number of times, connections dropped on
// command, X7 pushes reaching the engine's push jobs, the quote data of the
// scenario's securities with the touch's server time, and push
// subscriptions answered and journaled row by row.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "net/engine/TAEngine.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/base/TAJob.h"
#include "tests/net/engine/JobFields.h"
#include "tests/peers/common/InetFrame.h"
#include "tests/peers/common/QuoteRecord.h"
#include "tests/peers/common/TestBytes.h"
#include "tests/peers/common/X7Push.h"
#include "tests/peers/quote_peer/QuotePeerScript.h"
#include "tests/peers/quote_peer/QuotePeerSubscribe.h"
#include "tests/peers/quote_peer/SubscribeRequest.h"
#include "tests/support/ProcessThreads.h"
#include "tests/support/QuotePeer.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/TestEngine.h"

namespace {

using qim::verav::IClient;
using qim::verav::IJob;
using qim::verav::IJobQueue;
using namespace jobfields;

constexpr WORD kCmdTouch = 9901;
constexpr WORD kCmdKeyExchange = 9902;
constexpr WORD kCmdCall = 9803;
constexpr int kQuoteClientType = 37;  // reads X7 pushes without header

class QuotePeerTest : public ::testing::Test {
protected:
    void Start(const std::string& scenario) {
        ASSERT_TRUE(m_peer.Start(scenario, {PacketKeyOption()}));
        // The root key the client trusts, in a certificate folder of the
        // engine's home (paths of the configuration are relative to it).
        ASSERT_FALSE(m_home.Path().empty());
        ASSERT_EQ(mkdir((m_home / "cert").c_str(), 0700), 0);
        ASSERT_TRUE(ScratchDir::Write(m_home / "cert/qim.pfx",
                                      ScratchDir::Read(KeyedPeer::KeyFolder() + "qim.pfx")));
        const std::string config =
            "<TAEngine><CertRoot><Root Path=\"cert/\"/></CertRoot>"
            "<ClusterGroup>" +
            m_peer.ClusterElements() + "</ClusterGroup></TAEngine>";
        m_pFacade = MakeTestEngine(config, m_home.Path());
        ASSERT_NE(m_pFacade, nullptr);
        char szError[128] = "";
        ASSERT_TRUE(m_pFacade->StartupEx(szError, sizeof(szError))) << szError;
        m_pSync = m_pFacade->CreateJobQueue("Sync", nullptr, nullptr, 0, 1);
    }
    void TearDown() override {
        for (IClient* p : m_clients)
            p->Release();
        if (m_pSync != nullptr) m_pSync->Release();
        EndTestEngine(m_pFacade);
        m_peer.Stop();
    }
    // A quote client of the cluster, as the core's session makes it.
    IClient* NewClient(int nCluster) {
        IClient* pClient = m_pFacade->CreateClient("CT_INET", nCluster);
        EXPECT_NE(pClient, nullptr);
        if (pClient == nullptr) return nullptr;
        m_clients.push_back(pClient);
        pClient->Set("HaveBalance", 0);
        pClient->Set("IdentityInfo", "dev1", "build7", kQuoteClientType, "1.2.3", 7, 1, 2, 1, 0,
                     "qim", "", "");
        return pClient;
    }
    IJob* Run(IClient* pClient, const char* pszClass,
              const std::function<void(IJob*)>& setup = nullptr) {
        IJob* pJob = m_pFacade->CreateJob(pClient, pszClass, 0, 0, nullptr, m_pSync);
        EXPECT_NE(pJob, nullptr) << pszClass;
        if (pJob == nullptr) return nullptr;
        if (setup) setup(pJob);
        pJob->Execute();
        return pJob;
    }
    // The chained open of a host (0: the engine picks one); its error code.
    int Open(IClient* pClient, int nHost = 0) {
        IJob* pJob = Run(pClient, "CTAJob_OpenEx", [&](IJob* p) {
            p->Set("UseBalance", 0);
            if (nHost != 0) p->Set("HostID", nHost);
        });
        if (pJob == nullptr) return -1;
        const int nCode = ErrCode(pJob);
        pJob->Release();
        return nCode;
    }
    IJob* Call(IClient* pClient, const char* pszName, const std::string& body) {
        return Run(pClient, "CTAJob_InetTQL", [&](IJob* p) {
            p->Set("Name", pszName);
            p->Set("Body", body.data(), static_cast<int>(body.size()));
        });
    }
    IJob* Redirect(IClient* pClient, int nFunction, const std::string& body, bool bNoTouch,
                   int nTimeOutMs) {
        return Run(pClient, "CTAJob_Redirect", [&](IJob* p) {
            p->Set("ReqNo", nFunction);
            p->Set("Target", 1);
            p->Set("NoTouch", bNoTouch ? 1 : 0);
            p->Set("JobTimeOut", nTimeOutMs);
            p->Set("Body", body.data(), static_cast<int>(body.size()));
        });
    }
    // The next job of the default queue whose class starts with the prefix
    // (others are dropped); null when none comes within ten seconds.
    IJob* NextDelivered(const char* pszPrefix) {
        IJobQueue* pDefault = m_pFacade->QueryJobQueue(nullptr);
        IJob* pFound = nullptr;
        for (int i = 0; i < 20 && pFound == nullptr; ++i) {
            int nError = 0;
            IJob* pJob = pDefault->GetQueuedCompletionJob(10000, &nError);
            if (pJob == nullptr) break;
            if (ClassOf(pJob).rfind(pszPrefix, 0) == 0)
                pFound = pJob;
            else
                pJob->Release();
        }
        pDefault->Release();
        return pFound;
    }
    // The peer's reply to "stats" once it reports what is expected (the
    // peer's connection threads end after the engine's side does).
    std::string WaitForStats(const std::string& host, const std::string& expected) {
        std::string reply;
        for (int i = 0; i < 500; ++i) {
            reply = m_peer.Command("stats " + host);
            if (reply == expected) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return reply;
    }
    std::vector<peer::JournalEntry> Requests(WORD wCommand) {
        std::vector<peer::JournalEntry> out;
        for (const peer::JournalEntry& e : m_peer.Journal()) {
            if (e.Command() == wCommand) out.push_back(e);
        }
        return out;
    }

    QuotePeer m_peer;
    ScratchDir m_home;
    qim::verav::IEngine* m_pFacade = nullptr;
    IJobQueue* m_pSync = nullptr;
    std::vector<IClient*> m_clients;
};

TEST_F(QuotePeerTest, ChainedOpenReachesTheNamedHostAndAnswersCalls) {
    Start("cluster 5 hosts=2\ncluster 8\ncall Err:call error=-9\n");
    IClient* pClient = NewClient(5);
    ASSERT_EQ(Open(pClient, 2), 0);
    int nHost = 0;
    pClient->Get("HostID", &nHost);
    EXPECT_EQ(nHost, 2);
    // Touch and key exchange went to host 5.2 (listener 1) alone.
    std::vector<peer::JournalEntry> journal = m_peer.Journal();
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[0].Command(), kCmdTouch);
    EXPECT_EQ(journal[1].Command(), kCmdKeyExchange);
    for (const peer::JournalEntry& e : journal)
        EXPECT_EQ(e.nListener, 1);
    EXPECT_EQ(m_peer.Command("stats 5.2"), "ok accepted=1 refused=0 open=1 sessions=1");

    struct Case {
        const char* pszName;
        std::string body;
        int nCode;
        std::string answer;
    } const cases[] = {
        {"ACL:checkuser", "login request", 0, quotepeer::kLoginAnswer},
        {"ACL.checkuser", "login request", 0, quotepeer::kLoginAnswer},
        {"HQ:anything", "echo me", 0, "echo me"},
        {"Err:call", "x", -9, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        IJob* pJob = Call(pClient, c.pszName, c.body);
        ASSERT_NE(pJob, nullptr);
        EXPECT_EQ(ErrCode(pJob), c.nCode) << ErrText(pJob);
        if (c.nCode == 0) {
            EXPECT_EQ(BodyOf(pJob), c.answer);
        } else {
            EXPECT_EQ(ErrText(pJob), quotepeer::kRuleErrorText);
        }
        pJob->Release();
    }
    // The calls went under the session cipher; the journal holds them plain.
    std::vector<peer::JournalEntry> calls = Requests(kCmdCall);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].option.substr(0, 14), std::string("ACL:checkuser") + '\0');
    EXPECT_EQ(calls[0].body, "login request");
    EXPECT_EQ(static_cast<uint8_t>(calls[0].header[0]) >> 6, 1);

    // A second cluster's client opens on its own host.
    IClient* pOther = NewClient(8);
    ASSERT_EQ(Open(pOther), 0);
    EXPECT_EQ(m_peer.Command("stats 8.1"), "ok accepted=1 refused=0 open=1 sessions=1");
}

TEST_F(QuotePeerTest, RedirectsAreAnsweredByFunctionNumber) {
    Start(
        "cluster 1\n"
        "func 4650 hex=0102\n"
        "func 4651 delay=200 text=late\n"
        "func 4652 delay=4000 echo\n"
        "func 4653 silent\n"
        "func 4654 error=-3\n");
    IClient* pClient = NewClient(1);
    ASSERT_EQ(Open(pClient), 0);
    struct Case {
        int nFunction;
        bool bNoTouch;
        int nTimeOutMs;
        int nType;
        int nCode;
        std::string answer;
    } const cases[] = {
        {4650, false, 5000, 0, 0, std::string("\x01\x02", 2)},
        {4680, true, 5000, 0, 0, "request-4680"},  // no line of its own: the echo
        {4651, false, 8000, 0, 0, "late"},
        {4653, false, 300, kTAErrClient, kTACodeTimedOut, ""},
        {4652, true, 300, kTAErrClient, kTACodeTimedOut, ""},
        {4654, false, 5000, kTAErrServer, -3, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nFunction);
        IJob* pJob = Redirect(pClient, c.nFunction, "request-" + std::to_string(c.nFunction),
                              c.bNoTouch, c.nTimeOutMs);
        ASSERT_NE(pJob, nullptr);
        EXPECT_EQ(ErrType(pJob), c.nType) << ErrText(pJob);
        EXPECT_EQ(ErrCode(pJob), c.nCode) << ErrText(pJob);
        if (c.nType == 0) {
            EXPECT_EQ(BodyOf(pJob), c.answer);
        }
        pJob->Release();
    }
    // Each redirect reached the peer once, with its command and option.
    std::vector<peer::JournalEntry> journal = m_peer.Journal();
    size_t nNext = 0;
    for (const peer::JournalEntry& e : journal) {
        if (e.Command() != quotepeer::kRedirectCommand &&
            e.Command() != quotepeer::kRedirectNoTouchCommand) {
            continue;
        }
        ASSERT_LT(nNext, std::size(cases));
        const Case& c = cases[nNext++];
        EXPECT_EQ(e.Command(),
                  c.bNoTouch ? quotepeer::kRedirectNoTouchCommand : quotepeer::kRedirectCommand);
        ASSERT_EQ(e.option.size(), 3u);
        EXPECT_EQ(peer::Get16(reinterpret_cast<const uint8_t*>(e.option.data())), c.nFunction);
        EXPECT_EQ(e.option[2], 1);
        EXPECT_EQ(e.body, "request-" + std::to_string(c.nFunction));
    }
    EXPECT_EQ(nNext, std::size(cases));

    // The silent and late answers kept the connection: a changed line
    // answers the next request.
    EXPECT_EQ(m_peer.Command("func 4653 text=now"), "ok");
    IJob* pJob = Redirect(pClient, 4653, "again", false, 5000);
    ASSERT_NE(pJob, nullptr);
    EXPECT_EQ(ErrCode(pJob), 0) << ErrText(pJob);
    EXPECT_EQ(BodyOf(pJob), "now");
    pJob->Release();
    EXPECT_EQ(m_peer.Command("func 1 fly"), "error bad answer fly");
}

// An answer still queued when the engine ends is freed into the engine's
// live message pools.
TEST_F(QuotePeerTest, AnAnswerQueuedAtTheEnginesEndIsFreedSafely) {
    Start("cluster 1\nfunc 4650 hex=0102\n");
    IClient* pClient = NewClient(1);
    ASSERT_EQ(Open(pClient), 0);
    IJobQueue* pParked = m_pFacade->CreateJobQueue("Parked", nullptr, nullptr, 0, 0);
    ASSERT_NE(pParked, nullptr);
    IJob* pQueued = m_pFacade->CreateJob(pClient, "CTAJob_Redirect", 0, 0, nullptr, pParked);
    ASSERT_NE(pQueued, nullptr);
    pQueued->Set("ReqNo", 4650);
    pQueued->Set("Target", 1);
    pQueued->Set("JobTimeOut", 5000);
    pQueued->Set("Body", "queued", 6);
    std::atomic<bool> bAnswered{false};
    PFN_TAJOBNOTIFY pfnAnswered = [](IJob*, void* pValue) {
        static_cast<std::atomic<bool>*>(pValue)->store(true);
    };
    pQueued->Set("JobNotify", pfnAnswered, static_cast<void*>(&bAnswered));
    pQueued->Execute();
    pQueued->Release();
    for (int i = 0; i < 1000 && !bAnswered.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(bAnswered.load());
    // The engine ends without anyone taking the queued answer.
    for (IClient* p : m_clients)
        p->Release();
    m_clients.clear();
    if (m_pSync != nullptr) m_pSync->Release();
    m_pSync = nullptr;
    m_pFacade->ShutDown(5);
    m_pFacade->Release();
    m_pFacade = nullptr;
    pParked->Release();
}

// The engine is ended while a chained open waits for its touch's answer
// (the slow host reads nothing yet). The chain holds its first job, which
// holds the client, its connection and so the engine: the chain ends with
// the engine, which goes with its threads.
TEST_F(QuotePeerTest, EngineEndsWhileAChainedOpenWaitsForItsTouch) {
    const int nThreads = ProcessThreadCount();
    Start("cluster 1\nhost 1.1 delay=1500\n");
    IClient* pClient = NewClient(1);
    IJob* pOpen = m_pFacade->CreateJob(pClient, "CTAJob_OpenEx", 0, 0, nullptr, nullptr);
    ASSERT_NE(pOpen, nullptr);
    pOpen->Set("UseBalance", 0);
    pOpen->Execute();
    pOpen->Release();
    // Connected at once; the touch goes out and waits unread.
    ASSERT_EQ(WaitForStats("1.1", "ok accepted=1 refused=0 open=0 sessions=0"),
              "ok accepted=1 refused=0 open=0 sessions=0");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(Requests(kCmdTouch).empty());
    for (IClient* p : m_clients)
        p->Release();
    m_clients.clear();
    m_pSync->Release();
    m_pSync = nullptr;
    EndTestEngine(m_pFacade);
    m_pFacade = nullptr;
    EXPECT_EQ(WaitForThreadCount(nThreads), nThreads);
}

TEST_F(QuotePeerTest, HostsRefuseTheirCountThenAccept) {
    Start("cluster 3 hosts=2\nhost 3.1 refuse=2\n");
    IClient* pClient = NewClient(3);
    EXPECT_NE(Open(pClient, 1), 0);
    EXPECT_NE(Open(pClient, 1), 0);
    EXPECT_EQ(Open(pClient, 1), 0);
    EXPECT_EQ(WaitForStats("3.1", "ok accepted=3 refused=2 open=1 sessions=1"),
              "ok accepted=3 refused=2 open=1 sessions=1");
    EXPECT_EQ(m_peer.Command("stats 3.2"), "ok accepted=0 refused=0 open=0 sessions=0");
    // Refused connections sent nothing; the third one sent its steps.
    for (const peer::JournalEntry& e : m_peer.Journal())
        EXPECT_EQ(e.nListener, 0);
    EXPECT_EQ(Requests(kCmdTouch).size(), 1u);

    // A count set while running applies to the next connections, and so
    // does a slow host's wait.
    EXPECT_EQ(m_peer.Command("host 3.2 refuse=1 delay=400"), "ok");
    IClient* pSecond = NewClient(3);
    EXPECT_NE(Open(pSecond, 2), 0);
    const auto tStart = std::chrono::steady_clock::now();
    EXPECT_EQ(Open(pSecond, 2), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - tStart, std::chrono::milliseconds(400));
}

TEST_F(QuotePeerTest, CommandsDropSessions) {
    Start("cluster 1\nfunc 4655 drop\n");
    IClient* pClient = NewClient(1);
    ASSERT_EQ(Open(pClient), 0);
    EXPECT_EQ(m_peer.Command("drop 1.2"), "error no host 1.2");
    EXPECT_EQ(m_peer.Command("drop *"), "ok 1");
    IJob* pClosed = NextDelivered("CTAJob_Closed");
    ASSERT_NE(pClosed, nullptr);
    pClosed->Release();
    EXPECT_EQ(WaitForStats("1.1", "ok accepted=1 refused=0 open=0 sessions=0"),
              "ok accepted=1 refused=0 open=0 sessions=0");
    EXPECT_EQ(m_peer.Command("drop last"), "ok 0");

    // Open again; a function whose line says drop closes it without answer.
    ASSERT_EQ(Open(pClient), 0);
    IJob* pJob = Redirect(pClient, 4655, "bye", false, 5000);
    ASSERT_NE(pJob, nullptr);
    EXPECT_NE(ErrType(pJob), 0);
    pJob->Release();
    EXPECT_EQ(WaitForStats("1.1", "ok accepted=2 refused=0 open=0 sessions=0"),
              "ok accepted=2 refused=0 open=0 sessions=0");
}

TEST_F(QuotePeerTest, PushesReachTheEnginesPushJobs) {
    Start("cluster 2 hosts=2\n");
    IClient* pClient = NewClient(2);
    ASSERT_EQ(Open(pClient, 1), 0);

    peer::QuoteFields quote;
    quote.key = {1, "600036"};
    quote.fNow = 12.5f;
    quote.fClose = 12.0f;
    for (int i = 0; i < 5; ++i)
        quote.levels.push_back(peer::PatternLevel(i));
    peer::QueueFields queue;
    queue.key = {0, "000001"};
    queue.fBid = 9.5f;
    queue.fAsk = 9.51f;
    queue.bidOrders = {100, 200};
    queue.askOrders = {300};
    struct Case {
        std::string command;
        DWORD nType;
        std::string body;  // of the quote and queue pushes
    } const cases[] = {
        {"push * quote market=1 code=600036 now=12.5 close=12 levels=5", 111,
         peer::QuotePushBody(peer::QuoteRecord(quote))},
        {"push 2.1 queue market=0 code=000001 bid=9.5 ask=9.51 bids=100,200 asks=300", 112,
         peer::QuotePushBody(peer::QueueRecord(queue))},
        {"push last kick ap=0003002A", 102, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_EQ(m_peer.Command(c.command), "ok 1");
        IJob* pPush = NextDelivered("CTAJob_PushingX7");
        ASSERT_NE(pPush, nullptr);
        EXPECT_EQ(ClassOf(pPush), "CTAJob_PushingX7ByRoute");
        EXPECT_EQ(ErrType(pPush), 0) << ErrText(pPush);
        DWORD nType = 0;
        pPush->Get("PushType", &nType);
        EXPECT_EQ(nType, c.nType);
        if (c.nType == 102) {
            const char *pszOrigin = nullptr, *pszAddress = nullptr;
            uint64_t nValue = 0;
            pPush->Get("PushKickOut", &pszOrigin, &pszAddress, &nValue);
            EXPECT_STREQ(pszOrigin, "0003002A");
            EXPECT_STREQ(pszAddress, "127.0.0.1");
            EXPECT_EQ(nValue, peer::kKickValue);
        } else {
            const BYTE* pBody = nullptr;
            DWORD nBody = 0;
            pPush->Get("PushBody", &pBody, &nBody);
            ASSERT_NE(pBody, nullptr);
            const std::string body(reinterpret_cast<const char*>(pBody), nBody);
            EXPECT_EQ(peer::ToHex(body), peer::ToHex(c.body));
        }
        pPush->Release();
    }
    // The quote push as the record table has it: a 199-byte record in one
    // block, "Now" at offset 59.
    const std::string& body = cases[0].body;
    ASSERT_EQ(body.size(), 201u);
    EXPECT_EQ(peer::Get16(reinterpret_cast<const uint8_t*>(body.data())), 199);
    float fNow = 0;
    std::memcpy(&fNow, body.data() + 2 + 59, 4);
    EXPECT_EQ(fNow, 12.5f);

    // No session on host 2.2; an unknown push is refused before sending.
    EXPECT_EQ(m_peer.Command("push 2.2 quote"), "ok 0");
    EXPECT_EQ(m_peer.Command("push * tick"), "error unknown push tick");
    EXPECT_EQ(m_peer.Command("push 4.1 quote"), "error no host 4.1");
}

TEST_F(QuotePeerTest, QuoteDataAnswersTheScenariosSecurities) {
    Start(
        "cluster 1\n"
        "servertime 1704420000\n"
        "stock 1 600000 name=Bank close=10 now=10.2 vol=1000 levels=10 minutes=20 ticks=300\n"
        "stock 10 111000 now=7.1\n"
        "stock 10 111010 now=7.8\n"
        "fault 4650 10 111010 length=50\n"
        "func * text=star\n");
    IClient* pClient = NewClient(1);
    IJob* pOpen = Run(pClient, "CTAJob_OpenEx", [](IJob* p) { p->Set("UseBalance", 0); });
    ASSERT_NE(pOpen, nullptr);
    ASSERT_EQ(ErrCode(pOpen), 0) << ErrText(pOpen);
    int nServerNow = 0;
    pOpen->Get("ServerNow", &nServerNow);
    EXPECT_EQ(nServerNow, 1704420000);
    pOpen->Release();

    const auto Answer = [&](uint16_t nFunction, std::string request) {
        IJob* pJob = Redirect(pClient, nFunction, request, false, 5000);
        if (pJob == nullptr) return std::string("no job");
        std::string body = ErrCode(pJob) == 0 ? BodyOf(pJob) : "error " + ErrText(pJob);
        pJob->Release();
        return body;
    };
    using testbytes::QuoteRequest;
    std::string a = Answer(4650, QuoteRequest(4650, 1, "600000", 42));
    ASSERT_EQ(a.size(), 96u + 120 + 200);
    EXPECT_EQ(testbytes::TextAt(a, 10, 22), "600000");
    EXPECT_EQ(testbytes::TextAt(a, 32, 44), "Bank");
    EXPECT_EQ(testbytes::FloatAt(a, 124), 10.2f);
    std::string ticks = QuoteRequest(4655, 1, "600000", 46);
    testbytes::PutU16(&ticks, 34, 20);
    ticks[36] = 1;
    EXPECT_EQ(Answer(4655, ticks).size(), 39u + 360 + 120);
    // A rate answer, a rate answer too short, a security the scenario does
    // not name (the "*" line).
    EXPECT_EQ(testbytes::FloatAt(Answer(4650, QuoteRequest(4650, 10, "111000", 42)), 124), 7.1f);
    EXPECT_EQ(Answer(4650, QuoteRequest(4650, 10, "111010", 42)).size(), 50u);
    EXPECT_EQ(Answer(4650, QuoteRequest(4650, 0, "000001", 42)), "star");

    // A push and a stock line move the data the answers carry.
    ASSERT_EQ(m_peer.Command("push * quote market=1 code=600000 vol=1234"), "ok 1");
    IJob* pPush = NextDelivered("CTAJob_PushingX7");
    ASSERT_NE(pPush, nullptr);
    pPush->Release();
    a = Answer(4680, QuoteRequest(4680, 1, "600000", 37));
    ASSERT_EQ(a.size(), 299u);
    EXPECT_EQ(testbytes::U32At(a, 67), 1234u);
    ASSERT_EQ(m_peer.Command("stock 1 600000 now=11"), "ok");
    EXPECT_EQ(testbytes::FloatAt(Answer(4650, QuoteRequest(4650, 1, "600000", 42)), 124), 11.0f);
}

// Redirects of the list functions are answered from the scenario's lists
// unless a line of the function's own says otherwise.
TEST_F(QuotePeerTest, ListFunctionsAreAnsweredFromTheLists) {
    Start(
        "cluster 1\n"
        "list 1 600001 name=Bank CLOSE=10 NOW=11\n"
        "list 1 600002 name=Fund CLOSE=10 NOW=12\n"
        "listnew 1 688801 name=New\n"
        "func 4657 text=own\n"
        "func * text=star\n");
    IClient* pClient = NewClient(1);
    ASSERT_EQ(Open(pClient), 0);
    const auto Answer = [&](uint16_t nFunction, const std::string& request) {
        IJob* pJob = Redirect(pClient, nFunction, request, false, 5000);
        if (pJob == nullptr) return std::string("no job");
        std::string body = ErrCode(pJob) == 0 ? BodyOf(pJob) : "error " + ErrText(pJob);
        pJob->Release();
        return body;
    };
    using namespace testbytes;
    // Shanghai A by change, descending: the last price (bit 4) alone.
    const std::string ranking = RankingRequest(1, "", 14, 1, 0, 30, 0x10, 0);
    const std::string a = Answer(4652, ranking);
    ASSERT_EQ(a.size(), 26u + 2 * 72);
    EXPECT_EQ(U16At(a, 24), 2);
    EXPECT_EQ(TextAt(a, 26 + 2, 22), "600002");
    EXPECT_EQ(TextAt(a, 26 + 24, 44), "Fund");
    EXPECT_EQ(FloatAt(a, 26 + 68), 12.0f);
    std::string shares(16, '\0');
    PutU16(&shares, 0, 4658);
    EXPECT_EQ(Answer(4658, shares).size(), 2u + 56);
    std::string blocks(20, '\0');
    PutU16(&blocks, 0, 4657);
    EXPECT_EQ(Answer(4657, blocks), "own");
    // A request the lists do not take goes to the "*" line.
    EXPECT_EQ(Answer(4652, ranking.substr(0, 40)), "star");
}

TEST_F(QuotePeerTest, SubscriptionsAreAnsweredAndTheirRowsJournaled) {
    Start("cluster 1\n");
    IClient* pClient = NewClient(1);
    ASSERT_EQ(Open(pClient), 0);
    const auto Subscribe = [&](const std::string& body) {
        IJob* pJob = Call(pClient, quotepeer::kSubscribeCall, body);
        if (pJob == nullptr) return quotepeer::kNoReturn - 1;
        const int nReturn =
            ErrCode(pJob) == 0 ? quotepeer::AnswerReturnNo(BodyOf(pJob)) : quotepeer::kNoReturn;
        pJob->Release();
        return nReturn;
    };
    EXPECT_EQ(Subscribe(quotepeer::SubscribeRequest({{"600000", 1}, {"000001", 0}})), 0);
    std::vector<peer::JournalRow> rows = m_peer.Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].nRequest, 1);
    EXPECT_EQ(rows[0].Get("CODE"), "600000");
    EXPECT_EQ(rows[1].Get("SC"), "0");
    EXPECT_EQ(rows[1].Get("OperType"), "1");
    EXPECT_EQ(rows[1].Get("PushType"), "1");
    EXPECT_EQ(m_peer.Command("subscribed"), "ok 000001,0 600000,1");

    // A refused subscription still has its rows journaled; what is no data
    // set is refused by itself.
    ASSERT_EQ(m_peer.Command("call FastHQ.Subscribe ix=-5"), "ok");
    EXPECT_EQ(Subscribe(quotepeer::SubscribeRequest({{"600000", 1, 0}})), -5);
    ASSERT_EQ(m_peer.Command("call FastHQ.Subscribe ix=0"), "ok");
    EXPECT_EQ(Subscribe("not a data set"), quotepeer::kBadRequestReturn);
    EXPECT_EQ(m_peer.Command("subscribed"), "ok 000001,0");

    // A long list view's request arrives whole.
    std::vector<quotepeer::SubscribeRow> many;
    for (int i = 0; i < 500; ++i)
        many.push_back({std::to_string(300000 + i), 0});
    EXPECT_EQ(Subscribe(quotepeer::SubscribeRequest(many)), 0);
    rows = m_peer.Rows();
    ASSERT_EQ(rows.size(), 503u);
    EXPECT_EQ(rows[2].nRequest, 2);
    EXPECT_EQ(rows.back().nRequest, 3);
    EXPECT_EQ(rows.back().Get("CODE"), "300499");
}

TEST(QuotePeerStart, ABadScenarioKeepsThePeerFromStarting) {
    QuotePeer peerProcess;
    EXPECT_FALSE(peerProcess.Start("cluster 1\nhost 1.3 refuse=1\n"));
}

}  // namespace
