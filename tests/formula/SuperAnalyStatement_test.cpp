// The statement pass: drawing suffixes, assignments, name resolution, signs,
// periods, quoted forms, expert and colour-candle rules and reference calls.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "CalcFixture.h"
#include "FormulaFixture.h"
#include "formula/FormulaMessages.h"
#include "formula/Periods.h"

namespace {

class Statements : public FormulaFixture {
protected:
    Statements() { Add(kFmlGroupIndicator, "KDJ", "K:C;D:O;J:H;", {"N", "M"}); }

    // Reads the result of the latest compilation, so fetch a line before compiling the next text.
    tag_LineInfo Line(int n) const { return m_pLast->aLine[n]; }  // a copy of the packed entry
};

// Colours hold red in the low byte, so COLORRED is 0x0000FF and COLORBLUE is 0xFF0000. The digits
// after COLOR are taken as that same number, which makes COLOR0000FF red as well. A line without
// attributes has style 0, colour -1 and thickness 1.
TEST_F(Statements, DrawingSuffixes) {
    struct Case {
        const char* pszText;
        int nGroup;
        int nStyle;
        int nColor;
        int nThick;
    } cases[] = {
        {"X:MA(C,5),COLORRED,LINETHICK2;", kFmlGroupIndicator, 0, 0x0000FF, 2},
        {"X:C,colorred;", kFmlGroupIndicator, 0, 0x0000FF, 1},
        {"X:C COLORRED;", kFmlGroupIndicator, 0, 0x0000FF, 1},  // no comma needed
        {"X:C,COLOR00FF00;", kFmlGroupIndicator, 0, 0x00FF00, 1},
        {"X:C,color0000ff;", kFmlGroupIndicator, 0, 0x0000FF, 1},
        {"X:C,NODRAW;", kFmlGroupIndicator, 255, -1, 1},
        {"X:C,COLORSTICK;", kFmlGroupIndicator, 2, -1, 1},
        {"X:C,DRAWABOVE;", kFmlGroupIndicator, 0, -1, 9},
        {"X:C,NOFRAME;", kFmlGroupIndicator, 0, -1, 9},
        {"X:C,LINETHICK0;", kFmlGroupIndicator, 0, -1, 0},
        // The attribute written last wins: each field takes only its default.
        {"X:C,COLORRED,COLORBLUE;", kFmlGroupIndicator, 0, 0xFF0000, 1},
        {"X:C,LINETHICK3,LINETHICK5;", kFmlGroupIndicator, 0, -1, 5},
        {"X:C,STICK,COLORGREEN,LINETHICK4,,;", kFmlGroupIndicator, 4, 0x00FF00, 4},
        // In a colour candlestick formula the colour sets the candle colour index.
        {"X:C>O,COLORBLUE;", kFmlGroupCandle, 1, -1, 1},
        {"X:C>O,COLORRED;", kFmlGroupCandle, 0, -1, 1},
        {"X:C>O,COLORBLACK;", kFmlGroupCandle, 4, -1, 1},
    };
    for (const Case& c : cases) {
        // The group has to be passed along because it changes what a colour word does: COLORBLUE
        // sets nLineColor in an indicator formula, but sets nLineStyle to 1 and leaves nLineColor
        // at -1 in a candle formula.
        CompileOutcome outcome = CompileText(c.pszText, c.nGroup);
        ASSERT_TRUE(outcome.bOk) << c.pszText << " " << outcome;
        tag_LineInfo line = Line(0);
        EXPECT_EQ(line.nLineStyle, c.nStyle) << c.pszText;
        EXPECT_EQ(line.nLineColor, c.nColor) << c.pszText;
        EXPECT_EQ(line.nLineThick, c.nThick) << c.pszText;
    }
    // Attributes of a variable are accepted and dropped.
    ASSERT_TRUE(CompileText("V1:=C,COLORRED,LINETHICK3;X:V1;").bOk);
    EXPECT_EQ(Line(0).nLineColor, -1);
    EXPECT_EQ(Line(0).nLineThick, 1);
}

TEST_F(Statements, SuffixErrors) {
    // A thickness is exactly one digit: 0 is accepted in the test above, while 12, a letter or
    // nothing at all is refused. For a bad attribute, position and length cover the whole word,
    // such as 4 and 11 for LINETHICK12. An attribute that forms a statement of its own is reported
    // at that statement's start, here offset 8.
    RunCases({
        {"X:CLOSE;COLORRED;", false, kFmlMsgColorMisplaced, 8, 8},
        {"X:CLOSE;VOLSTICK;", false, kFmlMsgStyleMisplaced, 8, 8},
        {"X:C,COLORXYZ123;", false, kFmlMsgBadColor, 4, 11},
        {"X:C,COLOR00FF0G;", false, kFmlMsgBadColor, 4, 11},
        {"X:C,LINETHICKA;", false, kFmlMsgBadThickness, 4, 10},
        {"X:C,LINETHICK12;", false, kFmlMsgBadThickness, 4, 11},
        {"X:C,LINETHICK;", false, kFmlMsgBadThickness, 4, 9},
        {",COLORRED;", false, kFmlMsgNeedExpression, 0, 0},
        {",,;", false, kFmlMsgNeedExpression, 0, 0},
    });
    // The same text is refused in both groups, with the error on VOLSTICK itself. Colours differ
    // from styles in this: a candle formula accepts them.
    RunCases({{"X:C,VOLSTICK;", false, kFmlMsgStyleNotDrawing, 4, 8}}, kFmlGroupCandle);
    RunCases({{"X:C,VOLSTICK;", false, kFmlMsgStyleNotDrawing, 4, 8}}, kFmlGroupSelect);
}

TEST_F(Statements, Assignments) {
    // Outputs and variables share one set of names, compared without regard to case, so v1
    // collides with V1; the message still quotes the name as written. The mark must follow the
    // statement's first word, which is why Y in X:C+Y:=O is refused at offset 4. Function names
    // are reserved, but formula names are not.
    RunCases({
        {"X:C;X:O;", false, Format(kFmlMsgOutputTwice, "X"), 4, 1},
        {"V1:=C;V1:=O;", false, Format(kFmlMsgVariableTwice, "V1"), 6, 2},
        {"V1:=C;v1:O;", false, Format(kFmlMsgOutputTwice, "v1"), 6, 2},
        {"X:C+Y:=O;", false, Format(kFmlMsgMarkPosition, "Y"), 4, 1},
        {":C;", false, "", 0, 1},
        {":=C;", false, "", 0, 2},
        {"MA:C;", false, Format(kFmlMsgOutputIsFunction, "MA"), 0, 2},
        {"close:=1;X:2;", false, Format(kFmlMsgVariableIsFunction, "close"), 0, 5},
        {"FINANCE:=1;X:2;", false, Format(kFmlMsgVariableIsFunction, "FINANCE"), 0, 7},
        {"5X:=1;X:2;", false, Format(kFmlMsgVariableDigit, "5X"), 0, 2},
        {"KDJ:C;", true, "=0 CLOSE/0 :", 0, 0},  // a formula's name may name an output
    });
}

TEST_F(Statements, NameResolution) {
    // In the expected text, "=0" stands for the first statement and "v0" for the first variable.
    // V1:=V1+1 fails at offset 4 because the name does not exist until its statement is complete.
    // Names match as a whole, so defining PA1 leaves pa free to mean the parameter PA.
    RunCases({
        // A variable is usable from the next statement on, latest definition first.
        {"V1:=C;X:V1+1;", true, "=0 CLOSE/0 := =1 v0 1 + :", 0, 0},
        {"V1:=V1+1;X:1;", false, Format(kFmlMsgUnknownWord, "V1"), 4, 2},
        {"X:V1;V1:=C;", false, Format(kFmlMsgUnknownWord, "V1"), 2, 2},
        // Parameters, after variables.
        {"X:PA*2;", true, "=0 PA 2 * :", 0, 0},
        {"PA1:=1;X:pa;", true, "=0 1 := =1 PA :", 0, 0},
        // Indicator formulas, after parameters; function names hide everything.
        {"X:KDJ+1;", true, "=0 @KDJ.0 1 + :", 0, 0},
        {"X:FINANCE(7)+DYNAINFO(3);", true, "7 FINANCE(1)/1 3 DYNAINFO(3)/1 =0 + :", 0, 0},
        {"X:UNKNOWNWORD;", false, Format(kFmlMsgUnknownWord, "UNKNOWNWORD"), 2, 11},
    });
}

TEST_F(Statements, SignsAndNumbers) {
    // A sign before a number is folded into it, while before anything else it becomes a
    // multiplication by -1. C/-O*2 is thus built as (C/(-1*O))*2. Calls and bracket groups stand
    // before the "=0" mark, so such a dump is not plain postfix: in C/-MA(O,2) the MA node is the
    // second factor of "*" although it comes before CLOSE.
    RunCases({
        {"X:-CLOSE;", true, "=0 -1 CLOSE/0 * :", 0, 0},
        {"X:3-2;", true, "=0 3 2 - :", 0, 0},
        {"X:-2;", true, "=0 -2 :", 0, 0},
        // A sign applies to its own operand only, whatever stands before it.
        {"X:-2.5*-C;", true, "=0 -2.5 -1 CLOSE/0 * * :", 0, 0},
        {"X:C/-O;", true, "=0 CLOSE/0 -1 OPEN/0 * / :", 0, 0},
        {"X:C/-O*2;", true, "=0 CLOSE/0 -1 OPEN/0 * / 2 * :", 0, 0},
        {"X:-C/O;", true, "=0 -1 CLOSE/0 * OPEN/0 / :", 0, 0},
        {"X:C/- -O;", true, "=0 CLOSE/0 -1 -1 * OPEN/0 * / :", 0, 0},
        {"X:C/-MA(O,2);", true, "OPEN/0 2 MA/2 =0 CLOSE/0 -1 * / :", 0, 0},
        {"X:+C;", true, "=0 CLOSE/0 :", 0, 0},
        // Bracket groups are emitted as soon as they close.
        {"X:C*(-1+2);", true, "-1 2 + =0 CLOSE/0 * :", 0, 0},
        {"X:MA(C,-5);", true, "CLOSE/0 -5 MA/2 =0 :", 0, 0},
        {"X:C>-1 AND -C<2;", true, "=0 CLOSE/0 -1 > -1 CLOSE/0 * 2 < AND :", 0, 0},
        {"-C;", true, "=0 -1 CLOSE/0 * :", 0, 0},  // after the inserted ":"
        {"X:1.5.5;", true, "=0 1.5 :", 0, 0},      // read up to what cannot continue it
    });
}

// Built on CalcFixture because these checks need computed values, whereas Statements looks at
// compiled nodes.
class SignValues : public CalcFixture {};

// A sign multiplies its own operand by -1 after every operator and before
// every kind of operand; each text against the value worked out here.
TEST_F(SignValues, ASignAppliesToItsOperandOnly) {
    StubHost host;
    // BASE without a line name reads its first line, B1, so C/-BASE is expected to be C/-(O+1);
    // BASE.B2 reads the second.
    Add(kFmlGroupIndicator, "BASE", "B1:O+1;B2:H-L;");
    // The numbers make the conditions go both ways: C exceeds O on the first two bars only, C
    // equals O+4 on the first only, and O-5 is zero on the third only. No divisor used below
    // becomes zero.
    const float c[] = {6, 9, 4, 7};
    const float o[] = {2, 3, 5, 8};
    const float h[] = {8, 10, 6, 9};
    const float l[] = {1, 2, 3, 5};
    const float f[] = {3, 5, 2, 4};  // closes of the foreign security
    std::vector<tag_BarRecord> bars = DayBars({c[0], c[1], c[2], c[3]});
    // Four closes, like the chart's, so that bar i of the foreign security is expected at bar i of
    // the chart.
    std::vector<tag_BarRecord> foreign = DayBars({f[0], f[1], f[2], f[3]});
    for (size_t i = 0; i < bars.size(); ++i) {
        bars[i].fOpen = o[i];
        bars[i].fHigh = h[i];
        bars[i].fLow = l[i];
    }
    host.Security("000001", 0).bars[kFmlPeriodDay] = foreign;
    auto truth = [](bool b) { return b ? 1.0f : 0.0f; };
    // A two-bar average has no value at the first bar. fSign is applied to the terms, not to the
    // result, so MA(-C,2) at the second bar is (-9 - 6) / 2 = -7.5.
    auto ma2 = [](const float* x, int i, float fSign) {
        return i == 0 ? kNaN : (0.0f + fSign * x[i] + fSign * x[i - 1]) / 2.0f;
    };
    struct Case {
        const char* pszText;
        std::function<float(int)> value;  // NaN: no value at that bar
    };
    // The expectations state the meaning without the parser's help, so -C>-O is written as c < o.
    // A sign with too wide a reach changes the number: C/-O*2 at the first bar is 6 / -2 * 2 = -6,
    // but would be 6 / -4 = -1.5 if the sign covered O*2. On the third bar -(O-5) is a negative
    // zero, which still has to count as false.
    const Case cases[] = {
        {"X:C/-O;", [&](int i) { return c[i] / -o[i]; }},
        {"X:100/-(C+O);", [&](int i) { return 100.0f / -(c[i] + o[i]); }},
        {"X:H/-MA(L,2);", [&](int i) { return i == 0 ? kNaN : h[i] / -ma2(l, i, 1.0f); }},
        {"X:C/-O*2;", [&](int i) { return c[i] / -o[i] * 2.0f; }},
        {"X:C/-O/2;", [&](int i) { return c[i] / -o[i] / 2.0f; }},
        {"X:-C/O;", [&](int i) { return -c[i] / o[i]; }},
        {"X:C*-O;", [&](int i) { return c[i] * -o[i]; }},
        {"X:C+-O;", [&](int i) { return c[i] + -o[i]; }},
        {"X:C--O;", [&](int i) { return c[i] - -o[i]; }},
        {"X:-C>-O;", [&](int i) { return truth(c[i] < o[i]); }},
        {"X:-C<-O;", [&](int i) { return truth(c[i] > o[i]); }},
        {"X:-C>=-O;", [&](int i) { return truth(c[i] <= o[i]); }},
        {"X:-C<=-O;", [&](int i) { return truth(c[i] >= o[i]); }},
        {"X:-C=-(O+4);", [&](int i) { return truth(c[i] == o[i] + 4); }},
        {"X:-C<>-(O+4);", [&](int i) { return truth(c[i] != o[i] + 4); }},
        {"X:-C!=-(O+4);", [&](int i) { return truth(c[i] != o[i] + 4); }},
        {"X:C AND -(O-5);", [&](int i) { return truth(o[i] != 5); }},
        {"X:(O-5)OR -(O-5);", [&](int i) { return truth(o[i] != 5); }},
        {"X:- -C;", [&](int i) { return c[i]; }},
        {"X:C/- -O;", [&](int i) { return c[i] / o[i]; }},
        {"X:C/-(-O);", [&](int i) { return c[i] / o[i]; }},
        {"X:MA(-C,2);", [&](int i) { return ma2(c, i, -1.0f); }},
        {"X:C/-BASE;", [&](int i) { return c[i] / -(o[i] + 1); }},
        {"X:C/-BASE.B2;", [&](int i) { return c[i] / -(h[i] - l[i]); }},
        {"X:C/-\"SZ000001$CLOSE\";", [&](int i) { return c[i] / -f[i]; }},
        {"X:C/-2;", [&](int i) { return c[i] / -2.0f; }},
        {"X:C/+O;", [&](int i) { return c[i] / o[i]; }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.pszText);
        CalcRun run = RunText(test.pszText, bars);
        ASSERT_EQ(run.nResult, 0);
        std::vector<float> values = run.Values(0);
        // The expectations index the four-element arrays above, so the run must not return more
        // values than there are bars.
        for (int i = 0; i < static_cast<int>(values.size()); ++i) {
            float fWant = test.value(i);
            // NaN stands here for "no value": the result need only be invalid, with no particular
            // bit pattern. Other values must match bit for bit, which allows no rounding
            // difference and tells -0.0 from 0.0.
            if (std::isnan(fWant)) {
                EXPECT_FALSE(FmlIsValid(values[i])) << "bar " << i;
            } else {
                EXPECT_TRUE(SameBits(values[i], fWant)) << "bar " << i << ": " << values[i];
            }
        }
    }
}

TEST_F(Statements, Periods) {
    // A period belongs to the word directly before it: in MA(CLOSE#MIN1,5) it marks CLOSE and not
    // the call. Period names must be in upper case, so "week" is refused at offset 8, behind the
    // "#". If no name follows, the error points at the "#" itself.
    RunCases({
        {"X:CLOSE#WEEK;", true, "=0 CLOSE/0#5 :", 0, 0},
        {"X:MA(CLOSE#MIN1,5);", true, "CLOSE/0#7 5 MA/2 =0 :", 0, 0},
        {"X:CLOSE#YEAR-OPEN#SEASON;", true, "=0 CLOSE/0#11 OPEN/0#10 - :", 0, 0},
        {"X:CLOSE#week;", false, "", 8, 4},
        {"X:CLOSE#;", false, "", 7, 1},
        {"#WEEK;", false, kFmlMsgPeriodFirst, 0, 1},
    });
}

TEST_F(Statements, ReferenceCalls) {
    // Fewer arguments than parameters are accepted, even none, but not more. An argument must not
    // be a series such as CLOSE. The message counts arguments from 1, so KDJ(9,C) reports 2, while
    // the position stays on the name KDJ.
    RunCases({
        {"X:KDJ(9,3);", true, "9 3 @KDJ.0 =0 :", 0, 0},
        {"X:KDJ.D(9);", true, "9 @KDJ.1 =0 :", 0, 0},
        {"X:KDJ();", true, "@KDJ.0 =0 :", 0, 0},
        {"X:KDJ(9,3,1);", false, Format(kFmlMsgRefTooManyArgs, "KDJ"), 2, 3},
        {"X:KDJ(CLOSE);", false, Format(kFmlMsgRefArgSeries, "KDJ", 1), 2, 3},
        {"X:KDJ(9,C);", false, Format(kFmlMsgRefArgSeries, "KDJ", 2), 2, 3},
    });
}

TEST_F(Statements, ExpertFormulas) {
    // An expert statement needs a name, and not just any name: BUYIT is refused where ENTERLONG
    // passes. In the valid case the nested MA is emitted before the first argument of CROSS,
    // although it is the second one.
    RunCases({{"CLOSE>OPEN;", false, kFmlMsgExpertUnnamed, 0, 5},
              {"BUYIT:C>O;", false, kFmlMsgExpertName, 0, 5},
              {"ENTERLONG:CROSS(C,MA(C,5));", true, "CLOSE/0 5 MA/2 CLOSE/0 CROSS/2 =0 :", 0, 0}},
             kFmlGroupExpert);
}

TEST_F(Statements, ExpertOutputNodesCarryTheirCode) {
    ASSERT_TRUE(CompileText("V1:=C;exitshort:C>V1;ENTERLONG:C<V1;", kFmlGroupExpert).bOk);
    const tag_FormulaProgram* pProgram = m_pLast->pProgram;
    std::vector<int> codes;
    for (int i = 0; i < pProgram->nNodeCount; ++i) {
        const tag_FormulaNode& node = pProgram->Nodes()[i];
        // The variable V1 must not show up as an output node, so three statements give two codes.
        // They follow statement order, 3 for exitshort and then 0 for ENTERLONG, and the
        // lower-case name is recognised too.
        if (node.nKind == kFmlNodeOutput) codes.push_back(node.nOutSlot);
    }
    EXPECT_EQ(codes, (std::vector<int>{3, 0}));
}

TEST_F(Statements, OtherSecuritiesData) {
    // The "$" node joins the security and its data word before "+1" is applied, so the addition
    // works on the foreign series. Both sides are checked: the word C is no security on the left,
    // and the number 5 is no data on the right, where the error points at offset 10, just behind
    // the "$".
    RunCases({
        {"X:\"000001$CLOSE\"+1;", true, "=0 $000001 CLOSE/0 $ 1 + :", 0, 0},
        {"X:\"000001$MA(C,5)\";", false, kFmlMsgOperandLeft, 2, 1},  // DATA must be one word
        {"X:C$CLOSE;", false, Format(kFmlMsgDollarLeft, "C"), 2, 1},
        {"X:\"000001$5\";", false, Format(kFmlMsgDollarRight, "5"), 10, 1},
    });
}

}  // namespace
