#include "data/ix/ixfunc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/data/ix/IXDictFixtures.h"

namespace {

std::string Escape(const std::string& in) {
    std::vector<char> out(in.size() * 2 + 1);
    int n =
        IXEscape(in.data(), static_cast<int>(in.size()), out.data(), static_cast<int>(out.size()));
    return n < 0 ? "<fail>" : std::string(out.data(), static_cast<size_t>(n));
}

std::string Unescape(const std::string& in, int nCapacity = 4096) {
    std::vector<char> out(static_cast<size_t>(nCapacity) + 1);
    int n = IXUnescape(in.data(), static_cast<int>(in.size()), out.data(), nCapacity);
    return n < 0 ? "<fail>" : std::string(out.data(), static_cast<size_t>(n));
}

TEST(IXEscape, ControlBytesBarAndBackslash) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"|", "\\s"},
        {"\r\n", "\\r\\n"},
        {std::string("\x10\x1f", 2), std::string("\x10\x1f", 2)},
        {"a\\b", "a\\\\b"},
        {std::string("\0\1\2\3\4\5\6\7\x08\t\n\x0b\x0c\r\x0e\x0f", 16),
         "\\0\\1\\2\\3\\4\\5\\6\\7\\8\\t\\n\\b\\c\\r\\e\\f"},
        // A GBK character whose second byte is '|' or '\' is escaped byte by byte.
        {"\x81\x7c", "\x81\\s"},
        {"\x81\x5c", "\x81\\\\"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(Escape(c.in), c.out);
        EXPECT_EQ(Unescape(c.out), c.in);
    }
}

TEST(IXEscape, EveryByteRoundTrips) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    std::string escaped = Escape(all);
    EXPECT_EQ(escaped.find('|'), std::string::npos);
    EXPECT_EQ(escaped.find('\n'), std::string::npos);
    EXPECT_EQ(escaped.find('\r'), std::string::npos);
    EXPECT_EQ(Unescape(escaped), all);
}

TEST(IXEscape, Bounds) {
    char sz[4];
    EXPECT_EQ(IXEscape("abc", 3, sz, 4), 3);
    EXPECT_EQ(IXEscape("abc", 3, sz, 3), -1);  // no room for the NUL
    EXPECT_EQ(IXEscape("a|", 2, sz, 4), 3);
    EXPECT_EQ(IXEscape("a|", 2, sz, 3), -1);
    char szTwice[5];  // every byte escaped and the NUL, exactly
    EXPECT_EQ(IXEscape("||", 2, szTwice, 5), 4);
    EXPECT_STREQ(szTwice, "\\s\\s");
    EXPECT_EQ(IXEscape("||", 2, szTwice, 4), -1);
    EXPECT_EQ(Unescape("\\x"), "<fail>");
    EXPECT_EQ(Unescape("ab\\"), "<fail>");
    EXPECT_EQ(Unescape("abc", 2), "<fail>");
    EXPECT_EQ(Unescape("abc", 3), "abc");
    char out[8];
    EXPECT_EQ(IXUnescapeStr("a\\sb", out, 8), 3);
    EXPECT_EQ(std::string(out, 3), "a|b");
}

std::string B64(const std::string& in) {
    std::vector<char> out(in.size() * 2 + 8);
    int n = IXBase64Encode(in.data(), static_cast<int>(in.size()), out.data(),
                           static_cast<int>(out.size()));
    return n < 0 ? "<fail>" : std::string(out.data(), static_cast<size_t>(n));
}

std::string UnB64(const std::string& in, int nCapacity = 256) {
    std::vector<char> out(static_cast<size_t>(nCapacity) + 1);
    int n = IXBase64Decode(in.data(), static_cast<int>(in.size()), out.data(), nCapacity);
    return n < 0 ? "<fail>" : std::string(out.data(), static_cast<size_t>(n));
}

TEST(IXBase64, StandardAlphabetWithPadding) {
    EXPECT_EQ(B64("abc"), "YWJj");
    EXPECT_EQ(B64("a"), "YQ==");
    EXPECT_EQ(B64("ab"), "YWI=");
    EXPECT_EQ(B64(""), "");
    EXPECT_EQ(B64(std::string("\xfb\xff", 2)), "+/8=");
    char sz[5];
    EXPECT_EQ(IXBase64Encode("abc", 3, sz, 5), 4);
    EXPECT_EQ(IXBase64Encode("abc", 3, sz, 4), -1);

    std::mt19937 rng(3);
    for (int n = 0; n < 40; ++n) {
        std::string data;
        for (int i = 0; i < n; ++i)
            data += static_cast<char>(rng());
        EXPECT_EQ(UnB64(B64(data)), data);
    }
}

TEST(IXBase64, DecodingRules) {
    EXPECT_EQ(UnB64("YQ"), "a");  // positions past the length count as '='
    EXPECT_EQ(UnB64("YWI"), "ab");
    EXPECT_EQ(UnB64("Y==="), "<fail>");
    EXPECT_EQ(UnB64("YWJj", 2), "<fail>");
    EXPECT_EQ(UnB64("YW!j"), UnB64("YWAj"));  // outside the alphabet: zero bits
    char out[8];
    EXPECT_EQ(IXBase64DecodeStr(" \tYWJj", out, 8), 3);
    EXPECT_EQ(std::string(out, 3), "abc");
    EXPECT_EQ(IXBase64DecodeStr("YWJ", out, 8), -1);
    EXPECT_EQ(IXBase64DecodeStr("", out, 8), 0);
}

TEST(IX4X, RoundTripAndLimits) {
    char sz4x[64];
    char szBack[32];
    const char* pszText = "A1\xb9\xfa|z";
    IXTo4X(pszText, sz4x, sizeof(sz4x));
    EXPECT_EQ(std::strlen(sz4x), 3 * std::strlen(pszText));
    EXPECT_EQ(std::strspn(sz4x, "0123456789"), std::strlen(sz4x));
    EXPECT_STREQ(IXFrom4X(sz4x, szBack, sizeof(szBack)), pszText);

    char szSmall[5];
    IXTo4X("ab", szSmall, sizeof(szSmall));  // stops inside the second triple
    EXPECT_EQ(std::strlen(szSmall), 4u);
    EXPECT_STREQ(IXFrom4X(szSmall, szBack, sizeof(szBack)), "a");
    EXPECT_STREQ(IXFrom4X(sz4x, szBack, 3), "A1");
    EXPECT_STREQ(IXTo4X(nullptr, sz4x, sizeof(sz4x)), "");
}

TEST(IXHex, UpperCaseOutAnyCaseIn) {
    BYTE aby[3] = {0x0a, 0xbc, 0xff};
    char sz[7];
    EXPECT_EQ(IXHexEncode(aby, 3, sz), 6);
    EXPECT_EQ(std::string(sz, 6), "0ABCFF");
    BYTE out[3] = {};
    EXPECT_EQ(IXHexDecode("0aBcfF", 6, out), 3);
    EXPECT_EQ(std::memcmp(out, aby, 3), 0);
    EXPECT_EQ(IXHexDecode("0ab", 3, out), -1);
    EXPECT_EQ(IXHexDecode("0g", 2, out), -1);
}

TEST(IXCodePage, HooksCopyTheText) {
    char sz[8];
    EXPECT_EQ(IXConvert936To950("\xb9\xfa", -1, sz, 8), 2);
    EXPECT_STREQ(sz, "\xb9\xfa");
    EXPECT_EQ(IXConvert950To936("abcdefgh", 8, sz, 8), 0);

    struct Case {
        UINT nFrom;
        UINT nTo;
        int nSize;
        const char* pszExpected;
    } cases[] = {
        {936, 950, 21, "abc"}, {950, 936, 21, "abc"},  {936, 950, 3, ""},
        {936, 936, 3, "abc"},  {936, 65001, 3, "abc"},
    };
    for (const auto& c : cases) {
        char szText[32] = "abc";
        IXConvertTextCodePage(szText, c.nSize, c.nFrom, c.nTo, FALSE);
        EXPECT_STREQ(szText, c.pszExpected);
    }
}

TEST(IXMem, FindsBytesAndTexts) {
    const char* p = "ab\0cd\r\nx";
    EXPECT_EQ(IXMemChr(p, 8, 'c'), p + 3);
    EXPECT_EQ(IXMemChr(p, 3, 'c'), nullptr);
    EXPECT_EQ(IXMemStr(p, 8, "\r\n"), p + 5);
    EXPECT_EQ(IXMemStr(p, 6, "\r\n"), nullptr);
    EXPECT_EQ(IXMemStr(p, 8, ""), p);
}

TEST(IXTokens, NextTokenWalksTheInput) {
    const char* pszText = "a|bc||d|";
    const char* pPos = pszText;
    int nRemain = 8;
    std::vector<std::string> tokens;
    const char* pToken = nullptr;
    int nToken = 0;
    while (IXNextToken(&pPos, &nRemain, '|', &pToken, &nToken))
        tokens.push_back(pToken ? std::string(pToken, static_cast<size_t>(nToken)) : "<null>");
    EXPECT_EQ(tokens, (std::vector<std::string>{"a", "bc", "<null>", "d"}));
    EXPECT_EQ(pPos, nullptr);

    pPos = "xyz";
    nRemain = 3;
    ASSERT_TRUE(IXNextToken(&pPos, &nRemain, '|', &pToken, &nToken));
    EXPECT_EQ(nToken, 3);
    EXPECT_EQ(pPos, nullptr);
    EXPECT_FALSE(IXNextToken(&pPos, &nRemain, '|', &pToken, &nToken));
}

std::vector<std::string> Split(std::string text, bool bBrackets, int nMax = 8) {
    std::vector<char*> parts(static_cast<size_t>(nMax));
    int n = IXSplit(text.data(), ',', bBrackets, parts.data(), nMax);
    if (n < 0) return {"<fail>"};
    return std::vector<std::string>(parts.begin(), parts.begin() + n);
}

TEST(IXTokens, SplitTrimsAndKeepsBrackets) {
    EXPECT_EQ(Split(" a ,\tb\t, c", false), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Split("", false), (std::vector<std::string>{""}));
    EXPECT_EQ(Split("a,,b", false), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(Split("a,b,c", false, 2), (std::vector<std::string>{"<fail>"}));
    EXPECT_EQ(Split("[a,b],c", true), (std::vector<std::string>{"a,b", "c"}));
    EXPECT_EQ(Split("[a,[b,c]],d", true), (std::vector<std::string>{"a, b,c", "d"}));
    EXPECT_EQ(Split("[a,b", true), (std::vector<std::string>{"<fail>"}));
    EXPECT_EQ(Split("[a,b]", false), (std::vector<std::string>{"[a", "b]"}));
    char szText[] = " \t x y\t ";
    EXPECT_STREQ(IXTrim(szText), "x y");
}

TEST(IXDates, BuildDateAndTime) {
    struct DateCase {
        const char* psz;
        DWORD dw;
    } dates[] = {
        {"Jan 15 2024", 20240115}, {"mar  5 2024", 20240305}, {"DEC 31 1999", 19991231},
        {"Foo 1 2000", 20001301},  {"Jan 15", 100},           {"Jan15", 0},
    };
    for (const auto& c : dates) {
        DWORD dw = 1;
        IXParseBuildDate(c.psz, &dw);
        EXPECT_EQ(dw, c.dw) << c.psz;
    }
    struct TimeCase {
        const char* psz;
        DWORD dw;
    } times[] = {{"12:34:56", 123456}, {"9: 5: 7", 90507}, {"12:34", 123400}, {"1234", 0}};
    for (const auto& c : times) {
        DWORD dw = 1;
        IXParseBuildTime(c.psz, &dw);
        EXPECT_EQ(dw, c.dw) << c.psz;
    }
}

TEST(IXDates, TimeStamps) {
    LONG nExpected = LocalSeconds(2024, 3, 5, 9, 30, 15);
    EXPECT_EQ(IXParseDateTime("2024-03-05 09:30:15"), nExpected);
    EXPECT_EQ(IXParseTimeStamp("2024-3-5 9:30:15"), nExpected);
    EXPECT_EQ(IXMakeLocalTime(20240305, 93015), nExpected);
    for (const char* psz : {"2024-03-05", "2024-03 09:30:15", "2024-03-05 09:30",
                            "2024-03-05  09:30:15", "2024-03-05 09:30:15 x"}) {
        EXPECT_EQ(IXParseDateTime(psz), 0) << psz;
    }
}

TEST(IXGbk, CharacterLengths) {
    struct Case {
        const char* p;
        int nRemain;
        int nLength;
    } cases[] = {
        {"a", 1, 1},        {"\xb9\xfa", 2, 2},         {"\xb9", 1, 1},         {"\x81\x5c", 2, 2},
        {"\x81\x7f", 2, 1}, {"\x81\x30\x81\x30", 4, 4}, {"\x81\x30\x81", 3, 1}, {"\x80\x40", 2, 1},
        {"\xff\xa1", 2, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IXGbkCharLength(reinterpret_cast<const BYTE*>(c.p), c.nRemain), c.nLength);
}

}  // namespace
