/*
 * Tests the counters that are updated once per cycle, one test per kind. Code under watch calls
 * Enter, Leave or Add at any time; clibIndicatorUpdate then compares the running total with the
 * one saved at the last update and derives change, peak and state. The steps within a test
 * therefore depend on each other, as each update moves the saved values on.
 */
#include "base/rsm/Indicator.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Indicator, InitNamesAndZeroes) {
    INDICATOR_LV level;
    // Set to a non-zero value to show that Init clears it.
    level.nLevel = 9;
    std::string longName(40, 'x');
    clibIndicatorInit(&level, longName.c_str(), INDIC_LV);
    EXPECT_EQ(std::string(level.szName), std::string(31, 'x'));
    EXPECT_EQ(level.nType, static_cast<DWORD>(INDIC_LV));
    EXPECT_EQ(level.nLevel, 0u);
}

TEST(Indicator, LevelCountsTotalsPeaksAndChangePerCycle) {
    INDICATOR_LV level;
    clibIndicatorInit(&level, "L", INDIC_LV);
    for (int i = 0; i < 3; ++i)
        clibIndicatorEnter(&level);
    // Leave lowers the level but neither the peak nor the total, which counts enters.
    clibIndicatorLeave(&level);
    EXPECT_EQ(level.nLevel, 2u);
    EXPECT_EQ(level.nPeakLevel, 3u);
    EXPECT_EQ(level.nTotal, 3u);
    clibIndicatorUpdate(&level, 0);
    EXPECT_EQ(level.nChange, 3u);
    clibIndicatorEnter(&level);
    clibIndicatorUpdate(&level, 0);
    // Total 4 less the 3 saved by the last update; the peak change stays at 3.
    EXPECT_EQ(level.nChange, 1u);
    EXPECT_EQ(level.nPeakChange, 3u);
    EXPECT_EQ(level.nLastTotal, 4u);
}

TEST(Indicator, FlowChangeIgnoresAResetCounter) {
    INDICATOR_FLOW flow;
    clibIndicatorInit(&flow, "NIO:E0:RecvdBytes", INDIC_FLOW);
    clibIndicatorAdd(&flow, 1000);
    clibIndicatorUpdate(&flow, 0);
    EXPECT_EQ(flow.nChange, 1000u);
    // nWindow gathers what was added since the last update, which sets it back to 0.
    EXPECT_EQ(flow.nWindow, 0u);
    clibIndicatorAdd(&flow, 600);
    EXPECT_EQ(flow.nWindow, 600u);
    clibIndicatorUpdate(&flow, 0);
    EXPECT_EQ(flow.nChange, 600u);
    EXPECT_EQ(flow.nPeakChange, 1000u);
    flow.nCounter = 0;  // the owner starts over
    // The counter, 0, is now below the saved 1600. The change is taken as 0 instead of a negative
    // or wrapped number, and counting goes on from the new value.
    clibIndicatorUpdate(&flow, 0);
    EXPECT_EQ(flow.nChange, 0u);
    EXPECT_EQ(flow.nPeakChange, 1000u);
    clibIndicatorAdd(&flow, 50);
    clibIndicatorUpdate(&flow, 0);
    EXPECT_EQ(flow.nChange, 50u);
}

TEST(Indicator, StateIsStalledWhileOnlyTheFirstCounterRises) {
    INDICATOR_STATE state;
    clibIndicatorInit(&state, "S", INDIC_STATE);
    struct Step {
        DWORD nFirst;
        DWORD nSecond;
        int64_t nNow;
        BYTE bStalled;
        int64_t tChanged;
    } steps[] = {
        {0, 0, 100, 0, 0},    // nothing moved
        {5, 0, 200, 1, 200},  // requests without answers: stalled
        {9, 0, 300, 1, 200},  // still stalled, no new change time
        {9, 3, 400, 0, 400},  // answers came
        {9, 3, 500, 0, 400},  // nothing moved: the flag stays
        {12, 4, 600, 0, 400},
    };
    // tChanged moves just when the flag flips: in the last step both counters rise, the flag stays
    // 0 and the time stays 400.
    for (const auto& s : steps) {
        state.nFirst = s.nFirst;
        state.nSecond = s.nSecond;
        clibIndicatorUpdate(&state, s.nNow);
        EXPECT_EQ(state.bStalled, s.bStalled) << s.nNow;
        EXPECT_EQ(state.tChanged, s.tChanged) << s.nNow;
        EXPECT_EQ(state.nLastFirst, s.nFirst);
    }
}

TEST(Indicator, CompositeUpdatesItsFlowsAndAverage) {
    INDICATOR_COMPOSITE composite;
    clibIndicatorInit(&composite, "C", INDIC_COMPOSITE);
    clibIndicatorAdd(&composite.aFlows[1], 70);
    clibIndicatorUpdate(&composite, 0);
    EXPECT_EQ(composite.aFlows[1].nChange, 70u);
    EXPECT_EQ(composite.nAverage, 0);  // no samples
    composite.anSamples[0] = 90;
    composite.anSamples[1] = 300;
    composite.nSamples = 2;
    clibIndicatorUpdate(&composite, 0);
    // Two samples make slot 1 the latest: 300 / 2 = 150.
    EXPECT_EQ(composite.nAverage, 150);  // the latest sample over the count
    composite.nSamples = 40;
    composite.anSamples[29] = 4000;
    clibIndicatorUpdate(&composite, 0);
    // With 40 samples slot 29 is taken as the latest, but the division still uses the full count:
    // 4000 / 40 = 100.
    EXPECT_EQ(composite.nAverage, 100);
    clibIndicatorDestroy(&composite);

    INDICATOR other;
    clibIndicatorInit(&other, "X", 3);
    clibIndicatorUpdate(&other, 0);  // unknown kinds are skipped
}

}  // namespace
