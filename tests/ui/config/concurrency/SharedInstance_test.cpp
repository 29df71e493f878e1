#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support/ScratchHome.h"
#include "ui/config/ControllerCustomSetting.h"
#include "ui/util/QimUtil.h"

namespace {

// Two threads asking at once get one object, made and loaded once.
TEST(EditionSettingsShared, TwoThreadsGetOneInstance) {
    ScratchHome home;
    ASSERT_TRUE(QimUtil::CreatePath(QimUtil::GetHomePath()));
    ASSERT_TRUE(ScratchDir::Write(QimUtil::GetHomePath() + "controllercustomsetting.plist",
                                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<plist version=\"1.0\"><dict><key>QIMID</key>"
                                  "<string>one</string></dict></plist>\n"));
    for (int nRound = 0; nRound < 20; ++nRound) {
        ControllerCustomSetting::ResetSharedInstanceForTesting();
        std::atomic<bool> bGo{false};
        ControllerCustomSetting* pSeen[2] = {nullptr, nullptr};
        auto ask = [&](int i) {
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
        EXPECT_EQ(pSeen[0], pSeen[1]);
        EXPECT_EQ(pSeen[0]->QIMID(), "one");
    }
    ControllerCustomSetting::ResetSharedInstanceForTesting();
}

}  // namespace
