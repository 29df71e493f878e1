#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "base/sys/SysApi.h"

namespace {

// Sets the time zone for one test and restores the previous one.
class ZoneTest : public testing::Test {
protected:
    void SetUp() override {
        const char* psz = std::getenv("TZ");
        m_bHadZone = psz != nullptr;
        if (m_bHadZone) m_oldZone = psz;
    }
    void TearDown() override {
        if (m_bHadZone) {
            setenv("TZ", m_oldZone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    static void UseZone(const char* pszZone) {
        setenv("TZ", pszZone, 1);
        tzset();
    }

private:
    bool m_bHadZone = false;
    std::string m_oldZone;
};

SYSTEMTIME Record(int y, int mo, int d, int h, int mi, int s) {
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(y);
    st.wMonth = static_cast<WORD>(mo);
    st.wDay = static_cast<WORD>(d);
    st.wHour = static_cast<WORD>(h);
    st.wMinute = static_cast<WORD>(mi);
    st.wSecond = static_cast<WORD>(s);
    return st;
}

TEST_F(ZoneTest, LocalTimeMatchesCalendarAndConvertsBack) {
    for (const char* pszZone : {"UTC0", "CST-8", "CET-1CEST,M3.5.0,M10.5.0/3"}) {
        UseZone(pszZone);
        SYSTEMTIME st;
        time_t nBefore, nAfter;
        // Retry when the second turns during the call. time() reads a coarse
        // clock that may lag the precise one by a tick, so the bounds are read
        // from the precise clock, as the call reads it.
        auto Now = [] {
            struct timespec ts;
            clock_gettime(CLOCK_REALTIME, &ts);
            return ts.tv_sec;
        };
        do {
            nBefore = Now();
            GetLocalTime(&st);
            nAfter = Now();
        } while (nBefore != nAfter);
        struct tm tmNow;
        localtime_r(&nBefore, &tmNow);
        EXPECT_EQ(st.wYear, tmNow.tm_year + 1900) << pszZone;
        EXPECT_EQ(st.wMonth, tmNow.tm_mon + 1);
        EXPECT_EQ(st.wDay, tmNow.tm_mday);
        EXPECT_EQ(st.wDayOfWeek, tmNow.tm_wday);
        EXPECT_EQ(st.wHour, tmNow.tm_hour);
        EXPECT_EQ(st.wMinute, tmNow.tm_min);
        EXPECT_EQ(st.wSecond, tmNow.tm_sec);
        EXPECT_LT(st.wMilliseconds, 1000);

        FILETIME ft = 0;
        EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
        EXPECT_EQ(ft, static_cast<FILETIME>(nBefore)) << pszZone;
    }
}

TEST_F(ZoneTest, RecordToFileTime) {
    struct Case {
        const char* pszZone;
        SYSTEMTIME st;
        FILETIME expected;
    };
    const Case cases[] = {
        {"UTC0", Record(2024, 1, 31, 23, 59, 59), 1706745599},  // last day of a month
        {"UTC0", Record(2024, 2, 29, 0, 0, 0), 1709164800},     // leap day
        {"UTC0", Record(2024, 1, 32, 0, 0, 0), 1706745600},     // normalised to 1 February
        {"UTC0", Record(2023, 13, 1, 0, 0, 0), 1704067200},     // normalised to 1 January
        {"CST-8", Record(2024, 1, 1, 8, 0, 0), 1704067200},
        // A zone with summer time: both halves of the year convert to the instant.
        {"CET-1CEST,M3.5.0,M10.5.0/3", Record(2023, 1, 15, 12, 0, 0), 1673780400},
        {"CET-1CEST,M3.5.0,M10.5.0/3", Record(2023, 7, 1, 12, 0, 0), 1688205600},
    };
    for (const auto& c : cases) {
        UseZone(c.pszZone);
        SYSTEMTIME st = c.st;
        st.wDayOfWeek = 6;  // not used
        st.wMilliseconds = 999;
        FILETIME ft = 0;
        EXPECT_TRUE(SystemTimeToFileTime(&st, &ft));
        EXPECT_EQ(ft, c.expected) << c.pszZone << " " << c.st.wYear << "-" << c.st.wMonth << "-"
                                  << c.st.wDay;
    }
}

TEST(FileTime, LocalIsTheSameValue) {
    FILETIME in = 1700000000, out = 0;
    EXPECT_TRUE(FileTimeToLocalFileTime(&in, &out));
    EXPECT_EQ(out, in);
    EXPECT_FALSE(FileTimeToLocalFileTime(nullptr, &out));
    EXPECT_FALSE(SystemTimeToFileTime(nullptr, &out));
}

}  // namespace
