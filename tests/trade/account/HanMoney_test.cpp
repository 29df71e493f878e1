// The amount in Chinese capital numerals: one table written from the rules
// (groups of four digits, one 零 per run of zeros even across groups, the
// units of each currency, quantity mode), and the limits outside which the
// result is empty.
#include "trade/account/HanMoney.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct HanCase {
    double fAmount;
    const char* pszFormat;
    bool bMoney;
    int nBz;
    const char* pszExpected;
};

TEST(HanMoney, WritesTheCapitalNumerals) {
    const HanCase cases[] = {
        // The worked examples.
        {1005, "%.2f", true, 0, "(壹仟零伍元)"},
        {1010, "%.2f", true, 0, "(壹仟零壹拾元)"},
        {10, "%.2f", true, 0, "(壹拾元)"},
        {100000.5, "%.2f", true, 0, "(壹拾万元伍角)"},
        {12345.67, "%.2f", true, 0, "(壹万贰仟叁佰肆拾伍元陆角柒分)"},
        {10001000, "%.2f", true, 0, "(壹仟万零壹仟元)"},
        {20010000, "%.2f", true, 0, "(贰仟零壹万元)"},
        {0.05, "%.2f", true, 0, "(零伍分)"},
        {0, "%.2f", true, 0, ""},
        {1.25, "%.2f", true, 1, "(壹美元贰角伍美分)"},
        {3.4, "%.2f", true, 2, "(叁港元肆毫)"},
        {12.5, "%.2f", false, 0, "(壹拾贰又零点伍零份)"},
        {0, "%.2f", false, 0, "(份)"},
        // Edge cases: below 1, zeros inside, ten, a chunk of zeros.
        {0.5, "%.2f", true, 0, "(伍角)"},
        {100.01, "%.2f", true, 0, "(壹佰元零壹分)"},
        {100000000, "%.2f", true, 0, "(壹亿元)"},
        {1000.00, "%.2f", true, 0, "(壹仟元)"},
        // Zero runs across group boundaries.
        {100000001, "%.2f", true, 0, "(壹亿零壹元)"},
        {100010000, "%.2f", true, 0, "(壹亿零壹万元)"},
        {1000000000000, "%.2f", true, 0, "(壹兆元)"},
        {1002003004005, "%.2f", true, 0, "(壹兆零贰拾亿零叁佰万零肆仟零伍元)"},
        // 16 integer digits: the group of 兆 is the last with a unit.
        {1234567890123456.0, "%.2f", true, 0,
         "(壹仟贰佰叁拾肆兆伍仟陆佰柒拾捌亿玖仟零壹拾贰万叁仟肆佰伍拾陆元)"},
        // Three and four decimals: the third digit with 厘, the fourth ignored.
        {1.005, "%.3f", true, 1, "(壹美元零伍厘)"},
        {2.0304, "%.4f", true, 0, "(贰元零叁分)"},
        {2.0034, "%.4f", true, 0, "(贰元零叁厘)"},
        {0.001, "%.3f", true, 2, "(零壹厘)"},
        {7.1, "%.3f", true, 2, "(柒港元壹毫)"},
        // An unknown currency writes numerals without units.
        {12.34, "%.2f", true, 7, "(壹拾贰叁肆)"},
        // Quantity mode with every decimal read out.
        {3.05, "%.3f", false, 0, "(叁又零点零伍零份)"},
        {20, "%.2f", false, 1, "(贰拾份)"},
    };
    for (const HanCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.fAmount) + " " + c.pszFormat);
        EXPECT_EQ(GetHanMoney(c.fAmount, c.pszFormat, c.bMoney, c.nBz), c.pszExpected);
    }
}

TEST(HanMoney, LeadingGroupsAboveSixteenDigitsGetNoUnit) {
    // 17 integer digits: the leading chunk (group five) gets no group unit.
    EXPECT_EQ(GetHanMoney(12345678901234567.0, "%.1f", true, 0).rfind("(壹", 0), 0u);
    const std::string s16 = GetHanMoney(1000000000000000.0, "%.2f", true, 0);
    EXPECT_EQ(s16, "(壹仟兆元)");
    const std::string s17 = GetHanMoney(10000000000000000.0, "%.2f", true, 0);
    EXPECT_EQ(s17, "(壹元)");
}

TEST(HanMoney, OutsideTheLimitsIsEmpty) {
    const double fNan = std::numeric_limits<double>::quiet_NaN();
    const double fInf = std::numeric_limits<double>::infinity();
    const struct {
        double fAmount;
        const char* pszFormat;
    } cases[] = {
        {-1, "%.2f"},      // negative
        {fNan, "%.2f"},    // not a number
        {fInf, "%.2f"},    // infinite
        {1e30, "%.2f"},    // printed text over 29 characters
        {12, "%.0f"},      // no point
        {12, "%.5f"},      // more than four decimals
        {12, "%d"},        // not a fixed-point format
        {12, "%s%s%s%s"},  // never reaches the printer as a format
        {12, "%.2f%n"},   {12, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszFormat);
        EXPECT_EQ(GetHanMoney(c.fAmount, c.pszFormat, true, 0), "");
        EXPECT_EQ(GetHanMoney(c.fAmount, c.pszFormat, false, 0), "");
    }
}

TEST(HanMoney, UnitsByCurrencyAndPosition) {
    const char* const kUnits[3][4] = {
        {"元", "角", "分", "厘"},
        {"美元", "角", "美分", "厘"},
        {"港元", "毫", "仙", "厘"},
    };
    for (int bz = -1; bz <= 3; ++bz) {
        for (int i = -1; i <= 4; ++i) {
            const bool bIn = bz >= 0 && bz <= 2 && i >= 0 && i <= 3;
            EXPECT_EQ(GetBzMs(bz, i), bIn ? kUnits[bz][i] : "") << bz << "," << i;
        }
    }
}

}  // namespace
