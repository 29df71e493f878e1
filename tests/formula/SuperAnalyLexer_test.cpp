// The lexer's cases: statements, words, comments, numbers, operators,
// references and the lexer's limits, each with message, position and length.
#include <gtest/gtest.h>

#include <string>

#include "FormulaFixture.h"
#include "formula/FormulaMessages.h"

namespace {

class Lexer : public FormulaFixture {
protected:
    Lexer() {
        Add(kFmlGroupIndicator, "KDJ", "K:C;D:O;J:H;", {"N"});
        Add(kFmlGroupIndicator, "BIAS-QL", "BIAS:C;", {});
        AddNative("SAR", {"SAR"});
        Add(kFmlGroupSelect, "SEL", "S1:C>O;", {});
        Add(kFmlGroupExpert, "SYS", "ENTERLONG:C>O;EXITLONG:C<O;", {});
    }
};

TEST_F(Lexer, StatementsAndTheirEnd) {
    RunCases({
        {"X:CLOSE;", true, "=0 CLOSE/0 :", 0, 0},
        {"X:CLOSE", false, Format(kFmlMsgUnknownEnd, "X:CLOSE"), 0, 7},
        {"X:C;Y:O", false, Format(kFmlMsgUnknownEnd, "Y:O"), 4, 3},
        {"X:C; \r\n.,", true, "=0 CLOSE/0 :", 0, 0},  // no letter or digit after the last ";"
        {"X:C;{comment}", false, Format(kFmlMsgUnknownEnd, "{comment}"), 4, 9},
        {"X:C;{...}", true, "=0 CLOSE/0 :", 0, 0},
        {"X:C;{never closed", false, Format(kFmlMsgUnknownEnd, "{never closed"), 4, 13},
        {"X:C{never closed;", false, Format(kFmlMsgUnknownEnd, "X:C{never closed;"), 0, 17},
        // Only text without letters or digits may follow the last ";".
        {"X:C;Y:O+", false, Format(kFmlMsgUnknownEnd, "Y:O+"), 4, 4},
        {"X:MA(C,5)", false, Format(kFmlMsgUnknownEnd, "X:MA(C,5)"), 0, 9},
        {"X:C;)", true, "=0 CLOSE/0 :", 0, 0},
    });
}

TEST_F(Lexer, CommentsMayStandAnywhereAndJoinWords) {
    RunCases({
        {"{lead}X:{inside}CLOSE;", true, "=0 CLOSE/0 :", 0, 0},
        {"X:CL{split}OSE;", true, "=0 CLOSE/0 :", 0, 0},
        {"X:C{a;b}+O;", true, "=0 CLOSE/0 OPEN/0 + :", 0, 0},  // a ";" inside a comment is text
        {"X:C}+O;", true, "=0 CLOSE/0 OPEN/0 + :", 0, 0},      // a stray "}" is skipped
    });
}

TEST_F(Lexer, WordsNumbersAndTheirLimits) {
    RunCases({
        {"X:3.5;", true, "=0 3.5 :", 0, 0},
        {"X:3.5+1;", true, "=0 3.5 1 + :", 0, 0},
        {"X:3. +1;", true, "=0 3 1 + :", 0, 0},
        {"X:3.;", false, kFmlMsgExtraSemicolon, 4, 1},
        {"X:3.{c}5;", true, "=0 3.5 :", 0, 0},
        {"X:ABCDEFGHIJKLMNO;", false, Format(kFmlMsgUnknownWord, "ABCDEFGHIJKLMNO"), 2, 15},
        {"X:ABCDEFGHIJKLMNOP;", false, Format(kFmlMsgWordTooLong, 16), 2, 16},
        {"X:123456789012345;", true, "=0 1.23457e+14 :", 0, 0},
        {"X:5Y;", false, Format(kFmlMsgUnknownWord, "5Y"), 2, 2},
    });
}

TEST_F(Lexer, StatementLengthLimitIs1300Characters) {
    std::string strFits = "X:C" + std::string(1297, ' ');  // 1300 characters
    std::string strLong = strFits + " ";
    RunCases({
        {strFits + ";", true, "=0 CLOSE/0 :", 0, 0},
        {strLong + ";", false, Format(kFmlMsgStatementTooLong, 1300), 0, 1301},
        {"Y:O;" + strLong + ";", false, Format(kFmlMsgStatementTooLong, 1300), 4, 1301},
    });
}

TEST_F(Lexer, WordLimitIs800PerStatement) {
    // 799 words pass the lexer (and then hit another limit), the 800th fails.
    std::string strText = "X:C";
    for (int i = 0; i < 398; ++i)
        strText += "+C";
    CompileOutcome outcome = CompileText(strText + ";");
    EXPECT_FALSE(outcome.bOk);
    EXPECT_EQ(outcome.strMessage, Format(kFmlMsgTooManyOperators, 30)) << outcome;
    outcome = CompileText(strText + "+C;");
    EXPECT_FALSE(outcome.bOk);
    EXPECT_EQ(outcome.strMessage, Format(kFmlMsgTooManyWords, 800)) << outcome;
    EXPECT_EQ(outcome.nPos, static_cast<int>(strText.size()));
}

TEST_F(Lexer, OperatorSpellings) {
    RunCases({
        {"X:C AND O;", true, "=0 CLOSE/0 OPEN/0 AND :", 0, 0},
        {"X:C and O;", true, "=0 CLOSE/0 OPEN/0 AND :", 0, 0},
        {"X:C&&O;", true, "=0 CLOSE/0 OPEN/0 AND :", 0, 0},
        {"X:C OR O;", true, "=0 CLOSE/0 OPEN/0 OR :", 0, 0},
        {"X:C||O;", true, "=0 CLOSE/0 OPEN/0 OR :", 0, 0},
        {"X:ANDY;", false, Format(kFmlMsgUnknownWord, "ANDY"), 2, 4},
        {"X:CANDO;", false, Format(kFmlMsgUnknownWord, "CANDO"), 2, 5},
        {"AND:=1;X:AND*2;", false, Format(kFmlMsgMissingOperand, "AND"), 9, 3},
        {"AND:=1;X:1;", true, "=0 1 := =1 1 :", 0, 0},  // AND at the very start is a word
        {"X:C==O;", true, "=0 CLOSE/0 OPEN/0 = :", 0, 0},
        {"X:C<>O;", true, "=0 CLOSE/0 OPEN/0 != :", 0, 0},
        {"X:C!=O;", true, "=0 CLOSE/0 OPEN/0 != :", 0, 0},
        {"X:C<=O;", true, "=0 CLOSE/0 OPEN/0 <= :", 0, 0},
        {"X:C>=O;", true, "=0 CLOSE/0 OPEN/0 >= :", 0, 0},
        {"X:C[1];", false, kFmlMsgOperandLeft, 3, 1},  // "[" has no meaning
    });
}

TEST_F(Lexer, References) {
    RunCases({
        {"X:KDJ;", true, "=0 @KDJ.0 :", 0, 0},
        {"X:KDJ.D;", true, "=0 @KDJ.1 :", 0, 0},
        {"X:kdj.j;", true, "=0 @KDJ.2 :", 0, 0},
        {"X:KDJ.Z;", false, Format(kFmlMsgNoSuchLine, "KDJ"), 2, 5},
        {"X:\"BIAS-QL\";", true, "=0 @BIAS-QL.0 :", 0, 0},
        {"X:\"BIAS-QL\".BIAS;", true, "=0 @BIAS-QL.0 :", 0, 0},
        {"X:\"KDJ\".J;", true, "=0 @KDJ.2 :", 0, 0},
        {"X:\"KDJ.J\";", true, "=0 @KDJ.2 :", 0, 0},
        {"X:SAR.SAR;", true, "=0 @SAR.0 :", 0, 0},  // a formula named like a function
        {"X:\"NOPE\";", false, kFmlMsgUseSingleQuote, 2, 6},
        {"X:\"\";", false, kFmlMsgUseSingleQuote, 2, 2},
        // An unknown name before a point: the point takes its place and is left over.
        {"X:NOPE.K;", false, kFmlMsgOperandLeft, 7, 1},
        {"X:EXPLORER.ANY.K;", false, kFmlMsgOperandLeft, 15, 1},
        // Selection and expert formulas by their prefixes; the word spans the
        // whole reference.
        {"X:EXPLORER.SEL.S1;", true, "=0 @1:SEL.0 :", 0, 0},
        {"X:explorer.sel.s1+1;", true, "=0 @1:SEL.0 1 + :", 0, 0},
        {"X:SYSTEM.SYS.EXITLONG;", true, "=0 @2:SYS.1 :", 0, 0},
        {"X:EXPLORER.SEL.ZZ;", false, Format(kFmlMsgNoSuchLine, "SEL"), 2, 15},
        {"X:SYSTEM.SYS.ZZ;", false, Format(kFmlMsgNoSuchLine, "SYS"), 2, 13},
        {"X:SYSTEM.KDJ.K;", false, kFmlMsgOperandLeft, 13, 1},  // KDJ is no expert formula
        // A prefix without a line is no indicator formula of that name.
        {"X:EXPLORER.KDJ;", false, Format(kFmlMsgUnknownWord, "EXPLORER.KDJ"), 2, 12},
        {"X:SYSTEM.SYS;", false, Format(kFmlMsgUnknownWord, "SYSTEM.SYS"), 2, 10},
        {"X:\"000001$CLOSE\";", true, "=0 $000001 CLOSE/0 $ :", 0, 0},
        {"X:\"SH600000$C#WEEK\";", true, "=0 $SH600000 CLOSE/0#5 $ :", 0, 0},
    });
}

TEST_F(Lexer, DoubleByteCharactersAreNeverOperators) {
    // 仓位 as a name, and characters whose second byte is "{", "[" or "|".
    RunCases({
        {"\xb2\xd6\xce\xbb:=C;X:\xb2\xd6\xce\xbb*2;", true, "=0 CLOSE/0 := =1 v0 2 * :", 0, 0},
        {"\x81\x7b:=C;X:\x81\x7b+1;", true, "=0 CLOSE/0 := =1 v0 1 + :", 0, 0},
        {"X:\x81\x7c\x81\x7c;", true, "=0 0 :", 0, 0},  // unknown double-byte words read as 0
        {"X\x81\x5b:C;", true, "=0 CLOSE/0 :", 0, 0},
    });
    EXPECT_STREQ(m_pLast->aLine[0].acName, "X\x81\x5b");
}

TEST_F(Lexer, EmptyAndShortStatements) {
    std::string strEmptyFirst = std::string(kFmlMsgEmptyFirst) + kFmlMsgEmptyAdvice;
    RunCases({
        {";X:C;", false, strEmptyFirst, 0, 0},
        {"X:C;;Y:O;", true, "=0 CLOSE/0 : =1 OPEN/0 :", 0, 0},
        {"C\r\n;X:O;", false, strEmptyFirst, 0, 3},
        {"\r\n;X:O;", false, strEmptyFirst, 0, 2},
        {"X:C;O\r\n;", true, "=0 CLOSE/0 :", 0, 0},
        {"{c};X:C;", true, "=0 CLOSE/0 :", 0, 0},
        {"C;", true, "=0 CLOSE/0 :", 0, 0},
    });
    CompileOutcome outcome = CompileText(";X:C;");
    EXPECT_EQ(outcome.strStatement, kFmlMsgEmptyStatement);
    outcome = CompileText("C\r\n;X:O;");
    EXPECT_EQ(outcome.strStatement, "C\r\n");
}

}  // namespace
