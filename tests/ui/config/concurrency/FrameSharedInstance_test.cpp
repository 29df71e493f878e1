/*
 * Checks that FrameConfigInfo, HQUnitViewCloseStatuCache and ZQNameCache each hand the same loaded
 * object to two threads. The test writes one small file per class into a scratch home, then runs a
 * shared template that resets, loads, races two readers and checks a value from the file.
 */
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

// Made and loaded on the main thread (the loading checks the thread), the
// shared object is the one that two threads asking at once get.
template <typename T, typename Check>
void TwoThreadsGetOne(Check check) {
    for (int nRound = 0; nRound < 10; ++nRound) {
        // Each round drops the object and loads it anew from the file, so the ten rounds are
        // independent.
        T::ResetSharedInstance();
        T* pMade = &T::sharedInstance();
        std::atomic<bool> bGo{false};
        T* pSeen[2] = {nullptr, nullptr};
        auto ask = [&](int i) {
            // Both threads spin here until bGo is set, which brings their two calls close
            // together.
            while (!bGo.load())
                std::this_thread::yield();
            // Each thread writes its own slot, and the slots are read after both joins, so pSeen
            // needs no lock.
            pSeen[i] = &T::sharedInstance();
        };
        std::thread a(ask, 0);
        std::thread b(ask, 1);
        bGo = true;
        a.join();
        b.join();
        ASSERT_NE(pSeen[0], nullptr);
        EXPECT_EQ(pSeen[0], pMade);
        EXPECT_EQ(pSeen[0], pSeen[1]);
        check(*pSeen[0]);
    }
    // Leaves no object loaded from this scratch home to later tests.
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
    TwoThreadsGetOne<FrameConfigInfo>(
        [](const FrameConfigInfo& info) { EXPECT_EQ(info.frameItems()->size(), 1u); });
    TwoThreadsGetOne<HQUnitViewCloseStatuCache>(
        [](const HQUnitViewCloseStatuCache& cache) { EXPECT_EQ(cache.isClose("v", 0), 1); });
    TwoThreadsGetOne<ZQNameCache>(
        [](const ZQNameCache& cache) { EXPECT_EQ(cache.GetZQName("600000", 1), "A"); });
}

}  // namespace
