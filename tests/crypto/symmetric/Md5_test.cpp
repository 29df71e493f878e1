#include "crypto/symmetric/Md5.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/crypto/symmetric/HashOracle.h"
#include "tests/crypto/symmetric/TestBytes.h"

namespace {

using testbytes::Bytes;
using testbytes::ToHex;

std::string Digest(THashModule& h, const Bytes& msg) {
    BYTE d[16];
    h.CalculateDigest(d, msg.data(), static_cast<UINT>(msg.size()));
    return ToHex(d, 16);
}

TEST(TMD5, AbcInThisByteOrder) {
    TMD5 md5;
    EXPECT_EQ(md5.DigestSize(), 16);
    BYTE d[16];
    md5.CalculateDigest(d, reinterpret_cast<const BYTE*>("abc"), 3);
    EXPECT_EQ(ToHex(d, 16), "142D0F234A271AA946ED858FF3A7AF3E");
}

TEST(TMD5, MatchesTheStandardTransformWithWordsReversed) {
    testbytes::RandomBytes rnd(0x3D5);
    TMD5 md5;
    std::vector<size_t> lengths = {0, 1, 3, 4, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000};
    for (int i = 0; i < 20; ++i)
        lengths.push_back(rnd.Number(5000));
    for (size_t n : lengths) {
        Bytes msg = rnd.Next(n);
        EXPECT_EQ(Digest(md5, msg), ToHex(hashoracle::Md5WordsBigEndian(msg))) << n;
    }
}

TEST(TMD5, AccumulatesAndResetsAfterFinal) {
    TMD5 md5;
    BYTE d[16];
    md5.Update(reinterpret_cast<const BYTE*>("ab"), 2);
    md5.Update(reinterpret_cast<const BYTE*>("c"), 1);
    md5.Final(d);
    EXPECT_EQ(ToHex(d, 16), "142D0F234A271AA946ED858FF3A7AF3E");
    md5.Final(d);  // a new, empty message
    EXPECT_EQ(ToHex(d, 16), ToHex(hashoracle::Md5WordsBigEndian({})));
}

}  // namespace
