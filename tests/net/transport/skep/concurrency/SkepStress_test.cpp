// A bounded stress run of the session layer on its I/O threads: echo
// connections to skep_peer driven from the delivery callbacks, closes at
// random moments, and caller messages posted from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "net/transport/SockApi.h"
#include "net/transport/skep/SkepJob.h"
#include "tests/net/support/TestEngine.h"
#include "tests/peers/skep_peer/SkepFrame.h"
#include "tests/support/PeerProcess.h"

namespace {

constexpr int kInFlight = 3;

// Drives one peer: keeps up to kInFlight echo requests going, each next one
// sent from the delivery of an earlier one, and counts every delivery.
class Driver : public CSkepCaller {
public:
    Driver(CTestPeer* pPeer, unsigned nSeed) : m_pPeer(pPeer), m_random(nSeed) {}

    LONG AddRefCaller() override { return ++m_nRef; }
    LONG DelRefCaller() override { return --m_nRef; }
    void Delete() override {}

    // Runs nRequests requests; waits until all are delivered.
    bool Run(int nRequests) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_nToSend = nRequests;
        }
        for (int i = 0; i < kInFlight; ++i)
            SendNext();
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, std::chrono::seconds(60),
                               [&] { return m_nToSend == 0 && m_nInFlight == 0; });
    }

    void OnTransaction(IThdCtx*, CSkepPeer*, SKEP_TRANSACTION* pTrans) override {
        DWORD nAnswerBytes = 0;
        SKEP_MSG* pChain = m_pPeer->TakeCompleteMessages(pTrans, FALSE);
        for (SKEP_MSG* pMsg = pChain; pMsg != nullptr; pMsg = pMsg->pNext)
            nAnswerBytes += pMsg->nLength;
        if (pChain != nullptr) m_pPeer->m_pCliModel->FreeMsgChain(&pChain);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_deliveries[pTrans->nTransId];
            if (pTrans->nState == SKEPS_DONE) {
                m_nReceived += nAnswerBytes;
                ++m_nAnswered;
            } else {
                ++m_nFailed;
            }
            --m_nInFlight;
        }
        SendNext();
        m_cond.notify_all();
    }

    void SendNext() {
        std::string body;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_nToSend == 0 || m_nInFlight >= kInFlight) return;
            --m_nToSend;
            ++m_nInFlight;
            body = "echo\n" + std::string(m_random() % 4000, 'e');
        }
        SKEP_TRANSACTION* pTrans = m_pPeer->MakeRequest(body);
        ASSERT_NE(pTrans, nullptr);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_nSent += skepframe::kHeaderSize + body.size();
        }
        m_pPeer->SendRequest(pTrans, this);
    }

    // Every transaction was delivered once.
    bool EachOnce() {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& entry : m_deliveries) {
            if (entry.second != 1) return false;
        }
        return true;
    }

    CTestPeer* m_pPeer;
    std::mt19937 m_random;
    std::atomic<LONG> m_nRef{1};
    std::mutex m_mutex;
    std::condition_variable m_cond;
    int m_nToSend = 0;
    int m_nInFlight = 0;
    int m_nAnswered = 0;
    int m_nFailed = 0;
    uint64_t m_nSent = 0;
    uint64_t m_nReceived = 0;
    std::map<DWORD, int> m_deliveries;
};

// A job that counts the messages posted to it.
class MessageJob : public CSkepJob {
public:
    using CSkepJob::CSkepJob;
    void OnMessage(BOOL, DWORD, DWORD_PTR, DWORD_PTR) override { ++m_nMessages; }
    std::atomic<int> m_nMessages{0};
};

class SkepStressTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_server.Start(QIM_SKEP_PEER)); }

    // Connects and waits for the outcome; true when connected.
    bool Connect(CTestPeer* pPeer, CTestRecorder* pRecorder) {
        size_t nBefore = pRecorder->Count();
        if (!pPeer->ConnectTo("site", "127.0.0.1", m_server.Port(), 0, pRecorder)) return false;
        return pRecorder->WaitFor(nBefore + 1) &&
               pRecorder->Deliveries().back().nState == SKEPS_DONE;
    }

    PeerProcess m_server;
    TestLanguagePack m_pack;
    TestResources m_resources;
};

TEST_F(SkepStressTest, EchoConnectionsClosesAndPosts) {
    constexpr int kPeers = 4, kRounds = 3, kJobs = 4, kMessages = 200;
    TestModel model(m_resources.Get(), 2);
    CSkepCliModel* pModel = model.Get();
    std::vector<CTestRecorder*> recorders;  // connect records, one per peer
    std::vector<CTestPeer*> peers;
    std::vector<std::unique_ptr<Driver>> drivers;
    for (int i = 0; i < kPeers; ++i) {
        recorders.push_back(new CTestRecorder());
        peers.push_back(new CTestPeer(pModel));
        peers.back()->m_nId = i;
        drivers.push_back(std::make_unique<Driver>(peers.back(), 1234u + i));
    }
    std::vector<MessageJob*> jobs;
    for (int i = 0; i < kJobs; ++i) {
        jobs.push_back(new MessageJob(pModel, 0, 0, 0));
        jobs.back()->m_nId = i;
    }

    // Messages from two threads while the peers run.
    std::vector<std::thread> posters;
    for (int t = 0; t < 2; ++t) {
        posters.emplace_back([&] {
            for (int i = 0; i < kMessages; ++i)
                jobs[static_cast<size_t>(i) % kJobs]->PostMessage(1, 0, 0);
        });
    }

    // Phase one: rounds of connect, requests, close at a quiet moment; the
    // byte totals then add up exactly.
    std::vector<std::thread> runners;
    std::atomic<int> nFailures{0};
    for (int i = 0; i < kPeers; ++i) {
        runners.emplace_back([&, i] {
            std::mt19937 random(99u + i);
            for (int r = 0; r < kRounds; ++r) {
                if (!Connect(peers[i], recorders[i]) ||
                    !drivers[i]->Run(10 + static_cast<int>(random() % 20))) {
                    ++nFailures;
                    return;
                }
                peers[i]->Close(SKEPE_SESSION, 99, nullptr, FALSE);
            }
        });
    }
    for (std::thread& t : runners)
        t.join();
    for (std::thread& t : posters)
        t.join();
    ASSERT_EQ(nFailures.load(), 0);
    uint64_t nSent = 0, nReceived = 0;
    for (auto& pDriver : drivers) {
        EXPECT_EQ(pDriver->m_nFailed, 0);
        EXPECT_TRUE(pDriver->EachOnce());
        nSent += pDriver->m_nSent;
        nReceived += pDriver->m_nReceived;
    }
    // A send's completion may be dispatched after the echo it caused was
    // delivered, on another I/O thread; wait for the counters to settle.
    WaitUntil(
        [&] { return pModel->GetTotalSent() == nSent && pModel->GetTotalReceived() == nReceived; });
    EXPECT_EQ(pModel->GetTotalSent(), nSent);
    EXPECT_EQ(pModel->GetTotalReceived(), nReceived);

    // Phase two: closes at any moment, from another thread.
    std::atomic<bool> bStop{false};
    std::thread closer([&] {
        std::mt19937 random(7);
        while (!bStop.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1 + random() % 5));
            peers[random() % kPeers]->Close(SKEPE_SESSION, 98, nullptr, FALSE);
        }
    });
    runners.clear();
    for (int i = 0; i < kPeers; ++i) {
        runners.emplace_back([&, i] {
            for (int r = 0; r < kRounds; ++r) {
                Connect(peers[i], recorders[i]);  // a close may come first
                if (!drivers[i]->Run(20)) ++nFailures;
            }
        });
    }
    for (std::thread& t : runners)
        t.join();
    bStop = true;
    closer.join();
    EXPECT_EQ(nFailures.load(), 0);
    for (auto& pDriver : drivers)
        EXPECT_TRUE(pDriver->EachOnce());

    pModel->Shutdown();
    for (MessageJob* pJob : jobs) {
        EXPECT_EQ(pJob->m_nMessages.load(), 2 * kMessages / kJobs);
        pJob->Release(nullptr, 0);
    }
    EXPECT_EQ(pModel->GetInFlightCount(), 0);
    EXPECT_EQ(pModel->GetActivePeerCount(), 0);
    for (CTestPeer* pPeer : peers)
        pPeer->Release(nullptr, 0);
    for (CTestRecorder* pRecorder : recorders)
        pRecorder->DelRefCaller();
}

}  // namespace
