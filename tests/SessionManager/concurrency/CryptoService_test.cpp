// Stores and reads of the password crypto service from several threads at
// once: every read gives a password that was stored for that identifier.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "SessionManager/CryptoService.h"
#include "tests/SessionManager/CoreFixture.h"

namespace {

using namespace qim::mobile;

TEST(CryptoServiceThreads, ConcurrentStoresAndReads) {
    FakeAppCore core;
    RegisterUtilServices(&core);
    IDataService* pService = core.GetDataModel()->CreateService(nullptr, "CryptoSvr");
    ASSERT_NE(pService, nullptr);
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    std::vector<std::thread> threads;
    std::vector<int> bad(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([pService, t, &bad] {
            for (int i = 0; i < kRounds; ++i) {
                // Two identifiers shared by all threads, one of the thread's own.
                std::string shared = "acct" + std::to_string(i % 2);
                std::string own = "own" + std::to_string(t);
                std::string pw = "pw-" + std::to_string(t) + "-" + std::to_string(i);
                pService->SetOpt("TradeCrypto", shared.c_str(), pw.c_str());
                pService->SetOpt("TradeCrypto", own.c_str(), pw.c_str());
                char sz[258] = "";
                if (pService->GetOpt("TradeCrypto", own.c_str(), 1, sz, 258) != 0 || pw != sz)
                    ++bad[t];
                if (pService->GetOpt("TradeCrypto", shared.c_str(), 1, sz, 258) != 0 ||
                    std::string(sz).rfind("pw-", 0) != 0)
                    ++bad[t];
                char szCode[64];
                pService->GetOpt("BlowfishCrypto", pw.c_str(), 1, szCode, 64);
            }
        });
    }
    for (std::thread& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(bad[t], 0) << t;
}

}  // namespace
