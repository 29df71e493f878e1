#include "crypto/symmetric/Sm4.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/crypto/symmetric/TestBytes.h"
#include "tests/support/OpenSslOracle.h"

namespace {

using testbytes::Bytes;
using testbytes::FromHex;
using testbytes::SwapWords;
using testbytes::ToHex;

// GB/T 32907, example 1: key and plain text alike.
const char kStandardKey[] = "0123456789ABCDEFFEDCBA9876543210";
const char kStandardCipher[] = "681EDF34D206965E86B3E94F536E4246";
// Example 2: the plain text enciphered 1,000,000 times with the same key.
const char kStandardMillion[] = "595298C7C6FD271F0402F804C33D3F66";

TEST(Sm4, StandardExampleWithWordsLeastSignificantByteFirst) {
    Bytes key = SwapWords(FromHex(kStandardKey));
    TSM4 sm4(key.data(), 16);
    EXPECT_EQ(sm4.BlockSize(), 16);
    Bytes block = SwapWords(FromHex(kStandardKey));
    sm4.EncryptBlock(block.data(), block.data());
    EXPECT_EQ(ToHex(block), ToHex(SwapWords(FromHex(kStandardCipher))));
    sm4.DecryptBlock(block.data(), block.data());
    EXPECT_EQ(ToHex(block), ToHex(SwapWords(FromHex(kStandardKey))));
    EXPECT_TRUE(Sm4SelfTest());
}

TEST(Sm4, StandardMillionFoldExample) {
    Bytes key = SwapWords(FromHex(kStandardKey));
    DWORD enc[32], dec[32];
    Sm4SetKey(key.data(), enc, dec);
    Bytes block = key;
    for (int i = 0; i < 1000000; ++i)
        Sm4CryptBlocks(block.data(), 16, enc);
    EXPECT_EQ(ToHex(block), ToHex(SwapWords(FromHex(kStandardMillion))));
}

TEST(Sm4, MatchesOpenSslAfterTheWordSwap) {
    testbytes::RandomBytes rnd(0x5A4);
    for (int i = 0; i < 30; ++i) {
        Bytes key = rnd.Next(16);
        Bytes plain = rnd.Next(16 * (1 + rnd.Number(16)));
        Bytes stdKey = SwapWords(key);
        oracle::EcbCipher ossl("SM4-ECB", stdKey.data(), 16, true);
        ASSERT_TRUE(ossl.Ready());
        Bytes expect = SwapWords(ossl.Run(SwapWords(plain)));
        DWORD enc[32], dec[32];
        Sm4SetKey(key.data(), enc, dec);
        Bytes ours = plain;
        EXPECT_EQ(Sm4CryptBlocks(ours.data(), ours.size(), enc), ours.data());
        EXPECT_EQ(ToHex(ours), ToHex(expect));
        Sm4DecryptBlocks(ours.data(), ours.size(), dec);
        EXPECT_EQ(ToHex(ours), ToHex(plain));
    }
}

TEST(Sm4, BlockFunctionEdges) {
    DWORD enc[32], dec[32];
    BYTE key[16] = {0};
    Sm4SetKey(key, enc, dec);
    EXPECT_EQ(Sm4CryptBlocks(nullptr, 16, enc), nullptr);
    BYTE shortBuf[15] = {1, 2, 3};
    Sm4CryptBlocks(shortBuf, 15, enc);  // under one block: nothing
    EXPECT_EQ(shortBuf[0], 1);
    EXPECT_EQ(enc[0], dec[31]);
    EXPECT_EQ(enc[31], dec[0]);
}

TEST(Sm4, KeyIsTheFirstSixteenOfUpToThirtyTwoBytes) {
    testbytes::RandomBytes rnd(0x16);
    Bytes key = rnd.Next(20);
    Bytes plain = rnd.Next(16);
    TSM4 longKey(key.data(), 20), exact(key.data(), 16);
    BYTE a[16], b[16];
    longKey.EncryptBlock(plain.data(), a);
    exact.EncryptBlock(plain.data(), b);
    EXPECT_EQ(ToHex(a, 16), ToHex(b, 16));

    Bytes padded(16, 0);
    std::memcpy(padded.data(), key.data(), 8);
    TSM4 shortKey(key.data(), 8), zeroFilled(padded.data(), 16);
    shortKey.EncryptBlock(plain.data(), a);
    zeroFilled.EncryptBlock(plain.data(), b);
    EXPECT_EQ(ToHex(a, 16), ToHex(b, 16));
}

TEST(Sm4, BufferRoundTripWithPartialLastBlock) {
    Bytes key = FromHex(kStandardKey);
    TSM4 sm4(key.data(), 16);
    Bytes plain(21);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<BYTE>(i + 1);
    Bytes framed(40), back(40);
    ASSERT_EQ(sm4.EncryptBuffer(plain.data(), 21, framed.data(), 40), 36);
    EXPECT_EQ(ToHex(framed.data() + 32, 4), "15000000");
    ASSERT_EQ(sm4.DecryptBuffer(framed.data(), 36, back.data(), 40), 21);
    EXPECT_EQ(ToHex(back.data(), 21), ToHex(plain));
}

}  // namespace
