#include "formula/Periods.h"

#include <gtest/gtest.h>

#include <vector>

#include "CalcFixture.h"

namespace {

const std::vector<int16_t> kShanghaiSessions = {570, 690, 780, 900, 900, 900, 900, 900, 0, 0};

TEST(Periods, DayNumbersCountFromTheLastSundayOf1979) {
    EXPECT_EQ(FmlDayNumber(1979, 12, 30), 0);
    EXPECT_EQ(FmlDayNumber(1980, 1, 1), 2);
    EXPECT_EQ(FmlDayNumber(1980, 3, 1), 62);     // 1980 is a leap year
    EXPECT_EQ(FmlDayNumber(2000, 1, 1) % 7, 6);  // a Saturday
    // Bad dates of a host give some number, never trouble.
    FmlDayNumber(65535, 255, 255);
    FmlDayNumber(0, 0, 0);
}

TEST(Periods, SessionMinuteCountsTradingMinutes) {
    struct Case {
        int nHhmm;
        int nMinute;
    };
    const Case cases[] = {
        {900, 1},    {930, 1},    {931, 1},    {932, 2},    {1130, 120},
        {1200, 120}, {1300, 120}, {1301, 121}, {1500, 240}, {1530, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nHhmm);
        EXPECT_EQ(FmlSessionMinute(kShanghaiSessions.data(), c.nHhmm / 100, c.nHhmm % 100),
                  c.nMinute);
    }
    // Without a table: the plain minute of the day.
    EXPECT_EQ(FmlSessionMinute(nullptr, 9, 31), 571);
    // A night session: times below 20:00 belong to the next day (end 2340).
    const int16_t anNight[kFmlSessionWords] = {1260, 1410, 1980, 2055, 2055,
                                               2055, 2055, 2055, 1200, 2340};
    EXPECT_EQ(FmlSessionMinute(anNight, 21, 1), 1);
    EXPECT_EQ(FmlSessionMinute(anNight, 23, 30), 150);
    EXPECT_EQ(FmlSessionMinute(anNight, 9, 1), 151);
}

TEST(Periods, SamePeriodTest) {
    struct Case {
        int nDateA, nTimeA, nDateB, nTimeB, nKind;
        bool bSame;
    };
    const Case cases[] = {
        {19900106, 0, 19900107, 0, kFmlPeriodWeek, false},  // Saturday, Sunday
        {19900107, 0, 19900113, 0, kFmlPeriodWeek, true},   // Sunday to Saturday
        {20240331, 0, 20240401, 0, kFmlPeriodQuarter, false},
        {20240115, 0, 20240330, 0, kFmlPeriodQuarter, true},
        {20230115, 0, 20240115, 0, kFmlPeriodQuarter, false},
        {20240101, 0, 20240131, 0, kFmlPeriodMonth, true},
        {20240101, 0, 20241231, 0, kFmlPeriodYear, true},
        {20240101, 930, 20240101, 1500, kFmlPeriodDay, true},
        {20240101, 931, 20240101, 931, kFmlPeriodMin1, true},
        {20240101, 931, 20240101, 932, kFmlPeriodMin1, false},
        {20240101, 931, 20240101, 945, kFmlPeriodMin15, true},
        {20240101, 945, 20240101, 946, kFmlPeriodMin15, false},
        {20240101, 1130, 20240101, 1301, kFmlPeriodMin60, false},
        {20240101, 1031, 20240101, 1130, kFmlPeriodMin60, true},
        {20240101, 931, 20240102, 931, kFmlPeriodMin5, false},
        {20240101, 0, 20240101, 0, kFmlPeriodMultiMin, false},
        {20240101, 0, 20240101, 0, kFmlPeriodMultiDay, false},
        {20240101, 0, 20240101, 0, 17, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nDateA << " " << c.nTimeA << " " << c.nDateB << " "
                                        << c.nTimeB << " kind " << c.nKind);
        EXPECT_EQ(FmlSamePeriod(MakeBar(c.nDateA, c.nTimeA, 1), MakeBar(c.nDateB, c.nTimeB, 1),
                                c.nKind, kShanghaiSessions.data()),
                  c.bSame);
    }
}

TEST(Periods, DistanceInPeriods) {
    struct Case {
        int nDateA, nTimeA, nDateB, nTimeB, nKind, nDistance;
    };
    const Case cases[] = {
        {20240102, 0, 20240101, 0, kFmlPeriodDay, 1},
        {20240101, 0, 20240108, 0, kFmlPeriodDay, -7},
        {20240107, 0, 20240106, 0, kFmlPeriodWeek, 1},  // Sunday after Saturday
        {20240301, 0, 20231101, 0, kFmlPeriodMonth, 100 - 8},
        {20240401, 0, 20231201, 0, kFmlPeriodQuarter, 2},
        {20260101, 0, 20240601, 0, kFmlPeriodYear, 2},
        {20240101, 1000, 20240101, 931, kFmlPeriodMin1, 29},
        {20240101, 1000, 20240101, 931, kFmlPeriodMin15, 40 - 38},
        {20240102, 931, 20240101, 1500, kFmlPeriodMin5, 1},
        {20240102, 0, 20240101, 0, kFmlPeriodMultiDay, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nKind);
        EXPECT_EQ(FmlPeriodDistance(MakeBar(c.nDateA, c.nTimeA, 1), MakeBar(c.nDateB, c.nTimeB, 1),
                                    c.nKind),
                  c.nDistance);
    }
}

TEST(Periods, AllowedConversions) {
    struct Case {
        int nFrom, nTo;
        bool bAllowed;
    };
    const Case cases[] = {
        {kFmlPeriodMin5, kFmlPeriodMin15, true},    {kFmlPeriodMin5, kFmlPeriodMin1, false},
        {kFmlPeriodMin15, kFmlPeriodMin5, false},   {kFmlPeriodMin30, kFmlPeriodDay, true},
        {kFmlPeriodMin60, kFmlPeriodMin30, false},  {kFmlPeriodDay, kFmlPeriodWeek, true},
        {kFmlPeriodDay, kFmlPeriodMin60, false},    {kFmlPeriodWeek, kFmlPeriodMonth, true},
        {kFmlPeriodMonth, kFmlPeriodYear, true},    {kFmlPeriodMin1, kFmlPeriodMin60, true},
        {kFmlPeriodQuarter, kFmlPeriodYear, true},  {kFmlPeriodYear, kFmlPeriodQuarter, false},
        {kFmlPeriodTick, kFmlPeriodMin1, true},     {kFmlPeriodTick, kFmlPeriodDay, false},
        {kFmlPeriodMultiMin, kFmlPeriodDay, false}, {kFmlPeriodMultiDay, kFmlPeriodYear, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FmlCanConvertPeriod(c.nFrom, c.nTo), c.bAllowed) << c.nFrom << "->" << c.nTo;
    }
}

class PeriodConversionTest : public CalcFixture {};

// Two weeks of day bars: Wednesday 3 January 2024 to Wednesday 10 January.
std::vector<tag_BarRecord> TwoWeeks() {
    std::vector<tag_BarRecord> bars;
    const int anDates[] = {20240103, 20240104, 20240105, 20240108, 20240109, 20240110};
    const float afClose[] = {10, 12, 11, 20, 22, 21};
    for (int i = 0; i < 6; ++i) {
        bars.push_back(MakeBar(anDates[i], 0, afClose[i], static_cast<float>(100 * (i + 1))));
        bars.back().fHigh = afClose[i] + 1;
    }
    return bars;
}

TEST_F(PeriodConversionTest, WeeklyValuesOnDayBars) {
    CalcRun run = RunText("W1:CLOSE#WEEK;W2:VOL#WEEK;W3:HIGH#WEEK;W4:OPEN#WEEK;W5:CLOSE#MIN60;",
                          TwoWeeks(), kFmlPeriodDay);
    ASSERT_EQ(run.nResult, 0);
    EXPECT_EQ(run.Values(0), (std::vector<float>{11, 11, 11, 21, 21, 21}));
    // Volume 100 a share unit for 600000: 1, 2, 3 lots, then 4, 5, 6.
    EXPECT_EQ(run.Values(1), (std::vector<float>{1, 3, 6, 4, 9, 15}));
    EXPECT_EQ(run.Values(2), (std::vector<float>{13, 13, 13, 23, 23, 23}));
    EXPECT_EQ(run.Values(3), (std::vector<float>{10, 10, 10, 20, 20, 20}));
    EXPECT_TRUE(AllInvalid(run.Values(4)));  // day to 60 minutes is not allowed
}

// One-minute bars of a day from 09:31 to 11:30 and 13:01 to 15:00.
std::vector<tag_BarRecord> MinuteDay() {
    std::vector<tag_BarRecord> bars;
    for (int m = 571; m <= 900; ++m) {
        if (m > 690 && m <= 780) continue;
        bars.push_back(MakeBar(20240102, (m / 60) * 100 + m % 60, static_cast<float>(m)));
    }
    return bars;
}

// The closes of CLOSE#MIN15: every bar takes the close of its group's last bar.
void ExpectGroupsOf15(const std::vector<tag_BarRecord>& bars, const std::vector<float>& values) {
    ASSERT_EQ(values.size(), bars.size());
    for (size_t i = 0; i < bars.size(); ++i) {
        size_t nLast = i - i % 15 + 14;  // 120 bars a session: groups never straddle
        EXPECT_EQ(values[i], float{bars[nLast].fClose}) << "bar " << i;
    }
}

TEST_F(PeriodConversionTest, FifteenMinuteClosesOnMinuteBarsWithTheHostsSessions) {
    StubHost host;
    host.SetSessions("600000", 1, kShanghaiSessions);
    std::vector<tag_BarRecord> bars = MinuteDay();
    CalcRun run = RunText("X:CLOSE#MIN15;", bars, kFmlPeriodMin1);
    ASSERT_EQ(run.nResult, 0);
    ExpectGroupsOf15(bars, run.Values(0));
    // The session table was asked for once, for the chart's security.
    int nAsked = 0;
    for (const StubCall& call : host.calls)
        nAsked += call.nKind == kFmlHostSecurityInfo && call.strCode == "600000";
    EXPECT_EQ(nAsked, 1);
}

TEST_F(PeriodConversionTest, FifteenMinuteClosesWithoutAHostTable) {
    std::vector<tag_BarRecord> bars = MinuteDay();
    CalcRun run = RunText("X:CLOSE#MIN15;", bars, kFmlPeriodMin1);
    ASSERT_EQ(run.nResult, 0);
    ExpectGroupsOf15(bars, run.Values(0));
}

TEST_F(PeriodConversionTest, GroupsFollowTheSessionsOfTheTable) {
    // A market opening at 09:25: the first group is 09:26 to 09:40.
    StubHost host;
    host.SetSessions("600000", 1, {565, 685, 780, 900, 900, 900, 900, 900});
    std::vector<tag_BarRecord> bars;
    for (int m = 566; m <= 600; ++m)
        bars.push_back(MakeBar(20240102, (m / 60) * 100 + m % 60, static_cast<float>(m)));
    CalcRun run = RunText("X:CLOSE#MIN15;", bars, kFmlPeriodMin1);
    ASSERT_EQ(run.nResult, 0);
    std::vector<float> values = run.Values(0);
    EXPECT_EQ(values[0], 580.0f);  // 09:26 .. 09:40
    EXPECT_EQ(values[14], 580.0f);
    EXPECT_EQ(values[15], 595.0f);  // 09:41 .. 09:55
    EXPECT_EQ(values[34], 600.0f);  // 09:56 .. 10:00, the data's last bar

    // A table that makes no sense is not used: plain minutes of the day.
    host.SetSessions("600000", 1, {900, 570, 0, 0});
    run = RunText("X:CLOSE#MIN15;", bars, kFmlPeriodMin1);
    EXPECT_EQ(run.Values(0)[0], 570.0f);  // 09:26 .. 09:30
    EXPECT_EQ(run.Values(0)[5], 585.0f);  // 09:31 .. 09:45
}

TEST_F(PeriodConversionTest, MarkersLeaveWhatTheyEnterInvalid) {
    StubHost host;
    std::vector<tag_BarRecord> bars = MinuteDay();
    bars.resize(30);
    bars[3].fClose = Invalid();
    bars[14].fClose = Invalid();  // the last bar of the first group
    CalcRun run = RunText("X:CLOSE#MIN15;", bars, kFmlPeriodMin1);
    ASSERT_EQ(run.nResult, 0);
    std::vector<float> values = run.Values(0);
    for (int i = 0; i < 15; ++i)
        EXPECT_FALSE(FmlIsValid(values[i]));
    EXPECT_EQ(values[15], float{bars[29].fClose});

    // Running sums: from the first marker of a group on, the group's sums are
    // invalid, also where a second marker comes.
    std::vector<tag_BarRecord> days = TwoWeeks();
    days[1].fVolume = Invalid();
    days[2].fVolume = Invalid();
    days[4].fVolume = kNaN;
    run = RunText("X:VOL#WEEK;", days, kFmlPeriodDay);
    ASSERT_EQ(run.nResult, 0);
    values = run.Values(0);
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_FALSE(FmlIsValid(values[1]));
    EXPECT_FALSE(FmlIsValid(values[2]));
    EXPECT_EQ(values[3], 4.0f);  // the next week starts afresh
    EXPECT_FALSE(FmlIsValid(values[4]));
    EXPECT_FALSE(FmlIsValid(values[5]));
}

TEST(PeriodLaying, OtherPeriodTakesTheFirstFetchedBarOnOrAfter) {
    CCalcContext context;
    std::vector<tag_BarRecord> days = {MakeBar(20240103, 0, 1), MakeBar(20240105, 0, 1),
                                       MakeBar(20240108, 0, 1), MakeBar(20240112, 0, 1),
                                       MakeBar(20240116, 0, 1)};
    context.Reset("600000", 1, kFmlPeriodDay, days.data(), 5, 0);
    std::vector<tag_BarRecord> weeks = {MakeBar(20240105, 0, 1), MakeBar(20240112, 0, 1)};
    const float afWeekly[] = {7, 8};
    float afOut[5];
    FmlLayOtherPeriod(&context, afOut, afWeekly, weeks.data(), 2, kFmlPeriodWeek);
    // Days after the last week take the last week's value.
    EXPECT_EQ(std::vector<float>(afOut, afOut + 5), (std::vector<float>{7, 7, 8, 8, 8}));

    // Nothing fetched: every bar invalid.
    FmlLayOtherPeriod(&context, afOut, afWeekly, weeks.data(), 0, kFmlPeriodWeek);
    EXPECT_TRUE(AllInvalid(std::vector<float>(afOut, afOut + 5)));
}

TEST(PeriodLaying, NightSessionTimesCountAsTheNextDay) {
    // 60-minute bars of one trading date: 22:00, 23:00 of the night before,
    // then 10:00 and 11:00, all dated on the trading day.
    std::vector<tag_BarRecord> hours = {MakeBar(20240103, 2200, 1), MakeBar(20240103, 2300, 1),
                                        MakeBar(20240103, 1000, 1), MakeBar(20240103, 1100, 1)};
    CCalcContext context;
    context.Reset("IF", 47, kFmlPeriodMin60, hours.data(), 4, 0);
    std::vector<tag_BarRecord> days = {MakeBar(20240103, 0, 1)};
    const float afDay[] = {5};
    float afOut[4];
    // A day reference laid by date.
    FmlLayOtherPeriod(&context, afOut, afDay, days.data(), 1, kFmlPeriodDay);
    EXPECT_EQ(std::vector<float>(afOut, afOut + 4), (std::vector<float>{5, 5, 5, 5}));
    // 30-minute values: each hour takes the first half hour at or after it,
    // the morning after the night.
    std::vector<tag_BarRecord> halves = {MakeBar(20240103, 2230, 1), MakeBar(20240103, 2300, 1),
                                         MakeBar(20240103, 930, 1), MakeBar(20240103, 1000, 1),
                                         MakeBar(20240103, 1100, 1)};
    const float afHalf[] = {1, 2, 3, 4, 5};
    FmlLayOtherPeriod(&context, afOut, afHalf, halves.data(), 5, kFmlPeriodMin30);
    EXPECT_EQ(std::vector<float>(afOut, afOut + 4), (std::vector<float>{1, 2, 4, 5}));
}

TEST(PeriodLaying, ForeignSeriesCarriesTheLastValueOverMissingBars) {
    CCalcContext context;
    std::vector<tag_BarRecord> days = DayBars({1, 1, 1, 1, 1, 1});  // 1st to 6th
    context.Reset("600000", 1, kFmlPeriodDay, days.data(), 6, 0);
    // The other security traded on the 2nd, 3rd (invalid value) and 5th.
    std::vector<tag_BarRecord> foreign = {MakeBar(20240102, 0, 1), MakeBar(20240103, 0, 1),
                                          MakeBar(20240105, 0, 1)};
    const float afValues[] = {20, Invalid(), 50};
    float afOut[6];
    FmlLayForeignSeries(&context, afOut, afValues, foreign.data(), 3);
    EXPECT_FALSE(FmlIsValid(afOut[0]));  // before its first record
    EXPECT_EQ(std::vector<float>(afOut + 1, afOut + 6), (std::vector<float>{20, 20, 20, 50, 50}));
}

}  // namespace
