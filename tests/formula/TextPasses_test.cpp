#include "formula/TextPasses.h"

#include <gtest/gtest.h>

#include <string>

#include "FormulaFixture.h"
#include "formula/FormulaMessages.h"
#include "formula/TextPool.h"

namespace {

TEST(FeatureScan, BitsFollowWhatTheTextUsesOutsideComments) {
    struct Case {
        const char* pszText;
        uint32_t nBefore;
        uint32_t nAfter;
    } cases[] = {
        {"X:ZIG(3,5);", 0, kFmlFlagFutureData},
        {"{ZIG(3,5)}X:C;", kFmlFlagFutureData, 0},
        {"X:DCLOSE;", 0, kFmlFlagFutureData},
        {"X:MYDCLOSE;", 0, 0},  // whole words only
        {"X:QIMDLL3(1);", 0, kFmlFlagExternal},
        {"X:TRADENUM;", 0, kFmlFlagLevel2},
        {"X:L2_VOL(0,1);", 0, kFmlFlagLevel2},
        {"X:HY_INDEXC;", 0, kFmlFlagIndustryIndex},
        {"DRAWTEXT(C,L,'x');", kFmlFlagAccount, kFmlFlagTextArgs},
        {"BUY(C>O,C);", 0, kFmlFlagTrading},
        {"BUY(C>O,C);X:FREEMONEY;", 0, kFmlFlagTrading | kFmlFlagAccount | kFmlFlagEquity},
        {"BUY(C>O,C);X:BUYBARS;", 0, kFmlFlagTrading | kFmlFlagSignalQuery},
        {"X:FREEMONEY;", kFmlFlagAccount | kFmlFlagEquity, 0},  // only with trading calls
        {"AUTOFILTER;", 0, kFmlFlagAutoFilter},
        {"zig(3,5);", 0, 0},  // the search is case-sensitive
        {"X:C;", kFmlFlagUserMade | kFmlFlagFutureData, kFmlFlagUserMade},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FmlScanFeatures(c.pszText, c.nBefore), c.nAfter) << c.pszText;
    }
}

class TextLiterals : public FormulaFixture {};

TEST_F(TextLiterals, QuotedTextsBecomePoolNumbers) {
    CFmlString strText("DRAWTEXT(C>O,L,'up');X:STRCAT('up','a;{b}');");
    ASSERT_TRUE(FmlReplaceTextLiterals(strText));
    EXPECT_STREQ(strText.c_str(), "DRAWTEXT(C>O,L,1);X:STRCAT(1,2);");
    EXPECT_STREQ(FmlTextPool().ReadText(2).c_str(), "a;{b}");

    // Without a function that takes texts the quotes stay.
    CFmlString strPlain("X:'up';");
    ASSERT_TRUE(FmlReplaceTextLiterals(strPlain));
    EXPECT_STREQ(strPlain.c_str(), "X:'up';");

    CFmlString strOpen("DRAWTEXT(C,L,'up);");
    EXPECT_FALSE(FmlReplaceTextLiterals(strOpen));
}

TEST_F(TextLiterals, EqualTextsShareANumberAcrossFormulas) {
    ASSERT_TRUE(CompileText("DRAWTEXT(C>O,L,'up');").bOk);
    tag_INDEXINFO* pFirst = m_pLast;
    ASSERT_TRUE(CompileText("X:C;DRAWTEXT(C<O,H,'up');").bOk);
    EXPECT_EQ(FmlTextPool().GetCount(), 1);
    EXPECT_EQ(Dump(pFirst), "CLOSE/0 OPEN/0 > LOW/0 1 DRAWTEXT/3 =0 :");
    EXPECT_TRUE(pFirst->nDelStatus == 0);  // not a user formula: no feature bits
}

TEST_F(TextLiterals, FailuresAndTextsThatStayQuoted) {
    CompileOutcome outcome = CompileText("DRAWTEXT(C,L,'up);");
    EXPECT_FALSE(outcome.bOk);
    EXPECT_EQ(outcome.strMessage, kFmlMsgTextLiteral);
    EXPECT_EQ(outcome.strStatement, kFmlMsgTextLiteral);
    EXPECT_EQ(outcome.strDescription, kFmlMsgTextLiteral);
    // The quote reaches the compiler as an operator of its own and fails there.
    outcome = CompileText("X:'up';");
    EXPECT_FALSE(outcome.bOk);
    EXPECT_EQ(outcome.strMessage, kFmlMsgOperandLeft) << outcome;
    // A text may hold ";" and "{" since the pass runs before the lexer.
    EXPECT_TRUE(CompileText("DRAWTEXT(C,L,'a;{b');").bOk);
}

}  // namespace
