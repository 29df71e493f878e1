#include "formula/SuperAnaly.h"

#include <gtest/gtest.h>

#include <string>

#include "BuiltinTexts.h"
#include "FormulaFixture.h"
#include "formula/FormulaMessages.h"

namespace {

using Compiler = FormulaFixture;

// The built-in formulas as the engine installs them: kind records in group 0,
// the code name allowed to equal a function's, SAR computed natively.
class BuiltinFormulas : public FormulaFixture {
protected:
    BuiltinFormulas() {
        AddNative("SAR", {"SAR"}, {"N", "S", "M", "L"});
        for (const BuiltinText& text : BuiltinTexts()) {
            m_builtins.push_back(Add(kFmlGroupIndicator, text.pszCode, text.pszText, text.params,
                                     kFmlFlagNameMayBeFunc));
        }
    }
    std::vector<tag_INDEXINFO*> m_builtins;
};

TEST_F(BuiltinFormulas, EveryBuiltinTextCompiles) {
    const auto& texts = BuiltinTexts();
    for (size_t i = 0; i < texts.size(); ++i) {
        tag_INDEXINFO* pRecord = m_builtins[i];
        CompileOutcome outcome = Compile(pRecord);
        ASSERT_TRUE(outcome.bOk) << texts[i].pszCode << ": " << outcome.strMessage;
        ASSERT_EQ(+pRecord->nLineNum, static_cast<int>(texts[i].lines.size())) << texts[i].pszCode;
        for (size_t k = 0; k < texts[i].lines.size(); ++k) {
            EXPECT_STREQ(pRecord->aLine[k].acName, texts[i].lines[k].c_str()) << texts[i].pszCode;
        }
        EXPECT_TRUE(pRecord->pProgram != nullptr);
    }
}

TEST_F(BuiltinFormulas, SuffixesGiveTheLinesTheirAttributes) {
    for (tag_INDEXINFO* pRecord : m_builtins)
        ASSERT_TRUE(Compile(pRecord).bOk);
    tag_INDEXINFO* pVol = m_builtins[1];
    tag_INDEXINFO* pMacd = m_builtins[2];
    tag_INDEXINFO* pCpbs = m_builtins[6];
    tag_INDEXINFO* pGstq = m_builtins[7];
    struct {
        tag_LineInfo line;  // a copy: the record is packed
        int nStyle;
        int nColor;
        int nThick;
    } cases[] = {
        {pVol->aLine[0], 1, -1, 1},                                        // VOLSTICK
        {pVol->aLine[1], 0, -1, 1},          {pMacd->aLine[2], 2, -1, 1},  // COLORSTICK
        {pCpbs->aLine[0], 0, 0x00FFFF, 2},    // COLORYELLOW, LINETHICK2
        {pCpbs->aLine[1], 0, 0x00FF00, 2},    // COLORGREEN
        {pGstq->aLine[0], 255, 0x00FFFF, 1},  // NODRAW, COLORYELLOW
        {pGstq->aLine[1], 255, 0xFFFFFF, 1},  // NODRAW, COLORWHITE
        {pGstq->aLine[2], 0, -1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.line.nLineStyle, c.nStyle) << c.line.acName;
        EXPECT_EQ(c.line.nLineColor, c.nColor) << c.line.acName;
        EXPECT_EQ(c.line.nLineThick, c.nThick) << c.line.acName;
    }
}

TEST_F(BuiltinFormulas, ReferencedFormulaLinesAreResolved) {
    tag_INDEXINFO* pGstq = m_builtins[7];
    ASSERT_TRUE(Compile(pGstq).bOk);
    // MMM1 compares the close with the SAR line of the native formula SAR.
    EXPECT_NE(Dump(pGstq).find("CLOSE/0 @SAR.0 > 1 0 IF/3"), std::string::npos) << Dump(pGstq);
    EXPECT_TRUE(FmlIsReferenceCompiled(FmlOwnKey(pGstq)));
    EXPECT_EQ(FmlReferenceCount(FmlOwnKey(pGstq)), 1);
}

TEST_F(Compiler, ProgramsArePostfixWithSelfIndexedNodes) {
    CompileOutcome outcome = CompileText("A:=CLOSE;B:A*2;");
    ASSERT_TRUE(outcome.bOk) << outcome;
    EXPECT_EQ(Dump(m_pLast), "=0 CLOSE/0 := =1 v0 2 * :");
    EXPECT_EQ(+m_pLast->nLineNum, 1);
    EXPECT_STREQ(m_pLast->aLine[0].acName, "B");
    const tag_FormulaProgram* pProgram = m_pLast->pProgram;
    for (int i = 0; i < pProgram->nNodeCount; ++i) {
        const tag_FormulaNode& node = pProgram->Nodes()[i];
        EXPECT_EQ(node.nIndex, i);
        EXPECT_EQ(node.pfResult, nullptr);
        for (int k = 0; k < kFmlNodeOperands && node.nKind == kFmlNodeOperator; ++k) {
            EXPECT_LT(node.GetOperand(k), i);  // operands come first
        }
    }
    // The ":=" node carries the class of what it assigns: a series.
    EXPECT_EQ(pProgram->Nodes()[2].cClass, '6');
}

TEST_F(Compiler, UnnamedOutputsGetAnEmptyLineName) {
    int nCounter = SuperAnaly::GetStepCounter();
    ASSERT_TRUE(CompileText("CLOSE;").bOk);
    EXPECT_EQ(+m_pLast->nLineNum, 1);
    EXPECT_STREQ(m_pLast->aLine[0].acName, "");
    EXPECT_EQ(Dump(m_pLast), "=0 CLOSE/0 :");
    EXPECT_EQ(SuperAnaly::GetStepCounter(), nCounter + 1);
}

TEST_F(Compiler, RecordChecksBeforeCompiling) {
    Add(kFmlGroupIndicator, "KDJ", "K:C;");
    struct Case {
        const char* pszCode;
        const char* pszText;
        uint32_t nFlags;
        const char* pszMessage;
        const char* pszStatement;
    } cases[] = {
        {"", "X:C;", 0, kFmlMsgNoName, "."},
        {"T", "", 0, kFmlMsgNoText, ""},
        {"T", nullptr, 0, kFmlMsgNoText, ""},
        {"123", "X:C;", 0, kFmlMsgNameDigits, kFmlMsgEmptyMark},
        {"MA", "X:C;", 0, kFmlMsgNameKeyword, kFmlMsgEmptyMark},
        {"and", "X:C;", 0, kFmlMsgNameKeyword, kFmlMsgEmptyMark},
        {"kdj", "X:C;", 0, kFmlMsgNameExists, kFmlMsgEmptyMark},
    };
    for (const Case& c : cases) {
        tag_INDEXINFO* pRecord = MakeRecord(kFmlGroupIndicator, c.pszCode, c.pszText, {}, c.nFlags);
        CompileOutcome outcome = Compile(pRecord);
        EXPECT_FALSE(outcome.bOk) << c.pszCode;
        EXPECT_EQ(outcome.strMessage, c.pszMessage) << c.pszCode;
        EXPECT_EQ(outcome.strStatement, c.pszStatement) << c.pszCode;
        EXPECT_EQ(outcome.nPos, 0);
        EXPECT_EQ(outcome.nLen, 0);
    }
    CompileOutcome noName = Compile(MakeRecord(kFmlGroupIndicator, "", "X:C;"));
    EXPECT_EQ(noName.strDescription, kFmlMsgForgotName);
    // The flag 0x1 lets a built-in formula carry a function's name.
    EXPECT_TRUE(
        Compile(MakeRecord(kFmlGroupIndicator, "MA", "X:C;", {}, kFmlFlagNameMayBeFunc)).bOk);
    // A name that is not terminated within its field is read for the field only.
    tag_INDEXINFO* pFull = MakeRecord(kFmlGroupIndicator, "ABCDEFGHIJKLMN", "X:C;");
    EXPECT_TRUE(Compile(pFull).bOk);
}

TEST_F(Compiler, DescriptionNamesTheGroup) {
    const char* apszFormats[] = {kFmlMsgDescIndicator, kFmlMsgDescSelect, kFmlMsgDescExpert,
                                 kFmlMsgDescCandle, kFmlMsgDescFunction};
    for (int g = 0; g < kFmlGroupCount; ++g) {
        CompileOutcome outcome = CompileText(g == kFmlGroupExpert ? "ENTERLONG:C;" : "X:C;", g);
        EXPECT_TRUE(outcome.bOk) << g << outcome;
        EXPECT_EQ(outcome.strDescription, Format(apszFormats[g], "T"));
    }
    tag_INDEXINFO* pBad = MakeRecord(7, "T", "X:C;");
    CompileOutcome outcome = Compile(pBad);
    EXPECT_FALSE(outcome.bOk);
    EXPECT_EQ(outcome.strMessage, kFmlMsgBadGroup);
}

TEST_F(Compiler, FinishingChecksRemoveTheProgram) {
    struct Case {
        const char* pszText;
        int nGroup;
        std::string strMessage;
    } cases[] = {
        {"X:C;Y:O;", kFmlGroupSelect, Format(kFmlMsgSelectOneOutput, "T")},
        {"PA:C;", kFmlGroupIndicator, Format(kFmlMsgOutputIsParam, "PA")},
        {"X:=C;", kFmlGroupIndicator, Format(kFmlMsgNoOutput, "T")},
        {"{only a comment};", kFmlGroupIndicator, Format(kFmlMsgNoOutput, "T")},
    };
    for (const Case& c : cases) {
        CompileOutcome outcome = CompileText(c.pszText, c.nGroup);
        EXPECT_FALSE(outcome.bOk) << c.pszText;
        EXPECT_EQ(outcome.strMessage, c.strMessage) << c.pszText;
        EXPECT_TRUE(m_pLast->pProgram == nullptr) << c.pszText;
    }
}

TEST_F(Compiler, FailedCompileKeepsThePreviousProgramAndSetsTheFlag) {
    tag_INDEXINFO* pRecord = MakeRecord(kFmlGroupIndicator, "T", "X:C;");
    ASSERT_TRUE(Compile(pRecord).bOk);
    tag_FormulaProgram* pProgram = pRecord->pProgram;
    SetText(pRecord, "X:NOSUCHWORD;");
    EXPECT_FALSE(Compile(pRecord).bOk);
    EXPECT_TRUE(pRecord->pProgram == pProgram);
    EXPECT_TRUE(pRecord->nDelStatus & kFmlFlagCompileFailed);
    EXPECT_EQ(+pRecord->nLineNum, 0);
    SetText(pRecord, "Y:O;Z:H;");
    EXPECT_TRUE(Compile(pRecord).bOk);
    EXPECT_FALSE(pRecord->nDelStatus & kFmlFlagCompileFailed);
    EXPECT_EQ(+pRecord->nLineNum, 2);
    EXPECT_FALSE(m_pCompiler->Compile(nullptr));
}

TEST_F(Compiler, OutputLimitIsAHundredLines) {
    std::string strText;
    for (int i = 0; i < kFmlMaxLines; ++i)
        strText += "X" + std::to_string(i) + ":C;";
    CompileOutcome outcome = CompileText(strText);
    ASSERT_TRUE(outcome.bOk) << outcome;
    EXPECT_EQ(+m_pLast->nLineNum, 100);
    EXPECT_STREQ(m_pLast->aLine[99].acName, "X99");

    std::string strNamed = strText + "X100:C,COLORRED;";
    outcome = CompileText(strNamed);
    EXPECT_FALSE(outcome.bOk);
    EXPECT_EQ(outcome.strMessage, Format(kFmlMsgTooManyOutputs, "T", 100));
    EXPECT_EQ(outcome.nPos, static_cast<int>(strText.size()));
    EXPECT_EQ(outcome.nLen, 4);

    outcome = CompileText(strText + "C+1;");  // an unnamed 101st output
    EXPECT_FALSE(outcome.bOk);
    EXPECT_EQ(outcome.strMessage, Format(kFmlMsgTooManyOutputs, "T", 100));
    // A variable after a hundred outputs is fine; its suffixes are dropped.
    outcome = CompileText(strText + "W:=C,COLORRED;");
    EXPECT_TRUE(outcome.bOk) << outcome;
}

TEST_F(Compiler, NodeLimitIsAnErrorWithPosition) {
    // Every "Vn:=1;" makes three nodes; the 15000th node is refused.
    std::string strText = "X:C;";
    std::string strLast;
    for (int i = 0; i < 5000; ++i) {
        strLast = "V" + std::to_string(i) + ":=1;";
        strText += strLast;
    }
    CompileOutcome outcome = CompileText(strText);
    EXPECT_FALSE(outcome.bOk);
    EXPECT_EQ(outcome.strMessage, Format(kFmlMsgTooManyNodes, kFmlMaxNodes));
    // 3 nodes for X:C, then 3 per statement: the ":=" of statement 4998 (from
    // 0) would be node 15000.
    std::string strFailing = "V4998:=1;";
    size_t nAt = strText.find(strFailing);
    EXPECT_EQ(outcome.nPos, static_cast<int>(nAt + 5));
    EXPECT_EQ(outcome.nLen, 2);
}

TEST_F(Compiler, FeatureBitsOfUserFormulas) {
    tag_INDEXINFO* pUser = MakeRecord(kFmlGroupIndicator, "U", "X:ZIG(3,5);", {}, kFmlFlagUserMade);
    ASSERT_TRUE(Compile(pUser).bOk);
    EXPECT_TRUE(pUser->nDelStatus & kFmlFlagFutureData);
    tag_INDEXINFO* pBuiltin = MakeRecord(kFmlGroupIndicator, "B", "X:ZIG(3,5);");
    ASSERT_TRUE(Compile(pBuiltin).bOk);
    EXPECT_FALSE(pBuiltin->nDelStatus & kFmlFlagFutureData);  // scanned for user formulas only
}

}  // namespace
