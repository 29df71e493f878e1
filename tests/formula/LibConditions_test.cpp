/*
 * Evaluates formula texts with the window conditions and compares the series they yield bar by
 * bar, in two ways. Short hand-written closes pin the edges: the first bars, empty windows, the
 * comparison margin, NaN and windows that reach ahead. Long random walks then compare the same
 * functions, except RANGE, with plain loops that rebuild each window from its definition. In both,
 * kInv marks a bar without a result, so where a series starts is tested as well as its values.
 */
#include "formula/LibConditions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "LibFixture.h"

namespace {

class ConditionsTest : public LibFixture {};

// The closes feed C one per bar, and expected holds one result for each of those bars.
struct ConditionCase {
    const char* pszExpression;
    std::vector<float> closes;
    std::vector<float> expected;
};

TEST_F(ConditionsTest, HandSeries) {
    // UPNDAY(C,3) gives 0 at bar 2, where three closes hold just two rises, and 1 at bar 3 after
    // 10, 11, 12, 13. NDAY compares bars, not steps, so NDAY(C,2,2) can be 1 from bar 1.
    // LAST(C,3,1) at bar 3 looks at bars 0 to 2 and meets the zero; with a first argument of 0 the
    // window reaches back to the first valid bar.
    const ConditionCase cases[] = {
        {"UPNDAY(C,3)", {10, 11, 12, 13, 13, 14}, {kInv, kInv, 0, 1, 0, 0}},
        {"DOWNNDAY(C,2)", {5, 4, 3, 3, 2, 1}, {kInv, 0, 1, 0, 0, 1}},
        {"UPNDAY(C,0)", {1, 2, 3}, {kInv, kInv, kInv}},
        {"UPNDAY(C,4)", {kInv, 1, 2, 3}, {kInv, kInv, kInv, kInv}},  // fewer than M bars
        {"UPNDAY(C,3)", {kInv, 1, 2, 3}, {kInv, kInv, kInv, 0}},     // exactly M: only 0
        {"UPNDAY(C,1)", {1, 1.000005f, 1.00002f}, {0, 0, 1}},        // a rise below the margin
        {"NDAY(C,2,2)", {3, 3, 1, 3, 3, 3}, {kInv, 1, 0, 0, 1, 1}},
        {"NDAY(C,2.000005,1)", {2, 3}, {0, 1}},
        {"EXIST(C,1)", {kInv, 0, 2, kInv, kNaN, 0.000005f}, {kInv, 0, 1, 1, 0, 0}},
        {"EXIST(C,3)", {1, 0, 0, 0, 1}, {1, 1, 1, 0, 1}},
        {"EXIST(C,0)", {1, 1}, {0, 0}},
        {"EVERY(C,2)", {1, 1, 1, 0, 1, 1}, {kInv, 0, 1, 0, 0, 1}},
        {"EVERY(C,1)", {kInv, 5, kNaN, kInv, 0}, {kInv, kInv, 1, 1, 0}},  // NaN counts
        {"LAST(C,0,0)", {kInv, 1, 1, 0, 1}, {kInv, 1, 1, 0, 0}},
        {"LAST(C,3,1)", {1, 1, 0, 1, 1, 1}, {1, 1, 1, 0, 0, 0}},
        {"LAST(C,10,5)", {1, 0, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 1, 1, 0}},
        {"RANGE(C,5,10)", {5, 5.1f, 10, 9.99998f, kInv}, {0, 1, 0, 1, 0}},
        {"RANGE(5,DRAWNULL,10)", {1, 2}, {1, 1}},  // the marker as the low number it is
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.pszExpression);
        EXPECT_TRUE(SameSeries(Eval(c.pszExpression, c.closes), c.expected));
    }
}

TEST_F(ConditionsTest, LastWithANegativeEndReadsNothingPastTheNewestBar) {
    // B = -1: the window of the newest bar would end after it. That bar
    // stays invalid; the others look one bar ahead inside the series.
    EXPECT_TRUE(SameSeries(Eval("LAST(C,2,-1)", {1, 1, 0, 1, 1}), {1, 0, 0, 0, kInv}));
    // Bar 0's window ends at bar 3, the newest; bar 1's would end at bar 4.
    EXPECT_TRUE(SameSeries(Eval("LAST(C,0,-3)", {1, 1, 1, 1}), {1, kInv, kInv, kInv}));
    EXPECT_TRUE(SameSeries(Eval("LAST(C,0,-100000)", {1, 1}), {kInv, kInv}));
}

// A NaN fails both comparisons and so counts as nonzero, as does a value exactly kEps from zero.
bool NonZero(float f) {
    return !(f > -kEps && f < kEps);
}

TEST_F(ConditionsTest, AgreeWithWindowsOverRandomWalks) {
    for (const WalkCase& walk : Walks(3000)) {
        SCOPED_TRACE(walk.pszName);
        std::vector<float> c = Closes(walk.bars);
        std::vector<float> o = Opens(walk.bars);
        // The windows for EXIST, EVERY and LAST are built on this evaluated C>O line, not on a
        // comparison made here.
        std::vector<float> up = Line("X:C>O;", walk.bars);
        int n = static_cast<int>(c.size());
        for (int m : {1, 3, 5}) {
            SCOPED_TRACE(m);
            std::string strM = std::to_string(m);
            std::vector<float> rises = Line("X:UPNDAY(C," + strM + ");", walk.bars);
            std::vector<float> falls = Line("X:DOWNNDAY(C," + strM + ");", walk.bars);
            std::vector<float> above = Line("X:NDAY(C,O," + strM + ");", walk.bars);
            std::vector<float> exist = Line("X:EXIST(C>O," + strM + ");", walk.bars);
            std::vector<float> every = Line("X:EVERY(C>O," + strM + ");", walk.bars);
            std::vector<float> last = Line("X:LAST(C>O," + strM + ",1);", walk.bars);
            int f = FirstValidBar(c);
            // NDAY compares two series, so its count of bars starts where both have a value.
            int fBoth = 0;
            while (fBoth < n && !(FmlIsValid(c[fBoth]) && FmlIsValid(o[fBoth])))
                ++fBoth;
            int fUp = FirstValidBar(up);
            for (int k = 0; k < n; ++k) {
                SCOPED_TRACE(k);
                // The m steps (bars) that end at bar k.
                float fRise = kInv;
                float fFall = kInv;
                if (k >= f + m - 1) {
                    // m steps need m + 1 closes. With f = 0 and m = 3, bar 2 is already valid but
                    // must be 0, and bar 3 is the first that can be 1.
                    bool bRise = k >= f + m;
                    bool bFall = bRise;
                    // The j > f bound keeps c[j - 1] from reading before the first valid close,
                    // which would be index -1 when f is 0.
                    for (int j = k - m + 1; j <= k && j > f; ++j) {
                        bRise = bRise && c[j] - kEps >= c[j - 1];
                        bFall = bFall && c[j - 1] >= c[j] + kEps;
                    }
                    fRise = bRise ? 1.0f : 0.0f;
                    fFall = bFall ? 1.0f : 0.0f;
                }
                ASSERT_TRUE(SameSeries({rises[k]}, {fRise}));
                ASSERT_TRUE(SameSeries({falls[k]}, {fFall}));
                float fAbove = kInv;
                if (k >= fBoth + m - 1) {
                    bool bAll = true;
                    for (int j = k - m + 1; j <= k; ++j)
                        bAll = bAll && c[j] - kEps >= o[j];
                    fAbove = bAll ? 1.0f : 0.0f;
                }
                ASSERT_TRUE(SameSeries({above[k]}, {fAbove}));
                float fExist = kInv;
                float fEvery = kInv;
                float fLast = kInv;
                if (k >= fUp) {
                    bool bAny = false;
                    // EXIST answers from the first valid bar with a shortened window, and a NaN
                    // there does not count as a hit.
                    for (int j = std::max(fUp, k - m + 1); j <= k; ++j)
                        bAny = bAny || (!std::isnan(up[j]) && NonZero(up[j]));
                    fExist = bAny ? 1.0f : 0.0f;
                    bool bAll = true;
                    // The window ends one bar before k. At k == fUp it is empty, so the result is
                    // 1.
                    for (int j = std::max(fUp, k - m); j <= k - 1; ++j)
                        bAll = bAll && NonZero(up[j]);
                    fLast = bAll ? 1.0f : 0.0f;
                }
                // EVERY has no result at the first valid bar itself and leaves that bar out of its
                // windows. With fUp = 0 and m = 3, bars 1 and 2 give 0 and bar 3 is the first that
                // can give 1.
                if (k > fUp) {
                    bool bAll = k - m + 1 > fUp;
                    for (int j = std::max(fUp + 1, k - m + 1); j <= k; ++j)
                        bAll = bAll && NonZero(up[j]);
                    fEvery = bAll ? 1.0f : 0.0f;
                }
                ASSERT_TRUE(SameSeries({exist[k]}, {fExist}));
                ASSERT_TRUE(SameSeries({every[k]}, {fEvery}));
                ASSERT_TRUE(SameSeries({last[k]}, {fLast}));
            }
        }
    }
}

}  // namespace
