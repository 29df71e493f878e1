#include "crypto/symmetric/Rc6.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

#include "tests/crypto/symmetric/TestBytes.h"

namespace {

using testbytes::Bytes;
using testbytes::KnownAnswer;
using testbytes::ToHex;

// RC6-32/20 vectors of the published description (bytes in memory order,
// words least significant byte first).
const KnownAnswer kRc6Published[] = {
    {"00000000000000000000000000000000", "00000000000000000000000000000000",
     "8FC3A53656B1F778C129DF4E9848A41E"},
    {"0123456789ABCDEF0112233445566778", "02132435465768798A9BACBDCEDFE0F1",
     "524E192F4715C6231F51F6367EA43F18"},
    {"000000000000000000000000000000000000000000000000", "00000000000000000000000000000000",
     "6CD61BCB190B30384E8A3F168690AE82"},
    {"0123456789ABCDEF0112233445566778899AABBCCDDEEFF0", "02132435465768798A9BACBDCEDFE0F1",
     "688329D019E505041E52E92AF95291D4"},
    {"0000000000000000000000000000000000000000000000000000000000000000",
     "00000000000000000000000000000000", "8F5FBD0510D15FA893FA3FDA6E857EC2"},
    {"0123456789ABCDEF0112233445566778899AABBCCDDEEFF01032547698BADCFE",
     "02132435465768798A9BACBDCEDFE0F1", "C8241816F0D7E48920AD16A1674E5D48"},
};

TEST(Rc6, PublishedVectorsWithBlockWordsReversed) {
    testbytes::ExpectKnownAnswers(kRc6Published, std::size(kRc6Published), 4, [](const Bytes& key) {
        return std::make_unique<TRC6>(key.data(), static_cast<int>(key.size()), 20);
    });
}

TEST(Rc6, ZeroKeyZeroBlock) {
    BYTE key[16] = {0}, block[16] = {0};
    TRC6 rc6(key, 16, 20);
    EXPECT_EQ(rc6.BlockSize(), 16);
    rc6.EncryptBlock(block, block);
    EXPECT_EQ(ToHex(block, 16), "36A5C38F78F7B1564EDF29C11EA44898");
}

TEST(Rc6, BufferRoundTrip) {
    testbytes::RandomBytes rnd(0x8C6);
    Bytes key = rnd.Next(7);
    TRC6 rc6(key.data(), 7, 20);
    for (size_t n : {1u, 15u, 16u, 17u, 100u}) {
        Bytes plain = rnd.Next(n);
        Bytes framed(n + 32), back(n + 32);
        int m = rc6.EncryptBuffer(plain.data(), static_cast<int>(n), framed.data(),
                                  static_cast<int>(framed.size()));
        ASSERT_EQ(m, static_cast<int>((n + 15) / 16 * 16 + 4));
        ASSERT_EQ(rc6.DecryptBuffer(framed.data(), m, back.data(), static_cast<int>(back.size())),
                  static_cast<int>(n));
        EXPECT_EQ(ToHex(back.data(), n), ToHex(plain));
    }
}

}  // namespace
