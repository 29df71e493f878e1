#include "platform/Random.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

TEST(FillRandom, FillsWholeBuffersWithFreshBytes) {
    std::array<unsigned char, 4096> a{}, b{};
    ASSERT_TRUE(platform::FillRandom(a.data(), a.size()));
    ASSERT_TRUE(platform::FillRandom(b.data(), b.size()));
    EXPECT_NE(a, b);
    // Every byte position is written: the last 64 bytes are not all zero.
    bool bNonZero = false;
    for (size_t i = a.size() - 64; i < a.size(); ++i)
        bNonZero |= a[i] != 0;
    EXPECT_TRUE(bNonZero);
}

TEST(FillRandom, EmptyRequestSucceeds) {
    unsigned char c = 0x5A;
    EXPECT_TRUE(platform::FillRandom(&c, 0));
    EXPECT_EQ(c, 0x5A);
}

TEST(FillRandom, LargeRequestsAreCompleted) {
    // getrandom may return short counts above 32 MB; the loop completes them.
    std::vector<unsigned char> big(40u << 20);
    ASSERT_TRUE(platform::FillRandom(big.data(), big.size()));
    bool bNonZero = false;
    for (size_t i = big.size() - 64; i < big.size(); ++i)
        bNonZero |= big[i] != 0;
    EXPECT_TRUE(bNonZero);
}

}  // namespace
