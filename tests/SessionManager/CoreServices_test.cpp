// The core's timers (the due rule, a timer killed by another during a
// pass), its host policies (checked against the engine configuration,
// stored once the core is initialised, read back from "datacache.json"),
// and the data service base on a live session: its own answers, its errors
// turned into local notifications, foreign answers left alone, local
// notifications read back with the IX reader, and teardown with a service
// holding hooks and timers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "SessionManager/DataServiceBase.h"
#include "SessionManager/LocalCfg.h"
#include "data/ix/IXCommon.h"
#include "platform/Clock.h"
#include "tests/SessionManager/CoreRoadFixture.h"

namespace {

using namespace qim::mobile;
using qim::verav::IJob;

// Counts its calls; may kill another timer from its callback.
class CountingTimer : public IMBTimer {
public:
    void OnTimer(uint32_t) override {
        ++nCalls;
        if (pCore != nullptr && nKill != 0) pCore->KillTimer(nKill);
    }
    int nCalls = 0;
    IAppCore* pCore = nullptr;
    uint32_t nKill = 0;
};

TEST(CoreTimers, DueRuleAndKillsDuringAPass) {
    FakeClockScope clock;
    CAppCore core;
    CountingTimer one, zero, killer, victim;
    const uint32_t nOne = core.SetTimer(1, &one, true);
    core.SetTimer(0, &zero, true);
    EXPECT_NE(nOne, 0u);
    EXPECT_EQ(core.GetTimerCount(true), 2);
    EXPECT_EQ(core.GetTimerCount(false), 0);

    core.RunMainTimers();  // same second: nothing is due
    EXPECT_EQ(one.nCalls + zero.nCalls, 0);
    clock.Advance(1);
    core.RunMainTimers();
    EXPECT_EQ(zero.nCalls, 1);  // interval 0: each new second
    EXPECT_EQ(one.nCalls, 0);   // interval 1: not at t + 1
    clock.Advance(1);
    core.RunMainTimers();
    EXPECT_EQ(one.nCalls, 1);  // but at t + 2
    EXPECT_EQ(zero.nCalls, 2);
    clock.Advance(1);
    core.RunMainTimers();
    EXPECT_EQ(one.nCalls, 1);  // restarted when it fired
    core.KillTimer(nOne);
    EXPECT_EQ(core.GetTimerCount(true), 1);

    // A timer that kills a later one in the same pass: the victim never runs
    // and the pass goes on.
    killer.pCore = &core;
    core.SetTimer(0, &killer, true);
    const uint32_t nVictim = core.SetTimer(0, &victim, true);
    killer.nKill = nVictim;
    clock.Advance(1);
    core.RunMainTimers();
    EXPECT_EQ(killer.nCalls, 1);
    EXPECT_EQ(victim.nCalls, 0);
    EXPECT_EQ(zero.nCalls, 4);
    EXPECT_EQ(core.GetTimerCount(true), 2);
    // A timer that kills itself.
    killer.nKill = 0;
    CountingTimer self;
    self.pCore = &core;
    self.nKill = core.SetTimer(0, &self, true);
    clock.Advance(1);
    core.RunMainTimers();
    EXPECT_EQ(self.nCalls, 1);
    EXPECT_EQ(core.GetTimerCount(true), 2);
    // Ids never handed out (0 stands for a timer an owner never set) end at
    // once and leave the others.
    core.KillTimer(0);
    core.KillTimer(self.nKill + 1000);
    EXPECT_EQ(core.GetTimerCount(true), 2);
}

TEST(CoreHostSets, ReaderTakesWhatItCanOfABadStore) {
    struct Case {
        const char* pszName;
        std::string text;
        bool bParsed;
        std::vector<std::string> expected;  // "cluster:host:balance"
    } const cases[] = {
        {"good",
         R"({"VeravSet":{"HostSet":{"1":{"DefHost":"2","Balance":0},"7":{"DefHost":"","Balance":1}}}})",
         true,
         {"1:2:0", "7::1"}},
        {"number host",
         R"({"VeravSet":{"HostSet":{"3":{"DefHost":4,"Balance":"1"}}}})",
         true,
         {"3:4:1"}},
        {"wrong types",
         R"({"VeravSet":{"HostSet":{"1":[1,2],"2":{"DefHost":{},"Balance":[]}}}})",
         true,
         {"2::0"}},
        {"no sets", R"({"VeravSet":{"HostSet":[]}})", true, {}},
        {"array root", "[1,2]", false, {}},
        {"broken", "{\"VeravSet\":", false, {}},
        {"empty", "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        std::vector<SHostSetEntry> entries;
        EXPECT_EQ(ReadHostSets(c.text.c_str(), static_cast<int>(c.text.size()), &entries),
                  c.bParsed);
        std::vector<std::string> got;
        for (const SHostSetEntry& e : entries)
            got.push_back(e.strClusterID + ":" + e.strHostID + ":" + (e.bBalance ? "1" : "0"));
        EXPECT_EQ(got, c.expected);
    }
}

using CoreServicesTest = CoreRoadTest;

TEST_F(CoreServicesTest, HostPoliciesAreCheckedAndStoredOnceInitialised) {
    StartPeer("cluster 1 hosts=2\ncluster 3\n");
    // Before Init nothing is written.
    m_core.SetHostSet("1", "2", false);
    EXPECT_FALSE(ScratchDir::Exists(Home() + "tmp/datacache.json"));
    ASSERT_TRUE(ScratchDir::Write(Home() + "tmp/datacache.json",
                                  R"({"VeravSet":{"HostSet":{"3":{"DefHost":"1","Balance":0}}}})"));
    StartCore();
    char szHost[16] = "";
    bool bBalance = true;
    ASSERT_TRUE(m_core.GetHostSet("3", szHost, sizeof(szHost), &bBalance));  // loaded
    EXPECT_STREQ(szHost, "1");
    EXPECT_FALSE(bBalance);

    struct Case {
        const char* pszCluster;
        const char* pszHost;
        bool bBalance;
        bool bKept;
    } const cases[] = {
        {"1", "2", false, true},
        {"1", "9", false, false},  // no such host
        {"1", "9", true, true},    // balancing needs no host
        {"", "1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pszCluster) + "/" + c.pszHost);
        m_core.SetHostSet(c.pszCluster, c.pszHost, c.bBalance);
        std::memset(szHost, 0, sizeof(szHost));
        const bool bFound = m_core.GetHostSet(c.pszCluster, szHost, sizeof(szHost), &bBalance);
        if (c.bKept) {
            EXPECT_TRUE(bFound);
            EXPECT_STREQ(szHost, c.pszHost);
            EXPECT_EQ(bBalance, c.bBalance);
        } else if (bFound) {
            EXPECT_STRNE(szHost, c.pszHost);
        }
    }
    // The store holds the last kept policy of each cluster.
    std::string text = ScratchDir::Read(Home() + "tmp/datacache.json");
    std::vector<SHostSetEntry> entries;
    ASSERT_TRUE(ReadHostSets(text.c_str(), static_cast<int>(text.size()), &entries)) << text;
    bool bSeen = false;
    for (const SHostSetEntry& e : entries) {
        if (e.strClusterID != "1") continue;
        bSeen = true;
        EXPECT_EQ(e.strHostID, "9");
        EXPECT_TRUE(e.bBalance);
    }
    EXPECT_TRUE(bSeen) << text;
}

// A service that records what the base hands it and shows its protected
// operations.
class ProbeService : public CDataServiceBase {
public:
    ProbeService(IMBClient* pClient, IAppCore* pCore)
        : CDataServiceBase(pClient, pCore, "ProbeSvc", kServiceHookLast) {
        s_pLast = this;
        ++s_nAlive;
    }
    ~ProbeService() override {
        --s_nAlive;
        if (s_pLast == this) s_pLast = nullptr;
    }
    using CDataServiceBase::PostLocalNotify;
    using CDataServiceBase::SendJob;
    using CDataServiceBase::SetServiceTimer;

    void OnJobData(IJob*, const char*, const char*, const BYTE* pBody, int nLength,
                   uint64_t nValue) override {
        std::lock_guard<std::mutex> lock(m_dataLock);
        m_data.push_back(std::string(reinterpret_cast<const char*>(pBody), nLength) + "#" +
                         std::to_string(nValue));
    }
    bool OnJobError(IJob*, const char*, const char*, int nErrType, const char*,
                    uint64_t nValue) override {
        m_errors.push_back(std::to_string(nErrType) + "#" + std::to_string(nValue));
        return bHandleErrors;
    }
    // OnJobData runs on the engine's threads.
    std::vector<std::string> Data() {
        std::lock_guard<std::mutex> lock(m_dataLock);
        return m_data;
    }
    std::mutex m_dataLock;
    std::vector<std::string> m_data, m_errors;
    bool bHandleErrors = false;
    static ProbeService* s_pLast;
    static std::atomic<int> s_nAlive;
};
ProbeService* ProbeService::s_pLast = nullptr;
std::atomic<int> ProbeService::s_nAlive{0};

IDataService* CreateProbe(IMBClient* pClient, IAppCore* pCore) {
    return new ProbeService(pClient, pCore);
}
const ServiceClassRecord kProbeRecord = {"CProbeService", "ProbeSvc", &CreateProbe};

class Ticker : public IMBTimer {
public:
    void OnTimer(uint32_t) override { ++nCalls; }
    int nCalls = 0;
};

TEST_F(CoreServicesTest, ServiceAnswersErrorsAndLocalNotifications) {
    StartPeer("cluster 1\nfunc 4654 error=-3\n");
    StartCore();
    ISession* pSession = NewSession("HQSession");
    ASSERT_NE(pSession, nullptr);
    LogIn(pSession);
    m_core.GetDataModel()->RegisterService(&kProbeRecord);
    IMBClient* pClient = ClientOf(pSession);
    auto* pService = static_cast<ProbeService*>(m_core.CreateService(pClient, "ProbeSvc"));
    ASSERT_NE(pService, nullptr);
    pClient->AddEventHook(pService);
    Ticker ticker;
    pService->SetServiceTimer(1, &ticker);
    TakenKinds();

    // Its own answer is consumed: OnJobData, no message.
    IJob* pJob = Redirect(pSession, 4680, "mine");
    ASSERT_EQ(pService->SendJob(pJob, 42), 0);
    pJob->Release();
    // A foreign job after it: its answer is a message (answers come in order
    // on one connection, so the service's answer was handled by then).
    pJob = Redirect(pSession, 4680, "foreign", 7);
    ASSERT_EQ(pSession->SendJob(pJob), 0);
    pJob->Release();
    TakenMsg foreign;
    ASSERT_TRUE(WaitMsg(pSession, SMK_JobAnswer, &foreign));
    EXPECT_EQ(foreign.nJobData, 7u);
    EXPECT_EQ(foreign.strBody, "foreign");
    EXPECT_EQ(pService->Data(), std::vector<std::string>{"mine#42"});
    TakenKinds();

    // Its error, unhandled: a local notification with the error fields.
    pJob = Redirect(pSession, 4654, "bad");
    ASSERT_EQ(pService->SendJob(pJob, 43), 0);
    pJob->Release();
    TakenMsg local;
    ASSERT_TRUE(WaitMsg(pSession, SMK_JobAnswer, &local));
    EXPECT_EQ(local.strClass, "CTAJob_InetTQL");
    EXPECT_NE(local.nErrType, 0);
    EXPECT_EQ(local.nErrCode, local.nErrType);
    ASSERT_EQ(pService->m_errors.size(), 1u);
    EXPECT_EQ(pService->m_errors[0].substr(pService->m_errors[0].find('#')), "#43");
    LocalAnswer errorAnswer = ReadLocal(local.strBody, "ProbeSvc");
    ASSERT_TRUE(errorAnswer.bRead) << local.strBody;
    EXPECT_EQ(errorAnswer.content, "{}");

    // A notification of its own, over 1 KB: read back whole.
    const std::string big(3000, 'x');
    pService->PostLocalNotify((big + "-end").c_str(), "BigList", "text/plain", 0, "", false);
    TakenMsg bigMsg;
    ASSERT_TRUE(WaitMsg(pSession, SMK_JobAnswer, &bigMsg));
    EXPECT_EQ(bigMsg.nErrType, 0);
    LocalAnswer bigAnswer = ReadLocal(bigMsg.strBody, "BigList");
    ASSERT_TRUE(bigAnswer.bRead);
    EXPECT_EQ(bigAnswer.content, big + "-end");
    EXPECT_EQ(bigAnswer.type, "text/plain");
    EXPECT_EQ(bigAnswer.nReturn, 0);

    // Teardown with the service still on the session and its timer set:
    // the fixture's Uninit deletes it, and nothing calls it afterwards.
    EXPECT_EQ(ProbeService::s_nAlive.load(), 1);
    EXPECT_EQ(m_core.GetTimerCount(true), 1);
    m_core.Uninit();
    EXPECT_EQ(ProbeService::s_nAlive.load(), 0);
    EXPECT_EQ(m_core.GetTimerCount(true), 0);
    m_core.RunMainTimers();
    EXPECT_EQ(ticker.nCalls, 0);
}

// Uninit while the service's job and a foreign one wait for answers that
// never come (a silent function), the session connected, the service's hook
// on it and its timer set: the engine's end finishes the jobs while the
// service is gone already, and nothing calls it (ASan watches).
TEST_F(CoreServicesTest, UninitWithJobsInFlight) {
    StartPeer("cluster 1\nfunc 4653 silent\n");
    StartCore();
    ISession* pSession = NewSession("HQSession");
    ASSERT_NE(pSession, nullptr);
    LogIn(pSession);
    pSession->SetOpt("JobTimeOut", 60000);
    m_core.GetDataModel()->RegisterService(&kProbeRecord);
    IMBClient* pClient = ClientOf(pSession);
    auto* pService = static_cast<ProbeService*>(m_core.CreateService(pClient, "ProbeSvc"));
    ASSERT_NE(pService, nullptr);
    pClient->AddEventHook(pService);
    Ticker ticker;
    pService->SetServiceTimer(1, &ticker);
    IJob* pJob = Redirect(pSession, 4653, "own");
    ASSERT_EQ(pService->SendJob(pJob, 1), 0);
    EXPECT_TRUE(pService->IsPending(pJob));
    pJob->Release();
    pJob = Redirect(pSession, 4653, "foreign", 2);
    ASSERT_EQ(pSession->SendJob(pJob), 0);
    pJob->Release();
    // Both reached the peer and wait there.
    auto journaled = [&] {
        int nFound = 0;
        for (const peer::JournalEntry& e : m_peer.Journal())
            nFound += e.body.find("own") != std::string::npos ||
                      e.body.find("foreign") != std::string::npos;
        return nFound >= 2;
    };
    ASSERT_TRUE(WaitUntil(journaled));
    m_core.Uninit();
    EXPECT_EQ(ProbeService::s_nAlive.load(), 0);
    EXPECT_EQ(m_core.GetTimerCount(true), 0);
    m_core.RunMainTimers();
    EXPECT_EQ(ticker.nCalls, 0);
    EXPECT_EQ(m_core.GetSessionManager(), nullptr);
}

TEST_F(CoreServicesTest, BestHostsByAgeAndNetworkWrittenAndReadBack) {
    constexpr int64_t kNow = 1700000000;
    FakeClockScope& clock = FakeClock();  // wall time kNow
    StartPeer("cluster 1\n");
    const std::string rows =
        "{\"BestHost\":["
        "[1,2,\"wifi-a\",11," +
        std::to_string(kNow - 1799) +
        "],"
        "[2,2,\"wifi-a\",12," +
        std::to_string(kNow - 1800) +
        "],"
        "[3,2,\"wifi-b\",13," +
        std::to_string(kNow) +
        "],"
        "[4,1,\"Default\",14," +
        std::to_string(kNow) +
        "],"
        "[6,\"bad\",[1],16]]}";
    ASSERT_TRUE(ScratchDir::Write(Home() + "tmp/datacache.json", rows));
    StartCore();
    m_core.SetOpt("SetNetworkStatus", 2, "wifi-a");
    auto* pManager = static_cast<CQIMSSManager*>(m_core.GetSessionManager());
    ASSERT_NE(pManager, nullptr);
    struct Case {
        int nCluster;
        int nFound;
        int nHost;
    } const cases[] = {
        {1, kBestHostFresh, 11},     {2, kBestHostStale, 12}, {3, kBestHostSameType, 13},
        {4, kBestHostOtherType, 14}, {5, kBestHostNone, -1},  {6, kBestHostOtherType, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nCluster);
        int nHost = -1;
        EXPECT_EQ(pManager->GetBestHost(c.nCluster, &nHost, false), c.nFound);
        EXPECT_EQ(nHost, c.nHost);
    }
    // A new record for this network is fresh and lands in the store.
    pManager->SetBestHost(5, 7);
    int nHost = -1;
    EXPECT_EQ(pManager->GetBestHost(5, &nHost, false), kBestHostFresh);
    EXPECT_EQ(nHost, 7);
    // Refreshing the stale one makes it fresh again.
    clock.Advance(10);
    pManager->SetBestHost(2, 22);
    EXPECT_EQ(pManager->GetBestHost(2, &nHost, false), kBestHostFresh);
    EXPECT_EQ(nHost, 22);
    CCfgJson stored(CfgType_MemCache, "/nonexistent/datacache.json", false, true);
    stored.SetCfgText(ScratchDir::Read(Home() + "tmp/datacache.json").c_str());
    std::vector<SBestHostInfo> hosts;
    ASSERT_TRUE(ReadBestHosts(&stored, &hosts));
    ASSERT_EQ(hosts.size(), 6u);
    EXPECT_EQ(hosts[1].HostID, 22);
    EXPECT_EQ(hosts[1].FindTime, kNow + 10);
    EXPECT_EQ(hosts[4].ClusterID, 6);  // the damaged row reads as it can
    EXPECT_EQ(hosts[4].NetStatus, 0);
    EXPECT_EQ(hosts[5].ClusterID, 5);
    EXPECT_EQ(hosts[5].NetStatus, 2);
    EXPECT_STREQ(hosts[5].NetName, "wifi-a");
    EXPECT_EQ(hosts[5].HostID, 7);
    EXPECT_EQ(hosts[5].FindTime, kNow);
}

TEST_F(CoreServicesTest, UserFolderOfAClientNamesOneFolderBelowTheUsers) {
    StartPeer("cluster 1\n");
    StartCore();
    ISession* pSession = NewSession("HQSession");
    ASSERT_NE(pSession, nullptr);
    IMBClient* pClient = ClientOf(pSession);
    const std::string root = m_core.GetUserPath().Str();
    ASSERT_FALSE(root.empty());
    for (const char* pszId : {"10086", "../evil", "..", "a/b\\c", "/abs"}) {
        SCOPED_TRACE(pszId);
        pClient->SetLoginInfo(pszId, "U1", "B1", 5);
        const std::string path = pClient->GetUserPath().Str();
        ASSERT_EQ(path.rfind(root + "user_", 0), 0u) << path;
        ASSERT_EQ(path.back(), '/');
        const std::string name = path.substr(root.size(), path.size() - root.size() - 1);
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        EXPECT_EQ(name.find('\\'), std::string::npos) << name;
        if (std::strcmp(pszId, "10086") == 0) {
            EXPECT_EQ(name, "user_10086");
        }
    }
}

TEST_F(CoreServicesTest, SetCurClientMovesAProcessWideService) {
    StartPeer("cluster 1\n");
    StartCore();
    ISession* pFirst = NewSession("S1");
    ISession* pSecond = NewSession("S2");
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pSecond, nullptr);
    LogIn(pFirst);
    LogIn(pSecond);
    m_core.GetDataModel()->RegisterService(&kProbeRecord);
    auto* pService = static_cast<ProbeService*>(m_core.CreateService(nullptr, "ProbeSvc"));
    ASSERT_NE(pService, nullptr);
    // Without a client it has no session to send on.
    IJob* pJob = Redirect(pFirst, 4680, "nowhere");
    EXPECT_NE(pService->SendJob(pJob, 1), 0);
    pJob->Release();
    TakenKinds();

    for (ISession* pSession : {pFirst, pSecond}) {
        SCOPED_TRACE(pSession->GetName());
        ASSERT_EQ(pService->SetOpt("SetCurClient", ClientOf(pSession)), 0);
        EXPECT_EQ(pService->TakeSession().Get(), pSession);
        // Its own answer on that session is consumed.
        pJob = Redirect(pSession, 4680, pSession->GetName(), 9);
        ASSERT_EQ(pService->SendJob(pJob, 50), 0);
        pJob->Release();
        // A notification goes to that session.
        pService->PostLocalNotify("{}", "Moved", "0", 0, "", false);
        TakenMsg msg;
        ASSERT_TRUE(WaitMsg(pSession, SMK_JobAnswer, &msg));
        EXPECT_EQ(msg.strClass, "CTAJob_InetTQL");
        EXPECT_NE(msg.nJobData, 9u);
    }
    // Both answers reached the service (the hook stays on the first session).
    for (int i = 0; i < 1500 && pService->Data().size() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<std::string> data = pService->Data();
    std::sort(data.begin(), data.end());
    EXPECT_EQ(data, (std::vector<std::string>{"S1#50", "S2#50"}));
    Drain();
    for (const TakenMsg& m : m_taken)
        EXPECT_NE(m.nJobData, 9u) << "an answer of the service was queued";
    ASSERT_EQ(pService->SetOpt("SetCurClient", static_cast<IMBClient*>(nullptr)), 0);
    EXPECT_EQ(pService->TakeSession().Get(), nullptr);
}

}  // namespace
