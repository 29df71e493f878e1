#include "platform/TextConv.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>
#include <thread>

namespace {

using platform::TextEncoding;

// "中文" in GBK, and a character GBK lacks but GB18030 holds (U+20AC is in
// both; U+1F600 only in GB18030's four-byte area).
const std::string kChinese = "\xE4\xB8\xAD\xE6\x96\x87";
const std::string kChineseGbk = "\xD6\xD0\xCE\xC4";
const std::string kEmoji = "\xF0\x9F\x98\x80";

// The oracle: glibc's iconv called directly, whole or failing.
bool Iconv(const char* to, const char* from, const std::string& in, std::string* out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string buffer(in.size() * 4 + 16, '\0');
    char* pIn = const_cast<char*>(in.data());
    size_t nIn = in.size();
    char* pOut = buffer.data();
    size_t nOut = buffer.size();
    bool bOk = iconv(cd, &pIn, &nIn, &pOut, &nOut) != static_cast<size_t>(-1);
    iconv_close(cd);
    buffer.resize(buffer.size() - nOut);
    *out = buffer;
    return bOk;
}

TEST(Utf8ToGbkPrefix, StopsAtTheFirstCharacterGbkCannotHold) {
    struct Case {
        std::string in;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {kChinese, kChineseGbk},
        {"a" + kChinese + kEmoji + "tail", "a" + kChineseGbk},
        {"ab\xFF"
         "cd",
         "ab"},                            // invalid UTF-8 byte
        {"ab\xE4\xB8", "ab"},              // cut sequence at the end
        {std::string("ab\0cd", 5), "ab"},  // U+0000 ends a C text
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::Utf8ToGbkPrefix(c.in), c.expected) << c.in;
}

TEST(EncodeText, ConvertsWholeOrRefuses) {
    std::string out = "x";
    EXPECT_TRUE(platform::EncodeText(kChinese + "A", TextEncoding::kGbk, &out));
    EXPECT_EQ(out, kChineseGbk + "A");
    EXPECT_FALSE(platform::EncodeText(kChinese + kEmoji, TextEncoding::kGbk, &out));
    EXPECT_EQ(out, "");
    ASSERT_TRUE(platform::EncodeText(kChinese + kEmoji, TextEncoding::kGb18030, &out));
    std::string expected;
    ASSERT_TRUE(Iconv("GB18030", "UTF-8", kChinese + kEmoji, &expected));
    EXPECT_EQ(out, expected);
    // Two-byte UTF-8 characters outside GBK take four bytes in GB18030: a
    // short text that outgrows the first estimate still converts whole.
    std::string grown;
    for (int i = 0; i < 100; ++i)
        grown += "\xC3\x80";  // U+00C0
    ASSERT_TRUE(platform::EncodeText(grown, TextEncoding::kGb18030, &out));
    ASSERT_TRUE(Iconv("GB18030", "UTF-8", grown, &expected));
    EXPECT_EQ(out.size(), 400u);
    EXPECT_EQ(out, expected);
    EXPECT_FALSE(platform::EncodeText("\xC0\x80", TextEncoding::kUtf8, &out));  // overlong
    EXPECT_TRUE(platform::EncodeText("", TextEncoding::kGb18030, &out));
    EXPECT_EQ(out, "");
}

TEST(DecodeText, GivesNoneForSequencesThatDoNotDecode) {
    std::string ascii;
    for (int c = 0; c < 0x80; ++c)
        ascii += static_cast<char>(c);
    struct Case {
        std::string bytes;
        TextEncoding eFrom;
        bool bDecodes;
    } cases[] = {
        {kChineseGbk, TextEncoding::kGbk, true},
        {kChineseGbk, TextEncoding::kGb18030, true},
        {"\xD6", TextEncoding::kGb18030, false},             // lead byte at the end
        {"\xD6\x20", TextEncoding::kGbk, false},             // no trail byte
        {"\x81\x30\x81\x30", TextEncoding::kGb18030, true},  // four-byte form
        {"\x81\x30\x81\x30", TextEncoding::kGbk, false},
        {kChinese, TextEncoding::kUtf8, true},
        {"\xED\xA0\x80", TextEncoding::kUtf8, false},      // a surrogate
        {"\xF4\x90\x80\x80", TextEncoding::kUtf8, false},  // beyond U+10FFFF
        {"\xE4\xB8", TextEncoding::kUtf8, false},
        {std::string("a\0b", 3), TextEncoding::kGbk, true},
        // Every ASCII byte reads as itself; a word of ASCII before a
        // two-byte character still goes through the converter.
        {ascii, TextEncoding::kGbk, true},
        {ascii, TextEncoding::kGb18030, true},
        {"600000 NAME " + kChineseGbk, TextEncoding::kGb18030, true},
        {"600000 NAME \xD6", TextEncoding::kGbk, false},
    };
    for (const Case& c : cases) {
        std::string out = "stale";
        EXPECT_EQ(platform::DecodeText(c.bytes, c.eFrom, &out), c.bDecodes) << c.bytes;
        if (!c.bDecodes) {
            EXPECT_EQ(out, "");
            continue;
        }
        std::string expected;
        const char* from = c.eFrom == TextEncoding::kGbk       ? "GBK"
                           : c.eFrom == TextEncoding::kGb18030 ? "GB18030"
                                                               : "UTF-8";
        ASSERT_TRUE(Iconv("UTF-8", from, c.bytes, &expected));
        EXPECT_EQ(out, expected);
    }
}

TEST(DecodeText, LongMixedTextMatchesIconv) {
    // Long enough that the output estimate is exercised across many blocks.
    std::string gb18030;
    for (int i = 0; i < 20000; ++i)
        gb18030 +=
            (i % 3 == 0) ? std::string("x") : (i % 3 == 1 ? kChineseGbk : "\x81\x30\x81\x30");
    std::string ours;
    std::string expected;
    ASSERT_TRUE(platform::DecodeText(gb18030, TextEncoding::kGb18030, &ours));
    ASSERT_TRUE(Iconv("UTF-8", "GB18030", gb18030, &expected));
    EXPECT_EQ(ours, expected);
}

TEST(IsValidUtf8, AgreesWithIconvOnEdges) {
    const std::string samples[] = {"", "plain ascii text longer than eight", kChinese + kEmoji,
                                   "\xC2\x80", "\xC1\xBF", "\xE0\x9F\xBF", "\xEF\xBF\xBF",
                                   "\xF0\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF", "\x80", "abcdefgh\xFF",
                                   // ASCII runs shorter than a word before
                                   // a sequence, whole, cut or broken.
                                   "ab\xE4\xB8\xAD"
                                   "cd",
                                   "abc\xE4\xB8", "abcdefghij\x80"};
    for (const std::string& s : samples) {
        std::string out;
        EXPECT_EQ(platform::IsValidUtf8(s), Iconv("UTF-16LE", "UTF-8", s, &out)) << s;
    }
}

TEST(TextConv, ThreadsConvertIndependently) {
    // Each thread keeps its own descriptors: interleaved conversions of
    // different directions do not disturb each other.
    auto work = [] {
        for (int i = 0; i < 200; ++i) {
            std::string out;
            if (!platform::DecodeText(kChineseGbk, TextEncoding::kGbk, &out) || out != kChinese) {
                return false;
            }
            if (platform::Utf8ToGbkPrefix(kChinese) != kChineseGbk) return false;
        }
        return true;
    };
    bool bA = false;
    bool bB = false;
    std::thread a([&] { bA = work(); });
    std::thread b([&] { bB = work(); });
    a.join();
    b.join();
    EXPECT_TRUE(bA);
    EXPECT_TRUE(bB);
}

}  // namespace
