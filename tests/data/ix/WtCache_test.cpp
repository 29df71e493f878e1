#include "data/ix/WtCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<int> Order(const CWtCache& cache) {
    std::vector<int> ids;
    CWtCache::Entry* pPos = cache.GetEntries();
    while (pPos != nullptr)
        ids.push_back(cache.GetNext(pPos));
    return ids;
}

std::string Get(const CWtCache& cache, WORD wFieldID, WORD wSize = 64) {
    char sz[64];
    WORD wLength = 0;
    if (!cache.GetItem(wFieldID, wSize, sz, &wLength)) return "<none>";
    return std::string(sz, wLength);
}

TEST(WtCache, ReplacesInPlaceAndKeepsInsertionOrder) {
    CWtCache cache;
    EXPECT_EQ(cache.GetEntries(), nullptr);
    EXPECT_TRUE(cache.SetItem(30, "abc", 3));
    EXPECT_TRUE(cache.SetItem(10, "x", 1));
    EXPECT_TRUE(cache.SetItem(30, "longer value", 12));
    EXPECT_TRUE(cache.SetItem(20, nullptr, 0));
    EXPECT_EQ(Order(cache), (std::vector<int>{30, 10, 20}));
    EXPECT_EQ(Get(cache, 30), "longer value");
    EXPECT_EQ(Get(cache, 20), "");
    EXPECT_EQ(Get(cache, 40), "<none>");
    EXPECT_EQ(cache.FindIndex(10), 1);
    EXPECT_EQ(cache.FindIndex(40), -1);
    // The data set's names for the same operations.
    EXPECT_TRUE(cache.SetField(50, "v", 1));
    char c = 0;
    WORD wLength = 0;
    EXPECT_TRUE(cache.GetField(50, 1, &c, &wLength));
    EXPECT_EQ(c, 'v');
    CWtCache::Entry* pPos = cache.GetFirstPosition();
    EXPECT_EQ(cache.GetNextField(pPos), 30);
}

TEST(WtCache, ShortBufferLeavesTheLengthAlone) {
    CWtCache cache;
    ASSERT_TRUE(cache.SetItem(7, "12345", 5));
    char sz[5];
    WORD wLength = 99;
    EXPECT_FALSE(cache.GetItem(7, 4, sz, &wLength));
    EXPECT_EQ(wLength, 99);
    EXPECT_TRUE(cache.GetItem(7, 5, sz, &wLength));
    EXPECT_EQ(wLength, 5);
}

TEST(WtCache, IterationStopsOutsideTheArray) {
    CWtCache cache;
    ASSERT_TRUE(cache.SetItem(1, "a", 1));
    CWtCache::Entry* pPos = nullptr;
    EXPECT_EQ(cache.GetNext(pPos), 0);
    CWtCache::Entry foreign{};
    pPos = &foreign;
    EXPECT_EQ(cache.GetNext(pPos), 0);
    EXPECT_EQ(pPos, nullptr);
}

TEST(WtCache, GrowsPastSixteenBitsOfEntries) {
    // Every field ID once: counts that would wrap in 16 bits stay right.
    CWtCache cache;
    for (int i = 0; i < kWtCacheMaxEntries; ++i) {
        WORD wID = static_cast<WORD>(i);
        ASSERT_TRUE(cache.SetItem(wID, &wID, sizeof(wID))) << i;
    }
    EXPECT_EQ(cache.GetCount(), kWtCacheMaxEntries);
    for (int i = 0; i < kWtCacheMaxEntries; i += 997) {
        WORD wValue = 0;
        WORD wLength = 0;
        ASSERT_TRUE(cache.GetItem(static_cast<WORD>(i), 2, &wValue, &wLength));
        EXPECT_EQ(wValue, i);
    }
    EXPECT_EQ(cache.FindIndex(65535), 65535);
    EXPECT_TRUE(cache.SetItem(65535, "again", 5));
    EXPECT_EQ(cache.GetCount(), kWtCacheMaxEntries);
}

TEST(WtCookies, JoinsItemsAndRefusesWhatDoesNotFit) {
    CWtCookies cookies;
    EXPECT_TRUE(cookies.Add(101, "A"));
    EXPECT_TRUE(cookies.Add(102, "B"));
    EXPECT_STREQ(cookies.GetText(), "101=A&102=B");
    EXPECT_EQ(cookies.GetLength(), 11u);
    EXPECT_TRUE(cookies.Add(65535, ""));
    EXPECT_STREQ(cookies.GetText(), "101=A&102=B&65535=");

    CWtCookies full;
    ASSERT_TRUE(full.Add(1, std::string(2040, 'x').c_str()));  // 2042 characters
    EXPECT_FALSE(full.Add(2, "abc"));                          // would need 2048 with its NUL
    EXPECT_EQ(full.GetLength(), 2042u);
    EXPECT_TRUE(full.Add(2, "ab"));  // 2047 characters
    EXPECT_EQ(full.GetLength(), 2047u);
    EXPECT_FALSE(full.Add(3, ""));
    EXPECT_EQ(std::string(full.GetText()).size(), 2047u);
}

}  // namespace
