/*
 * Checks that ControllerCustomSetting hands one loaded object to two threads that ask together,
 * over twenty rounds of reset, load and race. The settings file is written first, and the value
 * read back at the end of a round shows that the object came from it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support/ScratchHome.h"
#include "ui/config/ControllerCustomSetting.h"
#include "ui/util/QimUtil.h"

namespace {

// Made and loaded on the main thread (the loading checks the thread), the
// shared object is the one that two threads asking at once get.
TEST(EditionSettingsShared, TwoThreadsGetOneInstance) {
    ScratchHome home;
    // The home folder has to exist before the file can be written into it.
    ASSERT_TRUE(QimUtil::CreatePath(QimUtil::GetHomePath()));
    ASSERT_TRUE(ScratchDir::Write(QimUtil::GetHomePath() + "controllercustomsetting.plist",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<plist version=\"1.0\"><dict><key>QIMID</key>"
                                  "<string>one</string></dict></plist>\n"));
    for (int nRound = 0; nRound < 20; ++nRound) {
        ControllerCustomSetting::ResetSharedInstanceForTesting();
        ControllerCustomSetting* pMade = &ControllerCustomSetting::sharedInstance();
        std::atomic<bool> bGo{false};
        ControllerCustomSetting* pSeen[2] = {nullptr, nullptr};
        auto ask = [&](int i) {
            // Holds both threads back until both have been started, so that their calls fall close
            // together.
            while (!bGo.load())
                std::this_thread::yield();
            pSeen[i] = &ControllerCustomSetting::sharedInstance();
        };
        std::thread a(ask, 0);
        std::thread b(ask, 1);
        bGo = true;
        a.join();
        b.join();
        ASSERT_NE(pSeen[0], nullptr);
        EXPECT_EQ(pSeen[0], pMade);
        EXPECT_EQ(pSeen[0], pSeen[1]);
        // Comparing pointers would not notice an object that had loaded nothing, so the stored id
        // is checked too.
        EXPECT_EQ(pSeen[0]->QIMID(), "one");
    }
    ControllerCustomSetting::ResetSharedInstanceForTesting();
}

}  // namespace
