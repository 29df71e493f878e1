// FINVALUE and FINONE through formula texts: the reports laid onto the bars
// against a std::map, and the packed report dates the stub logged.
#include "formula/LibFinance.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "LibraryFixture.h"

namespace {

// Builds one report as the host would deliver it, with date and value copied to their byte
// offsets. The filler is not zero, so reading bytes that carry no field would not pass for an
// empty value.
std::vector<uint8_t> Report(int32_t nDate, float fValue) {
    std::vector<uint8_t> record(kFmlFinSeriesBytes, 0xAB);  // bytes 4 ... 7 are not read
    std::memcpy(record.data() + kFmlFinSeriesDate, &nDate, sizeof(nDate));
    std::memcpy(record.data() + kFmlFinSeriesValue, &fValue, sizeof(fValue));
    return record;
}

uint64_t Packed(int nYear, int nMonth, int nDay) {
    // The year takes the low 16 bits, the month the next 8 and the day the 8 above. Casting to
    // unsigned types first wraps negative parts inside their own field, so a month of -3 becomes
    // 253 and does not spill into the others.
    return static_cast<uint16_t>(nYear) |
           (static_cast<uint64_t>(static_cast<uint8_t>(nMonth)) << 16) |
           (static_cast<uint64_t>(static_cast<uint8_t>(nDay)) << 24);
}

class FinanceTest : public CalcFixture {
protected:
    std::vector<float> Values(const std::string& strText) {
        CalcRun run = RunText(strText, m_bars);
        // A failure is recorded but does not stop the helper, which goes on to read the first
        // output line.
        EXPECT_EQ(run.nResult, 0) << strText;
        return run.Values(0);
    }
    std::vector<StubCall> CallsOf(int nKind) const {
        std::vector<StubCall> calls;
        for (const StubCall& call : m_host.calls) {
            // The log's order is kept, so a test can tell a first request from the one that
            // follows it.
            if (call.nKind == nKind) calls.push_back(call);
        }
        return calls;
    }

    StubHost m_host;
    std::vector<tag_BarRecord> m_bars = WalkDays(300, 101);
};

TEST_F(FinanceTest, FinValueTakesTheLatestReportOnOrBeforeEachBar) {
    // Quarterly reports from before the first bar to after the last.
    std::map<int32_t, float> reports;
    for (int nYear = 2000; nYear <= 2003; ++nYear) {
        // Each value spells its own date, 2001-06-30 giving about 2001.063, so a mismatch shows
        // which report was taken.
        for (int nMonthDay : {331, 630, 930, 1231})
            reports[nYear * 10000 + nMonthDay] = static_cast<float>(nYear) + nMonthDay / 10000.0f;
    }
    std::vector<std::vector<uint8_t>>& array = m_host.Security("600000", 1).arrays[kFmlHostFinance];
    for (const auto& entry : reports)
        array.push_back(Report(entry.first, entry.second));
    // Dropping the earlier log leaves the calls of the run below as the only ones counted.
    m_host.calls.clear();
    std::vector<float> values = Values("X:FINVALUE(17);");
    for (size_t i = 0; i < m_bars.size(); ++i) {
        // upper_bound finds the first report after the bar's date, and the entry before it is the
        // latest one on or before that date, a report of the same day included. The assertion
        // keeps std::prev from stepping before the first entry.
        auto it = reports.upper_bound(BarDateOf(m_bars[i]));
        ASSERT_NE(it, reports.begin());
        EXPECT_EQ(values[i], std::prev(it)->second) << i;
    }
    std::vector<StubCall> calls = CallsOf(kFmlHostFinance);
    // The records are fetched in two steps: a request with count -1 and no buffer asks how many
    // there are, and a second asks for exactly that many. Both carry the argument 17 as the extra
    // number.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].nCount, -1);
    EXPECT_FALSE(calls[0].bBuffer);
    EXPECT_EQ(calls[1].nCount, static_cast<int>(reports.size()));
    for (const StubCall& call : calls) {
        EXPECT_EQ(call.nExtra, 17u);
        EXPECT_EQ(call.nHostFlag, 0);
    }

    // Before the first report the bars keep the marker.
    array.erase(array.begin(), array.begin() + 5);  // the first report now 2001-06-30
    values = Values("X:FINVALUE(17);");
    for (size_t i = 0; i < m_bars.size(); ++i) {
        if (BarDateOf(m_bars[i]) < 20010630) {
            EXPECT_TRUE(SameBits(values[i], Invalid())) << i;
        } else {
            EXPECT_TRUE(FmlIsValid(values[i])) << i;
        }
    }
}

TEST_F(FinanceTest, FinValueOfReportsOutOfOrderTakesTheLastOneOnOrBefore) {
    std::vector<std::vector<uint8_t>>& array = m_host.Security("600000", 1).arrays[kFmlHostFinance];
    // The value 2 is expected at no bar: from 2001-03-01 on, the third record is met first, and
    // before that date the June record is too late as well. The 2099 report lies after the bars
    // and is passed over.
    array = {Report(20010101, 1.0f), Report(20010601, 2.0f), Report(20010301, 3.0f),
             Report(20991231, 4.0f)};
    std::vector<float> values = Values("X:FINVALUE(1);");
    for (size_t i = 0; i < m_bars.size(); ++i) {
        int nDate = BarDateOf(m_bars[i]);
        // Searched from the last record back: 2001-03-01 comes before
        // 2001-06-01 on the way.
        float fExpected = nDate >= 20010301 ? 3.0f : 1.0f;
        EXPECT_EQ(values[i], fExpected) << nDate;
    }
}

// Counts from the host are outside input: nothing is written for a number
// without records, a negative or unholdable count or an answer above it.
TEST_F(FinanceTest, FinValueWithoutUsableRecordsIsInvalid) {
    StubSecurity& security = m_host.Security("600000", 1);
    EXPECT_TRUE(AllInvalid(Values("X:FINVALUE(3);")));  // no records
    security.arrays[kFmlHostFinance] = {Report(20000101, 1.0f)};
    for (int32_t nCounted : {-1, -100000, INT32_MAX, 0}) {
        security.counted[kFmlHostFinance] = nCounted;
        EXPECT_TRUE(AllInvalid(Values("X:FINVALUE(3);"))) << nCounted;
    }
    security.counted.clear();
    security.overAnswer.insert(kFmlHostFinance);
    EXPECT_TRUE(AllInvalid(Values("X:FINVALUE(3);")));
    security.overAnswer.clear();
    // With the overrides gone, the single report from 2000 reaches all bars, so the invalid
    // results above came from the counts and not from the record.
    EXPECT_EQ(Values("X:FINVALUE(3);"), Constant(m_bars.size(), 1.0f));
    FmlSetDataCallback(nullptr);
    EXPECT_TRUE(AllInvalid(Values("X:FINVALUE(3);")));
}

TEST_F(FinanceTest, FinOneAsksForThePackedReportDate) {
    // The stub answers 2.5 whatever date is asked for, so the cases below tell apart by the logged
    // request, not by the result.
    Put<float>(m_host.Record("600000", 1, kFmlHostFinanceOne, kFmlFinValueBytes), 0, 2.5f);
    struct Case {
        const char* pszArgs;
        uint64_t nDate;
    };
    // With a month and day given, short years are completed: 20 and 90 become 2020 and 2090, while
    // 91 becomes 1991 and even 1899 becomes 3799. Year 3 with a month-day of 0 stays 3, and -1 is
    // left as it is. The second argument splits by 100, so 331 is month 3, day 31, and -331 gives
    // -3 and -31. Huge arguments stop at INT32_MAX before the split, which leaves 47 as the day.
    const Case cases[] = {
        {"20,331", Packed(2020, 3, 31)},
        {"99,331", Packed(1999, 3, 31)},
        {"0,0", Packed(0, 0, 0)},
        {"3,0", Packed(3, 0, 0)},
        {"2021,1231", Packed(2021, 12, 31)},
        {"90,630", Packed(2090, 6, 30)},
        {"91,630", Packed(1991, 6, 30)},
        {"1899,101", Packed(3799, 1, 1)},
        {"-1,331", Packed(-1, 3, 31)},
        {"20,-331", Packed(20, -3, -31)},
        {"100000000000000,100000000000000", Packed(INT32_MAX, INT32_MAX / 100, INT32_MAX % 100)},
    };
    for (const Case& c : cases) {
        // Without this, calls from earlier cases would add to the single request expected below.
        m_host.calls.clear();
        std::string strText = std::string("X:FINONE(9,") + c.pszArgs + ");";
        EXPECT_EQ(Values(strText), Constant(m_bars.size(), 2.5f)) << strText;
        std::vector<StubCall> calls = CallsOf(kFmlHostFinanceOne);
        ASSERT_EQ(calls.size(), 1u) << strText;
        // One report is asked for, so the start and the end of the range carry the same packed
        // date.
        EXPECT_EQ(calls[0].nStart, c.nDate) << strText;
        EXPECT_EQ(calls[0].nEnd, c.nDate) << strText;
        EXPECT_EQ(calls[0].nExtra, 9u);
        EXPECT_EQ(calls[0].nHostFlag, 0);
        EXPECT_EQ(calls[0].nCount, 1);
    }
    // Only an answer of exactly one record is read.
    StubSecurity& security = m_host.Security("600000", 1);
    for (int32_t nForced : {0, -1, 2}) {
        security.forced[kFmlHostFinanceOne] = nForced;
        EXPECT_TRUE(AllInvalid(Values("X:FINONE(9,20,331);"))) << nForced;
    }
}

}  // namespace
