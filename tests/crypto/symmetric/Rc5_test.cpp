#include "crypto/symmetric/Rc5.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>

#include "tests/crypto/symmetric/TestBytes.h"

namespace {

using testbytes::Bytes;
using testbytes::KnownAnswer;
using testbytes::ToHex;

// RC5-32/12/16 vectors of the published description (bytes in memory order,
// words least significant byte first).
const KnownAnswer kRc5Published[] = {
    {"00000000000000000000000000000000", "0000000000000000", "21A5DBEE154B8F6D"},
    {"915F4619BE41B2516355A50110A9CE91", "21A5DBEE154B8F6D", "F7C013AC5B2B8952"},
    {"783348E75AEB0F2FD7B169BB8DC16787", "F7C013AC5B2B8952", "2F42B3B70369FC92"},
    {"DC49DB1375A5584F6485B413B5F12BAF", "2F42B3B70369FC92", "65C178B284D197CC"},
    {"5269F149D41BA0152497574D7F153125", "65C178B284D197CC", "EB44E415DA319824"},
};

TEST(Rc5, PublishedVectorsWithBlockWordsReversed) {
    testbytes::ExpectKnownAnswers(kRc5Published, std::size(kRc5Published), 4, [](const Bytes& key) {
        return std::make_unique<TRC5>(key.data(), static_cast<int>(key.size()), 12);
    });
}

TEST(Rc5, ZeroKeyZeroBlock) {
    BYTE key[16] = {0}, block[8] = {0};
    TRC5 rc5(key, 16, 12);
    rc5.EncryptBlock(block, block);
    EXPECT_EQ(ToHex(block, 8), "EEDBA5216D8F4B15");
}

TEST(Rc5, RoundTripsForKeyLengthsAndRounds) {
    testbytes::RandomBytes rnd(0x8C5);
    for (int nKey : {0, 1, 3, 5, 16, 33, 255}) {
        for (int nRounds : {1, 12, 20}) {
            Bytes key = rnd.Next(static_cast<size_t>(nKey) + 1);
            TRC5 rc5(key.data(), nKey, nRounds);
            Bytes plain = rnd.Next(37);
            Bytes framed(64), back(64);
            int m = rc5.EncryptBuffer(plain.data(), 37, framed.data(), 64);
            ASSERT_EQ(m, 44);
            ASSERT_EQ(rc5.DecryptBuffer(framed.data(), m, back.data(), 64), 37);
            EXPECT_EQ(ToHex(back.data(), 37), ToHex(plain)) << nKey << "/" << nRounds;
        }
    }
}

}  // namespace
