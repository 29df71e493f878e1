/*
 * Calls the helpers for security codes, periods, limit prices and volume units directly, with no
 * formula run or host, and compares the results with fixed values. Market and code have to be read
 * together: 000001 is an index in market 1 but not in market 0. That is why a failing table row
 * prints both.
 */
#include "formula/SharedRoutines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const float kInf = std::numeric_limits<float>::infinity();

TEST(SharedRoutines, IndexTest) {
    struct {
        const char* pszCode;
        int nMarket;
        bool bIndex;
    } cases[] = {
        {"000001", 1, true}, {"999999", 1, true},   {"600000", 1, false},
        {"880001", 1, true}, {"399001", 0, true},   {"000001", 0, false},
        {"399005", 2, true}, {"399001", 47, false}, {"399001", -1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FmlIsIndexCode(c.pszCode, c.nMarket), c.bIndex) << c.pszCode << "@" << c.nMarket;
    }
}

// The result depends on the market first and then on up to three leading digits: in market 1,
// 900001 is class 18 but 901001 is 19. A code as short as "1" must be accepted too, and gets 10 in
// market 0.
TEST(SharedRoutines, SecurityClass) {
    struct {
        int nMarket;
        const char* pszCode;
        int nClass;
    } cases[] = {
        {0, "000001", 0},  {0, "031001", 1},  {0, "080001", 1},  {0, "100001", 2},
        {0, "140001", 10}, {0, "150001", 6},  {0, "190001", 10}, {0, "200001", 7},
        {0, "300001", 9},  {0, "399001", 10}, {0, "400001", 21}, {0, "900001", 10},
        {0, "1", 10},      {1, "000001", 19}, {1, "010001", 13}, {1, "120001", 14},
        {1, "110001", 15}, {1, "200001", 16}, {1, "580001", 12}, {1, "510001", 17},
        {1, "600000", 11}, {1, "750001", 13}, {1, "700001", 19}, {1, "900001", 18},
        {1, "901001", 19}, {1, "800001", 19}, {2, "000001", 10}, {2, "600000", 10},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FmlSecurityClass(c.nMarket, c.pszCode), c.nClass)
            << c.pszCode << "@" << c.nMarket;
    }
}

TEST(SharedRoutines, PeriodNumber) {
    // Code 7 becomes 0 and codes 0 to 6 move up by one to make room; 8 to 11 keep their number, as
    // do the larger values checked below.
    int anExpected[12] = {1, 2, 3, 4, 5, 6, 7, 0, 8, 9, 10, 11};
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(FmlPeriodNumber(c), anExpected[c]);
    EXPECT_EQ(FmlPeriodNumber(12), 12);
    EXPECT_EQ(FmlPeriodNumber(24), 24);
}

TEST(SharedRoutines, LimitPrices) {
    EXPECT_FLOAT_EQ(FmlLimitPrice(false, true, 10.00f, 0.1f), 11.00f);
    EXPECT_FLOAT_EQ(FmlLimitPrice(false, false, 10.00f, 0.1f), 9.00f);
    EXPECT_FLOAT_EQ(FmlLimitPrice(false, true, 9.99f, 0.1f), 10.99f);
    EXPECT_FLOAT_EQ(FmlLimitPrice(false, false, 9.99f, 0.1f), 8.99f);
    EXPECT_FLOAT_EQ(FmlLimitPrice(false, false, 10.05f, 0.1f), 9.05f);
    EXPECT_FLOAT_EQ(FmlLimitPrice(true, true, 1.234f, 0.1f), 1.357f);
    // Prices and rates from formulas need not be sane: they pass through the
    // rounding without an integer conversion.
    EXPECT_TRUE(std::isnan(FmlLimitPrice(false, true, std::nanf(""), 0.1f)));
    EXPECT_TRUE(std::isnan(FmlLimitPrice(false, false, 10.0f, std::nanf(""))));
    EXPECT_EQ(FmlLimitPrice(false, true, kInf, 0.1f), kInf);
    EXPECT_EQ(FmlLimitPrice(true, false, -kInf, 0.1f), -kInf);
    // In C++, converting a float this large to an integer is undefined, so rounding has to work
    // without it.
    EXPECT_FLOAT_EQ(FmlLimitPrice(false, true, 1e30f, 0.1f), 1.1e30f);
    EXPECT_FLOAT_EQ(FmlLimitPrice(false, false, 1e30f, 0.1f), 0.9e30f);
}

// The unit is a divisor for raw volumes. 00700 gets 0.01 in market 31 but 0.0001 in market 27.
TEST(SharedRoutines, VolumeUnit) {
    struct {
        int16_t nMarket;
        const char* pszCode;
        float fUnit;
    } cases[] = {
        {1, "000001", 1},   {1, "600000", 100},   {1, "110000", 10},      {0, "399001", 1},
        {0, "000001", 100}, {0, "031001", 1},     {0, "120001", 10},      {1, "010001", 10},
        {1, "580001", 1},   {1, "510001", 100},   {1, "750001", 10},      {1, "700001", 100},
        {2, "600000", 100}, {31, "00700", 0.01f}, {27, "00700", 0.0001f}, {44, "X", 100},
        {5, "X", 1},
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(FmlVolumeUnit(c.nMarket, c.pszCode), c.fUnit)
            << c.pszCode << "@" << c.nMarket;
    }
}

}  // namespace
