#include "crypto/symmetric/Md2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/crypto/symmetric/TestBytes.h"

namespace {

using testbytes::ToHex;

struct Rfc1319Case {
    const char* pszText;
    const char* pszDigest;
};

// The test suite of RFC 1319.
const Rfc1319Case kRfc1319[] = {
    {"", "8350E5A3E24C153DF2275C9F80692773"},
    {"a", "32EC01EC4A6DAC72C0AB96FB34C0B5D1"},
    {"abc", "DA853B0D3F88D99B30283A69E6DED6BB"},
    {"message digest", "AB4F496BFB2A530B219FF33031FE06B0"},
    {"abcdefghijklmnopqrstuvwxyz", "4E8DDFF3650292AB5A4108C3AA47940B"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "DA33DEF2A42DF13975352846C30338CD"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "D5976F79D83D3A0DC9806C3C66F3EFD8"},
};

TEST(Md2, Rfc1319Vectors) {
    TMD2 md2;
    EXPECT_EQ(md2.DigestSize(), 16);
    for (const auto& c : kRfc1319) {
        BYTE d[16];
        md2.CalculateDigest(d, reinterpret_cast<const BYTE*>(c.pszText),
                            static_cast<UINT>(std::strlen(c.pszText)));
        EXPECT_EQ(ToHex(d, 16), c.pszDigest) << '"' << c.pszText << '"';
    }
}

TEST(Md2, PiecesAccumulate) {
    const char* pszText = kRfc1319[6].pszText;  // 80 characters
    for (size_t nPiece : {1u, 15u, 16u, 17u, 63u, 64u, 65u}) {
        TMD2 md2;
        for (size_t at = 0; at < 80; at += nPiece) {
            size_t n = std::min<size_t>(nPiece, 80 - at);
            md2.Update(reinterpret_cast<const BYTE*>(pszText) + at, static_cast<UINT>(n));
        }
        BYTE d[16];
        md2.Final(d);
        EXPECT_EQ(ToHex(d, 16), kRfc1319[6].pszDigest) << nPiece;
    }
}

}  // namespace
