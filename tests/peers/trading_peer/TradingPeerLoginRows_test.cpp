// The login rows file of --login-rows: what a good file gives, and the
// line and reason of each malformed one.
#include "tests/peers/trading_peer/TradingPeerLoginRows.h"

#include <gtest/gtest.h>

#include "tests/peers/common/MarketGenerator.h"
#include "tests/support/ScratchDir.h"

namespace {

using tradingpeer::LoginRows;
using tradingpeer::ParseLoginRows;

TEST(TradingPeerLoginRows, ReadsHeadersAndRowsAsWritten) {
    // Both line ends occur in one text. "code=-30" ends in \r\n and passes only if the \r is gone
    // before the number is read, because a number followed by anything else is refused: "return=1
    // " with its space fails in the next test.
    const std::string text =
        "# a credit customer\r\n"
        "\n"
        "code=-30\r\n"
        "return=-101\n"
        "message=密码错误|再试\n"
        "120=C1|122=客户|125=9|166=|149=a\\nb\n"
        "120=F1|1224=0\n";
    LoginRows rows;
    std::string error;
    ASSERT_TRUE(ParseLoginRows(text, &rows, &error)) << error;
    EXPECT_EQ(rows.nReturnCode, -30);
    EXPECT_EQ(rows.nReturnNo, -101);
    // The file is UTF-8 and the parsed message GB18030. The '|' stays in it, as only rows are
    // split there.
    EXPECT_EQ(rows.message, peer::ToGb18030("密码错误|再试"));
    ASSERT_EQ(rows.rows.size(), 2u);
    // "166=" gives a field that is present and empty, not a missing one. The escaped \\n is a
    // backslash and an 'n' in the file and comes out as those two characters, not as a line feed.
    EXPECT_EQ(
        rows.rows[0],
        (std::map<WORD, std::string>{
            {120, "C1"}, {122, peer::ToGb18030("客户")}, {125, "9"}, {166, ""}, {149, "a\\nb"}}));
    EXPECT_EQ(rows.rows[1], (std::map<WORD, std::string>{{120, "F1"}, {1224, "0"}}));

    // Without headers: a successful table, the demo summary's message.
    ASSERT_TRUE(ParseLoginRows("", &rows, &error));
    // The same object still held -30, -101, a message and two rows, so these checks also show that
    // a successful parse replaces the whole result.
    EXPECT_EQ(rows.nReturnCode, 0);
    EXPECT_EQ(rows.nReturnNo, 0);
    // Unset differs from empty here: the peer keeps its own summary message unless the file set
    // one.
    EXPECT_FALSE(rows.message);
    EXPECT_TRUE(rows.rows.empty());
}

TEST(TradingPeerLoginRows, RefusesMalformedLinesNamingThem) {
    std::string tooMany;
    for (size_t i = 0; i <= tradingpeer::kMaxLoginRows; ++i)
        tooMany += "120=F" + std::to_string(i) + "\n";
    // The error is searched for as a part of the message, so a case may leave out the "line N: "
    // in front.
    struct Case {
        std::string text;
        std::string error;
    } const cases[] = {
        {"120=C1\n  125=9\n", "line 2: neither a row (FIELD=VALUE|...) nor a header"},
        {"120=C1|125\n", "line 1: \"125\" is no FIELD=VALUE pair"},
        {"120=C1|\n", "line 1: \"\" is no FIELD=VALUE pair"},
        {"120=C1|12x=9\n", "line 1: field \"12x\" is no field ID from 1 to 65535"},
        {"0=C1\n", "line 1: field \"0\" is no field ID from 1 to 65535"},
        {"65536=C1\n", "line 1: field \"65536\" is no field ID from 1 to 65535"},
        {"120=C1|120=C2\n", "line 1: field 120 is named twice"},
        {"120=C\t1\n", "line 1: the value of field 120 holds a control character"},
        {"120=C\xff\n", "line 1: the value of field 120 is not UTF-8 text"},
        {"# ok\nrows=3\n", "line 2: \"rows\" is no header (code=, return= or message=)"},
        {"return\n", "line 1: \"return\" is no header"},
        {"return=1\nreturn=2\n", "line 2: header return comes twice"},
        {"return=-\n", "line 1: return \"-\" is no 32-bit whole number"},
        {"code=2147483648\n", "line 1: code \"2147483648\" is no 32-bit whole number"},
        {"code=99999999999999999999\n", "is no 32-bit whole number"},
        {"return=1 \n", "line 1: return \"1 \" is no 32-bit whole number"},
        {"message=a\x01\n", "line 1: the message is not UTF-8 text without control characters"},
        {tooMany, "line 1001: more than 1000 rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        LoginRows rows;
        // No case gives 7 to return=, so a result written too early would show: in
        // "return=1\nreturn=2\n" the first line is good and would leave 1.
        rows.nReturnNo = 7;
        std::string error;
        EXPECT_FALSE(ParseLoginRows(c.text, &rows, &error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_EQ(rows.nReturnNo, 7);  // left as it was
    }
    // The extremes of the numbers are taken.
    LoginRows rows;
    std::string error;
    ASSERT_TRUE(ParseLoginRows("code=-2147483648\n65535=x\n", &rows, &error)) << error;
    EXPECT_EQ(rows.nReturnCode, INT32_MIN);
}

TEST(TradingPeerLoginRows, FileErrorsNameTheFile) {
    ScratchDir dir;
    LoginRows rows;
    std::string error;
    EXPECT_FALSE(tradingpeer::ReadLoginRowsFile(dir / "none", &rows, &error));
    // The / binds tighter than the +, so the path is joined before it is appended to the text.
    EXPECT_NE(error.find("cannot open the login rows file " + dir / "none"), std::string::npos)
        << error;
    EXPECT_FALSE(tradingpeer::ReadLoginRowsFile(dir.Path(), &rows, &error));
    EXPECT_NE(error.find("is not a regular file"), std::string::npos) << error;
    // One byte over the limit. The content is a single comment line, so the size is what gets it
    // refused.
    ASSERT_TRUE(
        ScratchDir::Write(dir / "big", std::string(tradingpeer::kMaxLoginRowsFile + 1, '#')));
    EXPECT_FALSE(tradingpeer::ReadLoginRowsFile(dir / "big", &rows, &error));
    EXPECT_NE(error.find("is longer than"), std::string::npos) << error;
    ASSERT_TRUE(ScratchDir::Write(dir / "bad", "120=C1\nx\n"));
    EXPECT_FALSE(tradingpeer::ReadLoginRowsFile(dir / "bad", &rows, &error));
    EXPECT_NE(error.find("the login rows file " + dir / "bad" + ", line 2: "), std::string::npos)
        << error;
}

}  // namespace
