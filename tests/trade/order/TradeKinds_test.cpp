// The kind axes: the run tag's reading and every classifying rule over the
// trade types and tags of the kinds table.
#include "trade/order/TradeKinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

TEST(TradeKinds, RunTagReadsComponentsZeroOneTwoAndFive) {
    struct Row {
        const char* pszRunTag;
        int32_t ntag, type, host, sg;
    };
    const Row rows[] = {
        {"2,2,1", 2, 2, 1, 0},
        {"24,24,0,,,3", 24, 24, 0, 3},
        {"24,24,0,,,7", 24, 24, 0, 0},
        {"24,24,0,,,-1", 24, 24, 0, 0},
        {"24,24,0,,,5", 24, 24, 0, 5},
        {"", 0, 0, 0, 0},
        {"1", 1, 0, 0, 0},
        {" 1x,+2 ,abc", 1, 2, 0, 0},
        {"0,0,1", 0, 0, 1, 0},
        {"1,1,0,Query,Cancel", 1, 1, 0, 0},
        {"99999999999999999999,-99999999999999999999,2147483648", 2147483647, -2147483647 - 1,
         2147483647, 0},
        {"24,24,0,,,99999999999", 24, 24, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pszRunTag);
        const CWtRunTag tag = ReadWtRunTag(row.pszRunTag);
        EXPECT_EQ(tag.ntag, row.ntag);
        EXPECT_EQ(tag.tradeTypes, row.type);
        EXPECT_EQ(tag.hostType, row.host);
        EXPECT_EQ(tag.zqsgflag, row.sg);
    }
    EXPECT_EQ(ReadWtRunTag("").nComponents, 0);
    EXPECT_EQ(ReadWtRunTag("1,1").nComponents, 2);
    EXPECT_EQ(ReadWtRunTag("1,1,0").nComponents, 3);
}

TEST(TradeKinds, ClassifyingRulesOverTheTradeTypes) {
    struct Row {
        int32_t type;
        bool bRight, bSpecial, bNoSj, bBjfs;
    };
    // Tag 0, broker without rules of its own.
    const Row rows[] = {
        {0, true, false, false, true},   {1, true, false, false, true},
        {2, true, false, false, true},   {3, true, false, true, true},
        {8, false, true, true, true},    {20, true, false, false, true},
        {21, true, false, false, true},  {22, false, true, true, true},
        {23, false, true, true, true},   {24, true, true, true, true},
        {25, true, false, false, true},  {26, true, false, false, true},
        {29, false, true, true, true},   {30, false, true, true, true},
        {40, true, false, true, true},   {41, true, false, true, true},
        {43, false, true, false, true},  {60, true, false, false, false},
        {61, true, false, false, false}, {-1, true, false, false, true},
        {44, true, false, false, true},  {99, true, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(WtIsRightTradeType(row.type), row.bRight);
        EXPECT_EQ(WtIsSpecialView(row.type), row.bSpecial);
        EXPECT_EQ(WtIsNoSjFace(row.type, 0, "QIM"), row.bNoSj);
        EXPECT_EQ(WtIsNoSjFace(row.type, 0, "BRKD"), true);
        EXPECT_EQ(WtIsHasBjfsCombo(row.type), row.bBjfs);
        EXPECT_EQ(WtIsPcKcbMode(row.type, "QIM"), row.type == 60 || row.type == 61);
        EXPECT_TRUE(WtIsPcKcbMode(row.type, "BRKC"));
    }
    EXPECT_TRUE(WtIsNoSjFace(0, 27, "QIM"));
    EXPECT_TRUE(WtIsNoSjFace(1, 28, "QIM"));
}

TEST(TradeKinds, BuyTagsAreExactlyTheListedOnes) {
    const std::vector<int32_t> buys = {0,  2,  21, 24, 27, 31, 34, 37, 39,
                                       45, 47, 49, 51, 53, 55, 57, 60};
    for (int32_t tag = -2; tag <= 70; ++tag) {
        const bool bListed = std::find(buys.begin(), buys.end(), tag) != buys.end();
        EXPECT_EQ(WtIsBuyGn(tag), bListed) << tag;
    }
}

TEST(TradeKinds, CreditOperationNames) {
    EXPECT_EQ(WtCreditOperationName(22, 0, "QIM"), "现金还款");
    EXPECT_EQ(WtCreditOperationName(22, 0, "BRKB"), "直接还款");
    EXPECT_EQ(WtCreditOperationName(8, 0, "QIM"), "担保品划入");
    EXPECT_EQ(WtCreditOperationName(8, 1, "QIM"), "担保品划出");
    EXPECT_EQ(WtCreditOperationName(29, 0, "QIM"), "");
    EXPECT_EQ(WtCreditOperationName(60, 0, "QIM"), "债券买入");
}

TEST(TradeKinds, MethodNames) {
    EXPECT_EQ(WtfsName(EWtfsCode::kLimit), "限价委托");
    EXPECT_EQ(WtfsName(EWtfsCode::kAfterHours), "盘后定价委托");
    EXPECT_EQ(WtfsName(static_cast<EWtfsCode>(7)), "");
}

// Prices compare in whole units of the security's decimals: a float's
// error never makes a typed price differ from the same limit.
TEST(TradeKinds, PricesCompareInWholeUnits) {
    EXPECT_EQ(WtComparePrices(10.11, static_cast<float>(10.11), 2), 0);
    EXPECT_EQ(WtComparePrices(10.12, static_cast<float>(10.11), 2), 1);
    EXPECT_EQ(WtComparePrices(static_cast<float>(10.105), 10.11, 3), -1);
    EXPECT_EQ(WtPriceUnits(10.125, 2), 1013);
    EXPECT_EQ(WtPriceUnits(-10.125, 2), -1013);
    EXPECT_EQ(WtPriceUnits(999999.99, 2), 99999999);
    EXPECT_EQ(WtPriceUnits(1.5, -3), 2);
    EXPECT_EQ(WtPriceUnits(std::nan(""), 2), 0);
    EXPECT_EQ(WtPriceUnits(1e300, 10), 1000000000000000);
}
