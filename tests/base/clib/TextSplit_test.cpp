/*
 * Checks the splitters, the token walker, the field and key lookups, the enum reader and the
 * Base64 decoder with literal inputs and their expected results. The splitters work on writable
 * arrays and hand back pointers that are then read as separate terminated strings, while the
 * lookups take constant text and a sized buffer for the result. Items turns the pointer arrays
 * into string vectors, so a whole split is compared at once. The count is checked before the
 * pointers are read, because a result of -1 promises no items.
 */
#include "base/clib/TextSplit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/VerifyCapture.h"

namespace {

// Each of the first n pointers must be a terminated string, since a std::string is built from it.
// A negative n gives an empty vector instead of a reversed range.
std::vector<std::string> Items(char** pp, int n) {
    return std::vector<std::string>(pp, pp + (n < 0 ? 0 : n));
}
using V = std::vector<std::string>;

TEST(SplitStr, ItemsBracketsAndLimits) {
    struct Case {
        const char* pszIn;
        BOOL bBrackets;
        int nMax;
        int nResult;
        V items;
    };
    // With brackets on, the comma inside "[b,c]" does not separate and the pair is stripped, so
    // the first text gives three items; with brackets off it gives four and the brackets stay as
    // characters. A separator at the end opens one more item: "a," counts 2. Too many items and an
    // unclosed "[" both give -1.
    const Case cases[] = {
        {"a, [b,c] ,d", TRUE, 8, 3, {"a", "b,c", "d"}},
        {"a, [b,c] ,d", FALSE, 8, 4, {"a", "[b", "c]", "d"}},
        {"[a,[b,c]],d", TRUE, 8, 2, {"a,[b,c]", "d"}},  // only the outer pair goes
        {"", FALSE, 8, 1, {""}},
        {"a,", FALSE, 8, 2, {"a", ""}},
        {" \ta \t, b ", FALSE, 8, 2, {"a", "b"}},
        {"a,b,c", FALSE, 2, -1, {}},
        {"a,[b,c", TRUE, 8, -1, {}},
        {"", FALSE, 0, -1, {}},
    };
    for (const auto& c : cases) {
        char buf[64];
        // The splitter takes a char*, so each row is copied out of its literal, which must not be
        // written to.
        std::strcpy(buf, c.pszIn);
        // Eight slots match the largest nMax in the table; a row with a higher limit needs a
        // larger array.
        char* items[8];
        int n = clibSplitStr(buf, ',', c.bBrackets, items, c.nMax);
        EXPECT_EQ(n, c.nResult) << c.pszIn;
        if (n >= 0) {
            EXPECT_EQ(Items(items, n), c.items) << c.pszIn;
        }
    }
}

TEST(SplitStr, SeparatorTextAndExactSplit) {
    char buf[64] = "a::b:: c ::";
    char* items[8];
    ASSERT_EQ(clibSplitStrEx(buf, "::", FALSE, items, 8), 4);
    EXPECT_EQ(Items(items, 4), (V{"a", "b", "c", ""}));
    char empty[8] = "a,b";
    EXPECT_EQ(clibSplitStrEx(empty, "", FALSE, items, 8), 0);

    char exact[64] = "a,b,c";
    // The text is cut only until the requested count is reached, so the last item keeps its
    // separators: "b,c".
    ASSERT_EQ(clibSplitExact(exact, ",", 2, items), 2);
    EXPECT_EQ(Items(items, 2), (V{"a", "b,c"}));
    char rest[64] = " a , b ";
    ASSERT_EQ(clibSplitExact(rest, ",", 2, items), 2);
    EXPECT_EQ(Items(items, 2), (V{"a", " b "}));  // the last item is not trimmed
    char few[64] = "a,b";
    EXPECT_EQ(clibSplitExact(few, ",", 3, items), -1);
    EXPECT_STREQ(few, "a,b");  // left whole
    EXPECT_EQ(clibSplitExact(few, ",", 0, items), -1);
}

TEST(SplitStr, KeyValues) {
    char buf[64] = "a=1; b = 2 ;flag; c=x=y";
    char* keys[8];
    char* values[8];
    // The first "=" ends the key, so "c=x=y" gives "c" and "x=y". An item without "=" still takes
    // a slot in both arrays, which keeps keys[i] and values[i] paired.
    ASSERT_EQ(clibSplitKeyValues(buf, 8, keys, values, ";", "="), 4);
    EXPECT_EQ(Items(keys, 4), (V{"a", "b", "flag", "c"}));
    EXPECT_EQ(Items(values, 4), (V{"1", "2", "", "x=y"}));
    char many[64] = "a=1;b=2;c=3";
    EXPECT_EQ(clibSplitKeyValues(many, 2, keys, values, ";", "="), -1);
}

TEST(SplitStr, Sections) {
    char buf[128] = "head\r\nOne:\r\nv1\r\nv2\r\nTwo:\r\nThree:\r\nlast\r\n";
    char* names[4];
    char* values[4];
    // A line ending in ":" opens a section, and "head" before the first one is dropped. A value
    // followed by another section loses only its final "\n", hence "v2\r", while the last value
    // runs to the end of the text.
    ASSERT_EQ(clibSplitSections(buf, static_cast<int>(std::strlen(buf)), names, values, 4), 3);
    EXPECT_EQ(Items(names, 3), (V{"One", "Two", "Three"}));
    EXPECT_EQ(Items(values, 3), (V{"v1\r\nv2\r", "", "last\r\n"}));
    char again[128] = "A:\r\nx\r\nB:\r\ny";
    EXPECT_EQ(clibSplitSections(again, static_cast<int>(std::strlen(again)), names, values, 1), -1);
    EXPECT_EQ(clibSplitSections(again, 0, names, values, 4), 0);
}

TEST(SplitStr, NextToken) {
    const char data[] = {'a', ',', ',', 'b', 'c', ',', 'd', 'X'};  // not terminated
    const char* p = data;
    // Seven of the eight bytes are offered, so the "X" must not show up in a token.
    int nLeft = 7;
    const char* pToken = nullptr;
    int nToken = -1;
    std::vector<std::string> tokens;
    // An empty token comes back as a null pointer with a true result, so ",," does not end the
    // loop.
    while (clibNextToken(&p, &nLeft, ',', &pToken, &nToken)) {
        tokens.push_back(pToken == nullptr ? std::string("<null>") : std::string(pToken, nToken));
    }
    EXPECT_EQ(tokens, (V{"a", "<null>", "bc", "d"}));
    EXPECT_EQ(nLeft, 0);
}

TEST(Fields, GetField) {
    struct Case {
        const char* pszIn;
        int nIndex;
        int nSize;
        const char* pszOut;
    };
    // Fields count from 1, and index 0 also gives the first one. Size 3 leaves room for two
    // characters and the terminator, so "abc" becomes "ab".
    const Case cases[] = {
        {"a,b", 3, 16, ""},  {"a,b", 0, 16, "a"},   {"a,b", 2, 16, "b"},
        {"a,,c", 2, 16, ""}, {"abc,d", 1, 3, "ab"}, {"", 1, 16, ""},
    };
    for (const auto& c : cases) {
        char buf[16] = "junk";
        EXPECT_STREQ(clibGetField(c.pszIn, buf, c.nSize, c.nIndex, ','), c.pszOut);
    }
    char buf[16];
    EXPECT_STREQ(clibGetFieldEx("x||y||z", buf, sizeof(buf), 3, "||"), "z");

    VerifyCapture capture;
    clibGetField("a", buf, 0, 1, ',');
    EXPECT_TRUE(capture.Saw("lpszDest != NULL&&nSize > 0"));
}

TEST(Fields, KeyValueLookups) {
    const char* pszText = "Host = a.b.c ; Port=80";
    struct Case {
        const char* pszKey;
        BOOL bRest;
        const char* pszOut;
    };
    // With bRest off the value stops at a second "=" and keeps its blanks; with it on the value
    // takes the whole rest of the item, trimmed. Keys match without regard to case or outer
    // blanks.
    const Case cases[] = {
        {"port", FALSE, "80"},     {"host", FALSE, " a.b.c "}, {"host", TRUE, "a.b.c"},
        {" HOST ", TRUE, "a.b.c"}, {"user", FALSE, ""},
    };
    for (const auto& c : cases) {
        char buf[32];
        EXPECT_STREQ(clibGetKeyValue(pszText, buf, sizeof(buf), c.pszKey, ";", '=', c.bRest),
                     c.pszOut)
            << c.pszKey;
    }
    char buf[32];
    EXPECT_STREQ(clibGetKeyValue("a=1=2", buf, sizeof(buf), "a", ";", '=', FALSE), "1");
    EXPECT_STREQ(clibGetKeyValue("a=1=2", buf, sizeof(buf), "a", ";", '=', TRUE), "1=2");
    // An empty item ends the search.
    EXPECT_STREQ(clibGetKeyValue("a=1;;b=2", buf, sizeof(buf), "b", ";", '=', FALSE), "");
    EXPECT_STREQ(clibGetKeyValueChar("k:v,m:w", buf, sizeof(buf), "m", ',', ':'), "w");
}

TEST(Fields, ReadEnumToken) {
    const char* p = "5";
    int n = -1;
    EXPECT_FALSE(clibReadEnumToken(&p, ',', &n, nullptr, 0));  // no separator follows
    p = "5,rest";
    EXPECT_TRUE(clibReadEnumToken(&p, ',', &n, nullptr, 0));
    EXPECT_EQ(n, 5);
    EXPECT_STREQ(p, "rest");
    // With a name table the result is the index of the name, matched without regard to case:
    // "DAILY" gives 1. A success leaves p behind the separator, so the next call reads the next
    // name.
    const char* names[] = {"none", "Daily", "weekly"};
    p = " \tDAILY;WEEKLY;monthly;";
    EXPECT_TRUE(clibReadEnumToken(&p, ';', &n, names, 3));
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(clibReadEnumToken(&p, ';', &n, names, 3));
    EXPECT_EQ(n, 2);
    EXPECT_FALSE(clibReadEnumToken(&p, ';', &n, names, 3));
    p = "";
    EXPECT_FALSE(clibReadEnumToken(&p, ';', &n, nullptr, 0));
}

TEST(Fields, Base64DecodeStr) {
    char buf[4];
    EXPECT_EQ(clibBase64DecodeStr("YWJj", buf, 4), 3);
    EXPECT_STREQ(buf, "abc");
    // Three decoded bytes need a fourth for the terminator; a buffer of 3 is refused, not filled
    // with a cut text.
    EXPECT_EQ(clibBase64DecodeStr("YWJj", buf, 3), -1);
}

}  // namespace
