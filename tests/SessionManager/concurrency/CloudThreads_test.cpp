// The cloud service's state options and switches on one thread while its
// tasks take their answers on the engine's threads (deletes dropping item
// states, the queue moving on): the ThreadSanitizer run of the service's
// lock and flags.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "SessionManager/DataService_FWCloud.h"
#include "tests/SessionManager/SelfStockFixture.h"

TEST_F(SelfStockTest, CloudOptionsAndTaskAnswersShareTheStateSafely) {
    StartAll("{\"Public\":{\"AutoSyncPriData\":1}}");
    qim::mobile::ISession* pSession = LoggedInUser();
    ASSERT_NE(pSession, nullptr);
    auto* pCloud = dynamic_cast<qim::mobile::CCloudSvc*>(m_core.CreateService(nullptr, "CloudSvc"));
    ASSERT_NE(pCloud, nullptr);
    pCloud->SetOpt("SetCurClient", ClientOf(pSession));
    pCloud->SetOpt("AnonyClient", 0);
    std::atomic<bool> bStop{false};
    std::thread editor([&] {
        for (int i = 0; !bStop.load() && i < 300; ++i) {
            const std::string code = "G" + std::to_string(i % 7);
            pCloud->SetOpt("SetPriInfo", code.c_str(), i % 2, (i + 1) % 2, (code + ".blk").c_str());
            pCloud->SetOpt("SetDownTime", code.c_str());
            pCloud->SetOpt("UserID", "u1001");
            pCloud->SetOpt("AppendParam", i % 3 == 0 ? "" : "ap");
            int nFlag = 0;
            pCloud->GetOpt("OnTimeBatchCmp", &nFlag);
            pCloud->GetOpt("LocalChange", &nFlag);
            pCloud->SetOpt("AutoSyncPriData", i % 5 == 0 ? 0 : 1);
        }
    });
    for (int i = 0; i < 12; ++i) {
        const std::string info = "{\"Title\":\"D" + std::to_string(i) +
                                 "\",\"DataType\":3,\"DataID\":\"d" + std::to_string(i) + "\"}";
        pCloud->SetOpt("AddSyncTask", info.c_str(), 3u);
    }
    for (int i = 0; i < 1000 && pCloud->QueuedTasks() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    bStop.store(true);
    editor.join();
    EXPECT_EQ(pCloud->QueuedTasks(), 0u);
}
