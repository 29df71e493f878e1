// The trade seams' settings dialog factory: a new dialog per call while a
// factory is installed, none otherwise.
#include "ui/shell/sdk/QimTradeSeams.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Dialog : ISysConfigWindowController {
    explicit Dialog(int n) : nSerial(n) {}
    int nSerial;
};

class TradeSeams : public ::testing::Test {
protected:
    void TearDown() override { SetSysConfigWindowControllerFactory(nullptr); }
};

TEST_F(TradeSeams, SettingsDialogIsMadeAnewByTheInstalledFactory) {
    EXPECT_EQ(MakeSysConfigWindowController(), nullptr);
    int nMade = 0;
    SetSysConfigWindowControllerFactory([&nMade] { return std::make_unique<Dialog>(++nMade); });
    std::unique_ptr<ISysConfigWindowController> first = MakeSysConfigWindowController();
    std::unique_ptr<ISysConfigWindowController> second = MakeSysConfigWindowController();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(static_cast<Dialog*>(first.get())->nSerial, 1);
    EXPECT_EQ(static_cast<Dialog*>(second.get())->nSerial, 2);

    // A factory that cannot make one answers none; clearing it likewise.
    SetSysConfigWindowControllerFactory(
        [] { return std::unique_ptr<ISysConfigWindowController>(); });
    EXPECT_EQ(MakeSysConfigWindowController(), nullptr);
    SetSysConfigWindowControllerFactory(nullptr);
    EXPECT_EQ(MakeSysConfigWindowController(), nullptr);
}

}  // namespace
