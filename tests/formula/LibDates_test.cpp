/*
 * Runs date, time and trading-minute formulas and holds their output against std::chrono, tables
 * of expected numbers and a plain count of minutes. One fixture makes bars that carry either
 * consecutive dates or chosen numbers in the close, so that an expression can read its argument as
 * C. The session fixture adds a stub host: a test puts the session table and quote time there,
 * runs a formula added beforehand and reads the first bar of both outputs. The host data has to be
 * set before a run, since the expected minutes follow from it and not from the bar times.
 */
#include "formula/LibDates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "LibFixture.h"

namespace {

using namespace std::chrono;

class DatesTest : public LibFixture {
protected:
    // Every day from 1990-12-19 to 2034-12-31, one bar each.
    static std::vector<tag_BarRecord> EveryDay() {
        std::vector<tag_BarRecord> bars;
        // Both ends are included and no day is skipped, so bar i is the date i days after
        // 1990-12-19. The calendar test relies on that to rebuild each date from its index.
        for (sys_days d = year{1990} / 12 / 19; d <= year{2034} / 12 / 31; d += days{1}) {
            tag_BarRecord bar = MakeBar(0, 0, 1);
            SetDate(&bar, d);
            bars.push_back(bar);
        }
        return bars;
    }
    // Bars whose closes are the values, one a day.
    static std::vector<tag_BarRecord> ValueBars(const std::vector<float>& values) {
        std::vector<tag_BarRecord> bars(values.size());
        for (size_t i = 0; i < values.size(); ++i) {
            // The number under test travels in the close, and entry i of the input lands at bar i,
            // so results can be compared by position.
            SetDate(&bars[i], sys_days{year{2000} / 1 / 1} + days{static_cast<int>(i)});
            bars[i].fClose = values[i];
        }
        return bars;
    }
};

float DateNumber(year_month_day ymd) {
    // Years count from 1900: 1990-12-19 becomes 901219 and 2000-02-29 becomes 1000229. The largest
    // number used here, 3641002, is below 2^24, so the float holds each date exactly and can be
    // compared with ==.
    return static_cast<float>((static_cast<int>(ymd.year()) - 1900) * 10000 +
                              static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
                              static_cast<int>(static_cast<unsigned>(ymd.day())));
}

// Days since 1979-12-30, a Sunday: weeks run Sunday to Saturday.
int DayNumber(sys_days d) {
    // Dividing the result by 7 gives a week index that steps up on Sundays. 1990-12-19 is day
    // 4007, which is week 572 with remainder 3, a Wednesday.
    return (d - sys_days{year{1979} / 12 / 30}).count();
}

TEST_F(DatesTest, CalendarOfEveryDayAgreesWithChrono) {
    std::vector<tag_BarRecord> bars = EveryDay();
    std::vector<float> date = Line("X:DATE;", bars);
    std::vector<float> weekDays = Line("X:WEEKDAY;", bars);
    std::vector<float> week = Line("X:WEEKOFYEAR;", bars);
    std::vector<float> toDay = Line("X:DATETODAY(DATE);", bars);
    std::vector<float> roundTrip = Line("X:DAYTODATE(DATETODAY(DATE));", bars);
    std::vector<float> fields = Line("X:YEAR*10000+MONTH*100+DAY;", bars);
    const sys_days kFirst = year{1990} / 12 / 19;
    for (size_t i = 0; i < bars.size(); ++i) {
        sys_days d = kFirst + days{static_cast<int>(i)};
        year_month_day ymd(d);
        SCOPED_TRACE(DateNumber(ymd));
        ASSERT_EQ(date[i], DateNumber(ymd));
        ASSERT_EQ(weekDays[i], static_cast<float>(weekday(d).c_encoding()));
        sys_days second = ymd.year() / 1 / 2;
        // Weeks are counted from the one holding January 2, which is week 0, or week 1 if January
        // 2 is a Monday. For 1990-12-19 this gives 572 - 522 = 50. When January 2 is a Sunday,
        // January 1 belongs to the week before and gets -1, as on 2000-01-01.
        int nWeek = DayNumber(d) / 7 - DayNumber(second) / 7 + (weekday(second) == Monday ? 1 : 0);
        ASSERT_EQ(week[i], static_cast<float>(nWeek));
        ASSERT_EQ(toDay[i], static_cast<float>(i));
        ASSERT_EQ(roundTrip[i], date[i]);
        // YEAR has four digits, so these numbers lie above 2^24, where floats are two apart and
        // odd days get rounded. The cast rounds the expected number in the same way; the sum up to
        // the month is a multiple of 100 and still exact.
        ASSERT_EQ(fields[i],
                  static_cast<float>(static_cast<int>(ymd.year()) * 10000 +
                                     static_cast<int>(static_cast<unsigned>(ymd.month())) * 100 +
                                     static_cast<int>(static_cast<unsigned>(ymd.day()))));
    }
    // DAYTODATE over the whole range it accepts.
    std::vector<float> counts;
    // Steps of 7 end at 99995; the limits 99999 and 100000 are checked in the table of the next
    // test.
    for (int n = 0; n < 100000; n += 7)
        counts.push_back(static_cast<float>(n));
    std::vector<float> dates = Line("X:DAYTODATE(C);", ValueBars(counts));
    for (size_t i = 0; i < counts.size(); ++i) {
        year_month_day ymd(kFirst + days{static_cast<int>(counts[i])});
        ASSERT_EQ(dates[i], DateNumber(ymd)) << counts[i];
    }
}

TEST_F(DatesTest, ConversionsRejectWhatIsNoDateOrTime) {
    struct Case {
        const char* pszExpression;
        std::vector<float> values;
        std::vector<float> expected;
    };
    // DATETODAY takes real calendar days from 901219 to 1341231: 960229 is a leap day and gives
    // 1898, while 970229, month 13 and day 0 or 32 are invalid. Fractions are not simply cut off:
    // 901218.6 counts as 901219 and gives 0, and 0.497 days becomes day 1, 901220. TIMETOSEC
    // refuses a minute or second of 60, as in 96000 and 5960. The last rows expect the marker at
    // each bar.
    const Case cases[] = {
        {"DATETODAY(C)",
         {901219, 901231, 910101, 901218, 1000230, 960229, 970229, 1341231, 1350101, 1001300,
          1000100, 1000132, 901218.6f, kNaN, kInv, -5},
         {0, 12, 13, kInv, kInv, 1898, kInv, 16083, kInv, kInv, kInv, kInv, 0, kInv, kInv, kInv}},
        {"DAYTODATE(C)",
         {0, 12, 13, -0.000005f, -0.00002f, 99999, 100000, kNaN, 0.497f},
         {901219, 901231, 910101, 901219, kInv, 3641002, kInv, kInv, 901220}},
        {"TIMETOSEC(C)",
         {93000, 96000, 0, 235959, 240000, -1, 5960, 5959, 93000.6f, kInv},
         {34200, kInv, 0, 86399, kInv, 0, kInv, 3599, 34201, kInv}},  // -1 + 0.503 cuts to 0
        {"SECTOTIME(C)",
         {34200, 86400, 0, 86399, -1, 86398.6f, kNaN},
         {93000, kInv, 0, 235959, 0, 235959, kInv}},
        {"TFILT(C,1,1,1,1)", {1, 2}, {kInv, kInv}},
        {"DAYSTOTODAY", {1, 2}, {kInv, kInv}},
        {"MACHINEDATE", {1}, {kInv}},
        {"MACHINETIME", {1}, {kInv}},
        {"MACHINEWEEK", {1}, {kInv}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszExpression);
        // EXPECT rather than ASSERT lets the later rows run after a mismatch, and the trace above
        // names the row.
        EXPECT_TRUE(SameSeries(Line("X:" + std::string(c.pszExpression) + ";", ValueBars(c.values)),
                               c.expected));
    }
}

TEST_F(DatesTest, TimesOfEverySecondOfTheDay) {
    std::vector<float> hhmmss;
    std::vector<float> seconds;
    for (int h = 0; h < 24; ++h) {
        for (int m = 0; m < 60; ++m) {
            for (int s = 0; s < 60; ++s) {
                // The two lists are filled in step, so entry i is the same second in both
                // notations. Each list then serves as the input of one conversion and the expected
                // output of the other.
                hhmmss.push_back(static_cast<float>(h * 10000 + m * 100 + s));
                seconds.push_back(static_cast<float>(h * 3600 + m * 60 + s));
            }
        }
    }
    EXPECT_TRUE(SameSeries(Line("X:TIMETOSEC(C);", ValueBars(hhmmss)), seconds));
    EXPECT_TRUE(SameSeries(Line("X:SECTOTIME(C);", ValueBars(seconds)), hhmmss));
}

TEST_F(DatesTest, BarFieldsAndPeriod) {
    std::vector<tag_BarRecord> bars = MinuteBars(2, 5);
    // Bar 3 is 09:34, since the day starts at 09:31. With the second set, TIME2 must give 93442
    // while TIME still equals HOUR*100+MINUTE.
    bars[3].nSecond = 42;
    std::vector<float> time = Line("X:TIME;", bars);
    std::vector<float> time2 = Line("X:TIME2;", bars, 0, 7);
    std::vector<float> hour = Line("X:HOUR*100+MINUTE;", bars, 0, 7);
    EXPECT_EQ(time, hour);
    EXPECT_EQ(time[0], 931.0f);
    EXPECT_EQ(time[239], 1500.0f);
    EXPECT_EQ(time2[3], 93442.0f);
    // A year before 1900 contributes nothing to DATE.
    std::vector<tag_BarRecord> old = {MakeBar(18991231, 0, 1), MakeBar(19000101, 0, 1)};
    // The year part stops at 0 for 1899 instead of going to -10000, which would have given -8769.
    EXPECT_EQ(Line("X:DATE;", old), (std::vector<float>{1231, 101}));
    // Indexed by the period handed to the run: 0 to 6 come out one higher, 7 comes out as 0, and 8
    // to 12 are unchanged.
    const float kPeriodNumbers[] = {1, 2, 3, 4, 5, 6, 7, 0, 8, 9, 10, 11, 12};
    for (int nPeriod = 0; nPeriod <= 12; ++nPeriod) {
        SCOPED_TRACE(nPeriod);
        EXPECT_EQ(Line("X:PERIOD;", DayBars({1, 2}), 0, nPeriod),
                  std::vector<float>(2, kPeriodNumbers[nPeriod]));
    }
}

// ---- Trading minutes --------------------------------------------------------

class SessionTest : public DatesTest {
protected:
    static std::vector<tag_BarRecord> FirstBars(std::vector<tag_BarRecord> bars, size_t n) {
        bars.resize(n);
        return bars;
    }
    // A Shanghai share: 09:30-11:30 and 13:00-15:00.
    void ShareSessions(int16_t nDelay = 0, const char* pszCode = "600000", int nMarket = 1) {
        // The first eight numbers are open and close pairs in minutes from midnight: 570 is 09:30
        // and 690 is 11:30. The pairs 900, 900 are empty sessions and add no minutes, so the day
        // has 120 + 120 = 240.
        m_host.SetSessions(pszCode, nMarket, {570, 690, 780, 900, 900, 900, 900, 900, 0, 0});
        std::vector<uint8_t>& info =
            m_host.Security(pszCode, nMarket).records[kFmlHostSecurityInfo];
        // The copy does not resize the record, so it depends on SetSessions above having made it
        // long enough.
        std::memcpy(info.data() + kFmlSessionTableOffset + 2 * kFmlSessionWords, &nDelay,
                    sizeof(nDelay));
    }
    // The time is a number such as 93000 for 09:30:00. The record is returned by reference so that
    // a test can also set one of its flag bytes before running.
    std::vector<uint8_t>& QuoteDate(int64_t nTime, const char* pszCode = "600000",
                                    int nMarket = 1) {
        std::vector<uint8_t>& record =
            m_host.Record(pszCode, nMarket, kFmlHostQuoteDate, kFmlQuoteDateBytes);
        std::memcpy(record.data() + kFmlQuoteDateTime, &nTime, sizeof(nTime));
        return record;
    }
    // FROMOPEN and TOTALFZNUM of a formula run again as the host changes.
    std::vector<float> Run(tag_INDEXINFO* pRecord, const char* pszCode = "600000",
                           int nMarket = 1) {
        // The formula is found by its index number, so one added formula can be run repeatedly
        // while the host changes. It needs two outputs, as both are read below at bar 0.
        CalcRun run =
            RunIndex(kFmlGroupIndicator, pRecord->nIndexNo, m_bars, 7, 2, pszCode, nMarket);
        EXPECT_EQ(run.nResult, 0);
        return {run.Values(0)[0], run.Values(1)[0]};
    }

    StubHost m_host;
    std::vector<tag_BarRecord> m_bars = FirstBars(MinuteBars(1, 3), 4);
};

// Trading minutes by counting them: 1 before the open, the minutes of the
// sessions up to m inside a session, before m outside one.
float CountedMinutes(int m, const std::vector<std::pair<int, int>>& sessions) {
    if (m <= sessions[0].first) return 1;
    int nCount = 0;
    bool bInside = false;
    for (auto [nOpen, nClose] : sessions) {
        // A session includes its opening minute but not its closing one. At 10:00, 30 minutes have
        // passed and the current one is added, giving 31; at 11:30 the session is over and the
        // count stays 120.
        bInside = bInside || (m >= nOpen && m < nClose);
        for (int t = nOpen; t < nClose; ++t)
            nCount += t < m ? 1 : 0;
    }
    return static_cast<float>(nCount + (bInside ? 1 : 0));
}

TEST_F(SessionTest, FromOpenOverEveryMinuteOfTheDay) {
    ShareSessions();
    tag_INDEXINFO* pRecord = AddFormula("X:FROMOPEN;Y:TOTALFZNUM;");
    for (int m = 0; m < 1440; ++m) {
        // The 30 seconds must not move the count to the next minute. They also keep midnight from
        // being 0, which is taken as no quote time.
        QuoteDate((m / 60) * 10000 + (m % 60) * 100 + 30);
        std::vector<float> y = Run(pRecord);
        ASSERT_EQ(y[0], CountedMinutes(m, {{570, 690}, {780, 900}})) << m;
        ASSERT_EQ(y[1], 240.0f);
    }
    // The table's own examples.
    const std::pair<int, float> kTimes[] = {{93000, 1},    {113000, 120}, {120000, 120},
                                            {130000, 121}, {150000, 240}, {170000, 240}};
    for (auto [nTime, fWant] : kTimes) {
        QuoteDate(nTime);
        EXPECT_EQ(Run(pRecord)[0], fWant) << nTime;
    }
    // The request: quote date first, one record, window and extra 0.
    const StubCall& call =
        *std::find_if(m_host.calls.begin(), m_host.calls.end(),
                      [](const StubCall& c) { return c.nKind == kFmlHostQuoteDate; });
    EXPECT_EQ(call.nCount, 1);
    EXPECT_EQ(call.nExtra, 0u);
    EXPECT_EQ(call.nStart, 0u);
    EXPECT_TRUE(call.bZeroed);
}

TEST_F(SessionTest, FromOpenOfAnotherDayAndOfDelayedQuotes) {
    ShareSessions();
    tag_INDEXINFO* pRecord = AddFormula("X:FROMOPEN;Y:TOTALFZNUM;");
    // At 10:00 of the current day the answer would be 31; with either flag set, the full 240
    // minutes are expected.
    QuoteDate(100000)[kFmlQuoteDateNotToday] = 1;
    EXPECT_EQ(Run(pRecord)[0], 240.0f);
    QuoteDate(100000)[kFmlQuoteDateAsNotToday] = 1;
    EXPECT_EQ(Run(pRecord)[0], 240.0f);
    // Markets 2 and above take the delay off the quote time.
    ShareSessions(15, "HSI", 27);
    QuoteDate(100000, "HSI", 27);
    EXPECT_EQ(Run(pRecord, "HSI", 27)[0], 16.0f);  // 09:45
    ShareSessions(15, "600000", 1);
    QuoteDate(100000);
    EXPECT_EQ(Run(pRecord)[0], 31.0f);  // market 1: no delay
    // A night session: 21:00 to 02:30 the next day, then 09:00 to 10:00;
    // times before 03:00 belong to the next calendar day.
    m_host.SetSessions("RB", 30, {1260, 1590, 1980, 2040, 2040, 2040, 2040, 2040, 180, 2040});
    QuoteDate(10000, "RB", 30);  // 01:00
    EXPECT_EQ(Run(pRecord, "RB", 30)[0], 241.0f);
    EXPECT_EQ(Run(pRecord, "RB", 30)[1], 390.0f);
}

TEST_F(SessionTest, WithoutAnswersTheTradingMinutesWriteNothing) {
    tag_INDEXINFO* pRecord = AddFormula("X:FROMOPEN;Y:TOTALFZNUM;");
    // No session table, no quote date.
    std::vector<float> y = Run(pRecord);
    EXPECT_FALSE(FmlIsValid(y[0]));
    EXPECT_FALSE(FmlIsValid(y[1]));
    // A table but no quote date, and a quote date answered with nothing
    // (a quote time of 0 is no time).
    ShareSessions();
    y = Run(pRecord);
    EXPECT_FALSE(FmlIsValid(y[0]));
    // The day's total needs the session table alone, whereas the minutes since the open also need
    // a quote time.
    EXPECT_EQ(y[1], 240.0f);
    QuoteDate(100000);
    m_host.Security("600000", 1).forced[kFmlHostQuoteDate] = 0;
    EXPECT_FALSE(FmlIsValid(Run(pRecord)[0]));
    // Two records are refused just as none are: the request was for one. Clearing the forced
    // answers brings back 31 from the same record.
    m_host.Security("600000", 1).forced[kFmlHostQuoteDate] = 2;
    EXPECT_FALSE(FmlIsValid(Run(pRecord)[0]));
    m_host.Security("600000", 1).forced.clear();
    EXPECT_EQ(Run(pRecord)[0], 31.0f);
    // An empty session table (every open equal to its close).
    m_host.SetSessions("600000", 1, {900, 900, 900, 900, 900, 900, 900, 900, 0, 0});
    y = Run(pRecord);
    EXPECT_FALSE(FmlIsValid(y[0]));
    EXPECT_FALSE(FmlIsValid(y[1]));
    // No host at all.
    FmlSetDataCallback(nullptr);
    y = Run(pRecord);
    EXPECT_FALSE(FmlIsValid(y[0]));
    EXPECT_FALSE(FmlIsValid(y[1]));
}

}  // namespace
