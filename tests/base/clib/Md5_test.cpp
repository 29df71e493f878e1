#include "base/clib/Md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

std::string Hex(const BYTE* p, size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    return s;
}

struct Rfc1321Case {
    const char* pszText;
    const char* pszDigest;
};

// The test suite of RFC 1321.
const Rfc1321Case kRfc1321[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(ClibMD5, Rfc1321Vectors) {
    for (const auto& c : kRfc1321) {
        clibMD5Context ctx;
        BYTE digest[16];
        clibMD5Init(&ctx);
        clibMD5Update(&ctx, c.pszText, static_cast<UINT>(std::strlen(c.pszText)));
        clibMD5Final(digest, &ctx);
        EXPECT_EQ(Hex(digest, 16), c.pszDigest) << '"' << c.pszText << '"';

        char szHex[33];
        clibMD5HexOfString(c.pszText, szHex);
        EXPECT_STREQ(szHex, c.pszDigest);
    }
}

TEST(ClibMD5, SplitUpdatesGiveTheSameDigest) {
    std::string msg;
    for (int i = 0; i < 300; ++i)
        msg += static_cast<char>('A' + i * 7 % 53);
    BYTE whole[16];
    clibMD5OfBuffer(msg.data(), static_cast<int>(msg.size()), whole);
    for (size_t piece : {1u, 63u, 64u, 65u}) {
        clibMD5Context ctx;
        clibMD5Init(&ctx);
        for (size_t at = 0; at < msg.size(); at += piece) {
            size_t n = std::min(piece, msg.size() - at);
            clibMD5Update(&ctx, msg.data() + at, static_cast<UINT>(n));
        }
        BYTE split[16];
        clibMD5Final(split, &ctx);
        EXPECT_EQ(Hex(split, 16), Hex(whole, 16)) << "pieces of " << piece;
    }
}

TEST(ClibMD5, FinalWipesTheContext) {
    clibMD5Context ctx;
    BYTE digest[16];
    clibMD5Init(&ctx);
    clibMD5Update(&ctx, "secret text", 11);
    clibMD5Final(digest, &ctx);
    clibMD5Context zero;
    std::memset(&zero, 0, sizeof(zero));
    EXPECT_EQ(std::memcmp(&ctx, &zero, sizeof(ctx)), 0);
}

TEST(ClibMD5, EmptyAndNullInputs) {
    BYTE digest[16];
    std::memset(digest, 0xAA, sizeof(digest));
    clibMD5OfBuffer("abc", 0, digest);
    EXPECT_EQ(Hex(digest, 16), std::string(32, '0'));  // not the digest of empty input
    std::memset(digest, 0xAA, sizeof(digest));
    clibMD5OfBuffer(nullptr, 5, digest);
    EXPECT_EQ(Hex(digest, 16), std::string(32, '0'));
    clibMD5OfString(nullptr, digest);
    EXPECT_EQ(Hex(digest, 16), std::string(32, '0'));
    clibMD5OfString("", digest);
    EXPECT_EQ(Hex(digest, 16), "d41d8cd98f00b204e9800998ecf8427e");

    char szHex[33];
    clibMD5HexOfBuffer("abc", 0, szHex);
    EXPECT_STREQ(szHex, "d41d8cd98f00b204e9800998ecf8427e");
    clibMD5HexOfBuffer("abc", 3, nullptr);  // receives nothing, does not crash
}

TEST(ClibMD5, HexFormIsLowerCase32Digits) {
    char szHex[40];
    std::memset(szHex, 'x', sizeof(szHex));
    clibMD5HexOfBuffer("message digest", 14, szHex);
    EXPECT_EQ(std::strlen(szHex), 32u);
    for (int i = 0; i < 32; ++i)
        EXPECT_TRUE(std::isdigit(szHex[i]) || std::islower(szHex[i]));
}

TEST(ClibMD5, EqualNeedsTwoDigests) {
    BYTE a[16] = {0}, b[16] = {0};
    EXPECT_TRUE(clibMD5Equal(a, b));
    b[15] = 1;
    EXPECT_FALSE(clibMD5Equal(a, b));
    EXPECT_FALSE(clibMD5Equal(a, nullptr));  // also for an all-zero digest
    EXPECT_FALSE(clibMD5Equal(nullptr, a));
}

}  // namespace
