// The answer cache on several sessions at once against quote_peer (run
// under ThreadSanitizer): requests of several threads, identical ones merged
// into one batch, while other threads hand out batch numbers and flip the
// weak-network mode. Every request gets its answer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "SessionManager/DataCache.h"
#include "SessionManager/LocalCfg.h"
#include "tests/SessionManager/CoreRoadFixture.h"

namespace {

using namespace qim::mobile;
using qim::verav::IJob;

std::string MaskRequest(const std::string& code) {
    // Zero-filled, so whatever is not written below stays zero. The code starts at byte 26, which
    // leaves room for at most 22 characters.
    std::string req(48, '\0');
    uint16_t nFunc = 4651, nOne = 1;
    uint32_t nLow = 0x3;
    std::memcpy(&req[0], &nFunc, 2);
    // Copied bytewise because offset 2 is not aligned for a 32-bit value.
    std::memcpy(&req[2], &nLow, 4);
    std::memcpy(&req[22], &nOne, 2);
    req[24] = 1;
    std::memcpy(&req[26], code.data(), code.size());
    // Nothing in the body tells the sender apart, so two requests for one code are byte for byte
    // identical, which is what lets them be merged.
    return req;
}

TEST_F(CoreRoadTest, CachedSessionsAnswerWhileBatchesAndModesChange) {
    StartPeer(
        "cluster 1\nstock 1 600000 mask=3,0\nstock 1 600036 mask=3,0\n"
        "stock 1 601318 mask=3,0\nfunc 4651 quote delay=50\n");
    RegisterHQServices(&m_core);
    StartCore("{\"Public\":{\"UserNewCache\":1}}");
    auto* pCache = dynamic_cast<CDataCache*>(m_core.CreateService(nullptr, "DataCache"));
    ASSERT_NE(pCache, nullptr);
    std::vector<ISession*> sessions;
    for (const char* pszName : {"HQSession", "HQSession2"}) {
        ISession* pSession = NewSession(pszName);
        ASSERT_NE(pSession, nullptr);
        pSession->SetOpt("TimingReConn", 0);
        LogIn(pSession);
        sessions.push_back(pSession);
    }
    const char* const codes[] = {"600000", "600036", "601318"};
    constexpr int kPerThread = 12;
    std::atomic<bool> bStop{false};
    // This loop has no pass limit and ends only through bStop, so it keeps flipping the mode while
    // answers are still being collected.
    std::thread flipper([&] {
        for (int i = 0; !bStop.load(); ++i) {
            m_core.GetMemCacheCfg()->SetString("Network", "WeakNetwork", i % 2 ? "1" : "0", -1,
                                               FALSE);
            int32_t nBatch = 0;
            pCache->GetOpt("GetBatchID", &nBatch);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&, t] {
            // Threads 0 and 2 share the first session, 1 and 3 the second, so each session is used
            // by two threads at once.
            ISession* pSession = sessions[t % 2];
            for (int i = 0; i < kPerThread; ++i) {
                // The start code shifts with the thread: thread 0 begins with 600000, thread 1
                // with 600036. The job data stay distinct, 1000 to 1011 for thread 0 and 4000 to
                // 4011 for thread 3.
                IJob* pJob =
                    Redirect(pSession, 4651, MaskRequest(codes[(t + i) % 3]), 1000 * (t + 1) + i);
                // A job that could not be created, or a send that is refused, is not reported
                // here; it shows up as a missing answer in the final count.
                if (pJob == nullptr) continue;
                pSession->SendJob(pJob);
                pJob->Release();
            }
        });
    }
    for (std::thread& t : senders)
        t.join();
    int nAnswers = 0;
    for (int i = 0; i < 3000 && nAnswers < 4 * kPerThread; ++i) {
        TakenMsg taken;
        // Empties the queue before the total is checked again, dropping other message kinds.
        // Surplus answers found in the same sweep are counted too and would break the exact match
        // with 48 (4 threads of 12 requests).
        while (PopOne(&taken))
            if (taken.nKind == SMK_JobAnswer && taken.strClass == "CTAJob_Redirect") ++nAnswers;
        if (nAnswers < 4 * kPerThread) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bStop.store(true);
    flipper.join();
    EXPECT_EQ(nAnswers, 4 * kPerThread);
}

}  // namespace
