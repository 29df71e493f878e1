#include "base/clib/Numeric.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TEST(Rounding, Table) {
    struct Case {
        const char* pszName;
        double (*pfn)(int, double);
        int d;
        double x;
        double expected;
    };
    const Case cases[] = {
        {"round 1.005 to 2 places lies below the half", clibRoundDecimals, 2, 1.005, 1.0},
        {"round -1.7 truncates toward zero after +0.5", clibRoundDecimals, 0, -1.7, -1.0},
        {"round 2.345 to 1 place", clibRoundDecimals, 1, 2.345, 2.3},
        {"floor", clibFloorDecimals, 2, 1.239, 1.23},
        {"floor negative", clibFloorDecimals, 1, -1.21, -1.3},
        {"ceil", clibCeilDecimals, 2, 1.231, 1.24},
        {"round saturates instead of overflowing", clibRoundDecimals, 0, 1e300, 2147483647.0},
        {"round of NaN gives zero", clibRoundDecimals, 2, std::nan(""), 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.pfn(c.d, c.x), c.expected) << c.pszName;
    }
}

TEST(Rounding, OffsetByRatio) {
    EXPECT_DOUBLE_EQ(clibOffsetByRatio(2, 10.05, 0.1), 11.06);
    EXPECT_DOUBLE_EQ(clibOffsetByRatio(2, 10.05, -0.1), 9.05);
}

TEST(SortByKey, UnsignedAndSignedKeys) {
    int32_t values[] = {10, 20, 30};
    const uint32_t keys32[] = {0xFFFFFFFFu, 1u, 5u};
    clibSortIntsByKey32(values, keys32, 3, TRUE);
    EXPECT_EQ(values[0], 20);  // key 1 first: the comparison is unsigned
    EXPECT_EQ(values[1], 30);
    EXPECT_EQ(values[2], 10);
    EXPECT_EQ(keys32[0], 0xFFFFFFFFu);  // keys untouched

    int32_t v64[] = {1, 2, 3};
    const int64_t keys64[] = {-5, 7, 0};
    clibSortIntsByKey64(v64, keys64, 3, FALSE);
    EXPECT_EQ(v64[0], 2);
    EXPECT_EQ(v64[1], 3);
    EXPECT_EQ(v64[2], 1);
}

TEST(SortByKey, EqualKeysKeepAllValues) {
    int a = 1, b = 2, c = 3;
    void* ptrs[] = {&a, &b, &c};
    const uint32_t keys[] = {4, 4, 4};
    clibSortPtrsByKey32(ptrs, keys, 3, TRUE);
    std::vector<void*> got(ptrs, ptrs + 3);
    std::sort(got.begin(), got.end());
    std::vector<void*> want = {&a, &b, &c};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);

    clibSortPtrsByKey64(ptrs, nullptr, 0, TRUE);  // count 0 does nothing
}

}  // namespace
