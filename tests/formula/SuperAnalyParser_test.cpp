// The parser: precedence and association, calls and their argument counts,
// the conditional call's marker, and every fixed list of a parser run.
#include <gtest/gtest.h>

#include <string>

#include "FormulaFixture.h"
#include "formula/FormulaMessages.h"

namespace {

using Parser = FormulaFixture;

// "MA" and its short text 简单移动平均, as the argument-count messages show them.
const char* const kMaShort = "\xbc\xf2\xb5\xa5\xd2\xc6\xb6\xaf\xc6\xbd\xbe\xf9";

TEST_F(Parser, PrecedenceAndAssociation) {
    RunCases({
        {"X:PA+PB-PC;", true, "=0 PA PB + PC - :", 0, 0},
        {"X:PA-PB*PC;", true, "=0 PA PB PC * - :", 0, 0},
        {"X:PA/PB*PC;", true, "=0 PA PB / PC * :", 0, 0},
        {"X:PA>PB AND PC<PD;", true, "=0 PA PB > PC PD < AND :", 0, 0},
        {"X:PA OR PB AND PC;", true, "=0 PA PB OR PC AND :", 0, 0},
        {"X:PA=PB+1;", true, "=0 PA PB 1 + = :", 0, 0},
        {"X:PA<PB=PC!=PD;", true, "=0 PA PB < PC = PD != :", 0, 0},
        {"X:(PA+PB)*PC;", true, "PA PB + =0 PC * :", 0, 0},
        {"X:((PA));", true, "PA =0 :", 0, 0},
    });
}

TEST_F(Parser, CallsAndArgumentCounts) {
    RunCases({
        {"X:MA(CLOSE,5);", true, "CLOSE/0 5 MA/2 =0 :", 0, 0},
        {"X:MA(CLOSE);", false, Format(kFmlMsgTooFewArgs, "MA", 2, kMaShort), 2, 2},
        {"X:MA(CLOSE,5,6);", false, Format(kFmlMsgTooManyArgs, "MA", 2, kMaShort), 2, 2},
        {"X:ma();", false, Format(kFmlMsgTooFewArgs, "ma", 2, kMaShort), 2, 2},
        {"X:MA;", false, Format(kFmlMsgTooFewArgs, "MA", 2, kMaShort), 2, 2},
        {"X:CROSS(C,O);", true, "CLOSE/0 OPEN/0 CROSS/2 =0 :", 0, 0},
        {"X:CROSS(1,2);", true, "1 2 CROSS/2 =0 :", 0, 0},  // any class
        {"X:MAX(MA(C,5),REF(C,1));", true, "CLOSE/0 5 MA/2 CLOSE/0 1 REF/2 MAX/2 =0 :", 0, 0},
        {"X:MA(C+1,5)*2;", true, "CLOSE/0 1 + 5 MA/2 =0 2 * :", 0, 0},
    });
    const tag_FuncEntry* pCross = FmlFindFunction("CROSS");
    RunCases({{"X:CROSS(1,2,3);", false, Format(kFmlMsgTooManyArgs, "CROSS", 2, pCross->pszShort),
               2, 5}});
}

TEST_F(Parser, BracketsAfterWordsThatTakeNoArguments) {
    RunCases({
        {"V1:=1;X:V1(2);", false, kFmlMsgParenAfterWord, 8, 2},
        {"X:5(2);", false, kFmlMsgParenAfterWord, 2, 1},
        {"X:PA(2);", false, kFmlMsgParenAfterWord, 2, 2},
        {"X:(1,2);", false, kFmlMsgArgsWithoutCall, 4, 1},
        {"X:1,2;", false, kFmlMsgCommaOutsideCall, 3, 1},
        {"X:();", false, Format(kFmlMsgMissingOperand, ":"), 1, 1},
    });
}

TEST_F(Parser, MissingAndLeftOverOperands) {
    RunCases({
        {"X:PA+;", false, Format(kFmlMsgMissingOperand, "+"), 4, 1},
        {"X:PA+*PB;", false, Format(kFmlMsgMissingOperand, "*"), 5, 1},
        {"X:PA PB;", false, kFmlMsgOperandLeft, 5, 2},
        {"X:MA(C 5,2);", false, kFmlMsgOperandLeft, 5, 1},
        {"X:MA(C,);", false, Format(kFmlMsgMissingOperand, ","), 6, 1},
    });
}

TEST_F(Parser, ConditionalCallMarksItsEnd) {
    ASSERT_TRUE(CompileText("X:IFC(C>O,H,L);").bOk);
    // The marker comes before the arguments and names the call node.
    EXPECT_EQ(Dump(m_pLast), "IFC>6 CLOSE/0 OPEN/0 > HIGH/0 LOW/0 IFC/3 =0 :");
    const tag_FormulaNode* pNodes = m_pLast->pProgram->Nodes();
    EXPECT_EQ(pNodes[0].nKind, kFmlNodeFunction);
    EXPECT_EQ(pNodes[0].nValue, kFmlFuncIfc);
    EXPECT_EQ(pNodes[0].GetJump(), 6);
    EXPECT_EQ(pNodes[6].GetOperand(0), 3);  // condition, then-branch, else-branch
    EXPECT_EQ(pNodes[6].GetOperand(1), 4);
    EXPECT_EQ(pNodes[6].GetOperand(2), 5);
}

TEST_F(Parser, NestingIsLimitedToFortyRuns) {
    // The statement is one run and each non-empty bracket group another.
    auto Nested = [](int nGroups) {
        std::string strText = "X:";
        for (int i = 0; i < nGroups; ++i)
            strText += "(";
        strText += "1";
        for (int i = 0; i < nGroups; ++i)
            strText += ")";
        return strText + ";";
    };
    RunCases({
        {Nested(39), true, "1 =0 :", 0, 0},
        {Nested(40), false, kFmlMsgNestingTooDeep, 42, 1},
        {Nested(41), false, kFmlMsgNestingTooDeep, 42, 1},
    });
    std::string strSide = "X:";
    for (int i = 0; i < 41; ++i)
        strSide += std::string(i ? "+" : "") + "(1)";
    RunCases({{strSide + ";", false, kFmlMsgNestingTooDeep, 2 + 39 * 4 + 1, 1}});
}

TEST_F(Parser, ListsOfOneRunAreBounded) {
    // Brackets: 100 groups at one level of one run.
    std::string strGroups = "X:";
    for (int i = 0; i < 100; ++i)
        strGroups += std::string(i ? "+" : "") + "()";
    CompileOutcome outcome = CompileText(strGroups + ";");
    EXPECT_EQ(outcome.strMessage, kFmlMsgTooManyGroups) << outcome;
    EXPECT_EQ(outcome.nPos, 2 + 99 * 3);

    // Operators: 30 of one level per run; the 31st is refused.
    std::string strOps = "X:1";
    for (int i = 0; i < 30; ++i)
        strOps += "*2";
    EXPECT_TRUE(CompileText(strOps + ";").bOk);
    outcome = CompileText(strOps + "*2;");
    EXPECT_EQ(outcome.strMessage, Format(kFmlMsgTooManyOperators, 30)) << outcome;
    EXPECT_EQ(outcome.nPos, static_cast<int>(strOps.size()));
    EXPECT_EQ(outcome.nLen, 1);

    // Arguments: sixteen at most; the seventeenth is refused while the list fills.
    Add(kFmlGroupIndicator, "KDJ", "K:C;", {"N"});
    std::string strArgs = "X:KDJ(1";
    for (int i = 1; i < 17; ++i)
        strArgs += ",1";
    outcome = CompileText(strArgs + ");");
    EXPECT_EQ(outcome.strMessage, Format(kFmlMsgRefTooManyArgs, "KDJ")) << outcome;
    std::string strFuncArgs = "X:MA(1";
    for (int i = 1; i < 17; ++i)
        strFuncArgs += ",1";
    outcome = CompileText(strFuncArgs + ");");
    EXPECT_EQ(outcome.strMessage, Format(kFmlMsgTooManyArgs, "MA", 2, kMaShort)) << outcome;
}

TEST_F(Parser, OperatorTreeDepthIsBounded) {
    // Each level's operators placed left of the lower levels' make a chain of
    // 8 x 25 + 1 nodes, deeper than the tree may grow.
    std::string strChain;
    const char* apszOps[] = {"$", "*", "+", "<", "=", "AND", ","};
    for (const char* pszOp : apszOps) {
        for (int i = 0; i < 29; ++i)
            strChain += std::string("PA ") + pszOp + " ";
    }
    CompileOutcome outcome = CompileText("X:" + strChain + "PA;");
    EXPECT_FALSE(outcome.bOk);
    EXPECT_EQ(outcome.strMessage, Format(kFmlMsgTooComplex, 200)) << outcome;
}

}  // namespace
