// The chip records over day bars against a small routine written from the
// rules alone (spread, decay, bucket grid), never by calling the source.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formula/FormulaTypes.h"
#include "tests/ui/stock/ChipOracle.h"
#include "ui/stock/QimChipSource.h"

namespace {

using chiporacle::Bar;
using chiporacle::Case;
using chiporacle::Expected;

void ExpectNear(double want, double got, const std::string& what) {
    const double tol = std::max(1e-6 * std::fabs(want), 1e-9);
    EXPECT_NEAR(want, got, tol) << what;
}

// A walk of day bars: narrow and wide ones, one whose whole volume sits in
// one bucket, one at high = low after a wide one, one below the threshold,
// one with no settlement field.
std::vector<Analyse_Unit> Fixture() {
    return {
        Bar(20260101, 10.00f, 10.50f, 10.20f, 800000, 5000),
        Bar(20260102, 10.10f, 10.30f, 10.25f, 600000, 5000),
        Bar(20260103, 10.22f, 10.22f, 10.22f, 300000, 5000),  // one bucket
        Bar(20260104, 9.00f, 11.00f, 10.00f, 2000000, 5000),  // wide: shrinks K
        Bar(20260105, 10.05f, 10.05f, 10.05f, 400000, 5000),  // high = low after it
        Bar(20260106, 0.000001f, 0.000001f, 0, 1000, 5000),   // skipped
        Bar(20260107, 10.00f, 10.40f, 10.30f, 700000, 0),     // no settlement
        Bar(20260108, 10.20f, 10.60f, 10.55f, 900000, 5000),
    };
}

ChipCalcOutput Records(const std::vector<Analyse_Unit>& bars, const Case& c, int32_t xs = 2) {
    ChipCalcInput in;
    in.bars = bars;
    in.nLines = static_cast<int32_t>(bars.size());
    in.xsflag = xs;
    in.zsflag = c.index;
    in.fActiveCapital = c.capital;
    in.nPeriod = c.period;
    in.settings.nchip_cbmethod = c.method;
    in.settings.nchip_maxfenb = c.fenb;
    in.settings.bvolTQ = c.volTQ;
    in.settings.fchip_sjxs = 1.0f;
    ChipCalcOutput out;
    QimChipSource::Compute(in, &out);
    return out;
}

}  // namespace

TEST(QimChipSourceRecords, MatchTheRulesOverTheFixtureBars) {
    const std::vector<Case> cases = {
        {"even 85", 0, 85, false, false, 4, 3000},
        {"triangle 85", 1, 85, false, false, 4, 3000},
        {"even 999", 0, 999, false, false, 4, 3000},
        {"triangle 999", 1, 999, false, false, 4, 3000},
        {"tradable capital", 1, 85, true, false, 4, 3000},
        {"tradable capital missing", 0, 85, true, false, 4, 0},
        {"index", 1, 85, false, true, 4, 0},
        {"week", 1, 85, false, false, 5, 3000},
        {"month", 0, 85, false, false, 6, 3000},
        {"cap 20", 0, 20, false, false, 4, 3000},
        {"cap out of range", 1, 1000, false, false, 4, 3000},
    };
    std::vector<Analyse_Unit> bars = Fixture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChipCalcOutput out = Records(bars, c);
        const auto want = Expected(bars, 2, c, 1.0);
        ASSERT_EQ(bars.size(), out.lines.size());
        for (size_t j = 0; j < bars.size(); ++j) {
            const auto& recs = out.lines[j].zbarr();
            ASSERT_EQ(want[j].size(), recs.size()) << "bar " << j;
            for (size_t r = 0; r < recs.size(); ++r) {
                ExpectNear(want[j][r].price, recs[r].ChipPrice(), "price");
                ExpectNear(want[j][r].vol, recs[r].ChipVolume(), "volume");
            }
        }
        EXPECT_TRUE(out.lines[5].zbarr().empty()) << "the bar below the threshold";
        EXPECT_FLOAT_EQ(11.00f, out.fMaxChip);
        EXPECT_FLOAT_EQ(9.00f, out.fMinChip);
    }
}

TEST(QimChipSourceRecords, BucketGridEdges) {
    const Case even{"", 0, 100, false, false, 4, 3000};
    // 10.00 to 10.50 with 100 buckets: 51 records of Q / 51.
    ChipCalcOutput out = Records({Bar(1, 10.00f, 10.50f, 10.2f, 51000, 0)}, even);
    ASSERT_EQ(51u, out.lines[0].zbarr().size());
    EXPECT_NEAR(1000.0, out.lines[0].zbarr()[0].ChipVolume(), 1e-3);
    EXPECT_NEAR(10.50, out.lines[0].zbarr().back().ChipPrice(), 1e-5);
    // 10.00 to 10.20: 20 buckets, as the float sum truncates.
    out = Records({Bar(1, 10.00f, 10.20f, 10.1f, 20000, 0)}, even);
    EXPECT_EQ(20u, out.lines[0].zbarr().size());
    // Cap 20: K becomes 62.5, buckets 0.016 apart, and stays for the next
    // bar, whose high = low then gives no bucket: its volume stays whole at
    // its low instead of being lost.
    const Case cap{"", 0, 20, false, false, 4, 3000};
    out = Records({Bar(1, 10.00f, 10.50f, 10.2f, 20000, 0), Bar(2, 10.3f, 10.3f, 10.3f, 5000, 0)},
                  cap);
    ASSERT_EQ(20u, out.lines[0].zbarr().size());
    EXPECT_NEAR(10.016, out.lines[0].zbarr()[1].ChipPrice(), 1e-5);
    ASSERT_EQ(1u, out.lines[1].zbarr().size());
    EXPECT_NEAR(10.3, out.lines[1].zbarr()[0].ChipPrice(), 1e-5);
    EXPECT_NEAR(5000, out.lines[1].zbarr()[0].ChipVolume(), 1e-6);
    // Triangle over 3 buckets: (low, 0), (low + 0.01, Q), (low + 0.02, 0);
    // over 2: one record at the high.
    const Case tri{"", 1, 85, false, false, 4, 3000};
    out = Records({Bar(1, 10.00f, 10.02f, 10.0f, 900, 0)}, tri);
    ASSERT_EQ(3u, out.lines[0].zbarr().size());
    EXPECT_EQ(0.0, out.lines[0].zbarr()[0].ChipVolume());
    EXPECT_NEAR(900, out.lines[0].zbarr()[1].ChipVolume(), 1e-6);
    EXPECT_EQ(0.0, out.lines[0].zbarr()[2].ChipVolume());
    out = Records({Bar(1, 10.00f, 10.01f, 10.0f, 900, 0)}, tri);
    ASSERT_EQ(1u, out.lines[0].zbarr().size());
    EXPECT_NEAR(10.01, out.lines[0].zbarr()[0].ChipPrice(), 1e-6);
}

TEST(QimChipSourceRecords, BadBarsGiveNoRecordsAndNoNumbersThatAreNot) {
    const Case even{"", 0, 85, false, false, 4, 3000};
    const float nan = std::nanf("");
    std::vector<Analyse_Unit> bars = {
        Bar(1, 10.0f, 10.1f, 10.0f, 0, 100),      // volume 0
        Bar(2, 10.0f, 10.1f, 10.0f, nan, 100),    // volume NaN
        Bar(3, nan, 10.1f, 10.0f, 1000, 100),     // low NaN
        Bar(4, 10.0f, 10.1f, 10.0f, 5000, nan),   // settlement NaN: decays nothing odd
        Bar(5, 10.2f, 10.0f, 10.1f, 5000, 100)};  // high below low
    ChipCalcOutput out = Records(bars, even);
    for (size_t j = 0; j < 3; ++j)
        EXPECT_TRUE(out.lines[j].zbarr().empty()) << j;
    for (const zb_Unit& line : out.lines)
        for (const zbRecord& r : line.zbarr())
            EXPECT_TRUE(std::isfinite(r.ChipVolume()) && std::isfinite(r.ChipPrice()));
    EXPECT_TRUE(out.lines[4].zbarr().empty());
    // No bars: no lines, bounds untouched.
    out = Records({}, even);
    EXPECT_TRUE(out.lines.empty());
    EXPECT_FALSE(out.bBounds);
}

TEST(QimChipSource, WindowQueueAndBounds) {
    QimChipSource src;
    src.m_DrawNum = 80;
    ChipSettings s;
    s.nmaxchipnum = 120;
    src.SetSettings(s);
    int32_t a, b;
    src.Window(50, 400, &a, &b);
    EXPECT_EQ(331, a);
    EXPECT_EQ(450, b);
    src.Window(50, 10, &a, &b);
    EXPECT_EQ(0, a);
    EXPECT_EQ(60, b);

    // Nothing while chips are off or without a security.
    std::vector<Analyse_Unit> bars;
    for (int32_t i = 0; i < 200; ++i)
        bars.push_back(Bar(20260000 + i, 10.0f + i * 0.01f, 10.2f + i * 0.01f, 10.1f, 1000, 100));
    src.SetBars(bars);
    src.GetChipAnalyseData_queue(10, 100);
    EXPECT_EQ(0, src.GetChipAnalyseData());
    src.EnableCmfb(true);
    EXPECT_EQ(0, src.GetChipAnalyseData()) << "no security code";
    src.currInfo.gpcode = "600000";
    src.GetChipAnalyseData_queue(10, 100);
    EXPECT_EQ(111, src.GetChipAnalyseData());
    src.CalcChip(10, 100);
    EXPECT_EQ(111u, src.m_ChipData.size());
    EXPECT_FALSE(src.m_ChipData.back().zbarr().empty());
    // The same window again computes nothing (the emptied hand-over array
    // would give no lines); ResetFlags makes it work again.
    src.m_ChipData_Analyse.clear();
    src.CalcChip(10, 100);
    EXPECT_EQ(111u, src.m_ChipData.size());
    src.ResetFlags();
    src.CalcChip(10, 100);
    EXPECT_TRUE(src.m_ChipData.empty());

    // The total bounds widen within a period and start afresh after it.
    QimChipSource t;
    auto Max = [&t](float f) {
        ChipCalcOutput o;
        o.bBounds = true;
        o.fMaxChip = f;
        o.fMinChip = f;
        t.TakeCalcResult(std::move(o));
        return t.GetChipMaxPrice();
    };
    EXPECT_EQ(12.0f, Max(12));
    EXPECT_EQ(15.0f, Max(15));
    EXPECT_EQ(15.0f, Max(11));
    t.SetPeriod(5, 1);
    EXPECT_EQ(11.0f, Max(11));
    EXPECT_FALSE(t.IsPanningFlag());
}
