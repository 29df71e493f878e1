#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "net/engine/TAEngine.h"
#include "net/engine/base/PacketKey.h"
#include "net/engine/base/TAErrors.h"
#include "net/engine/families/TAClientMC.h"
#include "tests/net/engine/JobFields.h"
#include "tests/support/InetPeer.h"

using qim::verav::IClient;
using qim::verav::IEngine;
using qim::verav::IJob;
using qim::verav::IJobQueue;
using namespace jobfields;

namespace {

int GetInt(IJob* pJob, const char* pszKey) {
    int n = -1;
    pJob->Get(pszKey, &n);
    return n;
}

// An INET session on inet_peer whose slow calls answer after 1.2 s: later
// than the engine's time-out sweep, which runs about once a second.
class NamedCallRaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        char szKey[64];
        TAGetPacketKeyText(szKey, sizeof(szKey));
        ASSERT_TRUE(m_peer.Start({std::string("--packet-key=") + szKey, "--slow-ms=1200"}));
        std::string config = "<TAEngine><CertRoot><Root Path=\"" + InetPeer::KeyFolder() +
                             "\"/></CertRoot><ClusterGroup><Cluster ID=\"1\"><Host ID=\"1\" "
                             "Addr=\"127.0.0.1\" Port=\"" +
                             std::to_string(m_peer.Port()) +
                             "\"/></Cluster></ClusterGroup></TAEngine>";
        m_pFacade =
            CTAEngine::CreateInstance(config.c_str(), static_cast<int>(config.size()), "", "");
        ASSERT_NE(m_pFacade, nullptr);
        char szError[128] = "";
        ASSERT_TRUE(m_pFacade->StartupEx(szError, sizeof(szError))) << szError;
        m_pClient = m_pFacade->CreateClient("CT_INET", 1);
        ASSERT_NE(m_pClient, nullptr);
        m_pClient->Set("HaveBalance", 0);
        m_pClient->Set("IdentityInfo", "dev1", "build7", 40, "1.2.3", 7, 1, 2, 1, 0, "qim", "", "");
        // Bodies in clear: the races are those of delivery, and ciphers
        // under ThreadSanitizer would cost most of the run.
        m_pClient->Set("EncryptLv", 0);
        auto* pMC = dynamic_cast<CTAClientMC*>(m_pClient);
        ASSERT_NE(pMC, nullptr);
        pMC->Connect();
        for (int i = 0; i < 1000 && pMC->GetStepState() != CTAClientMC::kStepReady &&
                        pMC->GetStepState() != CTAClientMC::kStepClosed;
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(pMC->GetStepState(), CTAClientMC::kStepReady);
    }
    void TearDown() override {
        if (m_pClient != nullptr) m_pClient->Release();
        if (m_pFacade != nullptr) {
            m_pFacade->ShutDown(5);
            m_pFacade->Release();
        }
        m_peer.Stop();
    }

    InetPeer m_peer;
    IEngine* m_pFacade = nullptr;
    IClient* m_pClient = nullptr;
};

// Producers send echo and slow calls (some with a time-out shorter than the
// answer's delay) while a canceller cancels at random and a collector takes
// the finished jobs: every job arrives exactly once, with its own answer or
// with the cancel or time-out that beat it.
TEST_F(NamedCallRaceTest, EveryCallArrivesOnceDespiteCancelsAndTimeouts) {
    constexpr int kProducers = 4;
    constexpr int kPerProducer = 500;
    constexpr int kTotal = kProducers * kPerProducer;
    IJobQueue* pQueue = m_pFacade->CreateJobQueue("Race", nullptr, nullptr, 0, 0);
    ASSERT_NE(pQueue, nullptr);

    struct Sent {
        IJob* pJob;
        std::string body;
    };
    std::mutex sentLock;
    std::vector<Sent> sent;  // every job keeps one reference to the end
    sent.reserve(kTotal);
    std::atomic<bool> bProduced{false};

    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&, p] {
            std::mt19937 rng(100 + p);
            for (int i = 0; i < kPerProducer; ++i) {
                IJob* pJob =
                    m_pFacade->CreateJob(m_pClient, "CTAJob_InetTQL", 0, 0, nullptr, pQueue);
                if (pJob == nullptr) continue;
                // inet_peer answers each slow call from a thread of its own.
                bool bSlow = rng() % 25 == 0;
                std::string body = "p" + std::to_string(p) + "-" + std::to_string(i);
                pJob->Set("Name", bSlow ? "slow" : "echo");
                pJob->Set("Body", body.data(), static_cast<int>(body.size()));
                if (bSlow && rng() % 3 != 0) pJob->Set("JobTimeOut", 5);
                {
                    std::lock_guard<std::mutex> lock(sentLock);
                    sent.push_back({pJob, body});
                }
                pJob->Execute();
                // Keep the number in flight bounded.
                if (i % 64 == 63) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    std::thread canceller([&] {
        std::mt19937 rng(9);
        size_t nSeen = 0;
        while (!bProduced.load() || nSeen < static_cast<size_t>(kTotal)) {
            IJob* pJob = nullptr;
            {
                std::lock_guard<std::mutex> lock(sentLock);
                if (nSeen < sent.size()) pJob = sent[nSeen++].pJob;
            }
            if (pJob == nullptr) {
                if (bProduced.load()) break;
                std::this_thread::yield();
                continue;
            }
            if (rng() % 5 == 0) pJob->Cancel();
        }
    });

    std::map<IJob*, int> arrivals;
    std::thread collector([&] {
        for (int n = 0; n < kTotal; ++n) {
            int nError = 0;
            IJob* pGot = pQueue->GetQueuedCompletionJob(20000, &nError);
            if (pGot == nullptr) return;
            ++arrivals[pGot];
            pGot->Release();
        }
    });
    for (std::thread& t : producers)
        t.join();
    bProduced = true;
    canceller.join();
    collector.join();
    int nError = 0;
    // Late answers of cancelled or timed-out calls deliver nothing more.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(pQueue->GetQueuedCompletionJob(100, &nError), nullptr);

    ASSERT_EQ(sent.size(), static_cast<size_t>(kTotal));
    EXPECT_EQ(arrivals.size(), sent.size());
    int nAnswered = 0, nCancelled = 0, nTimedOut = 0;
    for (const Sent& s : sent) {
        EXPECT_EQ(arrivals[s.pJob], 1) << s.body;
        int nCode = GetInt(s.pJob, "ErrCode");
        if (nCode == 0) {
            EXPECT_EQ(BodyOf(s.pJob), s.body);
            ++nAnswered;
        } else if (nCode == kTACodeCancelled) {
            ++nCancelled;
        } else if (nCode == kTACodeTimedOut) {
            ++nTimedOut;
        } else {
            ADD_FAILURE() << s.body << " ended with " << nCode;
        }
        s.pJob->Release();
    }
    EXPECT_GT(nAnswered, 0);
    EXPECT_GT(nCancelled, 0);
    EXPECT_GT(nTimedOut, 0);
    pQueue->Release();
}

}  // namespace
