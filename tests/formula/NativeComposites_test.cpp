// The composite natives against the same compositions written as formula
// text and run through the interpreter, and the dispatch of native records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "NativeFixture.h"
#include "formula/LibSupport.h"

namespace {

using Bars = std::vector<tag_BarRecord>;

// Names set with := give no output line, so the tests append their own outputs or use KK and DD in
// later text.
const char kStochastic[] =
    "KK:=SMA((CLOSE-LLV(LOW,38))*100/(HHV(HIGH,38)-LLV(LOW,38)),5,1);"
    "DD:=SMA(KK,10,1);";

// MT is the change of the doubly smoothed close in thousandths: from 10 to 10.05 gives 5. CDOWN1
// and CDOWN2 divide the bars with MT below 0 between them, and an unchanged MT belongs to CDOWN2.
// The texts below read these names, so this one has to come first.
const char kMomentum[] =
    "ME:=EMA(EMA(CLOSE,13),13);"
    "MT:=(ME-REF(ME,1))/REF(ME,1)*1000;"
    "MT1:=REF(MT,1);"
    "MT2:=REF(MT,2);"
    "MW:=100*WINNER(CLOSE*0.95);"
    "MG:=COST(85);"
    "CDOWN2:=MT<0 AND MT<=MT1;"
    "CDOWN1:=MT<0 AND MT>MT1;";

// CFADE excludes CUP, so a weaker but positive MT still counts as up when the MW and MG condition
// holds. A bar with MT equal to MT1 and without that condition is in neither state.
const char kUp[] =
    "CUP:=((MT>MT1) OR (MW>50 AND MG<CLOSE)) AND MT>0;"
    "CFADE:=(MT<MT1 AND MT>0) AND NOT(CUP);";

// With valid operands this is the same condition as in kUp, multiplied out: MT above 0 together
// with either a rise or the MW and MG condition.
const char kJoinedUp[] =
    "CUP:=(MT>0 AND MW>50 AND MG<CLOSE) OR (MT>MT1 AND MT>0);"
    "CFADE:=(MT<MT1 AND MT>0) AND NOT(CUP);";

// A0 to A3 show MT in one state each. A4 to A7 repeat them with BACKSET, which also marks the bar
// before, so a segment joins up with its predecessor.
const char kXlpl[] =
    "A0:IF(CDOWN1,MT,DRAWNULL);A1:IF(CUP,MT,DRAWNULL);A2:IF(CFADE,MT,DRAWNULL);"
    "A3:IF(CDOWN2,MT,DRAWNULL);A4:IF(BACKSET(CDOWN1,2),MT,DRAWNULL);"
    "A5:IF(BACKSET(CUP,2),MT,DRAWNULL);A6:IF(BACKSET(CFADE,2),MT,DRAWNULL);"
    "A7:IF(BACKSET(CDOWN2,2),MT,DRAWNULL);";

const char kBhhzd[] =
    "MB:=MT*2000;"
    "STICKLINE(CDOWN2,MB,0,2,0);STICKLINE(CDOWN1,MB,0,2,0);"
    "STICKLINE(CUP,MB,0,2,0);STICKLINE(CFADE,MB,0,2,0);"
    "A4:IF(CDOWN2,MT,DRAWNULL);A5:IF(CUP,MT,DRAWNULL);A6:IF(CFADE,MT,DRAWNULL);"
    "A7:IF(CDOWN1,MT,DRAWNULL);";

// A bar with both signals loses its buy in BU1, but not its sell. BU2 and SE2 then keep the first
// bar of a run: BU1 of 0, 1, 1, 1, 0, 1 gives BU2 of 0, 1, 0, 0, 0, 1. The two icons and four
// averages make six lines.
const char kBhhzt[] =
    "MX:=IF(MT>0 AND MT1<MT2 AND MT>MT1 AND KK>DD AND CLOSE<OPEN,1,0);"
    "BU0:=CROSS(KK,DD) OR ((MT>0 AND MT1<MT2 AND MT>MT1 AND KK>DD) AND MX=0) OR "
    "(KK>DD AND MT1<0) OR (MT>0 AND MT>MT1) OR (MT<0 AND MT1<MT2 AND MT>MT1) OR "
    "(MT<0 AND MT>MT1);"
    "SE0:=(MT>0 AND MT<MT1) OR (MT>0 AND CLOSE<OPEN AND MX) OR CROSS(DD,KK) OR "
    "(REF(KK,2)<REF(KK,1) AND KK<REF(KK,1)) OR (MT<0 AND MT1>MT2 AND MT<=MT1);"
    "BU1:=IF(BU0=1 AND SE0=1,0,BU0);"
    "BU2:=IF(REF(BU1,1),0,BU1);"
    "SE2:=IF(REF(SE0,1),0,SE0);"
    "DRAWICON(BU2,LOW,1);DRAWICON(SE2,HIGH,2);"
    "M5:MA(CLOSE,5);M10:MA(CLOSE,10);M20:MA(CLOSE,20);M60:MA(CLOSE,60);";

class NativeCompositesTest : public NativeTest {
protected:
    // The native's lines equal the text's, float for float over the whole
    // buffer but the trailer, which the native sets itself.
    void ExpectSameAsText(const char* pszCode, int nLines, const std::string& strText,
                          const Bars& bars) {
        CalcRun native = RunNative(pszCode, nLines, {}, bars);
        CalcRun text = RunText(strText, bars);
        ASSERT_EQ(native.nResult, 0) << pszCode;
        ASSERT_EQ(text.nResult, 0) << pszCode;
        // A line holds six floats per bar, and its trailer starts right after them at this index.
        size_t nValues = 6 * bars.size();
        bool bAnyValid = false;
        for (int j = 0; j < nLines; ++j) {
            const std::vector<float>& a = native.lines[j];
            const std::vector<float>& b = text.lines[j];
            for (size_t i = 0; i < nValues; ++i) {
                // Two NaNs pass even if their bits differ; for all other values the match has to
                // be exact, with no tolerance.
                ASSERT_TRUE(SameBits(a[i], b[i]) || (std::isnan(a[i]) && std::isnan(b[i])))
                    << pszCode << " line " << j << " float " << i << ": " << a[i] << " vs " << b[i];
            }
            bAnyValid = bAnyValid || !AllInvalid(native.Values(j));
        }
        // Two buffers without a single valid value would also match, so at least one line must
        // hold something.
        EXPECT_TRUE(bAnyValid) << pszCode;
    }
};

TEST_F(NativeCompositesTest, CompositesMatchTheirFormulaText) {
    for (unsigned nSeed : {5u, 29u}) {
        Bars bars = WalkDays(2000, nSeed);
        SetCapital(bars, 8e5f, 4e5f);
        ExpectSameAsText("BHHQS", 2, std::string(kStochastic) + "K:KK;D:DD;", bars);
        ExpectSameAsText("XLPL", 8, std::string(kMomentum) + kUp + kXlpl, bars);
        ExpectSameAsText("BHHZD", 8, std::string(kMomentum) + kJoinedUp + kBhhzd, bars);
        // kBhhzt reads MT as well as KK and DD, so both the momentum and the stochastic text have
        // to stand before it.
        ExpectSameAsText("BHHZT", 6, std::string(kMomentum) + kUp + kStochastic + kBhhzt, bars);
    }
}

TEST_F(NativeCompositesTest, DrawnLinesCarryTheirTrailers) {
    Bars bars = WalkDays(300, 3);
    // ExpectSameAsText stops before this index, so the first two trailer floats of the drawn lines
    // are checked here instead.
    size_t nTrailer = 6 * bars.size();
    CalcRun run = RunNative("BHHZD", 8, {}, bars);
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(run.lines[j][nTrailer], 2.0f);
        EXPECT_EQ(run.lines[j][nTrailer + 1], 5.0f);
    }
    run = RunNative("BHHZT", 6, {}, bars);
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(run.lines[j][nTrailer], 3.0f);
        EXPECT_EQ(run.lines[j][nTrailer + 1], 3.0f);
    }
    // No buy icon on two bars in a row; some bar shows one.
    std::vector<float> buy = run.Values(0);
    int nIcons = 0;
    for (size_t i = 1; i < buy.size(); ++i) {
        nIcons += FmlEqualsOne(buy[i]);
        EXPECT_FALSE(FmlEqualsOne(buy[i]) && FmlEqualsOne(buy[i - 1])) << i;
    }
    // Without an icon the check for neighbouring icons would pass on an empty line.
    EXPECT_GT(nIcons, 0);
}

TEST_F(NativeCompositesTest, XlplMarksAFallingMomentumOnly) {
    Bars bars = WalkDays(400, 19);
    CalcRun run = RunNative("XLPL", 8, {}, bars);
    CalcRun t = RunText(std::string(kMomentum) + "A:MT;B:MT1;", bars);
    std::vector<float> m = t.Values(0), m1 = t.Values(1);
    int nChecked = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (!FmlIsValid(m[i]) || !FmlIsValid(m1[i]) || !(m[i] < 0 && m[i] <= m1[i])) continue;
        EXPECT_EQ(run.Values(3)[i], m[i]);
        for (int j = 0; j < 3; ++j)
            EXPECT_FALSE(FmlIsValid(run.Values(j)[i]));
        ++nChecked;
    }
    // Guards against a walk in which no bar met the condition and nothing was compared.
    EXPECT_GT(nChecked, 0);
}

TEST_F(NativeCompositesTest, DispatchFindsNativesInGroupZeroOnly) {
    Bars bars = WalkDays(80, 1);
    tag_INDEXINFO* pRecord = Add(kFmlGroupIndicator, "BB", "");
    pRecord->nLineNum = 2;
    // 0 for the period kind lies outside [2, 60]: the default 6 is used.
    SetParam(pRecord, 0, "M", 2, 60, 6, 0);
    CalcRun run = RunIndex(kFmlGroupIndicator, pRecord->nIndexNo, bars, kFmlPeriodDay, 2);
    ASSERT_EQ(run.nResult, 0);
    // An explicit 6 must give the same smoothed line as the stored 0 that fell back to the
    // default.
    CalcRun six = RunNative("BB", 2, {6}, bars);
    EXPECT_EQ(run.Values(1), six.Values(1));
    EXPECT_TRUE(FmlIsValid(run.Values(0)[39]) && FmlIsValid(run.Values(1)[79]));

    tag_INDEXINFO* pSelect = Add(kFmlGroupSelect, "BB", "");
    pSelect->nLineNum = 2;
    run = RunIndex(kFmlGroupSelect, pSelect->nIndexNo, bars, kFmlPeriodDay, 2);
    EXPECT_EQ(run.nResult, -1);
    // A record that finds no native returns -1, and its line reads as zeros, not as invalid
    // values.
    EXPECT_EQ(run.Values(0), std::vector<float>(bars.size(), 0.0f));
    // A code name outside the table finds nothing.
    tag_INDEXINFO* pOther = Add(kFmlGroupIndicator, "bb", "");
    run = RunIndex(kFmlGroupIndicator, pOther->nIndexNo, bars, kFmlPeriodDay, 2);
    EXPECT_EQ(run.nResult, -1);
    for (const char* pszCode :
         {"MSI",     "BB",     "WIDTH", "ASI",   "NVI",   "PVI",  "SC",   "ZXNH",
          "SAR",     "SSR",    "SSRP",  "VTY",   "NDB",   "PAV",  "PAVE", "MCST",
          "KDJ-QIM", "BOLL-M", "XLPL",  "BHHQS", "BHHZD", "BHHZT"}) {
        // Each name must be found in the indicator group and must be absent from the select group,
        // so a native added to the table belongs in this list too.
        EXPECT_NE(FmlFindNative(pszCode, kFmlGroupIndicator), nullptr) << pszCode;
        EXPECT_EQ(FmlFindNative(pszCode, kFmlGroupSelect), nullptr) << pszCode;
    }
}

TEST_F(NativeCompositesTest, HostilePricesRunCleanly) {
    Bars bars = WalkDays(120, 23);
    // The bad values sit on neighbouring bars, so the smoothing and the 38-bar windows meet
    // several of them at once. Only the result code is checked.
    bars[50].fClose = kNaN;
    bars[51].fHigh = INFINITY;
    bars[52].fLow = -1e30f;
    bars[53].fClose = 0.0f;
    for (const char* pszCode : {"BHHQS", "XLPL", "BHHZD", "BHHZT"}) {
        CalcRun run = RunNative(pszCode, 8, {}, bars);
        EXPECT_EQ(run.nResult, 0) << pszCode;
    }
    // With a single bar, every reference to an earlier bar points before the start of the data.
    CalcRun run = RunNative("BHHZT", 6, {}, DayBars({5.0f}));
    EXPECT_EQ(run.nResult, 0);
}

}  // namespace
