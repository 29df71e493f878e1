// The indicator drawing of the intraday chart read back through the
// recorder: the pass's frame (panes, slots, early ends, range labels), every
// line style and record kind as the formula engine computes them from small
// user formulas over a 240-minute stock day fed through the intake, the
// refused picture names, and result planes holding the invalid marker or
// NaN.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "SessionManager/XLog.h"
#include "formula/FormulaTypes.h"
#include "formula/MainCalcInterface.h"
#include "platform/ui/DrawRecorder.h"
#include "platform/ui/Window.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "tests/ui/intraday/ZstDrawList.h"
#include "tests/ui/intraday/ZstViewFixture.h"
#include "ui/config/CustomSetting.h"
#include "ui/config/EQimGetData.h"
#include "ui/config/PositionInfo.h"
#include "ui/quote/hub/QIMCoreSDKDelegateios.h"
#include "ui/shell/sdk/QimNSText.h"

namespace {

tk::CColor DrawColour(const _EQIMCOLORREF& c) {
    return EQimGetData::GetNSColor(c);
}

// 240 minutes of a Shanghai stock (09:31 to 11:30, 13:01 to 15:00): the
// price swings about 10.5; the first minute has no volume, and minute 130
// neither price nor volume.
std::vector<Minute_Unit> StockDay() {
    std::vector<Minute_Unit> day(240);
    for (size_t i = 0; i < day.size(); ++i) {
        Minute_Unit& m = day[i];
        const auto k = static_cast<int>(i);
        // k = 119 gives 690 (11:30), k = 120 gives 781 (13:01) and k = 239 gives 900 (15:00), so a
        // minute bears the time at which it ends.
        m.minute = static_cast<int16_t>(k < 120 ? 571 + k : 781 + (k - 120));
        // One swing takes 2π × 7, about 44 minutes, so the price passes 10.5 roughly every 22
        // minutes. Several cases need this, since they expect values on both sides of 10.5. The
        // second term adds at most 0.008.
        m.now = 10.5F + 1.2F * std::sin(static_cast<float>(k) / 7.0F) +
                0.002F * static_cast<float>(k % 5);
        m.average = 10.5F;
        m.nowvol = static_cast<uint32_t>(800 + (k * 37) % 900);
    }
    day[0].nowvol = 0;
    day[130].nowvol = 0;
    day[130].now = 0;
    return day;
}

EQimSinHqInfo StockQuote() {
    EQimSinHqInfo q;
    q.setcode = 1;
    q.gpcode = "600000";
    q.gpname = "PFYH";
    q.closeP = 10.5F;
    q.openP = 10.5F;
    // The high and low enclose the generated prices, whose extremes are about 11.708 and 9.3.
    q.maxP = 11.75F;
    q.minP = 9.25F;
    q.nowP = 10.6F;
    q.volume = 250000;
    q.xsflag = 2;
    return q;
}

// A user formula compiled by the engine from its text; added once per
// process under its code name.
const tag_INDEXINFO* UserFormula(const std::string& code, const std::string& text,
                                 int32_t nDrawMode = 0) {
    CMainCalcInterface* pCalc = ZstTestCore()->GetTCalc();
    if (pCalc == nullptr) return nullptr;
    // A code that already exists is answered as it stands, and text and draw mode are then
    // ignored. A case that wants another formula therefore needs another code; one that wants the
    // same formula again may pass any text.
    if (const tag_INDEXINFO* p = pCalc->FindFormula(0, code.c_str())) return p;
    // The record takes a writable, zero-terminated text, so the formula is copied into a buffer
    // that lives to the end of this function.
    std::vector<char> body(text.begin(), text.end());
    body.push_back('\0');
    tag_INDEXINFO record{};
    std::strncpy(record.acCode, code.c_str(), sizeof(record.acCode) - 1);
    std::strncpy(record.acName, code.c_str(), sizeof(record.acName) - 1);
    record.lpszDefTxt = body.data();
    record.nDrawMode = nDrawMode;  // 1: drawn over the price pane
    if (pCalc->AddUserFormula(&record) != 1) {
        char report[kFmlReportLineBytes * 4] = {};
        int16_t nStart = 0, nLength = 0;
        pCalc->GetCompileError(&nStart, &nLength, report, sizeof report);
        ADD_FAILURE() << code << " does not compile: " << report;
        return nullptr;
    }
    FmlReleaseProgram(&record);
    // The answer is the engine's own record, looked up anew; the local one ends with this
    // function.
    return pCalc->FindFormula(0, code.c_str());
}

// Settings the cases change, put back afterwards (the hub's record is shared).
class DrawSettings {
public:
    // The values are read while the object is built, so it has to exist before the first setter is
    // called. It keeps a reference, so the settings must outlive it.
    explicit DrawSettings(CustomSetting& s)
        : m_s(s),
          m_nFt(s.nftnum_zst()),
          m_nRate(s.njhjjrate()),
          m_nK(s.nklinetype()),
          m_bNoYx(s.bnoyxztzb()),
          m_bPlus(s.m_bzqhg_plustime()),
          m_bJhjjShow(s.bJhjj_showflag()),
          m_bJhjjVert(s.bJhjj_gnflag_vert()) {}
    ~DrawSettings() {
        m_s.setNftnum_zst(m_nFt);
        m_s.setNjhjjrate(m_nRate);
        m_s.setNklinetype(m_nK);
        m_s.setBnoyxztzb(m_bNoYx);
        m_s.setM_bzqhg_plustime(m_bPlus);
        m_s.setBJhjj_showflag(m_bJhjjShow);
        m_s.setBJhjj_gnflag_vert(m_bJhjjVert);
    }

private:
    CustomSetting& m_s;
    int32_t m_nFt, m_nRate, m_nK;
    int8_t m_bNoYx, m_bPlus, m_bJhjjShow, m_bJhjjVert;
};

// Lines the logger writes while a case runs.
std::vector<std::string> g_logLines;
// The hook is a plain function pointer and can carry no state, so the lines go to a global list,
// which the case clears before it draws.
void TakeLogLine(int, const char* pszLine) {
    g_logLines.emplace_back(pszLine);
}

// A vertical view of one Shanghai stock, 800 by 760, with five sub-panes and the day already fed.
// A case puts a formula on a pane with Show or ShowUser, draws that single pane into the recorder
// with Draw, and compares the calls with positions worked out by X, Bottom and the view's own
// getZBYPos.
class ZstDrawTest : public ZstViewTest {
protected:
    void SetUp() override {
        ZstViewTest::SetUp();
        ZstViewParams params;
        params.fWidth = 800;
        params.fHeight = 760;
        params.zqdm = "600000";
        params.nSetcode = 1;
        view = MakeView(params);
        // Taken before the two setters below, or it would save the values of the cases instead of
        // the shared ones.
        settings = std::make_unique<DrawSettings>(*view->m_custom);
        view->m_custom->setNftnum_zst(5);
        view->m_custom->setBnoyxztzb(0);
        view->m_bqimvertmode = true;
        // Keeps the call-auction strip away, so the minutes begin at the left margin as X assumes.
        view->m_bnojhjjflag = true;
        quote = StockQuote();
        view->showMinute(StockDay(), &quote);
    }
    void TearDown() override {
        // The settings object is reached through the view, so the old values are written back
        // before the view is let go.
        settings.reset();
        view = nullptr;
        ZstViewTest::TearDown();
    }

    // The pane shows the formula, computed by the engine.
    void Show(int32_t nPane, const std::string& code) {
        // The name picks the formula first, and the run then fills List(nPane) with its results.
        // Without the run the list would not belong to the new formula.
        view->SetInitZb(code, nPane);
        view->calZBFromTcalc();
    }
    // A user formula on a pane.
    void ShowUser(int32_t nPane, const std::string& code, const std::string& text) {
        // The price pane takes formulas of draw mode 1. If the text does not compile, the
        // assertion leaves this helper before Show, and the calling case goes on.
        ASSERT_NE(UserFormula(code, text, nPane == 0 ? 1 : 0), nullptr);
        Show(nPane, code);
    }
    ZstDrawList Draw(int32_t nPane) {
        // Cleared first, so the counts and lists a case reads come from one pass over one pane.
        recorder.Clear();
        view->drawZb(recorder, nPane);
        return ReadDrawList(recorder);
    }
    // Pane 2 is the default branch, so a number outside 0 to 5 also answers pane 2's list. The
    // reference is to the view's own vector and shows the results of later runs.
    const std::vector<zb_Unit>& List(int32_t nPane) {
        switch (nPane) {
            case 0:
                return view->m_ZbDataTop;
            case 1:
                return view->m_ZbDataMid;
            case 3:
                return view->m_ZbDataf3;
            case 4:
                return view->m_ZbDataf4;
            case 5:
                return view->m_ZbDataf5;
            default:
                return view->m_ZbData;
        }
    }
    // The x of minute j with the day's slots and no strip.
    float X(int32_t j) {
        const EQimZstView& v = *view;
        const float W = static_cast<float>(v.viewWidth - v.m_nleftblank) - v.m_nrightblank;
        const float T = container.getTimeDistanceWithMarketID(1, "600000");
        // Slots share the width between the blanks, and a minute lies at least 1 point right of
        // the left blank. With a width of 720 and 240 slots, minute 10 is 30 points in, while
        // minute 0 is 1 point in and not 0.
        return static_cast<float>(v.m_nleftblank) + std::max(1.0F, static_cast<float>(j) * W / T);
    }
    float Bottom(int32_t nPane) {
        // The drawing bottom is one point above the lower edge: a pane at y 100 with height 50 has
        // it at 149.
        const tk::CRect r = view->GetZbRect(nPane);
        return static_cast<float>(r.Y() + r.Height() - 1);
    }
    const tagEQIMCLRCFG& Colours() { return view->eGetData->Colorcfg(); }
    size_t Count(const std::string& op) { return recorder.StringsOf(op).size(); }

    tk::TRef<EQimZstView> view;
    std::unique_ptr<DrawSettings> settings;
    EQimSinHqInfo quote;
    tk::CDrawRecorder recorder;
};

// --- The pass ---------------------------------------------------------------------

TEST_F(ZstDrawTest, PassFrameEndsEarlyOrDrawsWithRangeLabels) {
    ShowUser(2, "ZDLINE", "X:C;");
    ASSERT_EQ(List(2).size(), 240u);
    ASSERT_GT(view->GetZbRect(2).Height(), 10);

    // The ordinary pass: anti-aliased, the line, both range labels.
    ZstDrawList list = Draw(2);
    EXPECT_EQ(recorder.Strings().front(), "SetShouldAntialias(1)");
    EXPECT_EQ(Count("DrawText"), 2u);

    struct Case {
        const char* what;
        std::function<void(EQimZstView&)> set;
        int32_t nPane;
    };
    // The pass needs m_LeftNum + m_DrawNum to fit the 240 units: 0 + 241 and 1 + 240 both go past
    // them. One sub-pane leaves pane 2 without height. An early end comes before the first call,
    // so not even the anti-aliasing setting is recorded.
    const std::vector<Case> cases = {
        {"history vertical mode", [](EQimZstView& v) { v.m_bqimvertmode_hisflag = true; }, 2},
        {"sub-panes hidden", [](EQimZstView& v) { v.m_bhideftflag = true; }, 2},
        {"fewer units than minutes drawn", [](EQimZstView& v) { v.m_DrawNum = 241; }, 2},
        {"a window past the units", [](EQimZstView& v) { v.m_LeftNum = 1; }, 2},
        {"a pane without height", [](EQimZstView& v) { v.m_custom->setNftnum_zst(1); }, 2},
        {"no pane of that number", [](EQimZstView&) {}, 6},
        {"a negative pane number", [](EQimZstView&) {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t nLeft = view->m_LeftNum, nDraw = view->m_DrawNum;
        c.set(*view);
        Draw(c.nPane);
        EXPECT_TRUE(recorder.Calls().empty());
        // The window, the flags and the pane count are put back here, or the early end of one case
        // would also end the following ones.
        view->m_LeftNum = nLeft, view->m_DrawNum = nDraw;
        view->m_bqimvertmode_hisflag = view->m_bhideftflag = false;
        view->m_custom->setNftnum_zst(5);
    }
}

TEST_F(ZstDrawTest, HiddenSubPanesLeaveThePricePaneDrawn) {
    // DRAWTEXT is recorded as DrawTextAtPoint and range labels as DrawText, so the formula's own
    // text cannot be mistaken for a label below.
    ShowUser(0, "ZDTOP", "DRAWTEXT(1,C,'t');");
    view->m_bhideftflag = true;
    // The panes have to be laid out again after the flag changes.
    view->OnReSize();
    Draw(0);
    EXPECT_FALSE(recorder.Calls().empty());
    // No range labels in the price pane.
    EXPECT_EQ(Count("DrawText"), 0u);
    for (int32_t k = 1; k <= 5; ++k) {
        Draw(k);
        EXPECT_TRUE(recorder.Calls().empty()) << k;
    }
}

TEST_F(ZstDrawTest, RangeLabelTexts) {
    ShowUser(2, "ZDLINE", "X:C;");
    struct Case {
        const char* what;
        float fVolume;
        int32_t nDecimals;
        bool bVolumeFormula;
        bool bEmpty;
        int32_t nShown;  // decimals written
    };
    // Decimals are shown up to 3, so 4 gives 3, while values out of range such as -1 and 12 give
    // 2. A volume of 0.00001 counts as no trade yet: both labels are still drawn, but empty.
    const std::vector<Case> cases = {
        {"two decimals", 250000, 2, false, false, 2},
        {"three decimals", 250000, 3, false, false, 3},
        {"four decimals still three", 250000, 4, false, false, 3},
        {"decimals -1 count as 2", 250000, -1, false, false, 2},
        {"decimals 12 count as 2", 250000, 12, false, false, 2},
        {"before the first trade", 0.00001F, 2, false, true, 0},
        {"the volume indicator", 250000, 2, true, false, -1},
    };
    const int32_t nVol = view->m_nvolzbindex;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->currInfo->volume = c.fVolume;
        view->currInfo->xsflag = c.nDecimals;
        // Naming the pane's own formula as the volume formula switches its labels to formatVol;
        // the other cases keep the real number.
        view->m_nvolzbindex = c.bVolumeFormula ? view->m_nbotzbindex : nVol;
        Draw(2);
        std::vector<std::string> texts;
        for (const tk::CDrawCall& call : recorder.Calls())
            if (call.op == "DrawText") texts.push_back(call.text);
        ASSERT_EQ(texts.size(), 2u);
        if (c.bEmpty) {
            EXPECT_EQ(texts[0], "");
            EXPECT_EQ(texts[1], "");
            continue;
        }
        char expected[64];
        if (c.nShown >= 0) {
            // The same rounding as the label: a maximum of 11.708 reads 11.71 with two decimals
            // and 11.708 with three.
            std::snprintf(expected, sizeof expected, "%.*f", c.nShown, view->m_MaxZb);
            EXPECT_EQ(texts[0], expected);
            std::snprintf(expected, sizeof expected, "%.*f", c.nShown, view->m_MinZb);
            EXPECT_EQ(texts[1], expected);
        } else {
            EXPECT_EQ(texts[0], view->formatVol(view->m_MaxZb));
        }
    }
    view->m_nvolzbindex = nVol;
}

TEST_F(ZstDrawTest, SlotsWithTheStripShareAndRepurchaseMinutes) {
    ShowUser(2, "ZDLINE", "X:C;");
    // The strip shown: its share grows the slots by T / (rate - 1); a rate
    // of 1 or less gives no share.
    view->m_bnojhjjflag = false;
    view->m_gglb = "AGG";
    view->m_custom->setBJhjj_showflag(1);
    view->m_custom->setBJhjj_gnflag_vert(1);
    // The strip also depends on the layout. Without it the expected positions below would not
    // hold, so the case is skipped rather than failed.
    if (!view->IsJhjjFlag()) GTEST_SKIP() << "no call-auction strip in this layout";
    const float T = container.getTimeDistanceWithMarketID(1, "600000");
    struct Case {
        int32_t nRate;
        const char* zqlb;
        bool bPlus;
        float fSlots;
    };
    // With T = 240, a rate of 4 gives 240 + 240 / 3 = 320 slots. A rate of 1 would divide by zero
    // and 0 would shrink the day, so both leave 240. For ZQHG with the plus time, 30 minutes are
    // added instead of the share, which makes 270; without it the share applies as usual.
    const std::vector<Case> cases = {
        {4, "", false, T + T / 3},
        {1, "", false, T},
        {0, "", false, T},
        {4, "ZQHG", true, T + 30},
        {4, "ZQHG", false, T + T / 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nRate) + " " + c.zqlb);
        view->m_custom->setNjhjjrate(c.nRate);
        view->m_custom->setM_bzqhg_plustime(c.bPlus ? 1 : 0);
        view->m_zqlb = c.zqlb;
        const ZstDrawList list = Draw(2);
        ASSERT_FALSE(list.paths.empty());
        const ZstPath& line = list.paths.front();
        ASSERT_GE(line.points.size(), 10u);
        const float W =
            static_cast<float>(view->viewWidth - view->m_nleftblank) - view->m_nrightblank;
        // The minutes start to the right of the strip, whose width is the second-column width
        // times the base rate.
        const float x0 =
            static_cast<float>(view->m_nleftblank) + view->mySecWidth * view->m_fbaserate;
        // The tenth point is minute 9, since the line has no gap before it. With W = 640 and 320
        // slots it lies 18 points right of x0.
        EXPECT_FLOAT_EQ(static_cast<float>(line.points[9].x), x0 + 9 * W / c.fSlots);
        for (double n : list.numbers)
            EXPECT_TRUE(std::isfinite(n));
    }
}

// The pane's number is spoilt while its caption keeps the name. The pass has to draw the formula
// all the same and write the right number back, so that later passes find it directly.
TEST_F(ZstDrawTest, PaneFoundAgainByItsCaptionName) {
    ASSERT_NE(UserFormula("ZDFIND", "X:C;"), nullptr);
    Show(3, "ZDFIND");
    const int32_t nIndex = view->m_nf3zbindex;
    ASSERT_GT(nIndex, 0);
    view->m_nf3zbindex = 30000;  // names no formula
    Draw(3);
    EXPECT_FALSE(recorder.Calls().empty());
    EXPECT_EQ(view->m_nf3zbindex, nIndex);
}

// --- Line styles ------------------------------------------------------------------

TEST_F(ZstDrawTest, PlainLinesBridgeOrBreakGaps) {
    // A division by zero is missing: one gap at minute 60.
    ShowUser(2, "ZDGAP", "X:IF(BARSCOUNT(C)=60,1/0,C);");
    const std::vector<zb_Unit>& units = List(2);
    int32_t nGaps = 0;
    for (const zb_Unit& u : units)
        nGaps += view->IsNanZb(u, 0) ? 1 : 0;
    // At least one gap is required and not exactly one, because the day also has a minute without
    // a price; the checks below use the counted number.
    ASSERT_GE(nGaps, 1);
    // This is the engine's shared record, so a type set here holds for later lookups too; it is
    // put back to 15 at the end.
    tag_INDEXINFO* pFormula = ZstTestCore()->GetTCalc()->FindFormula(0, "ZDGAP");
    for (int nType : {15, 0}) {
        SCOPED_TRACE(nType);
        pFormula->nType = static_cast<uint8_t>(nType);
        const ZstDrawList list = Draw(2);
        ASSERT_FALSE(list.paths.empty());
        const ZstPath& line = list.paths.front();
        size_t nMoves = 0;
        for (const ZstPath::Point& p : line.points)
            nMoves += p.bMove ? 1 : 0;
        // A user formula breaks the line at every gap; another bridges it.
        EXPECT_EQ(nMoves, nType == 15 ? static_cast<size_t>(nGaps) + 1 : 1u);
        EXPECT_EQ(line.points.size(), units.size() - static_cast<size_t>(nGaps));
        const float fUnit = view->m_posInfo->GGK_fxt_xxx();
        EXPECT_FLOAT_EQ(static_cast<float>(line.state.fWidth), fUnit);
        // Point 5 is minute 5, because no gap comes before it.
        EXPECT_FLOAT_EQ(static_cast<float>(line.points[5].x), X(5));
        EXPECT_FLOAT_EQ(static_cast<float>(line.points[5].y),
                        view->getZBYPos(2, 2, view->GetZbValue(units[5], 0)));
    }
    pFormula->nType = 15;
}

TEST_F(ZstDrawTest, UndrawableValuesGapSkipOrEnd) {
    // Over the price pane with values off its scale refused: minute 60 maps
    // nowhere.
    view->m_custom->setBnoyxztzb(1);
    struct Case {
        const char* code;
        const char* text;
    };
    // BARSCOUNT starts at 0 with the first minute, so the factor hits index 60. There the price of
    // about 10 becomes about 1000: a valid number, but one for which the price scale has no
    // position. The four styles react differently to it.
    const std::vector<Case> cases = {
        {"ZDUPLAIN", "X:IF(BARSCOUNT(C)=60,C*100,C);"},
        {"ZDUDOT", "X:IF(BARSCOUNT(C)=60,C*100,C),DOTLINE;"},
        {"ZDUCIRC", "X:IF(BARSCOUNT(C)=60,C*100,C),CIRCLEDOT;"},
        {"ZDULSTK", "X:IF(BARSCOUNT(C)=60,C*100,C),LINESTICK;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ShowUser(0, c.code, c.text);
        const std::vector<zb_Unit>& units = List(0);
        ASSERT_EQ(units.size(), 240u);
        int32_t nBad = -1;
        // The mapping itself is asked which minute it refuses, so the case does not rely on where
        // the formula put it. The search stops at the first one.
        for (int32_t m = 0; m < 240 && nBad < 0; ++m)
            if (!FmlIsValid(view->getZBYPos(2, 0, view->GetZbValue(units[m], 0)))) nBad = m;
        // Greater than 0, because the checks need drawn minutes before the bad one.
        ASSERT_GT(nBad, 0) << "no undrawable minute";
        int32_t nDrawable = 0;
        for (int32_t m = 0; m < 240; ++m)
            nDrawable += !view->IsNanZb(units[m], 0) &&
                                 FmlIsValid(view->getZBYPos(2, 0, view->GetZbValue(units[m], 0)))
                             ? 1
                             : 0;
        const ZstDrawList list = Draw(0);
        const std::string code = c.code;
        if (code == "ZDUPLAIN") {
            ASSERT_EQ(list.paths.size(), 1u);
            size_t nMoves = 0;
            for (const ZstPath::Point& p : list.paths[0].points)
                nMoves += p.bMove ? 1 : 0;
            EXPECT_GE(nMoves, 2u);
            EXPECT_EQ(list.paths[0].points.size(), static_cast<size_t>(nDrawable));
        } else if (code == "ZDUDOT") {
            // Each segment stroked on its own; none touches the bad minute.
            EXPECT_EQ(list.paths.size(), static_cast<size_t>(nDrawable) - 2);
            for (const ZstPath& p : list.paths) {
                EXPECT_EQ(p.state.dash, std::vector<double>{3});
                EXPECT_FALSE(p.points[0].x < X(nBad) && p.points[1].x > X(nBad));
            }
            // Cleared afterwards.
            EXPECT_EQ(recorder.StringsOf("SetLineDash").back(), "SetLineDash(0)");
        } else if (code == "ZDUCIRC") {
            EXPECT_EQ(Count("AddArc"), static_cast<size_t>(nDrawable));
        } else {
            // The sticks and joins up to the bad minute, nothing after it.
            for (const ZstPath& p : list.paths)
                for (const ZstPath::Point& pt : p.points)
                    EXPECT_LT(pt.x, X(nBad));
            // Zero lies off the price scale too: no sticks there, joins only.
            const bool bZero = FmlIsValid(view->getZBYPos(2, 0, 0));
            // With the bad minute at 60 there are 59 joins between minutes 0 to 59, and 60 sticks
            // on top when zero can be drawn, which makes 119 paths.
            EXPECT_EQ(list.paths.size(), static_cast<size_t>(nBad - 1 + (bZero ? nBad : 0)));
        }
    }
}

TEST_F(ZstDrawTest, StickStylesAndDots) {
    const tagEQIMCLRCFG& c = Colours();
    const tk::CColor up = DrawColour(c.HQ_KPCOLOR), down = DrawColour(c.HQ_KNCOLOR2);

    // Volume sticks from the drawing bottom; the day's first minute rises;
    // minutes without volume draw none.
    ShowUser(2, "ZDVOL", "X:VOL,VOLSTICK;");
    {
        const std::vector<zb_Unit>& units = List(2);
        size_t nPositive = 0;
        for (const zb_Unit& u : units)
            nPositive += view->GetZbValue(u, 0) >= 0.00001F ? 1 : 0;
        // Makes sure the day really holds a minute without volume, or the counts below could not
        // show that such minutes are left out.
        ASSERT_LT(nPositive, units.size());
        const ZstDrawList list = Draw(2);
        ASSERT_EQ(list.rects.size(), nPositive);
        // A stick is filled and outlined, so it shows up in both lists. With a width of 0 the
        // outline is what gives it visible thickness.
        ASSERT_EQ(list.paths.size(), nPositive);
        EXPECT_EQ(list.rects[0].state.fill, up);
        for (const ZstFilledRect& r : list.rects) {
            EXPECT_EQ(r.r.Width(), 0);
            EXPECT_FLOAT_EQ(static_cast<float>(r.r.Y() + r.r.Height()), Bottom(2));
            EXPECT_GE(r.r.Height(), 0.5);
        }
        EXPECT_FLOAT_EQ(static_cast<float>(list.rects[0].r.X()), X(0));
    }

    // Two-coloured sticks about the zero line.
    ShowUser(2, "ZDCSTK", "X:C-10.5,COLORSTICK;");
    {
        const std::vector<zb_Unit>& units = List(2);
        const ZstDrawList list = Draw(2);
        // Mode 1 is the mapping that these sticks share with the zero line, so y0 serves as the
        // start of the sticks as well as the height of the axis.
        const float y0 = view->getZBYPos(1, 2, 0);
        const auto axis = StrokesOf(list, DrawColour(c.HQ_AXISCOLOR));
        ASSERT_EQ(axis.size(), 1u);
        EXPECT_FLOAT_EQ(static_cast<float>(axis[0]->points[0].y), y0);
        size_t nUp = 0, nDown = 0;
        for (const ZstPath& p : list.paths) {
            // The axis is told apart by address, as StrokesOf answers pointers into this same
            // list.
            if (&p == axis[0]) continue;
            ASSERT_EQ(p.points.size(), 2u);
            EXPECT_FLOAT_EQ(static_cast<float>(p.points[0].y), y0);
            // y grows downwards, so a smaller y means a value above zero. A stick that ends
            // exactly on the line counts for neither side.
            if (p.points[1].y < y0) {
                EXPECT_EQ(p.state.stroke, up);
                ++nUp;
            } else if (p.points[1].y > y0) {
                EXPECT_EQ(p.state.stroke, down);
                ++nDown;
            }
        }
        EXPECT_GT(nUp, 10u);
        EXPECT_GT(nDown, 10u);
        (void)units;
    }

    // Dots: rising or falling against the next value.
    ShowUser(2, "ZDSTICK", "X:C-10.5,STICK;");
    {
        const std::vector<zb_Unit>& units = List(2);
        Draw(2);
        std::vector<tk::CColor> colours;
        tk::CColor stroke;
        // An arc call does not carry its colour, so the walk remembers the last stroke colour set
        // before it.
        for (const tk::CDrawCall& call : recorder.Calls()) {
            if (call.op == "SetStrokeColor")
                stroke = tk::CColor::Rgb(call.args[0], call.args[1], call.args[2], call.args[3]);
            if (call.op == "AddArc") {
                EXPECT_DOUBLE_EQ(call.args[2], 0.2);
                colours.push_back(stroke);
            }
        }
        ASSERT_EQ(colours.size(), units.size());
        // Stops before the last dot, which has no next value to compare with. Neighbours at the
        // same height are passed over too, since neither direction applies to them.
        for (size_t m = 0; m + 1 < units.size(); ++m) {
            const float y = view->getZBYPos(3, 2, view->GetZbValue(units[m], 0));
            const float yn = view->getZBYPos(3, 2, view->GetZbValue(units[m + 1], 0));
            if (y != yn) {
                EXPECT_EQ(colours[m], y > yn ? up : down) << m;
            }
        }
    }

    // Circles, crosses and points per minute.
    struct Case {
        const char* code;
        const char* text;
        const char* op;
        size_t nPerMinute;
    };
    // A cross is two strokes and so takes two MoveTo calls: 480 for 240 minutes. NODRAW must not
    // even begin a path.
    const std::vector<Case> cases = {
        {"ZDCIRC", "X:C,CIRCLEDOT;", "AddArc", 1},
        {"ZDCROSS", "X:C,CROSSDOT;", "MoveTo", 2},
        {"ZDPOINT", "X:C,POINTDOT;", "DrawTextAtPoint", 1},
        {"ZDNONE", "X:C,NODRAW;", "BeginPath", 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        ShowUser(2, k.code, k.text);
        Draw(2);
        EXPECT_EQ(Count(k.op), k.nPerMinute * List(2).size());
    }
    const auto arcs = recorder.StringsOf("AddArc");
    // Drawn again because the loop ended with the NODRAW formula, whose recording holds no arc.
    // The formula is already compiled and is simply found.
    ShowUser(2, "ZDCIRC", "X:C,CIRCLEDOT;");
    Draw(2);
    const tk::CDrawCall* pArc = nullptr;
    for (const tk::CDrawCall& call : recorder.Calls())
        if (call.op == "AddArc" && pArc == nullptr) pArc = &call;
    ASSERT_NE(pArc, nullptr);
    EXPECT_DOUBLE_EQ(pArc->args[2], 0.35);
    EXPECT_DOUBLE_EQ(pArc->args[3], 0);
    EXPECT_DOUBLE_EQ(pArc->args[4], -2 * M_PI);
    EXPECT_EQ(pArc->args[5], 1);  // clockwise
}

TEST_F(ZstDrawTest, LineWidthsDashClearedAndLinesNotDrawn) {
    // A dotted line, then a solid one; the NODRAW line in between draws
    // nothing.
    ShowUser(2, "ZDMIX", "A:C,DOTLINE;B:C+0.1,NODRAW;D:C-0.1,LINETHICK0;E:C+0.2,LINETHICK3;");
    const ZstDrawList list = Draw(2);
    std::map<double, size_t> byWidth;
    bool bDashedAfterDots = false;
    bool bSeenSolid = false;
    for (const ZstPath& p : list.paths) {
        // Dotted segments have two points and the continuous lines many, so the length tells the
        // styles apart. Once a continuous line has been seen, a dash on a later path would mean
        // that the dotted line's setting was left on.
        if (p.points.size() > 2) {
            bSeenSolid = true;
            EXPECT_TRUE(p.state.dash.empty());
            ++byWidth[p.state.fWidth];
        } else if (bSeenSolid && !p.state.dash.empty()) {
            bDashedAfterDots = true;
        }
    }
    EXPECT_FALSE(bDashedAfterDots);
    // Thickness 0 of a user formula: width 0 for the pass, no plain line.
    EXPECT_EQ(byWidth.size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<float>(byWidth.begin()->first), 3 * view->m_posInfo->GGK_fxt_xxx());
    const auto widths = recorder.StringsOf("SetLineWidth");
    // Thickness 0 still has to reach the recorder as a width, although no plain line follows with
    // it.
    EXPECT_NE(std::find(widths.begin(), widths.end(), "SetLineWidth(0)"), widths.end());
}

// --- Candles, stick lines, bands and slope lines --------------------------------------

TEST_F(ZstDrawTest, CandlesInTheThreeStyles) {
    const tagEQIMCLRCFG& c = Colours();
    // Rising, falling and level candles in turn.
    ShowUser(2, "ZDKLINE",
             "R:=MOD(BARSCOUNT(C),3);"
             "X:DRAWKLINE(C+0.2,C,C-0.2,IF(R=0,C+0.1,IF(R=1,C-0.1,C)));");
    for (int32_t nStyle : {0, 1, 2}) {
        SCOPED_TRACE(nStyle);
        view->m_custom->setNklinetype(nStyle);
        const ZstDrawList list = Draw(2);
        if (nStyle == 2) {
            // Bars: one path of three strokes per minute, ticks 1.5 long.
            ASSERT_GE(list.paths.size(), 3u);
            // Six points are three strokes of two: the high-low line, then the tick to the left
            // ending in point 3 and the tick to the right ending in point 5.
            const ZstPath& bar = list.paths[0];
            ASSERT_EQ(bar.points.size(), 6u);
            EXPECT_FLOAT_EQ(static_cast<float>(bar.points[3].x), X(0) - 1.5F);
            // The counter starts at 0 and the open is C, so minute 0 closes 0.1 higher, minute 1
            // closes 0.1 lower and minute 2 closes level. Paths 0, 1 and 2 therefore have the
            // three colours in that order.
            EXPECT_FLOAT_EQ(static_cast<float>(bar.points[5].x), X(0) + 1.5F);
            EXPECT_EQ(bar.state.stroke, DrawColour(c.HQ_KPCOLOR));
            EXPECT_EQ(list.paths[1].state.stroke, DrawColour(c.HQ_KNCOLOR2));
            EXPECT_EQ(list.paths[2].state.stroke, DrawColour(c.HQ_LEVELCOLOR));
            EXPECT_TRUE(list.rects.empty());
            continue;
        }
        // Candles: a body rectangle 0 wide for rising and falling minutes.
        ASSERT_GE(list.rects.size(), 2u);
        EXPECT_EQ(list.rects[0].r.Width(), 0);
        EXPECT_EQ(list.rects[0].state.stroke, DrawColour(c.HQ_KPCOLOR));
        // Style 0 fills the rising body with the rising colour. Style 1 keeps that outline but
        // fills with the background, which makes the body look hollow; falling bodies are filled
        // in both styles.
        EXPECT_EQ(list.rects[0].state.fill,
                  DrawColour(nStyle == 0 ? c.HQ_KPCOLOR : c.HQ_BACKCOLOR));
        EXPECT_EQ(list.rects[1].state.fill, DrawColour(c.HQ_KNCOLOR2));
        // The level candle: a zero-length stroke and the high-low line.
        const auto level = StrokesOf(list, DrawColour(c.HQ_LEVELCOLOR));
        ASSERT_GE(level.size(), 2u);
        // Open equals close, so both ends of the stroke share one y. Minute 2 is the first level
        // one, hence X(2).
        EXPECT_EQ(level[0]->points[0].y, level[0]->points[1].y);
        EXPECT_FLOAT_EQ(static_cast<float>(level[0]->points[0].x), X(2));
    }
}

TEST_F(ZstDrawTest, StickLineWidthsAndEmptyTypes) {
    struct Case {
        const char* code;
        const char* text;
        bool bRect;
        double fLeftOfX, fWidth;
        bool bFilled;
    };
    // Width 100 gives a rectangle from 2.6 left of the minute to 3.6 right of it, 6.2 in all. The
    // last argument is the empty type: 0 fills the rectangle, 1 draws just its outline. The flat
    // case has equal prices at both ends.
    const std::vector<Case> cases = {
        {"ZDSTK0", "X:STICKLINE(1,C,C+0.1,0,0);", false, 0, 0, false},
        {"ZDSTK100", "X:STICKLINE(1,C,C+0.1,100,0);", true, 2.6, 6.2, true},
        {"ZDSTK100H", "X:STICKLINE(1,C,C+0.1,100,1);", true, 2.6, 6.2, false},
        {"ZDSTKFLAT", "X:STICKLINE(1,C,C,100,0);", true, 2.6, 6.2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ShowUser(2, c.code, c.text);
        const ZstDrawList list = Draw(2);
        const float x = X(3);
        if (!c.bRect) {
            // Width 0: a single line at x + 0.5.
            ASSERT_GT(list.paths.size(), 3u);
            EXPECT_FLOAT_EQ(static_cast<float>(list.paths[3].points[0].x), x + 0.5F);
            continue;
        }
        if (c.bFilled) {
            ASSERT_GT(list.rects.size(), 3u);
            EXPECT_NEAR(list.rects[3].r.X(), x - c.fLeftOfX, 1e-4);
            EXPECT_NEAR(list.rects[3].r.Width(), c.fWidth, 1e-4);
            // Matters for the flat case: both ends map to the same y, and without a least height
            // of 1 the stick would vanish.
            EXPECT_GE(list.rects[3].r.Height(), 1);
        } else {
            ASSERT_GT(list.paths.size(), 3u);
            EXPECT_NEAR(list.paths[3].points[0].x, x - c.fLeftOfX, 1e-4);
            EXPECT_NEAR(list.paths[3].points[1].x - list.paths[3].points[0].x, c.fWidth, 1e-4);
            EXPECT_TRUE(list.rects.empty());
        }
    }
    // Dashed outline for other empty types, cleared afterwards.
    ShowUser(2, "ZDSTKD", "X:STICKLINE(1,C,C+0.1,100,-1);");
    const ZstDrawList list = Draw(2);
    ASSERT_FALSE(list.paths.empty());
    EXPECT_EQ(list.paths[0].state.dash, std::vector<double>{3});
    // Five points: the four corners and the way back to the first.
    EXPECT_EQ(list.paths[0].points.size(), 5u);
    EXPECT_EQ(recorder.StringsOf("SetLineDash").back(), "SetLineDash(0)");
}

TEST_F(ZstDrawTest, BandSplitAtItsCrossing) {
    ShowUser(2, "ZDBAND", "X:DRAWBAND(C,RGB(255,0,0),10.5,RGB(0,0,255));");
    const ZstDrawList list = Draw(2);
    // The lowest byte of the number is red, so RGB(255,0,0) is 0x0000FF and RGB(0,0,255) is
    // 0xFF0000.
    const tk::CColor red = EQimGetData::GetNSColor2(0x0000FF);
    const tk::CColor blue = EQimGetData::GetNSColor2(0xFF0000);
    size_t nTriangles = 0, nQuads = 0;
    for (const ZstPath& p : list.paths) {
        EXPECT_EQ(p.nMode, tk::kPathFillStroke);
        EXPECT_TRUE(p.state.fill == red || p.state.fill == blue);
        // Between two minutes the band has four corners. Where the price passes 10.5 in between,
        // it falls into two triangles that meet at the crossing, one in each colour, so triangles
        // come in pairs.
        if (p.points.size() == 3) ++nTriangles;
        if (p.points.size() == 4) ++nQuads;
    }
    // The swing crosses 10.5 several times: two triangles at each crossing.
    EXPECT_GE(nTriangles, 4u);
    EXPECT_EQ(nTriangles % 2, 0u);
    EXPECT_GT(nQuads, 100u);
    // The first minute's band has no width.
    ASSERT_FALSE(list.paths.empty());
    EXPECT_FLOAT_EQ(static_cast<float>(list.paths[0].points[0].x),
                    static_cast<float>(list.paths[0].points[2].x));
}

TEST_F(ZstDrawTest, SlopeLinesByDirection) {
    struct Case {
        const char* code;
        const char* text;
        size_t nStrokes;
    };
    // The day's prices scale the pane (the first line, one path); one sloped
    // line starts at minute 100 at 10.5, mid-pane.
    const std::vector<Case> cases = {
        {"ZDSLV", "Y:C;X:DRAWSL(BARSCOUNT(C)=100,10.5,10000,20,0);", 1},
        {"ZDSLV2", "Y:C;X:DRAWSL(BARSCOUNT(C)=100,10.5,10000,20,2);", 2},
        {"ZDSLD3", "Y:C;X:DRAWSL(BARSCOUNT(C)=100,10.5,10000,20,3);", 0},
        {"ZDSLDM", "Y:C;X:DRAWSL(BARSCOUNT(C)=100,10.5,10000,20,-1);", 0},
        {"ZDSLH", "Y:C;X:DRAWSL(BARSCOUNT(C)=100,10.5,0,20,1);", 1},
        {"ZDSLW", "Y:C;X:DRAWSL(BARSCOUNT(C)=100,10.5,0.01,6,0);", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        ShowUser(2, c.code, c.text);
        const ZstDrawList list = Draw(2);
        // The extra path is the price line Y, which comes first, so the sloped strokes begin at
        // index 1.
        ASSERT_EQ(list.paths.size(), c.nStrokes + 1);
        const std::string code = c.code;
        const float y0 = view->getZBYPos(2, 2, 10.5F);
        const float x = X(100);
        if (c.nStrokes > 0) {
            EXPECT_FLOAT_EQ(static_cast<float>(list.paths[1].points[0].x), x);
            EXPECT_FLOAT_EQ(static_cast<float>(list.paths[1].points[0].y), y0);
        }
        if (code == "ZDSLV" || code == "ZDSLV2") {
            // Vertical: len points up, and down for the leftward part, kept
            // inside the pane.
            const float fTop = static_cast<float>(view->GetZbRect(2).Y()) + 1;
            const ZstPath& p = list.paths[1];
            EXPECT_FLOAT_EQ(static_cast<float>(p.points[1].x), x);
            // With the limit at y 100 and a start at 115, the end would be 115 - 20 = 95 and is
            // held at 100.
            EXPECT_FLOAT_EQ(static_cast<float>(p.points[1].y), std::max(fTop, y0 - 20));
            if (code == "ZDSLV2") {
                EXPECT_FLOAT_EQ(static_cast<float>(list.paths[2].points[1].y),
                                std::min(Bottom(2) - 1, y0 + 20));
            }
        }
        if (code == "ZDSLH") {
            // A level line is measured in points and not in minutes: 20 points to the left of the
            // start.
            EXPECT_FLOAT_EQ(static_cast<float>(list.paths[1].points[1].x), x - 20);
        }
        if (code == "ZDSLW") {
            // Broken: start to step 1, step 2 to step 3, step 4 to step 5.
            EXPECT_FLOAT_EQ(static_cast<float>(list.paths[1].points[1].x), X(101));
            EXPECT_FLOAT_EQ(static_cast<float>(list.paths[2].points[0].x), X(102));
            EXPECT_FLOAT_EQ(static_cast<float>(list.paths[2].points[1].x), X(103));
            // Step 5 has climbed 5 × 0.01, so the last stroke ends at the height of 10.55.
            EXPECT_FLOAT_EQ(static_cast<float>(list.paths[3].points[1].y),
                            view->getZBYPos(2, 2, 10.5F + 5 * 0.01F));
        }
    }
}

// --- Texts, numbers, rectangles and backgrounds ----------------------------------------

TEST_F(ZstDrawTest, TextsNumbersAndFixedTexts) {
    const tk::CRect pane = view->GetZbRect(2);
    // Texts at the pane's top and bottom are kept inside it.
    ShowUser(2, "ZDTXT",
             "X:DRAWTEXT(BARSCOUNT(C)=10,1000,'hi');Y:DRAWTEXT(BARSCOUNT(C)=20,-1000,'lo');");
    Draw(2);
    // Pointers into the recorder's own calls, good until the next Draw clears it.
    std::vector<const tk::CDrawCall*> texts;
    for (const tk::CDrawCall& call : recorder.Calls())
        if (call.op == "DrawTextAtPoint") texts.push_back(&call);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, "hi");
    EXPECT_FLOAT_EQ(static_cast<float>(texts[0]->args[0]), X(10));
    // 1000 lies far above the prices, so the unlimited position would be well outside the pane;
    // the text is held within 2 to 10 points of its top.
    EXPECT_GE(texts[0]->args[1], pane.Y() + 2);
    EXPECT_LT(texts[0]->args[1], pane.Y() + 10);
    // The lowest text ends 1 point above the drawing bottom.
    const tk::CFontDesc font = QimNSFont::qimFontOfSize(8, false);
    const double h = QimNSString::sizeWithMyFont("lo", &font, 0).height;
    EXPECT_EQ(texts[1]->text, "lo");
    EXPECT_FLOAT_EQ(static_cast<float>(texts[1]->args[1]), Bottom(2) - static_cast<float>(h) - 1);

    // Numbers with the security's decimals, 2 right of the minute.
    ShowUser(2, "ZDNUM", "X:DRAWNUMBER(BARSCOUNT(C)=10,C,12.3456);");
    for (int32_t nDecimals : {3, -1, 12}) {
        SCOPED_TRACE(nDecimals);
        view->currInfo->xsflag = nDecimals;
        Draw(2);
        // The Draw above has cleared the recorder, so the pointers gathered before it are dropped
        // before the list is read again.
        texts.clear();
        for (const tk::CDrawCall& call : recorder.Calls())
            if (call.op == "DrawTextAtPoint") texts.push_back(&call);
        ASSERT_EQ(texts.size(), 1u);
        // 12.3456 has 12.346 at three decimals. Both -1 and 12 are out of range and count as two,
        // which gives 12.35.
        EXPECT_EQ(texts[0]->text, nDecimals == 3 ? "12.346" : "12.35");
        EXPECT_FLOAT_EQ(static_cast<float>(texts[0]->args[0]), X(10) + 2);
    }
    view->currInfo->xsflag = 2;

    // Fixed texts: only the first minute's.
    ShowUser(2, "ZDFIX", "X:DRAWTEXT_FIX(BARSCOUNT(C)>=10,0.5,0.5,0,'fx');");
    Draw(2);
    // The condition holds from index 10 to 239, that is for 230 minutes, yet the text appears
    // once.
    EXPECT_EQ(recorder.StringsOf("DrawTextAtPoint").size(), 1u);
}

TEST_F(ZstDrawTest, BackgroundsAndRelativeRectangles) {
    const tk::CRect pane = view->GetZbRect(2);
    // A gradient from red at the top to blue at the bottom, clipped.
    ShowUser(2, "ZDGBK", "X:DRAWGBK(BARSCOUNT(C)>=5,RGB(255,0,0),RGB(0,0,255),0,'',0);");
    Draw(2);
    const auto gradients = recorder.StringsOf("DrawLinearGradient");
    ASSERT_EQ(gradients.size(), 1u);
    const tk::CDrawCall* pGradient = nullptr;
    for (const tk::CDrawCall& call : recorder.Calls())
        if (call.op == "DrawLinearGradient") pGradient = &call;
    EXPECT_EQ(recorder.StringsOf("ClipToRect").size(), 1u);
    // A save without its restore would leave the clip in force for whatever is drawn afterwards.
    EXPECT_EQ(Count("SaveGState"), Count("RestoreGState"));
    (void)pGradient;
    EXPECT_NE(gradients[0].find("1,0,0,1"), std::string::npos) << gradients[0];
    EXPECT_NE(gradients[0].find("0,0,1,1"), std::string::npos) << gradients[0];
    // The colour at the top has to come first among the arguments; the other way round the
    // gradient would be upside down.
    EXPECT_LT(gradients[0].find("1,0,0,1"), gradients[0].find("0,0,1,1"));

    // A condition never true paints nothing.
    ShowUser(2, "ZDGBK0", "X:DRAWGBK(C>1000,RGB(255,0,0),RGB(0,0,255),0,'',0);");
    Draw(2);
    EXPECT_EQ(Count("DrawLinearGradient") + Count("FillRect"), 0u);

    // One colour fills the pane once.
    ShowUser(2, "ZDGBK1", "X:DRAWGBK(1,RGB(0,255,0),RGB(0,255,0),0,'',0);");
    const ZstDrawList one = Draw(2);
    // Two equal colours need no gradient, so a single fill of exactly the pane's rectangle is
    // expected, however many minutes meet the condition.
    ASSERT_EQ(one.rects.size(), 1u);
    EXPECT_EQ(one.rects[0].r, pane);

    // The upper half of the pane.
    ShowUser(2, "ZDRECT", "X:DRAWRECTREL(0,0,1000,500,RGB(0,0,255));");
    const ZstDrawList rect = Draw(2);
    // The coordinates are thousandths of the pane: 0 to 1000 is its full width and 0 to 500 its
    // upper half, so a pane 100 high gets a rectangle 50 high.
    ASSERT_EQ(rect.rects.size(), 1u);
    EXPECT_FLOAT_EQ(static_cast<float>(rect.rects[0].r.X()),
                    static_cast<float>(view->m_nleftblank));
    EXPECT_NEAR(rect.rects[0].r.Width(), pane.Width(), 1e-3);
    EXPECT_NEAR(rect.rects[0].r.Y(), pane.Y(), 1e-3);
    EXPECT_NEAR(rect.rects[0].r.Height(), pane.Height() / 2, 1e-3);
    EXPECT_EQ(rect.rects[0].state.fill, EQimGetData::GetNSColor2(0xFF0000));
}

// --- Picture names and bad planes --------------------------------------------------------

TEST_F(ZstDrawTest, PictureNamesFromFormulasOnlyInsideTheIconFolder) {
    // Level and hook belong to the process-wide logger. Both old values are kept and put back at
    // the end of the case.
    const int nOldLevel = qim::mobile::g_XLog.GetLevel();
    qim::mobile::g_XLog.SetLevel(qim::mobile::XLOG_WARN);
    const qim::mobile::PFN_XLOGLINE pOld = qim::mobile::g_XLog.SetLineHook(&TakeLogLine);
    const std::string long65(65, 'a');
    struct Case {
        const char* code;
        std::string name;
        bool bLooked;
    };
    // Names with a slash or backslash, the name .. and names over 64 characters are refused; 65
    // and 64 test both sides of that limit. The accepted names are looked up in ZbIcons.
    const std::vector<Case> cases = {
        {"ZDPIC1", "../../x", false}, {"ZDPIC2", "/etc/passwd", false},
        {"ZDPIC3", "a/b", false},     {"ZDPIC4", "a\\b", false},
        {"ZDPIC5", "..", false},      {"ZDPIC6", long65, false},
        {"ZDPIC7", "up.png", true},   {"ZDPIC8", std::string(64, 'b'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowUser(2, c.code, "X:DRAWGBK(1,0,0,0,'" + c.name + "',0);");
        // The engine hands the name on unchanged, so the refusal has to happen when the pane is
        // drawn.
        ASSERT_EQ(List(2)[0].GetGBK_Text(1), c.name);
        ZstSkinLookups().clear();
        g_logLines.clear();
        // Two passes show the difference: an accepted name is looked up in both, while a refusal
        // is logged in the first one and not repeated.
        for (int k = 0; k < 2; ++k)
            Draw(2);
        // Nothing is drawn either way.
        EXPECT_EQ(Count("FillRect") + Count("DrawImage") + Count("DrawLinearGradient"), 0u);
        if (c.bLooked) {
            ASSERT_EQ(ZstSkinLookups().size(), 2u);
            EXPECT_EQ(ZstSkinLookups()[0], "ZbIcons|" + c.name);
            EXPECT_TRUE(g_logLines.empty());
        } else {
            EXPECT_TRUE(ZstSkinLookups().empty());
            // Logged once, however often the pane is drawn.
            ASSERT_EQ(g_logLines.size(), 1u);
            EXPECT_NE(g_logLines[0].find("refused"), std::string::npos);
        }
    }
    qim::mobile::g_XLog.SetLineHook(pOld);
    qim::mobile::g_XLog.SetLevel(nOldLevel);
}

TEST_F(ZstDrawTest, InvalidAndNaNPlanesDrawNothingThere) {
    // Missing on the first five bars, the root of a negative number at bar 50.
    ShowUser(2, "ZDBAD",
             "QQ:=IF(BARSCOUNT(C)<5,1/0,IF(BARSCOUNT(C)=50,SQRT(0-C),C));"
             "AA:DRAWTEXT(QQ>0,QQ,'t');"
             "BB:DRAWICON(QQ>0,QQ,QQ);"
             "DD:DRAWGBK(QQ>0,QQ,QQ,0,'',QQ);"
             "EE:DRAWNUMBER(QQ>0,QQ,QQ);"
             "FF:DRAWSL(QQ>0,QQ,QQ,QQ,QQ);"
             "GG:STICKLINE(QQ>0,QQ,QQ,QQ,QQ);"
             "HH:DRAWKLINE(QQ,QQ,QQ,QQ);"
             "II:QQ,COLORSTICK;JJ:QQ,STICK;KK:QQ,VOLSTICK;LL:QQ,LINESTICK;MM:QQ,DOTLINE;NN:QQ;");
    const std::vector<zb_Unit>& units = List(2);
    ASSERT_EQ(units.size(), 240u);
    for (int32_t m = 0; m < 5; ++m) {
        SCOPED_TRACE(m);
        // The unit's own accessors number the lines from 1, so AA is 1 and BB is 2, whereas
        // GetZbValue and IsNanZb number them from 0. QQ is assigned with := and is no output line.
        EXPECT_FALSE(units[m].GetTextValue_has(1));
        EXPECT_EQ(units[m].GetIconValue_type(2), 0);
    }
    for (int32_t nPane : {2, 3}) {
        // The formula was compiled for pane 2 already and is found by its code, so the empty text
        // is never read.
        if (nPane == 3) ShowUser(3, "ZDBAD", "");
        const ZstDrawList list = Draw(nPane);
        // A missing value must not leak into any coordinate, width or other number of a call, so
        // all of them are checked and not just the positions.
        for (double f : list.numbers)
            EXPECT_TRUE(std::isfinite(f));
    }
    // The view's own planes changed to NaN and the marker.
    view->m_ZbData[7] = zb_Unit();
    view->m_ZbData[7].SetFloatValue(1, kNaN);
    const ZstDrawList list = Draw(2);
    for (double f : list.numbers)
        EXPECT_TRUE(std::isfinite(f));
}

}  // namespace

namespace {

// --- Pixels -------------------------------------------------------------------------

double ZdDistance(const tk::CColor& a, const tk::CColor& b) {
    // The largest difference of the three channels, from 0 to 1; alpha is ignored.
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

tk::CColor ZdPixel(cairo_surface_t* pSurface, double x, double y) {
    // Cairo may still hold drawing back, and the bytes can be read directly only after a flush.
    cairo_surface_flush(pSurface);
    // Rows lie a stride apart, which may exceed four bytes per pixel, so the row offset uses it:
    // the pixel (3, 10) is at 10 × stride + 12. Coordinates are cut to whole pixels, and the point
    // has to lie inside the surface.
    const unsigned char* p = cairo_image_surface_get_data(pSurface) +
                             static_cast<int>(y) * cairo_image_surface_get_stride(pSurface) +
                             4 * static_cast<int>(x);
    // ARGB32 in native order, opaque here.
    return tk::CColor::Rgb(p[2] / 255.0, p[1] / 255.0, p[0] / 255.0, 1);
}

// The six panes of the stock day (MA over the price pane, VOL, MACD, KDJ,
// RSI, BOLL) painted by the headless backend through its window, against a
// direct cairo drawing of MACD's sticks, the volume sticks and BOLL's lines
// computed from the engine's results with the pane mapping.
TEST_F(ZstDrawTest, HeadlessPixelsOfSixPanesAgainstDirectCairo) {
    // The index is the pane number, so the order matters: the sub-panes read below are 1 for VOL,
    // 2 for MACD and 5 for BOLL.
    const char* const names[] = {"MA", "VOL", "MACD", "KDJ", "RSI", "BOLL"};
    for (int32_t k = 0; k < 6; ++k)
        view->SetInitZb(names[k], k);
    view->calZBFromTcalc();
    for (int32_t k = 0; k < 6; ++k)
        ASSERT_EQ(List(k).size(), 240u) << names[k];
    EQimZstView& v = *view;
    const tk::CRect frame = v.Frame();
    auto pWindow = tk::MakeRef<tk::CWindow>(tk::CRect(0, 0, frame.Width(), frame.Height()));
    pWindow->SetContentView(view.get());
    // The window has to hold the view and be in front before the host renders it.
    pWindow->MakeKeyAndOrderFront();
    tk::CHeadlessWindowHost& host = *tk::CHeadlessWindowHost::Of(pWindow.get());
    host.Render();

    const tagEQIMCLRCFG& c = Colours();
    const tk::CColor back = DrawColour(c.HQ_BACKCOLOR);
    const tk::CColor up = DrawColour(c.HQ_KPCOLOR), down = DrawColour(c.HQ_KNCOLOR2);
    CMainCalcInterface* pCalc = ZstTestCore()->GetTCalc();
    const tag_INDEXINFO* pMacd = pCalc->GetFormulaAt(0, v.m_nbotzbindex);
    const tag_INDEXINFO* pBoll = pCalc->GetFormulaAt(0, v.m_nf5zbindex);
    ASSERT_NE(pMacd, nullptr);
    ASSERT_NE(pBoll, nullptr);

    // The direct drawing: background, then the same sticks and lines.
    cairo_surface_t* pDirect = cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(frame.Width()), static_cast<int>(frame.Height()));
    cairo_t* cr = cairo_create(pDirect);
    cairo_set_source_rgb(cr, back.r, back.g, back.b);
    cairo_paint(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    auto source = [&](const tk::CColor& col) { cairo_set_source_rgba(cr, col.r, col.g, col.b, 1); };
    struct Sample {
        double x, y;
        tk::CColor colour;
        const char* what;
    };
    std::vector<Sample> samples;

    // MACD's third line: sticks from the zero line of the centred mapping.
    int32_t nStickLine = -1;
    // The stick line is found by its style, so the case does not depend on its place in the
    // formula.
    for (int32_t i = 0; i < pMacd->nLineNum; ++i)
        if (pMacd->aLine[i].nLineStyle == 2) nStickLine = i;
    ASSERT_GE(nStickLine, 0);
    const float y0 = v.getZBYPos(1, 2, 0);
    const auto& macd = List(2);
    const int32_t nMacdThick = pMacd->aLine[nStickLine].nLineThick;  // packed record
    // A thickness of 0 counts as 1, so the sticks are at least 0.75 wide.
    cairo_set_line_width(cr, 0.75 * std::max(1, nMacdThick));
    for (int32_t j = 0; j < v.m_DrawNum; ++j) {
        const float f = v.GetZbValue(macd[j], nStickLine);
        if (!FmlIsValid(f)) continue;
        const float x = std::min(X(j), static_cast<float>(v.viewWidth) - v.m_nrightblank);
        // The height comes signed: a positive value gives a stick above y0 and a negative one a
        // stick below it, so a single subtraction serves both.
        const float h = v.getZBYPos2(3, 2, f);
        source(f > 0 ? up : down);
        cairo_move_to(cr, x, y0);
        cairo_line_to(cr, x, y0 - h);
        cairo_stroke(cr);
        // Mid-stick in a pixel column the stick fills, away from the other
        // lines of the pane.
        bool bClear = std::fabs(x - std::floor(x) - 0.5F) < 0.2F && std::fabs(h) > 2 && x > 60;
        // The other lines of the formula cross the sticks; the sample is dropped when one of them
        // passes within 2.5 points of the stick's middle.
        for (int32_t i = 0; i < pMacd->nLineNum && bClear; ++i)
            if (i != nStickLine)
                bClear =
                    std::fabs(v.getZBYPos(1, 2, v.GetZbValue(macd[j], i)) - (y0 - h / 2)) > 2.5F;
        if (bClear) samples.push_back({x, y0 - h / 2, f > 0 ? up : down, "MACD stick"});
    }
    // Volume sticks down to the drawing bottom.
    const float fVolBottom = Bottom(1);
    const auto& vol = List(1);
    int32_t nVolLine = -1;
    const tag_INDEXINFO* pVol = pCalc->GetFormulaAt(0, v.m_nmidzbindex);
    for (int32_t i = 0; i < pVol->nLineNum; ++i)
        if (pVol->aLine[i].nLineStyle == 1) nVolLine = i;
    ASSERT_GE(nVolLine, 0);
    const int32_t nVolThick = pVol->aLine[nVolLine].nLineThick;
    cairo_set_line_width(cr, 0.75 * std::max(1, nVolThick));
    for (int32_t j = 0; j < v.m_DrawNum; ++j) {
        const float f = v.GetZbValue(vol[j], nVolLine);
        // Written as a negated comparison so that NaN is turned away as well: it is not at least
        // 0.00001.
        if (!(f >= 0.00001F) || !FmlIsValid(f)) continue;
        const float x = std::min(X(j), static_cast<float>(v.viewWidth) - v.m_nrightblank);
        // Keeps a tiny volume visible: the stick starts at least half a point above the bottom.
        const float y = std::min(v.getZBYPos(2, 1, f), fVolBottom - 0.5F);
        const float now = v.m_MinuteData[j].now;
        const float prev = j > 0 ? v.m_MinuteData[j - 1].now : 0;
        // The colour follows the price and not the volume: 10.52 after 10.50 is rising, an
        // unchanged price is level, and the first minute counts as rising.
        const tk::CColor col = j == 0 || now > prev ? up
                               : now < prev         ? down
                                                    : DrawColour(c.HQ_LEVELCOLOR);
        source(col);
        // The rectangle has no width, so its outline alone paints the stick, as wide as the line.
        cairo_rectangle(cr, x, y, 0, fVolBottom - y);
        cairo_stroke(cr);
        if (std::fabs(x - std::floor(x) - 0.5F) < 0.2F && fVolBottom - y > 6 && x > 60)
            samples.push_back({x, fVolBottom - 2, col, "volume stick at the bottom"});
    }
    // BOLL's three lines.
    const auto& boll = List(5);
    const tk::CRect pane5 = v.GetZbRect(5);
    for (int32_t i = 0; i < std::min<int32_t>(pBoll->nLineNum, 3); ++i) {
        const tk::CColor col = *v.GetLineColor(pBoll, i);
        source(col);
        const int32_t nThick = pBoll->aLine[i].nLineThick;
        cairo_set_line_width(cr, v.m_posInfo->GGK_fxt_xxx() * std::max(1, nThick));
        // The first valid value starts the path. Missing values, such as those before the average
        // has enough minutes, are passed over without a new move, so a gap would be bridged.
        bool bFirst = true;
        for (int32_t j = 0; j < v.m_DrawNum; ++j) {
            const float f = v.GetZbValue(boll[j], i);
            if (!FmlIsValid(f)) continue;
            const float x = std::min(X(j), static_cast<float>(v.viewWidth) - v.m_nrightblank);
            const float y = v.getZBYPos(2, 5, f);
            EXPECT_GE(y, pane5.Y());
            EXPECT_LE(y, pane5.Y() + pane5.Height());
            if (bFirst)
                cairo_move_to(cr, x, y);
            else
                cairo_line_to(cr, x, y);
            bFirst = false;
        }
        cairo_stroke(cr);
    }
    cairo_destroy(cr);

    // The samples the grid's time lines do not cross agree with the direct
    // drawing: nearly all of them.
    ASSERT_GT(samples.size(), 20u);
    size_t nUp = 0, nDown = 0, nAgree = 0, nVolume = 0;
    for (const Sample& s : samples) {
        const tk::CColor ours = host.PixelAt(s.x, s.y);
        // The pixels may differ by up to 2 of 255 steps per channel. The second condition asks
        // that our pixel be nearer to the stick's colour than to the background; otherwise two
        // empty pixels would count as agreement.
        const bool bSame = ZdDistance(ours, ZdPixel(pDirect, s.x, s.y)) < 2.5 / 255 &&
                           ZdDistance(ours, s.colour) < ZdDistance(ours, back);
        nAgree += bSame ? 1 : 0;
        if (!bSame) continue;
        if (std::string(s.what) == "MACD stick") {
            (s.colour == up ? nUp : nDown) += 1;
        } else {
            ++nVolume;
        }
    }
    // Nine tenths in whole numbers: 27 of 30 gives 270 against 270 and passes, 26 does not.
    EXPECT_GE(nAgree * 10, samples.size() * 9) << nAgree << " of " << samples.size();
    // Both colours and both kinds of sticks must be among the agreeing samples, so that one kind
    // cannot make up the nine tenths alone.
    EXPECT_GT(nUp, 3u);
    EXPECT_GT(nDown, 3u);
    EXPECT_GT(nVolume, 10u);
    // Kept until here because the comparison reads its pixels, long after the drawing context was
    // destroyed.
    cairo_surface_destroy(pDirect);
    pWindow->Close();
}

}  // namespace

namespace {

TEST_F(ZstDrawTest, LegendsRefreshedUnlessTheCrossHairIsUp) {
    ShowUser(2, "ZDLEG", "X:C;");
    ASSERT_TRUE(view->zb[0]);
    // The legend of the last minute, written on request, is the text that a finished pass is
    // expected to leave behind.
    const std::string last = [&] {
        view->ShowZbInfo(-1);
        return view->zb[0]->text();
    }();
    ASSERT_FALSE(last.empty());
    struct Case {
        const char* what;
        bool bCross;
        bool bShortList;
        bool bRefreshed;
    };
    const std::vector<Case> cases = {
        {"after the pass", false, false, true},
        {"cross-hair window up", true, false, false},
        {"pass ended early", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A text the view would not write itself, so it shows whether the pass touched the label.
        view->zb[0]->setText("stale");
        if (c.bCross) {
            view->zstCross =
                tk::MakeRef<EQimCrossView>(tk::CRect(0, 0, 10, 10), 0.0F, nullptr, nullptr, false);
            view->zstCross->showFlag = true;
        }
        const int32_t nDraw = view->m_DrawNum;
        // 241 minutes against 240 units ends the pass early, and the legend must then stay as it
        // was.
        if (c.bShortList) view->m_DrawNum = 241;
        Draw(2);
        // Count and cross-hair are put back before the check, so a failure in one case does not
        // change the next.
        view->m_DrawNum = nDraw;
        view->zstCross = nullptr;
        EXPECT_EQ(view->zb[0]->text(), c.bRefreshed ? last : "stale");
    }
}

}  // namespace

namespace {

TEST_F(ZstDrawTest, PaletteColoursIconsMarksAndEmptyDays) {
    // Seven lines without colours of their own: the seventh takes the
    // palette's first entry again.
    ShowUser(2, "ZDSEVEN", "AA:C;BB:C+0.1;DD:C+0.2;EE:C+0.3;FF:C+0.4;GG:C+0.5;HH:C+0.6;");
    const ZstDrawList seven = Draw(2);
    ASSERT_EQ(seven.paths.size(), 7u);
    const auto& palette = Colours().HQ_ZBCOLOR;
    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(seven.paths[i].state.stroke, DrawColour(palette[i % palette.size()])) << i;
    EXPECT_EQ(seven.paths[6].state.stroke, seven.paths[0].state.stroke);

    // Icons and buy/sell marks have a place and no drawing here.
    ShowUser(2, "ZDICON", "X:DRAWICON(C>10.5,C,1);");
    Draw(2);
    EXPECT_EQ(Count("DrawPath") + Count("FillRect") + Count("DrawImage") + Count("DrawTextAtPoint"),
              0u);
    EXPECT_EQ(Count("DrawText"), 2u);  // the range labels only

    // A day without minutes: no units, nothing drawn.
    view->showMinute({}, &quote);
    // The run after an empty intake has to empty the lists too, or the units of the day before
    // would be drawn.
    view->calZBFromTcalc();
    for (int32_t k = 0; k < 6; ++k) {
        Draw(k);
        EXPECT_TRUE(recorder.Calls().empty()) << k;
    }
}

}  // namespace

namespace {

TEST_F(ZstDrawTest, ColourSticksWithoutZeroLineAboveTheView) {
    ShowUser(2, "ZDCSTK", "X:C-10.5,COLORSTICK;");
    // A pane pushed above the view's top: zero maps to a negative y.
    view->titleHeight = -1000;
    ASSERT_LT(view->getZBYPos(1, 2, 0), 0);
    const ZstDrawList list = Draw(2);
    EXPECT_TRUE(StrokesOf(list, DrawColour(Colours().HQ_AXISCOLOR)).empty());
    // Just the axis is dropped; the sticks of the 240 minutes are still stroked, although they lie
    // outside the view.
    EXPECT_GT(list.paths.size(), 200u);
}

}  // namespace
