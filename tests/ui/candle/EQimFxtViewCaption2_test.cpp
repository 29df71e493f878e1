// The caption's second layout (dynamic mode, no cross-hair, no drag,
// outside the vertical layout) over the engine's own formulas and fixture
// bars: the guards and the described bar, where the prices come from, the
// compact title row with its date tip, name and code, the quote header,
// the main chart's indicator row and the volume and bottom pane rows.
// Widths are compared with what the headless measurer gives.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formula/FormulaTypes.h"
#include "formula/MainCalcInterface.h"
#include "platform/ui/Font.h"
#include "tests/ui/candle/FxtCaptionFixture.h"
#include "ui/config/ColourInfo.h"
#include "ui/intraday/ZstShared.h"
#include "ui/quote/hub/QimCoreWire.h"
#include "ui/shell/sdk/QimNSText.h"
#include "ui/widgets/EQimCrossView.h"

namespace {

// Gives the x coordinate where a label ends, in the same coordinates as its frame: origin 10 and
// width 30 give 40. The placement checks chain on it, as the rows are built by starting one label
// a fixed gap after the end of the one before.
double Right(const NSLabelEx& l) {
    return l.Frame().origin.x + l.Frame().size.width;
}

}  // namespace

// Puts the view into one known state before each test and puts five settings back afterwards. A
// test calls Hold for bars and a live quote, changes the switches it is about, calls drawCaption2
// and reads the labels. Tests that need no bars skip Hold and clear the bar list themselves.
class FxtCaption2Test : public FxtCaptionFixture {
protected:
    void SetUp() override {
        // The base set-up goes first so that the values below have the last word.
        FxtCaptionFixture::SetUp();
        view->viewWidth = 800;
        // Read before the setters below change them. The order of this list is the order of the
        // indexes in TearDown, so a setting added here needs its own index there and one more
        // place in the array.
        saved = {custom->m_bzblaytx(), custom->m_bjjzq_maxsflag_3(), custom->m_bherititle_jshq(),
                 custom->m_bfxhs_hslflag(), custom->bvolTQ()};
        custom->setM_bzblaytx(0);
        custom->setM_bherititle_jshq(0);
        custom->setM_bfxhs_hslflag(0);
        custom->setBvolTQ(0);
        // Two of the tests below end with this setting at 1, so each test starts by putting it to
        // 0 and does not depend on which test ran before it.
        custom->setBbrkfflag(0);
        view->m_bqimvertmode = false;
        view->m_bdynaMode = true;
        // Off gives the compact title row; the header tests turn it on to get the quote header
        // instead.
        view->m_bzsmode = false;
        view->m_bdragflag = false;
        cross->showFlag = false;
    }
    // The settings go back before the base class tears down what it set up.
    void TearDown() override {
        custom->setM_bzblaytx(saved[0]);
        custom->setM_bjjzq_maxsflag_3(saved[1]);
        custom->setM_bherititle_jshq(saved[2]);
        custom->setM_bfxhs_hslflag(saved[3]);
        custom->setBvolTQ(saved[4]);
        FxtCaptionFixture::TearDown();
    }
    // n bars held and in view, the cursor on the last; a live quote that
    // differs from every bar.
    void Hold(std::vector<Analyse_Unit> bars) {
        // Counted before the move below, after which the parameter's contents can no longer be
        // relied on.
        const int32_t n = static_cast<int32_t>(bars.size());
        Show(std::move(bars));
        // No function label stands at the right end of the title area (the
        // intake shows the adjustment label, unplaced without a layout pass).
        for (NSLabelEx* p : {view->m_zsnameLabel.get(), view->m_laylabel.get(),
                             view->m_fqlabel.get(), view->m_chiplabel.get()})
            p->setAlpha(0);
        view->m_ReadNum = n;
        view->m_LeftNum = 0;
        // With nothing scrolled off at the left, the index of the last bar is n - 1: ten bars put
        // the cursor on 9.
        view->cursor = n - 1;
        EQimSinHqInfo& q = view->currInfo;
        q.gpname = "浦发银行";
        q.gpcode = "600000";
        // The number of decimals in price texts: 20.5 reads 20.50 with 2 and 20.500 with 3.
        q.dataPreMac = 2;
        q.nowP = 20.5F;
        // The close of the day before, which the other prices are coloured against. With 20 here
        // the open of 19.5 and the low of 19 count as falling and the high of 21 as rising, so
        // both colours turn up.
        q.closeP = 20;
        q.openP = 19.5F;
        q.maxP = 21;
        q.minP = 19;
        q.volume = 5000;
    }
    // The view keeps ownership of the label; the pointer is only borrowed. The same label serves
    // several layouts, so what T(3) or T(4) captions depends on the mode being drawn.
    NSLabelEx* T(size_t i) { return view->titleArray[i].get(); }
    // The plain colour of a value that does not show rise or fall. It is read from the
    // configuration at each call, so the expectations follow the configured colours and hold no
    // fixed ones.
    tk::CColor Num() const { return C(Cfg().FULLFXT_LABELNUMCOLOR); }
    tk::CColor Name() const { return C(Cfg().FULLFXT_LABELNAMECOLOR); }

    // One slot per setting, in the order SetUp reads them.
    std::array<int8_t, 5> saved{};
};

// --- Guards, described bar and where the prices come from --------------------------------

TEST_F(FxtCaption2Test, GuardsAndTheDescribedBar) {
    Hold(CaptionDays(10));
    // Captions off: the first layout's moving-average labels are emptied,
    // preMa10 and the title row are left alone.
    for (NSLabelEx* p : {view->preMa5.get(), view->pMA5.get(), view->pMA240.get(),
                         view->preMa10.get(), view->lOpen.get()})
        p->setText("kept");
    // The texts set to "kept" are markers: a label that still reads so after drawing was not
    // written to.
    view->m_bnotitleflag = true;
    view->drawCaption2();
    EXPECT_EQ(view->preMa5->text(), "");
    EXPECT_EQ(view->pMA5->text(), "");
    EXPECT_EQ(view->pMA240->text(), "");
    EXPECT_EQ(view->preMa10->text(), "kept");
    EXPECT_EQ(view->lOpen->text(), "kept");
    view->m_bnotitleflag = false;

    // Nothing read outside the horizontal layout: nothing touched.
    view->m_ReadNum = 0;
    // Left at -1 on purpose. It must still be -1 after the draw, which shows that the early return
    // comes before the step that replaces a negative cursor.
    view->cursor = -1;
    view->drawCaption2();
    EXPECT_EQ(view->lOpen->text(), "kept");
    EXPECT_EQ(view->cursor, -1);

    // A negative cursor describes the last bar and is written back.
    view->m_ReadNum = 10;
    view->drawCaption2();
    // Ten bars are held, so the last one has index 10 - 1 = 9, and its date is the tenth day.
    EXPECT_EQ(view->cursor, 9);
    EXPECT_EQ(view->titleArray[3]->text(), " 收 ");
    EXPECT_EQ(view->lDate->text(), "20240110 ");

    // No bar (none held, or the cursor past the last): name and code alone.
    struct Case {
        int32_t nBars, nCursor;
        bool bHeri;
    };
    // The first case has no bars at all and needs the horizontal layout to get as far as the name.
    // The second has indexes 0 to 9 and a cursor of 10, one past the end. The resize back to 10
    // adds blank bars, which does not matter because none of them is described.
    for (const Case& c : {Case{0, -1, true}, Case{10, 10, false}}) {
        SCOPED_TRACE(c.nBars);
        view->m_AnalyseData.resize(static_cast<size_t>(c.nBars));
        view->m_bheriflag = c.bHeri;
        view->cursor = c.nCursor;
        view->lOpen->setText("kept");
        view->mainzb->setText("kept");
        view->drawCaption2();
        EXPECT_EQ(view->lOpen->text(), "kept");
        EXPECT_EQ(view->mainzb->text(), "kept");
        EXPECT_EQ(T(8)->text(), "浦发银行");
        EXPECT_EQ(T(9)->text(), "600000");
        EXPECT_EQ(*T(8)->getTextColor(), C(Cfg().FULLFXT_NAMECOLOR));
        EXPECT_EQ(*T(9)->getTextColor(), C(Cfg().FULLFXT_CODECOLOR));
        // The name is measured at size 17 and cut at 100 points. Its box is then widened to the
        // code's width plus 5 if that is larger, and the code below takes over the resulting
        // width.
        const double w = std::min(100.0, CaptionWidth("浦发银行", 17));
        EXPECT_EQ(T(8)->Frame(), tk::CRect(5, 3, std::max(w, CaptionWidth("600000", 16) + 5),
                                           view->titleHeight + 5));
        EXPECT_EQ(T(9)->Frame(), tk::CRect(5, 20, T(8)->Frame().size.width, 16));
    }
    view->m_bheriflag = false;
}

TEST_F(FxtCaption2Test, PricesFromTheLiveQuoteOrTheBars) {
    std::vector<Analyse_Unit> bars = CaptionDays(3);
    // Bar 1 closes at 10, and bar 2 is compared with that: its open of 10.2 and high of 10.4 are
    // rising, its low of 9.6 falling. The quote has a falling open, so the two sources differ in
    // colour as well as in text.
    bars[1] = Bar(20240102, 10, 10.5F, 9.5F, 10);
    bars[2] = Bar(20240103, 10.2F, 10.4F, 9.6F, 9.8F);
    Hold(bars);
    struct Case {
        // The first three fields choose the source. The bar is used when nFq is 1, the label's
        // alpha is 1 and bJshq is off; changing one of them is enough to go back to the quote.
        int32_t nFq;
        float fFqAlpha;
        bool bJshq;
        int32_t nCursor;
        float fVolume;
        const char *open, *high, *low, *close;
        tk::CColor openColour, highColour, lowColour;
    };
    // In the second case the bar is measured against its own close of 10.10, so the open of 10.00
    // is falling, the high of 10.30 rising and the low of 9.80 falling.
    const Case cases[] = {
        // Adjusted and its label shown: the described bar against the one before.
        {1, 1, false, 2, 5000, "10.20", "10.40", "9.60", "9.80", Kp(), Kp(), Kn()},
        // The first bar is its own predecessor.
        {1, 1, false, 0, 5000, "10.00", "10.30", "9.80", "10.10", Kn(), Kp(), Kn()},
        // Label transparent, not adjusted, or the setting: the live quote.
        {1, 0, false, 2, 5000, "19.50", "21.00", "19.00", "20.50", Kn(), Kp(), Kn()},
        {0, 1, false, 2, 5000, "19.50", "21.00", "19.00", "20.50", Kn(), Kp(), Kn()},
        {1, 1, true, 2, 5000, "19.50", "21.00", "19.00", "20.50", Kn(), Kp(), Kn()},
        // No trade yet: high and low read 0 (their colours still compare).
        {0, 1, false, 2, 0, "19.50", "0.00", "0.00", "20.50", Kn(), Kp(), Kn()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.open) + " " + c.low);
        view->fqFlag = c.nFq;
        view->m_fqlabel->setAlpha(c.fFqAlpha);
        custom->setM_bherititle_jshq(c.bJshq ? 1 : 0);
        view->cursor = c.nCursor;
        // Zero stands for a day without trades: the high and low texts become 0.00, while their
        // colours are still worked out from 21 and 19 against 20.
        view->currInfo.volume = c.fVolume;
        view->drawCaption2();
        EXPECT_EQ(view->lOpen->text(), c.open);
        EXPECT_EQ(view->lHigh->text(), c.high);
        EXPECT_EQ(view->lLow->text(), c.low);
        EXPECT_EQ(view->lClose->text(), c.close);
        EXPECT_EQ(*view->lOpen->getTextColor(), c.openColour);
        EXPECT_EQ(*view->lHigh->getTextColor(), c.highColour);
        EXPECT_EQ(*view->lLow->getTextColor(), c.lowColour);
        // The close keeps the plain number colour even where it lies above or below the previous
        // close.
        EXPECT_EQ(*view->lClose->getTextColor(), Num());
    }
    // Three decimals.
    view->currInfo.dataPreMac = 3;
    // The last case left the live quote as the source, so the close shown is 20.5 and only the
    // number of decimals differs.
    view->drawCaption2();
    EXPECT_EQ(view->lClose->text(), "20.500");
}

// --- Compact title row ----------------------------------------------------------------------

TEST_F(FxtCaption2Test, CompactRowDateTipAndPlacement) {
    std::vector<Analyse_Unit> bars = CaptionDays(3);
    bars[1] = Bar(20240304, 10, 10.5F, 9.5F, 10);
    bars[2] = Bar(20240305, 10.2F, 10.4F, 9.6F, 9.8F);
    // Seconds since midnight: 9 * 3600 + 45 * 60 = 35100, which the date label shows as 09:45 when
    // the period is 0. Period 4 shows the full date and no time.
    bars[2].time = 35100;
    Hold(bars);
    struct Case {
        // nPeriod decides the form of the date text, fCrossX where the date tip goes, and
        // nShowStyle where the price row starts. The last two fields are the expected left edges
        // of the tip and the row.
        int32_t nCursor, nPeriod;
        float fCrossX;
        int16_t nShowStyle;
        const char *date, *change;
        tk::CColor changeColour;
        double fDateX, fRowX;
    };
    const double L = view->kLineRect.origin.x;
    // The tip counts as 95 wide and is centred on the cross-hair's x, then kept within the
    // 791-wide pane. At 400 it starts at 400 - 47.5 = 352.5. At 10 it would start at -37.5, so it
    // stays at the left edge. At 790 it would run past the right edge, so it starts at 791 - 95 =
    // 696. The change is 9.8 against 10, or -2.00%; the first bar is compared with itself and
    // gives 0.00%.
    const Case cases[] = {
        {2, 0, 10, 0, "03/05 09:45 ", "-2.00%", Kn(), L, L},
        {2, 4, 400, 0, "20240305 ", "-2.00%", Kn(), L + 400 - 47.5, L},
        {2, 4, 790, 1, "20240305 ", "-2.00%", Kn(), L + 791 - 95, 2},
        {0, 4, 10, 0, "20240101 ", "0.00%", Level(), L, L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.date) + std::to_string(c.fCrossX));
        view->cursor = c.nCursor;
        view->periodIndex = c.nPeriod;
        cross->xPos = c.fCrossX;
        view->m_nShowStyle = c.nShowStyle;
        view->drawCaption2();
        const std::string captions[] = {zst::FOrKey("开 "), zst::FOrKey(" 高 "),
                                        zst::FOrKey(" 低 "), " 收 "};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(T(i)->text(), captions[i]);
        // Hidden, yet current.
        EXPECT_EQ(view->lDate->Alpha(), 0);
        // Text, colour and frame of the hidden labels are checked all the same, because drawing
        // keeps them up to date whatever their alpha is.
        EXPECT_EQ(view->lZaf->Alpha(), 0);
        EXPECT_EQ(view->maxDate->AlphaValue(), 1);
        EXPECT_EQ(view->ViewWithTag(22)->AlphaValue(), 0);
        EXPECT_EQ(view->lDate->text(), c.date);
        EXPECT_EQ(view->lZaf->text(), c.change);
        EXPECT_EQ(*view->lZaf->getTextColor(), c.changeColour);
        // The tip's line lies one point below the bottom edge of the indicator pane.
        const double y = view->zbRect.origin.y + view->zbRect.size.height + 1;
        EXPECT_EQ(view->lDate->Frame(),
                  tk::CRect(c.fDateX, y, CaptionWidth(c.date, 12), view->dateHeight));
        // The change starts one point before the date's box ends, so the two boxes overlap
        // slightly.
        EXPECT_DOUBLE_EQ(view->lZaf->Frame().origin.x, c.fDateX + CaptionWidth(c.date, 12) - 1);
        // The view tagged 22 spans both texts: the two measured widths plus 4.
        EXPECT_DOUBLE_EQ(view->ViewWithTag(22)->Frame().size.width,
                         CaptionWidth(c.date, 12) + CaptionWidth(c.change, 12) + 4);
        // The price row: pairs of caption and value, 10 points apart.
        float x = static_cast<float>(c.fRowX);
        NSLabelEx* const values[] = {view->lOpen.get(), view->lHigh.get(), view->lLow.get(),
                                     view->lClose.get()};
        // x runs along the row and adds each measured width, with no gap between a caption and its
        // value and 10 points after the value. The sum is kept in float, so the positions are
        // compared with a tolerance for rounding.
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(static_cast<float>(T(i)->Frame().origin.x), x) << i;
            x += static_cast<float>(CaptionWidth(T(i)->text(), 10));
            EXPECT_FLOAT_EQ(static_cast<float>(values[i]->Frame().origin.x), x) << i;
            EXPECT_EQ(values[i]->alignment(), 0);
            EXPECT_EQ(values[i]->font()->size, 10);
            x += static_cast<float>(CaptionWidth(values[i]->text(), 10)) + 10;
        }
    }
    // A previous close of 0 gives no change text.
    view->m_AnalyseData[1].closep = 0;
    // The last case left the cursor on bar 0. Bar 2 has the altered bar 1 as its predecessor,
    // whose close the percentage would have to be divided by.
    view->cursor = 2;
    view->drawCaption2();
    EXPECT_EQ(view->lZaf->text(), "");
}

TEST_F(FxtCaption2Test, LongNamesAreCutAndLongCodesShrink) {
    // With nothing read, drawing goes on only in the horizontal layout. With no bars held either,
    // it stops after the name and code, so these cases cover just those two labels.
    view->m_bheriflag = true;
    view->m_AnalyseData.clear();
    view->m_ReadNum = 0;
    view->cursor = -1;
    struct Case {
        const char *name, *code;
        bool bBrkf;
    };
    // In turn: a name and code of usual length, a name wider than 100 points, a code too long even
    // at size 9, a code of middling length, and the long code again in the broker layout, where
    // the font size does not shrink.
    const Case cases[] = {
        {"浦发银行", "600000", false},
        {"一二三四五六七八九十一二三四五六七八", "600000", false},
        {"AB", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", false},
        {"AB", "ABCDEFGH", false},
        {"AB", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.code);
        custom->setBbrkfflag(c.bBrkf ? 1 : 0);
        view->currInfo.gpname = c.name;
        view->currInfo.gpcode = c.code;
        view->drawCaption2();
        // fB is the size the name is measured at and fA the size for the code.
        const float fB = c.bBrkf ? 18 : 17, fA = c.bBrkf ? 18 : 16;
        const double fName = std::min(100.0, CaptionWidth(c.name, fB));
        // Example: a name 40 wide and a code 60 wide give 60 + 5 = 65, and a code 120 wide is held
        // to 100. The cut comes after the 5 points are added, so the box never exceeds 100.
        const double w = std::min(100.0, std::max(CaptionWidth(c.code, fA) + 5, fName));
        // w is at least as wide as the name, since both are cut at the same 100 points, so the two
        // boxes share one width.
        EXPECT_EQ(T(8)->Frame(),
                  tk::CRect(c.bBrkf ? 10 : 5, 3, std::max(fName, w), view->titleHeight + 5));
        const double fsize = c.bBrkf ? 22 : 16;
        // The code sits 4 points below a line of the title size and is as tall as that line: y is
        // 16 + 4 = 20 normally and 22 + 4 = 26 in the broker layout.
        EXPECT_EQ(T(9)->Frame(), tk::CRect(c.bBrkf ? 10 : 5, fsize + 4, w, fsize));
        double fExpected = 8;
        const double fLimit = std::floor(T(8)->Frame().size.width) - 2;
        // Mirrors the search for a font size: the largest whole size from 16 down to 9 at which
        // the code fits the box less 2 points, and 8 if none does.
        for (double s = 16; s >= 9; --s)
            if (CaptionWidth(c.code, static_cast<float>(s)) <= fLimit) {
                fExpected = s;
                break;
            }
        // The broker layout keeps size 18 however long the code is.
        EXPECT_EQ(T(9)->font()->size, c.bBrkf ? 18 : fExpected);
    }
    // The 100-point cut and the last resort are both reached above.
    EXPECT_GT(CaptionWidth(cases[1].name, 17), 100);
    // A box of 100 leaves a limit of 98. The code must be wider than that at size 9, or the case
    // would find a fitting size and never fall back to 8. The check guards the test data against a
    // change in the text measurer.
    EXPECT_GT(CaptionWidth(cases[2].code, 9), 98);
    // The last case drew "AB" here, so an empty text shows that this flag clears the name label
    // and does not just leave it alone.
    view->m_bjyanalyseflag = true;
    view->drawCaption2();
    EXPECT_EQ(T(8)->text(), "");
    view->m_bjyanalyseflag = false;
    view->m_bheriflag = false;
}

TEST_F(FxtCaption2Test, Weekdays) {
    struct Case {
        int64_t nDate;
        int nDay;
        const char* text;
    };
    // 0 is Sunday, 6 is Saturday and -1 means not a date. Years run from 1600 to 4000, with both
    // ends tested from each side. Days up to 31 are accepted in February too and count on into
    // March: 20230231 is taken as 3 March 2023, a Friday, and 20240231 as 2 March 2024, a
    // Saturday. Month 0, month 13, day 0, day 32, negative numbers and nine digits give -1.
    const Case cases[] = {
        {20240101, 1, "一"}, {16000101, 6, "六"}, {20240303, 0, "日"}, {20240305, 2, "二"},
        {40001231, 0, "日"}, {20230231, 5, "五"}, {20240231, 6, "六"}, {20241301, -1, ""},
        {20240100, -1, ""},  {20240132, -1, ""},  {20240001, -1, ""},  {15991231, -1, ""},
        {40010101, -1, ""},  {-20240101, -1, ""}, {202401010, -1, ""}, {0, -1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EQimFxtView::GetWeek(c.nDate), c.nDay) << c.nDate;
        // The text is tied to the number: a date that gives -1 gives an empty string.
        EXPECT_EQ(EQimFxtView::GetWeekStr(c.nDate), c.text) << c.nDate;
    }
}

// --- Quote header -----------------------------------------------------------------------------

TEST_F(FxtCaption2Test, HeaderPriceChangeAndValues) {
    Hold(CaptionDays(5, 10000000));
    view->m_bzsmode = true;
    view->m_gglb = "AGG";
    struct Case {
        float fNow, fPre;
        const char *price, *change, *percent;
        // The number passed to the colour lookup: 0 for a rise, 2 for no change, 3 for a fall.
        int32_t nFlag;
    };
    // A price of 0 means no trade yet, so the previous close of 10.50 stands in and the change is
    // zero. A previous close of 0 makes the whole price the change, +10.20, and leaves no
    // percentage to work out, so only the sign remains.
    const Case cases[] = {
        {0, 10.5F, "10.50", "0.00", "0.00%", 2},
        {9.8F, 10, "9.80", "-0.20", "-2.00%", 3},
        {10.2F, 10, "10.20", "+0.20", "+2.00%", 0},
        {10.2F, 0, "10.20", "+10.20", "+", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.price);
        view->currInfo.nowP = c.fNow;
        view->currInfo.closeP = c.fPre;
        view->drawCaption2();
        // Kept as an optional and compared as one below, so a colour the lookup does not have
        // would have to be absent from the labels too.
        const std::optional<tk::CColor> colour =
            view->m_ColourInfo->GetUpDownColor("GGHQ1_PriceColor", c.nFlag);
        EXPECT_EQ(T(10)->text(), c.price);
        EXPECT_EQ(T(14)->text(), c.change);
        EXPECT_EQ(T(15)->text(), c.percent);
        EXPECT_EQ(T(16)->text(), "");
        for (size_t i : {10, 14, 15, 16})
            EXPECT_EQ(T(i)->getTextColor(), colour) << i;
        const tk::CRect nf = T(8)->Frame();
        const tk::CRect pf = T(10)->Frame();
        // The price box starts 16 points after the name's box, and it is two title rows high. Its
        // width is measured at size 39.
        EXPECT_EQ(pf, tk::CRect(nf.origin.x + nf.size.width + 16, 3, CaptionWidth(c.price, 39),
                                2 * view->titleHeight));
        EXPECT_EQ(T(14)->Frame(), tk::CRect(pf.origin.x + pf.size.width + 5, 2,
                                            CaptionWidth(c.change, 15) + 5, 13));
        // The percentage goes under the change, which is at y 2 and 13 high.
        EXPECT_EQ(T(15)->Frame().origin.y, 18);
        // T(16) has no text and so no width, yet it is still placed 16 points left of the price,
        // one point higher when the price falls.
        EXPECT_EQ(T(16)->Frame(),
                  tk::CRect(pf.origin.x - 16, c.nFlag == 3 ? 19 : 20, 0, view->titleHeight));
    }
    // The captions and the values' colours of the header.
    EXPECT_EQ(T(0)->text(), zst::FOrKey("今开"));
    // The labels that caption the compact row are reused here: T(3) reads 收 there and 昨收 in this
    // header, and the value next to it changes from the close to the previous close.
    EXPECT_EQ(T(3)->text(), zst::FOrKey("昨收"));
    EXPECT_EQ(T(6)->text(), zst::FOrKey("成交额"));
    EXPECT_EQ(T(4)->text(), zst::FOrKey("成交量"));
    for (size_t i : {0, 1, 2, 3, 4, 6})
        EXPECT_EQ(*T(i)->getTextColor(), Name()) << i;
    for (NSLabelEx* p :
         {view->lOpen.get(), view->lHigh.get(), view->lLow.get(), view->lClose.get(), T(5), T(18)})
        EXPECT_EQ(*p->getTextColor(), Num());
    // Not the price of 10.20 but closeP, which the last case set to 0.
    EXPECT_EQ(view->lClose->text(), "0.00");  // the previous close
    EXPECT_EQ(view->maxDate->AlphaValue(), 0);
    EXPECT_EQ(view->lDate->Alpha(), 0);
    EXPECT_EQ(T(11)->AlphaValue(), 0);
    // The date line is hidden but still filled in, with the weekday written straight after the
    // last slash.
    EXPECT_EQ(T(11)->text(), "2024/01/05/" + EQimFxtView::GetWeekStr(20240105));
    // The broker layout keeps the rising and falling colours.
    custom->setBbrkfflag(1);
    // An open of 11 against a previous close of 10 is a rise, so the open must take the rising
    // colour here where the normal header would use the plain one.
    view->currInfo.openP = 11;
    view->currInfo.closeP = 10;
    view->drawCaption2();
    EXPECT_EQ(*view->lOpen->getTextColor(), Kp());
    // In the broker layout the last bar's close follows the date, after three spaces and with two
    // decimals.
    EXPECT_EQ(T(11)->text(), "2024/01/05/" + EQimFxtView::GetWeekStr(20240105) + "   " +
                                 HubPriceText(view->m_AnalyseData.back().closep, 2));
}

TEST_F(FxtCaption2Test, HeaderAmountVolumeAndTurnover) {
    Hold(CaptionDays(5, 10000000));
    view->m_bzsmode = true;
    struct Case {
        bool bIndex;
        int32_t nSetcode;
        float fAmount;
        const char* amount;
    };
    // 万 is ten thousand and 亿 a hundred million, so 5000 reads 0.50万. Exactly 100000000 still
    // reads 10000.00万, while 250000000 in the later rows is shown in 亿. Market 2 takes one decimal
    // where the others take two, and an amount of 0 has no unit.
    const Case amounts[] = {
        {true, 1, 123456789.0F, "1.23亿"},
        {true, 1, 5000, "0.50万"},
        {false, 1, 5000, "0.50万"},
        {false, 1, 100000000.0F, "10000.00万"},
        {false, 1, 0, "0.00"},
        {false, 71, 250000000.0F, "2.50亿"},
        {false, 2, 250000000.0F, "2.5亿"},
        {false, 2, 5000, "0.5万"},
        {false, 2, 0, "0.0"},
    };
    for (const Case& c : amounts) {
        view->currInfo.zsflag = c.bIndex;
        view->m_nsetcode = c.nSetcode;
        view->currInfo.amount = c.fAmount;
        view->drawCaption2();
        EXPECT_EQ(T(18)->text(), c.amount) << c.fAmount << " " << c.nSetcode;
    }
    // The volume checks go back to a plain share in market 1, as the loop above ends on market 2.
    view->m_nsetcode = 1;
    view->currInfo.zsflag = false;
    // 99999 is written out in full and 123456 is shortened to 12.3万. A negative volume reads 0.
    for (const auto& [fVolume, text] : {std::pair<float, const char*>{123456, "12.3万"},
                                        {99999, "99999"},
                                        {150000000, "1.5亿"},
                                        {0, "0"},
                                        {-5, "0"}}) {
        view->currInfo.volume = fVolume;
        view->drawCaption2();
        EXPECT_EQ(T(5)->text(), text) << fVolume;
    }

    // Turnover of a share: from the tradable capital, or the bar's own
    // share capital unless bvolTQ is on.
    custom->setM_bfxhs_hslflag(1);
    struct Turnover {
        const char* gglb;
        bool bIndex, bTq;
        // fSettle is the bar's own share capital and fCapital the quote's tradable capital.
        float fSettle, fCapital;
        const char *caption, *text;
    };
    // The bar's volume is 10000000 and both capitals count in ten thousands: 50000 is 500000000
    // shares, giving 2.00%, and 20000 is 200000000, giving 5.00%. The sign of fSettle is ignored
    // and 0 means it is not there. With neither capital the result is 0.00% and nothing is
    // divided. The HKGG category and an index keep the volume caption.
    const Turnover turnovers[] = {
        {"AGG", false, false, 0, 50000, "换手率", "2.00%"},
        {"AGG", false, false, 20000, 50000, "换手率", "5.00%"},
        {"KCB", false, false, -20000, 50000, "换手率", "5.00%"},
        {"CYB", false, true, 20000, 50000, "换手率", "2.00%"},
        {"AGG", false, false, 0, 0, "换手率", "0.00%"},
        {"HKGG", false, false, 0, 50000, "成交量", "0"},
        {"AGG", true, false, 0, 50000, "成交量", "0"},
    };
    // With no volume in the quote, a turnover above zero can only come from the bar's volume, and
    // the two cases that fall back to the volume read 0.
    view->currInfo.volume = 0;
    for (const Turnover& t : turnovers) {
        SCOPED_TRACE(std::string(t.gglb) + t.text);
        view->m_gglb = t.gglb;
        view->currInfo.zsflag = t.bIndex;
        custom->setBvolTQ(t.bTq ? 1 : 0);
        view->m_AnalyseData.back().fSettle = t.fSettle;
        view->currInfo.ActiveCapital = t.fCapital;
        view->drawCaption2();
        EXPECT_EQ(T(4)->text(), zst::FOrKey(t.caption));
        EXPECT_EQ(T(5)->text(), t.text);
        EXPECT_EQ(T(5)->alignment(), 1);
    }
}

TEST_F(FxtCaption2Test, HeaderColumnsGiveWayRightToLeft) {
    Hold(CaptionDays(5));
    view->m_bzsmode = true;
    view->currInfo.amount = 123456789.0F;
    view->currInfo.volume = 123456;
    view->drawCaption2();
    // Column 1 ends at R; each caption column ends where its values start,
    // 10 points between the columns.
    const double R = std::min<double>(800 - 89, 791 - 12);
    // R is the smaller of 800 - 89 = 711 and 791 - 12 = 779, so the view's width decides here. The
    // columns are built leftwards from it, which is why their right edges are what the test
    // checks.
    EXPECT_DOUBLE_EQ(Right(*T(18)), R);
    EXPECT_DOUBLE_EQ(Right(*T(5)), R);
    EXPECT_EQ(T(18)->alignment(), 1);
    EXPECT_EQ(T(18)->font(), tk::SystemFont(10));
    // The wider of the two values sets the column's width. Both captions then end where that wider
    // value starts, with no gap of their own.
    const double C1 = R - std::max(CaptionWidth(T(18)->text(), 10), CaptionWidth(T(5)->text(), 10));
    EXPECT_DOUBLE_EQ(Right(*T(6)), C1);
    EXPECT_DOUBLE_EQ(Right(*T(4)), C1);
    EXPECT_DOUBLE_EQ(T(6)->Frame().origin.y, 2);
    EXPECT_DOUBLE_EQ(T(4)->Frame().origin.y, 18);
    EXPECT_DOUBLE_EQ(T(4)->Frame().size.height, 16);
    // Past the caption column come 10 points of space before the next pair of values ends. The
    // same two steps, values without a gap and captions with one, repeat for each column.
    const double C2 =
        C1 - std::max(CaptionWidth(T(6)->text(), 10), CaptionWidth(T(4)->text(), 10)) - 10;
    EXPECT_DOUBLE_EQ(Right(*view->lHigh), C2);
    EXPECT_DOUBLE_EQ(Right(*view->lLow), C2);
    const double C3 =
        C2 - std::max(CaptionWidth(view->lHigh->text(), 10), CaptionWidth(view->lLow->text(), 10));
    EXPECT_DOUBLE_EQ(Right(*T(2)), C3);
    const double C4 =
        C3 - std::max(CaptionWidth(T(1)->text(), 10), CaptionWidth(T(2)->text(), 10)) - 10;
    EXPECT_DOUBLE_EQ(Right(*view->lClose), C4);
    const double C5 = C4 - std::max(CaptionWidth(view->lClose->text(), 10),
                                    CaptionWidth(view->lOpen->text(), 10));
    EXPECT_DOUBLE_EQ(Right(*T(0)), C5);

    // Narrower views: a column goes whole once its lower caption would
    // start left of the left block's end L, the one nearest L first.
    const double L = std::max(Right(*T(14)), Right(*T(15))) + 5;
    // Each is the distance from R back to the left edge of a column's lower caption. It depends on
    // the texts alone, so it still holds when a narrower view moves R.
    const double a = R - T(4)->Frame().origin.x, b = R - T(2)->Frame().origin.x,
                 c = R - T(0)->Frame().origin.x;
    struct Case {
        double fViewWidth;
        bool bAmount, bHighLow, bClose;
    };
    // A width of L + 89 + c puts R at L + c, so the lower caption of the leftmost column starts
    // exactly at L and everything still fits. One point less and that column goes. The same step
    // with b and a takes away the next two. The last case, 800 again, checks that hidden columns
    // come back.
    const Case cases[] = {{L + 89 + c, true, true, true},
                          {L + 89 + c - 1, true, true, false},
                          {L + 89 + b - 1, true, false, false},
                          {L + 89 + a - 1, false, false, false},
                          {800, true, true, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fViewWidth);
        view->viewWidth = static_cast<float>(k.fViewWidth);
        view->drawCaption2();
        for (NSLabelEx* p : {T(18), T(5), T(6), T(4)})
            EXPECT_EQ(p->Alpha(), k.bAmount ? 1 : 0);
        for (NSLabelEx* p : {view->lHigh.get(), view->lLow.get(), T(1), T(2)})
            EXPECT_EQ(p->AlphaValue(), k.bHighLow ? 1 : 0);
        for (NSLabelEx* p : {view->lClose.get(), view->lOpen.get(), T(3), T(0)})
            EXPECT_EQ(p->AlphaValue(), k.bClose ? 1 : 0);
    }
}

TEST_F(FxtCaption2Test, BrokerHeaderBadgesAndWideLayout) {
    Hold(CaptionDays(5));
    view->m_bzsmode = true;
    view->m_bheriflag = true;
    custom->setBbrkfflag(1);
    // A known size for each badge, because drawing moves the badges but keeps their width and
    // height.
    for (int32_t nTag = 740; nTag <= 745; ++nTag)
        view->ViewWithTag(nTag)->SetFrame(tk::CRect(0, 0, 20, 12));
    struct Case {
        const char* gglb;
        int32_t nSetcode, nZqflag;
        bool bBrkf;
        std::vector<int32_t> shown;  // in stacking order
    };
    // The first flag bit shown, 0x800, wins over 0x100: with both set only 745 appears, and 744
    // needs 0x100 alone. 0x2 adds 740 below whatever else is shown. In market 40 the same two bits
    // show nothing, and outside the broker layout all badges stay hidden.
    const Case cases[] = {
        {"MGGG", 74, 0, true, {743}},
        {"HKGG", 31, 0x2, true, {742, 740}},
        {"QHZS", 28, 0, true, {741}},
        {"AGG", 1, 0x800 | 0x100, true, {745}},
        {"AGG", 1, 0x100 | 0x2, true, {744, 740}},
        {"AGG", 40, 0x800 | 0x100, true, {}},
        {"MGGG", 74, 0x2, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gglb + std::to_string(c.nZqflag));
        custom->setBbrkfflag(c.bBrkf ? 1 : 0);
        view->m_gglb = c.gglb;
        view->m_nsetcode = c.nSetcode;
        view->currInfo.zqflag = c.nZqflag;
        view->drawCaption2();
        const tk::CRect nf = T(8)->Frame();
        double y = 9;
        // All six tags are checked, not just the expected ones, so a badge left over from the
        // previous case is caught.
        for (int32_t nTag = 740; nTag <= 745; ++nTag) {
            const bool bShown = std::find(c.shown.begin(), c.shown.end(), nTag) != c.shown.end();
            EXPECT_EQ(view->ViewWithTag(nTag)->AlphaValue(), bShown ? 1 : 0) << nTag;
        }
        // The badges stand in one column 4.5 points right of the name's box. The first is at y 9
        // and each next one 17 lower, 12 for its height and 5 of space, so in the second case 742
        // is at 9 and 740 at 26.
        for (int32_t nTag : c.shown) {
            EXPECT_EQ(view->ViewWithTag(nTag)->Frame(),
                      tk::CRect(nf.origin.x + nf.size.width + 4.5, y, 20, 12))
                << nTag;
            y += 17;
        }
    }
    // The wide broker header: title size 22, bold price, change under it.
    custom->setBbrkfflag(1);
    view->currInfo.nowP = 10.2F;
    view->currInfo.closeP = 10;
    view->drawCaption2();
    const tk::CRect nf = T(8)->Frame();
    EXPECT_DOUBLE_EQ(nf.origin.x, 10);
    // The title size of 22 plus 5.
    EXPECT_DOUBLE_EQ(nf.size.height, 27);
    EXPECT_EQ(T(10)->font(), tk::BoldSystemFont(28));
    const tk::CRect pf = T(10)->Frame();
    // The width is measured at size 39 although the label's font is bold 28, and 5 points are
    // added.
    EXPECT_EQ(pf,
              tk::CRect(nf.origin.x + nf.size.width + 35, 3, CaptionWidth("10.20", 39) + 5, 33));
    EXPECT_EQ(T(14)->Frame(), tk::CRect(pf.origin.x - 10, 33, CaptionWidth("+0.20", 14) + 5, 11));
    // Here the percentage stands beside the change, 2 points after it, not on a line of its own.
    EXPECT_DOUBLE_EQ(T(15)->Frame().origin.x, Right(*T(14)) + 2);
    EXPECT_EQ(T(16)->Frame(), tk::CRect());
    EXPECT_EQ(T(6)->font(), tk::SystemFont(12));
    EXPECT_DOUBLE_EQ(T(4)->Frame().origin.y, 24);
    // 15 between the columns, 5 between captions and values.
    const double C1 =
        711 - std::max(CaptionWidth(T(18)->text(), 12), CaptionWidth(T(5)->text(), 12)) - 5;
    // The right end is still 800 - 89 = 711; the captions end 5 points before the wider value,
    // where the normal header leaves none.
    EXPECT_DOUBLE_EQ(Right(*T(6)), C1);
    EXPECT_DOUBLE_EQ(
        Right(*view->lHigh),
        C1 - std::max(CaptionWidth(T(6)->text(), 12), CaptionWidth(T(4)->text(), 12)) - 15);
    view->m_bheriflag = false;
}

// --- Main chart's indicator row --------------------------------------------------------------

TEST_F(FxtCaption2Test, MovingAverageRow) {
    Pane(0, "MA");
    view->m_nvolzbindex = IndexOf("VOL");
    // Eighty bars are more than the longest average's 60, so all four averages have a value on the
    // last bar.
    Hold(CaptionDays(80));
    // This alpha and the text on the next line are left over on purpose: drawing must clear both.
    view->prezb->setAlpha(1);
    view->pMA10->setText("kept");
    view->drawCaption2();
    EXPECT_EQ(view->prezb->Alpha(), 0);
    EXPECT_EQ(view->pMA10->text(), "");
    EXPECT_EQ(view->mainzb->text(), "MA(5,10,20,60)");
    // textgs holds the bare code name, while the visible text adds the parameters. The bare name
    // stays even when the text is emptied, as the broker part below shows.
    EXPECT_EQ(view->mainzb->textgs, "MA");
    EXPECT_EQ(view->mainzb->Alpha(), 1);
    const tk::CRect hf = view->mainzb->Frame();
    EXPECT_DOUBLE_EQ(hf.origin.x, view->kLineRect.origin.x + 5);
    const zb_Unit& u = view->m_ZbDataTop.back();
    std::vector<std::string> plain;
    // Outputs count from 1, and lines and labels from 0: GetValue(1) goes into mainzbs[0].
    for (int32_t i = 1; i <= 4; ++i)
        plain.push_back(" " + HubPriceText(u.GetValue(i), 2));
    EXPECT_EQ(Texts(view->mainzbs), plain);
    EXPECT_DOUBLE_EQ(view->mainzbs[0]->Frame().origin.x, Right(*view->mainzb) + 5);
    EXPECT_NEAR(view->mainzbs[1]->Frame().origin.x, Right(*view->mainzbs[0]) + 5, 1e-3);
    EXPECT_DOUBLE_EQ(view->mainzbs[0]->Frame().size.width, CaptionWidth(plain[0], 12));
    EXPECT_EQ(*view->mainzbs[1]->getTextColor(),
              *view->GetLineColor(view->m_tcalc->FindFormula(0, "MA"), 1, 0));

    // The broker layout: header hidden, parameters before the values,
    // starting after the adjustment label when it shows.
    custom->setBbrkfflag(1);
    view->m_fqlabel->setAlpha(0);
    view->m_laylabel->setAlpha(0);
    view->m_chiplabel->setAlpha(0);
    view->drawCaption2();
    EXPECT_EQ(view->mainzb->text(), "");
    EXPECT_EQ(view->mainzb->Alpha(), 0);
    // With no width the header takes no room, so the values start where the header would have.
    EXPECT_DOUBLE_EQ(view->mainzb->Frame().size.width, 0);
    EXPECT_EQ(view->mainzb->textgs, "MA");
    const std::vector<std::string> broker = {
        "MA5:" + HubPriceText(u.GetValue(1), 2), "10:" + HubPriceText(u.GetValue(2), 2),
        "20:" + HubPriceText(u.GetValue(3), 2), "60:" + HubPriceText(u.GetValue(4), 2)};
    EXPECT_EQ(Texts(view->mainzbs), broker);
    EXPECT_DOUBLE_EQ(view->mainzbs[0]->Frame().origin.x, view->kLineRect.origin.x + 5);
    view->m_fqlabel->SetFrame(tk::CRect(300, 0, 40, 12));
    view->m_fqlabel->setAlpha(1);
    view->drawCaption2();
    // 300 + 40 is the right end of the adjustment label, and 5 points of space follow.
    EXPECT_DOUBLE_EQ(view->mainzbs[0]->Frame().origin.x, 345);
    // Only the chip label limits the row in the broker layout.
    view->m_chiplabel->SetFrame(tk::CRect(Right(*view->mainzbs[1]) + 5, 0, 40, 12));
    view->m_chiplabel->setAlpha(1);
    view->drawCaption2();
    // The chip label starts 5 points after the second value's end, so two values just fit and the
    // third would run into it. Its place comes from the frames of the draw before, with the
    // adjustment label still shown.
    EXPECT_EQ(Texts(view->mainzbs), std::vector<std::string>(broker.begin(), broker.begin() + 2));
    view->m_chiplabel->setAlpha(0);
    view->m_fqlabel->setAlpha(0);
    custom->setBbrkfflag(0);

    // The overlay label shown ends the row 5 points before it.
    view->drawCaption2();
    // The draw just above matters: it lays the row out in the normal layout again, so the third
    // value's right end is current when the overlay label is put 5 points after it.
    view->m_laylabel->SetFrame(tk::CRect(Right(*view->mainzbs[2]) + 5, 0, 40, 12));
    view->m_laylabel->setAlpha(1);
    view->drawCaption2();
    EXPECT_EQ(Texts(view->mainzbs), std::vector<std::string>(plain.begin(), plain.begin() + 3));
    view->m_laylabel->setAlpha(0);

    // Captions inside the panes: values empty in the normal layout only.
    custom->setM_bzblaytx(1);
    view->drawCaption2();
    EXPECT_TRUE(Texts(view->mainzbs).empty());
    EXPECT_EQ(view->mainzb->text(), "MA(5,10,20,60)");
    view->m_bheriflag = true;
    view->drawCaption2();
    EXPECT_EQ(Texts(view->mainzbs), plain);
    // In the horizontal layout the header starts at the pane's edge, without the usual 5 points.
    EXPECT_DOUBLE_EQ(view->mainzb->Frame().origin.x, view->kLineRect.origin.x);
    view->m_bheriflag = false;
    custom->setM_bzblaytx(0);

    // A missing value empties its label; the next moves left.
    zb_Unit& last = view->m_ZbDataTop.back();
    // Filled from the old unit first and only then assigned over it, since last refers to the unit
    // in the list. NaN marks the output as missing.
    zb_Unit gap;
    gap.SetFloatValue2(1, std::nanf(""));
    for (int32_t i = 2; i <= 4; ++i)
        gap.SetFloatValue(i, last.GetValue(i));
    last = gap;
    view->drawCaption2();
    EXPECT_EQ(Texts(view->mainzbs), (std::vector<std::string>{"", plain[1], plain[2], plain[3]}));
    // The emptied label has no width but keeps its gap, so the next one starts 5 points after it.
    EXPECT_DOUBLE_EQ(view->mainzbs[1]->Frame().origin.x, view->mainzbs[0]->Frame().origin.x + 5);
    // No outputs at all: every value label empty, the header stays.
    view->m_ZbDataTop.clear();
    view->drawCaption2();
    EXPECT_TRUE(Texts(view->mainzbs).empty());
    EXPECT_EQ(view->mainzb->text(), "MA(5,10,20,60)");
}

TEST_F(FxtCaption2Test, MainRowOfOtherIndicators) {
    view->m_nvolzbindex = IndexOf("VOL");
    Pane(0, "BOLL");
    Hold(CaptionDays(80));
    view->drawCaption2();
    const tag_INDEXINFO* p = view->m_tcalc->FindFormula(0, "BOLL");
    // Stops the test here if the formula is not found, because p is read from below.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(view->mainzb->text(), view->ZbNameText(p, false));
    const zb_Unit& u = view->m_ZbDataTop.back();
    std::vector<std::string> expected;
    // Follows the lines the caption shows: each search starts one past the line found last and
    // ends when the index reaches the number of lines. Line i takes its value from output i + 1.
    for (int32_t i = GetFirstLineIndex(p, 0, &u); i < p->nLineNum;
         i = GetFirstLineIndex(p, i + 1, &u))
        expected.push_back(zst::EngineText(p->aLine[i].acName, kFmlNameBytes) + " " +
                           HubPriceText(u.GetValue(i + 1), 2));
    // Makes sure the comparison below is not between two short or empty lists.
    EXPECT_GE(expected.size(), 3U);
    EXPECT_EQ(Texts(view->mainzbs), expected);

    // The volume indicator on top: volume units, whole, unnamed.
    Pane(0, "VOL");
    view->m_ReadNum = 0;
    Hold(CaptionDays(80, 180000000));
    view->drawCaption2();
    const std::vector<std::string> values = Texts(view->mainzbs);
    ASSERT_FALSE(values.empty());
    // The volume indicator is treated differently: the value is divided by the view's volume unit
    // and written without decimals, and a space stands where the line's name would be.
    EXPECT_EQ(values[0],
              " " + HubPriceText(view->m_ZbDataTop.back().GetValue(1) / view->fVolUnit, 0));
}

// --- Volume and bottom pane rows -------------------------------------------------------------

TEST_F(FxtCaption2Test, VolumeAndIndicatorRowsByLayout) {
    const int32_t nVol = IndexOf("VOL");
    const int32_t nMacd = IndexOf("MACD");
    view->m_nvolzbindex = nVol;
    Pane(0, "MA");
    Pane(1, "VOL");
    Pane(2, "MACD");
    Hold(CaptionDays(60, 180000000));
    // Copies, because the loop below replaces the view's bottom-pane outputs from case to case and
    // needs both originals.
    const std::vector<zb_Unit> mid = view->m_ZbDataMid;
    const std::vector<zb_Unit> bot = view->m_ZbData;
    const tag_INDEXINFO* pVol = view->m_tcalc->FindFormula(0, "VOL");
    const tag_INDEXINFO* pMacd = view->m_tcalc->FindFormula(0, "MACD");
    auto volTexts = [&](const zb_Unit& u) {
        // Called for its effect on fVolUnit, which the divisions below use; it must match the unit
        // the caption works out from the largest volume.
        view->GetVolUnit(view->m_MaxVol);
        std::vector<std::string> out;
        for (int32_t i = 0; i < pVol->nLineNum; ++i)
            out.push_back(EQimFxtView::IsNanZb(&u, i)
                              ? ""
                              : " " + HubPriceText(u.GetValue(i + 1) / view->fVolUnit, 0));
        // Empty texts at the end are dropped so that the list can be equal to what Texts gives for
        // the labels; an empty one in the middle stays.
        while (!out.empty() && out.back().empty())
            out.pop_back();
        return out;
    };
    auto macdTexts = [&](const zb_Unit& u) {
        std::vector<std::string> out;
        // Unlike the volume row, a missing value here keeps the line's name and shows a dash.
        for (int32_t i = GetFirstLineIndex(pMacd, 0, &u); i < pMacd->nLineNum;
             i = GetFirstLineIndex(pMacd, i + 1, &u))
            out.push_back(zst::EngineText(pMacd->aLine[i].acName, kFmlNameBytes) + " " +
                          (EQimFxtView::IsNanZb(&u, i) ? "-" : HubPriceText(u.GetValue(i + 1), 2)));
        return out;
    };
    struct Case {
        const char* name;
        bool bTwo, bHideFt;
        int32_t nBot;
        bool bVolRow, bZbRow;
    };
    // The volume row belongs to the middle pane, or to the bottom pane in two-pane mode if the
    // volume indicator is there. In that last arrangement it takes the place of the indicator row,
    // so only one of the two is filled.
    const Case cases[] = {
        {"dynamic, VOL middle, MACD bottom", false, false, nMacd, true, true},
        {"two panes, VOL bottom", true, false, nVol, true, false},
        {"two panes, MACD bottom", true, false, nMacd, false, true},
        {"lower pane hidden", false, true, nMacd, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->m_btwomode = c.bTwo;
        view->m_bhideftflag = c.bHideFt;
        view->m_nbotzbindex = c.nBot;
        view->m_zbcaptions[2] = c.nBot == nVol ? "VOL" : "MACD";
        // The index, the name and the outputs of the bottom pane are switched together; formula
        // and data would not match if one of them were left behind.
        view->m_ZbData = c.nBot == nVol ? mid : bot;
        view->prevol->setText("kept");
        view->prezb->setText("kept");
        view->drawCaption2();
        if (c.bVolRow) {
            EXPECT_EQ(view->prevol->text(), view->ZbNameText(pVol, false));
            EXPECT_EQ(view->prevol->textgs, "VOL");
            // In two-pane mode the row moves down with its indicator to the bottom pane's
            // rectangle.
            const tk::CRect Q = c.bTwo ? view->zbRect : view->volRect;
            EXPECT_DOUBLE_EQ(view->prevol->Frame().origin.y, Q.origin.y);
            EXPECT_DOUBLE_EQ(view->prevol->Frame().origin.x, Q.origin.x + 5);
            EXPECT_EQ(Texts(view->vols), volTexts(c.bTwo ? view->m_ZbData.back() : mid.back()));
            EXPECT_FALSE(Texts(view->vols).empty());
            EXPECT_DOUBLE_EQ(view->vols[0]->Frame().origin.x, Right(*view->prevol) + 5);
            EXPECT_EQ(*view->vols[1]->getTextColor(), *view->GetLineColor(pVol, 1, 1));
        } else {
            EXPECT_EQ(view->prevol->text(), "");
            EXPECT_EQ(view->prevol->textgs, "");
            EXPECT_TRUE(Texts(view->vols).empty());
        }
        if (c.bZbRow) {
            EXPECT_EQ(view->prezb->text(), "MACD(12,26,9)");
            EXPECT_EQ(view->prezb->textgs, "MACD");
            EXPECT_EQ(view->prezb->AlphaValue(), 1);
            EXPECT_DOUBLE_EQ(view->prezb->Frame().origin.x, view->zbRect.origin.x + 5);
            EXPECT_EQ(Texts(view->zbs), macdTexts(bot.back()));
            EXPECT_EQ(*view->zbs[1]->getTextColor(), *view->GetLineColor(pMacd, 1, 0));
        } else {
            EXPECT_EQ(view->prezb->text(), "");
            EXPECT_EQ(view->prezb->AlphaValue(), 0);
            EXPECT_TRUE(Texts(view->zbs).empty());
        }
    }
    // Back to the three-pane arrangement, as the last case left the lower pane hidden.
    view->m_btwomode = false;
    view->m_bhideftflag = false;
    view->m_nbotzbindex = nMacd;
    view->m_zbcaptions[2] = "MACD";
    view->m_ZbData = bot;

    // A missing DEA: its name and a dash in its colour.
    zb_Unit gap;
    // Only output 1 gets a value. Output 2 is NaN and output 3 is never set, and both come out as
    // a dash.
    gap.SetFloatValue(1, 0.5F);
    gap.SetFloatValue2(2, std::nanf(""));
    view->m_ZbData.back() = gap;
    view->drawCaption2();
    EXPECT_EQ(Texts(view->zbs), (std::vector<std::string>{"DIF 0.50", "DEA -", "MACD -"}));
    EXPECT_EQ(*view->zbs[1]->getTextColor(), *view->GetLineColor(pMacd, 1, 0));
    // Captions inside the panes: the indicator row's values go, the volume
    // row's stay.
    custom->setM_bzblaytx(1);
    view->drawCaption2();
    EXPECT_TRUE(Texts(view->zbs).empty());
    EXPECT_EQ(view->prezb->text(), "MACD(12,26,9)");
    EXPECT_FALSE(Texts(view->vols).empty());
    custom->setM_bzblaytx(0);
    // A narrow price pane empties the labels past its right edge.
    view->kLineRect.size.width = Right(*view->zbs[0]);
    view->drawCaption2();
    // The pane now ends at the first label's right end, so that label just fits and the later ones
    // are emptied. The width goes back to 791 for the checks that follow.
    EXPECT_EQ(Texts(view->zbs), (std::vector<std::string>{"DIF 0.50"}));
    view->kLineRect.size.width = 791;
    // A narrow volume pane likewise.
    view->volRect.size.width = Right(*view->vols[0]);
    view->drawCaption2();
    EXPECT_EQ(Texts(view->vols).size(), 1U);
    view->volRect.size.width = 791;

    // No bottom-pane outputs: both rows empty.
    view->m_ZbData.clear();
    view->drawCaption2();
    EXPECT_EQ(view->prezb->text(), "");
    EXPECT_EQ(view->prevol->text(), "");
    EXPECT_EQ(view->prevol->textgs, "");
    EXPECT_TRUE(Texts(view->zbs).empty());
    EXPECT_TRUE(Texts(view->vols).empty());
    // ... except the volume row in the bottom pane of the two-pane mode,
    // whose header stays.
    view->m_btwomode = true;
    view->m_nbotzbindex = nVol;
    view->m_zbcaptions[2] = "VOL";
    view->drawCaption2();
    // The header comes from the formula and not from the outputs, so it can stand without any
    // values.
    EXPECT_EQ(view->prevol->text(), view->ZbNameText(pVol, false));
    EXPECT_TRUE(Texts(view->vols).empty());
    EXPECT_EQ(view->prezb->Alpha(), 0);
    view->m_btwomode = false;
}

TEST_F(FxtCaption2Test, PaneRowsInTheBrokerAndHorizontalLayouts) {
    view->m_nvolzbindex = IndexOf("VOL");
    Pane(0, "MA");
    Pane(1, "VOL");
    Pane(2, "MACD");
    Hold(CaptionDays(60));
    // Broker layout: code names only, 80 wide, the triangle 5 points from
    // the volume header's right end.
    custom->setBbrkfflag(1);
    // Looks for the triangle first and adds one only if the header has none. The header holds the
    // added view, so the raw pointer stays usable after p goes out of scope.
    tk::CView* pTriangle = view->prevol->ViewWithTag(7431);
    if (pTriangle == nullptr) {
        auto p = tk::MakeRef<tk::CView>(tk::CRect(0, 0, 8, 6));
        p->SetTag(7431);
        view->prevol->AddSubview(p);
        pTriangle = p.get();
    }
    // Read before drawing, so the check below also shows that the triangle keeps its size when it
    // is moved.
    const tk::CSize ts = pTriangle->Frame().size;
    view->drawCaption2();
    EXPECT_EQ(view->prevol->text(), "VOL");
    EXPECT_EQ(view->prezb->text(), "MACD");
    EXPECT_DOUBLE_EQ(view->prevol->Frame().size.width, 80);
    EXPECT_DOUBLE_EQ(view->prezb->Frame().size.width, 80);
    const tk::CSize hs = view->prevol->Frame().size;
    // With a triangle 8 by 6, x is 80 - 8 - 5 = 67; y centres it in the header's height.
    EXPECT_EQ(pTriangle->Frame(),
              tk::CRect(80 - ts.width - 5, (hs.height - ts.height) * 0.5, ts.width, ts.height));
    custom->setBbrkfflag(0);

    // Horizontal layout: headers at the panes' left edges, brought forward,
    // and the date line without a frame.
    view->m_bheriflag = true;
    // Both headers start out transparent and the date line gets a frame, so the checks below can
    // pass only if drawing sets them.
    view->prevol->setAlpha(0);
    view->prezb->SetAlphaValue(0);
    view->titleArray[11]->SetFrame(tk::CRect(1, 2, 3, 4));
    view->drawCaption2();
    EXPECT_DOUBLE_EQ(view->prevol->Frame().origin.x, view->volRect.origin.x);
    EXPECT_DOUBLE_EQ(view->prezb->Frame().origin.x, view->zbRect.origin.x);
    EXPECT_EQ(view->prevol->Alpha(), 1);
    EXPECT_EQ(view->prezb->AlphaValue(), 1);
    EXPECT_EQ(view->titleArray[11]->Frame(), tk::CRect());
    // The volume row emptied there hides its header too.
    view->m_bhideftflag = true;
    view->drawCaption2();
    // The header was just made visible by the draw before, so an alpha of 0 shows that emptying
    // the row hides it again.
    EXPECT_EQ(view->prevol->Alpha(), 0);
    EXPECT_EQ(view->prevol->text(), "");
    view->m_bhideftflag = false;
    view->m_bheriflag = false;
}
