// First-screen partitioning with its options called from several threads
// (run under ThreadSanitizer): a page opened on one thread while another
// ends it reads the page's stock only under the service's lock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "SessionManager/PageReqPartition.h"
#include "SessionManager/XLog.h"
#include "tests/SessionManager/CoreRoadFixture.h"

namespace {

using namespace qim::mobile;

TEST_F(CoreRoadTest, PageStartAndEndOnTwoThreads) {
    StartPeer("cluster 1\nstock 1 600000\n");
    RegisterHQServices(&m_core);
    StartCore("{\"Public\":{},\"HQ\":{\"UsePageAllHQ\":1}}");
    auto* pSvc =
        dynamic_cast<CPageReqPartitionSvc*>(m_core.CreateService(nullptr, "PageReqPartitionSvc"));
    ASSERT_NE(pSvc, nullptr);
    ASSERT_TRUE(pSvc->IsEnabled());
    // The end of a page logs its stock: the log must be on to read it.
    const int nOldLevel = g_XLog.GetLevel();
    g_XLog.SetLevel(XLOG_INFO);
    // No quote session: each start records its stock and sends nothing.
    std::atomic<bool> bStop{false};
    std::thread starter([&] {
        for (int i = 0; i < 200; ++i)
            pSvc->SetOpt("OneStockStart", i % 2 ? "600000" : "000001.long-code", 1, 0, "");
        bStop.store(true);
    });
    int nEnds = 0;
    while (!bStop.load() || nEnds == 0) {
        pSvc->SetOpt("OneStockEnd");
        ++nEnds;
    }
    starter.join();
    g_XLog.SetLevel(nOldLevel);
    EXPECT_GT(nEnds, 0);
}

}  // namespace
