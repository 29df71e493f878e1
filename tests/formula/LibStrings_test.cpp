// The string functions through formula texts, against std::string and
// snprintf.
#include "formula/LibStrings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "LibraryFixture.h"

namespace {

// Each test runs formula texts over the same four bars. A text travels through a series as the
// number of an entry in the text pool, so a result is first read as floats and then turned into
// characters with PoolText.
class StringsTest : public CalcFixture {
protected:
    std::vector<float> Values(const std::string& strText) {
        CalcRun run = RunText(strText, m_bars);
        EXPECT_EQ(run.nResult, 0) << strText;
        return run.Values(0);
    }
    // The one text every bar holds.
    std::string TextOf(const std::string& strText) {
        // The comparison is by bits, so an invalid marker or a NaN also counts as equal to itself,
        // which == would refuse for NaN.
        std::vector<float> values = Values(strText);
        for (float f : values)
            EXPECT_TRUE(SameBits(f, values.back())) << strText;
        return PoolText(values.back());
    }

    // Bars 0 and 2 share the close 10.25 so that number sharing between equal values can be
    // tested. The last close, 12.125, is the one TextOf reports when a formula depends on C.
    std::vector<tag_BarRecord> m_bars = DayBars({10.25f, 11.5f, 10.25f, 12.125f});
};

// The fixed-point text of CON2STR: the decimals held to 0 ... 10, the text to
// 19 characters.
std::string Fixed(double f, int nDecimals) {
    // A count of -3 becomes 0 and 40 becomes 10.
    nDecimals = nDecimals < 0 ? 0 : (nDecimals > 10 ? 10 : nDecimals);
    char acText[512];
    std::snprintf(acText, sizeof(acText), "%.*f", nDecimals, f);
    // The cut drops characters without rounding: -1e14 with 3 decimals prints 20 characters, so
    // its third decimal is lost.
    return std::string(acText).substr(0, 19);
}

TEST_F(StringsTest, NumbersBecomeTextsWithinTheirBuffer) {
    struct Case {
        const char* pszA;
        float fA;
        const char* pszN;
        int nN;
    };
    // Each row gives an argument as formula text and as the C++ value it must act like. The number
    // goes through float, so the expected digits carry single precision rounding, and 2.9 decimals
    // count as 2.
    const Case cases[] = {
        {"3.14159", 3.14159f, "2", 2},
        {"3.14159", 3.14159f, "0", 0},
        {"3.14159", 3.14159f, "2.9", 2},
        {"3.14159", 3.14159f, "-3", 0},
        {"3.14159", 3.14159f, "100000000000000", 10},
        {"-100000000000000", -1e14f, "3", 3},
        {"100000000000000", 1e14f, "100000000000000", 10},
        {"123456789012345", 123456789012345.0f, "8", 8},
    };
    for (const Case& c : cases) {
        std::string strText = std::string("X:CON2STR(") + c.pszA + "," + c.pszN + ");";
        std::string strExpected = Fixed(c.fA, c.nN);
        EXPECT_EQ(TextOf(strText), strExpected) << strText;
        EXPECT_LE(strExpected.size(), 19u);
    }
    EXPECT_EQ(TextOf("X:CON2STR(DRAWNULL,2);"), "-");
    // Huge values through a series: infinity and the float's maximum.
    EXPECT_EQ(TextOf("X:CON2STR(C*100000000000000*100000000000000*100000000000000,3);"), "inf");
    // The product is about 1.2e38, still below the largest float, so digits are printed, while the
    // factors of the line before overflow to infinity. The expectation multiplies in the same
    // order to round alike.
    EXPECT_EQ(TextOf("X:CON2STR(C*10000000000000*1000000000000*1000000000000,-5);"),
              Fixed(12.125f * 1e13f * 1e12f * 1e12f, 0));
}

TEST_F(StringsTest, VarToStrGivesOneTextPerBar) {
    // The marked bar must give "-" without disturbing the texts of its neighbours.
    m_bars[1].fClose = Invalid();
    for (int nDecimals : {1, 3, -2, 40}) {
        std::string strText = "X:VAR2STR(C," + std::to_string(nDecimals) + ");";
        std::vector<float> values = Values(strText);
        for (size_t i = 0; i < m_bars.size(); ++i) {
            std::string strExpected =
                FmlIsValid(m_bars[i].fClose) ? Fixed(m_bars[i].fClose, nDecimals) : "-";
            EXPECT_EQ(PoolText(values[i]), strExpected) << strText << " bar " << i;
        }
        // This compares the pool numbers themselves, which is stricter than comparing the
        // characters they name.
        EXPECT_TRUE(SameBits(values[0], values[2]));  // equal closes share a number
    }
}

TEST_F(StringsTest, TextsJoinCompareAndConvert) {
    EXPECT_EQ(TextOf("X:STRCAT('AB','CD');"), "ABCD");
    EXPECT_EQ(TextOf("X:STRSPACE('AB');"), "AB ");
    // A first argument of 0 or below names no text and comes back as the result itself, cut toward
    // zero: -7.5 gives -7 below. A positive number without a pool entry, such as 100000, gives
    // invalid instead.
    EXPECT_EQ(Values("X:STRCAT(0,'CD');"), Constant(4, 0.0f));
    EXPECT_EQ(Values("X:STRCAT(-3,'CD');"), Constant(4, -3.0f));
    EXPECT_EQ(TextOf("X:STRCAT('AB',0);"), "AB");  // A's number as it stands
    EXPECT_EQ(Values("X:STRSPACE(-7.5);"), Constant(4, -7.0f));
    // Numbers that name no text leave the result invalid.
    EXPECT_TRUE(AllInvalid(Values("X:STRCAT('AB',100000);")));
    EXPECT_TRUE(AllInvalid(Values("X:STRSPACE(100000);")));

    // Joined texts are cut to the pool's 250 bytes.
    std::string strLong(200, 'x');
    // The two halves make 400 characters, so the second one is cut after 50.
    std::string strJoined = TextOf("X:STRCAT('" + strLong + "','" + strLong + "');");
    EXPECT_EQ(strJoined, std::string(kFmlPoolTextBytes, 'x'));

    struct Compare {
        const char* pszText;
        float f;
    };
    // FINDSTR gives 1 for found, not a position: 'BC' starts at the second character of 'ABCD' and
    // still gives 1. STRCMP gives 1 for equal texts, the reverse of the C function, and respects
    // case. STR2CON reads the leading number and gives 0 where there is none.
    const Compare compares[] = {
        {"X:FINDSTR('ABCD','BC');", 1},
        {"X:FINDSTR('ABCD','CB');", 0},
        {"X:FINDSTR('ABCD','');", 1},
        {"X:STRCMP('AB','AB');", 1},
        {"X:STRCMP('AB','ab');", 0},
        {"X:STRCMP('AB','ABC');", 0},
        {"X:STRCMP(0,'AB');", 0},
        {"X:FINDSTR('AB',-2);", 0},
        {"X:STR2CON('2365.02');", 2365.02f},
        {"X:STR2CON('12abc');", 12},
        {"X:STR2CON('abc');", 0},
        {"X:STR2CON(0);", 0},
        {"X:STR2CON(100000);", 0},
        {"X:STR2CON('1e999');", INFINITY},
    };
    for (const Compare& c : compares)
        EXPECT_EQ(Values(c.pszText), Constant(4, c.f)) << c.pszText;
    EXPECT_TRUE(AllInvalid(Values("X:STRCMP('AB',100000);")));
    EXPECT_TRUE(AllInvalid(Values("X:FINDSTR(100000,'AB');")));
}

TEST_F(StringsTest, VarCatJoinsPerBarKeepingTheLastText) {
    // A text number that names nothing keeps the side's text of the bar
    // before (empty at the first).
    std::vector<float> joined = Values("X:VARCAT(VAR2STR(C,1),CODE);");
    // CODE is the same text at each bar while VAR2STR changes, so bar 1 reads "11.5600000".
    for (size_t i = 0; i < m_bars.size(); ++i)
        EXPECT_EQ(PoolText(joined[i]), Fixed(m_bars[i].fClose, 1) + "600000") << i;
    // CODE*0-5 is -5 at every bar, so the left side never gets a text and only the right side
    // shows.
    std::vector<float> carried = Values("X:VARCAT(CODE*0-5,VAR2STR(C,0));");
    for (size_t i = 0; i < m_bars.size(); ++i)
        EXPECT_EQ(PoolText(carried[i]), Fixed(m_bars[i].fClose, 0)) << i;
}

TEST_F(StringsTest, CrossSecurityStatisticsAreInvalid) {
    // These calls must still parse and run with result 0, which Values checks. Only their series
    // are invalid.
    for (const char* pszText : {"X:INSUM('any block','KDJ',3,0);", "X:INSORT('b','KDJ',1,0);",
                                "X:HORCALC('b',1,0,1);", "X:BLOCKSETNUM('b');"}) {
        EXPECT_TRUE(AllInvalid(Values(pszText))) << pszText;
    }
}

}  // namespace
