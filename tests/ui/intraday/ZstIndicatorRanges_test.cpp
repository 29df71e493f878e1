// The value ranges of the indicator panes and the overlay's merge into the
// price scale.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/ui/intraday/ZstIndicatorCalcFixture.h"

namespace {

// One unit per minute with the line values given.
std::vector<zb_Unit> Units(const std::vector<std::vector<float>>& minutes) {
    std::vector<zb_Unit> units(minutes.size());
    for (size_t i = 0; i < minutes.size(); ++i)
        for (size_t p = 0; p < minutes[i].size(); ++p)
            units[i].SetFloatValue(static_cast<int32_t>(p + 1), minutes[i][p]);
    return units;
}

}  // namespace

TEST_F(ZstCalcTest, RangeOfOnePane) {
    // The marker serves twice: as input it is a line without a value, and as expected output it is
    // the range of a hidden pane or an empty list.
    const float M = FmlInvalidValue();
    const float nan = std::nanf("");
    struct Case {
        const char* pszName;
        const char* pszCode;
        std::vector<std::vector<float>> values;
        // First minute of the window; nDraw is the window's length. With 2 and 1 only minute 2 is
        // drawn, minute 1 is the one before it, and minute 0 with its 99 and -99 must not count.
        int32_t nLeft;
        int32_t nDraw;
        bool bShow;
        bool bVolume;  // the pane's formula is the volume indicator
        float fMax;
        float fMin;
    };
    // In the first case the values span -0.5 to 0.2; the lower side is larger, so the maximum is
    // raised to 0.5. In the second, 0.5 outweighs -0.2 and nothing is mirrored. In the volume case
    // a minute whose first line is 0 is left out whole: the 7 and 8 beside it do not become the
    // minimum, which is 120.
    const std::vector<Case> cases = {
        {"MACD below: symmetric",
         "MACD",
         {{0.1F, -0.5F, 0.2F}, {0.0F, -0.1F, 0.05F}},
         0,
         2,
         true,
         false,
         0.5F,
         -0.5F},
        {"MACD above: the minimum stays",
         "MACD",
         {{0.5F, -0.2F, 0.1F}, {0.3F, 0.0F, 0.1F}},
         0,
         2,
         true,
         false,
         0.5F,
         -0.2F},
        {"MACD without values", "MACD", {{M, M, M}, {nan, M, M}}, 0, 2, true, false, 0, 0},
        {"BOLL inside the price scale",
         "BOLL",
         {{10.4F, 10.6F, 10.2F}, {10.5F, 10.7F, 10.3F}},
         0,
         2,
         true,
         false,
         10.8F,
         10.0F},
        {"BOLL beyond it", "BOLL", {{10.4F, 11.2F, 9.6F}}, 0, 1, true, false, 11.2F, 9.6F},
        {"the volume's minimum skips zero minutes",
         "VOL",
         {{0, 7, 8}, {300, 280, 250}, {0, 0, 0}, {120, 200, 220}},
         0,
         4,
         true,
         true,
         300,
         120},
        {"another formula keeps its zeros",
         "KDJ",
         {{0, 7, 8}, {30, 20, 25}},
         0,
         2,
         true,
         false,
         30,
         0},
        {"the minute before the window counts only until a value replaces it",
         "KDJ",
         {{99, -99, 1}, {40, 20, 30}, {50, 25, 35}},
         2,
         1,
         true,
         false,
         50,
         25},
        {"the minute before the window stays when the window has no value",
         "KDJ",
         {{99, -99, 1}, {40, 20, 30}, {M, M, M}},
         2,
         1,
         true,
         false,
         40,
         20},
        {"hidden", "KDJ", {{40, 20, 30}}, 0, 1, false, false, M, M},
        {"empty list", "KDJ", {}, 0, 0, true, false, M, M},
        {"SAR", "SAR", {{40, 20, 30}}, 0, 1, true, false, 0, 0},
    };
    // Only the BOLL cases show this scale in their results: 10.2 to 10.7 is stretched to 10.0 and
    // 10.8, while 9.6 to 11.2 already exceeds it on both sides.
    view->m_MaxPrice = 10.8F;
    view->m_MinPrice = 10.0F;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        const int32_t n = IndexOf(c.pszCode);
        // Volume is recognised by formula index. With -1 no case's index matches, so the KDJ case
        // keeps its minimum of 0.
        view->m_nvolzbindex = c.bVolume ? n : -1;
        view->m_LeftNum = c.nLeft;
        view->m_DrawNum = c.nDraw;
        view->m_AnalyseData.resize(c.values.size());
        const std::vector<zb_Unit> units = Units(c.values);
        // No case expects 1234, so a path that returns without writing its outputs fails,
        // including the hidden, empty and SAR ones.
        float fMax = 1234;
        float fMin = 1234;
        view->CalcMaxMin_unit(n, units, c.bShow, &fMax, &fMin, c.pszCode);
        EXPECT_TRUE(ZstSameValue(fMax, c.fMax)) << fMax;
        EXPECT_TRUE(ZstSameValue(fMin, c.fMin)) << fMin;
    }
    EXPECT_FALSE(view->IsFtMaxFlag());
}

TEST_F(ZstCalcTest, PanesShareRangesAndTheOverlayMergesIntoThePriceScale) {
    const int32_t nMa = IndexOf("MA");
    // A reference into the engine's own formula table: the modes set below change the formula
    // itself and must be put back at the end. After this first check use EXPECT, since a failing
    // ASSERT would leave the test before the restore.
    tag_INDEXINFO& ma = *Calc().GetFormulaAt(0, nMa);
    ASSERT_EQ(ma.nDrawMode, 1);
    const int32_t nSavedMode = ma.nDrawMode;
    const int8_t nNoOverlay = view->m_custom->bnoyxztzb();
    struct Case {
        const char* pszName;
        int32_t nMode;
        std::vector<std::vector<float>> values;
        bool bShowTop;
        float fMaxPrice;
        float fMinPrice;
    };
    // Mode 1 takes the outer limits: 9.5 to 11.0 against 10.0 to 10.8 gives 9.5 to 11.0. A range
    // of 0 to 0 is passed over, as merging it would pull the minimum to 0. Mode 512 takes the
    // indicator's range even where it is narrower.
    const std::vector<Case> cases = {
        {"mode 1, range 0 to 0: the scale stays", 1, {{0, 0}, {0, 0}}, true, 10.8F, 10.0F},
        {"mode 1, range 9.5 to 11: widened", 1, {{9.5F, 10.2F}, {10.4F, 11.0F}}, true, 11.0F, 9.5F},
        {"mode 1, range inside: the scale stays", 1, {{10.2F, 10.4F}}, true, 10.8F, 10.0F},
        {"mode 1 on a hidden pane: the scale stays", 1, {{9.5F, 11.0F}}, false, 10.8F, 10.0F},
        {"mode 512: replaced", 512, {{10.2F, 10.4F}, {10.3F, 10.5F}}, true, 10.5F, 10.2F},
        {"another mode: the scale stays", 0, {{9.5F, 11.0F}}, true, 10.8F, 10.0F},
    };
    view->m_custom->setBnoyxztzb(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        ma.nDrawMode = c.nMode;
        // Both panes get the same formula, the condition for sharing one range.
        Give(0, "MA");
        Give(2, "MA");
        view->m_bshowtopzbflag = c.bShowTop;
        view->m_bshowbotzbflag = true;
        view->m_bshowmidzbflag = view->m_bshowf3zbflag = false;
        view->m_bshowf4zbflag = view->m_bshowf5zbflag = false;
        view->m_LeftNum = 0;
        view->m_DrawNum = static_cast<int32_t>(c.values.size());
        view->m_AnalyseData.resize(c.values.size());
        view->m_ZbData = Units(c.values);
        view->m_ZbDataTop.clear();  // pane 0 takes pane 2's range, not its own
        // Set anew for each case because CalcMaxMin writes the result back here; the widened 9.5
        // to 11.0 would otherwise carry into the next case.
        view->m_dMaxPrice = 10.8F;
        view->m_dMinPrice = 10.0F;
        view->CalcMaxMin();
        EXPECT_FLOAT_EQ(view->m_dMaxPrice, c.fMaxPrice);
        EXPECT_FLOAT_EQ(view->m_dMinPrice, c.fMinPrice);
        if (c.bShowTop) {
            EXPECT_EQ(view->m_MaxZb_Top, view->m_MaxZb);
            EXPECT_EQ(view->m_MinZb_Top, view->m_MinZb);
        } else {
            // Pane 2 is still shown with the same formula, yet its range is not handed to a hidden
            // pane 0.
            EXPECT_FALSE(FmlIsValid(view->m_MaxZb_Top));
        }
        EXPECT_FALSE(FmlIsValid(view->m_MaxZb_Mid));
        EXPECT_FALSE(FmlIsValid(view->m_MinZb_f5));
    }
    // The setting that keeps overlays off the scale.
    ma.nDrawMode = 1;
    // The data would widen the scale as in the second case, so only this setting holds it. The
    // window of one minute and the pane formulas remain from the last case.
    view->m_custom->setBnoyxztzb(1);
    view->m_bshowtopzbflag = true;
    view->m_ZbData = Units({{9.5F, 11.0F}});
    view->m_dMaxPrice = 10.8F;
    view->m_dMinPrice = 10.0F;
    view->CalcMaxMin();
    EXPECT_FLOAT_EQ(view->m_dMaxPrice, 10.8F);
    EXPECT_FLOAT_EQ(view->m_dMinPrice, 10.0F);
    view->m_custom->setBnoyxztzb(nNoOverlay);
    ma.nDrawMode = nSavedMode;
}
