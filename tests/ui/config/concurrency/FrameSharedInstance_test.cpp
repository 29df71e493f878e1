#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support/ScratchHome.h"
#include "tests/ui/config/PlistlibRun.h"
#include "ui/config/FrameConfigInfo.h"
#include "ui/config/HQUnitViewCloseStatuCache.h"
#include "ui/config/ZQNameCache.h"
#include "ui/util/QimUtil.h"

namespace {

// Two threads asking at once get one object, made and loaded once.
template <typename T, typename Check>
void TwoThreadsGetOne(Check check) {
    for (int nRound = 0; nRound < 10; ++nRound) {
        T::ResetSharedInstance();
        std::atomic<bool> bGo{false};
        T* pSeen[2] = {nullptr, nullptr};
        auto ask = [&](int i) {
            while (!bGo.load())
                std::this_thread::yield();
            pSeen[i] = &T::sharedInstance();
        };
        std::thread a(ask, 0);
        std::thread b(ask, 1);
        bGo = true;
        a.join();
        b.join();
        ASSERT_NE(pSeen[0], nullptr);
        EXPECT_EQ(pSeen[0], pSeen[1]);
        check(*pSeen[0]);
    }
    T::ResetSharedInstance();
}

TEST(FrameConfigShared, TwoThreadsGetOneInstance) {
    ScratchHome home;
    ASSERT_TRUE(plistlibrun::WriteWithFolders(
        FrameConfigInfo::UIConfigPath(),
        "<Root><UI><Nav><Frame><Item ID='A' Title='a'/></Frame></Nav></UI></Root>"));
    ASSERT_TRUE(plistlibrun::WriteWithFolders(
        HQUnitViewCloseStatuCache::FilePath(),
        "<plist version='1.0'><dict><key>v</key><string>1</string></dict></plist>"));
    ASSERT_TRUE(plistlibrun::WriteWithFolders(
        ZQNameCache::FilePath(),
        "<plist version='1.0'><array><array><string>600000</string><string>1</string>"
        "<string>A</string></array></array></plist>"));
    // The interface configuration is loaded on the main thread (its items
    // check the thread), so only the caches are made by racing threads.
    TwoThreadsGetOne<HQUnitViewCloseStatuCache>(
        [](const HQUnitViewCloseStatuCache& cache) { EXPECT_EQ(cache.isClose("v", 0), 1); });
    TwoThreadsGetOne<ZQNameCache>(
        [](const ZQNameCache& cache) { EXPECT_EQ(cache.GetZQName("600000", 1), "A"); });
}

}  // namespace
