/*
 * Checks the keyword tables of the formula language through their lookup functions. A lookup turns
 * a name into a position, or -1, and most checks then use that position to index a table, so the
 * order of entries matters as much as their contents. The spelling, string function and delimiter
 * arrays are read by fixed index instead.
 */
#include "formula/KeywordTables.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(KeywordTables, PeriodNamesCompareExactly) {
    struct {
        const char* pszName;
        int nCode;
    } cases[] = {{"MIN1", 7}, {"MIN5", 0}, {"MIN15", 1}, {"MIN30", 2},   {"MIN60", 3},
                 {"DAY", 4},  {"WEEK", 5}, {"MONTH", 6}, {"SEASON", 10}, {"YEAR", 11}};
    for (const auto& c : cases) {
        int n = FmlFindPeriodName(c.pszName);
        // A miss gives -1, which must not reach the index below. The position is not the code:
        // WEEK sits at 6 and has code 5.
        ASSERT_GE(n, 0) << c.pszName;
        EXPECT_EQ(g_aFmlPeriod[n].nCode, c.nCode) << c.pszName;
    }
    EXPECT_EQ(FmlFindPeriodName("week"), -1);
    EXPECT_EQ(FmlFindPeriodName("WEEKX", 4), 6);                  // read for its length only
    EXPECT_STREQ(g_aFmlPeriod[5].acDisplay, "\xc8\xd5\xcf\xdf");  // 日线
}

TEST(KeywordTables, ColoursStylesAndExpertOutputs) {
    int nRed = FmlFindColorName("colorred");
    ASSERT_GE(nRed, 0);
    EXPECT_EQ(g_aFmlColor[nRed].nIndex, 0);
    // One position serves all the colour arrays. Red is the low byte here and blue the high one.
    EXPECT_EQ(g_anFmlColorRgb[nRed], 0x0000FFu);
    int nBlack = FmlFindColorName("COLORBLACK");
    EXPECT_EQ(g_aFmlColor[nBlack].nIndex, 4);  // black and red swap their index codes
    EXPECT_EQ(g_aFmlColor[FmlFindColorName("COLORBLUE")].nIndex, 1);
    EXPECT_EQ(g_anFmlColorRgb[FmlFindColorName("COLORBLUE")], 0xFF0000u);
    EXPECT_STREQ(g_aacFmlColorDisplay[FmlFindColorName("COLORLIMAGENTA")],
                 "\xb5\xad\xd1\xf3\xba\xec\xc9\xab");  // 淡洋红色
    EXPECT_EQ(FmlFindColorName("COLOR"), -1);

    EXPECT_EQ(g_aFmlStyle[FmlFindStyleName("NODRAW")].nCode, 255);
    EXPECT_EQ(g_aFmlStyle[FmlFindStyleName("colorstick")].nCode, 2);
    EXPECT_EQ(g_aFmlExpert[FmlFindExpertName("exitshort")].nCode, 3);
    EXPECT_EQ(g_aFmlPrefix[FmlFindPrefixName("System")].nCode, 8);
    EXPECT_EQ(FmlFindClassicName("boll"), 18);
    EXPECT_EQ(FmlFindClassicName("MACD"), -1);
}

TEST(KeywordTables, SpellingsStringFunctionsAndUnaryPositions) {
    EXPECT_STREQ(g_apszFmlSpelling[kFmlSpellQuote], "\"");
    EXPECT_STREQ(g_apszFmlSpelling[kFmlSpellAnd], "AND");
    EXPECT_STREQ(g_apszFmlSpelling[14], "#");
    EXPECT_STREQ(g_apszFmlStringFunc[14], "CALCSTOCKINDEX");
    EXPECT_STREQ(g_apszFmlStringFunc[kFmlStringFuncCount], "");
    // The id is that of what stands before the sign: after 40, which is "(", a minus negates.
    for (int nId : {58, 108, 44, 43, 45, 42, 47, 40, 91, 62, 60, 100, 120, 61, 110, 38, 124}) {
        EXPECT_TRUE(FmlIsUnaryPosition(nId)) << nId;
    }
    EXPECT_FALSE(FmlIsUnaryPosition(41));  // after ")" a minus subtracts
    // This count takes in the closing zero, while kFmlStringFuncCount leaves its closing entry
    // out.
    EXPECT_EQ(g_acFmlHelpDelimiter[kFmlHelpDelimiterCount - 1], '\0');
}

}  // namespace
