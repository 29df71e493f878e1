#include "base/clib/Alloc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(AllocHelpers, SizesAndNulls) {
    EXPECT_EQ(clibAllocBlock(0), nullptr);
    EXPECT_EQ(clibAllocBlock(-5), nullptr);
    EXPECT_EQ(clibMemDup("abc", 0), nullptr);
    EXPECT_EQ(clibMemDup("abc", -1), nullptr);
    EXPECT_EQ(clibFreeBlock(nullptr), nullptr);

    void* p = clibAllocBlock(16);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(clibFreeBlock(p), nullptr);
}

TEST(AllocHelpers, CopiesKeepBytes) {
    const char data[4] = {'a', '\0', 'b', 'c'};
    char* p = static_cast<char*>(clibMemDup(data, 4));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, data, 4), 0);
    clibFreeBlock(p);

    char* s = clibStrClone("hello");
    EXPECT_STREQ(s, "hello");
    clibFreeBlock(s);

    char* e = clibStrClone(nullptr);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e, "");
    clibFreeBlock(e);
}

}  // namespace
