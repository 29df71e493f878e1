/*
 * Covers the string class with its inline buffer: the switch between inline and heap storage,
 * copies, searches, comparisons and replacement. Several cases sit right on a limit or pass a
 * pointer into the string's own text.
 */
#include "formula/FmlString.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(FmlString, ShortTextsStayInlineLongOnesMoveToTheHeap) {
    CFmlString str("ABCDEFGHIJKLMN");  // 14 characters
    EXPECT_TRUE(str.IsInline());
    EXPECT_EQ(str.GetLength(), 14);
    // One character past the inline limit of 14 moves the text to the heap; the shorter text
    // assigned below brings it back inline.
    str.Assign("ABCDEFGHIJKLMNO");  // 15
    EXPECT_FALSE(str.IsInline());
    EXPECT_STREQ(str.c_str(), "ABCDEFGHIJKLMNO");
    str.Assign("XYZ");
    EXPECT_TRUE(str.IsInline());
    EXPECT_STREQ(str.c_str(), "XYZ");
    str.Assign(nullptr);
    EXPECT_STREQ(str.c_str(), "");
    EXPECT_STREQ(CFmlString('Q').c_str(), "Q");
    EXPECT_STREQ(CFmlString("ABCDEF", 3).c_str(), "ABC");
}

TEST(FmlString, AppendAndCopyKeepTheirOwnStorage) {
    CFmlString str("ABCDEFGHIJ");
    str.Append("KLMN");
    EXPECT_TRUE(str.IsInline());
    str.Append("OP");
    EXPECT_FALSE(str.IsInline());
    EXPECT_STREQ(str.c_str(), "ABCDEFGHIJKLMNOP");
    CFmlString copy(str);
    str.Assign("Z");
    EXPECT_STREQ(copy.c_str(), "ABCDEFGHIJKLMNOP");
    CFmlString inlineCopy;
    inlineCopy = CFmlString("short");
    EXPECT_TRUE(inlineCopy.IsInline());
    EXPECT_STREQ(inlineCopy.c_str(), "short");
    // Assigning a part of itself.
    copy.Assign(copy.c_str() + 2);
    // The 16 characters were on the heap and the remaining 14 fit inline, so the source must be
    // read before its old buffer is given up.
    EXPECT_STREQ(copy.c_str(), "CDEFGHIJKLMNOP");
    // Here the source is the string's own buffer while it grows from 14 to 28 characters.
    copy.Append(copy.c_str());
    EXPECT_STREQ(copy.c_str(), "CDEFGHIJKLMNOPCDEFGHIJKLMNOP");
}

TEST(FmlString, SubstringsAndSearches) {
    CFmlString str("HELLO WORLD");
    // A negative count in Mid means the rest of the text, and a negative start counts as 0, so
    // Mid(-3, 2) gives the first two characters. Left with a negative count gives an empty string.
    struct Case {
        CFmlString strResult;
        const char* pszExpected;
    } cases[] = {
        {str.Mid(6), "WORLD"},   {str.Mid(6, 3), "WOR"},         {str.Mid(6, -5), "WORLD"},
        {str.Mid(20), ""},       {str.Mid(-3, 2), "HE"},         {str.Left(5), "HELLO"},
        {str.Right(5), "WORLD"}, {str.Right(50), "HELLO WORLD"}, {str.Left(-1), ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.strResult.c_str(), c.pszExpected);
    EXPECT_EQ(str.Find('O'), 4);
    EXPECT_EQ(str.Find('O', 5), 7);
    EXPECT_EQ(str.Find('Q'), -1);
    EXPECT_EQ(str.Find('O', -1), -1);
    // The text has 11 characters, so a start of 12 lies outside it and finds nothing, as does a
    // negative start.
    EXPECT_EQ(str.Find('O', 12), -1);
    EXPECT_EQ(str.Find("WORLD"), 6);
    EXPECT_EQ(str.Find("WORLD", 7), -1);
    EXPECT_EQ(str.GetAt(1), 'E');
    // An index equal to the length or below 0 yields the null character.
    EXPECT_EQ(str.GetAt(11), '\0');
    EXPECT_EQ(str.GetAt(-1), '\0');
}

TEST(FmlString, Comparisons) {
    CFmlString str("abc");
    EXPECT_TRUE(str == "abc");
    EXPECT_TRUE(str != "abd");
    EXPECT_TRUE(str < "abd");
    EXPECT_TRUE(str <= "abc");
    EXPECT_TRUE(str > "abb");
    EXPECT_TRUE(str >= "abc");
    EXPECT_EQ(str.CompareNoCase("ABC"), 0);
    EXPECT_LT(str.CompareNoCase("ABD"), 0);
    EXPECT_GT(str.CompareNoCase("AB"), 0);
}

TEST(FmlString, ReplaceCountsAndDoesNotRescanInsertedText) {
    CFmlString str("A\r\nB\r\nC");
    EXPECT_EQ(str.Replace("\r\n", ""), 2);
    EXPECT_STREQ(str.c_str(), "ABC");
    EXPECT_EQ(str.Find("\r\n"), -1);

    CFmlString strGrow("aXa");
    // The search resumes behind the inserted text; otherwise each "aa" would offer new matches
    // without end.
    EXPECT_EQ(strGrow.Replace("a", "aa"), 2);  // inserted "aa" is not searched again
    EXPECT_STREQ(strGrow.c_str(), "aaXaa");
    EXPECT_EQ(strGrow.Replace("none", "x"), 0);
    // An empty pattern replaces nothing, although it would match at every position.
    EXPECT_EQ(strGrow.Replace("", "x"), 0);

    CFmlString strLong("'up' and 'up' and 'upper'");
    // The quotes belong to the pattern, so 'upper' is left alone. Each match shrinks from 4
    // characters to 2, and the text from 25 to 21.
    EXPECT_EQ(strLong.Replace("'up'", "12"), 2);
    EXPECT_STREQ(strLong.c_str(), "12 and 12 and 'upper'");
}

}  // namespace
