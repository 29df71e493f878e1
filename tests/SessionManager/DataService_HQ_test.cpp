/*
 * Pins down how a security's market and code become a type number, how code, name and market give
 * a price limit, and how CHQDataService hands results out by option name. The limit tests go from
 * ordinary closes, checked against the integer arithmetic of Expected, to three decimals and then
 * to the edges of the 32-bit range. The service tests run without a session: both constructor
 * arguments are null, the close arrives as text, and the return code tells whether an option was
 * served.
 */
#include "SessionManager/DataService_HQ.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using namespace qim::mobile;

namespace {

// The same leading characters give different types in the two markets: 110001 is 15 in market 1
// and 3 in market 0. Two characters can be too few, since in market 1 001000 is 13 but 000001 is
// 19. Codes without a match fall to 19 in market 1, the empty one included, and to 10 in market 0.
TEST(CalcStockType, TypesOfBothMarketsByLeadingCharacters) {
    struct Case {
        int nSetcode;
        const char* pszCode;
        int nType;
    } cases[] = {
        {1, "000001", 19}, {1, "001000", 13}, {1, "120001", 14}, {1, "130001", 14},
        {1, "110001", 15}, {1, "200001", 16}, {1, "580001", 12}, {1, "510050", 17},
        {1, "600000", 11}, {1, "688981", 11}, {1, "750001", 13}, {1, "770001", 13},
        {1, "700001", 19}, {1, "900901", 18}, {1, "910001", 19}, {1, "300001", 19},
        {1, "X", 19},      {1, "", 19},       {0, "030001", 1},  {0, "080001", 1},
        {0, "002001", 8},  {0, "003001", 8},  {0, "004001", 8},  {0, "000001", 0},
        {0, "010001", 10}, {0, "100001", 2},  {0, "110001", 3},  {0, "120001", 4},
        {0, "130001", 5},  {0, "140001", 10}, {0, "150001", 6},  {0, "180001", 6},
        {0, "190001", 10}, {0, "200001", 7},  {0, "300750", 9},  {0, "390001", 10},
        {0, "400001", 21}, {0, "830001", 21}, {0, "600001", 10}, {2, "600000", 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalcStockType(c.nSetcode, c.pszCode), c.nType) << c.nSetcode << "," << c.pszCode;
}

// The limit in hundredths computed apart: close in hundredths times the
// percentage, rounded half up, as a price.
float Expected(int nCloseCents, int nPercent, bool bUp) {
    // Cents times a percentage are hundredths of a cent, so adding 50 before the division rounds
    // half up. For 1234 and 10 % up: 1234 * 110 = 135740, plus 50, divided by 100 is 1357, or
    // 13.57.
    long nScaled = static_cast<long>(nCloseCents) * (bUp ? 100 + nPercent : 100 - nPercent);
    long nCents = (nScaled + 50) / 100;
    return static_cast<float>(nCents) / 100.0f;
}

// The rows fix which rule wins. A leading N lifts the limit even on the 20 % boards, while a
// leading S or *ST means 5 % on ordinary shares but leaves 300 and 68x codes at 20 %. The name
// also goes before the type: 120001 has no limit as BOND, yet 5 % as ST BOND.
TEST(CalcPriceLimit, LimitsByNameBoardAndTypeAgainstIndependentRounding) {
    struct Case {
        const char* pszCode;
        const char* pszName;
        int nSetcode;
        int nCloseCents;
        int nPercent;  // 0: no limit
    } cases[] = {
        {"600000", "PUFA", 1, 1000, 10},     {"600000", "*ST PUFA", 1, 1000, 5},
        {"600000", "SPUFA", 1, 1000, 5},     {"600000", "NPUFA", 1, 1000, 0},
        {"000001", "PINGAN", 0, 1234, 10},   {"150001", "FUND", 0, 999, 10},
        {"390001", "IDX", 0, 1000, 10},      {"510050", "ETF", 1, 287, 10},
        {"120001", "BOND", 0, 10000, 0},     {"580001", "WARRANT", 1, 500, 0},
        {"400001", "THIRD", 0, 1000, 5},     {"120001", "ST BOND", 0, 1000, 5},
        {"300750", "CATL", 0, 1000, 20},     {"300750", "ST CATL", 0, 1000, 20},
        {"688981", "SMIC", 1, 1000, 20},     {"689009", "ST NINE", 1, 1000, 20},
        {"688981", "N SMIC", 1, 1000, 0},    {"300750", "CATL", 0, 18888, 20},
        {"600519", "MOUTAI", 1, 172340, 10}, {"000002", "VANKE", 0, 1, 10},
    };
    for (const Case& c : cases) {
        const float fClose = static_cast<float>(c.nCloseCents) / 100.0f;
        const float fUp =
            CalcPriceLimit(c.pszCode, c.pszName, static_cast<int16_t>(c.nSetcode), true, 2, fClose);
        const float fDown = CalcPriceLimit(c.pszCode, c.pszName, static_cast<int16_t>(c.nSetcode),
                                           false, 2, fClose);
        if (c.nPercent == 0) {
            EXPECT_EQ(fUp, 0.0f) << c.pszCode << " " << c.pszName;
            EXPECT_EQ(fDown, 0.0f) << c.pszCode << " " << c.pszName;
            // Expected with 0 percent would return the close itself, not the 0 that stands for no
            // limit.
            continue;
        }
        EXPECT_FLOAT_EQ(fUp, Expected(c.nCloseCents, c.nPercent, true))
            << c.pszCode << " " << c.pszName;
        EXPECT_FLOAT_EQ(fDown, Expected(c.nCloseCents, c.nPercent, false))
            << c.pszCode << " " << c.pszName;
    }
}

TEST(CalcPriceLimit, ThreeDecimalsScaleByThousandths) {
    // 2.873 * 1.1 is 3.1603 and 2.873 * 0.9 is 2.5857; two decimals would turn the second into
    // 2.59.
    EXPECT_FLOAT_EQ(CalcPriceLimit("510050", "ETF", 1, true, 3, 2.873f), 3.160f);
    EXPECT_FLOAT_EQ(CalcPriceLimit("510050", "ETF", 1, false, 3, 2.873f), 2.586f);
}

// A close whose scaled limit leaves the 32-bit range, or no number at all,
// has no limit (the order form and the quote hub pass the peer's close on).
// The edges: the last floats inside the range of each conversion, and the
// next ones outside it.
TEST(CalcPriceLimit, ClosesOutsideTheRangeHaveNoLimit) {
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    const float kMax = std::numeric_limits<float>::max();
    struct Case {
        float fClose;
        bool bUp;
        int nDecimals;
        // Compared exactly. Floats of this size are 2 apart, so 19522576 and 19522578 are
        // neighbours, and the tolerance of EXPECT_FLOAT_EQ would also accept the limits next to
        // the right one.
        float fLimit;
    } cases[] = {
        {kNaN, true, 2, 0.0f},
        {kNaN, false, 2, 0.0f},
        {kInf, true, 2, 0.0f},
        {kInf, false, 2, 0.0f},
        {-kInf, true, 2, 0.0f},
        {-kInf, false, 2, 0.0f},
        {kMax, true, 2, 0.0f},
        {-kMax, false, 2, 0.0f},
        // Limit-up: the close plus its step, in hundredths, is the bound.
        {19522576.0f, true, 2, 21474834.0f},
        {19522578.0f, true, 2, 0.0f},
        {-19522578.0f, true, 2, -21474836.0f},
        {-19522580.0f, true, 2, 0.0f},
        // Limit-down: 90 % of the close in hundredths.
        {23860928.0f, false, 2, 21474836.0f},
        {23860930.0f, false, 2, 0.0f},
        {-23860928.0f, false, 2, -21474836.0f},
        {-23860930.0f, false, 2, 0.0f},
        // Thousandths reach the bound ten times sooner.
        {3000000.0f, true, 3, 0.0f},
        {3000000.0f, false, 3, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CalcPriceLimit("600000", "PUFA", 1, c.bUp, c.nDecimals, c.fClose), c.fLimit)
            << c.fClose << (c.bUp ? " up" : " down") << " in " << c.nDecimals << " decimals";
    }
}

TEST(HQDataService, CalcDZTAndTargetOptions) {
    CHQDataService service(nullptr, nullptr);
    // Neither a price nor the 0 for no limit, so a call that leaves an output unwritten shows up.
    float fUp = -1, fDown = -1;
    EXPECT_EQ(service.GetOpt("CalcDZT", "688981", "SMIC", "10.00", 1, &fUp, &fDown, 2), 0);
    EXPECT_FLOAT_EQ(fUp, 12.0f);
    EXPECT_FLOAT_EQ(fDown, 8.0f);
    EXPECT_EQ(service.GetOpt("CalcDZT", "600000", "PUFA", "10.00", 1, &fUp, &fDown, 2), 0);
    EXPECT_FLOAT_EQ(fUp, 11.0f);
    EXPECT_FLOAT_EQ(fDown, 9.0f);
    // A close without a limit is still a served option: the result stays 0 and both outputs are
    // overwritten with 0, where the call before left 11 and 9.
    for (const char* pszClose : {"3e9", "-3e9", "nan", "inf"}) {
        EXPECT_EQ(service.GetOpt("CalcDZT", "600000", "PUFA", pszClose, 1, &fUp, &fDown, 2), 0);
        EXPECT_EQ(fUp, 0.0f) << pszClose;
        EXPECT_EQ(fDown, 0.0f) << pszClose;
    }
    EXPECT_EQ(service.SetOpt("Target", 4), 0);
    int nTarget = 0;
    EXPECT_EQ(service.GetOpt("Target", &nTarget), 0);
    EXPECT_EQ(nTarget, 4);
    EXPECT_EQ(service.GetOpt("Nothing"), 1);
}

TEST(HQDataService, RedirectDataRefusesWhatCannotBeTranslated) {
    CHQDataService service(nullptr, nullptr);
    struct Case {
        // With 0 the function number comes from "req" in the JSON, 4611 in the first row; the
        // second row passes 4632 here and needs no "req".
        int nFunc;
        const char* pszJson;
        int nResult;
    } cases[] = {
        {0, "{\"req\":4611,\"setcode\":1,\"code\":\"600000\"}", 0},
        {4632, "{\"setcode\":0,\"code\":\"000001\"}", 0},
        {0, "{\"setcode\":1}", -1},  // no "req": function 0
        {4650, "{}", -1},
        {0, "null", -1},
        {0, "{not json", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(service.SetOpt("RedirectData", c.nFunc, c.pszJson), c.nResult) << c.pszJson;
}

}  // namespace
