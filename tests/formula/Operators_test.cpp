/*
 * Runs short formula texts over a few day bars and checks how the operators treat ordinary values,
 * near ties, invalid markers and drawings. The fixture swaps the implementation of STICKLINE for a
 * stub that copies its arguments, so a drawing's planes can be compared with literals. The swap
 * lasts for one test and is undone in TearDown. The last test drives a calculation object
 * directly, because it needs the same output buffers in two successive runs.
 */
#include "formula/Operators.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CalcFixture.h"
#include "formula/FuncTable.h"

namespace {

constexpr int32_t kIdStickLine = 1092;

// Copies its five arguments into planes 0 to 4.
int DrawPlanes(CCalcContext* p, float* pf, float* const* a) {
    int n = p->m_nBarCount;
    // Plane k starts at k * n: with 3 bars, plane 3 occupies floats 9 to 11. The sixth plane is
    // not written here.
    for (int k = 0; k < 5; ++k) {
        for (int i = 0; i < n; ++i)
            pf[k * n + i] = a[k][i];
    }
    return 0;
}

class OperatorTest : public CalcFixture {
protected:
    void SetUp() override {
        // Must be read before the replacement, or TearDown would put the stub back. The lookup is
        // dereferenced at once, so the id has to exist in the function table.
        m_pfnSaved = FmlFindFunctionById(kIdStickLine)->pfnImpl;
        FmlSetFunctionImpl(kIdStickLine, DrawPlanes);
    }
    // The table outlives the fixture; without this, later tests in the same process would still
    // draw through the stub.
    void TearDown() override { FmlSetFunctionImpl(kIdStickLine, m_pfnSaved); }

    FMLFUNCIMPL m_pfnSaved = nullptr;
};

struct OperatorCase {
    std::string strText;
    // One day bar per close; expected needs the same length.
    std::vector<float> closes;
    std::vector<float> expected;  // kInv where nothing is drawn
};

TEST_F(OperatorTest, ValuesPerBar) {
    const std::vector<float> kRise = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Comparisons allow 0.00001: 1.999995 is not below 2 yet passes >= 2. Arithmetic turns both
    // kInv and NaN into an invalid result, while = and != can give 1 for a marker. A zero divisor
    // gives an invalid value only while there is no earlier quotient to repeat.
    const OperatorCase cases[] = {
        {"X:1+CLOSE;", {1, kInv, kNaN}, {2, kInv, kInv}},
        {"X:CLOSE-1;", {1, kInv, kNaN}, {0, kInv, kInv}},
        {"X:CLOSE*2;", {1.5f, kInv}, {3, kInv}},
        {"X:3>2;", {1, 1}, {1, 1}},
        {"X:2>2;", {1, 1}, {0, 0}},
        {"X:2>=2-0.000001;", {1, 1}, {1, 1}},
        {"X:CLOSE<2;", {1, 2, 1.999995f, 3}, {1, 0, 0, 0}},
        {"X:CLOSE<=2;", {1, 2, 2.000005f, 3}, {1, 1, 1, 0}},
        {"X:CLOSE>=2;", {1, 1.999995f, 3}, {0, 1, 1}},
        {"X:CLOSE=CLOSE;", {kInv, kNaN, 1}, {1, 0, 1}},  // markers compare equal
        {"X:CLOSE!=2;", {2, 2.000001f, 3, kInv}, {0, 0, 1, 1}},
        {"X:1=0;", {1, 2}, {0, 0}},
        {"X:0=0;", {1, 2}, {1, 1}},
        {"X:(CLOSE-1) AND 1;", {1, 2, kInv}, {0, 1, kInv}},
        {"X:5/0;", {1, 2}, {kInv, kInv}},
        {"X:6/4;", {1, 2}, {1.5f, 1.5f}},
        {"X:1/(CLOSE-1);", {1, 2, 3}, {kInv, 1, 0.5f}},
        // The zero divisor at bar 7 repeats bar 6's quotient.
        {"X:CLOSE/(CLOSE-8);",
         kRise,
         {-1.0f / 7, -2.0f / 6, -3.0f / 5, -4.0f / 4, -5.0f / 3, -6.0f / 2, -7, -7, 9, 5}},
        {"X:CLOSE/(CLOSE-1);", {kInv, 1, 3}, {kInv, kInv, 1.5f}},
        {"X:0 OR 0;", {1, 1}, {0, 0}},
        {"X:0 OR 2;", {1, 1}, {1, 1}},
    };
    for (const OperatorCase& c : cases) {
        SCOPED_TRACE(c.strText);
        CalcRun run = RunText(c.strText, DayBars(c.closes));
        ASSERT_EQ(run.nResult, 0);
        std::vector<float> values = run.Values(0);
        // Stops the test before the loop could index past the shorter vector.
        ASSERT_EQ(values.size(), c.expected.size());
        for (size_t i = 0; i < values.size(); ++i) {
            // Any invalid value is accepted here, not just the kInv marker.
            if (!FmlIsValid(c.expected[i])) {
                EXPECT_FALSE(FmlIsValid(values[i])) << "bar " << i;
            } else {
                EXPECT_FLOAT_EQ(values[i], c.expected[i]) << "bar " << i;
            }
        }
    }
}

TEST_F(OperatorTest, OrFollowsTheOperandThatStartsFirst) {
    // With closes 0 to 29, MA(CLOSE,11) is i - 5 and MA(CLOSE,21) is i - 10. At bar 20 the first
    // is 15, not above 15, so the 1 there comes from the second operand.
    std::vector<float> closes;
    for (int i = 0; i < 30; ++i)
        closes.push_back(static_cast<float>(i));
    // MA(C,11) is valid from bar 10 (and above 15 from bar 21), MA(C,21) from
    // bar 20 (and above 0 there).
    CalcRun run = RunText("X:(MA(CLOSE,11)>15) OR (MA(CLOSE,21)>0);", DayBars(closes));
    ASSERT_EQ(run.nResult, 0);
    std::vector<float> values = run.Values(0);
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(FmlIsValid(values[i])) << i;
    // The first operand is valid and false here, so the result is 0 although the second has no
    // value yet.
    for (int i = 10; i < 20; ++i)
        EXPECT_EQ(values[i], 0.0f) << i;
    for (int i = 20; i < 30; ++i)
        EXPECT_EQ(values[i], 1.0f) << i;

    // The later operand is ignored until it starts, even where true.
    run = RunText("X:(MA(CLOSE,21)>0) OR (MA(CLOSE,11)>0);", DayBars(closes));
    values = run.Values(0);
    for (int i = 10; i < 20; ++i)
        EXPECT_EQ(values[i], 1.0f) << i;
}

TEST_F(OperatorTest, DrawingsPassThroughArithmetic) {
    std::vector<float> closes = {3, 4, 5};
    for (const char* pszText :
         {"X:STICKLINE(CLOSE>4,CLOSE,1,0.8,1)+1;", "X:1*STICKLINE(CLOSE>4,CLOSE,1,0.8,1);"}) {
        SCOPED_TRACE(pszText);
        CalcRun run = RunText(pszText, DayBars(closes));
        ASSERT_EQ(run.nResult, 0);
        const std::vector<float>& line = run.lines[0];
        EXPECT_EQ(line[18], 2.0f);  // STICKLINE's drawing kind
        EXPECT_EQ(line[19], 5.0f);
        // Five planes of three bars: the condition, the closes, then the three constants. The
        // closes remain 3, 4, 5, so the + 1 has not touched them.
        EXPECT_EQ(std::vector<float>(line.begin(), line.begin() + 15),
                  (std::vector<float>{0, 0, 1, 3, 4, 5, 1, 1, 1, 0.8f, 0.8f, 0.8f, 1, 1, 1}));
        EXPECT_FALSE(FmlIsValid(line[15]));  // plane 5 unused
    }
}

TEST_F(OperatorTest, PlainLinesAfterADrawingHaveClearPlanes) {
    tag_INDEXINFO* pDrawing = AddFormula("X:STICKLINE(1,CLOSE,1,1,1);");
    tag_INDEXINFO* pPlain = AddFormula("X:CLOSE+1;Y:CLOSE;");
    std::vector<HostBarRecord> host = ToHost(DayBars({1, 2, 3}));
    // One object serves both runs, so anything the drawing leaves behind could reach the plain
    // lines.
    CIndexCalc calc(1);
    calc.SetData("600000", 1, 4, host.data(), 3, 0);
    // Six planes of 3 bars plus 2 trailing floats. The zeros are valid values, so a plane left
    // unwritten would fail the check below.
    std::vector<float> first(20, 0.0f);
    std::vector<float> second(20, 0.0f);
    float* apOutputs[kFmlMaxLines] = {first.data(), second.data()};
    ASSERT_EQ(calc.CalcByIndex(0, pDrawing->nIndexNo, apOutputs, 0), 0);
    ASSERT_EQ(calc.CalcByIndex(0, pPlain->nIndexNo, apOutputs, 0), 0);
    for (const std::vector<float>* pLine : {&first, &second}) {
        // Floats 3 to 17 are planes 1 to 5; plane 0 holds the line's own values.
        for (int i = 3; i < 18; ++i)
            EXPECT_FALSE(FmlIsValid((*pLine)[i])) << i;
    }
    EXPECT_EQ(first[0], 2.0f);
    EXPECT_EQ(second[2], 3.0f);
}

}  // namespace
