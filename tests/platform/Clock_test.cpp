// The process clock: the fake clock's wall time moves with its steps, and the
// current clock is the installed one, the system clock otherwise.
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

TEST(FakeClock, WallTimeStartsWhereSetAndMovesWithAdvanceAndSetNow) {
    platform::CFakeClock clock(50.0, 1700000000123);
    EXPECT_EQ(clock.WallMs(), 1700000000123);
    EXPECT_EQ(clock.WallSeconds(), 1700000000);
    clock.Advance(1.5);
    EXPECT_EQ(clock.WallMs(), 1700000001623);
    clock.SetNow(40.0);  // back 11.5 s from 51.5
    EXPECT_EQ(clock.WallMs(), 1699999990123);
    clock.SetWallMs(-1500);
    EXPECT_EQ(clock.WallMs(), -1500);
    EXPECT_EQ(clock.WallSeconds(), -2);  // whole seconds round down before 1970
    clock.Advance(0.25);
    EXPECT_EQ(clock.WallMs(), -1250);
    EXPECT_DOUBLE_EQ(clock.Now(), 40.25);
}

TEST(CurrentClock, IsTheInstalledClockElseTheSystemClock) {
    EXPECT_EQ(&platform::CurrentClock(), &platform::CSystemClock::Instance());
    int64_t nBefore = static_cast<int64_t>(std::time(nullptr));
    int64_t nWall = platform::CurrentClock().WallSeconds();
    EXPECT_GE(nWall, nBefore);
    EXPECT_LE(nWall, static_cast<int64_t>(std::time(nullptr)));

    platform::CFakeClock fake(0.0, 86400000);
    EXPECT_EQ(platform::SetCurrentClock(&fake), nullptr);
    EXPECT_EQ(platform::CurrentClock().WallSeconds(), 86400);
    EXPECT_EQ(platform::SetCurrentClock(nullptr), &fake);
    EXPECT_EQ(&platform::CurrentClock(), &platform::CSystemClock::Instance());
}

}  // namespace
