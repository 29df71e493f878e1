#include "crypto/symmetric/Sha.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/crypto/symmetric/HashOracle.h"
#include "tests/crypto/symmetric/TestBytes.h"
#include "tests/support/OpenSslOracle.h"
#include "tests/support/VerifyCapture.h"

namespace {

using testbytes::Bytes;
using testbytes::FromHex;
using testbytes::Text;
using testbytes::ToHex;

struct Sha1Case {
    const char* pszText;
    const char* pszDigest;
};

const Sha1Case kSha1Fips180[] = {
    {"abc", "A9993E364706816ABA3E25717850C26C9CD0D89D"},
    {"", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "84983E441C3BD26EBAAE4AA1F95129E5E54670F1"},
};

TEST(TSHA1, Fips180Examples) {
    for (const auto& c : kSha1Fips180) {
        TSHA1 sha;
        BYTE d[20];
        sha.CalculateDigest(d, Text(c.pszText), static_cast<UINT>(std::strlen(c.pszText)));
        EXPECT_EQ(ToHex(d, 20), c.pszDigest) << c.pszText;
    }
}

TEST(TSHA1, MatchesOpenSslOnRandomLengths) {
    testbytes::RandomBytes rnd(0x5A1);
    TSHA1 sha;
    for (int i = 0; i < 60; ++i) {
        size_t n = i < 40 ? static_cast<size_t>(i) * 7 + 1 : rnd.Number(20000) + 1;
        Bytes msg = rnd.Next(n);
        BYTE d[20];
        sha.CalculateDigest(d, msg.data(), static_cast<UINT>(n));
        EXPECT_EQ(ToHex(d, 20), ToHex(oracle::Digest("SHA1", msg.data(), n))) << n;
    }
}

TEST(TSHA1, EachUpdateReplacesTheDigest) {
    TSHA1 sha;
    BYTE d[20];
    std::memset(d, 0xAA, sizeof(d));
    sha.Final(d);
    EXPECT_EQ(ToHex(d, 20), std::string(40, '0'));  // before any Update
    sha.Update(Text("ab"), 2);
    sha.Update(Text("c"), 1);
    sha.Final(d);
    EXPECT_EQ(ToHex(d, 20), ToHex(oracle::Digest("SHA1", Text("c"), 1)));
    sha.Update(nullptr, 5);  // refused: the digest becomes zero
    sha.Final(d);
    EXPECT_EQ(ToHex(d, 20), std::string(40, '0'));
}

TEST(TSHA1, NullDigestIsReported) {
    VerifyCapture capture;
    TSHA1 sha;
    sha.Final(nullptr);
    EXPECT_TRUE(capture.Saw("digest!=NULL"));
}

TEST(Sha1OneShot, RefusesBadArguments) {
    BYTE d[32];
    EXPECT_EQ(Sha1OneShot(nullptr, 3, d, 20), nullptr);
    EXPECT_EQ(Sha1OneShot(Text("abc"), 3, d, 19), nullptr);
    EXPECT_EQ(Sha1OneShot(Text("abc"), -1, d, 20), nullptr);
    EXPECT_EQ(Sha1OneShot(Text("abc"), 0x7FFFFFFF, d, 20), nullptr);  // length + 8 overflows
    EXPECT_EQ(Sha1OneShot(Text("abc"), 3, d, 32), d);
    EXPECT_EQ(ToHex(d, 20), kSha1Fips180[0].pszDigest);
}

TEST(TSHA, AbcInThisByteOrder) {
    TSHA sha;
    BYTE d[20];
    sha.CalculateDigest(d, Text("abc"), 3);
    EXPECT_EQ(ToHex(d, 20), "3C15C2D697B44D24E3472B1773B8B636ADF9AB5D");
}

TEST(TSHA, MatchesTheStandardTransformWithWordsReversed) {
    testbytes::RandomBytes rnd(0x5A2);
    TSHA sha;
    for (int i = 0; i < 40; ++i) {
        size_t n = i < 20 ? static_cast<size_t>(i) * 13 : rnd.Number(6000);
        Bytes msg = rnd.Next(n);
        BYTE d[20];
        sha.CalculateDigest(d, msg.data(), static_cast<UINT>(n));
        EXPECT_EQ(ToHex(d, 20), ToHex(hashoracle::Sha1WordsLittleEndian(msg))) << n;
    }
}

TEST(TSHA, AccumulatesOverUpdates) {
    TSHA sha;
    BYTE d[20];
    sha.Update(Text("ab"), 2);
    sha.Update(Text("c"), 1);
    sha.Final(d);
    EXPECT_EQ(ToHex(d, 20), "3C15C2D697B44D24E3472B1773B8B636ADF9AB5D");
}

}  // namespace
