/*
 * Races the delivery of finished jobs against cancels, timer sweeps and parallel producers, and
 * checks that none is lost or doubled. The fixture starts an engine without a configuration and
 * gives each test one client on cluster 1. A test creates jobs, executes them and takes them back
 * from a queue: its own for the timer jobs, the default one for the null jobs. Creator and taker
 * each hold a reference and release it separately.
 */
#include <atomic>
#include <chrono>
#include <ctime>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include "net/engine/TAEngine.h"
#include "net/engine/base/TAErrors.h"

using qim::verav::IClient;
using qim::verav::IEngine;
using qim::verav::IJob;
using qim::verav::IJobQueue;

namespace {

class DeliveryRaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_pFacade = CTAEngine::CreateInstance(nullptr, 0, "", "");
        ASSERT_NE(m_pFacade, nullptr);
        m_pEngine = static_cast<qim::verav::Engine*>(m_pFacade)->GetEngine();
        m_pEngine->AddCluster(1, false);
        char szError[128] = "";
        ASSERT_TRUE(m_pFacade->StartupEx(szError, sizeof(szError))) << szError;
        m_pClient = m_pFacade->CreateClient("CT_INET", 1);
        ASSERT_NE(m_pClient, nullptr);
    }
    // Runs even when SetUp stopped at a failed assertion, so the client may still be null. It is
    // released before the engine that made it.
    void TearDown() override {
        if (m_pClient != nullptr) m_pClient->Release();
        m_pFacade->ShutDown(5);
        m_pFacade->Release();
    }

    IEngine* m_pFacade = nullptr;
    CTAEngine* m_pEngine = nullptr;
    IClient* m_pClient = nullptr;
};

TEST_F(DeliveryRaceTest, CancelledTimeJobsArriveOnceWhileTheChainIsSwept) {
    constexpr int kJobs = 2000;
    IJobQueue* pQueue = m_pFacade->CreateJobQueue("Race", nullptr, nullptr, 0, 0);
    std::vector<IJob*> jobs;
    for (int i = 0; i < kJobs; ++i) {
        IJob* pJob = m_pFacade->CreateJob(m_pClient, "CTAJob_Time", 0, 0, nullptr, pQueue);
        ASSERT_NE(pJob, nullptr);
        // Even jobs are due at once. Odd ones lie past the sweeper's bound of now + 10 but below
        // nFar's now + 1000000, so a cancel or a far sweep has to end them.
        pJob->Set("Time", i % 2 == 0 ? 0 : 100000);
        pJob->Execute();
        jobs.push_back(pJob);
    }
    std::atomic<bool> bDone{false};
    std::thread sweeper([&] {
        int64_t nNow = static_cast<int64_t>(std::time(nullptr));
        while (!bDone.load())
            m_pEngine->SweepTimerJobs(nNow + 10);
    });
    std::thread canceller([&] {
        std::mt19937 rng(7);
        for (int i = 0; i < kJobs; ++i) {
            if (rng() % 3 != 0) jobs[i]->Cancel();
        }
    });
    // The canceller is joined first, so the sweeps go on until the last cancel is done.
    canceller.join();
    // The far-future jobs that were not cancelled: due now.
    bDone = true;
    sweeper.join();
    // The engine's own heartbeat sweeps the chain too: when its sweep holds
    // the jobs while ours runs, it puts the far ones back, so ours repeats.
    const int64_t nFar = static_cast<int64_t>(std::time(nullptr)) + 1000000;
    m_pEngine->SweepTimerJobs(nFar);

    std::map<IJob*, int> seen;
    for (int i = 0; i < kJobs; ++i) {
        int nError = 0;
        IJob* pGot = nullptr;
        // 100 waits of 100 ms give each arrival about 10 seconds, so a lost job fails the
        // assertion instead of hanging the test.
        for (int nTry = 0; nTry < 100 && pGot == nullptr; ++nTry) {
            pGot = pQueue->GetQueuedCompletionJob(100, &nError);
            if (pGot == nullptr) m_pEngine->SweepTimerJobs(nFar);
        }
        ASSERT_NE(pGot, nullptr) << i << " " << nError;
        ++seen[pGot];
        pGot->Release();
    }
    int nError = 0;
    // All 2000 arrivals are in by now; one more would be a job delivered twice.
    EXPECT_EQ(pQueue->GetQueuedCompletionJob(200, &nError), nullptr);
    EXPECT_EQ(seen.size(), static_cast<size_t>(kJobs));
    for (auto& entry : seen)
        EXPECT_EQ(entry.second, 1);
    for (IJob* pJob : jobs)
        pJob->Release();
    pQueue->Release();
}

struct Counter {
    std::atomic<int> nCalls{0};
};
void Count(void* p) {
    ++static_cast<Counter*>(p)->nCalls;
}

TEST_F(DeliveryRaceTest, NullJobsOfFourProducersAllArrive) {
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 500;
    Counter counter;
    m_pFacade->Set("JobNotify", &Count, static_cast<void*>(&counter));
    IJobQueue* pDefault = m_pFacade->QueryJobQueue(nullptr);
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&] {
            for (int i = 0; i < kPerProducer; ++i) {
                IJob* pJob = m_pFacade->CreateJob(m_pClient, "CTAJob_Null", 0, 0, nullptr, nullptr);
                // A job that could not be created is skipped here and shows as a shortfall in
                // nGot, once the taker's 10-second wait runs out.
                if (pJob == nullptr) continue;
                pJob->Set("ErrType", 0);
                pJob->Execute();
                // The job may still be on its way to the queue; it arrives there with a reference
                // of its own, which the taker releases.
                pJob->Release();
            }
        });
    }
    int nGot = 0;
    for (; nGot < kProducers * kPerProducer; ++nGot) {
        int nError = 0;
        IJob* pGot = pDefault->GetQueuedCompletionJob(10000, &nError);
        if (pGot == nullptr) break;
        pGot->Release();
    }
    for (std::thread& t : producers)
        t.join();
    EXPECT_EQ(nGot, kProducers * kPerProducer);
    // Each notice follows its post: the last jobs may be taken before theirs.
    for (int i = 0; i < 500 && counter.nCalls.load() < kProducers * kPerProducer; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(counter.nCalls.load(), kProducers * kPerProducer);
}

}  // namespace
