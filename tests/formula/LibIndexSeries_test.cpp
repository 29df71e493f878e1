// The index series through formula texts: against a reference that matches
// bars by date (or week) in a std::map, with suspension days on both sides
// and the gap rule, and the choice of the other security.
#include "formula/LibIndexSeries.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "LibraryFixture.h"

namespace {

struct Field {
    const char* pszName;
    bool bFillsGaps;
    std::function<float(const tag_BarRecord&)> value;
};

uint16_t Count(const tag_BarRecord& bar, int nWhich) {
    uint16_t n;
    std::memcpy(&n, bar.abExtra + 2 * nWhich, sizeof(n));
    return n;
}

const std::vector<Field>& Fields() {
    static const std::vector<Field> s_fields = {
        {"O", true, [](const tag_BarRecord& b) { return b.fOpen; }},
        {"H", true, [](const tag_BarRecord& b) { return b.fHigh; }},
        {"L", true, [](const tag_BarRecord& b) { return b.fLow; }},
        {"C", true, [](const tag_BarRecord& b) { return b.fClose; }},
        {"V", true, [](const tag_BarRecord& b) { return b.fVolume; }},
        {"A", true, [](const tag_BarRecord& b) { return b.fAmount; }},
        {"ADV", false, [](const tag_BarRecord& b) { return static_cast<float>(Count(b, 0)); }},
        {"DEC", false, [](const tag_BarRecord& b) { return static_cast<float>(Count(b, 1)); }},
    };
    return s_fields;
}

// The key under which a bar of the period finds its record.
int64_t PeriodKey(const tag_BarRecord& bar, int nKind) {
    return nKind == kFmlPeriodWeek ? FmlDayNumber(bar) / 7 : BarDateOf(bar);
}

// Each bar takes the field of the other security's record of its date (or
// week); 0 without one; a price, volume or amount below 1e-5 after the
// first bar repeats the bar before.
std::vector<double> Reference(const std::vector<tag_BarRecord>& bars,
                              const std::vector<tag_BarRecord>& other, const Field& field,
                              int nKind) {
    std::map<int64_t, tag_BarRecord> byKey;
    for (const tag_BarRecord& record : other)
        byKey.emplace(PeriodKey(record, nKind), record);
    std::vector<double> out;
    for (size_t j = 0; j < bars.size(); ++j) {
        auto it = byKey.find(PeriodKey(bars[j], nKind));
        double f = 0;
        if (it != byKey.end()) {
            f = field.value(it->second);
            if (field.bFillsGaps && j > 0 && f < 1e-5) f = out.back();
        }
        out.push_back(f);
    }
    return out;
}

// Issue counts in the last field of index bars.
void SetCounts(std::vector<tag_BarRecord>& bars) {
    for (size_t i = 0; i < bars.size(); ++i) {
        uint16_t anCounts[2] = {static_cast<uint16_t>(300 + i % 97),
                                static_cast<uint16_t>(i % 311)};
        std::memcpy(bars[i].abExtra, anCounts, sizeof(anCounts));
    }
}

// A security and the market index it reads.
struct IndexCase {
    const char* pszCode;
    int nMarket;
    const char* pszIndex;
    int nIndexMarket;
};

class IndexSeriesTest : public CalcFixture {
protected:
    std::vector<float> Values(const std::string& strText, const std::vector<tag_BarRecord>& bars,
                              int nPeriod = kFmlPeriodDay, const char* pszCode = "600000",
                              int nMarket = 1) {
        CalcRun run = RunText(strText, bars, nPeriod, pszCode, nMarket);
        EXPECT_EQ(run.nResult, 0) << strText;
        return run.Values(0);
    }

    StubHost m_host;
};

TEST_F(IndexSeriesTest, MatchAReferenceByDateWithSuspensionsAndGaps) {
    std::vector<tag_BarRecord> days = WalkDays(400, 31);
    std::vector<tag_BarRecord> index = WalkDays(400, 32, 3000.0f);
    SetCounts(index);
    // The security is suspended on day 50; the index lacks day 120; the
    // index's close, open and volume are 0 on day 200, its counts on day 201.
    days.erase(days.begin() + 50);
    index.erase(index.begin() + 120);
    index[199].fClose = index[199].fOpen = index[199].fVolume = 0.0f;
    std::memset(index[200].abExtra, 0, sizeof(index[200].abExtra));
    // The index reaches further back than the security.
    days.erase(days.begin(), days.begin() + 30);

    for (int nKind : {kFmlPeriodDay, kFmlPeriodWeek}) {
        std::vector<tag_BarRecord> bars = nKind == kFmlPeriodDay ? days : Gather(days, nKind);
        std::vector<tag_BarRecord> other = nKind == kFmlPeriodDay ? index : Gather(index, nKind);
        m_host.Security("999999", 1).bars[nKind] = other;
        for (const Field& field : Fields()) {
            std::string strText = std::string("X:INDEX") + field.pszName + ";";
            SCOPED_TRACE(strText + " period " + std::to_string(nKind));
            ExpectSeriesNear(Values(strText, bars, nKind), Reference(bars, other, field, nKind),
                             0.0);
        }
    }
    // The request: count x 10 records of the chart's period.
    const StubCall& call = m_host.calls.back();
    EXPECT_EQ(call.strCode, "999999");
    EXPECT_EQ(call.nKind, kFmlPeriodWeek);
    EXPECT_EQ(call.nCount, static_cast<int>(Gather(days, kFmlPeriodWeek).size()) * 10);
}

// Each security's closes against its own market index, every index served
// with bars of its own and suspensions on both sides.
TEST_F(IndexSeriesTest, EachSecurityReadsItsOwnMarketIndex) {
    const IndexCase cases[] = {
        {"300750", 0, "399006", 0}, {"002001", 0, "399005", 0}, {"000001", 0, "399001", 0},
        {"600000", 1, "999999", 1}, {"00700", 31, "HSI", 27},
    };
    std::vector<tag_BarRecord> days = WalkDays(200, 33);
    days.erase(days.begin() + 70);
    unsigned nSeed = 34;
    std::vector<std::vector<tag_BarRecord>> indexes;
    for (const IndexCase& c : cases) {
        std::vector<tag_BarRecord> index = WalkDays(200, nSeed++, 2000.0f);
        index.erase(index.begin() + 90 + 5 * indexes.size());
        m_host.Security(c.pszIndex, c.nIndexMarket).bars[kFmlPeriodDay] = index;
        indexes.push_back(index);
    }
    for (size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].pszCode);
        ExpectSeriesNear(
            Values("X:INDEXC;", days, kFmlPeriodDay, cases[k].pszCode, cases[k].nMarket),
            Reference(days, indexes[k], Fields()[3], kFmlPeriodDay), 0.0);
    }
}

TEST_F(IndexSeriesTest, IndustryAndUnderlyingComeFromTheExtendedInformation) {
    std::vector<tag_BarRecord> bars = WalkDays(60, 41);
    std::vector<tag_BarRecord> industry = WalkDays(60, 42, 1500.0f);
    std::vector<tag_BarRecord> underlying = WalkDays(60, 43, 3.0f);
    SetCounts(industry);
    std::vector<uint8_t>& ext = RecordOf(m_host, "600000", 1, kFmlHostExtInfo, kFmlExtInfoBytes);
    Put<int32_t>(ext, kFmlExtIndustryNumber, 7);
    Put<int16_t>(ext, kFmlExtUnderlyingMarket, 8);
    PutText(ext, kFmlExtUnderlyingCode, "510050");
    m_host.Security("880007", 1).bars[kFmlPeriodDay] = industry;
    m_host.Security("510050", 8).bars[kFmlPeriodDay] = underlying;
    for (const Field& field : Fields()) {
        std::string strText = std::string("X:HY_INDEX") + field.pszName + ";";
        SCOPED_TRACE(strText);
        ExpectSeriesNear(Values(strText, bars), Reference(bars, industry, field, kFmlPeriodDay),
                         0.0);
    }
    ExpectSeriesNear(Values("X:UNDERLYC;", bars),
                     Reference(bars, underlying, Fields()[3], kFmlPeriodDay), 0.0);

    // An unterminated underlying code is read within its field.
    std::fill(ext.begin() + kFmlExtUnderlyingCode, ext.end(), '5');
    m_host.calls.clear();
    EXPECT_TRUE(AllInvalid(Values("X:UNDERLYC;", bars)));
    EXPECT_EQ(m_host.calls.back().strCode, std::string(kFmlExtUnderlyingCodeChars, '5'));

    // Without an industry number the host is asked for "880000".
    Put<int32_t>(ext, kFmlExtIndustryNumber, 0);
    EXPECT_TRUE(AllInvalid(Values("X:HY_INDEXC;", bars)));
    EXPECT_EQ(m_host.calls.back().strCode, "880000");
    Put<int32_t>(ext, kFmlExtIndustryNumber, -12);
    Values("X:HY_INDEXC;", bars);
    EXPECT_EQ(m_host.calls.back().strCode, "880-12");
    Put<int32_t>(ext, kFmlExtIndustryNumber, INT32_MIN);
    Values("X:HY_INDEXC;", bars);
    EXPECT_EQ(m_host.calls.back().strCode, "880-2147483648");
}

TEST_F(IndexSeriesTest, AskTheMarketIndexOfTheSecurity) {
    const IndexCase cases[] = {
        {"300750", 0, "399006", 0}, {"002001", 0, "399005", 0}, {"000001", 0, "399001", 0},
        {"600000", 1, "999999", 1}, {"00700", 31, "HSI", 27},   {"399006", 1, "399006", 1},
        {"399005", 0, "399005", 0}, {"390001", 0, "399001", 0}, {"IF2401", 47, "999999", 47},
    };
    std::vector<tag_BarRecord> bars = WalkDays(20, 51);
    for (const IndexCase& c : cases) {
        m_host.calls.clear();
        Values("X:INDEXC;", bars, kFmlPeriodDay, c.pszCode, c.nMarket);
        bool bAsked = false;
        for (const StubCall& call : m_host.calls) {
            if (call.nKind != kFmlPeriodDay) continue;
            EXPECT_EQ(call.strCode, c.pszIndex) << c.pszCode;
            EXPECT_EQ(call.nMarket, c.nIndexMarket) << c.pszCode;
            bAsked = true;
        }
        EXPECT_TRUE(bAsked) << c.pszCode;
    }
}

TEST_F(IndexSeriesTest, NoRecordsLeaveTheResultInvalid) {
    std::vector<tag_BarRecord> bars = WalkDays(30, 61);
    StubSecurity& index = m_host.Security("999999", 1);
    EXPECT_TRUE(AllInvalid(Values("X:INDEXC;", bars)));
    index.bars[kFmlPeriodDay] = WalkDays(30, 62, 3000.0f);
    index.overAnswer.insert(kFmlPeriodDay);
    EXPECT_TRUE(AllInvalid(Values("X:INDEXC;", bars)));
    // Records of other dates give 0, not the marker.
    index.overAnswer.clear();
    for (tag_BarRecord& bar : index.bars[kFmlPeriodDay])
        bar.nYear = static_cast<uint16_t>(bar.nYear + 5);
    EXPECT_EQ(Values("X:INDEXC;", bars), Constant(30, 0.0f));
    FmlSetDataCallback(nullptr);
    EXPECT_TRUE(AllInvalid(Values("X:INDEXC;", bars)));
}

// Records out of date order are still searched from the position on.
TEST_F(IndexSeriesTest, UnsortedRecordsAreSearchedToTheirEnd) {
    std::vector<tag_BarRecord> bars = WalkDays(10, 71);
    std::vector<tag_BarRecord> index(bars.rbegin(), bars.rend());
    for (size_t i = 0; i < index.size(); ++i)
        index[i].fClose = static_cast<float>(100 + i);
    m_host.Security("999999", 1).bars[kFmlPeriodDay] = index;
    // Bar 0 matches the last record; no later record remains for the others.
    std::vector<float> values = Values("X:INDEXC;", bars);
    EXPECT_EQ(values[0], 109.0f);
    for (size_t j = 1; j < values.size(); ++j)
        EXPECT_EQ(values[j], 0.0f) << j;
}

}  // namespace
