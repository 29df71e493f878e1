/*
 * Checks two helpers: Format must return its text whole at any length, and BreedKey must turn a
 * market number, together with the breed for market 1, into a BREED_ key.
 */
#include "ui/intraday/ZstShared.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(ZstShared, FormatKeepsEveryDigitOfLargeValues) {
    EXPECT_EQ(zst::Format("%.1f", 12345.67), "12345.7");
    EXPECT_EQ(zst::Format("%.2f亿", 1.5), "1.50亿");
    // A value with more digits than a short buffer holds comes back whole.
    const std::string big = zst::Format("%.0f", 1e80);
    EXPECT_EQ(big.size(), 81U);
    EXPECT_EQ(big.substr(0, 2), "10");
    // 301 digits before the point, the point itself and two digits after it make 304.
    EXPECT_EQ(zst::Format("%.2f", 1e300).size(), 304U);
}

TEST(ZstShared, BreedKeyByMarketThenBreed) {
    struct Case {
        uint32_t nBigMarket;
        std::optional<std::string> hsjBreed;
        const char* pszKey;
    };
    // The rows for market 1 include an empty breed and HKZS, which looks like an index breed but
    // shares the key of AGG.
    const Case cases[] = {
        {2, std::nullopt, "BREED_HK"},
        {3, std::nullopt, "BREED_QH"},
        {4, std::nullopt, "BREED_FE"},
        {5, std::nullopt, "BREED_IDX"},
        {12, std::nullopt, "BREED_QQ"},
        {1, "JYSZS", "BREED_ZS"},
        {1, "BKZS", "BREED_ZS"},
        {1, "HYBKZS", "BREED_ZS"},
        {1, "HKZS", "BREED_SZSH"},
        {1, "AGG", "BREED_SZSH"},
        {1, "", "BREED_SZSH"},
        {8, std::nullopt, "BREED_DAYLINE"},
        {11, std::nullopt, "BREED_DAYLINE"},
        {7, std::nullopt, "BREED_OT"},
        {13, std::nullopt, "BREED_OT"},
    };
    for (const Case& c : cases) {
        // The breed goes in as a callable, so it is worked out only if the market needs it.
        const std::string key = zst::BreedKey(c.nBigMarket, [&] { return c.hsjBreed; });
        EXPECT_EQ(key, c.pszKey) << "market " << c.nBigMarket;
    }
    // A market with a key of its own never asks for the breed.
    int nAsked = 0;
    zst::BreedKey(2, [&] {
        ++nAsked;
        return std::optional<std::string>("JYSZS");
    });
    EXPECT_EQ(nAsked, 0);
}

}  // namespace
