// The caption pass of the chart's first layout over the engine's own
// formulas and the fixture bars: the line helpers, the set-up and title
// row, the hand-over to the second layout, the moving-average row, the
// quote header, the pane rows (found again by name after user formulas
// were deleted) and the marks of the highest and lowest price. Texts are
// measured by the headless measurer, so widths are compared with what it
// measures.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "formula/FormulaTypes.h"
#include "formula/MainCalcInterface.h"
#include "platform/ui/Font.h"
#include "tests/ui/candle/FxtCaptionFixture.h"
#include "tests/ui/intraday/ZstIndicatorCalcFixture.h"
#include "ui/config/ColourInfo.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/widgets/EQimCrossView.h"

// Fixture for the caption tests. It works on the view, settings and cross-hair of its base class
// and puts back what could outlive a test: two settings are saved and restored, and user formulas
// added through AddUser are deleted at the end. Hold loads bars and sets the count and cursor that
// drawCaption reads, so a test normally calls it before drawing.
class FxtCaptionTest : public FxtCaptionFixture {
protected:
    void SetUp() override {
        // The base set-up has to run first, because the lines after it already go through custom.
        FxtCaptionFixture::SetUp();
        nSavedLaytx = custom->m_bzblaytx();
        nSavedThree = custom->m_bjjzq_maxsflag_3();
        // 0 is the setting under which the value labels of the panes are filled; with 1 they come
        // out empty, as IndicatorAndVolumeRows shows.
        custom->setM_bzblaytx(0);
    }
    // Undoes SetUp and AddUser while the view still exists, so the base tear-down comes last. A
    // test may have deleted a formula itself; its name is still in the list, so the deletion is
    // simply called again and its result ignored.
    void TearDown() override {
        custom->setM_bzblaytx(nSavedLaytx);
        custom->setM_bjjzq_maxsflag_3(nSavedThree);
        for (const std::string& code : added)
            view->m_tcalc->DeleteUserFormula(0, code.c_str());
        FxtCaptionFixture::TearDown();
    }
    // n bars held and all in view, the cursor on the last.
    void Hold(std::vector<Analyse_Unit> bars) {
        // The count is taken before the move, since the vector must not be read for its size
        // afterwards.
        const int32_t n = static_cast<int32_t>(bars.size());
        Show(std::move(bars));
        // These fields are set after Show, so they hold whatever loading the bars did to them. For
        // 30 bars the cursor becomes 29; for an empty vector it becomes -1, outside the bars.
        view->m_ReadNum = n;
        view->m_LeftNum = 0;
        view->cursor = n - 1;
    }
    // Returns the number of the new formula, or a negative value if it was not added. Only a
    // formula that was added is noted for deletion in TearDown.
    int32_t AddUser(const char* pszCode, const char* pszText) {
        const int32_t n = ZstAddUserFormula(*view->m_tcalc, pszCode, pszText);
        if (n >= 0) added.push_back(pszCode);
        return n;
    }
    // The volume indicator's captioned lines: a blank and the value in
    // volume units, whole.
    std::vector<std::string> VolumeTexts(const zb_Unit& v, float fUnit) const {
        const tag_INDEXINFO* pVol = view->m_tcalc->FindFormula(0, "VOL");
        std::vector<std::string> out;
        // Line indices count from 0 but record slots from 1, hence GetValue(i + 1). The search
        // restarts at i + 1 and its result can lie beyond nLineNum when nothing is left, so the
        // loop tests with "less than" and not for one end value.
        for (int32_t i = GetFirstLineIndex(pVol, 0, &v); i < pVol->nLineNum;
             i = GetFirstLineIndex(pVol, i + 1, &v))
            out.push_back(" " + HubPriceText(v.GetValue(i + 1) / fUnit, 0));
        return out;
    }
    // Gives null both when no view has the tag and when the view found is not a label, so callers
    // check it before use. HighAndLowMarks fetches the highest price with tag 23 and the lowest
    // with 24.
    NSLabelEx* Mark(int32_t nTag) { return dynamic_cast<NSLabelEx*>(view->ViewWithTag(nTag)); }
    std::vector<std::string> added;  // deleted again by code name
    int8_t nSavedLaytx = 0, nSavedThree = 0;
};

// --- Line helpers ----------------------------------------------------------------------

TEST_F(FxtCaptionTest, LineHelpersAndMarketClasses) {
    // The view's rule is the shared one.
    tag_INDEXINFO f{};
    // A hand-made formula of three lines, matched by a record with plain values in slots 1 and 2
    // and a stick in slot 3.
    f.nLineNum = 3;
    std::strcpy(f.aLine[0].acName, "DIF");
    std::strcpy(f.aLine[1].acName, "DEA");
    std::strcpy(f.aLine[2].acName, "BAR");
    zb_Unit u;
    u.SetFloatValue(1, 1);
    u.SetFloatValue(2, 2);
    u.SetStickValue(3, 1, 0, 1, 0, 1);
    EXPECT_EQ(view->GetFirstLineIndex(&f, 0, &u), 0);
    EXPECT_EQ(view->GetFirstLineIndex(&f, 1, &u), 1);
    // Only the stick line is left from index 2 on, and it is passed over. The result is 4, past
    // the last index 2, which is why callers compare it with nLineNum.
    EXPECT_EQ(view->GetFirstLineIndex(&f, 2, &u), 4);
    EXPECT_TRUE(view->IsNoLineType(0, "ABCDEFGHI"));
    // 20 is also the type that the DRAWSL line's record has in UserFormulaLinesAndRenumbering,
    // where that line does get a caption.
    EXPECT_FALSE(view->IsNoLineType(20, "ABCDEFG"));
    // IsNanZb takes the line index from 0, while the setters above take slots from 1: index 2 asks
    // for the stick stored in slot 3.
    EXPECT_TRUE(EQimFxtView::IsNanZb(&u, 2));  // a stick reads the marker
    EXPECT_FALSE(EQimFxtView::IsNanZb(&u, 1));
    EXPECT_TRUE(EQimFxtView::IsNanZb(&u, 7));  // beyond the records
    EXPECT_TRUE(EQimFxtView::IsNanZb(nullptr, 0));
    zb_Unit nan;
    nan.SetFloatValue2(1, std::nanf(""));
    EXPECT_TRUE(EQimFxtView::IsNanZb(&nan, 0));

    // One row of the class table. The first two fields are put into the view and nMarket is the
    // argument, because the answer depends on all three: 12 gives 100 for "600000" but 105 for
    // "830001".
    struct Market {
        int32_t nViewSetcode;
        const char* code;
        int16_t nMarket;
        int16_t nClass;
    };
    const Market markets[] = {
        {70, "USAAPL", 70, 103}, {70, "00700", 70, 101},  {70, "U", 70, 101},
        {12, "600000", 12, 100}, {12, "830001", 12, 105}, {11, "430001", 11, 104},
        {15, "300001", 15, 100}, {14, "", 14, 102},       {1, "600000", 77, 102},
        {1, "600000", -1, 102},  {1, "600000", 0, 100},   {1, "600000", 22, 101},
        {1, "600000", 37, 103},  {1, "600000", 2, 102},   {1, "600000", 76, 103},
    };
    // The last rows keep the view at 1 and "600000" and vary only the argument. Among the rows
    // with 70, "USAAPL" gives 103 but a lone "U" gives 101, so the first letter by itself does not
    // decide.
    for (const Market& m : markets) {
        view->m_nsetcode = m.nViewSetcode;
        view->m_zqdm = m.code;
        EXPECT_EQ(view->getMarketTypeFromSetCode(m.nMarket), m.nClass)
            << m.nViewSetcode << " " << m.code << " " << m.nMarket;
    }
    // The sweep starts below 0 and runs to 79, so it covers negative codes and the neighbours of
    // the four accepted ones, such as 27, 31, 46 and 48.
    for (int32_t n = -2; n < 80; ++n)
        EXPECT_EQ(EQimFxtView::IsQhSetcode(static_cast<int16_t>(n)),
                  n == 28 || n == 29 || n == 30 || n == 47)
            << n;
}

// --- Set-up, title row and the hand-over ------------------------------------------------

TEST_F(FxtCaptionTest, CaptionsOffAndNoBars) {
    Hold(CaptionDays(30));
    // Marker texts: after drawing, a label that still has its marker was not touched, and an empty
    // one was cleared. With captions off the title row is left alone, but the moving-average
    // labels are emptied.
    view->lOpen->setText("kept");
    view->pMA5->setText("MA5 1.00");
    view->preMa240->setText("x");
    view->m_bnotitleflag = true;
    view->drawCaption();
    EXPECT_EQ(view->lOpen->text(), "kept");
    EXPECT_EQ(view->pMA5->text(), "");
    EXPECT_EQ(view->preMa240->text(), "");

    // No bars read: the indicator pane's name alone, with its parameters.
    view->m_bnotitleflag = false;
    // The 30 bars are still held; only the count is 0. The short path is therefore chosen by
    // m_ReadNum and not by the size of the bar vector.
    view->m_ReadNum = 0;
    Pane(2, "MACD");
    view->drawCaption();
    EXPECT_EQ(view->lOpen->text(), "kept");
    EXPECT_EQ(view->prezb->text(), "MACD(12,26,9)");
    EXPECT_EQ(view->prezb->textgs, "MACD");
    // The name box is at least 53 wide plus 2 of padding. An empty name measures 0, so it gets
    // max(53, 0) + 2 = 55, the width expected further down.
    EXPECT_FLOAT_EQ(static_cast<float>(view->prezb->Frame().size.width),
                    static_cast<float>(std::max(53.0, CaptionWidth("MACD(12,26,9)", 12)) + 2));
    EXPECT_DOUBLE_EQ(view->prezb->Frame().origin.x, view->zbRect.origin.x + 5);
    // Neither number nor name: empty, 55 wide.
    view->m_nbotzbindex = 99999;
    // Both ways to the formula have to fail here. With the number alone invalid, the pane could
    // still be found by its stored name.
    view->m_zbcaptions[2].clear();
    view->drawCaption();
    EXPECT_EQ(view->prezb->text(), "");
    EXPECT_EQ(view->prezb->textgs, "");
    EXPECT_DOUBLE_EQ(view->prezb->Frame().size.width, 55);
}

TEST_F(FxtCaptionTest, TitleRowColoursDatesAndChange) {
    std::vector<Analyse_Unit> bars = CaptionDays(3);
    bars[0] = Bar(20240115, 10, 10.5F, 9.5F, 10);
    bars[1] = Bar(20240116, 10.2F, 10.4F, 9.6F, 9.8F);  // opens above, closes below 10
    bars[2] = Bar(20240117, 9.8F, 9.9F, 9.7F, 9.8F);
    // The time is in seconds since midnight: 9 * 3600 + 35 * 60 = 34500, shown as 09:35. Only the
    // row with period 0 prints it; periods 4 and 7 print the full date without a time.
    bars[1].time = 9 * 3600 + 35 * 60;
    Hold(bars);
    // With either flag set differently the row could be drawn by another layout;
    // HandOverToTheSecondLayout lists the combinations.
    view->m_bqimvertmode = false;
    view->m_bdynaMode = false;
    view->currInfo.dataPreMac = 2;

    struct Case {
        int32_t nCursor;
        int32_t nPeriod;
        float fCrossX;
        bool bCross;
        const char* open;
        tk::CColor openColour, closeColour;
        const char* date;
        const char* change;
        double fDateX;
    };
    // The expected date position is the cross-hair minus half of 95, kept inside the pane. At 400
    // that is 400 - 47.5. At 790 it would be 742.5, which is limited to 791 - 95 = 696, and at 10
    // it would be negative, so it becomes the left edge. Without a cross-hair the left edge is
    // expected too.
    const double L = view->kLineRect.origin.x;
    const Case cases[] = {
        // The first bar is its own predecessor: level throughout.
        {0, 4, 10, true, "10.00", Level(), Level(), "20240115 ", "0.00%", L},
        // Open above the previous close rises although the bar falls.
        {1, 4, 400, true, "10.20", Kp(), Kn(), "20240116 ", "-2.00%", L + 400 - 47.5},
        {1, 0, 790, true, "10.20", Kp(), Kn(), "01/16 09:35 ", "-2.00%", L + 791 - 95},
        {1, 7, 10, false, "10.20", Kp(), Kn(), "20240116 ", "-2.00%", L},
        {2, 4, 10, true, "9.80", Level(), Level(), "20240117 ", "0.00%", L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        view->cursor = c.nCursor;
        view->periodIndex = c.nPeriod;
        cross->showFlag = c.bCross;
        cross->xPos = c.fCrossX;
        view->drawCaption();
        EXPECT_EQ(view->lOpen->text(), c.open);
        EXPECT_EQ(*view->lOpen->getTextColor(), c.openColour);
        EXPECT_EQ(*view->lClose->getTextColor(), c.closeColour);
        EXPECT_EQ(view->titleArray[0]->text(), "开 ");
        EXPECT_EQ(view->titleArray[3]->text(), " 收 ");
        EXPECT_EQ(view->lDate->text(), c.date);
        EXPECT_EQ(view->lZaf->text(), c.change);
        EXPECT_DOUBLE_EQ(view->lDate->Frame().origin.x, c.fDateX);
        EXPECT_DOUBLE_EQ(view->lDate->Frame().origin.y,
                         view->zbRect.origin.y + view->zbRect.size.height + 1);
        // The frame is as wide as the text, although its position was worked out with the fixed
        // 95.
        EXPECT_DOUBLE_EQ(view->lDate->Frame().size.width, CaptionWidth(c.date, 12));
        EXPECT_EQ(view->lDate->Alpha(), c.bCross ? 1 : 0);
        // The date under the cursor and the date label at the end of the axis take turns: while
        // the cross-hair is shown, maxDate is hidden and the view with tag 22 appears.
        EXPECT_EQ(view->maxDate->AlphaValue(), c.bCross ? 0 : 1);
        EXPECT_EQ(view->ViewWithTag(22)->AlphaValue(), c.bCross ? 1 : 0);
    }
    // A previous close of 0 leaves the change box empty.
    view->m_AnalyseData[0].closep = 0;
    // The change of bar 1 is relative to the close of bar 0, so a close of 0 leaves nothing to
    // divide by.
    view->cursor = 1;
    view->drawCaption();
    EXPECT_EQ(view->lZaf->text(), "");
    // A cursor outside the bars touches nothing further.
    view->lOpen->setText("kept");
    // Three bars have the indices 0 to 2, so 3 is the first cursor value past the end.
    view->cursor = 3;
    view->drawCaption();
    EXPECT_EQ(view->lOpen->text(), "kept");
}

TEST_F(FxtCaptionTest, HandOverToTheSecondLayout) {
    Hold(CaptionDays(20));
    // One combination of the states that decide the hand-over. It takes place in dynamic mode,
    // outside the vertical layout, with no cross-hair and no drag, and with bars read or the
    // m_bheriflag set. The second and third rows differ only in that flag, and each later row
    // breaks one condition of the first.
    struct Case {
        int32_t nReadNum;
        bool bHeri, bCross, bVert, bDyna, bDrag;
        bool bHandedOver;
    };
    const Case cases[] = {
        {20, false, false, false, true, false, true},
        {0, true, false, false, true, false, true},
        {0, false, false, false, true, false, false},
        {20, false, true, false, true, false, false},
        {20, false, false, true, true, false, false},
        {20, false, false, false, false, false, false},
        {20, false, false, false, true, true, false},
    };
    for (const Case& c : cases) {
        view->m_ReadNum = c.nReadNum;
        view->m_bheriflag = c.bHeri;
        cross->showFlag = c.bCross;
        view->m_bqimvertmode = c.bVert;
        view->m_bdynaMode = c.bDyna;
        view->m_bzsmode = true;
        view->m_bdragflag = c.bDrag;
        // Reset for each row, so that a heading written by an earlier hand-over cannot be taken
        // for this row's result.
        view->titleArray[0]->setText("kept");
        view->drawCaption();
        // Only the second layout's quote header captions the open "今开".
        const bool bSecond = view->titleArray[0]->text() == zst::FOrKey("今开");
        EXPECT_EQ(bSecond, c.bHandedOver)
            << c.nReadNum << c.bHeri << c.bCross << c.bVert << c.bDyna << c.bDrag;
    }
    view->m_bheriflag = false;
    view->m_bdragflag = false;
}

// --- Moving-average row ------------------------------------------------------------------

TEST_F(FxtCaptionTest, MovingAverageRowAndPlacement) {
    Pane(0, "MA");
    Hold(CaptionDays(80));
    view->m_bqimvertmode = false;
    view->m_bdynaMode = false;
    cross->showFlag = false;
    // The word expected in front of the averages. The flag bJz replaces the daily word at period
    // 4, and periods 7, 10 and 11 have no word.
    struct Period {
        int32_t nPeriod;
        bool bJz;
        const char* word;
    };
    for (const Period& p :
         {Period{0, false, "5分钟"}, Period{3, false, "60分钟"}, Period{4, true, "净值"},
          Period{4, false, "日线"}, Period{5, false, "周线"}, Period{6, false, "月线"},
          Period{7, false, ""}, Period{10, false, ""}, Period{11, false, ""}}) {
        view->periodIndex = p.nPeriod;
        view->m_bjzflag = p.bJz;
        view->drawCaption();
        EXPECT_EQ(view->preMa5->text(), p.word) << p.nPeriod;
    }
    view->m_bjzflag = false;
    view->periodIndex = 4;
    // A reference to the record under the cursor, bar 79 of 80. It stays bound to the element in
    // the view, so the drawing calls in this test must not reload the bars.
    const zb_Unit& u = view->m_ZbDataTop.back();
    for (int32_t d : {2, 3, 0}) {
        view->currInfo.dataPreMac = d;
        view->drawCaption();
        EXPECT_EQ(view->pMA5->text(), "MA5 " + HubPriceText(u.GetValue(1), d)) << d;
        EXPECT_EQ(view->pMA60->text(), "MA60 " + HubPriceText(u.GetValue(4), d)) << d;
    }
    // Decimals out of range count as 2.
    view->currInfo.dataPreMac = 9;
    view->drawCaption();
    EXPECT_EQ(view->pMA10->text(), "MA10 " + HubPriceText(u.GetValue(2), 2));

    // Left to right, each label as wide as its text in 10 points.
    const double x0 = view->kLineRect.origin.x;
    // A heading and its value touch, while the next heading follows 10 points after the value. The
    // averages use the same 10-point gap, after the period word and between each other.
    EXPECT_DOUBLE_EQ(view->titleArray[0]->Frame().origin.x, x0);
    EXPECT_DOUBLE_EQ(view->lOpen->Frame().origin.x,
                     x0 + static_cast<float>(CaptionWidth(view->titleArray[0]->text(), 10)));
    EXPECT_NEAR(view->titleArray[1]->Frame().origin.x,
                view->lOpen->Frame().origin.x + CaptionWidth(view->lOpen->text(), 10) + 10, 1e-3);
    EXPECT_DOUBLE_EQ(view->preMa5->Frame().origin.x, x0);
    // The small tolerance absorbs float rounding, which adds up as each label is placed after the
    // one before it.
    EXPECT_NEAR(view->pMA5->Frame().origin.x, x0 + CaptionWidth(view->preMa5->text(), 10) + 10,
                1e-3);
    EXPECT_NEAR(view->pMA60->Frame().origin.x,
                view->pMA20->Frame().origin.x + CaptionWidth(view->pMA20->text(), 10) + 10, 1e-3);
    EXPECT_DOUBLE_EQ(view->pMA60->Frame().size.width, CaptionWidth(view->pMA60->text(), 10));

    // A bar without a value of the second line shows 0.
    zb_Unit& last = view->m_ZbDataTop.back();
    zb_Unit gap;
    // The first value is read from the old record before that record is overwritten below. Slot 2
    // then holds a NaN, which this row prints as 0.00; the indicator row prints a dash for the
    // same case.
    gap.SetFloatValue(1, last.GetValue(1));
    gap.SetFloatValue2(2, std::nanf(""));
    last = gap;
    view->drawCaption();
    EXPECT_EQ(view->pMA10->text(), "MA10 0.00");
}

// --- Pane rows -----------------------------------------------------------------------

TEST_F(FxtCaptionTest, IndicatorAndVolumeRows) {
    Pane(1, "VOL");
    Pane(2, "MACD");
    view->m_nvolzbindex = IndexOf("VOL");
    view->m_bqimvertmode = false;
    view->m_bdynaMode = false;
    Hold(CaptionDays(60, 180000000));
    // Unit and largest volume are set after Hold, so loading cannot change them again. They lead
    // to a divisor of 10000, with which a volume of 180000000 is printed as 18000.
    view->m_fvolunit = 1;
    view->m_MaxVol = 250000000;
    view->drawCaption();

    // MACD: its lines with names and two decimals.
    const tag_INDEXINFO* pMacd = view->m_tcalc->FindFormula(0, "MACD");
    const zb_Unit& m = view->m_ZbData.back();
    EXPECT_EQ(view->prezb->text(), "MACD(12,26,9)");
    EXPECT_EQ(Texts(view->zbs),
              (std::vector<std::string>{"DIF " + HubPriceText(m.GetValue(1), 2),
                                        "DEA " + HubPriceText(m.GetValue(2), 2),
                                        "MACD " + HubPriceText(m.GetValue(3), 2)}));
    EXPECT_EQ(*view->zbs[0]->getTextColor(), *view->GetLineColor(pMacd, 0, 0));
    EXPECT_EQ(*view->zbs[1]->getTextColor(), *view->GetLineColor(pMacd, 1, 0));
    const tk::CRect nf = view->prezb->Frame();
    // The first value starts 5 points behind the name's frame, not behind its text, so the minimum
    // width and padding of the name box shift it as well.
    EXPECT_DOUBLE_EQ(view->zbs[0]->Frame().origin.x, nf.origin.x + nf.size.width + 5);
    EXPECT_DOUBLE_EQ(view->zbs[0]->Frame().size.width, CaptionWidth(view->zbs[0]->text(), 12));
    EXPECT_EQ(view->prezb->Alpha(), 1);

    // The volume in units of 10^4 (largest volume 2.5 * 10^8), whole,
    // without names.
    EXPECT_FLOAT_EQ(view->fVolUnit, 10000);
    EXPECT_EQ(Texts(view->vols), VolumeTexts(view->m_ZbDataMid.back(), 10000));

    // A missing value: its name with a dash; with captions inside the
    // panes every value label is empty.
    zb_Unit gap;
    // Slot 3 is never set. It comes out as a dash just like the explicit NaN in slot 2, so an
    // untouched slot counts as missing.
    gap.SetFloatValue(1, 0.5F);
    gap.SetFloatValue2(2, std::nanf(""));
    view->m_ZbData.back() = gap;
    view->drawCaption();
    EXPECT_EQ(Texts(view->zbs), (std::vector<std::string>{"DIF 0.50", "DEA -", "MACD -"}));
    custom->setM_bzblaytx(1);
    view->drawCaption();
    EXPECT_TRUE(Texts(view->zbs).empty());
    EXPECT_EQ(view->prezb->text(), "MACD(12,26,9)");
    custom->setM_bzblaytx(0);

    // A narrow main pane empties the labels past its right edge.
    view->kLineRect.size.width = view->zbs[0]->Frame().origin.x + view->zbs[0]->Frame().size.width;
    // The new width equals the right end of the first label, so DIF still just fits, while DEA
    // would begin beyond it and is emptied.
    view->drawCaption();
    EXPECT_EQ(Texts(view->zbs), (std::vector<std::string>{"DIF 0.50"}));

    // Two-pane mode clears the volume row and its name.
    view->m_btwomode = true;
    view->drawCaption();
    EXPECT_EQ(view->prevol->text(), "");
    EXPECT_EQ(view->prevol->textgs, "");
    EXPECT_TRUE(Texts(view->vols).empty());
    view->m_btwomode = false;

    // The vertical layout with one sub-pane clears the indicator row.
    view->m_bqimvertmode = true;
    view->m_nftnum = 1;
    view->drawCaption();
    EXPECT_EQ(view->prezb->Alpha(), 0);
    EXPECT_EQ(view->prezb->text(), "");
    EXPECT_TRUE(Texts(view->zbs).empty());
}

TEST_F(FxtCaptionTest, UserFormulaLinesAndRenumbering) {
    // A stick line between two plain lines, and a slope line.
    const int32_t nStick = AddUser("CAPSTK", "A:C;X:STICKLINE(1,C,C+0.1,2,0);B:O;");
    // Added second so that it has the higher number. The later deletion of CAPSTK can only move it
    // down by one if CAPSTK is in front of it.
    const int32_t nSlope = AddUser("CAPSL", "Y:C;S:DRAWSL(1,C,0.1,5,0);");
    ASSERT_GE(nStick, 0);
    ASSERT_GE(nSlope, 0);
    view->m_bqimvertmode = false;
    view->m_bdynaMode = false;
    // A pane stores its formula twice, by number and by name. Both are set together here, because
    // the name is what finds the formula again once numbers have moved.
    view->m_nbotzbindex = nStick;
    view->m_zbcaptions[2] = "CAPSTK";
    Hold(CaptionDays(30));
    view->drawCaption();
    // A copy on purpose: the second Hold below replaces the bars, and the values are needed again
    // for the CAPSL row. A reference would dangle.
    const Analyse_Unit b = view->m_AnalyseData.back();
    EXPECT_EQ(view->prezb->text(), "CAPSTK");  // no parameters, no brackets
    EXPECT_EQ(Texts(view->zbs), (std::vector<std::string>{"A " + HubPriceText(b.closep, 2),
                                                          "B " + HubPriceText(b.openp, 2)}));

    view->m_nbotzbindex = nSlope;
    view->m_zbcaptions[2] = "CAPSL";
    view->m_ReadNum = 0;
    Hold(CaptionDays(30));
    // Makes sure the records now come from CAPSL, with the slope line in slot 2. With records of
    // CAPSTK still in place, the caption check would say nothing about slope lines.
    ASSERT_EQ(view->m_ZbData.back().GetZbType(2), 20);
    view->drawCaption();
    EXPECT_EQ(Texts(view->zbs),
              (std::vector<std::string>{"Y " + HubPriceText(b.closep, 2), "S -"}));

    // Deleting the formula in front moves the pane's one up a number: the
    // row finds it by name and stores the new number.
    ASSERT_EQ(view->m_tcalc->DeleteUserFormula(0, "CAPSTK"), 1);
    view->drawCaption();
    EXPECT_EQ(view->prezb->text(), "CAPSL");
    // Without storing the new number, the pane would go on holding nSlope, which no longer belongs
    // to CAPSL.
    EXPECT_EQ(view->m_nbotzbindex, nSlope - 1);
    // Its own deletion: the breed's default of the pane and its row.
    ASSERT_EQ(view->m_tcalc->DeleteUserFormula(0, "CAPSL"), 1);
    view->drawCaption();
    // Looked up through the number just stored by the drawing, which shows that the replacement is
    // a real formula and that number, stored name and caption agree.
    const tag_INDEXINFO* p = view->m_tcalc->GetFormulaAt(0, view->m_nbotzbindex);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(view->prezb->textgs, view->m_zbcaptions[2]);
    EXPECT_EQ(view->prezb->text(), view->ZbNameText(p, false));
    EXPECT_NE(view->prezb->textgs, "CAPSL");
}

TEST_F(FxtCaptionTest, MainChartRowInTheVerticalLayout) {
    Pane(0, "MA");
    view->m_nvolzbindex = IndexOf("VOL");
    Hold(CaptionDays(80));
    view->m_bqimvertmode = true;
    view->m_bdynaMode = false;
    // A leftover from the other layout: the vertical layout must clear the moving-average row,
    // since mainzb and mainzbs describe the main chart there.
    view->pMA5->setText("MA5 1.00");
    view->drawCaption();
    EXPECT_EQ(view->pMA5->text(), "");
    EXPECT_EQ(view->preMa5->text(), "");
    EXPECT_EQ(view->mainzb->text(), "MA(5,10,20,60)");
    EXPECT_EQ(view->mainzb->Alpha(), 1);
    const zb_Unit& u = view->m_ZbDataTop.back();
    const std::vector<std::string> values = Texts(view->mainzbs);
    ASSERT_EQ(values.size(), 4U);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(values[static_cast<size_t>(i)], " " + HubPriceText(u.GetValue(i + 1), 2));

    // A fund of three decimals with the setting: three decimals.
    custom->setM_bjjzq_maxsflag_3(1);
    view->m_gglb = "FUND";
    // Three things have to come together for the third decimal: the setting, the fund marker in
    // m_gglb and an xsflag of 3.
    view->currInfo.xsflag = 3;
    view->drawCaption();
    EXPECT_EQ(view->mainzbs[0]->text(), " " + HubPriceText(u.GetValue(1), 3));
    view->m_gglb.clear();

    // The overlay label shown: the row ends 5 points before it.
    view->m_laylabel->SetFrame(tk::CRect(view->mainzbs[1]->Frame().origin.x + 5, 0, 40, 12));
    // The overlay begins 5 points right of the second label's left edge. With that label at 100
    // the overlay is at 105 and the row must end at 100, so only the first value fits. The label
    // counts only while its alpha is not 0, hence the reset below.
    view->m_laylabel->SetAlphaValue(1);
    view->drawCaption();
    EXPECT_EQ(Texts(view->mainzbs).size(), 1U);
    view->m_laylabel->SetAlphaValue(0);

    // "MA" drops trailing parameters of 0 or less; others keep them all.
    tag_INDEXINFO ma = *view->m_tcalc->FindFormula(0, "MA");
    ma.nIndexNo = -7;  // no description in the hub: the defaults
    // Writes the given parameters into the local copy and returns the name built from it, so the
    // engine's own formula stays as it is.
    auto params = [&](std::vector<float> v) {
        ma.nParaNum = static_cast<uint8_t>(v.size());
        for (size_t i = 0; i < v.size(); ++i)
            ma.aPara[i].nDefault = v[i];
        return view->ZbNameText(&ma, true);
    };
    EXPECT_EQ(params({5, 10, 20, 60, 0, 0}), "MA(5,10,20,60)");
    // Only the tail is cut: the 0 between 5 and 20 stays. If all are 0, the first one is kept, so
    // the brackets are never empty.
    EXPECT_EQ(params({5, 0, 20}), "MA(5,0,20)");
    EXPECT_EQ(params({0, 0, 0}), "MA(0)");
    // Uses the three zeros left by the previous call; with false as second argument nothing is
    // dropped.
    EXPECT_EQ(view->ZbNameText(&ma, false), "MA(0,0,0)");

    // The main chart showing the volume indicator: volume units.
    Pane(0, "VOL");
    view->m_ReadNum = 0;
    Hold(CaptionDays(80, 180000000));
    view->drawCaption();
    // Keeps the next comparison from passing with two empty lists.
    EXPECT_FALSE(Texts(view->mainzbs).empty());
    EXPECT_EQ(Texts(view->mainzbs), VolumeTexts(view->m_ZbDataTop.back(), view->fVolUnit));
}

// --- Quote header ------------------------------------------------------------------------

TEST_F(FxtCaptionTest, QuoteHeaderShowsNoTextAndHidesNarrowColumns) {
    std::vector<Analyse_Unit> bars = CaptionDays(3);
    // The last bar closes 1 above the one before it, so the colour checks at the end can expect
    // the rising colour.
    bars[2].closep = bars[1].closep + 1;
    Hold(bars);
    view->m_bqimvertmode = true;
    view->m_bdynaMode = true;
    view->m_bzsmode = true;
    cross->showFlag = true;
    // A view width and which of the three columns remain visible. Columns vanish from the last to
    // the first as it narrows: the third between 150 and 140, the second between 140 and 130, the
    // first between 130 and 120.
    struct Case {
        float fViewWidth;
        bool bA, bB, bC;
    };
    for (const Case& c :
         {Case{800, true, true, true}, Case{150, true, true, true}, Case{140, true, true, false},
          Case{130, true, false, false}, Case{120, false, false, false}}) {
        view->viewWidth = c.fViewWidth;
        view->drawCaption();
        SCOPED_TRACE(c.fViewWidth);
        for (size_t i : {3, 4, 5, 6, 8, 9, 10, 11, 14, 15, 16, 18})
            EXPECT_EQ(view->titleArray[i]->text(), "") << i;
        for (NSLabelEx* p :
             {view->lOpen.get(), view->lHigh.get(), view->lLow.get(), view->lClose.get()})
            EXPECT_EQ(p->text(), "");
        EXPECT_EQ(view->lDate->Alpha(), 0);  // hidden with the cross-hair shown too
        // One label stands for each column: slot 18 for the first, lHigh for the second and lClose
        // for the third.
        EXPECT_EQ(view->titleArray[18]->Alpha(), c.bA ? 1 : 0);
        EXPECT_EQ(view->lHigh->AlphaValue(), c.bB ? 1 : 0);
        EXPECT_EQ(view->lClose->AlphaValue(), c.bC ? 1 : 0);
    }
    // The price colour follows the bar, and slots 14 to 16 take it.
    const std::optional<tk::CColor> rising =
        view->m_ColourInfo->GetUpDownColor("GGHQ1_PriceColor", 0);
    EXPECT_EQ(view->titleArray[10]->getTextColor(), rising);
    EXPECT_EQ(view->titleArray[16]->getTextColor(), rising);
    EXPECT_DOUBLE_EQ(view->titleArray[16]->Frame().origin.y, view->titleHeight + 7);
}

// --- Highest and lowest price -----------------------------------------------------------

TEST_F(FxtCaptionTest, HighAndLowMarks) {
    Hold(CaptionDays(40));
    // Switched off so that no main-pane indicator can suppress the marks until the test sets one
    // up itself near the end.
    view->m_bshowtopzbflag = false;
    NSLabelEx* pHigh = Mark(23);
    NSLabelEx* pLow = Mark(24);
    ASSERT_NE(pHigh, nullptr);
    ASSERT_NE(pLow, nullptr);
    const tk::CRect K = view->kLineRect;
    const float dh = view->dateHeight;
    // Turns a price into a y position, which grows downwards: with the pane's bottom at 300, a
    // lowest price of 10 and 20 points per unit, a price of 12 lies at 300 - 2 * 20 = 260.
    auto yOf = [&](float p) {
        return static_cast<float>(K.origin.y + K.size.height) -
               (p - view->m_MinPrice) * view->m_PricePerUnit;
    };
    struct Case {
        int32_t nMax, nMin, nDecimals;
    };
    // The first two cases swap the ends, so each mark is tried at the left and at the right edge;
    // the third puts both in the middle on neighbouring bars. The decimals change along with them.
    for (const Case& c : {Case{39, 0, 2}, Case{0, 39, 3}, Case{20, 21, 0}}) {
        view->m_MaxIndex = c.nMax;
        view->m_MinIndex = c.nMin;
        view->currInfo.dataPreMac = c.nDecimals;
        view->drawMaxMinPrice();
        const Analyse_Unit& hi = view->m_AnalyseData[static_cast<size_t>(c.nMax)];
        const Analyse_Unit& lo = view->m_AnalyseData[static_cast<size_t>(c.nMin)];
        EXPECT_EQ(pHigh->text(), HubPriceText(hi.highp, c.nDecimals));
        EXPECT_EQ(pLow->text(), HubPriceText(lo.lowp, c.nDecimals));
        // The mark starts 15 points left of the bar's centre, but is kept 1 point inside either
        // edge. On the right that means 81, its own width of 80 plus 1.
        auto x = [&](int32_t n) {
            const float xc = static_cast<float>(K.origin.x) +
                             EQimFxtView::Get5Rate(view->m_dWidth * 0.5F) +
                             static_cast<float>(n - view->m_LeftNum) * view->dPer;
            return std::max(std::min(xc - 15, static_cast<float>(K.origin.x + K.size.width) - 81),
                            static_cast<float>(K.origin.x) + 1);
        };
        EXPECT_FLOAT_EQ(static_cast<float>(pHigh->Frame().origin.x), x(c.nMax));
        EXPECT_FLOAT_EQ(static_cast<float>(pLow->Frame().origin.x), x(c.nMin));
        // The high mark sits above its price by its own height plus 6 and stops at the pane's top.
        // The low mark starts 6 below its price and stops where its lower edge meets the pane's
        // bottom.
        EXPECT_FLOAT_EQ(static_cast<float>(pHigh->Frame().origin.y),
                        std::max(static_cast<float>(K.origin.y), yOf(hi.highp) - dh - 6));
        EXPECT_FLOAT_EQ(
            static_cast<float>(pLow->Frame().origin.y),
            std::min(static_cast<float>(K.origin.y + K.size.height) - dh, yOf(lo.lowp) + 6));
        EXPECT_DOUBLE_EQ(pHigh->Frame().size.width, 80);
        EXPECT_EQ(pHigh->Alpha(), 1);
    }
    // Far right and far left, and clamped to the pane's top and bottom.
    view->m_MaxIndex = 39;
    view->m_MinIndex = 0;
    view->drawMaxMinPrice();
    EXPECT_DOUBLE_EQ(pHigh->Frame().origin.x, K.origin.x + K.size.width - 81);
    EXPECT_DOUBLE_EQ(pLow->Frame().origin.x, K.origin.x + 1);
    view->m_AnalyseData[39].highp = view->m_MaxPrice + 100;
    view->m_AnalyseData[0].lowp = view->m_MinPrice - 100;
    view->drawMaxMinPrice();
    EXPECT_DOUBLE_EQ(pHigh->Frame().origin.y, K.origin.y);
    EXPECT_FLOAT_EQ(static_cast<float>(pLow->Frame().origin.y + pLow->Frame().size.height),
                    static_cast<float>(K.origin.y + K.size.height));
    // An index outside the bars leaves that mark as it was.
    const tk::CRect before = pHigh->Frame();
    // With 40 bars, 40 is the first index past the end; -1 below tries the other side.
    view->m_MaxIndex = 40;
    view->drawMaxMinPrice();
    EXPECT_EQ(pHigh->Frame(), before);
    // Compared as raw bits, which also works if the pattern is a NaN, since a NaN never equals
    // itself.
    EXPECT_EQ(std::bit_cast<uint32_t>(view->GetMaxPrice_chip()), kFmlInvalidBits);
    view->m_MinIndex = -1;
    EXPECT_EQ(std::bit_cast<uint32_t>(view->GetMinPrice_chip()), kFmlInvalidBits);
    view->m_MinIndex = 0;
    EXPECT_EQ(view->GetMinPrice_chip(), view->m_AnalyseData[0].lowp);

    // A main-pane indicator drawn instead of the candles hides both marks,
    // and so does a chart without bars.
    const int32_t nReplace = AddUser("CAPKL", "X:DRAWKLINE(H,O,L,C);");
    // This points at the engine's own entry and not at a copy, so the changed draw mode is saved
    // first and must be put back below.
    tag_INDEXINFO* pReplace = view->m_tcalc->GetFormulaAt(0, nReplace);
    ASSERT_NE(pReplace, nullptr);
    const int32_t nMode = pReplace->nDrawMode;
    pReplace->nDrawMode = 512;
    view->m_bshowtopzbflag = true;
    view->m_ntopzbindex = nReplace;
    view->m_zbcaptions[0] = "CAPKL";
    view->drawMaxMinPrice();
    EXPECT_EQ(pHigh->Alpha(), 0);
    EXPECT_EQ(pLow->Alpha(), 0);
    pReplace->nDrawMode = nMode;
    view->drawMaxMinPrice();
    // Only the low mark is checked from here on, because m_MaxIndex is still 40 and outside the
    // bars.
    EXPECT_EQ(pLow->Alpha(), 1);
    view->m_AnalyseData.clear();
    view->drawMaxMinPrice();
    EXPECT_EQ(pLow->Alpha(), 0);
}

TEST_F(FxtCaptionTest, SubPaneRowsInTheVerticalLayout) {
    // The single-stock page's chart has all five pane rows.
    QIMCoreSDKDelegateios* pCore = ZstTestCore();
    // A separate view, independent of the fixture's one, whose constructor arguments create all
    // five pane rows; the next check confirms that the last of them exists.
    auto v = tk::MakeRef<EQimFxtView>(tk::CRect(0, 0, 800, 600), 13.0F, 12.0F, 30.0F, 12.0F, 12.0F,
                                      true, pCore->GetFxtColorData(), false, pCore, "600000", 1,
                                      false, false, true);
    ASSERT_TRUE(v->prezbf5);
    v->m_bqimvertmode = true;
    v->m_nftnum = 5;
    EQimSinHqInfo info;
    info.setcode = 1;
    info.gpcode = "600000";
    v->m_DrawNum = 40;
    v->showAnalyse(CaptionDays(40), info);
    v->m_ReadNum = 40;
    v->m_LeftNum = 0;
    v->cursor = 39;
    // The pane rectangles are set by hand after the bars are loaded. A height above 0 is part of
    // what the fifth row needs to be shown.
    v->zbf3Rect = tk::CRect(0, 400, 791, 60);
    v->zbf4Rect = tk::CRect(0, 460, 791, 60);
    v->zbf5Rect = tk::CRect(0, 520, 791, 60);
    // A number of panes and the height of the fifth, with the rows expected. A row needs a pane
    // count of at least its own number, so 4 shows rows 3 and 4, and the fifth also disappears at
    // height 0.
    struct Case {
        int32_t nFtNum;
        double fF5Height;
        bool b3, b4, b5;
    };
    for (const Case& c : {Case{4, 60, true, true, false}, Case{5, 0, true, true, false},
                          Case{5, 60, true, true, true}, Case{2, 60, false, false, false}}) {
        v->m_nftnum = c.nFtNum;
        v->zbf5Rect.size.height = c.fF5Height;
        v->drawCaption();
        const std::pair<NSLabelEx*, bool> rows[] = {
            {v->prezbf3.get(), c.b3}, {v->prezbf4.get(), c.b4}, {v->prezbf5.get(), c.b5}};
        for (int32_t k = 0; k < 3; ++k) {
            NSLabelEx* p = rows[k].first;
            // The trace number joins pane count and row: 504 is row 4 with five panes.
            SCOPED_TRACE(c.nFtNum * 100 + k + 3);
            if (rows[k].second) {
                EXPECT_EQ(p->text(), v->ZbNameText(v->PaneFormula(k + 3), false));
                EXPECT_FALSE(p->text().empty());
                EXPECT_EQ(p->Alpha(), 1);
                EXPECT_DOUBLE_EQ(p->Frame().origin.x, 5);
            } else {
                EXPECT_EQ(p->text(), "");
                EXPECT_EQ(p->Alpha(), 0);
            }
        }
    }
    // A pane's records shorter than the bars: the last record is described.
    v->m_nftnum = 3;
    // The cursor stays at 39 while only records 0 to 9 are left, so record 9 has to be used
    // instead of reading past the end.
    v->m_ZbDataf3.resize(10);
    v->drawCaption();
    const tag_INDEXINFO* p3 = v->PaneFormula(3);
    const zb_Unit& last = v->m_ZbDataf3.back();
    const int32_t i = GetFirstLineIndex(p3, 0, &last);
    ASSERT_LT(i, p3->nLineNum);
    EXPECT_EQ(v->zbf3_1()->text(),
              zst::EngineText(p3->aLine[i].acName, kFmlNameBytes) + " " +
                  (EQimFxtView::IsNanZb(&last, i) ? "-" : HubPriceText(last.GetValue(i + 1), 2)));
    // Outside the vertical layout the sub-pane rows keep what they show.
    v->prezbf3->setText("kept");
    v->m_bqimvertmode = false;
    v->drawCaption();
    EXPECT_EQ(v->prezbf3->text(), "kept");
    // This view was made by the test itself, so the test also has to shut it down before its
    // reference goes.
    v->PreDealloc();
}

TEST_F(FxtCaptionTest, CaptionFollowsTheCursorKeys) {
    Hold(CaptionDays(30));
    view->m_bqimvertmode = false;
    view->m_bdynaMode = false;
    // All 30 bars are in view from the first one, so there is nothing to scroll and a key step
    // moves just the cursor.
    view->m_nLeftPos = 0;
    view->m_DrawNum = 30;
    view->currInfo.dataPreMac = 2;
    cross->showFlag = true;
    view->cursor = 10;
    // The test never calls drawCaption here: the key handlers must redraw the captions themselves.
    // One step right goes from 10 to 11, and the two steps left below end at 9.
    view->OnKRight();
    ASSERT_EQ(view->cursor, 11);
    EXPECT_EQ(view->lOpen->text(), HubPriceText(view->m_AnalyseData[11].openp, 2));
    EXPECT_EQ(view->lDate->text(), std::to_string(view->m_AnalyseData[11].date) + " ");
    view->OnKLeft();
    view->OnKLeft();
    EXPECT_EQ(view->lDate->text(), std::to_string(view->m_AnalyseData[9].date) + " ");
}
