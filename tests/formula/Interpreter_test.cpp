#include "formula/Interpreter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "CalcFixture.h"
#include "LibFixture.h"
#include "formula/FuncTable.h"
#include "formula/Periods.h"

namespace {

constexpr int32_t kIdYear = 1067;
constexpr int32_t kIdMonth = 1068;
constexpr int32_t kIdTestSkip = 1149;
constexpr int32_t kIdDrawText = 1094;
constexpr int32_t kIdHhv = 1110;

// Puts a routine in place of a function's for the life of the object.
class ImplOverride {
public:
    ImplOverride(int32_t nId, FMLFUNCIMPL pfnImpl) : m_nId(nId) {
        m_pfnSaved = FmlFindFunctionById(nId)->pfnImpl;
        m_nTraits = FmlGetImplTraits(FmlFindFunctionById(nId));
        FmlSetFunctionImpl(nId, pfnImpl);
    }
    ~ImplOverride() { FmlSetFunctionImpl(m_nId, m_pfnSaved, m_nTraits); }
    ImplOverride(const ImplOverride&) = delete;
    ImplOverride& operator=(const ImplOverride&) = delete;

private:
    int32_t m_nId;
    FMLFUNCIMPL m_pfnSaved;
    uint32_t m_nTraits;
};

int g_nCalls = 0;

int FillSeven(CCalcContext* p, float* pf, float* const*) {
    ++g_nCalls;
    for (int i = 0; i < p->m_nBarCount; ++i)
        pf[i] = 7;
    return 0;
}

int FillEight(CCalcContext* p, float* pf, float* const*) {
    ++g_nCalls;
    for (int i = 0; i < p->m_nBarCount; ++i)
        pf[i] = 8;
    return 0;
}

// A stop when the argument's last value is not 0.
int SkipWhen(CCalcContext* p, float* pf, float* const* a) {
    pf[0] = 0;
    return a[0][p->m_nBarCount - 1] != 0.0f ? 1 : 0;
}

class InterpreterTest : public CalcFixture {};

TEST_F(InterpreterTest, OutputsFillHostBuffersInProgramOrder) {
    tag_INDEXINFO* pRecord = AddFormula("A:CLOSE;B:CLOSE*2;X:=CLOSE+1;C3:X*X;");
    CalcRun run =
        RunIndex(kFmlGroupIndicator, pRecord->nIndexNo, DayBars({1, 2}), 4, 4, "600000", 1, 5.0f);
    ASSERT_EQ(run.nResult, 0);
    EXPECT_EQ(run.Values(0), (std::vector<float>{1, 2}));
    EXPECT_EQ(run.Values(1), (std::vector<float>{2, 4}));
    EXPECT_EQ(run.Values(2), (std::vector<float>{4, 9}));
    EXPECT_EQ(run.lines[3], std::vector<float>(14, 5.0f));  // as the host left it
    // CLOSE carries its trailer through the assignment; operator results keep
    // the marker there.
    EXPECT_EQ(run.lines[0][12], 0.0f);
    EXPECT_EQ(run.lines[0][13], 1.0f);
    EXPECT_FALSE(FmlIsValid(run.lines[1][12]));
}

TEST_F(InterpreterTest, ExpertFormulasWriteToTheirOutputSlots) {
    tag_INDEXINFO* pRecord = Add(kFmlGroupExpert, "SYS", "EXITLONG:CLOSE>1;ENTERLONG:CLOSE<2;", {});
    CalcRun run = RunIndex(kFmlGroupExpert, pRecord->nIndexNo, DayBars({1, 2, 3}), 4);
    ASSERT_EQ(run.nResult, 0);
    EXPECT_EQ(run.Values(0), (std::vector<float>{1, 0, 0}));  // ENTERLONG, code 0
    EXPECT_EQ(run.Values(1), (std::vector<float>{0, 1, 1}));  // EXITLONG, code 1
}

TEST_F(InterpreterTest, AStoppingFunctionEndsTheRunWithoutFailure) {
    ImplOverride skip(kIdTestSkip, SkipWhen);
    tag_INDEXINFO* pRecord = AddFormula("A:CLOSE;TESTSKIP(1);B:CLOSE*2;");
    CalcRun run =
        RunIndex(kFmlGroupIndicator, pRecord->nIndexNo, DayBars({1, 2}), 4, 3, "600000", 1, 5.0f);
    ASSERT_EQ(run.nResult, 0);
    EXPECT_EQ(run.Values(0), (std::vector<float>{1, 2}));
    // The stop's own output and the statements after it are never reached.
    EXPECT_EQ(run.lines[1], std::vector<float>(14, 5.0f));
    EXPECT_EQ(run.lines[2], std::vector<float>(14, 5.0f));

    tag_INDEXINFO* pGoing = AddFormula("A:CLOSE;TESTSKIP(0);B:CLOSE*2;");
    run = RunIndex(kFmlGroupIndicator, pGoing->nIndexNo, DayBars({1, 2}), 4, 3);
    ASSERT_EQ(run.nResult, 0);
    EXPECT_EQ(run.Values(2), (std::vector<float>{2, 4}));
}

TEST_F(InterpreterTest, IfcTakesOneBranchByTheLastBar) {
    ImplOverride year(kIdYear, FillSeven);
    ImplOverride month(kIdMonth, FillEight);
    struct Case {
        const char* pszText;
        float fValue;
        int nCalls;
    };
    const Case cases[] = {
        {"X:IFC(CLOSE>=3,YEAR,MONTH);", 7, 1},  // true at the last bar only
        {"X:IFC(CLOSE<3,YEAR,MONTH);", 8, 1},
        {"X:IFC(CLOSE>=3,YEAR+IFC(CLOSE>9,MONTH,1),2);", 8, 1},
        {"X:IFC(CLOSE,YEAR,MONTH);", 8, 1},  // 3 is not 1
        // A bracketed argument is emitted ahead of the condition and runs anyway.
        {"X:IFC(CLOSE>=3,YEAR,MONTH+ABS(1));", 7, 1},
        {"X:IFC(CLOSE<3,YEAR*ABS(1),MONTH);", 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        g_nCalls = 0;
        CalcRun run = RunText(c.pszText, DayBars({1, 2, 3}));
        ASSERT_EQ(run.nResult, 0);
        EXPECT_EQ(run.Values(0), std::vector<float>(3, c.fValue));
        EXPECT_EQ(g_nCalls, c.nCalls);
    }
    // Branches made of bracketed groups are evaluated ahead of the condition.
    g_nCalls = 0;
    CalcRun run = RunText("X:IFC(CLOSE>=3,MA(CLOSE,2),MONTH);", DayBars({1, 2, 3}));
    ASSERT_EQ(run.nResult, 0);
    EXPECT_FALSE(FmlIsValid(run.Values(0)[0]));
    EXPECT_EQ(run.Values(0)[2], 2.5f);
    run = RunText("X:IFC(CLOSE<3,YEAR,MA(CLOSE,2));", DayBars({1, 2, 3}));
    ASSERT_EQ(run.nResult, 0);
    EXPECT_EQ(run.Values(0)[1], 1.5f);
    EXPECT_EQ(g_nCalls, 0);
}

TEST_F(InterpreterTest, ReferencesRunWithTheirParameters) {
    StubHost host;
    tag_INDEXINFO* pBase = Add(kFmlGroupIndicator, "BASE", "B1:CLOSE*N+M;B2:CLOSE-1;", {"N", "M"});
    SetParam(pBase, 0, "N", 1, 100, 2, 50);
    SetParam(pBase, 1, "M", 0, 100, 100, 60);
    struct Case {
        const char* pszText;
        std::vector<float> values;
    };
    const Case cases[] = {
        {"X:BASE(3);", {103, 106}},  // M not given: its default
        {"X:BASE(-5,1);", {3, 5}},   // N below its minimum: its default
        {"X:BASE(3,1)+1;", {5, 8}}, {"X:BASE.B2;", {0, 1}},
        {"X:BASE;", {102, 104}},  // every parameter at its default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        CalcRun run = RunText(c.pszText, DayBars({1, 2}));
        ASSERT_EQ(run.nResult, 0);
        EXPECT_EQ(run.Values(0), c.values);
    }
    // The referenced record keeps its own values.
    EXPECT_EQ(float{pBase->aPara[0].afValue[4]}, 50.0f);
}

TEST_F(InterpreterTest, ReferencesAtAnotherPeriodAreLaidOntoTheBars) {
    StubHost host;
    Add(kFmlGroupIndicator, "WK", "W:CLOSE*10;");
    host.Security("600000", 1).bars[kFmlPeriodWeek] = {MakeBar(20240105, 0, 1),
                                                       MakeBar(20240112, 0, 2)};
    std::vector<tag_BarRecord> days = {MakeBar(20240103, 0, 1), MakeBar(20240105, 0, 1),
                                       MakeBar(20240108, 0, 1), MakeBar(20240115, 0, 1)};
    CalcRun run = RunText("X:WK#WEEK;", days);
    ASSERT_EQ(run.nResult, 0);
    EXPECT_EQ(run.Values(0), (std::vector<float>{10, 10, 20, 20}));
    EXPECT_EQ(host.calls.back().nKind, kFmlPeriodWeek);
    EXPECT_EQ(host.calls.back().nCount, 4);

    // Minute periods ask for as many bars as cover the chart's span.
    host.Security("600000", 1).bars[kFmlPeriodMin1] = {MakeBar(20240103, 931, 1)};
    std::vector<tag_BarRecord> fives = {MakeBar(20240103, 935, 1), MakeBar(20240103, 940, 1)};
    run = RunText("X:WK#MIN1;", fives, kFmlPeriodMin5);
    ASSERT_EQ(run.nResult, 0);
    EXPECT_EQ(host.calls.back().nCount, 10);

    // No bars of the other period: the reference fails the run.
    run = RunText("X:WK#MONTH;", days);
    EXPECT_EQ(run.nResult, -1);
}

TEST_F(InterpreterTest, ReferencesOfAForeignSecurityRunOnItsBars) {
    StubHost host;
    Add(kFmlGroupIndicator, "TWICE", "W:MA(CLOSE,2);");
    host.Security("000001", 0).bars[kFmlPeriodDay] = {
        MakeBar(20240101, 0, 10), MakeBar(20240102, 0, 20), MakeBar(20240104, 0, 40)};
    CalcRun run = RunText("X:\"SZ000001$TWICE\";", DayBars({1, 2, 3, 4}));
    ASSERT_EQ(run.nResult, 0);
    // Averaged over its own bars (10, 20, 40), then aligned to the chart's days.
    std::vector<float> values = run.Values(0);
    EXPECT_FALSE(FmlIsValid(values[0]));
    EXPECT_EQ((std::vector<float>(values.begin() + 1, values.end())),
              (std::vector<float>{15, 15, 30}));
}

TEST_F(InterpreterTest, NativeFormulasGetTheirParametersWithinRange) {
    FmlSetNativeImpl("NAT", 0, [](CCalcContext* p) {
        for (int i = 0; i < p->m_nBarCount; ++i) {
            p->m_apNativeOut[0][i] = p->m_afNativePara[0];
            p->m_apNativeOut[1][i] = p->m_afNativePara[1];
        }
    });
    tag_INDEXINFO* pRecord = AddNative("NAT", {"L1", "L2"}, {"P", "Q"});
    SetParam(pRecord, 0, "P", 2, 10, 6, 20);  // above its maximum
    SetParam(pRecord, 1, "Q", 2, 10, 6, 3);
    CalcRun run = RunIndex(kFmlGroupIndicator, pRecord->nIndexNo, DayBars({1, 2}), 4, 2);
    ASSERT_EQ(run.nResult, 0);
    EXPECT_EQ(run.Values(0), (std::vector<float>{6, 6}));
    EXPECT_EQ(run.Values(1), (std::vector<float>{3, 3}));

    FmlSetNativeImpl("NAT", 0, nullptr);
    run = RunIndex(kFmlGroupIndicator, pRecord->nIndexNo, DayBars({1, 2}), 4, 2);
    EXPECT_EQ(run.nResult, -1);
    EXPECT_FALSE(FmlSetNativeImpl("NAT", 2, FmlFindNative("X", 0)));
    EXPECT_FALSE(FmlSetNativeImpl("A-NAME-TOO-LONG!", 0, nullptr));
}

// A program made by hand: program-only record with the given nodes.
class HandProgramTest : public CalcFixture {
protected:
    tag_INDEXINFO* AddProgram(const std::vector<tag_FormulaNode>& nodes) {
        tag_INDEXINFO* pRecord = Add(kFmlGroupIndicator, "HAND", nullptr, {}, kFmlFlagProgramOnly);
        pRecord->pProgram = FmlAllocProgram(static_cast<int>(nodes.size()));
        for (size_t i = 0; i < nodes.size(); ++i)
            pRecord->pProgram->Nodes()[i] = nodes[i];
        return pRecord;
    }
    static tag_FormulaNode Node(int16_t nKind, int32_t nValue, std::vector<int16_t> operands = {}) {
        tag_FormulaNode node = {};
        node.nKind = nKind;
        node.nValue = nValue;
        node.ClearOperands();
        for (size_t i = 0; i < operands.size(); ++i)
            node.SetOperand(static_cast<int>(i), operands[i]);
        node.nPeriod = kFmlNoPeriod;
        return node;
    }
};

TEST_F(HandProgramTest, MalformedProgramsFail) {
    tag_FormulaNode lazy = Node(kFmlNodeFunction, kFmlFuncIfc);
    lazy.SetJump(-3);
    tag_FormulaNode wild = Node(kFmlNodeFunction, kFmlFuncIfc);
    wild.SetJump(40000);
    const std::vector<std::vector<tag_FormulaNode>> programs = {
        {Node(kFmlNodeError, 0)},
        {Node(kFmlNodeOperator, 9999, {0, 0})},
        {Node(kFmlNodeFunction, 9999)},
        {lazy},
        {wild},
        {Node(kFmlNodeFunction, 1132, {5, 7})},  // MA of nodes that do not exist
        {},
    };
    for (size_t i = 0; i < programs.size(); ++i) {
        SCOPED_TRACE(i);
        tag_INDEXINFO* pRecord = AddProgram(programs[i]);
        CalcRun run = RunIndex(kFmlGroupIndicator, pRecord->nIndexNo, DayBars({1, 2}), 4);
        EXPECT_EQ(run.nResult, -1);
        FmlReleaseProgram(pRecord);
    }
    // Program-only without a program.
    tag_INDEXINFO* pRecord = AddProgram({});
    FmlReleaseProgram(pRecord);
    EXPECT_EQ(RunIndex(kFmlGroupIndicator, pRecord->nIndexNo, DayBars({1}), 4).nResult, -1);
}

TEST_F(HandProgramTest, OperandsMissingFromTheMainLoopAreEvaluatedOnDemand) {
    // Output := CLOSE + 1, the operand nodes standing after their user.
    tag_FormulaNode one = Node(kFmlNodeConstant, 700);
    one.SetConst(1);
    tag_INDEXINFO* pRecord = AddProgram({
        Node(kFmlNodeOutput, 0),
        Node(kFmlNodeOperator, kFmlOpOutput, {0, 2}),
        Node(kFmlNodeOperator, kFmlOpAdd, {3, 4}),
        Node(kFmlNodeFunction, kFmlFuncClose),
        one,
    });
    CalcRun run = RunIndex(kFmlGroupIndicator, pRecord->nIndexNo, DayBars({1, 2}), 4);
    ASSERT_EQ(run.nResult, 0);
    EXPECT_EQ(run.Values(0), (std::vector<float>{2, 3}));
}

TEST_F(HandProgramTest, VariablesReadBeforeTheirAssignmentHoldTheMarker) {
    // Output 0 is read (through a variable use) before it is assigned, and
    // output 2 is never assigned; the context's buffers held other values.
    tag_INDEXINFO* pBefore = AddFormula("X:CLOSE;Y:CLOSE*2;Z:CLOSE+9;");
    tag_FormulaNode five = Node(kFmlNodeConstant, 700);
    five.SetConst(5);
    tag_FormulaNode use = Node(kFmlNodeVariableUse, 0);
    tag_INDEXINFO* pRecord = AddProgram({
        Node(kFmlNodeOutput, 0),
        Node(kFmlNodeOutput, 1),
        Node(kFmlNodeOutput, 2),
        use,
        Node(kFmlNodeOperator, kFmlOpOutput, {1, 3}),
        five,
        Node(kFmlNodeOperator, kFmlOpOutput, {0, 5}),
    });
    std::vector<HostBarRecord> host = ToHost(DayBars({1, 2}));
    CIndexCalc calc(1);
    calc.SetData("600000", 1, 4, host.data(), 2, 0);
    std::vector<std::vector<float>> lines(3, std::vector<float>(14, 0.0f));
    float* apOutputs[kFmlMaxLines] = {lines[0].data(), lines[1].data(), lines[2].data()};
    ASSERT_EQ(calc.CalcByIndex(0, pBefore->nIndexNo, apOutputs, 0), 0);
    ASSERT_EQ(calc.CalcByIndex(0, pRecord->nIndexNo, apOutputs, 0), 0);
    EXPECT_EQ(lines[0][1], 5.0f);
    for (int j = 1; j < 3; ++j) {
        EXPECT_FALSE(FmlIsValid(lines[j][0])) << j;
        EXPECT_FALSE(FmlIsValid(lines[j][1])) << j;
    }
}

TEST_F(HandProgramTest, AReadTakenBeforeACallThatWritesTheVariableKeepsItsValues) {
    // Y : N + HHV(CLOSE, N) with the first read of N taken before HHV runs
    // and added after it; then A : N.
    tag_INDEXINFO* pRecord = AddProgram({
        Node(kFmlNodeVariable, 0),
        Node(kFmlNodeFunction, kFmlFuncOpen),
        Node(kFmlNodeOperator, kFmlOpAssign, {0, 1}),
        Node(kFmlNodeVariableUse, 0),
        Node(kFmlNodeFunction, kFmlFuncClose),
        Node(kFmlNodeVariableUse, 0),
        Node(kFmlNodeFunction, kIdHhv, {4, 5}),
        Node(kFmlNodeOperator, kFmlOpAdd, {3, 6}),
        Node(kFmlNodeOutput, 1),
        Node(kFmlNodeOperator, kFmlOpOutput, {8, 7}),
        Node(kFmlNodeOutput, 2),
        Node(kFmlNodeVariableUse, 0),
        Node(kFmlNodeOperator, kFmlOpOutput, {10, 11}),
    });
    std::vector<tag_BarRecord> bars = DayBars({5, 3, 8, 2});
    const float afOpens[] = {0, -2, 1, 9};
    for (size_t i = 0; i < bars.size(); ++i)
        bars[i].fOpen = afOpens[i];
    CalcRun run = RunIndex(kFmlGroupIndicator, pRecord->nIndexNo, bars, 4);
    ASSERT_EQ(run.nResult, 0);
    EXPECT_EQ(run.Values(0), (std::vector<float>{0 + 5, -2 + 5, 1 + 8, 9 + 8}));
    EXPECT_EQ(run.Values(1), (std::vector<float>{1, 2, 1, 4}));  // the windows normalised
}

// Results move into variables and outputs, and variables are read, in
// place of copies; none of that may show in the results.
class BufferHandlingTest : public CalcFixture {
protected:
    // Runs the texts one after another on one calculation object, so that
    // each run takes the buffers the one before used.
    std::vector<std::vector<std::vector<float>>> RunInTurn(const std::vector<std::string>& texts,
                                                           const std::vector<tag_BarRecord>& bars) {
        std::vector<tag_INDEXINFO*> records;
        for (const std::string& strText : texts)
            records.push_back(AddFormula(strText));
        std::vector<HostBarRecord> host = ToHost(bars);
        CIndexCalc calc(1);
        calc.SetData("600000", 1, 4, host.data(), static_cast<int32_t>(host.size()), 0);
        std::vector<std::vector<std::vector<float>>> runs;
        for (tag_INDEXINFO* pRecord : records) {
            std::vector<std::vector<float>> lines(3,
                                                  std::vector<float>(FmlSeriesFloats(bars.size())));
            float* apOutputs[kFmlMaxLines] = {lines[0].data(), lines[1].data(), lines[2].data()};
            EXPECT_EQ(calc.CalcByIndex(0, pRecord->nIndexNo, apOutputs, 0), 0);
            runs.push_back(lines);
        }
        return runs;
    }
};

int OnlyTheFirstBar(CCalcContext*, float* pf, float* const*) {
    pf[0] = 42;
    return 0;
}

// Writes the planes of a DRAWTEXT result: the text number at every bar.
int PlanesOfText(CCalcContext* p, float* pf, float* const* a) {
    int n = p->m_nBarCount;
    for (int i = 0; i < n; ++i) {
        pf[i] = a[1][i];
        pf[n + i] = a[2][i];
    }
    return 0;
}

TEST_F(BufferHandlingTest, RoutinesWithoutTraitsFindTheMarkerInTheirResult) {
    // The override comes without traits: bars it leaves stay at the marker,
    // although the buffers held values of the run before.
    ImplOverride close(kFmlFuncClose, OnlyTheFirstBar);
    std::vector<std::string> texts = {"X:OPEN*10;Y:HIGH+1;Z:LOW;", "X:CLOSE*10;Y:CLOSE+1;",
                                      "X:CLOSE;"};
    auto runs = RunInTurn(texts, DayBars({1, 2, 3, 4}));
    EXPECT_EQ(runs[1][0][0], 420.0f);
    EXPECT_EQ(runs[2][0][0], 42.0f);
    for (int i = 1; i < 4; ++i) {
        EXPECT_FALSE(FmlIsValid(runs[1][0][i])) << i;
        EXPECT_FALSE(FmlIsValid(runs[1][1][i])) << i;
        EXPECT_FALSE(FmlIsValid(runs[2][0][i])) << i;
    }
}

// ---- Functions that write their arguments ---------------------------------
// The rules by which the library functions rewrite an argument, and what
// they give, computed here from the rules as written.

constexpr float kRuleEps = 0.00001f;

bool SignalTrue(float f) {
    return f - kRuleEps >= 0.5f;
}

// HHV's window normalisation: counts of 0 or less, or beyond the bars so
// far, become i + 1.
std::vector<float> NormalisedWindows(std::vector<float> n) {
    for (size_t i = 0; i < n.size(); ++i) {
        float t = std::trunc(n[i]);
        if (t <= 0 || t > static_cast<float>(i + 1) + kRuleEps) n[i] = static_cast<float>(i + 1);
    }
    return n;
}

// HHV (bHigh) or LLV of valid values over normalised windows, scanned.
std::vector<float> ScannedExtreme(const std::vector<float>& x, const std::vector<float>& n,
                                  bool bHigh, bool bBars) {
    std::vector<float> y(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
        size_t b = i + 1 - static_cast<size_t>(n[i]);
        for (size_t k = b + 1; k <= i; ++k) {
            if (bHigh ? !(x[b] >= x[k] + kRuleEps) : !(x[k] - kRuleEps >= x[b])) b = k;
        }
        y[i] = bBars ? static_cast<float>(i - b) : x[b];
    }
    return y;
}

// TFILTER and TTFILTER with n = 0: each side drops an opening signal while
// it holds and a closing one while it is flat. Rewrites the signals; returns
// the result line.
std::vector<float> FilterRule(std::vector<std::vector<float>*> signals) {
    size_t nBars = signals[0]->size();
    std::vector<float> y(nBars, 0.0f);
    bool abHolding[2] = {false, false};
    for (size_t i = 0; i < nBars; ++i) {
        if (signals.size() == 2) {  // TFILTER: a bar with both signals counts as a buy
            std::vector<float>& buy = *signals[0];
            std::vector<float>& sell = *signals[1];
            if (SignalTrue(buy[i])) {
                if (abHolding[0]) buy[i] = 0;
                abHolding[0] = true;
            } else if (SignalTrue(sell[i])) {
                if (!abHolding[0]) sell[i] = 0;
                abHolding[0] = false;
            }
        } else {
            for (int nSide = 0; nSide < 2; ++nSide) {
                std::vector<float>& open = *signals[2 * nSide];
                std::vector<float>& close = *signals[2 * nSide + 1];
                bool bPending = abHolding[nSide];
                if (SignalTrue(open[i])) {
                    if (abHolding[nSide]) open[i] = 0;
                    bPending = true;
                }
                if (SignalTrue(close[i])) {
                    if (!bPending) close[i] = 0;
                    abHolding[nSide] = false;
                } else {
                    abHolding[nSide] = bPending;
                }
            }
        }
        for (size_t k = 0; k < signals.size(); ++k) {
            if (SignalTrue((*signals[k])[i])) {
                y[i] = static_cast<float>(k + 1);
                break;
            }
        }
    }
    return y;
}

// WMA's repair: from the first valid bar on, a gap becomes 0.
std::vector<float> WmaRepaired(std::vector<float> x) {
    size_t f = 0;
    while (f < x.size() && !FmlIsValid(x[f]))
        ++f;
    for (size_t i = f; i < x.size(); ++i) {
        if (!FmlIsValid(x[i])) x[i] = 0;
    }
    return x;
}

// MEMA's and EXPMEMA's repair: a gap among the first n bars from the first
// valid one takes the value before it.
std::vector<float> SeedRepaired(std::vector<float> x, size_t n) {
    size_t f = 0;
    while (f < x.size() && !FmlIsValid(x[f]))
        ++f;
    for (size_t i = f; i < f + n && i < x.size(); ++i) {
        if (!FmlIsValid(x[i])) x[i] = x[i - 1];
    }
    return x;
}

std::vector<float> Condition(const std::vector<tag_BarRecord>& bars,
                             bool (*pfnTest)(const tag_BarRecord&)) {
    std::vector<float> y;
    for (const tag_BarRecord& bar : bars)
        y.push_back(pfnTest(bar) ? 1.0f : 0.0f);
    return y;
}

class WriteThroughTest : public CalcFixture {};

TEST_F(WriteThroughTest, FunctionsThatWriteAnArgumentWriteThroughToTheVariable) {
    // Windows of 0, negative, fractional, too long and fitting; all closes valid.
    std::vector<tag_BarRecord> windows = DayBars({5, 3, 8, 8.000004f, 2, 9, 4, 4});
    const float afWindows[] = {0, -2, 1, 2.7f, 9, 3, 100, 2};
    for (size_t i = 0; i < windows.size(); ++i)
        windows[i].fOpen = afWindows[i];
    std::vector<float> x = Closes(windows);
    std::vector<float> n = Opens(windows);
    std::vector<float> normal = NormalisedWindows(n);

    // The filters' example: buys (close above open) at bars 1 and 2, sells
    // (close below open) at bars 0, 4 and 5.
    std::vector<tag_BarRecord> signals = DayBars({4, 6, 6, 5, 4, 4, 7, 3});
    const float afOpens[] = {5, 5, 5, 5, 5, 5, 5, 5};
    const float afHighs[] = {9, 6, 9, 9, 5, 9, 7, 9};
    const float afLows[] = {1, 4, 1, 5, 1, 4, 1, 1};
    for (size_t i = 0; i < signals.size(); ++i) {
        signals[i].fOpen = afOpens[i];
        signals[i].fHigh = afHighs[i];
        signals[i].fLow = afLows[i];
    }
    std::vector<float> buy =
        Condition(signals, [](const tag_BarRecord& b) { return b.fClose > b.fOpen; });
    std::vector<float> sell =
        Condition(signals, [](const tag_BarRecord& b) { return b.fClose < b.fOpen; });
    std::vector<float> openShort =
        Condition(signals, [](const tag_BarRecord& b) { return b.fHigh - b.fClose > 1; });
    std::vector<float> closeShort =
        Condition(signals, [](const tag_BarRecord& b) { return b.fClose - b.fLow > 1; });
    std::vector<float> buyOnly = buy, sellOnly = sell;
    std::vector<float> tFiltered = FilterRule({&buyOnly, &sellOnly});
    std::vector<float> ttBuy = buy, ttSell = sell, ttOpenShort = openShort,
                       ttCloseShort = closeShort;
    std::vector<float> ttFiltered = FilterRule({&ttBuy, &ttSell, &ttOpenShort, &ttCloseShort});

    // Closes with gaps after the first valid bar, inside and after MEMA's seed.
    std::vector<tag_BarRecord> gaps = DayBars({kNaN, 2, 0, 5, 7, 0, 9, 10});
    gaps[2].fClose = Invalid();
    gaps[5].fClose = Invalid();
    std::vector<float> gapped = Closes(gaps);
    std::vector<float> seeded = SeedRepaired(gapped, 3);
    float fMema = (seeded[1] + seeded[2] + seeded[3]) / 3;
    float fExpMema = fMema;
    std::vector<float> mema = InvalidSeries(8), expMema = InvalidSeries(8);
    mema[3] = expMema[3] = fMema;
    for (size_t i = 4; i < 8; ++i) {
        if (FmlIsValid(gapped[i])) {
            fMema = (fMema * 2 + gapped[i]) / 3;
            fExpMema = (fExpMema * 2 + (gapped[i] + gapped[i])) / 4;
        }
        mema[i] = fMema;
        expMema[i] = fExpMema;
    }
    std::vector<float> wma = WmaRepaired(gapped);
    std::vector<float> wmaLine = InvalidSeries(8);
    for (size_t i = 2; i < 8; ++i)
        wmaLine[i] = (wma[i - 1] + 2 * wma[i]) / 3;

    struct Case {
        const char* pszText;
        const std::vector<tag_BarRecord>* pBars;
        std::vector<std::vector<float>> lines;  // every output line in order
    };
    const Case cases[] = {
        // The variable read before the call keeps its values; read after, it
        // holds the normalised windows.
        {"N:=OPEN;B:N;X:HHV(CLOSE,N);A:N;",
         &windows,
         {n, ScannedExtreme(x, normal, true, false), normal}},
        {"N:=OPEN;B:N;X:LLV(CLOSE,N);A:N;",
         &windows,
         {n, ScannedExtreme(x, normal, false, false), normal}},
        {"N:=OPEN;X:HHVBARS(CLOSE,N);A:N;",
         &windows,
         {ScannedExtreme(x, normal, true, true), normal}},
        {"N:=OPEN;X:LLVBARS(CLOSE,N);A:N;",
         &windows,
         {ScannedExtreme(x, normal, false, true), normal}},
        // The series passed as X is not written.
        {"N:=OPEN;XV:=CLOSE;X:HHV(XV,N);A:XV;",
         &windows,
         {ScannedExtreme(x, normal, true, false), x}},
        {"B1:=CLOSE>OPEN;S1:=CLOSE<OPEN;P:B1;Q:S1;X:TFILTER(B1,S1,0);Y:B1;Z:S1;",
         &signals,
         {buy, sell, tFiltered, buyOnly, sellOnly}},
        {"OL:=CLOSE>OPEN;CL:=CLOSE<OPEN;OS:=HIGH-CLOSE>1;CS:=CLOSE-LOW>1;"
         "X:TTFILTER(OL,CL,OS,CS,0);A:OL;B:CL;E:OS;D:CS;",
         &signals,
         {ttFiltered, ttBuy, ttSell, ttOpenShort, ttCloseShort}},
        {"W:=CLOSE;B:W;P:WMA(W,2);A:W;", &gaps, {gapped, wmaLine, wma}},
        {"W:=CLOSE;B:W;P:MEMA(W,3);A:W;", &gaps, {gapped, mema, seeded}},
        {"W:=CLOSE;B:W;P:EXPMEMA(W,3);A:W;", &gaps, {gapped, expMema, seeded}},
        // A variable assigned from another is its own series: only it is repaired.
        {"G:=CLOSE;W:=G;P:WMA(W,2);A:G;B:W;", &gaps, {wmaLine, gapped, wma}},
    };
    // The filters' own example of the rule.
    ASSERT_EQ(tFiltered, (std::vector<float>{0, 1, 0, 0, 2, 0, 1, 2}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        CalcRun run = RunText(c.pszText, *c.pBars);
        ASSERT_EQ(run.nResult, 0);
        for (size_t j = 0; j < c.lines.size(); ++j) {
            SCOPED_TRACE(j);
            EXPECT_TRUE(SameSeries(run.Values(j), c.lines[j], 1e-6));
        }
    }
}

TEST_F(BufferHandlingTest, VariablesReadByManyGiveEachReaderTheWholeSeries) {
    // One variable read by many, and outputs holding the same values: each
    // host buffer gets its own whole series.
    auto runs = RunInTurn({"A:=CLOSE*2;X:A;Y:A;Z:=A+A;", "X:CLOSE;Y:X;Z:Y+X;"}, DayBars({1, 2}));
    EXPECT_EQ(runs[0][0], runs[0][1]);
    EXPECT_EQ(runs[0][0][1], 4.0f);
    EXPECT_EQ(runs[1][2][1], 4.0f);
    EXPECT_NE(runs[1][0].data(), runs[1][1].data());
}

TEST_F(BufferHandlingTest, DrawingPlanesReachTheHostAndNoLaterLine) {
    ImplOverride text(kIdDrawText, PlanesOfText);
    std::vector<tag_BarRecord> bars = DayBars({1, 2, 3});
    auto runs = RunInTurn({"X:DRAWTEXT(CLOSE>0,LOW,'up');Y:X+1;", "X:CLOSE;Y:CLOSE*2;"}, bars);
    // The drawing and the sum that passes it through carry its planes.
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        const std::vector<float>& line = runs[0][j];
        EXPECT_EQ(line[0], 1.0f);
        EXPECT_EQ(line[3], 1.0f);  // the text's pool number in the first plane
        EXPECT_FALSE(FmlIsValid(line[6]));
        EXPECT_EQ(line[18], 4.0f);  // DRAWTEXT
        EXPECT_EQ(line[19], 3.0f);
    }
    // The next formula's lines take those buffers: their planes hold the
    // marker, not the drawing's.
    for (int j = 0; j < 2; ++j) {
        SCOPED_TRACE(j);
        const std::vector<float>& line = runs[1][j];
        for (int i = 3; i < 18; ++i)
            ASSERT_FALSE(FmlIsValid(line[i])) << i;
        EXPECT_EQ(line[18], j == 0 ? 0.0f : line[18]);
    }
}

class InvalidInputTest : public CalcFixture {};

TEST_F(InvalidInputTest, NothingIsDrawnFromMarkersOrNaN) {
    // Bars 1 and 2 hold the invalid marker and a NaN close.
    std::vector<tag_BarRecord> bars = DayBars({1, 1, 1, 4, 5, 6});
    bars[1].fClose = Invalid();
    bars[2].fClose = kNaN;
    bars[1].fVolume = Invalid();
    bars[2].fVolume = kNaN;
    struct Case {
        const char* pszText;
        std::vector<bool> drawn;
    };
    const std::vector<bool> kValidOnly = {true, false, false, true, true, true};
    const Case cases[] = {
        {"X:CLOSE+1;", kValidOnly},
        {"X:CLOSE*CLOSE-CLOSE;", kValidOnly},
        {"X:CLOSE>2;", kValidOnly},
        {"X:CLOSE AND 1;", kValidOnly},
        {"X:VOL;", kValidOnly},
        {"X:AMOUNT/VOL;", kValidOnly},
        {"X:CLOSE/CLOSE;", kValidOnly},
        {"X:CLOSE#WEEK;", {true, true, true, true, true, true}},    // groups of valid closes
        {"X:EMA(CLOSE,3);", {true, true, true, true, true, true}},  // repeats the last value
        {"X:MA(CLOSE,2);", {false, true, true, true, true, true}},  // gaps add nothing
        {"X:MEMA(CLOSE,2);", {false, true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszText);
        CalcRun run = RunText(c.pszText, bars);
        ASSERT_EQ(run.nResult, 0);
        std::vector<float> values = run.Values(0);
        for (size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(FmlIsValid(values[i]), c.drawn[i]) << "bar " << i;
        }
    }
}

}  // namespace

namespace {

TEST_F(BufferHandlingTest, OperandsReadOnceGiveTheirBuffersBack) {
    // Chains of sums: each sum's operands are done with once it has its
    // result, so the run holds a few buffers, not one a node.
    std::string strText = "A:=CLOSE";
    for (int i = 0; i < 20; ++i)
        strText += "+1";
    strText += ";X:A";
    for (int i = 0; i < 20; ++i)
        strText += "+1";
    strText += ";Y:MA(X,2)+REF(X,1);";
    tag_INDEXINFO* pRecord = AddFormula(strText);
    CompileOutcome outcome = Compile(pRecord);
    ASSERT_TRUE(outcome.bOk) << outcome;
    std::vector<tag_BarRecord> bars = DayBars({1, 2, 3});
    CCalcContext context;
    context.Reset("600000", 1, 4, bars.data(), 3, 0);
    std::vector<std::vector<float>> lines(2, std::vector<float>(FmlSeriesFloats(3)));
    float* apOutputs[kFmlMaxLines] = {lines[0].data(), lines[1].data()};
    ASSERT_EQ(FmlRunRecord(&context, pRecord, apOutputs), 0);
    EXPECT_EQ(std::vector<float>(lines[0].begin(), lines[0].begin() + 3),
              (std::vector<float>{41, 42, 43}));  // 1 + 40
    EXPECT_EQ(std::vector<float>(lines[1].begin(), lines[1].begin() + 3),
              (std::vector<float>{FmlInvalidValue(), 41.5f + 41, 42.5f + 42}));
    EXPECT_LT(context.GetPoolBlockCount(), 12);
}

}  // namespace
