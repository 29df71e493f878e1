// Several sessions of one core answering at once against quote_peer while
// another thread adds and removes hooks, sets session options and moves a
// process-wide data service from client to client with "SetCurClient"
// (the service sending its own jobs and notifications all the while): the
// ThreadSanitizer run of the session road.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "SessionManager/DataServiceBase.h"
#include "tests/SessionManager/CoreRoadFixture.h"

namespace {

using namespace qim::mobile;
using qim::verav::IJob;

class CountingHook : public CEventHookBase {
public:
    CountingHook(const char* pszName, int nType) : CEventHookBase(pszName, nType) {}
    int OnSendBefore(ISession*, HookEvent*) override {
        m_nSends.fetch_add(1);
        return 0;
    }
    int OnRecvAfter(ISession*, HookEvent*) override {
        m_nAnswers.fetch_add(1);
        return 0;
    }
    std::atomic<int> m_nSends{0}, m_nAnswers{0};
};

// Counts its own answers; sends on whatever session it has now.
class MovingService : public CDataServiceBase {
public:
    MovingService(IMBClient* pClient, IAppCore* pCore)
        : CDataServiceBase(pClient, pCore, "MovingSvc", kServiceHookLast) {}
    using CDataServiceBase::PostLocalNotify;
    // A redirect echo on the current session; false when it has none or the
    // session refused it.
    bool SendEcho(uint64_t nValue) {
        const ISessionPtr pSession = TakeSession();
        if (pSession == nullptr) return false;
        const IJobPtr pJob = IJobPtr::Adopt(pSession->CreateJob("CTAJob_Redirect", kOwnJobData, 1));
        if (pJob == nullptr) return false;
        pJob->Set("ReqNo", 4680);
        pJob->Set("Target", 1);
        pJob->Set("Body", "own", 3);
        return SendJob(pJob.Get(), nValue) == 0;
    }
    void OnJobData(IJob*, const char*, const char*, const BYTE*, int, uint64_t) override {
        m_nData.fetch_add(1);
    }
    static constexpr uint64_t kOwnJobData = 777;
    std::atomic<int> m_nData{0};
};

IDataService* CreateMoving(IMBClient* pClient, IAppCore* pCore) {
    return new MovingService(pClient, pCore);
}
const ServiceClassRecord kMovingRecord = {"CMovingService", "MovingSvc", &CreateMoving};

TEST_F(CoreRoadTest, SessionsAnswerAtOnceWhileHooksAndOptionsChange) {
    StartPeer("cluster 1\n");
    StartCore();
    const char* const names[] = {"S1", "S2", "S3"};
    std::vector<ISession*> sessions;
    for (const char* pszName : names) {
        ISession* pSession = NewSession(pszName);
        ASSERT_NE(pSession, nullptr);
        LogIn(pSession);
        sessions.push_back(pSession);
    }
    // A process-wide service that has been on every client once (its hook
    // stays on each session it visited, so its answers are seen wherever
    // the move leaves it).
    m_core.GetDataModel()->RegisterService(&kMovingRecord);
    auto* pService = static_cast<MovingService*>(m_core.CreateService(nullptr, "MovingSvc"));
    ASSERT_NE(pService, nullptr);
    for (ISession* pSession : sessions)
        ASSERT_EQ(pService->SetOpt("SetCurClient", ClientOf(pSession)), 0);
    TakenKinds();
    constexpr int kJobs = 15;
    constexpr int kNotifies = 10;
    std::atomic<bool> bDone{false};
    CountingHook hooks[3] = {{"h0", 0}, {"h1", 1}, {"h2", 2}};
    std::thread changer([&] {
        int n = 0;
        while (!bDone.load()) {
            for (ISession* pSession : sessions) {
                IMBClient* pClient = ClientOf(pSession);
                CountingHook& hook = hooks[n % 3];
                pClient->AddEventHook(&hook);
                pSession->SetOpt("JobTimeOut", 3000 + n % 7);
                EXPECT_EQ(pService->SetOpt("SetCurClient", pClient), 0);
                pClient->DelEventHook(&hook);
            }
            ++n;
            std::this_thread::yield();
        }
    });
    // The service sends its own jobs and posts notifications meanwhile.
    std::atomic<int> nOwnSent{0};
    std::thread serviceSender([&] {
        for (int j = 0; j < kJobs; ++j) {
            if (pService->SendEcho(static_cast<uint64_t>(j))) nOwnSent.fetch_add(1);
            if (j < kNotifies) pService->PostLocalNotify("{}", "Moved", "0", 0, "", false);
        }
    });
    std::vector<std::thread> senders;
    for (size_t i = 0; i < sessions.size(); ++i) {
        senders.emplace_back([&, i] {
            for (int j = 0; j < kJobs; ++j) {
                IJob* pJob = Redirect(sessions[i], 4680, "s" + std::to_string(i),
                                      static_cast<uint64_t>(i * 100 + j));
                if (pJob == nullptr) continue;
                sessions[i]->SendJob(pJob);
                pJob->Release();
            }
        });
    }
    for (std::thread& t : senders)
        t.join();
    serviceSender.join();
    // Every answer arrives once, on its own session; the service's own
    // answers never reach the list, its notifications all do.
    int anCount[3] = {0, 0, 0};
    int nNotifies = 0;
    for (int n = 0; n < 3000 && (anCount[0] + anCount[1] + anCount[2] < 3 * kJobs ||
                                 nNotifies < kNotifies || pService->m_nData.load() < nOwnSent);
         ++n) {
        TakenMsg msg;
        while (PopOne(&msg)) {
            if (msg.nKind != SMK_JobAnswer) continue;
            EXPECT_NE(msg.nJobData, MovingService::kOwnJobData) << "an own answer was queued";
            if (msg.strClass == "CTAJob_InetTQL") {
                ++nNotifies;
                continue;
            }
            const size_t i = msg.nJobData / 100;
            ASSERT_LT(i, sessions.size());
            EXPECT_EQ(msg.pSession, sessions[i]);
            EXPECT_EQ(msg.strBody, "s" + std::to_string(i));
            ++anCount[i];
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bDone.store(true);
    changer.join();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(anCount[i], kJobs) << names[i];
    EXPECT_EQ(nNotifies, kNotifies);
    EXPECT_GT(nOwnSent.load(), 0);
    EXPECT_EQ(pService->m_nData.load(), nOwnSent.load());
    // No hook stays on a session: none is called now.
    int nBefore = 0;
    for (CountingHook& h : hooks)
        nBefore += h.m_nSends.load() + h.m_nAnswers.load();
    IJob* pJob = Redirect(sessions[0], 4680, "late", 999);
    ASSERT_EQ(sessions[0]->SendJob(pJob), 0);
    pJob->Release();
    TakenMsg last;
    ASSERT_TRUE(WaitMsg(sessions[0], SMK_JobAnswer, &last));
    int nAfter = 0;
    for (CountingHook& h : hooks)
        nAfter += h.m_nSends.load() + h.m_nAnswers.load();
    EXPECT_EQ(nAfter, nBefore);
}

}  // namespace
