// The shared pace of the market's walk: the steps due are the whole seconds
// since the start, whenever they are taken, and the next wake is the
// start's next whole second; a start in the future or too far back is
// refused.
#include "tests/peers/common/MarketPace.h"

#include <gtest/gtest.h>

namespace {

using peer::MarketPace;
using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(MarketPace, StepsAreTheWholeSecondsSinceTheStart) {
    constexpr int64_t kStart = 1767600000;
    const MarketPace::Clock::time_point start = MarketPace::Clock::from_time_t(kStart);
    // Two peers, one taking its steps late and in bursts: the same step at
    // the same moment.
    MarketPace early(kStart), late(kStart);
    EXPECT_EQ(early.Take(start - seconds(3)), 0);
    EXPECT_EQ(early.Take(start + milliseconds(999)), 0);
    EXPECT_EQ(early.Take(start + milliseconds(1001)), 1);
    EXPECT_EQ(early.Next(), start + seconds(2));
    EXPECT_EQ(early.Take(start + milliseconds(1500)), 0);
    EXPECT_EQ(early.Take(start + milliseconds(5200)), 4);
    EXPECT_EQ(late.Take(start + milliseconds(5900)), 5);
    EXPECT_EQ(late.Next(), early.Next());
}

TEST(MarketPace, StartsFromNowBackADay) {
    const int64_t nNow = static_cast<int64_t>(std::time(nullptr));
    int64_t n = -1;
    EXPECT_TRUE(MarketPace::ParseStart(std::to_string(nNow - 10), &n));
    EXPECT_EQ(n, nNow - 10);
    for (const std::string& bad :
         {std::string(), std::string("12x"), std::string("-5"), std::to_string(nNow + 3600),
          std::to_string(nNow - MarketPace::kMaxBehind - 60)}) {
        EXPECT_FALSE(MarketPace::ParseStart(bad, &n)) << bad;
    }
}

}  // namespace
