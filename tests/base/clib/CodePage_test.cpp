/*
 * Converts byte strings and UTF-16 units between GBK, UTF-16 and UTF-8 and compares the whole
 * output with expected values. Small helpers run one converter on a prefilled buffer and cut the
 * buffer to the returned count, so one comparison checks count and content together. Tables of
 * single cases come first, with broken input, tight capacities and count-only calls. Later tests
 * go through MultiByteToWideChar, WideCharToMultiByte and the calls that end their output with a
 * zero. Two sweeps run every lead byte and every surrogate through several of these routes,
 * collect the failing texts and report them once.
 */
#include "base/clib/CodePage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/IconvOracle.h"
#include "tests/support/VerifyCapture.h"

namespace {

using Units = std::vector<WCHAR>;

// The returned count sets the size of the result, and the 0xDEAD filling shows up as a wrong unit
// if the converter counts a unit it did not write. nLen goes through unchanged, so -1 relies on
// the zero that c_str() supplies, and a counted text may hold zeros of its own.
Units GbkToUnits(const std::string& in, int nLen, int nCap = 64) {
    Units out(static_cast<size_t>(nCap), 0xDEAD);
    int n = clibGbkToUcs2(in.c_str(), nLen, out.data(), nCap);
    out.resize(static_cast<size_t>(n));
    return out;
}

// Passes the byte count of the text, because this decoder refuses -1 as a length, unlike the GBK
// one.
Units Utf8ToUnits(const std::string& in, int nCap = 64) {
    Units out(static_cast<size_t>(nCap), 0xDEAD);
    int n = clibUtf8ToUcs2(in.data(), static_cast<int>(in.size()), out.data(), nCap);
    out.resize(static_cast<size_t>(n));
    return out;
}

// Fn is any callable taking units, a unit count, a byte buffer and its capacity, so the wrappers
// WideToUtf8 and WideToGbk fit as well as the direct converters. The filling 0x7E differs from the
// blank that the converters write themselves, so padding can be told from bytes left untouched.
template <typename Fn>
std::string UnitsToBytes(Fn fn, const Units& in, int nCap = 64) {
    std::string out(static_cast<size_t>(nCap), '\x7E');
    int n = fn(in.data(), static_cast<int>(in.size()), out.data(), nCap);
    out.resize(static_cast<size_t>(n));
    return out;
}

// The byte-to-byte counterpart of UnitsToBytes, with the same filling; it hands over an explicit
// length, so zeros inside the text would be converted too.
template <typename Fn>
std::string BytesToBytes(Fn fn, const std::string& in, int nCap = 64) {
    std::string out(static_cast<size_t>(nCap), '\x7E');
    int n = fn(in.data(), static_cast<int>(in.size()), out.data(), nCap);
    out.resize(static_cast<size_t>(n));
    return out;
}

// What follows a lead byte decides how many bytes are used up. A trail of 0x7F belongs to the
// pair, so 81 7F gives the single unit 0x3F. A trail of 0x30 or 0xFF does not: the lead gives
// U+20AC and the next byte is read afresh, so 81 FF 5A gives three units.
TEST(CodePage, GbkToUcs2Cases) {
    struct Case {
        std::string in;
        int nLen;  // -1: up to the zero
        Units want;
    } cases[] = {
        {"\xB0\xA1", -1, {0x554A}},
        {"\xA1\x40", -1, {0xE4C6}},
        {"\xFE\xFE", -1, {0xE4C5}},
        {"\xD7\xFA", -1, {0xE810}},
        {"\x81", -1, {0x20AC}},                    // lone lead byte at the end
        {"\x81\x30Z", -1, {0x20AC, '0', 'Z'}},     // trail below 0x40: the lead alone
        {"\x81\"x", -1, {0x20AC, '"', 'x'}},       // a quote after a lead stays
        {"\x81\xFFZ", -1, {0x20AC, 0xFFFD, 'Z'}},  // trail 0xFF
        {"\x81\x7F", -1, {0x003F}},                // trail 0x7F is "?"
        {"A\x80\xFF", -1, {'A', 0xFFFD, 0xFFFD}},  // bytes that start no character
        {std::string("a\0b", 3), 3, {'a', 0, 'b'}},
        {std::string("\xB0\0", 2), 2, {0x20AC, 0}},  // a zero after a lead in a counted text
        {"", -1, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GbkToUnits(c.in, c.nLen), c.want) << c.in;
    }
}

// A NULL target with capacity 0 asks for the count: B0 A1 is one unit, x and y one each, so 3. The
// same capacity with a real target gives 0, as do a NULL text, length 0 and lengths below -1.
TEST(CodePage, GbkToUcs2CountsStopsAndRejects) {
    EXPECT_EQ(clibGbkToUcs2("\xB0\xA1xy", -1, nullptr, 0), 3);  // NULL target only counts
    EXPECT_EQ(GbkToUnits("abc", -1, 2), (Units{'a', 'b'}));     // stops at the capacity
    WCHAR w = 0;
    EXPECT_EQ(clibGbkToUcs2(nullptr, 5, &w, 1), 0);
    EXPECT_EQ(clibGbkToUcs2("abc", 0, &w, 1), 0);
    EXPECT_EQ(clibGbkToUcs2("abc", -2, &w, 1), 0);
    EXPECT_EQ(clibGbkToUcs2("abc", 3, &w, 0), 0);
}

// The kind of damage decides the number of U+FFFD. A sequence with all its continuation bytes but
// a forbidden value gives one, as F4 90 80 80 does. When a continuation byte is missing, only the
// lead is used up: in E4 B8 22 the E4 gives one, B8 is then read as a start and gives another, and
// the quote survives. A sequence cut off by the end of the text gives nothing.
TEST(CodePage, Utf8ToUcs2Cases) {
    struct Case {
        std::string in;
        Units want;
    } cases[] = {
        {"\xE4\xB8\xAD", {0x4E2D}},
        {"a\xC3\xA9", {'a', 0xE9}},
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},  // beyond U+FFFF: a surrogate pair
        {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},  // U+10FFFF
        {"\xF4\x90\x80\x80", {0xFFFD}},          // above U+10FFFF
        {"\xFC\x80\x80\x80\x81\x81", {0xFFFD}},  // six-byte form: no character
        {"\xC0\xA2x", {0xFFFD, 'x'}},            // an overlong quote is no quote
        {"\xE0\x80\xAF", {0xFFFD}},              // overlong "/"
        {"a\xE4\xB8", {'a'}},                    // cut sequence ends the text
        {"\x80x", {0xFFFD, 'x'}},                // cannot start a sequence
        {"\xFE\xFFx", {0xFFFD, 0xFFFD, 'x'}},
        {"\xC3\x41", {0xFFFD, 'A'}},                  // a missing continuation: the lead alone
        {"\xE4\xB8\"}", {0xFFFD, 0xFFFD, '"', '}'}},  // the quote is kept
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToUnits(c.in), c.want) << c.in;
    }
    // At a full buffer this decoder stops short and does not pad. In the second call "a" leaves
    // one free unit, the pair needs two, and the count is 1.
    EXPECT_EQ(Utf8ToUnits("abc", 2), (Units{'a', 'b'}));
    EXPECT_EQ(Utf8ToUnits("a\xF0\x9F\x98\x80", 2), (Units{'a'}));  // a pair is not split
    // Counting follows the units that would be written: one for the three-byte character plus one
    // for "!", and two for a character that becomes a surrogate pair.
    EXPECT_EQ(clibUtf8ToUcs2("\xE4\xB8\xAD!", 4, nullptr, 0), 2);
    EXPECT_EQ(clibUtf8ToUcs2("\xF0\x9F\x98\x80", 4, nullptr, 0), 2);
}

TEST(CodePage, Utf8DecodersReportEmptyLength) {
    for (int nLen : {0, -1}) {
        // A new capture for each length keeps the counts apart: the two calls below must report
        // once each, which makes 2 in each pass.
        VerifyCapture capture;
        WCHAR w[4];
        char sz[4];
        EXPECT_EQ(clibUtf8ToUcs2("abc", nLen, w, 4), 0);
        EXPECT_EQ(clibUtf8ToGbk("abc", nLen, sz, 4), 0);
        EXPECT_EQ(capture.Count(), 2u);
        EXPECT_TRUE(capture.Saw("nInCount > 0"));
    }
}

// A character that does not fit ends the output, and the rest of the capacity is filled with
// blanks that count in the result. With capacity 3, "a" leaves two bytes, U+4E2D needs three, so
// the text is "a" and two blanks with a count of 3. The replacement for a lone surrogate follows
// the same rule with its three bytes.
TEST(CodePage, Ucs2ToUtf8Cases) {
    struct Case {
        Units in;
        int nCap;
        std::string want;
    } cases[] = {
        {{0x4E2D}, 3, "\xE4\xB8\xAD"},
        {{0x4E2D}, 2, "  "},  // does not fit: blanks up to the capacity
        {{'a', 0x4E2D}, 3, "a  "},
        {{'A', 0xE9, 0x7FF, 0x800}, 16, "A\xC3\xA9\xDF\xBF\xE0\xA0\x80"},
        {{0xD83D, 0xDE00}, 16, "\xF0\x9F\x98\x80"},          // a pair is one character
        {{0xD83D, 'a'}, 16, "\xEF\xBF\xBD\x61"},             // a lone surrogate is no character
        {{0xDE00, 0xD83D}, 16, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // no pair in this order
        {{0xD83D, 0xD83D, 0xDE00}, 16, "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {{'a', 0xD83D, 0xDE00}, 4, "a   "},
        {{'a', 0xDFFF}, 3, "a  "},  // the replacement does not fit either
        {{'a', 'b'}, 1, "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnitsToBytes(clibUcs2ToUtf8, c.in, c.nCap), c.want);
    }
    // With length -1 the units are read up to the zero, which is not counted: three bytes for
    // U+4E2D and one for "x" make 4.
    const WCHAR wz[] = {0x4E2D, 'x', 0};
    EXPECT_EQ(clibUcs2ToUtf8(wz, -1, nullptr, 0), 4);
}

// Each character without a code becomes one "?". A proper surrogate pair counts as one character
// and uses up both units, while a lone high surrogate uses up only itself, so the "x" behind it
// stays in both rows. The private-use units go back to their GBK codes, for example U+E4C6 to A1
// 40.
TEST(CodePage, Ucs2ToGbkCases) {
    struct Case {
        Units in;
        int nCap;
        std::string want;
    } cases[] = {
        {{0x554A}, 8, "\xB0\xA1"},
        {{0xFF01}, 8, "\xA3\xA1"},
        {{0x2014}, 8, "\xA1\xAA"},
        {{0x00B7}, 8, "\xA1\xA4"},  // below U+0100 but held by GBK
        {{0x00E9}, 8, "\xA8\xA6"},
        {{0x20AC}, 8, "?"},  // no code
        {{'a', 0x20AC, 'b'}, 8, "a?b"},
        {{0x00E4, 0x0080, 0xFF80}, 8, "???"},  // never a lone byte of 0x80 or above
        {{0xD83D, 0xDE00, 'x'}, 8, "?x"},      // a pair is one character
        {{0xD83D, 'x'}, 8, "?x"},
        {{0xE4C6, 0xE000, 0xE864}, 8, "\xA1\x40\xAA\xA1\xFE\xA0"},  // user-defined areas
        {{'a', 0x554A}, 2, "a "},                                   // a split code leaves a blank
        {{'a', 'b', 'c'}, 2, "ab"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnitsToBytes(clibUcs2ToGbk, c.in, c.nCap), c.want);
    }
    // The "?" for U+20AC is counted like a written byte: 2 + 1 + 1 = 4.
    const Units in = {0x554A, 'x', 0x20AC};
    EXPECT_EQ(clibUcs2ToGbk(in.data(), 3, nullptr, 0), 4);
}

// On this direct route a lead byte without a valid trail becomes a blank, whereas clibGbkToUcs2
// gives U+20AC for it. In 81 FF 41 42 the lead gives the blank, FF gives the three bytes of
// U+FFFD, and the two letters stay, six bytes in all. Output that does not fit is padded with
// blanks as in the UTF-16 to UTF-8 direction.
TEST(CodePage, GbkToUtf8Cases) {
    struct Case {
        std::string in;
        int nCap;
        std::string want;
    } cases[] = {
        {"\xB0\xA1", 8, "\xE5\x95\x8A"},
        {"a\x80\xFF", 8, "a\xEF\xBF\xBD\xEF\xBF\xBD"},  // bytes that start no character
        {"\x41\x80\x42", 8, "\x41\xEF\xBF\xBD\x42"},
        {"\x81\xFF\x41\x42", 8, "\x20\xEF\xBF\xBD\x41\x42"},  // a broken pair, then 0xFF alone
        {"a\xFF", 3, "a  "},
        {"\x81\x30x", 8, " 0x"},  // broken pair: a blank for the lead alone
        {"\x81\"", 8, " \""},
        {"\x81", 8, " "},
        {"\x81\x7F", 8, "?"},
        {"\xA1\x40", 8, "\xEE\x93\x86"},  // U+E4C6
        {"\xB0\xA1", 2, "  "},
        {"ab\xB0\xA1", 4, "ab  "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BytesToBytes(clibGbkToUtf8, c.in, c.nCap), c.want) << c.in;
    }
    // Length -1 is accepted here, and both texts need four bytes: three for the character or for
    // the replacement of 0x80, and one for "x".
    EXPECT_EQ(clibGbkToUtf8("\xB0\xA1x", -1, nullptr, 0), 4);
    EXPECT_EQ(clibGbkToUtf8("\x80x", -1, nullptr, 0), 4);
}

// Input that decodes to U+FFFD ends as "?", since that character has no GBK code, and a sequence
// cut off at the end is dropped without one. Some literals are split before "b" because a
// hexadecimal escape takes every hex digit that follows, so \xAC and b in one literal would form a
// single escape.
TEST(CodePage, Utf8ToGbkCases) {
    struct Case {
        std::string in;
        int nCap;
        std::string want;
    } cases[] = {
        {"\xE4\xB8\xAD\xE6\x96\x87", 8, "\xD6\xD0\xCE\xC4"},  // two Chinese characters
        {"\xE4\xB8\xAD\xE6\x96\x87", 3, "\xD6\xD0 "},
        {"\xC3\xA9", 8, "\xA8\xA6"},
        {"a\xE2\x82\xAC"
         "b",
         8, "a?b"},  // U+20AC has no code
        {"a\x80"
         "b",
         8, "a?b"},                        // U+FFFD has no code either
        {"\xF0\x9F\x98\x80\"", 8, "?\""},  // beyond U+FFFF: one "?"
        {"caf\xC3\xA9\"", 8, "caf\xA8\xA6\""},
        {"ab\xE4\xB8", 8, "ab"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BytesToBytes(clibUtf8ToGbk, c.in, c.nCap), c.want) << c.in;
    }
}

// Code pages 0, 936, 1252 and 54936 all lead to the GBK converters, 65001 to the UTF-8 ones, and
// the others tried here convert nothing and return 0.
TEST(CodePage, DispatchByCodePage) {
    const std::string gbk = "A\xB0\xA1\xA1\x40";
    const Units units = {'A', 0x554A, 0xE4C6};
    for (UINT cp : {0u, 936u, 1252u, 54936u}) {
        WCHAR w[8];
        // The count is 3 although the length is -1. The Windows function of this name would
        // include the terminating zero, so code that expects the zero in the count or in the
        // buffer must not be built on this one.
        ASSERT_EQ(MultiByteToWideChar(cp, 0, gbk.c_str(), -1, w, 8), 3) << cp;
        EXPECT_EQ(Units(w, w + 3), units) << cp;
        char sz[8];
        // One byte for "A" and two for each of the other units make 5.
        ASSERT_EQ(WideCharToMultiByte(cp, 0, units.data(), 3, sz, 8, nullptr, nullptr), 5) << cp;
        EXPECT_EQ(std::string(sz, 5), gbk) << cp;
    }
    WCHAR w[8];
    ASSERT_EQ(MultiByteToWideChar(65001, 0, "\xE4\xB8\xAD", 3, w, 8), 1);
    EXPECT_EQ(w[0], 0x4E2D);
    char sz[8];
    ASSERT_EQ(WideCharToMultiByte(65001, 0, units.data(), 2, sz, 8, nullptr, nullptr), 4);
    EXPECT_EQ(std::string(sz, 4), "A\xE5\x95\x8A");
    for (UINT cp : {950u, 1200u, 437u}) {
        EXPECT_EQ(MultiByteToWideChar(cp, 0, "abc", 3, w, 8), 0) << cp;
        EXPECT_EQ(WideCharToMultiByte(cp, 0, units.data(), 3, sz, 8, nullptr, nullptr), 0) << cp;
    }
    // Created only now, so that it sees just the report of the call below; length -1 reaches the
    // UTF-8 decoder, which refuses it.
    VerifyCapture capture;
    EXPECT_EQ(MultiByteToWideChar(65001, 0, "abc", -1, w, 8), 0);  // UTF-8 needs a length
    EXPECT_TRUE(capture.Saw("nInCount > 0"));
}

// The size includes the closing zero, so one byte less is left for text. Size 4 leaves three: the
// first character takes two, the second does not fit, and a blank fills the last. Size -1 stands
// for the length of the input plus 1: four GBK bytes give 5, which leaves room for one three-byte
// character and a blank, so the result is 4.
TEST(CodePage, CodePageConversions) {
    const char* utf8 = "\xE4\xB8\xAD\xE6\x96\x87";  // 中文
    const char* gbk = "\xD6\xD0\xCE\xC4";
    struct Case {
        const char* name;
        int (*fn)(const char*, UINT, char*, int);
        const char* in;
        UINT cp;
        int nSize;
        int want;
        std::string text;
    } cases[] = {
        {"utf8 to gbk", clibUtf8ToAnsi, utf8, 936, 16, 4, gbk},
        {"one whole character", clibUtf8ToAnsi, utf8, 936, 3, 2, "\xD6\xD0"},
        {"a blank behind the last one", clibUtf8ToAnsi, utf8, 936, 4, 3, "\xD6\xD0 "},
        {"negative size: length + 1", clibUtf8ToAnsi, utf8, 936, -1, 4, gbk},
        {"gbk to utf8", clibAnsiToUtf8, gbk, 936, 16, 6, utf8},
        {"gbk to utf8 cut", clibAnsiToUtf8, gbk, 936, -1, 4, "\xE4\xB8\xAD "},
        {"54936 as gbk", clibAnsiToUtf8, gbk, 54936, 16, 6, utf8},
        {"unknown code page", clibUtf8ToAnsi, utf8, 950, 16, 0, ""},
        {"empty text", clibUtf8ToAnsi, "", 936, 16, 0, ""},
        {"NULL text", clibUtf8ToAnsi, nullptr, 936, 16, 0, ""},
        {"size 1", clibAnsiToUtf8, gbk, 936, 1, 0, ""},
    };
    for (const auto& c : cases) {
        char buf[32];
        // Without a zero in the buffer beforehand, the string comparison below succeeds only if
        // the call wrote one. This matters most for the rows that return 0, which must still leave
        // an empty string.
        std::memset(buf, 'Z', sizeof(buf));
        EXPECT_EQ(c.fn(c.in, c.cp, buf, c.nSize), c.want) << c.name;
        EXPECT_STREQ(buf, c.text.c_str()) << c.name;
    }
    // Size 0 leaves no room even for the zero, so the buffer must keep its old text.
    char buf[8] = "keep";
    EXPECT_EQ(clibUtf8ToAnsi(utf8, 936, buf, 0), 0);
    EXPECT_STREQ(buf, "keep");
    EXPECT_EQ(clibUtf8ToAnsi(utf8, 936, nullptr, 8), 0);
    EXPECT_EQ(clibConvertCodePage(gbk, 936, buf, 8, 65001), 6);
    EXPECT_STREQ(buf, utf8);
    // The explicit length 3 covers only the first of the two characters, and 1252 as target is
    // treated as GBK.
    EXPECT_EQ(clibConvertCodePageEx(utf8, 3, 65001, buf, 8, 1252), 2);
    EXPECT_STREQ(buf, "\xD6\xD0");
    // Length 0 converts nothing but still empties the buffer, which held text from the call above.
    EXPECT_EQ(clibAnsiToUtf8Ex(gbk, 0, 936, buf, 8), 0);
    EXPECT_STREQ(buf, "");
}

// The twenty characters below U+0100 that GBK holds, with their codes.
const struct {
    WCHAR unit;
    const char* gbk;
} kLatinInGbk[] = {
    {0xA4, "\xA1\xE8"}, {0xA7, "\xA1\xEC"}, {0xA8, "\xA1\xA7"}, {0xB0, "\xA1\xE3"},
    {0xB1, "\xA1\xC0"}, {0xB7, "\xA1\xA4"}, {0xD7, "\xA1\xC1"}, {0xE0, "\xA8\xA4"},
    {0xE1, "\xA8\xA2"}, {0xE8, "\xA8\xA8"}, {0xE9, "\xA8\xA6"}, {0xEA, "\xA8\xBA"},
    {0xEC, "\xA8\xAC"}, {0xED, "\xA8\xAA"}, {0xF2, "\xA8\xB0"}, {0xF3, "\xA8\xAE"},
    {0xF7, "\xA1\xC2"}, {0xF9, "\xA8\xB4"}, {0xFA, "\xA8\xB2"}, {0xFC, "\xA8\xB9"},
};

TEST(CodePage, GbkCharactersBelowU0100RoundTrip) {
    for (const auto& c : kLatinInGbk) {
        // "25", the character, "C": GBK to UTF-16 and UTF-8 and back.
        const std::string gbk = std::string("25") + c.gbk + "C";
        // The plain characters on both sides show that the two-byte code neither swallows a
        // neighbour nor loses a byte.
        const Units units = {'2', '5', c.unit, 'C'};
        EXPECT_EQ(GbkToUnits(gbk, -1), units) << std::hex << c.unit;
        EXPECT_EQ(UnitsToBytes(clibUcs2ToGbk, units), gbk) << std::hex << c.unit;
        std::string utf8 = UnitsToBytes(clibUcs2ToUtf8, units);
        EXPECT_EQ(BytesToBytes(clibGbkToUtf8, gbk), utf8) << std::hex << c.unit;
        EXPECT_EQ(BytesToBytes(clibUtf8ToGbk, utf8), gbk) << std::hex << c.unit;
        char buf[16];
        // Two digits, a two-byte code and "C" make 5 bytes; the zero behind them lets the next
        // line read the buffer as a string.
        ASSERT_EQ(clibUtf8ToAnsi(utf8.c_str(), 936, buf, sizeof(buf)), 5);
        EXPECT_EQ(std::string(buf), gbk);
    }
    // Every other unit from U+0080 to U+00FF has no code.
    for (WCHAR u = 0x80; u <= 0xFF; ++u) {
        bool bHeld = false;
        for (const auto& c : kLatinInGbk)
            bHeld = bHeld || c.unit == u;
        if (!bHeld) {
            // The quote behind the unit must stay, so a unit without a code costs exactly one "?"
            // and nothing of what follows.
            EXPECT_EQ(UnitsToBytes(clibUcs2ToGbk, {u, '"'}), "?\"") << std::hex << u;
        }
    }
}

// Every byte of 0x80 or above is a lead byte with its trail byte.
bool IsWholeGbk(const std::string& gbk) {
    // The index moves on once more inside the body when a trail byte is read, so each pass starts
    // at the first byte of a character. B0 A1 41 takes two passes, while a text that ends in B0
    // fails because no trail is left.
    for (size_t i = 0; i < gbk.size(); ++i) {
        auto b = static_cast<unsigned char>(gbk[i]);
        if (b < 0x80) continue;
        if (b == 0x80 || b == 0xFF || i + 1 == gbk.size()) return false;
        auto trail = static_cast<unsigned char>(gbk[++i]);
        // A trail of 0x7F passes, in line with the decoders, which read such a pair as one
        // character.
        if (trail < 0x40 || trail == 0xFF) return false;
    }
    return true;
}

// The cast to unsigned char is needed where char is signed: B1 would otherwise widen to a negative
// int and print as FFFFFFB1, cut by the buffer to "FFF". Four bytes hold two digits, the blank and
// the zero.
std::string Hex(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        char sz[4];
        std::snprintf(sz, sizeof(sz), "%02X ", static_cast<unsigned char>(c));
        out += sz;
    }
    return out;
}

// Drops the code page, flags and the last two arguments so that UnitsToBytes can call the
// Windows-style entry point like a direct converter.
int WideToUtf8(const WCHAR* pw, int nCount, char* psz, int nCap) {
    return WideCharToMultiByte(CP_UTF8, 0, pw, nCount, psz, nCap, nullptr, nullptr);
}

int WideToGbk(const WCHAR* pw, int nCount, char* psz, int nCap) {
    return WideCharToMultiByte(CP_GBK, 0, pw, nCount, psz, nCap, nullptr, nullptr);
}

// Builds the result from the returned count and not from the zero. The output has to fit into 64
// bytes with its zero, which holds for the texts of a few characters passed here.
std::string ConvertText(const std::string& in, UINT nFrom, UINT nTo) {
    char buf[64];
    int n =
        clibConvertCodePageEx(in.data(), static_cast<int>(in.size()), nFrom, buf, sizeof(buf), nTo);
    return std::string(buf, static_cast<size_t>(n));
}

// Every byte of 0x80 and above after and before every lead byte, at the end
// of the text and before a quote. Whatever reads GBK writes UTF-8 that iconv
// accepts (0x80 and 0xFF start no character), counts what it writes, keeps
// the quote, and the UTF-8 comes back as whole GBK characters.
TEST(CodePage, GbkReadersWriteValidUtf8BesideEveryLeadByte) {
    // The loops try 126 leads, 128 bytes, two orders and two tails, 64,512 texts in all, so
    // failures are collected and checked with one assertion after the loops.
    std::vector<std::string> bad;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int b = 0x80; b <= 0xFF; ++b) {
            const char cLead = static_cast<char>(lead);
            const char cByte = static_cast<char>(b);
            for (const std::string& pair : {std::string{cLead, cByte}, std::string{cByte, cLead}}) {
                for (const std::string tail : {"", "\""}) {
                    const std::string gbk = "x" + pair + tail;
                    const std::string direct = BytesToBytes(clibGbkToUtf8, gbk);
                    const std::string viaUnits = ConvertText(gbk, CP_GBK, CP_UTF8);
                    bool bOk = true;
                    // The two results are checked for the same properties but not against each
                    // other, because they may rightly differ: a broken lead is a blank on the
                    // direct route and U+20AC on the way through UTF-16.
                    for (const std::string& utf8 : {direct, viaUnits}) {
                        bOk = bOk && iconvoracle::IsValidUtf8(utf8) && utf8.front() == 'x' &&
                              utf8.compare(utf8.size() - tail.size(), tail.size(), tail) == 0 &&
                              IsWholeGbk(BytesToBytes(clibUtf8ToGbk, utf8));
                    }
                    bOk = bOk &&
                          clibGbkToUtf8(gbk.data(), static_cast<int>(gbk.size()), nullptr, 0) ==
                              static_cast<int>(direct.size()) &&
                          IsWholeGbk(ConvertText(gbk, CP_GBK, CP_GBK));
                    if (!bOk) bad.push_back(Hex(gbk) + "-> " + Hex(direct) + "/ " + Hex(viaUnits));
                }
            }
        }
    }
    // The message is evaluated only when the check fails, and then the list has an entry, so
    // front() is not called on an empty list.
    EXPECT_TRUE(bad.empty()) << bad.size() << " texts, the first: " << bad.front();
}

// All 2,048 surrogate units standing alone: between two characters, at the
// end, twice in a row and in a reversed pair. Each is U+FFFD in UTF-8 (from
// both entry points, and from UTF-8 that encodes it) and "?" in GBK.
TEST(CodePage, LoneSurrogatesBecomeTheReplacementCharacter) {
    const std::string kFffd = "\xEF\xBF\xBD";
    std::vector<std::string> bad;
    for (UINT u = 0xD800; u <= 0xDFFF; ++u) {
        const WCHAR w = static_cast<WCHAR>(u);
        // Finds a high and a low surrogate of which one is the tested unit: D805 gives low DC05
        // and high D805, and DC05 gives the same two. Written low before high, they form the
        // reversed pair.
        const WCHAR low = static_cast<WCHAR>(u < 0xDC00 ? u + 0x400 : u);
        const WCHAR high = static_cast<WCHAR>(low - 0x400);
        const struct {
            Units in;
            std::string want;
            std::string gbk;
        } cases[] = {
            {{'a', w, 'b'}, "a" + kFffd + "b", "a?b"},
            {{'a', w}, "a" + kFffd, "a?"},
            {{w, w}, kFffd + kFffd, "??"},
            {{low, high}, kFffd + kFffd, "??"},
        };
        for (const auto& c : cases) {
            const std::string ours = UnitsToBytes(clibUcs2ToUtf8, c.in);
            const int nCount =
                clibUcs2ToUtf8(c.in.data(), static_cast<int>(c.in.size()), nullptr, 0);
            // The same units written as three-byte sequences, read as UTF-8.
            std::string encoded;
            for (WCHAR unit : c.in) {
                // The general three-byte pattern applied to a surrogate: D800 becomes ED A0 80.
                // Decoders must refuse this form, and each such sequence has to come back as one
                // U+FFFD.
                encoded += unit < 0x80 ? std::string(1, static_cast<char>(unit))
                                       : std::string{static_cast<char>(0xE0 | (unit >> 12)),
                                                     static_cast<char>(0x80 | ((unit >> 6) & 0x3F)),
                                                     static_cast<char>(0x80 | (unit & 0x3F))};
            }
            if (ours != c.want || !iconvoracle::IsValidUtf8(ours) ||
                nCount != static_cast<int>(ours.size()) ||
                UnitsToBytes(WideToUtf8, c.in) != c.want ||
                UnitsToBytes(WideToGbk, c.in) != c.gbk ||
                ConvertText(encoded, CP_UTF8, CP_UTF8) != c.want) {
                // Prints the units as they lie in memory, two bytes each with the low byte first,
                // so D800 appears as 00 D8.
                bad.push_back(
                    Hex(std::string(reinterpret_cast<const char*>(c.in.data()), 2 * c.in.size())) +
                    "-> " + Hex(ours));
            }
        }
    }
    EXPECT_TRUE(bad.empty()) << bad.size() << " texts (UTF-16LE), the first: " << bad.front();
}

TEST(CodePage, CharactersBeyondFfffRoundTripThroughUtf16) {
    const std::string utf8 = "a\xF0\x9F\x98\x80\xF0\xA0\x80\x80z";  // U+1F600, U+20000
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten,
    // 0x200, give DE00. U+20000 leaves 0x10000, which splits into 0x40 and 0, hence D840 and DC00.
    const Units units = {'a', 0xD83D, 0xDE00, 0xD840, 0xDC00, 'z'};
    EXPECT_EQ(Utf8ToUnits(utf8), units);
    EXPECT_EQ(UnitsToBytes(clibUcs2ToUtf8, units), utf8);
    EXPECT_EQ(BytesToBytes(clibUtf8ToGbk, utf8), "a??z");
    EXPECT_EQ(UnitsToBytes(clibUcs2ToGbk, units), "a??z");
    char buf[32];
    // One byte each for "a" and "z" and four for each character between them make 10.
    EXPECT_EQ(clibConvertCodePage(utf8.c_str(), 65001, buf, sizeof(buf), 65001), 10);
    EXPECT_EQ(std::string(buf), utf8);
}

TEST(CodePage, LongTextsUseAHeapWorkArray) {
    std::string utf8;
    std::string gbk;
    for (int i = 0; i < 3000; ++i) {  // 9000 bytes of UTF-8
        utf8 += "\xE4\xB8\xAD";
        gbk += "\xD6\xD0";
    }
    // One byte more than the longer text, so the 9000 bytes of UTF-8 fit exactly with their zero.
    std::vector<char> buf(utf8.size() + 1);
    EXPECT_EQ(clibUtf8ToAnsiEx(utf8.data(), static_cast<int>(utf8.size()), 936, buf.data(),
                               static_cast<int>(buf.size())),
              6000);
    EXPECT_EQ(std::string(buf.data()), gbk);
    EXPECT_EQ(clibAnsiToUtf8Ex(gbk.data(), 6000, 936, buf.data(), static_cast<int>(buf.size())),
              9000);
    EXPECT_EQ(std::string(buf.data()), utf8);
}

// Both functions copy the text unchanged and need room for the zero, so "abc" takes size 4. When
// the room is short, the length decides what is left behind: with -1 the buffer keeps its old
// text, with a counted length it is emptied.
TEST(CodePage, ChineseScriptCopies) {
    struct Case {
        const char* name;
        const char* in;
        int nLen;
        int nSize;
        int want;
        const char* text;  // buffer afterwards, prefilled with "zz"
    } cases[] = {
        {"whole text", "abc", -1, 4, 3, "abc"},   {"whole text, no room", "abc", -1, 3, 0, "zz"},
        {"counted", "abc", 2, 3, 2, "ab"},        {"counted, no room", "abc", 3, 3, 0, ""},
        {"NULL text", nullptr, 3, 8, 0, ""},      {"length 0", "abc", 0, 8, 0, ""},
        {"length below -1", "abc", -2, 8, 0, ""},
    };
    for (auto fn : {clibGbToBig5, clibBig5ToGb}) {
        for (const auto& c : cases) {
            char buf[8] = "zz";
            EXPECT_EQ(fn(c.in, c.nLen, buf, c.nSize), c.want) << c.name;
            EXPECT_STREQ(buf, c.text) << c.name;
        }
        char buf[8] = "zz";
        EXPECT_EQ(fn("abc", -1, buf, 0), 0);
        EXPECT_STREQ(buf, "zz");
        EXPECT_EQ(fn("abc", -1, nullptr, 8), 0);
        // Source and target may be the same buffer.
        char self[8] = "abc";
        EXPECT_EQ(fn(self, 3, self, 8), 3);
        EXPECT_STREQ(self, "abc");
    }
}

// The text has ten characters, so size 10 lacks room for the zero and size 11 has it. The text is
// emptied at size 10 between 936 and 950, but stays as it is when the target is 65001 or equals
// the source.
TEST(CodePage, ConvertChineseOnlyClearsTextsTooLong) {
    struct Case {
        UINT nFrom, nTo;
        BOOL bReverse;
        int nSize;
        bool bCleared;
    } cases[] = {
        {936, 950, FALSE, 10, true},  {936, 950, FALSE, 11, false},   {950, 936, TRUE, 10, true},
        {950, 936, FALSE, 11, false}, {936, 65001, FALSE, 10, false}, {936, 936, FALSE, 10, false},
    };
    for (const auto& c : cases) {
        char text[16] = "0123456789";
        clibConvertChinese(text, c.nSize, c.nFrom, c.nTo, c.bReverse);
        EXPECT_STREQ(text, c.bCleared ? "" : "0123456789") << c.nFrom << "->" << c.nTo;
    }
    // A NULL text has nothing to compare afterwards; the call just has to return.
    clibConvertChinese(nullptr, 10, 936, 950, FALSE);
}

}  // namespace
