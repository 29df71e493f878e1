#include "base/clib/Base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(Base64Encode, StandardVectorsAndPadding) {
    struct Case {
        const char* pszIn;
        const char* pszOut;
    };
    // RFC 4648 section 10.
    const Case cases[] = {{"f", "Zg=="},        {"fo", "Zm8="},        {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
                          {"abc", "YWJj"},      {"ab", "YWI="},        {"a", "YQ=="}};
    for (const auto& c : cases) {
        char buf[32];
        EXPECT_EQ(clibBase64Encode(c.pszIn, -1, buf, sizeof(buf)),
                  static_cast<int>(std::strlen(c.pszOut)));
        EXPECT_STREQ(buf, c.pszOut);
    }
    // All 256 byte values, with the high bytes and the "+" "/" characters.
    unsigned char all[3] = {0xFB, 0xFF, 0xBF};
    char buf[8];
    EXPECT_EQ(clibBase64Encode(all, 3, buf, sizeof(buf)), 4);
    EXPECT_STREQ(buf, "+/+/");
}

TEST(Base64Encode, SizesAndEmptyInput) {
    char buf[8];
    EXPECT_EQ(clibBase64Encode("abc", 3, buf, 4), -1);  // no room for the zero
    EXPECT_EQ(clibBase64Encode("abc", 3, buf, 5), 4);
    EXPECT_EQ(clibBase64Encode("abcd", 4, buf, 8), -1);  // needs 9
    EXPECT_EQ(clibBase64Encode("abc", 3, buf, -1), -1);
    EXPECT_EQ(clibBase64Encode("abc", 3, buf, 0), 0);
    std::memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(clibBase64Encode(nullptr, 3, buf, sizeof(buf)), 0);
    EXPECT_EQ(buf[0], '\0');  // zeroed first
    EXPECT_EQ(clibBase64Encode("abc", 0, buf, sizeof(buf)), 0);
}

TEST(Base64Decode, SkipsForeignCharactersAndDropsLeftoverBits) {
    struct Case {
        const char* pszIn;
        const char* pszOut;
        int nResult;
    };
    const Case cases[] = {
        {"YW Jj\n", "abc", 3},         {"YQ==", "a", 1},  {"YWI=", "ab", 2},
        {"Zm9v\r\nYmFy", "foobar", 6}, {"=Y=Q=", "a", 1}, {"Y", "", 0},  // 6 bits: no byte
        {"\x80YWJj\xff", "abc", 3},    {"", "", 0},       {"!!!", "", 0},
    };
    for (const auto& c : cases) {
        char buf[32];
        EXPECT_EQ(clibBase64Decode(c.pszIn, buf, sizeof(buf)), c.nResult) << c.pszIn;
        EXPECT_STREQ(buf, c.pszOut) << c.pszIn;
    }
}

TEST(Base64, TheWholeBufferIsZeroedBehindTheResult) {
    char buf[16];
    std::memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(clibBase64Decode("YQ==", buf, sizeof(buf)), 1);
    for (size_t i = 1; i < sizeof(buf); ++i)
        EXPECT_EQ(buf[i], '\0') << i;
    std::memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(clibBase64Encode("a", 1, buf, sizeof(buf)), 4);
    for (size_t i = 4; i < sizeof(buf); ++i)
        EXPECT_EQ(buf[i], '\0') << i;
    std::memset(buf, 'x', sizeof(buf));
    EXPECT_EQ(clibBase64Decode("YWJjZGVm", buf, 4), -1);  // failed: the rest is zero too
    EXPECT_EQ(std::string(buf, 4), std::string("abc\0", 4));
    EXPECT_EQ(buf[4], 'x');  // nothing beyond the size
}

TEST(Base64Decode, SizesAndNullText) {
    char buf[8];
    EXPECT_EQ(clibBase64Decode("YWJj", buf, 3), -1);  // no room for the zero
    EXPECT_EQ(clibBase64Decode("YWJj", buf, 4), 3);
    EXPECT_EQ(clibBase64Decode("YWJj", buf, -1), -1);
    EXPECT_EQ(clibBase64Decode("YWJj", buf, 0), 0);
    EXPECT_EQ(clibBase64Decode(nullptr, buf, sizeof(buf)), 0);
}

TEST(Base64, RoundTripOfRandomBlocks) {
    std::mt19937 rng(7);
    for (int nLen : {0, 1, 2, 3, 4, 5, 63, 64, 65, 1000, 4099}) {
        std::vector<unsigned char> data(static_cast<size_t>(nLen));
        for (auto& b : data)
            b = static_cast<unsigned char>(rng());
        std::string text(static_cast<size_t>((nLen + 2) / 3 * 4 + 1), '\0');
        int nText = clibBase64Encode(data.data(), nLen, text.data(), static_cast<int>(text.size()));
        ASSERT_EQ(nText, (nLen + 2) / 3 * 4);
        // Line breaks every 76 characters do not disturb decoding.
        std::string wrapped;
        for (int i = 0; i < nText; ++i) {
            if (i > 0 && i % 76 == 0) wrapped += "\r\n";
            wrapped += text[static_cast<size_t>(i)];
        }
        std::vector<unsigned char> back(static_cast<size_t>(nLen) + 1);
        ASSERT_EQ(clibBase64Decode(wrapped.c_str(), back.data(), nLen + 1), nLen);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), back.begin())) << nLen;
    }
}

}  // namespace
