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

// The editor thread runs against the main thread, which queues sync tasks and polls the queue. The
// fatal assertions all come before the thread starts, because returning from the test with a
// joinable std::thread would terminate the process.
TEST_F(SelfStockTest, CloudOptionsAndTaskAnswersShareTheStateSafely) {
    StartAll("{\"Public\":{\"AutoSyncPriData\":1}}");
    qim::mobile::ISession* pSession = LoggedInUser();
    ASSERT_NE(pSession, nullptr);
    // The cast gives null for a missing service as well as for one of another class, so the next
    // assertion covers both. No client is passed here; SetCurClient supplies it afterwards.
    auto* pCloud = dynamic_cast<qim::mobile::CCloudSvc*>(m_core.CreateService(nullptr, "CloudSvc"));
    ASSERT_NE(pCloud, nullptr);
    pCloud->SetOpt("SetCurClient", ClientOf(pSession));
    pCloud->SetOpt("AnonyClient", 0);
    std::atomic<bool> bStop{false};
    std::thread editor([&] {
        // Ends at the stop flag or after 300 passes, whichever comes first. The codes cycle
        // through G0 to G6, so the same seven entries are rewritten again and again while tasks
        // are answered.
        for (int i = 0; !bStop.load() && i < 300; ++i) {
            const std::string code = "G" + std::to_string(i % 7);
            pCloud->SetOpt("SetPriInfo", code.c_str(), i % 2, (i + 1) % 2, (code + ".blk").c_str());
            pCloud->SetOpt("SetDownTime", code.c_str());
            pCloud->SetOpt("UserID", "u1001");
            pCloud->SetOpt("AppendParam", i % 3 == 0 ? "" : "ap");
            int nFlag = 0;
            pCloud->GetOpt("OnTimeBatchCmp", &nFlag);
            pCloud->GetOpt("LocalChange", &nFlag);
            // Switched off on passes 0, 5, 10 and so on, and on again by the pass that follows.
            pCloud->SetOpt("AutoSyncPriData", i % 5 == 0 ? 0 : 1);
        }
    });
    for (int i = 0; i < 12; ++i) {
        const std::string info = "{\"Title\":\"D" + std::to_string(i) +
                                 "\",\"DataType\":3,\"DataID\":\"d" + std::to_string(i) + "\"}";
        pCloud->SetOpt("AddSyncTask", info.c_str(), 3u);
    }
    // Polls for at most about ten seconds (1000 waits of 10 ms), so a stuck queue fails the
    // expectation below instead of hanging the test.
    for (int i = 0; i < 1000 && pCloud->QueuedTasks() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    bStop.store(true);
    // The lambda captures locals by reference, so the thread has to end before they go out of
    // scope.
    editor.join();
    EXPECT_EQ(pCloud->QueuedTasks(), 0u);
}

// Cloud pushes arrive on the engine's threads (updates queuing downloads,
// deletes dropping states and files) while the main thread ticks the
// timer's rescan and starts full runs, and options come from a third.
TEST_F(SelfStockTest, CloudPushesRaceTheTimerAndTheOptions) {
    StartAll("{\"Public\":{\"AutoSyncPriData\":1}}");
    qim::mobile::ISession* pSession = LoggedInUser();
    ASSERT_NE(pSession, nullptr);
    auto* pCloud = dynamic_cast<qim::mobile::CCloudSvc*>(m_core.CreateService(nullptr, "CloudSvc"));
    ASSERT_NE(pCloud, nullptr);
    pCloud->SetOpt("SetCurClient", ClientOf(pSession));
    pCloud->SetOpt("AnonyClient", 0);
    static const char kDigits[] = "0123456789abcdef";
    auto hex = [](const std::string& text) {
        std::string out;
        // The unsigned type keeps bytes from 0x80 up from giving a negative index. The high digit
        // comes first: 'P' (0x50) becomes "50".
        for (unsigned char c : text) {
            out += kDigits[c >> 4];
            out += kDigits[c & 15];
        }
        return out;
    };
    // Titles repeat every 5 and deletes every 3, so each title gets both updates and deletes
    // within 15 pushes: P0 is deleted at i = 0 and updated at i = 5.
    auto push = [](int i) {
        const std::string title = "P" + std::to_string(i % 5);
        return "{\"type\":4,\"content\":{\"DataType\":3,\"Title\":\"" + title +
               "\",\"DataID\":\"id-" + title + "\",\"DeleteFlag\":" + std::to_string(i % 3 == 0) +
               "}}";
    };
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(ScratchDir::Write(User() + "P" + std::to_string(i) + ".blk", "0600000\r\n"));
    std::atomic<bool> bStop{false};
    std::thread pusher([&] {
        for (int i = 0; !bStop.load() && i < 40; ++i)
            m_users.Command("cloudpush u1001 " + hex(push(i)));
    });
    std::thread options([&] {
        for (int i = 0; !bStop.load() && i < 200; ++i) {
            const std::string code = "P" + std::to_string(i % 5);
            pCloud->SetOpt("SetPriInfo", code.c_str(), 1, 0, (code + ".blk").c_str());
            pCloud->SetOpt("SetSyncDataKey", code.c_str(), 3);
            // The same JSON goes in directly, without the hex step. The shift by one makes it name
            // another title than the code set in this pass: with i = 0 the code is P0 and the push
            // is for P1.
            pCloud->SetOpt("SetDataChangePush", push(i + 1).c_str());
            int nFlag = 0;
            pCloud->GetOpt("LoginSyncCmp", &nFlag);
        }
    });
    for (int i = 0; i < 60; ++i) {
        pCloud->OnTimer(pCloud->TimerID());
        // Full uploads start in rounds 0, 20 and 40 and full downloads in rounds 10, 30 and 50, so
        // the two kinds alternate between timer calls.
        if (i % 20 == 0) pCloud->UpAllData(false, true);
        if (i % 20 == 10) pCloud->DownAllData(true, 2, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Both threads are joined before the queue is polled; otherwise it could be seen empty and
    // then be filled again by a later push.
    pusher.join();
    options.join();
    bStop.store(true);
    for (int i = 0; i < 1500 && pCloud->QueuedTasks() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(pCloud->QueuedTasks(), 0u);
}
