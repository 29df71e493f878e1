/*
 * Checks the text helpers below the XML reader and writer: the ASCII test, and the conversion
 * between code pages by way of UTF-16. The random test is the core. It converts the same bytes in
 * one call of the platform functions, in pieces through XmlConvertRuns and as a whole through
 * XmlConvertText, and wants identical results.
 */
#include "data/xml/XmlText.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/clib/CodePage.h"

namespace {

TEST(XmlText, AsciiTest) {
    std::string text(1000, 'a');
    EXPECT_TRUE(XmlIsAscii(text.data(), text.size()));
    // 7 and 8 lie on either side of an eight-byte boundary, 0 and 999 at the two ends, so a scan
    // by words that skips its head or tail is caught.
    for (size_t at : {0u, 7u, 8u, 500u, 999u}) {
        std::string t = text;
        t[at] = '\x80';
        EXPECT_FALSE(XmlIsAscii(t.data(), t.size())) << at;
    }
    EXPECT_TRUE(XmlIsAscii("", 0));
}

TEST(XmlText, CodePagesThatKeepAscii) {
    for (UINT cp : {0u, 936u, 1252u, 54936u, 65001u})
        EXPECT_TRUE(XmlCodePageKeepsAscii(cp)) << cp;
    for (UINT cp : {950u, 65000u, 1200u})
        EXPECT_FALSE(XmlCodePageKeepsAscii(cp)) << cp;
}

TEST(XmlText, ConversionsThroughUtf16) {
    CXmlWorkBlock out;
    const char kUtf8[] = "a\xe4\xb8\xad\xe6\x96\x87z";
    // Eight UTF-8 bytes, 1 + 3 + 3 + 1, become six in GBK, 1 + 2 + 2 + 1. The result is also
    // closed with a zero, which the length does not count.
    ASSERT_EQ(XmlConvertText(kUtf8, 8, 65001, 936, out), 6);
    EXPECT_STREQ(out.Get(), "a\xd6\xd0\xce\xc4z");
    CXmlWorkBlock back;
    ASSERT_EQ(XmlConvertText(out.Get(), 6, 936, 65001, back), 8);
    EXPECT_STREQ(back.Get(), kUtf8);
    ASSERT_EQ(XmlConvertText("plain", 5, 65001, 936, out), 5);
    EXPECT_STREQ(out.Get(), "plain");
    // A code page that is not converted fails even for plain ASCII. Empty input gives -1 as well,
    // so a caller must deal with it before looking at the result.
    EXPECT_EQ(XmlConvertText("plain", 5, 65000, 936, out), -1);
    EXPECT_EQ(XmlConvertText(kUtf8, 8, 65001, 950, out), -1);
    EXPECT_EQ(XmlConvertText("", 0, 65001, 936, out), -1);
    // Large texts go to the heap.
    std::string big(100000, 'b');
    big += "\xe4\xb8\xad";
    ASSERT_EQ(XmlConvertText(big.data(), static_cast<int>(big.size()), 65001, 936, out), 100002);
    EXPECT_GE(out.Size(), 100003u);
}

// The text as one MultiByteToWideChar and WideCharToMultiByte would give it.
std::string WholeConversion(const std::string& text, UINT nFrom, UINT nTo) {
    // A byte gives at most one UTF-16 unit and a unit at most three bytes, so neither buffer can
    // be too short.
    std::vector<WCHAR> units(text.size() + 1);
    int nUnits = MultiByteToWideChar(nFrom, 0, text.data(), static_cast<int>(text.size()),
                                     units.data(), static_cast<int>(units.size()));
    std::string out(3 * text.size() + 3, '\0');
    int n = WideCharToMultiByte(nTo, 0, units.data(), nUnits, out.data(),
                                static_cast<int>(out.size()), nullptr, nullptr);
    // A failed conversion becomes an empty string, which the comparison in the random test relies
    // on.
    out.resize(static_cast<size_t>(n > 0 ? n : 0));
    return out;
}

// Fed in pieces of random length, as the writer's staging block does.
std::string PiecewiseConversion(const std::string& text, UINT nFrom, UINT nTo, std::mt19937& rng) {
    std::string out(3 * text.size() + 3, '\0');
    int nOut = 0;
    std::string pending;
    size_t at = 0;
    while (at < text.size() || !pending.empty()) {
        size_t nPiece = std::uniform_int_distribution<size_t>(1, 40)(rng);
        pending += text.substr(at, nPiece);
        at += std::min(nPiece, text.size() - at);
        // Until the last piece, a character cut at the end of pending may be left unconverted;
        // bFinal says that nothing follows and the rest must be dealt with now.
        bool bFinal = at >= text.size();
        int nUsed = 0;
        int n =
            XmlConvertRuns(pending.data(), static_cast<int>(pending.size()), nFrom, nTo,
                           out.data() + nOut, static_cast<int>(out.size()) - nOut, &nUsed, bFinal);
        EXPECT_GE(n, 0);
        nOut += n;
        // Bytes that were not used stay at the front and are completed by the next piece.
        pending.erase(0, static_cast<size_t>(nUsed));
        if (bFinal) break;
    }
    out.resize(static_cast<size_t>(nOut));
    return out;
}

TEST(XmlText, PiecewiseConversionEqualsWholeConversion) {
    // The constant seed makes a failing round repeatable.
    std::mt19937 rng(1234);
    // Lead and trail bytes of GBK and UTF-8 are mixed with bytes that are invalid in one or the
    // other, so malformed and cut sequences turn up constantly.
    const unsigned char kBytes[] = {'a',  '<',  ' ',  '\n', 0x40, 0x7F, 0x80, 0x81, 0xA1, 0xB0,
                                    0xC3, 0xD6, 0xE4, 0xE6, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF, 0x9F};
    for (int round = 0; round < 400; ++round) {
        std::string text;
        size_t nLen = std::uniform_int_distribution<size_t>(1, 300)(rng);
        for (size_t i = 0; i < nLen; ++i)
            text += static_cast<char>(kBytes[rng() % sizeof(kBytes)]);
        for (auto [nFrom, nTo] :
             {std::pair<UINT, UINT>{936, 65001}, {65001, 936}, {65001, 65001}, {936, 936}}) {
            std::string whole = WholeConversion(text, nFrom, nTo);
            EXPECT_EQ(PiecewiseConversion(text, nFrom, nTo, rng), whole) << round << " " << nFrom;
            CXmlWorkBlock out;
            int n = XmlConvertText(text.data(), static_cast<int>(text.size()), nFrom, nTo, out);
            EXPECT_EQ(n <= 0 ? std::string() : std::string(out.Get(), static_cast<size_t>(n)),
                      whole)
                << round << " " << nFrom;
        }
    }
}

}  // namespace
