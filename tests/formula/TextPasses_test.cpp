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

TEST_F(TextLiterals, TheSourceMapLeadsBackToTheWrittenText) {
    // The second text holds the first, which is replaced inside it first.
    const std::string strWritten = "X:STRCAT('a','b 'a' c')+1;";
    CFmlString strText(strWritten.c_str());
    CFmlSourceMap map;
    map.Reset(strText.GetLength());
    ASSERT_TRUE(FmlReplaceTextLiterals(strText, &map));
    ASSERT_STREQ(strText.c_str(), "X:STRCAT(1,2)+1;");
    struct Case {
        int nOffset;
        int nLength;
        std::string strSpan;  // in the written text
    } cases[] = {
        {2, 6, "STRCAT"}, {9, 1, "'a'"}, {11, 1, "'b 'a' c'"}, {9, 3, "'a','b 'a' c'"},
        {13, 2, "+1"},    {16, 0, ""},   {14, 9, "1;"},
    };
    for (const Case& c : cases) {
        int nOffset = -1;
        int nLength = -1;
        map.Map(c.nOffset, c.nLength, &nOffset, &nLength);
        std::string strSpan =
            strWritten.substr(static_cast<size_t>(nOffset), static_cast<size_t>(nLength));
        EXPECT_EQ(strSpan, c.strSpan) << c.nOffset << "," << c.nLength;
    }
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

// Errors are placed in the text as the user wrote it, also after quoted
// texts that the pass turned into numbers of other lengths.
TEST_F(TextLiterals, ErrorsAfterQuotedTextsArePlacedInTheWrittenText) {
    const std::string strLong(300, 'x');
    struct Case {
        std::string strText;
        std::string strSpan;  // the text the error covers, found in strText
    };
    const Case cases[] = {
        {"X:DRAWTEXT(C>O,L,'hello world');Y:FOOBAR;", "FOOBAR"},
        {"X:DRAWTEXT(C>O,L,'');Y:FOOBAR;", "FOOBAR"},
        {"X:DRAWTEXT(C>O,L,'" + strLong + "');Y:FOOBAR;", "FOOBAR"},
        {"DRAWTEXT(C>O,L,'a');DRAWTEXT(C<O,H,'bbbbbbbbbb');DRAWTEXT(C=O,H,'a');Y:FOOBAR;",
         "FOOBAR"},
        {"X:STRCAT('abc','de')+MA(C);", "MA"},
        {"X:DRAWTEXT(C>O,L,'x'ABC);", "'x'ABC"},
        {"X:DRAWTEXT(C>O,L,'a;{b');Y:FOOBAR;", "FOOBAR"},
        {"X:DRAWTEXT(C>O,L,'\xc9\xcf\xd5\xc7');Y:FOOBAR;", "FOOBAR"},
        {"X:FOOBAR+DRAWTEXT(C>O,L,'long text here');", "FOOBAR"},
        {"X:DRAWTEXT(C>O,L,'t');Y:ABCDEFGHIJKLMNOPQ;", "ABCDEFGHIJKLMNOP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Readable(c.strText));
        CompileOutcome outcome = CompileText(c.strText);
        ASSERT_FALSE(outcome.bOk);
        EXPECT_EQ(outcome.nPos, static_cast<int>(c.strText.find(c.strSpan))) << outcome;
        EXPECT_EQ(outcome.nLen, static_cast<int>(c.strSpan.size())) << outcome;
    }
    // The case of the report: the unknown word stands at 34.
    EXPECT_EQ(CompileText("X:DRAWTEXT(C>O,L,'hello world');Y:FOOBAR;").nPos, 34);
}

}  // namespace
