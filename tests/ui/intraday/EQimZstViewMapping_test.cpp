/*
 * Checks the conversions between data values and view coordinates: prices, volumes and open
 * interest to y, y back to prices, and minutes to x and to clock text. The metrics and scales are
 * written straight into the view, so the mappings run on known numbers without a layout pass. The
 * fixture builds a new view for a test, and a scope object puts the changed settings back. Tables
 * hold exact results with their limits, and the last test feeds zero, NaN and infinite input
 * through the mappings and expects finite answers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/ui/intraday/ZstViewFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/intraday/EQimZstView.h"

namespace {

// Serves as a minute step, a scale limit and an input value.
constexpr float kMapInf = std::numeric_limits<float>::infinity();

// The standard layout with fixed metrics: the price pane (3, 16, 762, 200),
// the volume pane (3, 216, 762, 100); previous close 10, prices 9 to 11,
// volumes up to 1000, call-auction volumes up to 1000, open interest 1000
// to 2000.
void PlainLayout(EQimZstView& v) {
    // No call-auction strip; its queries settle before the metrics are set
    // (they lay the view out when its state changes).
    v.m_bnojhjjflag = true;
    v.m_bbrkfmode = false;
    v.m_bheriflag = false;
    // Called for its effect, with the result dropped: a later query inside a mapping then finds
    // nothing changed and leaves the metrics below alone.
    v.IsJhjjFlag();
    v.viewWidth = 800;
    v.viewHeight = 500;
    v.m_nleftblank = 3;
    v.m_nrightblank = 35;
    v.titleHeight = 16;
    // Four rows make the price pane 200 high, from 16 to 216, and two rows the volume pane, down
    // to 316.
    v.perSecHeight = 50;
    v.m_bbrkfmode = false;
    v.m_bheriflag = false;
    v.m_bqimvertmode = false;
    v.m_bsmallqimvertflag = false;
    v.m_bdpydflag = false;
    v.m_bhideftflag = false;
    v.m_bftmaxflag = false;
    v.m_bduorzst = false;
    // Replaces the quote record, so the previous close has to be written after it.
    v.currInfo = EQimSinHqInfo();
    v.currInfo->closeP = 10;
    // The close of 10 lies midway between these limits, so the centred and linear price scales
    // agree unless a case moves a limit.
    v.m_dMaxPrice = 11;
    v.m_dMinPrice = 9;
    v.m_dMaxVol = 1000;
    v.m_dmaxJhjjVol = 1000;
    v.m_dMaxCCL = 2000;
    v.m_dMinCCL = 1000;
}

// Settings the cases change, put back afterwards (the hub's record is shared).
class MappingSettingsScope {
public:
    // Reads the values when built, so it has to exist before the first change.
    explicit MappingSettingsScope(CustomSetting& s)
        : m_s(s), m_bBrkf(s.bbrkfflag()), m_bPlus(s.m_bzqhg_plustime()), m_nRate(s.njhjjrate()) {}
    // Writes back in the destructor, which also runs when a test ends on a fatal failure.
    ~MappingSettingsScope() {
        m_s.setBbrkfflag(m_bBrkf);
        m_s.setM_bzqhg_plustime(m_bPlus);
        m_s.setNjhjjrate(m_nRate);
    }

private:
    // A reference, not a copy: the settings object must outlive the scope.
    CustomSetting& m_s;
    int8_t m_bBrkf;
    int8_t m_bPlus;
    int32_t m_nRate;
};

class ZstMapping : public ZstViewTest {
protected:
    // The scope is created before setBbrkfflag(0); the other way round it would save the test's 0
    // as the value to restore.
    void SetUp() override {
        ZstViewTest::SetUp();
        view = MakeView();
        PlainLayout(*view);
        settings = std::make_unique<MappingSettingsScope>(*view->m_custom);
        view->m_custom->setBbrkfflag(0);
    }
    // Restores the settings while the view through which they were reached still exists, and
    // leaves the base class for last.
    void TearDown() override {
        settings.reset();
        view = nullptr;
        ZstViewTest::TearDown();
    }

    tk::TRef<EQimZstView> view;
    std::unique_ptr<MappingSettingsScope> settings;
};

// The previous close sits on the middle of the pane, 16 + 100 = 116, and either half of 100 points
// has its own scale. With a maximum of 10.2 the price 10.1 is half way up: 116 - 100 * 0.1 / 0.2 =
// 66. Results stay 1 point inside the pane, between 17 and 215.
TEST_F(ZstMapping, PricesOnTheCentredScale) {
    struct Case {
        const char* name;
        float fMax, fMin, fValue;
        bool bBrkfLayout, bHeri;
        float fExpected;
    };
    const std::vector<Case> cases = {
        {"close on the middle", 11, 9, 10, false, false, 116},
        {"upper half", 11, 9, 10.5F, false, false, 66},
        {"lower half", 11, 9, 9.5F, false, false, 166},
        {"max 1 point below the top", 11, 9, 11, false, false, 17},
        {"min 1 point above the bottom", 11, 9, 9, false, false, 215},
        {"above max clamped", 11, 9, 12, false, false, 17},
        {"below min clamped", 11, 9, 7, false, false, 215},
        {"halves scaled apart", 10.2F, 9, 10.1F, false, false, 66},
        {"halves scaled apart, lower", 10.2F, 9, 9.5F, false, false, 166},
        {"empty range: every price on the middle", 10.3F, 10.3F, 12, false, false, 116},
        {"close at max: above it on the top", 10, 9, 10.5F, false, false, 17},
        {"close at min: below it on the bottom", 11, 10, 9, false, false, 215},
        // The broker layout's pane starts 5 lower (its band above).
        {"broker layout: the pane's own top", 11, 9, 10, true, false, 121},
        // Horizontal, not broker: the pane starts at 67, the mapping at the
        // caption row's height.
        {"horizontal: the caption row's height", 11, 9, 11, false, true, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case writes all four view fields it depends on, because the view is shared by the
        // whole table.
        view->m_dMaxPrice = c.fMax;
        view->m_dMinPrice = c.fMin;
        view->m_bbrkfmode = c.bBrkfLayout;
        view->m_bheriflag = c.bHeri;
        EXPECT_NEAR(view->getYFromValue(c.fValue, 1), c.fExpected, 1e-3);
    }
    view->m_bheriflag = true;
    // Confirms the premise of the last case: the pane itself starts at 67, while the mapped
    // maximum of 17 is measured from the caption row's 16.
    EXPECT_FLOAT_EQ(view->GetZtZbTop(), 67);
}

// Here one scale covers the whole pane: y = 16 + 200 * (max - v) / (max - min), held between 17
// and 215. The height above the bottom uses the same scale without limits, so 12 on a range of 9
// to 11 gives 200 * 3 / 2 = 300.
TEST_F(ZstMapping, PricesOnTheLinearScaleAndAboveTheBottom) {
    struct Case {
        const char* name;
        float fMax, fMin, fValue;
        int32_t pOrv;
        // For the negative selector the second number is a filler that the loop does not compare.
        float fLinear, fAboveBottom;
    };
    const std::vector<Case> cases = {
        {"middle of the range", 11, 9, 10, 1, 116, 100},
        {"max", 11, 9, 11, 1, 17, 200},
        {"min", 11, 9, 9, 1, 215, 0},
        {"above max: unclamped height", 11, 9, 12, 1, 17, 300},
        {"below min: unclamped height", 11, 9, 8, 1, 215, -100},
        {"empty range", 10, 10, 10.5F, 1, 116, 100},
        // A negative selector is the price pane for the multi-day mapping.
        {"negative selector", 11, 9, 10, -5, 116, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->m_dMaxPrice = c.fMax;
        view->m_dMinPrice = c.fMin;
        EXPECT_NEAR(view->getYFromValue1(c.fValue, c.pOrv, 3), c.fLinear, 1e-3);
        // A negative selector asks getYFromValue9 for a bar length instead of a height in the
        // price pane.
        if (c.pOrv > 0) {
            EXPECT_NEAR(view->getYFromValue9(c.fValue, c.pOrv), c.fAboveBottom, 1e-3);
        }
    }
}

// Selector 0 maps into the volume pane: y = 316 - 100 * v / max, held between 217 and 315. A
// selector of -n asks for the length of a bar in a strip n high: 500 of 1000 with n = 20 gives 10,
// held between 1 and n - 1.
TEST_F(ZstMapping, VolumesOpenInterestAndCallAuctionBars) {
    struct Case {
        const char* name;
        bool bIndex;
        // Two separate scales: fMaxVol serves the pane and fMaxJhjj the bars, so emptying one must
        // not affect the other.
        float fMaxVol, fMaxJhjj;
        float fValue;
        int32_t pOrv;
        float fExpected;
    };
    const std::vector<Case> cases = {
        {"volume 0 one point above the bottom", false, 1000, 1000, 0, 0, 315},
        {"half the scale", false, 1000, 1000, 500, 0, 266},
        {"full scale one point below the top", false, 1000, 1000, 1000, 0, 217},
        {"an index's volume divided by 100", true, 1000, 1000, 50000, 0, 266},
        {"empty scale: on the bottom", false, 0, 1000, 500, 0, 315},
        {"scale below the threshold: on the bottom", false, 0.00005F, 1000, 500, 0, 315},
        {"bar of half the strip", false, 1000, 1000, 500, -20, 10},
        {"negative volume as its absolute value", false, 1000, 1000, -500, -20, 10},
        {"no volume: at least 1", false, 1000, 1000, 0, -20, 1},
        {"over the scale: at most n - 1", false, 1000, 1000, 5000, -20, 19},
        {"an index's bar divided by 100", true, 1000, 1000, 50000, -20, 10},
        {"no call-auction scale", false, 1000, 0, 500, -20, 1},
        {"strip 1 high: no bar", false, 1000, 1000, 500, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->currInfo->zsflag = c.bIndex;
        view->m_dMaxVol = c.fMaxVol;
        view->m_dmaxJhjjVol = c.fMaxJhjj;
        EXPECT_NEAR(view->getYFromValue(c.fValue, c.pOrv), c.fExpected, 1e-3);
        // Unlike for prices, both functions agree on volumes and on bars.
        EXPECT_NEAR(view->getYFromValue9(c.fValue, c.pOrv), c.fExpected, 1e-3);
        if (c.pOrv == 0) {
            EXPECT_NEAR(view->getYFromValue1(c.fValue, 0, 1), c.fExpected, 1e-3);
        } else {
            // Takes the selector as a float, and is compared for the bar cases alone.
            EXPECT_NEAR(view->getYFromValue11(c.fValue, static_cast<float>(c.pOrv)), c.fExpected,
                        1e-3);
        }
    }

    // Open interest shares the volume pane but starts at its own minimum: 1500 between 1000 and
    // 2000 gives 316 - 100 * 0.5 = 266. Values below the minimum and an empty range end on 315.
    struct CclCase {
        float fMax, fMin, fValue, fExpected;
    };
    const std::vector<CclCase> ccl = {
        {2000, 1000, 1500, 266}, {2000, 1000, 2000, 217}, {2000, 1000, 1000, 315},
        {2000, 1000, 0, 315},    {1500, 1500, 1500, 315},
    };
    for (const CclCase& c : ccl) {
        view->m_dMaxCCL = c.fMax;
        view->m_dMinCCL = c.fMin;
        EXPECT_NEAR(view->getCCLYFromValue(c.fValue), c.fExpected, 1e-3) << c.fValue;
    }
}

// The y here counts from the top of the pane, so 0 is the maximum and 200 the minimum. At y 50
// with limits 10.2 and 9 the scales part: centred 10 + 0.2 * 50 / 100 = 10.1, linear 10.2 - 1.2 *
// 50 / 200 = 9.9. NaN gives 0.
TEST_F(ZstMapping, PricesBackFromY) {
    struct Case {
        float fMax, fMin, fY;
        float fCentred, fLinear;
    };
    const std::vector<Case> cases = {
        {11, 9, 0, 11, 11},
        {11, 9, 200, 9, 9},
        {11, 9, 100, 10, 10},
        {11, 9, 50, 10.5F, 10.5F},
        {11, 9, 150, 9.5F, 9.5F},
        {10.2F, 9, 50, 10.1F, 9.9F},
        {10.3F, 10.3F, 20, 10.3F, 10.3F},
        {11, 9, kNaN, 0, 0},
    };
    for (const Case& c : cases) {
        view->m_dMaxPrice = c.fMax;
        view->m_dMinPrice = c.fMin;
        EXPECT_NEAR(view->getYPriceFromValue(c.fY), c.fCentred, 1e-4) << c.fY;
        EXPECT_NEAR(view->getYPriceFromValue1(c.fY, 2), c.fLinear, 1e-4) << c.fY;
    }
}

TEST_F(ZstMapping, MinuteTexts) {
    // Minutes since midnight, taken modulo one day of 1440: 1530 - 1440 = 90 is 01:30.
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {570, "09:30"},
        {785, "13:05"},
        {600, "10:00"},
        {1530, "01:30"},
        {0, "00:00"},
        {545, "09:05"},
        {1439, "23:59"},
        {1440, "00:00"},
        {1300, "21:40"},
        {601, "10:01"},
        // Bad minutes before midnight wrap into the day.
        {-30, "23:30"},
    };
    for (const auto& [nMinute, text] : cases)
        EXPECT_EQ(view->getTimeFromMinute(nMinute), text) << nMinute;
}

// x = 3 + step * index, at least 1 point right of the plot's start and at most 800 - 35 = 765.
// With the strip the start moves right by 2 * 10, so minute 0 lies at 3 + 20 + 1 = 24.
TEST_F(ZstMapping, MinuteIndexToX) {
    struct Case {
        const char* name;
        float fPos;
        bool bJhjj;
        int32_t nIndex;
        float fExpected;
    };
    // Plot 762 wide from x 3; the strip 2 units of 10.
    const float fStep = 762.0F / 240.0F;
    const std::vector<Case> cases = {
        {"minute 0 one point right of the edge", fStep, false, 0, 4},
        {"minute 1", fStep, false, 1, 3 + fStep},
        {"last minute on the right edge", fStep, false, 240, 765},
        {"far past the end: capped", fStep, false, 100000, 765},
        {"largest index: capped", fStep, false, std::numeric_limits<int32_t>::max(), 765},
        {"negative index at minute 0's place", fStep, false, -50, 4},
        {"right of the strip", fStep, true, 0, 24},
        {"strip: capped all the same", fStep, true, 240, 765},
        {"step not a number", kNaN, false, 10, 4},
        {"infinite step: capped", kMapInf, false, 10, 765},
    };
    // Unit and share of the strip; they count just in the cases with bJhjj set.
    view->mySecWidth = 10;
    view->m_fbaserate = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The mapping takes its step from this field, so a NaN or infinite step can be put in
        // directly.
        view->m_pos = c.fPos;
        EXPECT_NEAR(view->GetXFromMinuteIndex(c.nIndex, c.bJhjj), c.fExpected, 1e-3);
    }
}

// The minutes across the plot and the day length of the multi-day chart,
// from the container's session table (market 1 the fixed 240-minute day,
// 28 the fixture's futures records, 62 a record of 0 minutes, 3 none).
TEST_F(ZstMapping, MinuteSlotsAndDayLength) {
    // The day length and the slots have different sources. For a single day the length is the
    // answer's jyminlen, while the slots come from the session table: the futures record has 240
    // and 270. For several days the slots are five day lengths, 5 * 250 = 1250.
    struct Case {
        const char* name;
        int32_t nSetcode;
        std::string code;
        std::string zqlb;
        bool bPlus, bMultiDay, bJhjj, bContainer;
        int16_t nJyminlen;
        int32_t nDayLen;
        double fSlots;
    };
    const std::vector<Case> cases = {
        {"Shanghai day", 1, "600000", "", false, false, false, true, 240, 240, 240},
        {"with the strip's share", 1, "600000", "", false, false, true, true, 240, 240, 320},
        {"bond repurchase extended", 1, "204001", "ZQHG", true, false, false, true, 240, 240, 270},
        {"bond repurchase, setting off", 1, "204001", "ZQHG", false, false, false, true, 240, 240,
         240},
        {"futures record", 28, "IC2612", "", false, false, false, true, 240, 240, 270},
        {"multi-day from the answer", 28, "IC2612", "", false, true, false, true, 250, 250, 1250},
        {"multi-day, answer 0: the trading day", 28, "IC2612", "", false, true, false, true, 0, 270,
         1350},
        {"multi-day, negative answer: the trading day", 28, "RB2612", "", false, true, false, true,
         -3, 345, 1725},
        {"multi-day, record of 0 minutes: 240", 62, "X1", "", false, true, false, true, 0, 240,
         1200},
        {"multi-day, no record: 240", 3, "X1", "", false, true, false, true, 0, 240, 1200},
        {"multi-day, no container: 240", 1, "600000", "", false, true, false, false, 0, 240, 1200},
        {"single day without a record: 0", 62, "X1", "", false, false, false, true, 240, 240, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->m_nsetcode = c.nSetcode;
        view->m_zqdm = c.code;
        view->m_zqlb = c.zqlb;
        view->m_custom->setM_bzqhg_plustime(c.bPlus ? 1 : 0);
        // At a rate of 4 the strip adds 80 slots to 240, a quarter of the resulting 320.
        view->m_custom->setNjhjjrate(4);
        view->m_bduorzst = c.bMultiDay;
        // Null takes the session table away; the multi-day chart then falls back to 240 minutes.
        view->m_delegate = c.bContainer ? &container : nullptr;
        view->m_5zstans.jyminlen = c.nJyminlen;
        EXPECT_EQ(view->GetZstDayMinLen(), c.nDayLen);
        EXPECT_DOUBLE_EQ(view->GetZstMinuteNum(c.bJhjj), c.fSlots);
        // With no slots the step is the whole plot width, so nothing is divided by 0.
        const float fExpectedStep = c.fSlots > 0 ? static_cast<float>(762.0 / c.fSlots) : 762.0F;
        EXPECT_FLOAT_EQ(view->GetZstMinuteStep(c.bJhjj), fExpectedStep);
    }
}

// Whatever the data and the metrics, a y mapping answers a finite
// coordinate or the invalid-value marker, a bar length and a price are
// finite, and an x stays finite and inside the plot.
TEST_F(ZstMapping, NoInfiniteOrNaNCoordinate) {
    // A set of scales and metrics as bad data might leave them. The values are written over the
    // plain layout, and the states run one after the other on the same view.
    struct State {
        const char* name;
        float fClose, fMax, fMin, fMaxVol, fMaxJhjj, fMaxCcl, fMinCcl, fRowHeight, fRight;
        bool bBrkf, bMultiDay;
        int16_t nJyminlen;
    };
    const std::vector<State> states = {
        {"a fresh view's zero scales", 0, 0, 0, 0, 0, 0, 0, 50, 35, false, false, 240},
        {"zero ranges on the close", 10, 10, 10, 0, 0, 5, 5, 50, 35, true, false, 240},
        {"close outside the range", 12, 11, 9, 1000, 1000, 2000, 1000, 50, 35, false, false, 240},
        {"NaN scales", kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, 50, 35, false, false, 240},
        {"infinite scales", kMapInf, kMapInf, -kMapInf, kMapInf, kMapInf, kMapInf, -kMapInf, 50, 35,
         false, false, 240},
        {"panes of no height", 10, 11, 9, 1000, 1000, 2000, 1000, 0, 35, false, false, 240},
        {"NaN row height and blank", 10, 11, 9, 1000, 1000, 2000, 1000, kNaN, kNaN, true, false,
         240},
        {"multi-day, day length 0", 10, 11, 9, 1000, 1000, 2000, 1000, 50, 35, false, true, 0},
    };
    // Ends with the invalid-value marker, since a mapping may be handed one as its input.
    const std::vector<float> values = {
        0, 10, -10, 1e30F, -1e30F, kNaN, kMapInf, -kMapInf, FmlInvalidValue()};
    for (const State& s : states) {
        SCOPED_TRACE(s.name);
        view->currInfo->closeP = s.fClose;
        view->m_dMaxPrice = s.fMax;
        view->m_dMinPrice = s.fMin;
        view->m_dMaxVol = s.fMaxVol;
        view->m_dmaxJhjjVol = s.fMaxJhjj;
        view->m_dMaxCCL = s.fMaxCcl;
        view->m_dMinCCL = s.fMinCcl;
        view->perSecHeight = s.fRowHeight;
        view->m_nrightblank = s.fRight;
        view->m_bbrkfmode = s.bBrkf;
        view->m_bduorzst = s.bMultiDay;
        view->m_5zstans.jyminlen = s.nJyminlen;
        for (const float f : values) {
            SCOPED_TRACE(f);
            // The price pane, the volume pane, a strip of 20 and a strip of 1, where n - 1 leaves
            // no room for a bar.
            for (const int32_t pOrv : {1, 0, -20, -1}) {
                EXPECT_TRUE(std::isfinite(view->getYFromValue(f, pOrv)));
                EXPECT_TRUE(std::isfinite(view->getYFromValue1(f, pOrv, 0)));
                EXPECT_TRUE(std::isfinite(view->getYFromValue9(f, pOrv)));
            }
            EXPECT_TRUE(std::isfinite(view->getYFromValue11(f, -20)));
            // The value is passed as the selector too, so the strip height itself becomes huge,
            // NaN or infinite.
            EXPECT_TRUE(std::isfinite(view->getYFromValue11(f, f)));
            EXPECT_TRUE(std::isfinite(view->getCCLYFromValue(f)));
            EXPECT_TRUE(std::isfinite(view->getYPriceFromValue(f)));
            EXPECT_TRUE(std::isfinite(view->getYPriceFromValue1(f, 0)));
            for (const int32_t nMode : {1, 2, 3})
                for (const int32_t nPane : {0, 1, 2})
                    EXPECT_TRUE(std::isfinite(view->getZBYPos(nMode, nPane, f)));
        }
        for (const bool bJhjj : {false, true}) {
            // Takes the step the view computes from the damaged metrics, so both functions are
            // tested as a chain.
            view->m_pos = view->GetZstMinuteStep(bJhjj);
            EXPECT_TRUE(std::isfinite(view->m_pos));
            // First, second and last minute of a 240-minute day, the last slot of five such days,
            // 5 * 240 - 1 = 1199, and an index far past the end.
            for (const int32_t i : {0, 1, 240, 1199, 40000}) {
                const float x = view->GetXFromMinuteIndex(i, bJhjj);
                EXPECT_TRUE(std::isfinite(x));
                // A NaN blank gives no right edge to compare with; there x has to be finite and no
                // more.
                if (std::isfinite(s.fRight)) {
                    EXPECT_LE(x, 800 - s.fRight);
                }
            }
        }
    }
}

}  // namespace
