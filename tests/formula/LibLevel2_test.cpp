// The level-2 functions through formula texts on day, week and month bars,
// against an aggregation of the day records kept in a std::map, with days
// without a record and bars after the last record; and the host's counts
// and answers as outside input.
#include "formula/LibLevel2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "LibraryFixture.h"

// Host counts in these tests ask for more memory than there is: the
// allocation is to fail and be handled, not to end the process.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace {

using Level2 = std::array<float, kFmlLevel2Fields>;

std::vector<uint8_t> Bytes(const Level2& record) {
    std::vector<uint8_t> bytes(kFmlLevel2Bytes);
    std::memcpy(bytes.data(), record.data(), kFmlLevel2Bytes);
    return bytes;
}

// Day records with distinct fields; a few average prices left at 0.
std::map<int32_t, Level2> DayRecords(const std::vector<tag_BarRecord>& days, unsigned nSeed) {
    std::mt19937 rng(nSeed);
    std::uniform_int_distribution<int> value(1, 5000);
    std::map<int32_t, Level2> records;
    for (size_t i = 0; i < days.size(); ++i) {
        Level2 record;
        for (float& f : record)
            f = static_cast<float>(value(rng)) / 4.0f;
        int32_t nDate = BarDateOf(days[i]);
        std::memcpy(record.data(), &nDate, sizeof(nDate));
        if (i % 9 == 4) record[42] = 0.0f;
        if (i % 11 == 6) record[43] = 0.0f;
        records[nDate] = record;
    }
    return records;
}

// The aligned record of every bar: for a bar of a day the record of its
// date, for a longer bar the records after the bar before up to its date
// (the first bar only its own date's), added in date order; a bar without
// any record while later records exist is empty (the marker); once no
// record is left, a bar repeats the bar before with its own date.
std::vector<Level2> Reference(const std::vector<tag_BarRecord>& bars,
                              const std::map<int32_t, Level2>& records, bool bDays) {
    std::vector<Level2> out;
    Level2 empty;
    empty.fill(Invalid());
    for (size_t i = 0; i < bars.size(); ++i) {
        int32_t h = BarDateOf(bars[i]);
        // Records up to the bar before were taken by the bars before.
        auto from = records.upper_bound(i > 0 ? BarDateOf(bars[i - 1]) : INT32_MIN);
        if (bDays || i == 0) from = records.lower_bound(h);
        auto to = records.upper_bound(h);
        Level2 slot;
        if (from != to) {
            slot.fill(0.0f);
            float fLow = bars[i].fLow;
            float fHigh = bars[i].fHigh;
            for (auto it = from; it != to; ++it) {
                const Level2& s = it->second;
                std::memcpy(slot.data(), s.data(), sizeof(int32_t));
                for (int k = 1; k <= 37; ++k)
                    slot[k] += s[k];
                slot[38] += s[38];
                slot[39] += s[39] + slot[44];
                slot[40] += s[40];
                slot[41] += s[41] + slot[45];
                slot[44] = s[44];
                slot[45] = s[45];
                slot[42] = s[42] < 0.00001f ? fLow : s[42];
                slot[43] = s[43] < 0.00001f ? fHigh : s[43];
            }
        } else {
            // Nothing of its own: empty while later records wait, else the
            // records have run out and the bar repeats the one before.
            slot = to != records.end() || i == 0 ? empty : out.back();
            std::memcpy(slot.data(), &h, sizeof(h));
        }
        out.push_back(slot);
    }
    return out;
}

struct Function {
    std::string strText;
    std::vector<int> fields;
};

std::vector<Function> Functions() {
    std::vector<Function> functions = {
        {"TRADENUM", {1}},
        {"TRADEINNUM", {34, 36}},
        {"TRADEOUTNUM", {35, 37}},
        {"LARGETRDINNUM", {34}},
        {"LARGETRDOUTNUM", {35}},
        {"ACTINVOL", {4, 8, 12, 16}},
        {"ACTOUTVOL", {5, 9, 13, 17}},
        {"LARGEINTRDVOL", {2, 6}},
        {"LARGEOUTTRDVOL", {3, 7}},
        {"BIDORDERVOL", {38}},
        {"BIDCANCELVOL", {39}},
        {"OFFERORDERVOL", {40}},
        {"OFFERCANCELVOL", {41}},
        {"AVGBIDPX", {42}},
        {"AVGOFFERPX", {43}},
        {"CUR_BUYORDER", {44}},
        {"CUR_SELLORDER", {45}},
    };
    for (int n = 0; n < 4; ++n) {
        for (int m = 0; m < 4; ++m) {
            std::string strArgs = "(" + std::to_string(n) + "," + std::to_string(m) + ")";
            functions.push_back({"L2_VOL" + strArgs, {2 + 4 * n + m}});
            functions.push_back({"L2_AMO" + strArgs, {18 + 4 * n + m}});
            if (n < 2 && m < 2) functions.push_back({"L2_VOLNUM" + strArgs, {34 + 2 * n + m}});
        }
    }
    return functions;
}

std::vector<float> Sums(const std::vector<Level2>& aligned, const std::vector<int>& fields) {
    std::vector<float> out;
    for (const Level2& record : aligned) {
        float f = record[fields[0]];
        if (!FmlIsValid(f)) {
            out.push_back(Invalid());
            continue;
        }
        for (size_t k = 1; k < fields.size(); ++k)
            f += record[fields[k]];
        out.push_back(f);
    }
    return out;
}

void ExpectSameSeries(const std::vector<float>& actual, const std::vector<float>& expected,
                      const std::string& strWhat) {
    ASSERT_EQ(actual.size(), expected.size()) << strWhat;
    for (size_t i = 0; i < actual.size(); ++i)
        ASSERT_TRUE(SameBits(actual[i], expected[i]))
            << strWhat << " bar " << i << ": " << actual[i] << " vs " << expected[i];
}

class Level2Test : public CalcFixture {
protected:
    void Serve(const std::map<int32_t, Level2>& records) {
        std::vector<std::vector<uint8_t>>& array =
            m_host.Security("600000", 1).arrays[kFmlHostLevel2];
        array.clear();
        for (const auto& entry : records)
            array.push_back(Bytes(entry.second));
    }
    std::vector<float> Values(const std::string& strText, const std::vector<tag_BarRecord>& bars,
                              int nPeriod = kFmlPeriodDay) {
        CalcRun run = RunText(strText, bars, nPeriod);
        EXPECT_EQ(run.nResult, 0) << strText;
        return run.Values(0);
    }
    int Level2Requests() const {
        int n = 0;
        for (const StubCall& call : m_host.calls)
            n += call.nKind == kFmlHostLevel2 ? 1 : 0;
        return n;
    }

    StubHost m_host;
};

TEST_F(Level2Test, DayWeekAndMonthBarsMatchAnAggregationByDate) {
    std::vector<tag_BarRecord> days = WalkDays(400, 91);
    std::map<int32_t, Level2> records = DayRecords(days, 92);
    // Days without a record (one the last day of a week, one a Monday), a
    // record before the first bar, and no records for the last 15 days.
    for (size_t i : {20u, 34u, 35u, 137u, 250u})
        records.erase(BarDateOf(days[i]));
    for (size_t i = 385; i < 400; ++i)
        records.erase(BarDateOf(days[i]));
    days.erase(days.begin(), days.begin() + 3);
    Serve(records);
    for (int nKind : {kFmlPeriodDay, kFmlPeriodWeek, kFmlPeriodMonth}) {
        std::vector<tag_BarRecord> bars = nKind == kFmlPeriodDay ? days : Gather(days, nKind);
        std::vector<Level2> aligned = Reference(bars, records, nKind == kFmlPeriodDay);
        // Eight functions to a formula, one to a line.
        std::vector<Function> functions = Functions();
        for (size_t nFirst = 0; nFirst < functions.size(); nFirst += 8) {
            size_t nEnd = std::min(functions.size(), nFirst + 8);
            std::string strText;
            for (size_t k = nFirst; k < nEnd; ++k)
                strText += "X" + std::to_string(k - nFirst) + ":" + functions[k].strText + ";";
            CalcRun run = RunText(strText, bars, nKind);
            ASSERT_EQ(run.nResult, 0) << strText;
            for (size_t k = nFirst; k < nEnd; ++k) {
                ExpectSameSeries(run.Values(k - nFirst), Sums(aligned, functions[k].fields),
                                 functions[k].strText + " period " + std::to_string(nKind));
            }
        }
    }
}

TEST_F(Level2Test, TheStatedCases) {
    std::vector<tag_BarRecord> days = WalkDays(12, 93);
    std::map<int32_t, Level2> records = DayRecords(days, 94);
    records.erase(BarDateOf(days[5]));
    records.erase(BarDateOf(days[10]));
    records.erase(BarDateOf(days[11]));
    Serve(records);
    std::vector<float> trades = Values("X:TRADENUM;", days);
    EXPECT_TRUE(SameBits(trades[5], Invalid()));            // a day without a record
    EXPECT_EQ(trades[10], records[BarDateOf(days[9])][1]);  // after the last record
    EXPECT_EQ(trades[11], records[BarDateOf(days[9])][1]);
    std::vector<float> active = Values("X:ACTINVOL;", days);
    std::vector<float> summed = Values("X:L2_VOL(0,2)+L2_VOL(1,2)+L2_VOL(2,2)+L2_VOL(3,2);", days);
    for (size_t i = 0; i < days.size(); ++i)
        EXPECT_TRUE(SameBits(active[i], summed[i])) << i;

    // A week sums the records of its days, also when its last day has none.
    std::vector<tag_BarRecord> weekDays = WalkDays(15, 99);
    std::vector<tag_BarRecord> weeks = Gather(weekDays, kFmlPeriodWeek);
    ASSERT_GE(weeks.size(), 3u);
    std::map<int32_t, Level2> weekRecords = DayRecords(weekDays, 100);
    weekRecords.erase(BarDateOf(weeks[1]));
    Serve(weekRecords);
    float fSum = 0.0f;
    for (const auto& entry : weekRecords) {
        if (entry.first > BarDateOf(weeks[0]) && entry.first < BarDateOf(weeks[1]))
            fSum += entry.second[1];
    }
    EXPECT_EQ(Values("X:TRADENUM;", weeks, kFmlPeriodWeek)[1], fSum);
    Serve(records);

    // Sizes and kinds out of range leave the result invalid.
    for (const char* pszText :
         {"X:L2_VOL(4,0);", "X:L2_VOL(0,-1);", "X:L2_AMO(0,4);", "X:L2_VOLNUM(2,0);",
          "X:L2_VOLNUM(0,2);", "X:L2_VOL(100000000000000,0);", "X:L2_VOL(0,-100000000000000);"}) {
        EXPECT_TRUE(AllInvalid(Values(pszText, days))) << pszText;
    }
    EXPECT_TRUE(FmlIsValid(Values("X:L2_VOL(3.9,0.5);", days)[0]));  // truncated
}

TEST_F(Level2Test, RecordsAreAskedOncePerCalculation) {
    std::vector<tag_BarRecord> days = WalkDays(30, 95);
    Serve(DayRecords(days, 96));
    m_host.calls.clear();
    CalcRun run = RunText("A:TRADENUM;B:ACTINVOL;C1:L2_VOL(1,1);D:AVGBIDPX;", days);
    ASSERT_EQ(run.nResult, 0);
    EXPECT_EQ(Level2Requests(), 2);  // the count, then the records
    EXPECT_EQ(m_host.calls[0].nCount, -1);
    EXPECT_EQ(m_host.calls[1].nCount, 30);
    // A new calculation asks again.
    m_host.calls.clear();
    RunText("A:TRADENUM;", days);
    EXPECT_EQ(Level2Requests(), 2);
    // Minute bars have no level-2 data and do not ask.
    m_host.calls.clear();
    EXPECT_TRUE(AllInvalid(Values("X:TRADENUM;", days, kFmlPeriodMin5)));
    EXPECT_EQ(Level2Requests(), 0);
}

// Counts from the host that are negative, beyond what can be held or above
// the request, and an allocation that fails, leave the results invalid and
// the calculation going.
TEST_F(Level2Test, HostCountsAreOutsideInput) {
    std::vector<tag_BarRecord> days = WalkDays(30, 97);
    Serve(DayRecords(days, 98));
    StubSecurity& security = m_host.Security("600000", 1);
    struct Case {
        const char* pszWhat;
        int32_t nCounted;  // the answer to the count; 0: the records' number
        bool bOverAnswer;
    };
    const Case cases[] = {
        {"negative", -5, false},
        {"the most a count carries", INT32_MAX, false},
        {"more than memory", 1000000000, false},
        {"above the request", 0, true},
    };
    for (const Case& c : cases) {
        security.counted.clear();
        security.overAnswer.clear();
        if (c.nCounted != 0) security.counted[kFmlHostLevel2] = c.nCounted;
        if (c.bOverAnswer) security.overAnswer.insert(kFmlHostLevel2);
        CalcRun run = RunText("X:TRADENUM;Y:C;", days);
        EXPECT_EQ(run.nResult, 0) << c.pszWhat;
        EXPECT_TRUE(AllInvalid(run.Values(0))) << c.pszWhat;
        EXPECT_EQ(run.Values(1).back(), float{days.back().fClose}) << c.pszWhat;
    }
    // A host that delivers fewer records than it counted is read as far as
    // it delivered.
    security.counted[kFmlHostLevel2] = 1000;
    security.overAnswer.clear();
    EXPECT_TRUE(FmlIsValid(Values("X:TRADENUM;", days).back()));
}

}  // namespace
