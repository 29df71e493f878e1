#include "ui/intraday/QimZstSessionTime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ScratchDir.h"
#include "tests/support/ScratchHome.h"
#include "ui/config/timecfgInfo.h"
#include "ui/util/QimUtil.h"

using platform::CValue;

namespace {

// Market numbers of the fixture's short names.
constexpr int32_t kShenzhen = 0;
constexpr int32_t kShanghai = 1;
constexpr int32_t kNone = 2;
constexpr int32_t kQZ = 28;
constexpr int32_t kQD = 29;
constexpr int32_t kKH = 31;
constexpr int32_t kCZ = 47;
constexpr int32_t kGH = 71;

// The fixture table loaded by the configuration's own loader from a
// scratch home.
class SessionTimes : public ::testing::Test {
protected:
    void SetUp() override {
        m_home.Set("TZ", "UTC");
        QimUtil::CreatePath(QimUtil::GetHomePath() + "syscfg");
        const std::string bytes = ScratchDir::Read(std::string(QIM_SOURCE_ROOT) +
                                                   "/tests/ui/intraday/fixtures/timecfg.ini");
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(ScratchDir::Write(timecfgInfo::TimeCfgPath(), bytes));
        m_pTable = std::make_shared<timecfgInfo>();
        m_pTable->loadTimeCfgFromFile();
        ASSERT_NE(m_pTable->timecfgs(), nullptr);
        m_times.SetTable(m_pTable);
    }

    std::string Boundaries(int32_t nMarket, const std::string& code, int16_t* pCount) {
        CValue array = CValue::Text("stale");
        *pCount = m_times.getValidTimeWithMarketID(static_cast<uint8_t>(nMarket), array, code);
        std::string text;
        for (size_t i = 0; i < array.Count(); ++i)
            text += (i ? " " : "") + array.At(i).AsText();
        return text;
    }

    ScratchHome m_home;
    std::shared_ptr<timecfgInfo> m_pTable;
    QimZstSessionTime m_times;
};

TEST_F(SessionTimes, BoundariesAndDayLengthByMarketAndCode) {
    struct Case {
        int32_t nMarket;
        const char* code;
        int16_t nSessions;
        const char* boundaries;
        int16_t nDayMinutes;
    };
    const Case cases[] = {
        {kShanghai, "600000", 2, "570 690 780 900 900 900 900 900", 240},
        {kShenzhen, "000001", 2, "570 690 780 900 900 900 900 900", 240},
        // Market 2 has a fixed day length but looks its sessions up under
        // 'NONE', which the table lacks.
        {kNone, "430001", 0, "", 240},
        // The longest matching pattern prefix wins over "????".
        {kQZ, "IF2612", 2, "570 690 780 900 900 900 900 900", 240},
        {kQZ, "IC2612", 2, "555 690 780 915 915 915 915 915", 270},
        {kQZ, "RB2612", 4, "1260 1380 540 615 630 690 810 900 900 900", 345},
        {kQD, "M2612", 3, "540 690 810 900 1260 1380 1380 1380", 360},
        // Two records match "AB12", with scores 2 and 1: the better one.
        {kCZ, "AB12", 2, "540 615", 75},
        {kCZ, "AX12", 2, "540 690 810 900 900 900 900 900", 240},
        // No record of the market: none.
        {60, "X", 0, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nMarket) + " " + c.code);
        int16_t nCount = -1;
        EXPECT_EQ(Boundaries(c.nMarket, c.code, &nCount), c.boundaries);
        EXPECT_EQ(nCount, c.nSessions);
        EXPECT_EQ(m_times.getTimeDistanceWithMarketID(static_cast<uint8_t>(c.nMarket), c.code),
                  c.nDayMinutes);
    }
}

TEST_F(SessionTimes, EqualScoresTakeTheEarlierRecordAndMarket71TakesMarket31) {
    // Both KH and GH records score 0 for any code: for market 71 the GH
    // record comes first in the table and wins the tie; once the KH record
    // is filed as market 31 and moved first, it takes part and wins.
    int16_t nCount = 0;
    EXPECT_EQ(Boundaries(kGH, "00700", &nCount), "570 720 780 960 960 960 960 960");
    auto& list = *m_pTable->timecfgs();
    std::shared_ptr<Timecfgmx> pKh;
    for (auto& pRecord : list)
        if (pRecord->strjc() == std::string("'KH'")) pKh = pRecord;
    ASSERT_NE(pKh, nullptr);
    pKh->setTheSetcode(31);
    EXPECT_EQ(Boundaries(kGH, "00700", &nCount), "570 720 780 960 960 960 960 960");
    std::erase(list, pKh);
    list.insert(list.begin(), pKh);
    EXPECT_EQ(Boundaries(kGH, "00700", &nCount), "570 720 780 970 970 970 970 970");
    EXPECT_EQ(m_times.getTimeDistanceWithMarketID(kGH, "00700"), 340);
    // Market 31 itself finds only its own short name.
    EXPECT_EQ(Boundaries(kKH, "00700", &nCount), "570 720 780 970 970 970 970 970");
}

TEST_F(SessionTimes, MinuteSlotOfAClockTime) {
    struct Case {
        int32_t nMarket;
        const char* code;
        int32_t nHour, nMinute;
        int32_t nSlot;
    };
    const Case cases[] = {
        {kShanghai, "600000", 9, 0, 1},
        {kShanghai, "600000", 9, 30, 1},
        {kShanghai, "600000", 9, 31, 2},
        {kShanghai, "600000", 11, 29, 120},
        {kShanghai, "600000", 11, 30, 120},
        {kShanghai, "600000", 12, 0, 120},
        {kShanghai, "600000", 13, 0, 121},
        {kShanghai, "600000", 14, 59, 240},
        {kShanghai, "600000", 15, 0, 240},
        {kShanghai, "600000", 23, 59, 240},
        {kShenzhen, "000001", 10, 0, 31},
        // The night session first: 21:00–23:00, then 09:00–10:15,
        // 10:30–11:30, 13:30–15:00 (ten entries: the fourth close repeats).
        {kQZ, "RB2612", 21, 0, 1},
        {kQZ, "RB2612", 21, 1, 2},
        {kQZ, "RB2612", 22, 59, 120},
        // A day-time clock before the night session's open counts as the
        // first slot, as the table reads it.
        {kQZ, "RB2612", 9, 5, 1},
        // After the tenth entry: the four sessions' total.
        {kQZ, "RB2612", 23, 30, 345},
        // Three sessions, eight entries: the total after the last close.
        {kQD, "M2612", 13, 30, 151},
        {kQD, "M2612", 21, 0, 241},
        {kQD, "M2612", 23, 10, 360},
        // Two entries only: nothing after the close.
        {kCZ, "AB12", 9, 0, 1},
        {kCZ, "AB12", 10, 14, 75},
        {kCZ, "AB12", 10, 15, 0},
        {kCZ, "AB12", 12, 0, 0},
        // No table record: 0.
        {kNone, "430001", 10, 0, 0},
        {60, "X", 10, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nMarket) + " " + std::to_string(c.nHour) + ":" +
                     std::to_string(c.nMinute));
        EXPECT_EQ(m_times.getQimMinute(c.nHour, c.nMinute, c.nMarket, c.code), c.nSlot);
    }
}

TEST_F(SessionTimes, EndOfTheNthBar) {
    struct Case {
        int32_t nMarket;
        const char* code;
        int32_t nBar, nLength;
        int32_t nEnd;
    };
    const Case cases[] = {
        {kShanghai, "600000", 0, 1, 571},
        {kShanghai, "600000", 0, 5, 575},
        {kShanghai, "600000", 22, 5, 685},
        // The raw end 690 is not before the close: the break is added.
        {kShanghai, "600000", 23, 5, 780},
        {kShanghai, "600000", 24, 5, 785},
        {kShanghai, "600000", 47, 5, 900},
        {kShanghai, "600000", 60, 5, 900},
        {kShanghai, "600000", 3, 15, 630},
        {kShanghai, "600000", 3, 30, 780},
        {kShanghai, "600000", 7, 30, 900},
        {kShenzhen, "000001", 119, 1, 690 + 90},
        // Three sessions of QD: 09:00–11:30, 13:30–15:00, 21:00–23:00.
        {kQD, "M2612", 9, 15, 690 + 120},
        {kQD, "M2612", 15, 15, 1260},
        {kQD, "M2612", 30, 15, 1380},
        // Two entries: no break to skip, no clamp.
        {kCZ, "AB12", 10, 30, 540 + 330},
        {60, "X", 3, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nMarket) + " bar " + std::to_string(c.nBar) + " of " +
                     std::to_string(c.nLength));
        EXPECT_EQ(m_times.getMinuteFromFZ(c.nBar, c.nLength, c.nMarket, c.code), c.nEnd);
    }
}

TEST(SessionTimesWithoutTable, EveryAnswerIsEmpty) {
    QimZstSessionTime times;
    CValue array;
    EXPECT_EQ(times.getValidTimeWithMarketID(40, array, "X"), 0);
    EXPECT_EQ(array.Count(), 0u);
    EXPECT_EQ(times.getTimeDistanceWithMarketID(40, "X"), 0);
    EXPECT_EQ(times.getQimMinute(10, 0, 40, "X"), 0);
    EXPECT_EQ(times.getMinuteFromFZ(1, 5, 40, "X"), 0);
    // The fixed day needs no table.
    EXPECT_EQ(times.getQimMinute(13, 0, kShanghai, "600000"), 121);
}

}  // namespace
