#include "base/clib/TextFunc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace {

using InPlace = char* (*)(char*);

TEST(TextFunc, TrimAndFilterInPlace) {
    struct Case {
        InPlace pfn;
        const char* pszIn;
        const char* pszOut;
    };
    const Case cases[] = {
        {clibTrim, " \t a b \t", "a b"},          {clibTrim, " \t \t", ""},
        {clibTrimSpaces, " \ta \t ", "\ta \t"},   {clibStrTrim, "  x  ", "x"},
        {clibTrimLeadingZeros, " \t007 \t", "7"}, {clibTrimLeadingZeros, "000", ""},
        {clibRemoveSpaces, " a b\tc ", "ab\tc"},  {clibRemoveBlanks, " a b\tc ", "abc"},
        {clibKeepAlnum, "a-1_B.\xb0\xa1", "a1B"}, {clibKeepPrintable, "a\x01~\x7f\xb0 ", "a~ "},
        {clibMakeLower, "AbC\xc1", "abc\xc1"},    {clibMakeUpperAscii, "aBc\xe1", "ABC\xe1"},
        {clibMakeUpper, "aBc1", "ABC1"},          {clibMakeUpper, "", ""},
    };
    for (const auto& c : cases) {
        char buf[32];
        std::strcpy(buf, c.pszIn);
        EXPECT_STREQ(c.pfn(buf), c.pszOut) << '"' << c.pszIn << '"';
        EXPECT_EQ(c.pfn(nullptr), nullptr);
    }
    char buf[16] = "a-b_c-d";
    EXPECT_STREQ(clibRemoveChars(buf, "-_"), "abcd");
}

TEST(TextFunc, Tests) {
    EXPECT_TRUE(clibIsEmptyStr(nullptr));
    EXPECT_TRUE(clibIsEmptyStr(""));
    EXPECT_FALSE(clibIsEmptyStr(" "));
    EXPECT_TRUE(clibIsDigits(nullptr));
    EXPECT_TRUE(clibIsDigits(""));
    EXPECT_TRUE(clibIsDigits("0123"));
    EXPECT_FALSE(clibIsDigits("12a"));
    EXPECT_FALSE(clibIsDigits("-1"));
    EXPECT_TRUE(clibEndsWithChar("ab/", '/'));
    EXPECT_FALSE(clibEndsWithChar("", '\0'));
    EXPECT_FALSE(clibEndsWithChar(nullptr, '/'));
}

TEST(TextFunc, Searching) {
    EXPECT_EQ(clibFind("abcabc", "bc", 0), 1);
    EXPECT_EQ(clibFind("abcabc", "bc", 2), 4);
    EXPECT_EQ(clibFind("abcabc", "bc", -1), -1);
    EXPECT_EQ(clibFind("abc", "c", 4), -1);
    EXPECT_EQ(clibFind("abc", "x", 0), -1);
    EXPECT_EQ(clibReverseFind("abcabc", "bc"), 4);
    EXPECT_EQ(clibReverseFind("abc", "abcd"), -1);
    EXPECT_EQ(clibFindChar("a.b.c", '.', 2), 3);
    EXPECT_EQ(clibReverseFindChar("a.b.c", '.'), 3);
    EXPECT_EQ(clibReverseFindChar("abc", 'x'), -1);
    EXPECT_EQ(clibReverseFindChar("abc", '\0'), 3);
    EXPECT_EQ(clibFindOneOf("host:port/x", "/:", 0), 4);
    EXPECT_EQ(clibFindOneOf("host:port/x", "/:", 5), 9);
    const char* list[] = {"Alpha", nullptr, "BETA"};
    EXPECT_EQ(clibFindInList("beta", list, 3), 2);
    EXPECT_EQ(clibFindInList("gamma", list, 3), -1);
    EXPECT_EQ(clibCountChar("a,b,,c", ','), 3);
    EXPECT_EQ(clibCountStr("aaaa", "aa"), 2);  // no overlaps
    EXPECT_EQ(clibCountStr("aaaa", nullptr), 0);
}

TEST(TextFunc, MemFind) {
    const char data[] = {'x', 'A', 'b', '\0', 'C', 'd'};
    EXPECT_EQ(clibMemFind(data, 6, ""), data);
    EXPECT_EQ(clibMemFind(data, 6, "Cd"), data + 4);  // past a zero byte
    EXPECT_EQ(clibMemFind(data, 5, "Cd"), nullptr);
    EXPECT_EQ(clibMemFind(data, 1, "xA"), nullptr);  // longer than the length
    EXPECT_EQ(clibMemFind(nullptr, 6, "x"), nullptr);
    EXPECT_EQ(clibMemFindNoCase(data, 6, "ab"), data + 1);
    EXPECT_EQ(clibMemFindNoCase(data, 6, "cD"), data + 4);
    EXPECT_EQ(clibMemFindNoCase(data, 6, "zz"), nullptr);
    EXPECT_EQ(clibMemFindChar(data, 6, 'C'), data + 4);
    EXPECT_EQ(clibMemFindChar(data, 4, 'C'), nullptr);
}

TEST(TextFunc, MatchWildcard) {
    struct Case {
        const char* pszText;
        const char* pszPattern;
        BOOL bMatch;
    };
    const Case cases[] = {
        {"abc", nullptr, TRUE}, {"abc", "*", TRUE},      {"", "*", TRUE},
        {"abc", "a*c", TRUE},   {"ac", "a*c", TRUE},     {"abcd", "a*c", FALSE},
        {"abc", "a?c", TRUE},   {"ac", "a?c", FALSE},    {"abc", "ABC", FALSE},
        {"a.b.c", "*.c", TRUE}, {"aaab", "*a*ab", TRUE}, {"", "?", FALSE},
        {"abc", "abc*", TRUE},  {"x", "", FALSE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(clibMatchWildcard(c.pszText, c.pszPattern), c.bMatch)
            << c.pszText << " ~ " << (c.pszPattern ? c.pszPattern : "NULL");
    }
}

TEST(TextFunc, ReplaceStrInPlace) {
    char buf[8] = "aaa";
    EXPECT_TRUE(clibReplaceStr(buf, sizeof(buf), "a", "aa"));
    EXPECT_STREQ(buf, "aaaaaa");  // inserted text is not searched again
    char small[6] = "aaa";
    EXPECT_FALSE(clibReplaceStr(small, sizeof(small), "a", "aa"));
    EXPECT_STREQ(small, "aaaaa");  // two replacements fit; the third would reach the size
    char text[16] = "a-b-c";
    EXPECT_TRUE(clibReplaceStr(text, sizeof(text), "-", nullptr));
    EXPECT_STREQ(text, "abc");
    EXPECT_TRUE(clibReplaceStr(text, sizeof(text), "abcd", "x"));  // shorter than old
    EXPECT_TRUE(clibReplaceStr(text, sizeof(text), "b", "b"));
    EXPECT_STREQ(text, "abc");
}

TEST(TextFunc, StrReplaceMakesABlock) {
    struct Case {
        const char* pszIn;
        const char* pszOld;
        const char* pszNew;
        const char* pszOut;
    };
    const Case cases[] = {
        {"abab", "ab", "xyz", "xyzxyz"}, {"aaa", "a", "aa", "aaaaaa"},
        {"abc", "b", nullptr, "ac"},     {"", "a", "b", ""},
        {"a", "abc", "x", "a"},          {"abc", "b", "b", "abc"},
    };
    for (const auto& c : cases) {
        char* p = clibStrReplace(c.pszIn, c.pszOld, c.pszNew);
        ASSERT_NE(p, nullptr);
        EXPECT_STREQ(p, c.pszOut);
        std::free(p);
    }
}

TEST(TextFunc, ReplaceCharsAndLines) {
    char buf[16] = "a.b.c";
    EXPECT_STREQ(clibReplaceChr(buf, '.', '/'), "a/b/c");
    char block[5] = {'a', '\0', 'a', '\0', 'b'};
    clibReplaceChar(block, 5, '\0', ',');
    EXPECT_EQ(std::string(block, 5), "a,a,b");

    char lines[64] = "#x\r\nkeep\r\n#y\r\n#z";
    EXPECT_STREQ(clibRemoveLines(lines, "#"), "keep\r\n");
    char mid[64] = "a#\r\n#b\r\nc";
    EXPECT_STREQ(clibRemoveLines(mid, "#"), "a#\r\nc");
}

TEST(TextFunc, LfToCrLf) {
    char buf[32] = "\na\r\nb\nc";
    EXPECT_STREQ(clibLfToCrLf(buf, sizeof(buf)), "\r\na\r\nb\r\nc");
    // Room for one more byte only: the line feed nearest the end is converted.
    char small[9] = "\na\nb\n";
    EXPECT_STREQ(clibLfToCrLf(small, 7), "\na\nb\r\n");
    char full[9] = "\na\nb\n";
    EXPECT_STREQ(clibLfToCrLf(full, 8), "\na\r\nb\r\n");
}

TEST(TextFunc, ZeroPadAndCuts) {
    char buf[16];
    EXPECT_STREQ(clibZeroPad(buf, 7, "42"), "000042");
    EXPECT_STREQ(clibZeroPad(buf, 4, "12345"), "123");
    EXPECT_STREQ(clibZeroPad(buf, 4, ""), "000");

    struct Case {
        int nStart;
        int nCount;
        const char* pszMid;
    };
    const Case cases[] = {{1, 2, "bc"}, {2, -1, "cdef"}, {4, 10, "ef"},
                          {7, 1, ""},   {0, 0, ""},      {-2, 2, "ab"}};
    for (const auto& c : cases) {
        EXPECT_STREQ(clibMid("abcdef", c.nStart, c.nCount, buf), c.pszMid);
        char text[16] = "abcdef";
        EXPECT_STREQ(clibMidInPlace(text, c.nStart, c.nCount), c.pszMid);
    }
    EXPECT_STREQ(clibLeft("abcdef", 2, buf), "ab");
    EXPECT_STREQ(clibLeft("abcdef", -1, buf), "abcdef");
    EXPECT_STREQ(clibRight("abcdef", 2, buf), "ef");
    EXPECT_STREQ(clibRight("abcdef", 10, buf), "abcdef");
    EXPECT_STREQ(clibRight("abcdef", 0, buf), "");
    char text[16] = "abcdef";
    EXPECT_STREQ(clibRightInPlace(text, 3), "def");
    EXPECT_STREQ(clibLeftInPlace(text, 1), "d");
}

TEST(TextFunc, RandomStrUsesTheAlphabetAndDoesNotRepeat) {
    char a[129], b[129];
    clibRandomStr(a, 128);
    clibRandomStr(b, 128);
    EXPECT_EQ(std::strlen(a), 128u);
    EXPECT_STRNE(a, b);  // the old seeding gave the same text within a second
    std::set<char> seen;
    for (int i = 0; i < 50; ++i) {
        clibRandomStr(a, 128);
        for (const char* p = a; *p; ++p) {
            ASSERT_TRUE(std::isalnum(static_cast<unsigned char>(*p))) << *p;
            seen.insert(*p);
        }
    }
    EXPECT_EQ(seen.size(), 62u);
    EXPECT_STREQ(clibRandomStr(a, 0), "");
}

}  // namespace
