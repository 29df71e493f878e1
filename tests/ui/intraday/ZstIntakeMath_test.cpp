// The intakes' arithmetic: the order in which a multi-day answer's minutes
// are stored, and the volume and average of a live minute (the 64-bit sum
// of an index's stored minutes, a day total under that sum).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/intraday/ZstIntakeMath.h"

namespace {

// Ranges [from, to) joined.
std::vector<size_t> Ranges(std::initializer_list<std::pair<size_t, size_t>> ranges) {
    // The ranges keep the order given, not the order of the indexes: {{6, 10}, {0, 4}} gives 6, 7,
    // 8, 9, 0, 1, 2, 3. An empty range adds nothing.
    std::vector<size_t> v;
    for (const auto& [from, to] : ranges)
        for (size_t i = from; i < to; ++i)
            v.push_back(i);
    return v;
}

TEST(ZstIntakeMath, FiveDayOrderOldestFirst) {
    struct Case {
        const char* what;
        int32_t nDays, nDayLen;
        size_t nTotal;
        std::vector<size_t> order;
    };
    // The array holds the newest day first and the result walks it from the back. The older days
    // are nDayLen long, so the newest has nTotal - (nDays - 1) * nDayLen minutes: 1000 - 4 * 240 =
    // 40 in the first row. In the row of 10 minutes it would have 6 and keeps 4, so the indexes 4
    // and 5 appear nowhere. In the short array that length is 300 - 480 = -180, so the middle day
    // would run from -180 to 60 and is cut to 0 to 60.
    const Case cases[] = {
        {"five days, the newest partial", 5, 240, 1000,
         Ranges({{760, 1000}, {520, 760}, {280, 520}, {40, 280}, {0, 40}})},
        {"three full days, no newest", 3, 240, 480, Ranges({{240, 480}, {0, 240}})},
        {"one day", 1, 240, 30, Ranges({{0, 30}})},
        {"a newest day longer than a day gives its first L", 2, 4, 10, Ranges({{6, 10}, {0, 4}})},
        {"a short array: what lies outside is skipped", 3, 240, 300, Ranges({{60, 300}, {0, 60}})},
        {"no day", 0, 240, 100, {}},
        {"a negative count", -3, 240, 100, {}},
        {"no day length", 2, 0, 100, {}},
        {"no minutes", 5, 240, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZstFiveDayOrder(c.nDays, c.nDayLen, c.nTotal), c.order);
    }
}

std::vector<Minute_Unit> Stored(std::initializer_list<std::pair<uint32_t, float>> units) {
    std::vector<Minute_Unit> v;
    for (const auto& [nVol, fAverage] : units) {
        Minute_Unit u;
        u.nowvol = nVol;
        u.average = fAverage;
        v.push_back(u);
    }
    return v;
}

TEST(ZstIntakeMath, LiveMinuteVolumeAndAverage) {
    struct Case {
        const char* what;
        int32_t nSetcode;
        bool bIndex;
        // For a stock the average is amount / volume, divided by 100 more on market 1: 1050000 /
        // 1000 / 100 = 10.5, against 10500 / 1000 = 10.5 on market 12.
        float volume, amount, zgb;
        std::vector<std::string> asks;
        std::vector<Minute_Unit> stored;
        // The live minute's number, counted from 1. The stored minutes before it are summed, so a
        // target of 3 sums stored[0] and stored[1], and a target of 1 sums none.
        int32_t nTarget;
        // What the day total leaves after that sum, 0 when the sum is larger. The indexes on
        // markets 0 and 1 take amount / 100 for the day total: 100000 / 100 - 20 = 980.
        uint32_t nVolume;
        float fAverage;
        // This total includes the target's own stored minute, unlike the sum taken off the volume.
        // A day of 400 over stored 300 and 200 with target 2 gives the volume 400 - 300 = 100 and
        // is still behind, as 400 is under 500. Equal totals are not behind.
        bool bBehind = false;  // the day total under the stored minutes up to the target
    };
    // 6.0e11F is stored as 599999971328, the nearest float, so the turnover is 5999999713 and the
    // volume 999999713, not 1000000000. The rows that expect 3001 and 7 take the average of the
    // stored minute just before the target.
    const Case cases[] = {
        // 3e9 + 2e9 passes 2^31 (and 2^32): a 32-bit sum would wrap and
        // leave a huge volume; the day's turnover is under the sum.
        {"index on market 0, turnover under a sum past 2^31",
         0,
         true,
         0,
         4.0e11F,
         0,
         {},
         Stored({{3000000000u, 3000}, {2000000000u, 3001}}),
         3,
         0,
         3001,
         true},
        {"index on market 0, turnover above the sum",
         0,
         true,
         0,
         6.0e11F,
         0,
         {},
         Stored({{3000000000u, 3000}, {2000000000u, 3001}}),
         3,
         999999713,
         3001},
        {"index: J_zgb times the third ask",
         1,
         true,
         0,
         100000,
         2,
         {"1", "2", "1.5"},
         Stored({{10, 1}, {10, 1}}),
         3,
         980,
         3},
        {"index: a third ask of 0.01 or below is not used",
         1,
         true,
         0,
         100000,
         2,
         {"1", "2", "0.01"},
         Stored({{10, 1}, {10, 1}}),
         3,
         980,
         2},
        {"index on another market: volume minus the sum",
         12,
         true,
         500,
         0,
         0,
         {},
         Stored({{100, 7}, {150, 8}}),
         2,
         400,
         7},
        {"stock on market 1",
         1,
         false,
         1000,
         1050000,
         0,
         {},
         Stored({{300, 10}, {200, 10}}),
         3,
         500,
         10.5F},
        {"stock on another market",
         12,
         false,
         1000,
         10500,
         0,
         {},
         Stored({{300, 10}}),
         2,
         700,
         10.5F},
        {"stock without a day volume", 1, false, 0, 0, 0, {}, Stored({{300, 10}}), 2, 0, 0, true},
        {"stock with a day volume under the sum",
         1,
         false,
         100,
         1000,
         0,
         {},
         Stored({{300, 10}}),
         2,
         0,
         0.1F,
         true},
        {"a target of 1 sums nothing",
         1,
         false,
         250,
         2500000,
         0,
         {},
         Stored({{300, 10}}),
         1,
         250,
         100,
         true},
        {"stock: a day under the minute it would rewrite",
         1,
         false,
         400,
         40000,
         0,
         {},
         Stored({{300, 10}, {200, 10}}),
         2,
         100,
         1,
         true},
        {"stock: a day equal to the stored minutes",
         1,
         false,
         500,
         50000,
         0,
         {},
         Stored({{300, 10}, {200, 10}}),
         3,
         0,
         1},
        {"stock: no number of a day",
         1,
         false,
         std::nanf(""),
         0,
         0,
         {},
         Stored({{300, 10}}),
         2,
         0,
         0,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EQimSinHqInfo info;
        info.setcode = c.nSetcode;
        info.zsflag = c.bIndex;
        info.volume = c.volume;
        info.amount = c.amount;
        info.J_zgb = c.zgb;
        info.sellP = c.asks;
        const ZstLiveMinute live = ZstLiveMinuteOf(info, c.stored, c.nTarget);
        EXPECT_EQ(live.nVolume, c.nVolume);
        EXPECT_FLOAT_EQ(live.fAverage, c.fAverage);
        EXPECT_EQ(live.bBehind, c.bBehind);
    }
}

}  // namespace
