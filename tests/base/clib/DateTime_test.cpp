/*
 * Checks the clock, calendar and date-text functions against fixed dates and known second counts.
 * The fixture sets the process to a zone eight hours ahead of UTC before each case and restores
 * the old one afterwards, so expected local times do not depend on the machine. Dates are passed
 * as yyyymmdd numbers and clock times as hhmmss numbers, and many rows sit on both sides of a
 * border such as a leap day, a closing minute or a wrapped range.
 */
#include "base/clib/DateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Runs each case in China Standard Time (a POSIX zone text, no tz database
// needed) and puts the process's zone back afterwards.
class DateTimeTest : public ::testing::Test {
protected:
    // In a POSIX zone text the sign counts westward, so CST-8 lies eight hours east of UTC. The
    // old value is copied into a string because setenv may invalidate the pointer from getenv, and
    // tzset makes the C library take up the change.
    void SetUp() override {
        const char* psz = std::getenv("TZ");
        m_bHadZone = psz != nullptr;
        if (m_bHadZone) m_strZone = psz;
        setenv("TZ", "CST-8", 1);
        tzset();
    }
    // Runs after each case, so it also undoes a zone that a case has set itself.
    void TearDown() override {
        if (m_bHadZone) {
            setenv("TZ", m_strZone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    // Tells a TZ that was unset from one that was set but empty; the text alone would look the
    // same for both.
    bool m_bHadZone = false;
    std::string m_strZone;
};

// A 0 in either place means no time and gives 0. A start later than the end also gives 0 and does
// not wrap to a huge unsigned number.
TEST_F(DateTimeTest, ElapsedMilliseconds) {
    EXPECT_EQ(clibTimeMsElapsed(5000, 0), 0u);
    EXPECT_EQ(clibTimeMsElapsed(0, 5000), 0u);
    EXPECT_EQ(clibTimeMsElapsed(4000, 5000), 0u);
    EXPECT_EQ(clibTimeMsElapsed(5250, 5000), 250u);
    int64_t nNow = clibGetTimeMs();
    EXPECT_GT(nNow, 1600000000000LL);
    EXPECT_EQ(clibProcessMs() % 1000, 0);
}

TEST_F(DateTimeTest, TradingTimeBorders) {
    struct Case {
        int nDate;
        int nClock;
        BOOL bTrading;
    };
    // Clock numbers carry no leading zero, since 085959 would be read as an octal literal. The
    // closing border is 15:06:00, the first second that no longer counts.
    const Case cases[] = {
        {20240604, 150559, TRUE},   // Tuesday, the whole minute 15:05 counts
        {20240604, 150600, FALSE},  //
        {20240604, 85959, FALSE},   //
        {20240604, 90000, TRUE},    //
        {20241003, 100000, FALSE},  // Thursday in the October holidays
        {20241008, 100000, TRUE},   // Tuesday after them
        {20220503, 100000, FALSE},  // Tuesday, May 3
        {20220504, 100000, TRUE},   // Wednesday, May 4
        {20240608, 100000, FALSE},  // Saturday
        {20240609, 100000, FALSE},  // Sunday
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clibIsTradingTimeAt(clibDateTimeToTime(c.nDate, c.nClock)), c.bTrading)
            << c.nDate << " " << c.nClock;
    }
}

// 1900 is no leap year, so February 28 is followed by March 1, while 2000 has a February 29. From
// 20241231, 365 days reach 20251231 and the 366th reaches 20260101.
TEST_F(DateTimeTest, CalendarArithmetic) {
    struct Case {
        int nDate;
        int nDays;
        int nResult;
    };
    const Case cases[] = {
        {20240228, 1, 20240229}, {20230228, 1, 20230301},    {20240101, -1, 20231231},
        {20000228, 1, 20000229}, {19000228, 1, 19000301},    {20241231, 366, 20260101},
        {20240315, 0, 20240315}, {20240301, -366, 20230301},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clibDateAddDays(c.nDate, c.nDays), c.nResult) << c.nDate << "+" << c.nDays;
        // The same table serves the inverse functions: subtracting the negated days gives the same
        // date, and the difference is the first date minus the second.
        EXPECT_EQ(clibDateSubDays(c.nDate, -c.nDays), c.nResult);
        EXPECT_EQ(clibDateDiff(c.nResult, c.nDate), c.nDays);
    }
    EXPECT_EQ(clibDateDiff(20240301, 20240228), 2);
    EXPECT_EQ(clibDateDiff(20240228, 20240301), -2);
    EXPECT_EQ(clibDateDiff(20240301, 20240301), 0);
    EXPECT_EQ(clibDaysInYear(2024), 366);
    EXPECT_EQ(clibDaysInYear(1900), 365);
    EXPECT_EQ(clibDaysInYear(2000), 366);
    EXPECT_EQ(clibDaysInMonth(2023, 2), 28);
    EXPECT_EQ(clibDaysInMonth(2024, 2), 29);
    EXPECT_EQ(clibDaysInMonth(2024, 11), 30);
}

// Sunday is 0 and Saturday 6. Dates before 1600 or after 4000, month 13 and day 0 give -1.
TEST_F(DateTimeTest, Weekdays) {
    struct Case {
        int nDate;
        int nWeekday;
    };
    const Case cases[] = {{20240101, 1}, {16000101, 6}, {20000229, 2},
                          {19700101, 4}, {40001231, 0}, {20240609, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(clibCalcWeekday(c.nDate), c.nWeekday) << c.nDate;
        // The second function is compared only for dates from 1970 to 2037, so the rows of 1600
        // and 4000 test just the first.
        if (c.nDate >= 19700101 && c.nDate < 20380101) {
            EXPECT_EQ(clibDateToWeekday(c.nDate), c.nWeekday) << c.nDate;
        }
    }
    EXPECT_EQ(clibCalcWeekday(15991231), -1);
    EXPECT_EQ(clibCalcWeekday(40010101), -1);
    EXPECT_EQ(clibCalcWeekday(20241301), -1);
    EXPECT_EQ(clibCalcWeekday(20240100), -1);
}

// The start belongs to the range and the end does not. A start above the end wraps around: 2200 to
// 300 holds 2300 and 100, but not 1000 or 300.
TEST_F(DateTimeTest, CircularRange) {
    struct Case {
        DWORD nStart, nEnd, nValue;
        BOOL bIn;
    };
    const Case cases[] = {
        {100, 200, 150, TRUE},   {100, 200, 100, TRUE},    {100, 200, 200, FALSE},
        {100, 200, 50, FALSE},   {100, 200, 250, FALSE},   {2200, 300, 100, TRUE},
        {2200, 300, 2300, TRUE}, {2200, 300, 1000, FALSE}, {2200, 300, 300, FALSE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clibInCircularRange(c.nStart, c.nEnd, c.nValue), c.bIn)
            << c.nStart << "-" << c.nEnd << " " << c.nValue;
    }
}

TEST_F(DateTimeTest, TextForms) {
    char buf[64];
    time_t tm = clibMakeTime(2024, 3, 5, 7, 8, 9);
    EXPECT_STREQ(clibTimeToStr(tm, buf, sizeof(buf)), "2024-03-05 07:08:09");
    EXPECT_STREQ(clibTimeToDateStr(tm, buf, sizeof(buf)), "2024-03-05");
    EXPECT_STREQ(clibTimeToTimeStr(tm, buf, sizeof(buf)), "07:08:09");
    EXPECT_STREQ(clibDateToStr(20240305, buf, sizeof(buf)), "2024-03-05");
    EXPECT_STREQ(clibHmsToStr(70809, buf, sizeof(buf)), "07:08:09");
    EXPECT_STREQ(clibTimeMsToStr(tm * 1000LL + 42, buf, sizeof(buf)), "07:08:09.042");
    EXPECT_STREQ(clibTimeMsToFullStr(tm * 1000LL + 42, buf, sizeof(buf)),
                 "2024-03-05/07:08:09.042");
    // Old text in the buffer shows that time 0 really empties it.
    std::strcpy(buf, "junk");
    EXPECT_STREQ(clibTimeMsToStr(0, buf, sizeof(buf)), "");
    EXPECT_STREQ(clibTimeToHttpDate(784111777, buf, sizeof(buf)), "Sun, 6 Nov 1994 08:49:37 GMT");
    // Size 5 leaves four characters and the zero.
    EXPECT_STREQ(clibTimeToStr(tm, buf, 5), "2024");  // cut, terminated
    EXPECT_EQ(clibTimeToDate(tm), 20240305);

    struct tm t;
    // The same second is 08:49:37 in UTC and 16:49:37 in the zone of the fixture.
    EXPECT_EQ(clibGmTime(&t, 784111777)->tm_hour, 8);
    EXPECT_EQ(clibLocalTime(&t, 784111777)->tm_hour, 16);
}

TEST_F(DateTimeTest, ParsersOfDateAndClockTexts) {
    time_t tm = clibMakeTime(2024, 3, 5, 7, 8, 9);
    EXPECT_EQ(clibStrToTime("2024-03-05 07:08:09"), tm);
    EXPECT_EQ(clibStrToTime(" 2024-3-5  7:8:9 "), 0);  // two blanks make three items
    EXPECT_EQ(clibStrToTime("2024-03-05"), 0);
    EXPECT_EQ(clibStrToTime("2024-03 07:08:09"), 0);
    EXPECT_EQ(clibStrToTime(nullptr), 0);
    EXPECT_EQ(clibDateTimeToTime(20240305, 70809), tm);

    // A missing part counts as 0, so a date without a day ends in 00 and a clock without seconds
    // in 00, while a fourth part makes the whole date 0.
    EXPECT_EQ(clibDateStrToDate("2024-3-5"), 20240305);
    EXPECT_EQ(clibDateStrToDate("2024-03"), 20240300);
    EXPECT_EQ(clibDateStrToDate("1-2-3-4"), 0);
    EXPECT_EQ(clibTimeStrToHms("9:30:05"), 93005);
    EXPECT_EQ(clibTimeStrToHms("15:00"), 150000);
}

TEST_F(DateTimeTest, HttpAndRfcDates) {
    EXPECT_EQ(clibHttpDateToTime("Tue, 15 Jun 2021 10:20:30 GMT"),
              clibMakeTime(2021, 6, 15, 10, 20, 30));
    EXPECT_EQ(clibHttpDateToTime("Tue, 15 Xyz 2021 10:20:30 GMT"),
              clibMakeTime(2021, 1, 15, 10, 20, 30));  // unknown month: January
    EXPECT_EQ(clibHttpDateToTime("Tue,15 DEC 2021 23:59:58 GMT"),
              clibMakeTime(2021, 12, 15, 23, 59, 58));
    // No blank behind the year: the year is 2000 and the clock is read from its
    // text ("20" and "1").
    EXPECT_EQ(clibHttpDateToTime("Tue, 15 Jun 2021"), clibMakeTime(2000, 6, 15, 20, 1, 0));
    // Without a comma nothing is read: year 0, month index -1, day 0.
    EXPECT_EQ(clibHttpDateToTime("15 Jun 2021 10:20:30 GMT"), clibMakeTime(0, 0, 0, 0, 0, 0));

    struct Case {
        const char* psz;
        DWORD nResult;
    };
    const Case cases[] = {
        {"Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
        {"sun,  6 nov 1994 08:49:37 +0000", 784111777},
        {"Sun, 06 Nov 1994 08:49:37", 0},  // the seconds need a blank behind them
        {"Xyz, 06 Nov 1994 08:49:37 GMT", 0},
        {"Sun, 06 Foo 1994 08:49:37 GMT", 0},
        {"Sun 06 Nov 1994 08:49:37 GMT", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clibRfcDateToUtc(c.psz), c.nResult) << (c.psz ? c.psz : "NULL");
    }
    // The result does not depend on the local zone.
    setenv("TZ", "EST5EDT", 1);
    // Needed for the changed TZ to take effect; the unchanged second count then shows that the
    // result is independent of it.
    tzset();
    EXPECT_EQ(clibRfcDateToUtc("Sun, 06 Nov 1994 08:49:37 GMT"), 784111777u);
}

// An unknown month name counts as 13, hence 20201301. In "Mar 15" no blank follows the day, so
// only the month is read and the result is 300.
TEST_F(DateTimeTest, BuildNumbers) {
    int n = -1;
    EXPECT_EQ(clibParseBuildDate("Mar 15 2026", &n), 20260315);
    EXPECT_EQ(n, 20260315);
    EXPECT_EQ(clibParseBuildDate("Mar  5 2026", nullptr), 20260305);
    EXPECT_EQ(clibParseBuildDate("xyz 1 2020", nullptr), 20201301);
    EXPECT_EQ(clibParseBuildDate("Mar", nullptr), 0);
    EXPECT_EQ(clibParseBuildDate("Mar 15", nullptr), 300);
    EXPECT_EQ(clibParseBuildTime("09:30:05", &n), 93005);
    EXPECT_EQ(clibParseBuildTime("9: 30", nullptr), 93000);
    EXPECT_EQ(clibParseBuildTime("0930", nullptr), 0);
    // Year, month, day, hour and minute take two digits each and the seconds are dropped.
    // 2603150930 exceeds the largest signed 32-bit number, so the value has to stay unsigned.
    EXPECT_EQ(clibMakeBuildNumber("Mar 15 2026", "09:30:05"), 2603150930u);
    char buf[16];
    EXPECT_STREQ(clibFormatBuildNumber("Mar 15 2026", "09:30:05", buf, sizeof(buf)), "2603150930");
}

TEST_F(DateTimeTest, Today) {
    clibDate d;
    clibGetTodayYmd(&d);
    int nToday = clibGetToday();
    // Two separate functions must agree on the day once its parts are joined as yyyymmdd.
    EXPECT_EQ(nToday, d.wYear * 10000 + d.bMonth * 100 + d.bDay);
    BYTE hms[3];
    clibGetNowHms(hms);
    // The hour comes first in the three bytes, and an hhmmss number stays below 240000.
    EXPECT_LT(hms[0], 24);
    EXPECT_LT(clibGetNowTime(), 240000);
}

}  // namespace
