// The undetermined-period prices through formula texts, against a
// reference that cuts the closes into swings by their turns.
#include "formula/LibSwings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LibraryFixture.h"

namespace {

// The five series run parallel to the bars, with one value per bar.
struct SwingValues {
    std::vector<float> high, open, low, close, volume;
};

// Swings by index ranges: a new swing starts at a bar whose close turns
// against the direction of the moves before it (moves within 1e-5 are
// flat and change nothing).
SwingValues Reference(const std::vector<tag_BarRecord>& bars) {
    // Holds the index of each swing's first bar. The number of bars is appended later as an end
    // mark, so swing s covers starts[s] up to but not including starts[s + 1]. The bars must not
    // be empty, as the first one is read unconditionally.
    std::vector<size_t> starts = {0};
    // Stays 0 until the first real move, so flat bars at the beginning join the first swing
    // whichever way it goes.
    int nDirection = 0;
    for (size_t i = 1; i < bars.size(); ++i) {
        float c = bars[i].fClose, p = bars[i - 1].fClose;
        int nMove = c - 0.00001f >= p ? 1 : (p >= c + 0.00001f ? -1 : 0);
        // The move is compared with the direction before that is updated, and the turning bar
        // itself opens the new swing. Closes 10, 11, 12, 11, 11, 12 turn at bars 3 and 5, so
        // starts becomes 0, 3, 5 and, with the end mark, 6.
        if (nMove != 0 && nDirection != 0 && nMove != nDirection) starts.push_back(i);
        if (nMove != 0) nDirection = nMove;
    }
    starts.push_back(bars.size());
    SwingValues out;
    for (size_t s = 0; s + 1 < starts.size(); ++s) {
        size_t a = starts[s], b = starts[s + 1];
        float fHigh = bars[a].fHigh;
        float fLow = bars[a].fLow;
        // The volume is summed in float from the first bar on, because the results are later
        // compared for exact equality.
        float fVolume = bars[a].fVolume;
        for (size_t k = a + 1; k < b; ++k) {
            fHigh = std::max(fHigh, float{bars[k].fHigh});
            fLow = std::min(fLow, float{bars[k].fLow});
            fVolume += bars[k].fVolume;
        }
        // Every bar of a swing gets the values of the whole swing, so early bars already show
        // highs and closes of later ones. A bar's value can therefore change as long as its swing
        // is growing.
        for (size_t k = a; k < b; ++k) {
            out.high.push_back(fHigh);
            out.open.push_back(float{bars[a].fOpen});
            out.low.push_back(fLow);
            out.close.push_back(float{bars[b - 1].fClose});
            out.volume.push_back(fVolume);
        }
    }
    return out;
}

class SwingsTest : public CalcFixture {
protected:
    // The expectation comes from the bars passed in, while the formula runs on m_bars. A prefix
    // turns the name into a quoted reference such as "SZ000001$DHIGH".
    void ExpectSwings(const std::vector<tag_BarRecord>& bars, const std::string& strPrefix = "") {
        SwingValues expected = Reference(bars);
        struct Line {
            const char* pszName;
            const std::vector<float>* pValues;
        };
        const Line lines[] = {{"DHIGH", &expected.high},
                              {"DOPEN", &expected.open},
                              {"DLOW", &expected.low},
                              {"DCLOSE", &expected.close},
                              {"DVOL", &expected.volume}};
        for (const Line& line : lines) {
            std::string strName =
                strPrefix.empty() ? line.pszName : "\"" + strPrefix + "$" + line.pszName + "\"";
            CalcRun run = RunText("X:" + strName + ";", m_bars);
            ASSERT_EQ(run.nResult, 0) << strName;
            EXPECT_EQ(run.Values(0), *line.pValues) << strName;
        }
    }

    StubHost m_host;
    std::vector<tag_BarRecord> m_bars;
};

TEST_F(SwingsTest, TheStatedCase) {
    m_bars = DayBars({10, 11, 12, 11, 11, 12});
    for (size_t i = 0; i < m_bars.size(); ++i) {
        // The highs become 10, 11.1, 12.2, 11.3, 11.4 and 12.5, so each swing's highest bar is its
        // last.
        m_bars[i].fHigh = m_bars[i].fClose + static_cast<float>(i) / 10;
        m_bars[i].fVolume = static_cast<float>(100 * (i + 1));
    }
    // The swings are bars 0 to 2, 3 to 4, and 5. Their volumes are 100+200+300 = 600, 400+500 =
    // 900, and 600. The flat bar 4 stays in the falling swing.
    CalcRun run = RunText("A:DHIGH;B:DVOL;C1:DCLOSE;D:DOPEN;", m_bars);
    ASSERT_EQ(run.nResult, 0);
    EXPECT_EQ(run.Values(0), (std::vector<float>{12.2f, 12.2f, 12.2f, 11.4f, 11.4f, 12.5f}));
    EXPECT_EQ(run.Values(1), (std::vector<float>{600, 600, 600, 900, 900, 600}));
    EXPECT_EQ(run.Values(2), (std::vector<float>{12, 12, 12, 11, 11, 12}));
    EXPECT_EQ(run.Values(3), (std::vector<float>{10, 10, 10, 11, 11, 12}));
}

TEST_F(SwingsTest, MatchAReferenceOverRandomWalks) {
    for (unsigned nSeed : {1u, 2u, 3u}) {
        // Copying the previous close makes a bar's move exactly 0, so the direction must carry
        // over it.
        m_bars = WalkDays(5000, nSeed);
        // Flat stretches, so that flat bars join in both directions.
        for (size_t i = 100; i < 5000; i += 37)
            m_bars[i].fClose = m_bars[i - 1].fClose;
        ExpectSwings(m_bars);
    }
}

// A switched security's bars, aligned onto the chart's, are cut instead.
TEST_F(SwingsTest, ASwitchedSecurityIsCutOnItsOwnBars) {
    m_bars = WalkDays(300, 8);
    std::vector<tag_BarRecord> other = WalkDays(300, 9);
    m_host.Security("000001", 0).bars[kFmlPeriodDay] = other;
    // The reference cuts the other security's bars, not the chart's. Both walks have 300 bars, so
    // the values can be compared bar for bar.
    SwingValues expected = Reference(other);
    CalcRun run = RunText("X:\"SZ000001$DHIGH\";Y:\"SZ000001$DVOL\";", m_bars);
    ASSERT_EQ(run.nResult, 0);
    EXPECT_EQ(run.Values(0), expected.high);
    EXPECT_EQ(run.Values(1), expected.volume);
    // No bars of the switched security fail the calculation.
    m_host.Security("000001", 0).bars.clear();
    // An empty switched security makes the whole run return -1 instead of giving an invalid
    // series.
    EXPECT_EQ(RunText("X:\"SZ000001$DHIGH\";", m_bars).nResult, -1);
}

}  // namespace
