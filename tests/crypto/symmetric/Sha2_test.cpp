#include "crypto/symmetric/Sha2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/crypto/symmetric/TestBytes.h"
#include "tests/support/OpenSslOracle.h"

namespace {

using testbytes::Bytes;
using testbytes::Text;
using testbytes::ToHex;

const char k448[] = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const char k896[] =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnop"
    "qrsmnopqrstnopqrstu";

struct Fips180Case {
    int nBits;  // 224, 256, 384 or 512
    const char* pszText;
    const char* pszDigest;
};

const Fips180Case kFips180[] = {
    {224, "abc", "23097D223405D8228642A477BDA255B32AADBCE4BDA0B3F7E36C9DA7"},
    {256, "abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
    {256, k448, "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
    {384, "abc",
     "CB00753F45A35E8BB5A03D699AC65007272C32AB0EDED1631A8B605A43FF5BED8086072BA1E7CC2358BAECA1"
     "34C825A7"},
    {512, "abc",
     "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A2192992A274FC1A836BA3C23"
     "A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F"},
    {512, k896,
     "8E959B75DAE313DA8CF4F72814FC143F8F7779C6EB9F7FA17299AEADB6889018501D289E4900F7E4331B99DE"
     "C4B5433AC7D329EEB6DD26545E96E55B874BE909"},
};

std::string DigestOf(int nBits, const BYTE* p, size_t n) {
    BYTE d[64];
    if (nBits <= 256) {
        TSHA2 h(nBits == 224);
        EXPECT_EQ(h.DigestSize(), nBits / 8);
        h.CalculateDigest(d, p, static_cast<UINT>(n));
    } else {
        TSHA4 h(nBits == 384);
        EXPECT_EQ(h.DigestSize(), nBits / 8);
        h.CalculateDigest(d, p, static_cast<UINT>(n));
    }
    return ToHex(d, static_cast<size_t>(nBits / 8));
}

const char* OpenSslName(int nBits) {
    switch (nBits) {
        case 224:
            return "SHA224";
        case 256:
            return "SHA256";
        case 384:
            return "SHA384";
        default:
            return "SHA512";
    }
}

TEST(Sha2, Fips180Examples) {
    for (const auto& c : kFips180) {
        EXPECT_EQ(DigestOf(c.nBits, Text(c.pszText), std::strlen(c.pszText)), c.pszDigest)
            << c.nBits << " " << c.pszText;
    }
}

TEST(Sha2, MatchesOpenSslAcrossBlockBoundaries) {
    testbytes::RandomBytes rnd(0x5A2);
    for (int nBits : {224, 256, 384, 512}) {
        for (size_t n = 1; n < 300; n += 1 + n / 8) {
            Bytes msg = rnd.Next(n);
            EXPECT_EQ(DigestOf(nBits, msg.data(), n),
                      ToHex(oracle::Digest(OpenSslName(nBits), msg.data(), n)))
                << nBits << " length " << n;
        }
        Bytes big = rnd.Next(100000 + rnd.Number(1000));
        EXPECT_EQ(DigestOf(nBits, big.data(), big.size()),
                  ToHex(oracle::Digest(OpenSslName(nBits), big.data(), big.size())));
    }
}

TEST(Sha2, EachUpdateStartsANewDigest) {
    TSHA2 sha256(false);
    BYTE d[32];
    sha256.Update(Text("ab"), 2);
    sha256.Update(Text("c"), 1);
    sha256.Final(d);
    EXPECT_EQ(ToHex(d, 32), ToHex(oracle::Digest("SHA256", Text("c"), 1)));

    TSHA4 sha512(false);
    BYTE e[64];
    sha512.Update(Text("ab"), 2);
    sha512.Update(Text("c"), 1);
    sha512.Final(e);
    EXPECT_EQ(ToHex(e, 64), ToHex(oracle::Digest("SHA512", Text("c"), 1)));
}

TEST(Sha2, ContextFunctionsAccumulateInPieces) {
    testbytes::RandomBytes rnd(0x5A3);
    Bytes msg = rnd.Next(700);
    for (size_t nPiece : {1u, 63u, 64u, 65u, 127u, 128u, 129u}) {
        Sha256Context c256;
        Sha512Context c512;
        Sha256Init(&c256, false);
        Sha512Init(&c512, false);
        for (size_t at = 0; at < msg.size(); at += nPiece) {
            size_t n = std::min(nPiece, msg.size() - at);
            Sha256Update(&c256, msg.data() + at, n);
            Sha512Update(&c512, msg.data() + at, n);
        }
        BYTE d256[32], d512[64];
        Sha256Final(&c256, d256, false);
        Sha512Final(&c512, d512, false);
        EXPECT_EQ(ToHex(d256, 32), ToHex(oracle::Digest("SHA256", msg.data(), msg.size())))
            << nPiece;
        EXPECT_EQ(ToHex(d512, 64), ToHex(oracle::Digest("SHA512", msg.data(), msg.size())))
            << nPiece;
    }
}

}  // namespace
