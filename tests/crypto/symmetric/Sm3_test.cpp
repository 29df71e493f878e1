#include "crypto/symmetric/Sm3.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/crypto/symmetric/TestBytes.h"
#include "tests/support/OpenSslOracle.h"

namespace {

using testbytes::Bytes;
using testbytes::Text;
using testbytes::ToHex;

const char kAbcDigest[] = "66C7F0F462EEEDD9D1F2D46BDC10E4E24167C4875CF2F7A2297DA02B8F4BA8E0";
const char kAbcd16Digest[] = "DEBE9FF92275B8A138604889C18E5A4D6FDB70E5387E5765293DCBA39C0C5732";

TEST(Sm3, StandardExamples) {
    TSM3 sm3;
    EXPECT_EQ(sm3.DigestSize(), 32);
    BYTE d[32];
    sm3.CalculateDigest(d, Text("abc"), 3);
    EXPECT_EQ(ToHex(d, 32), kAbcDigest);
    std::string abcd16;
    for (int i = 0; i < 16; ++i)
        abcd16 += "abcd";
    sm3.CalculateDigest(d, Text(abcd16.c_str()), 64);
    EXPECT_EQ(ToHex(d, 32), kAbcd16Digest);

    DWORD words[8];
    EXPECT_EQ(Sm3Digest(Text("abc"), 3, words), 1);
    EXPECT_EQ(words[0], 0x66C7F0F4u);
    EXPECT_EQ(words[7], 0x8F4BA8E0u);
    EXPECT_TRUE(Sm3SelfTest());
}

TEST(Sm3, PrintDigestFormatsTheWordsAndCutsToTheBuffer) {
    DWORD words[8];
    Sm3Digest(Text("abc"), 3, words);
    char szText[80];
    Sm3PrintDigest(words, szText, sizeof(szText));
    EXPECT_STREQ(szText,
                 "66c7f0f4 62eeedd9 d1f2d46b dc10e4e2 4167c487 5cf2f7a2 297da02b 8f4ba8e0 ");
    char szShort[10] = "junkjunk";
    Sm3PrintDigest(words, szShort, sizeof(szShort));
    EXPECT_STREQ(szShort, "66c7f0f4 ");
    Sm3PrintDigest(words, nullptr, 10);  // nothing to write into
}

TEST(Sm3, MatchesOpenSsl) {
    testbytes::RandomBytes rnd(0x5A3);
    TSM3 sm3;
    for (size_t n = 1; n < 400; n += 1 + n / 6) {
        Bytes msg = rnd.Next(n);
        BYTE d[32];
        sm3.CalculateDigest(d, msg.data(), static_cast<UINT>(n));
        EXPECT_EQ(ToHex(d, 32), ToHex(oracle::Digest("SM3", msg.data(), n))) << n;
    }
}

TEST(Sm3, FunctionsAccumulateInPieces) {
    testbytes::RandomBytes rnd(0x5A4);
    Bytes msg = rnd.Next(500);
    for (size_t nPiece : {1u, 63u, 64u, 65u}) {
        Sm3Context ctx;
        Sm3Init(&ctx);
        for (size_t at = 0; at < msg.size(); at += nPiece) {
            size_t n = std::min(nPiece, msg.size() - at);
            EXPECT_EQ(Sm3Update(&ctx, msg.data() + at, n), n);
        }
        BYTE d[32];
        Sm3Final(&ctx, d);
        EXPECT_EQ(ToHex(d, 32), ToHex(oracle::Digest("SM3", msg.data(), msg.size()))) << nPiece;
    }
}

TEST(Sm3, EachUpdateOfTheClassStartsANewDigest) {
    TSM3 sm3;
    BYTE d[32];
    sm3.Update(Text("ab"), 2);
    sm3.Update(Text("c"), 1);
    sm3.Final(d);
    EXPECT_EQ(ToHex(d, 32), ToHex(oracle::Digest("SM3", Text("c"), 1)));
}

}  // namespace
