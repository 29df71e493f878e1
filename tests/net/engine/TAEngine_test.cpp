#include "net/engine/TAEngine.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "net/engine/TATimeJobs.h"
#include "net/engine/base/TAClient.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/base/TAJob.h"
#include "net/engine/families/TAPushJobs.h"
#include "tests/net/engine/JobFields.h"

using qim::verav::IClient;
using qim::verav::IEngine;
using qim::verav::IJob;
using qim::verav::IJobQueue;
using namespace jobfields;

namespace {

struct NotifyCount {
    std::atomic<int> nCalls{0};
};

void CountNotify(void* pValue) {
    ++static_cast<NotifyCount*>(pValue)->nCalls;
}

// A started engine with one cluster, a CT_INET client, the engine's
// JobNotify, the default queue and the core's "Sync" queue.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pFacade = CTAEngine::CreateInstance(nullptr, 0, "", "");
        ASSERT_NE(m_pFacade, nullptr);
        m_pEngine = static_cast<qim::verav::Engine*>(m_pFacade)->GetEngine();
        m_pEngine->AddCluster(1, false);
        char szError[128] = "";
        ASSERT_TRUE(m_pFacade->StartupEx(szError, sizeof(szError))) << szError;
        m_pFacade->Set("JobNotify", &CountNotify, static_cast<void*>(&m_engineNotify));
        m_pDefault = m_pFacade->QueryJobQueue(nullptr);
        m_pSync = m_pFacade->CreateJobQueue("Sync", nullptr, nullptr, 0, 1);
        m_pClient = m_pFacade->CreateClient("CT_INET", 1);
        ASSERT_NE(m_pClient, nullptr);
    }
    void TearDown() override {
        if (m_pClient != nullptr) m_pClient->Release();
        if (m_pSync != nullptr) m_pSync->Release();
        if (m_pFacade != nullptr) {
            m_pFacade->ShutDown(5);
            m_pFacade->Release();
        }
    }

    IJob* NewJob(const char* pszClass, IJobQueue* pQueue = nullptr, int nFlags = 0) {
        return m_pFacade->CreateJob(m_pClient, pszClass, 0, nFlags, nullptr, pQueue);
    }
    // A job of the execution base class itself: on a client without peer it
    // fails at once with 10005 on its I/O thread.
    CTAOriginJob* NewOriginJob(qim::verav::CTASkepJobQueue* pQueue, int nFlags = 0) {
        auto* pJob = new CTAOriginJob();
        pJob->DelayConstruct(m_pEngine, dynamic_cast<CTAClient*>(m_pClient), 0, nFlags, 0);
        pJob->SetJobQueue(pQueue);
        return pJob;
    }
    void Sweep() { m_pEngine->SweepTimerJobs(static_cast<int64_t>(std::time(nullptr)) + 3600); }

    IEngine* m_pFacade = nullptr;
    CTAEngine* m_pEngine = nullptr;
    IJobQueue* m_pDefault = nullptr;
    IJobQueue* m_pSync = nullptr;
    IClient* m_pClient = nullptr;
    NotifyCount m_engineNotify;
};

TEST_F(EngineTest, ReportsItsStateAndVersion) {
    int nVersion = 0, nStatus = -1, nBuffer = 0;
    m_pFacade->Get("Version", &nVersion);
    m_pFacade->Get("Status", &nStatus);
    m_pFacade->Get("ReqBufSize", &nBuffer);
    EXPECT_EQ(nVersion, 10100010);
    EXPECT_EQ(nStatus, 1);
    EXPECT_EQ(nBuffer, 65536);
    m_pFacade->ShutDown(5);
    m_pFacade->Get("Status", &nStatus);
    EXPECT_EQ(nStatus, 0);
    // And it starts again.
    char szError[128] = "";
    ASSERT_TRUE(m_pFacade->StartupEx(szError, sizeof(szError))) << szError;
    m_pFacade->Get("Status", &nStatus);
    EXPECT_EQ(nStatus, 1);
}

TEST_F(EngineTest, CreatesClientsAndJobsByName) {
    EXPECT_EQ(m_pFacade->CreateClient("CT_NONE", 1), nullptr);
    // An unknown cluster id falls back to the first cluster.
    IClient* pOther = m_pFacade->CreateClient("CT_INET", 77);
    ASSERT_NE(pOther, nullptr);
    int nCluster = 0;
    pOther->Get("ClusterID", &nCluster);
    EXPECT_EQ(nCluster, 1);
    const char* pszClass = nullptr;
    pOther->Get("ObjClsName", &pszClass);
    EXPECT_STREQ(pszClass, "CTAClientMC");
    pOther->Release();

    EXPECT_EQ(NewJob("CTAJob_NoSuchClass"), nullptr);
    EXPECT_EQ(m_pFacade->CreateJob(nullptr, "CTAJob_Null", 0, 0, nullptr, nullptr), nullptr);
    IJob* pJob = NewJob("CTAJob_Null");
    ASSERT_NE(pJob, nullptr);
    EXPECT_EQ(ClassOf(pJob), "CTAJob_Null");
    IEngine* pEngine = nullptr;
    pJob->Get("Engine", &pEngine);
    EXPECT_EQ(pEngine, m_pFacade);
    pJob->Release();
}

// A push finds the class of its exact key first, then the one registered
// for any family (65535), else the plain pushing job; a key is taken once.
TEST_F(EngineTest, PushingJobClassesByKeyThenAnyFamily) {
    const TARuntimeClass* pRoute = RTCLASS(CTAJob_PushingX7ByRoute);
    const TARuntimeClass* pRoam = RTCLASS(CTAJob_PushingX7ByRoam);
    EXPECT_FALSE(m_pEngine->RegisterPushingJobClass(11, 2, 200, pRoam));
    EXPECT_TRUE(m_pEngine->RegisterPushingJobClass(0xFFFF, 2, 200, pRoam));
    EXPECT_TRUE(m_pEngine->RegisterPushingJobClass(0xFFFF, 3, 77, pRoute));
    EXPECT_FALSE(m_pEngine->RegisterPushingJobClass(0xFFFF, 3, 77, pRoam));
    const TARuntimeClass* pPlain = m_pEngine->FindJobClass("CTAJob_Pushing");
    ASSERT_NE(pPlain, nullptr);
    struct Case {
        DWORD nFamily;
        BYTE bSubType;
        WORD wCommand;
        const TARuntimeClass* pWanted;
    } const kCases[] = {
        {11, 2, 200, pRoute},                        // the exact key wins over the any-family one
        {12, 2, 200, pRoam},                         // another family takes the any-family class
        {5, 3, 77, pRoute},   {11, 3, 200, pPlain},  // the message type is part of the key
        {11, 2, 203, pPlain},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(m_pEngine->FindPushingJobClass(c.nFamily, c.bSubType, c.wCommand), c.pWanted)
            << c.nFamily << "," << int(c.bSubType) << "," << c.wCommand;
    }
}

TEST(EngineClusterTest, NoClusterMeansNoClient) {
    IEngine* pFacade = CTAEngine::CreateInstance(nullptr, 0, "", "");
    ASSERT_NE(pFacade, nullptr);
    EXPECT_EQ(pFacade->CreateClient("CT_INET", 1), nullptr);
    pFacade->Release();
}

TEST_F(EngineTest, NullJobCarriesTheCallersResult) {
    // A long GBK text (a centre's refusal) is cut between two characters.
    std::string gbkText;
    for (int i = 0; i < 2011; ++i)
        gbkText += "\xd6\xd0";
    struct Case {
        const char* pszName;
        bool bSetType;
        int nType;
        int nCode;
        std::string info;
        std::string kept;
    } kCases[] = {
        {"type 7 by default", false, 0, 5, "x", "x"},
        {"type set by key", true, 0, 0, "", ""},
        {"long text cut", false, 0, 9, std::string(2000, 'L'), std::string(1023, 'L')},
        {"long GBK text cut between characters", false, 0, 9, gbkText, gbkText.substr(0, 1022)},
    };
    for (const Case& c : kCases) {
        IJob* pJob = NewJob("CTAJob_Null");
        ASSERT_NE(pJob, nullptr);
        pJob->Set("ErrCode", c.nCode);
        pJob->Set("ErrInfo", c.info.c_str());
        if (c.bSetType) pJob->Set("ErrType", c.nType);
        pJob->Set("StringData", "payload");
        int nBefore = m_engineNotify.nCalls.load();
        pJob->Execute();
        EXPECT_EQ(m_engineNotify.nCalls.load(), nBefore + 1) << c.pszName;
        int nError = 0;
        IJob* pGot = m_pDefault->GetQueuedCompletionJob(1000, &nError);
        ASSERT_EQ(pGot, pJob) << c.pszName;
        EXPECT_EQ(ErrType(pGot), c.bSetType ? c.nType : kTAErrClient) << c.pszName;
        EXPECT_EQ(ErrCode(pGot), c.nCode) << c.pszName;
        EXPECT_EQ(ErrText(pGot), c.kept) << c.pszName;
        const char* pszData = nullptr;
        pGot->Get("StringData", &pszData);
        EXPECT_STREQ(pszData, "payload");
        // Cancel after delivery changes nothing.
        pGot->Cancel();
        pGot->Release();
        pJob->Release();
    }
}

TEST_F(EngineTest, RoutesFinishedJobsToTheirQueues) {
    NotifyCount queueNotify;
    IJobQueue* pNamed = m_pFacade->CreateJobQueue("Named", &CountNotify, &queueNotify, 0, 0);
    ASSERT_NE(pNamed, nullptr);
    // Created twice: the same queue, the first callback stays.
    IJobQueue* pAgain = m_pFacade->CreateJobQueue("Named", nullptr, nullptr, 1, 1);
    EXPECT_EQ(pAgain, pNamed);
    pAgain->Release();

    struct Case {
        const char* pszName;
        IJobQueue* pCreateWith;
        IJobQueue* pExpectIn;
        int nJobs;
        NotifyCount* pNotify;
    } kCases[] = {
        {"no queue: default queue, engine notify", nullptr, m_pDefault, 1, &m_engineNotify},
        {"named asynchronous queue takes two jobs", pNamed, pNamed, 2, &queueNotify},
        {"sync queue without a waiting call keeps the job", m_pSync, m_pSync, 1, nullptr},
    };
    for (const Case& c : kCases) {
        int nBefore = c.pNotify != nullptr ? c.pNotify->nCalls.load() : 0;
        std::vector<IJob*> jobs;
        for (int i = 0; i < c.nJobs; ++i) {
            IJob* pJob = NewJob("CTAJob_Time", c.pCreateWith);
            ASSERT_NE(pJob, nullptr);
            pJob->Set("Time", 100);
            pJob->Execute();
            jobs.push_back(pJob);
        }
        Sweep();
        for (int i = 0; i < c.nJobs; ++i) {
            int nError = 0;
            IJob* pGot = c.pExpectIn->GetQueuedCompletionJob(1000, &nError);
            ASSERT_NE(pGot, nullptr) << c.pszName << " " << nError;
            EXPECT_EQ(pGot, jobs[i]) << c.pszName;
            EXPECT_EQ(ErrType(pGot), 0);
            pGot->Release();
        }
        if (c.pNotify != nullptr) {
            EXPECT_EQ(c.pNotify->nCalls.load(), nBefore + c.nJobs) << c.pszName;
        }
        for (IJob* pJob : jobs)
            pJob->Release();
    }
    int nError = 0;
    EXPECT_EQ(m_pDefault->GetQueuedCompletionJob(0, &nError), nullptr);
    EXPECT_EQ(nError, 17010);
    pNamed->Release();
}

TEST_F(EngineTest, SyncQueueWakesTheWaitingExecute) {
    auto* pSync = dynamic_cast<qim::verav::CTASkepJobQueue*>(m_pSync);
    CTAOriginJob* pJob = NewOriginJob(pSync);
    pJob->Execute();  // returns once delivered
    EXPECT_TRUE(pJob->IsDelivered());
    EXPECT_EQ(pJob->GetErrCode(), kTACodeNotConnected);
    EXPECT_STREQ(pJob->GetErrInfo(), kTATextNotConnected);
    int nError = 0;
    EXPECT_EQ(m_pSync->GetQueuedCompletionJob(0, &nError), nullptr);
    pJob->_release();

    // While a call waits, a second Execute on the queue fails at once.
    CTAOriginJob* pWaiting = NewOriginJob(pSync);
    ASSERT_TRUE(pSync->BeginSyncCall(pWaiting));
    CTAOriginJob* pSecond = NewOriginJob(pSync);
    pSecond->Execute();
    IJob* pGot = m_pSync->GetQueuedCompletionJob(2000, &nError);
    ASSERT_EQ(pGot, pSecond->ToIJob());
    EXPECT_EQ(ErrCode(pGot), kTACodeNotAllowed);
    EXPECT_EQ(ErrText(pGot), kTATextNotAllowed);
    pGot->Release();
    pSecond->_release();
    // The waiting job's delivery clears the slot; a further call runs.
    pSync->PostQueuedCompletionJob(pWaiting);
    pSync->WaitSyncCall();
    pWaiting->_release();
    CTAOriginJob* pThird = NewOriginJob(pSync);
    pThird->Execute();
    EXPECT_EQ(pThird->GetErrCode(), kTACodeNotConnected);
    pThird->_release();
}

TEST_F(EngineTest, FlagBitZeroAndAStoppedEngineReachNoQueue) {
    CTAOriginJob* pAsync = NewOriginJob(nullptr, SKEPJOB_ASYNC);
    pAsync->Execute();
    for (int i = 0; i < 500 && !pAsync->IsDelivered(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(pAsync->IsDelivered());
    int nError = 0;
    EXPECT_EQ(m_pDefault->GetQueuedCompletionJob(100, &nError), nullptr);
    pAsync->_release();

    m_pFacade->ShutDown(5);
    int nBefore = m_engineNotify.nCalls.load();
    CTAOriginJob* pStopped = NewOriginJob(nullptr);
    pStopped->CompleteEx(kTAErrClient, 1, "%s", "stopped");
    EXPECT_EQ(m_pDefault->GetQueuedCompletionJob(0, &nError), nullptr);
    EXPECT_EQ(m_engineNotify.nCalls.load(), nBefore);
    pStopped->_release();
}

// A JobNotify that calls back into the engine from the delivering thread.
struct Reentry {
    IEngine* pFacade = nullptr;
    IClient* pClient = nullptr;
    std::atomic<int> nCalls{0};
};

void ReenterEngine(void* pValue) {
    auto* p = static_cast<Reentry*>(pValue);
    IJobQueue* pQueue = p->pFacade->CreateJobQueue("Reentry", nullptr, nullptr, 0, 0);
    IJob* pJob = p->pFacade->CreateJob(p->pClient, "CTAJob_Null", 0, 0, nullptr, nullptr);
    if (pJob != nullptr) pJob->Release();
    if (pQueue != nullptr) pQueue->Release();
    ++p->nCalls;
}

TEST_F(EngineTest, JobNotifyMayCallBackIntoTheEngine) {
    Reentry reentry{m_pFacade, m_pClient};
    IJobQueue* pQueue = m_pFacade->CreateJobQueue("Callback", &ReenterEngine, &reentry, 0, 0);
    IJob* pJob = NewJob("CTAJob_Time", pQueue);
    pJob->Execute();
    std::thread sweeper([this] { Sweep(); });
    sweeper.join();
    EXPECT_EQ(reentry.nCalls.load(), 1);
    int nError = 0;
    IJob* pGot = pQueue->GetQueuedCompletionJob(1000, &nError);
    EXPECT_EQ(pGot, pJob);
    if (pGot != nullptr) pGot->Release();
    pJob->Release();
    pQueue->Release();
}

TEST_F(EngineTest, TimeJobArrivesWhenDueAndOnceWhenCancelled) {
    IJob* pJob = NewJob("CTAJob_Time");
    pJob->Set("Time", 3);
    pJob->Execute();
    int64_t nNow = static_cast<int64_t>(std::time(nullptr));
    int nError = 0;
    m_pEngine->SweepTimerJobs(nNow + 1);
    EXPECT_EQ(m_pDefault->GetQueuedCompletionJob(0, &nError), nullptr);
    m_pEngine->SweepTimerJobs(nNow + 3);
    IJob* pGot = m_pDefault->GetQueuedCompletionJob(0, &nError);
    ASSERT_EQ(pGot, pJob);
    EXPECT_EQ(ErrType(pGot), 0);
    EXPECT_EQ(ErrCode(pGot), 0);
    pGot->Release();
    pJob->Release();

    // Cancelled while waiting: delivered once, by the cancel.
    IJob* pCancelled = NewJob("CTAJob_Time");
    pCancelled->Set("Time", 1000);
    pCancelled->Execute();
    pCancelled->Cancel();
    pGot = m_pDefault->GetQueuedCompletionJob(2000, &nError);
    ASSERT_EQ(pGot, pCancelled);
    EXPECT_EQ(ErrCode(pGot), kTACodeCancelled);
    pGot->Release();
    Sweep();
    EXPECT_EQ(m_pDefault->GetQueuedCompletionJob(100, &nError), nullptr);
    pCancelled->Release();

    // A short real run: duration 0 arrives at the first heartbeat tick.
    IJob* pTick = NewJob("CTAJob_Time");
    pTick->Set("Time", 0);
    pTick->Execute();
    pGot = m_pDefault->GetQueuedCompletionJob(5000, &nError);
    EXPECT_EQ(pGot, pTick);
    if (pGot != nullptr) pGot->Release();
    pTick->Release();
}

TEST_F(EngineTest, ClientDescribesTheMachine) {
    char szInfo[2048] = "";
    m_pClient->Get("MachineInfo", szInfo, static_cast<int>(sizeof(szInfo)));
    std::string info = szInfo;
    EXPECT_EQ(std::count(info.begin(), info.end(), ';'), 28) << info;
    // Items replace collected values; a fixed text replaces everything.
    m_pClient->Set("MachineInfoItem", "{\"OSComputerName\":\"box\",\"LocalIp\":\"1.2.3.4\"}");
    m_pClient->Get("MachineInfo", szInfo, static_cast<int>(sizeof(szInfo)));
    EXPECT_EQ(std::string(szInfo).rfind("1.2.3.4;box;", 0), 0u) << szInfo;
    m_pClient->Set("MachineInfo", "fixed");
    m_pClient->Get("MachineInfo", szInfo, 4);
    EXPECT_STREQ(szInfo, "fix");
}

TEST(TAMaskConfigTextTest, MasksPasswordValuesOnly) {
    struct Case {
        const char* pszIn;
        const char* pszOut;
    } kCases[] = {
        {"<ProXY Server=\"p\" Password=\"s3cret\" User=\"u\"/>",
         "<ProXY Server=\"p\" Password=\"******\" User=\"u\"/>"},
        {"<Host LoginPass='abc' PSWD = \"x\"/>", "<Host LoginPass='******' PSWD = \"******\"/>"},
        {"<pswd>hidden</pswd><Name>password</Name>", "<pswd>******</pswd><Name>password</Name>"},
        {"<RPCGroup password=\"\" MyPassword=\"keep\"/>",
         "<RPCGroup password=\"******\" MyPassword=\"keep\"/>"},
        {"<TAEngine/>", "<TAEngine/>"},
        {"Password=\"unterminated", "Password=\"******"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(TAMaskConfigText(c.pszIn, std::strlen(c.pszIn)), c.pszOut) << c.pszIn;
    }
}

}  // namespace
