/*
 * Feeds hand-made quotes and minute lists to an intraday chart view and checks the numbers and
 * texts it derives. One group of tests calls calZB2 and reads the price, volume and open interest
 * limits. Another gives the view labels, calls calIt and reads the axis and caption texts, and the
 * rest call formatting and market lookups directly. Each test gets its own view from the fixture,
 * but the rows of a table share it, so what a row leaves unset carries over from the row before.
 * Inputs therefore have to be in place before the calculation is called, and read only after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "formula/FormulaTypes.h"
#include "tests/ui/intraday/ZstFixtures.h"
#include "tests/ui/intraday/ZstViewFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/intraday/EQimZstView.h"

namespace {

// Minutes are counted from midnight, so 570 is 9:30, 785 is 13:05 and 1260 is 21:00. Open interest
// defaults to 0 because only the futures cases and the extreme values need it.
Minute_Unit ScaleMinute(int16_t nMinute, float fNow, float fAverage, uint32_t nVol,
                        int32_t nInstock = 0) {
    Minute_Unit m;
    m.minute = nMinute;
    m.now = fNow;
    m.average = fAverage;
    m.nowvol = nVol;
    m.volinstock = nInstock;
    return m;
}

// The last price starts equal to the previous close, so a quote shows no change until a case sets
// nowP. Limit prices are not filled in here; a case that wants them sets fztj and fdtj itself. The
// decimals go into both xsflag and dataPreMac, so the two agree unless a case changes one.
EQimSinHqInfo ScaleQuote(int32_t nSetcode, float fClose, float fMax, float fMin,
                         int32_t nDecimals = 2) {
    EQimSinHqInfo q;
    q.setcode = nSetcode;
    q.gpcode = "600000";
    q.closeP = fClose;
    q.nowP = fClose;
    q.maxP = fMax;
    q.minP = fMin;
    q.volume = 1000000;
    q.xsflag = nDecimals;
    q.dataPreMac = nDecimals;
    return q;
}

// The settings these cases change, put back after each case (the hub's
// settings are shared by the whole binary).
class ZstScales : public ZstViewTest {
protected:
    // The settings are reached through the view, so it must exist before they can be read. They
    // are saved before the test body runs and changes them.
    void SetUp() override {
        ZstViewTest::SetUp();
        view = MakeView();
        ASSERT_TRUE(view);
        m_nCordsys = view->m_custom->m_nzst_cordsys();
        m_nBroker = view->m_custom->bbrkfflag();
        m_nGgqs = view->m_custom->m_nggqsflag();
        m_nDataGgqs = view->eGetData->m_nggqsflag();
    }
    // The settings go back while the view still gives access to them; only then is the view let
    // go, and the base fixture closes last.
    void TearDown() override {
        view->m_custom->setM_nzst_cordsys(m_nCordsys);
        view->m_custom->setBbrkfflag(m_nBroker);
        view->m_custom->setM_nggqsflag(m_nGgqs);
        view->eGetData->setM_nggqsflag(m_nDataGgqs);
        view = nullptr;
        ZstViewTest::TearDown();
    }

    // Needed before calIt in tests that read label texts. Tests that only read the numbers left by
    // calZB2 do without it.
    void GiveLabels() { GiveValueLabels(*view); }

    tk::TRef<EQimZstView> view;

private:
    int32_t m_nCordsys = 0;
    int8_t m_nBroker = 0;
    // This flag is kept twice, once from m_custom and once from eGetData, so each setter gets back
    // the value its own getter gave.
    int32_t m_nGgqs = 0;
    int32_t m_nDataGgqs = 0;
};

// Each row prepares the view, and calZB2 must then leave the expected top and bottom price. Most
// of the rows come out symmetric: the larger distance from the close is used on both sides, so a
// high of 10.20 over a close of 10.00 puts the bottom at 9.80.
TEST_F(ZstScales, PriceRangeOfTheQuoteAndTheMinutes) {
    struct Case {
        const char* pszName;
        std::function<void(EQimZstView&)> setUp;
        float fMax;
        float fMin;
    };
    // In the three-decimals row the distance is 0.020 - 0.010 = 0.010, which would put the bottom
    // at 0, so the floor of 0.001 takes over and that scale is not symmetric.
    const Case cases[] = {
        {"limit prices bound the scale whatever the trades",
         [](EQimZstView& v) {
             v.m_custom->setM_nzst_cordsys(1);
             EQimSinHqInfo q = ScaleQuote(1, 10.00F, 10.20F, 10.00F);
             // The limits lie outside the traded prices 10.00 to 10.20, so the result shows which
             // of the two was used.
             q.fztj = 11.00F;
             q.fdtj = 9.00F;
             v.currInfo = q;
             v.m_MinuteData = {ScaleMinute(570, 10.00F, 10.00F, 100),
                               ScaleMinute(571, 10.20F, 10.10F, 100)};
         },
         11.00F, 9.00F},
        {"the limit setting without limit prices uses the day's prices",
         [](EQimZstView& v) {
             v.m_custom->setM_nzst_cordsys(1);
             v.currInfo = ScaleQuote(1, 10.00F, 10.20F, 10.00F);
         },
         10.20F, 9.80F},
        {"a day traded between 10.00 and 10.20 is made symmetric about the close",
         [](EQimZstView& v) {
             v.currInfo = ScaleQuote(1, 10.00F, 10.20F, 10.00F);
             v.m_MinuteData = {ScaleMinute(570, 10.00F, 10.00F, 100),
                               ScaleMinute(571, 10.20F, 10.10F, 100)};
         },
         10.20F, 9.80F},
        {"an index of under 4 points spans two steps of 1 each side",
         [](EQimZstView& v) {
             // The day moved by 1 point only. Two steps of 1 on each side of 3000 give 3002 and
             // 2998.
             EQimSinHqInfo q = ScaleQuote(1, 3000.0F, 3001.0F, 3000.0F);
             q.zsflag = true;
             v.currInfo = q;
         },
         3002.0F, 2998.0F},
        {"a small index takes a hundredth of its high as the step",
         [](EQimZstView& v) {
             // The step is 50.2 / 100 = 0.502, and two of them on each side of 50 give 51.004 and
             // 48.996.
             EQimSinHqInfo q = ScaleQuote(1, 50.0F, 50.2F, 50.0F);
             q.zsflag = true;
             v.currInfo = q;
         },
         50.0F + 2 * 0.502F, 50.0F - 2 * 0.502F},
        {"three decimals: a low below 0.00001 becomes 0.001",
         [](EQimZstView& v) { v.currInfo = ScaleQuote(1, 0.010F, 0.020F, 0.0F, 3); }, 0.020F,
         0.001F},
        {"a flat day keeps half a percent each side",
         [](EQimZstView& v) {
             v.m_custom->setM_nzst_cordsys(1);
             EQimSinHqInfo q = ScaleQuote(1, 10.00F, 0, 0);
             // Both limits equal the close, so the range has no height. Half a percent of 10.00 is
             // 0.05, which gives 10.05 and 9.95.
             q.fztj = 10.00F;
             q.fdtj = 10.00F;
             v.currInfo = q;
         },
         10.05F, 9.95F},
        {"no close and no price give no scale",
         [](EQimZstView& v) { v.currInfo = ScaleQuote(1, 0, 0, 0); }, 0, 0},
        {"no quote at all gives no scale", [](EQimZstView& v) { v.currInfo.reset(); }, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The setting and the minutes are cleared before each row, because most rows set only the
        // quote and would otherwise be measured with the minutes of an earlier one.
        view->m_custom->setM_nzst_cordsys(0);
        view->m_MinuteData.clear();
        c.setUp(*view);
        view->calZB2();
        EXPECT_NEAR(view->m_dMaxPrice, c.fMax, 1e-4);
        EXPECT_NEAR(view->m_dMinPrice, c.fMin, 1e-4);
    }
}

// Gaps in the minutes are filled in order, each from the minute before it or from the close, and
// the volume and open interest limits are then taken with a margin.
TEST_F(ZstScales, AverageRepairsAndVolumeScales) {
    view->currInfo = ScaleQuote(30, 10.00F, 10.10F, 9.90F);
    view->m_custom->setM_nzst_cordsys(0);
    view->m_MinuteData = {
        ScaleMinute(570, 10.00F, 0.0F, 100, 5300),    // no average: the close
        ScaleMinute(571, 10.05F, 200.0F, 300, 5200),  // 20 times the close: the previous average
        ScaleMinute(572, 0.0F, 10.02F, 0, 4900),      // no price: the previous price; not traded
        ScaleMinute(573, 9.95F, 10.01F, 1200, 5100),
    };
    view->calZB2();
    // A reference and not a copy: calZB2 repairs the view's own list in place, and the checks
    // below read the repaired values.
    const std::vector<Minute_Unit>& m = view->m_MinuteData;
    EXPECT_FLOAT_EQ(m[0].average, 10.00F);
    EXPECT_FLOAT_EQ(m[1].average, 10.00F);
    EXPECT_FLOAT_EQ(m[2].now, 10.05F);
    EXPECT_FLOAT_EQ(m[2].average, 10.02F);
    EXPECT_FLOAT_EQ(view->m_dMaxVol, 1200 * 1.1F);
    // Open interest over the traded minutes only.
    EXPECT_FLOAT_EQ(view->m_dMaxCCL, 5300 * 1.01F);
    // Minute 572 has an open interest of 4900 but no volume. Had it counted, the bottom would be
    // 4900 * 0.98 = 4802 and not 5100 * 0.98 = 4998.
    EXPECT_FLOAT_EQ(view->m_dMinCCL, 5100 * 0.98F);
    // Index volumes are counted in hundreds.
    EQimSinHqInfo index = *view->currInfo;
    index.zsflag = true;
    view->currInfo = index;
    view->calZB2();
    // The same largest minute of 1200 now gives 1320 / 100 = 13.2.
    EXPECT_FLOAT_EQ(view->m_dMaxVol, 1200 * 1.1F / 100);
}

TEST_F(ZstScales, MultiDayTakesTheFirstTradedPriceAsBaseAndWidensHalfAPercent) {
    const ZstFixture days = LoadZstFixture("five_days.txt");
    view->m_bduorzst = true;
    // The base price starts out invalid, so the value checked below has to come from calZB2.
    view->m_fbaseprice = FmlInvalidValue();
    EQimSinHqInfo q = days.quote;
    // With the quote's high and low at 0, the range can only come from the minutes.
    q.maxP = q.minP = 0;
    view->currInfo = q;
    view->m_custom->setM_nzst_cordsys(0);
    view->m_MinuteData = days.Minutes();
    // Read before calZB2, which may change the minutes in place.
    const float fFirst = view->m_MinuteData.front().now;
    view->calZB2();
    // The range is that of the days' prices and averages, not of the close.
    float fHigh = 0, fLow = 1e9F;
    // Runs after calZB2, so it measures the list as repaired, averages included. A price of 0
    // still in the list would pull the low down to 0.
    for (const Minute_Unit& m : view->m_MinuteData) {
        fHigh = std::max({fHigh, m.now, m.average});
        fLow = std::min({fLow, m.now, m.average});
    }
    EXPECT_FLOAT_EQ(view->m_fbaseprice, fFirst);
    EXPECT_NEAR(view->m_dMaxPrice, fHigh * 1.005, 1e-3);
    EXPECT_NEAR(view->m_dMinPrice, fLow * 0.995, 1e-3);
}

// The results feed drawing coordinates and texts, so an overflow or a NaN in the input must not
// come through in any scale field. Only finiteness is checked here, not the values.
TEST_F(ZstScales, ScaleFieldsStayFiniteOnExtremeValues) {
    struct Case {
        const char* pszName;
        EQimSinHqInfo quote;
        std::vector<Minute_Unit> minutes;
    };
    // A float ends at about 3.4e38, so doubling 3e38 or adding two such prices already overflows
    // to infinity.
    EQimSinHqInfo huge = ScaleQuote(1, 3e38F, 3e38F, 1e-30F);
    huge.zsflag = true;
    EQimSinHqInfo nan = ScaleQuote(10, NAN, INFINITY, -INFINITY);
    nan.fztj = NAN;
    nan.buyP = {"nan"};
    const Case cases[] = {
        {"prices at the top of the float range",
         huge,
         {ScaleMinute(570, 3e38F, 3e38F, UINT32_MAX, INT32_MAX),
          ScaleMinute(571, -3e38F, 1, 1, INT32_MIN)}},
        {"NaN and infinite quote and minute prices",
         nan,
         {ScaleMinute(570, NAN, INFINITY, 10), ScaleMinute(571, -INFINITY, NAN, 20),
          ScaleMinute(-5, 1, 1, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        for (int nCord : {0, 1}) {
            view->m_custom->setM_nzst_cordsys(nCord);
            view->currInfo = c.quote;
            // Set again on each pass, because calZB2 repairs the minutes in place and the second
            // setting would otherwise get input already cleaned by the first.
            view->m_MinuteData = c.minutes;
            // INT32_MIN has no positive counterpart in 32 bits, so negating it or taking its
            // absolute value as an int overflows.
            view->m_JhjjData = {{0, NAN, INT32_MIN, INT32_MIN}};
            view->calZB2();
            for (float f :
                 {view->m_dMaxPrice, view->m_dMinPrice, view->m_dPriceStep, view->m_dMaxVol,
                  view->m_dmaxJhjjVol, view->m_dMaxCCL, view->m_dMinCCL, view->m_fbaseprice})
                EXPECT_TRUE(std::isfinite(f)) << f;
        }
    }
    // The multi-day base price halfway between two prices near the top of
    // the float range is still a number.
    GiveLabels();
    view->m_custom->setM_nzst_cordsys(0);
    view->m_bduorzst = true;
    // Adding 3e38 to 3e38 before halving would give infinity, and the label would then read "inf".
    // The text must also not be empty, since an empty one would pass the first check.
    view->currInfo = ScaleQuote(1, 3e38F, 3e38F, 3e38F);
    view->m_MinuteData = {ScaleMinute(570, 3e38F, 3e38F, 1)};
    view->calIt();
    EXPECT_EQ(view->aBaseP->text().find("inf"), std::string::npos) << view->aBaseP->text();
    EXPECT_FALSE(view->aBaseP->text().empty());
}

TEST_F(ZstScales, VolumeTextsAndTheFundTest) {
    struct VolCase {
        float fVol;
        const char* pszBreed;
        const char* pszText;
    };
    view->currInfo = ScaleQuote(1, 10, 10, 10);
    // The short form starts above 10000, not at it: 10000 stays whole and 10001 becomes 1.0万. For
    // BREED_ZS the volume is divided by 100 first, so 1500000 counts as 15000 and reads 1.5万.
    for (const VolCase& c : std::vector<VolCase>{{5000, "", "5000"},
                                                 {10000, "", "10000"},
                                                 {10001, "", "1.0万"},
                                                 {200000000, "", "2.0亿"},
                                                 {1500000, "BREED_ZS", "1.5万"},
                                                 {NAN, "", "0"}}) {
        view->m_strbreedlb = c.pszBreed;
        EXPECT_EQ(view->formatVol(c.fVol), c.pszText) << c.fVol;
    }

    struct HqCase {
        int32_t nField;
        float fVolume;
        float fAverage;
        int32_t nDecimals;
        const char* pszText;
    };
    // Field 9 gives the quote's volume and field 16 its average price; field 5 gives an empty
    // text. The limit differs from formatVol: 99999 is still written whole and 100000 is the first
    // to be shortened.
    for (const HqCase& c : std::vector<HqCase>{
             {9, 100000, 0, 2, "10.0万"},
             {9, 99999, 0, 2, "99999"},
             {9, 100000000, 0, 2, "1.0亿"},
             {9, 0, 0, 2, "0"},
             {9, NAN, 0, 2, "0"},
             {16, 0, 12.3456F, 3, "12.346"},
             // Decimals outside 0 to 5 count as 2; never part of a format.
             {16, 0, 12.3456F, 9, "12.35"},
             {16, 0, 12.3456F, -1, "12.35"},
             {5, 1000, 1, 2, ""},
         }) {
        EQimSinHqInfo q = ScaleQuote(1, 10, 10, 10);
        q.volume = c.fVolume;
        q.fjj = c.fAverage;
        q.xsflag = c.nDecimals;
        view->currInfo = q;
        EXPECT_EQ(view->GetJsHq(c.nField), c.pszText) << c.nField << " " << c.fVolume;
    }

    // The answer depends on m_gglb alone here; the quote left by the loop above plays no part in
    // the expected values.
    for (const char* psz :
         {"JYSJJ", "ZQHG", "ABOTHER", "FUND", "BFUND", "SMFUND", "QSFUND", "QSBFUND"}) {
        view->m_gglb = psz;
        EXPECT_TRUE(view->IsJjzqflag()) << psz;
    }
    for (const char* psz : {"KCB", "CYB", "JYSZS", "BKZS", ""}) {
        view->m_gglb = psz;
        EXPECT_FALSE(view->IsJjzqflag()) << psz;
    }
}

TEST_F(ZstScales, MarketTypeOfEveryMarketNumber) {
    // The table, written out independently of the code's order of tests.
    const auto Expected = [](int n, bool bWp, const std::string& code) -> int {
        // The flag matters only for 10 to 20: 12 gives 105, 10 and 11 give 104, and 13 to 20 give
        // 102, while without it all of them give 100.
        if (n == 12) return bWp ? 105 : 100;
        if (n == 10 || n == 11) return bWp ? 104 : 100;
        if (n >= 13 && n <= 20) return bWp ? 102 : 100;
        // Number 70 is the only one decided by the code: one that starts with "US" gives 103,
        // others 101.
        if (n == 70) return code.rfind("US", 0) == 0 ? 103 : 101;
        for (int m : {0, 1, 4, 5, 6, 7, 8, 9, 33, 34, 38, 44, 56, 57, 58})
            if (n == m) return 100;
        for (int m : {22, 27, 31, 32, 43, 48, 49, 71})
            if (n == m) return 101;
        for (int m : {37, 40, 41, 74, 75, 76})
            if (n == m) return 103;
        // Numbers in none of the lists, negative ones included, fall through to 102.
        return 102;
    };
    // "U" and the empty code are shorter than the "US" prefix, so the comparison must cope with
    // too few characters.
    for (const std::string code : {"USAAPL", "00700", "U", ""}) {
        EQimSinHqInfo q = ScaleQuote(70, 10, 10, 10);
        q.gpcode = code;
        view->currInfo = q;
        for (bool bWp : {false, true}) {
            view->m_bwpflag = bWp;
            for (int n = -1; n <= 80; ++n)
                EXPECT_EQ(view->getMarketTypeFromSetCode(static_cast<int16_t>(n)),
                          Expected(n, bWp, code))
                    << n << " wp " << bWp << " code " << code;
        }
    }
    // Without a quote there is no code to look at, so 70 gets the answer for a code that doesn't
    // start with "US".
    view->currInfo.reset();
    EXPECT_EQ(view->getMarketTypeFromSetCode(70), 101);
    EXPECT_EQ(view->getMarketTypeFromSetCode(-32768), 102);
}

TEST_F(ZstScales, AxisTextsFollowTheDecimalsAndTheMarketType) {
    GiveLabels();
    // An index of 1000 points or more shows whole prices.
    EQimSinHqInfo index = ScaleQuote(1, 3000, 3050.4F, 2990);
    index.zsflag = true;
    view->currInfo = index;
    view->calIt();
    EXPECT_EQ(view->aMaxP->text(), "3050");
    EXPECT_EQ(view->aBaseP->text(), "3000");
    // Both sides of the limit of 1000 are covered: this index stays below it and keeps two
    // decimals. The high is 9.90 above the close, more than the 5 below, so it sets the top.
    index = ScaleQuote(1, 990, 999.9F, 985);
    index.zsflag = true;
    view->currInfo = index;
    view->calIt();
    EXPECT_EQ(view->aMaxP->text(), "999.90");
    // The middle change is read back from the middle price's text.
    EXPECT_EQ(view->aHMidP->text(), "994.95");
    // The middle price is (990 + 999.90) / 2 = 994.95, and 4.95 / 990 is 0.50%.
    EXPECT_EQ(view->aHMidZf->text(), "0.50%");

    struct VolCase {
        int32_t nSetcode;
        uint32_t nMinuteVol;
        const char* pszMax;
        const char* pszMid;
    };
    // The top is the largest minute times 1.1 and the middle is half of that. For market 31,
    // 110000 is shortened but 55000 is not. For market 1, 300000000 stays in 万, while for market
    // 74 it moves on to 亿.
    for (const VolCase& c : std::vector<VolCase>{
             {1, 100000, "11.0万", "5.5万"},
             {31, 100000, "11.0万", "55000"},
             {1, 272727273, "30000.0万", "15000.0万"},
             {74, 272727273, "3.0亿", "1.5亿"},
         }) {
        view->currInfo = ScaleQuote(c.nSetcode, 10, 10.1F, 9.9F);
        view->m_MinuteData = {ScaleMinute(570, 10, 10, c.nMinuteVol)};
        view->calIt();
        EXPECT_EQ(view->aMaxV->text(), c.pszMax) << c.nSetcode << " " << c.nMinuteVol;
        EXPECT_EQ(view->aMidV->text(), c.pszMid) << c.nSetcode << " " << c.nMinuteVol;
    }

    // Ordinary layout with every axis text hidden: the right blank is 35.
    view->m_bbrkfmode = false;
    view->m_bnoaxisflag = true;
    view->calIt();
    EXPECT_EQ(view->aMaxP->text(), "");
    EXPECT_FLOAT_EQ(view->m_nrightblank, 35);
    // A long top price widens it: "123456.80" is 9 narrow characters of 6.
    view->m_bnoaxisflag = false;
    view->m_MinuteData.clear();
    view->currInfo = ScaleQuote(1, 123456.78F, 123456.78F, 123456.78F);
    view->calIt();
    // Nine characters of 6 plus 5 make 59, which is more than the ordinary 35.
    EXPECT_FLOAT_EQ(view->m_nrightblank, 9 * 6 + 5);
    // The width is what both blanks leave of 800, so a wider right blank narrows the chart.
    EXPECT_FLOAT_EQ(view->perSecWidth, (800 - view->m_nleftblank - view->m_nrightblank) / 6);
}

TEST_F(ZstScales, CaptionsOfTheLastMinute) {
    GiveLabels();
    // The broker layout empties these captions, as shown further down, so the ordinary one must be
    // on before they are read.
    view->m_bbrkfmode = false;
    const tagEQIMCLRCFG& colours = view->eGetData->Colorcfg();
    struct Case {
        float fNow;
        int32_t nDecimals;
        const char* pszNow;
        const char* pszZaf;
        _EQIMCOLORREF colour;
    };
    // The change takes its own number of decimals: two when the quote has 2 or 3, and three for
    // the other values in this table. Price and change share one colour, picked by whether the
    // price is level with, above or below the close of 10.
    for (const Case& c : std::vector<Case>{
             {10.00F, 2, "10.00", "0.00%", colours.HQ_LEVELCOLOR},
             {10.10F, 3, "10.100", "1.00%", colours.HQ_KPCOLOR},
             {9.90F, 4, "9.9000", "-1.000%", colours.HQ_KNCOLOR},
             // Decimals outside 0 to 5 count as 2 in a price, never as a format.
             {10.00F, 9, "10.00", "0.000%", colours.HQ_LEVELCOLOR},
             {10.10F, -7, "10.10", "1.000%", colours.HQ_KPCOLOR},
         }) {
        view->currInfo = ScaleQuote(1, 10, 10.1F, 9.9F, c.nDecimals);
        // The two minutes differ in price and volume, so the captions show that the last one is
        // read. Its 150000 becomes 15.0万.
        view->m_MinuteData = {ScaleMinute(570, 9.95F, 9.95F, 10),
                              ScaleMinute(785, c.fNow, 10.0F, 150000)};
        view->calIt();
        EXPECT_EQ(view->lNow->text(), c.pszNow);
        EXPECT_EQ(view->lZaf->text(), c.pszZaf);
        EXPECT_EQ(view->lVol->text(), "15.0万");
        EXPECT_EQ(view->lNow->getTextColor(), EQimGetData::GetNSColor(c.colour)) << c.pszNow;
        EXPECT_EQ(view->lZaf->getTextColor(), EQimGetData::GetNSColor(c.colour)) << c.pszNow;
    }

    // A previous close of 0 shows no change rather than an infinite one.
    view->currInfo = ScaleQuote(1, 0, 10.1F, 9.9F);
    // ScaleQuote copied the close of 0 into the last price, so a real price is put back and only
    // the close is missing.
    view->currInfo->nowP = 10;
    view->calIt();
    EXPECT_EQ(view->lZaf->text(), "");
    EXPECT_EQ(view->aMaxZf->text(), "");

    // Futures show the open interest.
    view->currInfo = ScaleQuote(30, 480, 481, 479);
    // Here the minute's volume of 99 goes to the volume caption, and its open interest of 210000
    // goes to CCLValue as 21.0万.
    view->m_MinuteData = {ScaleMinute(1260, 480.5F, 480.2F, 99, 210000)};
    view->calIt();
    EXPECT_EQ(view->lVol->text(), "99");
    EXPECT_EQ(view->CCLLabel->text(), "持仓量 ");
    EXPECT_EQ(view->CCLValue->text(), "21.0万");
    EXPECT_EQ(view->CCLValue->alpha(), 1.0F);

    // With no stored minute the captions keep their texts...
    view->m_MinuteData.clear();
    view->calIt();
    EXPECT_EQ(view->lVol->text(), "99");
    // ...and the broker layout empties them all the same.
    view->m_bbrkfmode = true;
    // The captions still hold the futures texts at this point, so finding them empty afterwards
    // proves that they were emptied.
    view->calIt();
    EXPECT_EQ(view->lVol->text(), "");
    EXPECT_EQ(view->CCLValue->text(), "");

    // Minutes without a quote: the captions read the empty quote (no
    // decimals, no previous close).
    view->m_bbrkfmode = false;
    view->currInfo.reset();
    view->m_MinuteData = {ScaleMinute(570, 9.95F, 9.95F, 10)};
    view->calIt();
    // With no decimals, 9.95 rounds to 10.
    EXPECT_EQ(view->lNow->text(), "10");
    EXPECT_EQ(view->lZaf->text(), "");
}

// The notice is written into CCLLabel, the label that names the open interest for futures, so
// CCLValue beside it is made fully transparent. The broker flag decides whether there is a notice,
// and eGetData's flag picks its wording.
TEST_F(ZstScales, DelayNoticeOfAHongKongQuote) {
    GiveLabels();
    const ZstFixture day = LoadZstFixture("hk_delay.txt");
    view->eGetData->setM_nggqsflag(1);
    view->m_custom->setBbrkfflag(1);
    view->currInfo = day.quote;
    view->m_MinuteData = day.Minutes();
    view->calIt();
    EXPECT_TRUE(view->m_bysflag);
    EXPECT_EQ(view->CCLLabel->text(), "数据至少延时15分钟(行情由Qim公司提供)");
    EXPECT_EQ(view->CCLLabel->alpha(), 1.0F);
    EXPECT_EQ(view->CCLValue->alpha(), 0.0F);

    view->eGetData->setM_nggqsflag(0);
    view->calIt();
    EXPECT_EQ(view->CCLLabel->text(), "行情延时最少15分钟");

    view->m_custom->setBbrkfflag(0);
    // Cleared by hand to show that calIt sets it again for a delayed quote even when the notice
    // itself is left empty.
    view->m_bysflag = false;
    view->calIt();
    EXPECT_EQ(view->CCLLabel->text(), "");
    EXPECT_TRUE(view->m_bysflag);
}

}  // namespace
