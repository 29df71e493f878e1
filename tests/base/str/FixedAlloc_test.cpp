/*
 * Checks that the pool hands out 64 blocks of 80 bytes back to back before it takes a second
 * chunk, returns a freed block first, and allocates again after FreeAll.
 */
#include "base/str/FixedAlloc.h"

#include <gtest/gtest.h>

namespace {

TEST(FixedAlloc, HandsOutChunkInAddressOrder) {
    TClibFixedAlloc pool(80, 64);
    char* first = static_cast<char*>(pool.Alloc());
    ASSERT_NE(first, nullptr);
    for (int i = 1; i < 64; ++i) {
        char* p = static_cast<char*>(pool.Alloc());
        EXPECT_EQ(p, first + 80 * i) << i;
    }
    char* p65 = static_cast<char*>(pool.Alloc());  // a second chunk
    // The second chunk may lie on either side of the first, so only an overlap is ruled out.
    EXPECT_TRUE(p65 < first || p65 >= first + 80 * 64);
}

TEST(FixedAlloc, FreedBlockIsNextOut) {
    TClibFixedAlloc pool(144, 64);
    void* a = pool.Alloc();
    void* b = pool.Alloc();
    pool.Free(a);
    EXPECT_EQ(pool.Alloc(), a);
    pool.Free(nullptr);
    EXPECT_NE(pool.Alloc(), b);
}

TEST(FixedAlloc, FreeAllStartsOver) {
    TClibFixedAlloc pool(32, 4);
    pool.FreeAll();  // no chunks: nothing happens
    void* a = pool.Alloc();
    ASSERT_NE(a, nullptr);
    pool.FreeAll();
    void* b = pool.Alloc();
    EXPECT_NE(b, nullptr);
}

}  // namespace
