/*
 * Checks which numbers a selection text picks from a list, in what order and with what return
 * value, and that the sort helpers order ascending. The filters return the count picked, or -1 on
 * failure.
 */
#include "net/transport/ValueFilter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ValueFilter, SelectionTexts) {
    struct Case {
        const char* pszSelection;
        char chPrefix;
        int nCapacity;
        std::vector<WORD> expected;  // empty with nResult -1 for a failure
        int nResult;
    };
    // Unsorted, so that the order of the output shows: listed items come out in the order of the
    // selection (1, 2, 7), while "*" and "-" keep the order of the input (7, 9).
    const std::vector<WORD> input = {7, 2, 9, 1};
    const Case cases[] = {
        {"M1-M3,M7", 'M', 8, {1, 2, 7}, 3},
        {"-,M1-M3", 'M', 8, {7, 9}, 2},
        {"+,M9", 'M', 8, {9}, 1},
        {"*", 'M', 8, {7, 2, 9, 1}, 4},
        {"*", 'M', 3, {}, -1},
        {"M1-M3,M7", 'M', 2, {}, -1},
        {"-,M2", 'M', 2, {}, -1},
        {"", 'M', 8, {}, 0},
        {"M1-M2-M3,X7,M,7", 'M', 8, {}, 0},  // malformed items select nothing
        {"M1-M9", '\0', 8, {}, 0},
        {" M2 , [M7] ", 'M', 8, {2, 7}, 2},
        {"[M1", 'M', 8, {}, -1},
    };
    for (const Case& c : cases) {
        std::vector<WORD> out(8, 0xEEEE);
        int n = FilterWordList(c.pszSelection, c.chPrefix, input.data(),
                               static_cast<int>(input.size()), out.data(), c.nCapacity);
        EXPECT_EQ(n, c.nResult) << c.pszSelection;
        // After 0 or -1 the output buffer is not compared. "M1-M3,M7" picks three values, so a
        // capacity of 2 gives -1.
        if (n > 0) {
            out.resize(static_cast<size_t>(n));
            EXPECT_EQ(out, c.expected) << c.pszSelection;
        }
    }
}

TEST(ValueFilter, DwordsAndSorting) {
    const DWORD input[] = {100000, 5, 70000};
    DWORD out[3];
    // 70000 and 80000 do not fit in 16 bits.
    EXPECT_EQ(FilterDwordList("K5-K80000", 'K', input, 3, out, 3), 2);
    EXPECT_EQ(out[0], 5u);
    EXPECT_EQ(out[1], 70000u);
    WORD words[] = {3, 1, 2};
    SortWords(words, 3);
    EXPECT_EQ(words[0], 1);
    EXPECT_EQ(words[2], 3);
    DWORD dwords[] = {9, 4};
    SortDwords(dwords, 2);
    EXPECT_EQ(dwords[0], 4u);
}

}  // namespace
