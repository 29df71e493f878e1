#include "ui/util/Base64Buf.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/clib/Alloc.h"

namespace {

std::string OpenSslEncode(const std::string& bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

TEST(Base64Buf, EncodeAndDecodeAgreeWithOpenSsl) {
    std::mt19937 rng(64);
    for (size_t nLength : {0u, 1u, 2u, 3u, 4u, 5u, 57u, 1000u}) {
        std::string bytes(nLength, '\0');
        for (char& c : bytes)
            c = static_cast<char>(rng());
        char* pszText =
            Base64EncodeBuf(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        ASSERT_NE(pszText, nullptr);
        EXPECT_EQ(std::string(pszText), OpenSslEncode(bytes));
        size_t nDecoded = 99;
        unsigned char* pBytes = Base64DecodeBuf(pszText, &nDecoded);
        ASSERT_NE(pBytes, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(pBytes), nDecoded), bytes);
        clibFree(pszText, __FILE__, __LINE__);
        clibFree(pBytes, __FILE__, __LINE__);
    }
    EXPECT_EQ(Base64EncodeBuf(nullptr, 3), nullptr);
}

TEST(Base64Buf, DecodeBufFollowsItsGroups) {
    struct Case {
        const char* pszText;
        std::string expected;
    } cases[] = {
        {"QQ==", "A"},
        {"QUJD", "ABC"},
        {"QUI=", "AB"},
        {"QUJ", ""},                       // fewer than four characters
        {"QUJDRA", "ABC"},                 // characters after the last group ignored
        {"Q!==", std::string("\x40", 1)},  // "!" counts as 0
    };
    for (const Case& c : cases) {
        size_t nLength = 99;
        unsigned char* p = Base64DecodeBuf(c.pszText, &nLength);
        ASSERT_NE(p, nullptr) << c.pszText;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(p), nLength), c.expected) << c.pszText;
        clibFree(p, __FILE__, __LINE__);
    }
    size_t nLength = 7;
    EXPECT_EQ(Base64DecodeBuf(nullptr, &nLength), nullptr);
    EXPECT_EQ(nLength, 0u);
}

TEST(Base64Buf, CallerBuffersAreNeverOverrun) {
    const unsigned char kBytes[] = {'A', 'B', 'C', 'D'};
    // "QUJDRA==" and its zero: nine bytes.
    char sz[16];
    std::memset(sz, '#', sizeof(sz));
    EXPECT_EQ(Base64EncodeToBuf(kBytes, 4, sz, 8), -1);
    EXPECT_EQ(sz[0], '#');  // nothing written
    EXPECT_EQ(Base64EncodeToBuf(kBytes, 4, sz, 9), 8);
    EXPECT_STREQ(sz, "QUJDRA==");
    EXPECT_EQ(Base64EncodeToBuf(kBytes, 0, sz, 1), 0);
    EXPECT_STREQ(sz, "");

    struct Case {
        const char* pszText;
        size_t nCapacity;
        long nExpected;
        std::string bytes;
        const char* pszCompacted;  // the text after the call
    } cases[] = {
        {"QU\r\nJD RA==", 4, 4, "ABCD", "QUJDRA=="},
        {"QU\r\nJD RA==", 3, -1, "", "QU\r\nJD RA=="},  // one byte short: untouched
        {"Q-U-J-D", 3, 3, "ABC", "QUJD"},
        {"QQ", 10, 0, "", "QQ"},
        {"", 0, 0, "", ""},
    };
    for (const Case& c : cases) {
        std::string text = c.pszText;
        std::vector<unsigned char> out(c.nCapacity + 1, 0xEE);
        long n = Base64DecodeInPlace(text.data(), out.data(), c.nCapacity);
        EXPECT_EQ(n, c.nExpected) << c.pszText;
        EXPECT_STREQ(text.c_str(), c.pszCompacted);
        if (n >= 0) {
            EXPECT_EQ(std::string(out.begin(), out.begin() + n), c.bytes);
        }
        EXPECT_EQ(out[c.nCapacity], 0xEE) << c.pszText;  // nothing past the capacity
        if (n < 0) {
            EXPECT_EQ(out[0], 0xEE);
        }
    }
    EXPECT_EQ(Base64DecodeInPlace(nullptr, nullptr, 0), -1);
}

TEST(Base64Buf, CharacterTestAndValue) {
    struct Case {
        int c;
        int bIsChar;
        int nValue;
    } cases[] = {{'A', 1, 0},  {'Z', 1, 25},  {'a', 1, 26}, {'z', 1, 51}, {'0', 1, 52},
                 {'9', 1, 61}, {'+', 1, 62},  {'/', 1, 63}, {'=', 1, 63}, {'-', 0, 63},
                 {' ', 0, 63}, {0x80, 0, 63}, {-1, 0, 63}};
    for (const Case& c : cases) {
        EXPECT_EQ(Base64IsChar(c.c), c.bIsChar) << c.c;
        EXPECT_EQ(Base64CharValue(c.c), c.nValue) << c.c;
    }
    char* pszCopy = Base64DupStr("text");
    ASSERT_NE(pszCopy, nullptr);
    EXPECT_STREQ(pszCopy, "text");
    char* pszRoom = Base64AllocStr("text");
    ASSERT_NE(pszRoom, nullptr);
    EXPECT_EQ(std::string(pszRoom, 5), std::string(5, '\0'));
    clibFree(pszCopy, __FILE__, __LINE__);
    clibFree(pszRoom, __FILE__, __LINE__);
    EXPECT_EQ(Base64DupStr(nullptr), nullptr);
    EXPECT_EQ(Base64AllocStr(nullptr), nullptr);
}

}  // namespace
