// Own-stock options on one thread while synchronisation runs take their
// answers on the engine's threads (downloads writing the list, uploads
// reading it): the ThreadSanitizer run of the service's locks.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/SessionManager/SelfStockFixture.h"

TEST_F(SelfStockTest, OptionsAndRunAnswersShareTheListsSafely) {
    StartAll();
    qim::mobile::ISession* pSession = LoggedInUser();
    ASSERT_NE(pSession, nullptr);
    qim::mobile::CSelfStockDS* p = Service();
    m_users.Command("put u1001 zxg v1 0 31363030303030");  // "1600000"
    std::atomic<bool> bStop{false};
    std::thread editor([&] {
        char out[4096];
        for (int i = 0; !bStop.load() && i < 400; ++i) {
            const std::string code = std::to_string(100000 + i % 50);
            p->SetOpt("AddZXG", "zxg", code.c_str(), 0);
            p->SetOpt("GetAllZXG", "zxg", out, static_cast<int>(sizeof(out)));
            p->SetOpt("DelZXG", "zxg", code.c_str(), 0);
            p->SetOpt("FroceUp", i % 2);
            p->GetOpt("IfSyncPending");
        }
    });
    for (int nRun = 0; nRun < 6; ++nRun) {
        p->SetOpt("MergeDown", nRun % 2);
        if (p->SendRequest(static_cast<uint64_t>(nRun), "", 0) != 0) continue;
        int nCode = 0;
        std::string info;
        ASSERT_TRUE(WaitRunAnswer(pSession, &nCode, &info));
    }
    bStop.store(true);
    editor.join();
    EXPECT_EQ(p->GetOpt("IfSyncPending"), 0);
    // The list is whole lines whatever interleaved.
    const std::string list = ScratchDir::Read(User() + "zxg.blk");
    EXPECT_TRUE(list.empty() || list.size() >= 2) << list;
    if (!list.empty()) {
        EXPECT_EQ(list.substr(list.size() - 2), "\r\n");
    }
}
