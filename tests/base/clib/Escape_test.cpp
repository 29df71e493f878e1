#include "base/clib/Escape.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/VerifyCapture.h"

namespace {

TEST(UrlEncode, KeepsLettersDigitsDashUnderscore) {
    struct Case {
        const char* pszIn;
        const char* pszOut;
    };
    const Case cases[] = {
        {"a b.c~", "a%20b%2Ec%7E"},
        {"A-z_09", "A-z_09"},
        {"\xb0\xa1", "%B0%A1"},
        {"+&=", "%2B%26%3D"},
        {"", ""},
    };
    for (const auto& c : cases) {
        char buf[64];
        EXPECT_EQ(clibUrlEncode(c.pszIn, buf, sizeof(buf)),
                  static_cast<int>(std::strlen(c.pszOut)));
        EXPECT_STREQ(buf, c.pszOut);
    }
}

TEST(UrlEncode, CutsWhatDoesNotFit) {
    char buf[8];
    EXPECT_EQ(clibUrlEncode("abcdefg", buf, 7), -1);  // no room for the zero
    EXPECT_STREQ(buf, "abcdef");
    EXPECT_EQ(clibUrlEncode("abcd e", buf, 6), -1);  // the escape does not fit
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(clibUrlEncode(nullptr, buf, sizeof(buf)), -1);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(clibUrlEncode("a", nullptr, 8), -1);
    EXPECT_EQ(clibUrlEncode("a", buf, 0), -1);
}

TEST(UrlEncode, InPlace) {
    char buf[16] = "a b";
    EXPECT_EQ(clibUrlEncodeInPlace(buf, sizeof(buf)), 5);
    EXPECT_STREQ(buf, "a%20b");
    char small[6] = "a b c";
    EXPECT_EQ(clibUrlEncodeInPlace(small, sizeof(small)), -1);
    EXPECT_STREQ(small, "a%20b");  // the first size-1 bytes of "a%20b%20c"
    EXPECT_EQ(clibUrlEncodeInPlace(nullptr, 4), -1);
}

TEST(UrlDecode, FormAndInPlace) {
    struct Case {
        const char* pszIn;
        const char* pszForm;     // clibUrlDecodeForm
        const char* pszInPlace;  // clibUrlDecodeInPlace
    };
    const Case cases[] = {
        {"a+b%2x", "a b%2x", "a+b%2x"},     {"%41%4a%4A", "AJJ", "AJJ"},
        {"100%", "100%", "100%"},           {"%%41", "%A", "%A"},
        {"%B0%a1", "\xb0\xa1", "\xb0\xa1"},
    };
    for (const auto& c : cases) {
        char buf[32];
        EXPECT_EQ(clibUrlDecodeForm(c.pszIn, buf, sizeof(buf)),
                  static_cast<int>(std::strlen(c.pszForm)));
        EXPECT_STREQ(buf, c.pszForm);
        std::strcpy(buf, c.pszIn);
        EXPECT_STREQ(clibUrlDecodeInPlace(buf), c.pszInPlace);
    }
    char buf[3];
    EXPECT_EQ(clibUrlDecodeForm("%41%42", buf, 3), 2);
    EXPECT_EQ(clibUrlDecodeForm("%41%42%43", buf, 3), -1);
    EXPECT_EQ(clibUrlDecodeInPlace(nullptr), nullptr);
}

TEST(XmlEncode, CharacterReferences) {
    struct Case {
        const char* pszIn;
        const char* pszOut;
    };
    const Case cases[] = {
        {"a<b\n", "a&#60;b&#10;"},
        {"'x'", "'x'"},  // the apostrophe stays
        {"\"&>", "&#34;&#38;&#62;"},
        {"\x01\x1f\x7f\xb0", "&#1;&#31;\x7f\xb0"},
    };
    for (const auto& c : cases) {
        char buf[64];
        EXPECT_STREQ(clibXmlEncode(buf, sizeof(buf), c.pszIn), c.pszOut);
    }
}

TEST(XmlEncode, StopsAtTheFirstItemThatDoesNotFit) {
    char buf[16];
    // "ab" then "&#60;" needs position + 6 < size.
    EXPECT_STREQ(clibXmlEncode(buf, 8, "ab<c"), "ab");
    EXPECT_STREQ(clibXmlEncode(buf, 9, "ab<c"), "ab&#60;c");
    EXPECT_STREQ(clibXmlEncode(buf, 3, "abcd"), "ab");
}

TEST(XmlEncode, ReportsBadArguments) {
    VerifyCapture capture;
    char buf[4] = "xyz";
    clibXmlEncode(nullptr, 4, "a");
    clibXmlEncode(buf, 0, "a");
    clibXmlEncode(buf, 4, nullptr);
    EXPECT_TRUE(capture.Saw("pszTemp != NULL"));
    EXPECT_TRUE(capture.Saw("cbTemp > 0"));
    EXPECT_TRUE(capture.Saw("pszIn != NULL"));
    EXPECT_STREQ(buf, "xyz");
}

TEST(XmlDecode, EntitiesAndInvalidReferences) {
    struct Case {
        const char* pszIn;
        const char* pszOut;
    };
    const Case cases[] = {
        {"&LT;&#65;&#x4E2D;&foo;&a;", "<A\xe4\xb8\xad"},
        {"&#x41;", ""},  // only two hex digits: dropped
        {"&#x0041;&#X00e9;", "A\xc3\xa9"},
        {"&amp;&Quot;&apos;&gt;", "&\"'>"},
        {"&#321;", "A"},  // the low 8 bits of 321
        {"a&b", "a"},     // no ";": decoding ends
        {"x&;y", "xy"},   // shorter than 4: dropped
        {"plain", "plain"},
        // Lone surrogates become U+FFFD; their neighbours stay.
        {"a&#xD800;b&#xdfff;&#xD7FF;&#xE000;",
         "a\xef\xbf\xbd"
         "b\xef\xbf\xbd\xed\x9f\xbf\xee\x80\x80"},
    };
    for (const auto& c : cases) {
        char buf[64];
        EXPECT_STREQ(clibXmlDecode(buf, sizeof(buf), c.pszIn, -1), c.pszOut) << c.pszIn;
    }
}

TEST(XmlDecode, LengthAndRoom) {
    char buf[16];
    EXPECT_STREQ(clibXmlDecode(buf, sizeof(buf), "abc&lt;", 3), "abc");
    EXPECT_STREQ(clibXmlDecode(buf, sizeof(buf), "abc&lt;", 6), "abc");  // ";" beyond the length
    EXPECT_STREQ(clibXmlDecode(buf, 4, "abcdef", -1), "abc");
    // A hex reference needs room for three bytes before the zero.
    EXPECT_STREQ(clibXmlDecode(buf, 4, "a&#x0041;", -1), "a");
    EXPECT_STREQ(clibXmlDecode(buf, 5, "a&#x0041;", -1), "aA");
}

TEST(ByteEscapes, TableAndRoundTrip) {
    const unsigned char data[] = {0x09, '|', 0x0B};
    char buf[16];
    EXPECT_EQ(clibEscapeBytes(data, 3, buf, sizeof(buf)), 6);
    EXPECT_STREQ(buf, "\\t\\s\\b");

    unsigned char all[256];
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<unsigned char>(i);
    char text[600];
    int nText = clibEscapeBytes(all, 256, text, sizeof(text));
    EXPECT_EQ(nText, 256 + 16 + 2);  // 0-15, "\" and "|" take two characters
    unsigned char back[256];
    EXPECT_EQ(clibUnescapeBytes(text + 2, back + 1, 255), 255);  // skip the leading "\0"
    EXPECT_EQ(std::memcmp(back + 1, all + 1, 255), 0);
}

TEST(ByteEscapes, Failures) {
    char buf[4];
    const unsigned char pair[] = {0x0A, 'x'};
    EXPECT_EQ(clibEscapeBytes(pair, 2, buf, 3), -1);  // "\n" and "x" leave no room for the zero
    EXPECT_EQ(clibEscapeBytes(pair, 2, buf, 4), 3);
    unsigned char out[4];
    EXPECT_EQ(clibUnescapeBytes("a\\q", out, sizeof(out)), -1);   // unknown letter
    EXPECT_EQ(clibUnescapeBytes("a\\", out, sizeof(out)), -1);    // backslash at the end
    EXPECT_EQ(clibUnescapeBytes("abcde", out, sizeof(out)), -1);  // buffer full
    EXPECT_EQ(clibUnescapeBytes("ab\\\\", out, sizeof(out)), 3);
    EXPECT_EQ(out[2], '\\');
}

TEST(RecordText, EscapeForms) {
    struct Case {
        BOOL bMultiByte;
        const char* pszIn;
        const char* pszOut;
    };
    const Case cases[] = {
        {FALSE, "a,b|c", "a\\,b\\|c"},
        {FALSE, "x:y;z@\\", "x\\:y\\;z\\@\\\\"},
        {FALSE, "\xb0\x7c", "\xb0\\\x7c"},  // bytes only: the trail byte is escaped alone
        {TRUE, "a,b", "a\\u12Cb"},
        {TRUE, "\xb0\xa1", "\xb0\xa1"},                  // a whole GBK character stays
        {TRUE, "\x95\x5c", "\\u2955C"},                  // trail byte is the backslash
        {TRUE, "\x81\x40", "\\u28140"},                  // trail byte is "@"
        {TRUE, "\x81\x30\x81\x30", "\x81\x30\x81\x30"},  // four-byte character
        {TRUE, "a\\b", "a\\\\b"},
        {TRUE, "\t\x7f\x80", "\\u109\\u17F\\u180"},
    };
    for (const auto& c : cases) {
        char buf[64];
        EXPECT_EQ(clibEscapeRecordTextTo(c.bMultiByte, c.pszIn, -1, buf, sizeof(buf)),
                  static_cast<int>(std::strlen(c.pszOut)))
            << c.pszIn;
        EXPECT_STREQ(buf, c.pszOut);
        // Both forms read back to the original.
        char back[64];
        EXPECT_EQ(clibUnescapeRecordText(buf, back, sizeof(back)),
                  static_cast<int>(std::strlen(c.pszIn)));
        EXPECT_STREQ(back, c.pszIn);
    }
}

TEST(RecordText, EscapeCutsAtTheLastItemThatFits) {
    char buf[8];
    EXPECT_EQ(clibEscapeRecordTextTo(FALSE, "abc,d", -1, buf, 5), -1);
    EXPECT_STREQ(buf, "abc");  // the pair needs position + 2 < size
    EXPECT_EQ(clibEscapeRecordTextTo(TRUE, "a,", -1, buf, 6), -1);
    EXPECT_STREQ(buf, "a");  // "\u12C" needs position + 5 < size
    EXPECT_EQ(clibEscapeRecordTextTo(TRUE, "a,", -1, buf, 7), 6);

    char text[8] = "a,b,c";
    EXPECT_EQ(clibEscapeRecordText(FALSE, text, sizeof(text)), 7);
    EXPECT_STREQ(text, "a\\,b\\,c");
    char cut[6] = "a,b,c";
    EXPECT_EQ(clibEscapeRecordText(FALSE, cut, sizeof(cut)), -1);
    EXPECT_STREQ(cut, "a\\,b");
}

TEST(RecordText, UnescapeOddForms) {
    struct Case {
        const char* pszIn;
        const char* pszOut;
    };
    const Case cases[] = {
        {"\\q", "*q"},          {"\\u", "*u"},       // digit missing
        {"\\u0", "*u0"},                             // digit 0 is no count
        {"\\u2AB", "*u2AB"},                         // a pair missing
        {"\\u141\\u142", "AB"}, {"\\u1c3", "\xc3"},  // lower-case hex
        {"end\\", "end*"},
    };
    for (const auto& c : cases) {
        char buf[32];
        EXPECT_EQ(clibUnescapeRecordText(c.pszIn, buf, sizeof(buf)),
                  static_cast<int>(std::strlen(c.pszOut)))
            << c.pszIn;
        EXPECT_STREQ(buf, c.pszOut);
    }
    char buf[4];
    EXPECT_EQ(clibUnescapeRecordText("abcd", buf, sizeof(buf)), -1);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(clibUnescapeRecordText("ab\\u2C3C4", buf, sizeof(buf)), -1);
    EXPECT_STREQ(buf, "ab");  // the two bytes of the item do not fit
    EXPECT_EQ(clibUnescapeRecordText(nullptr, buf, sizeof(buf)), -1);
    EXPECT_EQ(clibUnescapeRecordText("a", buf, 0), -1);

    char text[16] = "x\\,y\\u17A";
    EXPECT_EQ(clibUnescapeRecordTextInPlace(text, sizeof(text)), 4);
    EXPECT_STREQ(text, "x,yz");
}

}  // namespace
