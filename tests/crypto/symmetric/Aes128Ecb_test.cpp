#include "crypto/symmetric/Aes128Ecb.h"

#include <gtest/gtest.h>

#include "tests/crypto/symmetric/TestBytes.h"

namespace {

using testbytes::Bytes;
using testbytes::FromHex;
using testbytes::ToHex;

// FIPS-197 appendix C.1; with PKCS#7 a whole block is followed by a full
// padding block, 16 bytes of 0x10 enciphered under the same key.
const char kFipsKey[] = "000102030405060708090A0B0C0D0E0F";
const char kFipsPlain[] = "00112233445566778899AABBCCDDEEFF";
const char kFipsCipher[] = "69C4E0D86A7B0430D8CDB78070B4C55A";

TEST(Aes128Ecb, StandardBlockThenFullPaddingBlockAndBack) {
    const Bytes key = FromHex(kFipsKey);
    const Bytes plain = FromHex(kFipsPlain);
    Bytes cipher(plain.size() + kAes128Block);
    ASSERT_EQ(
        Aes128EcbEncrypt(key.data(), plain.data(), plain.size(), cipher.data(), cipher.size()), 32);
    EXPECT_EQ(ToHex(cipher).substr(0, 32), kFipsCipher);

    Bytes back(cipher.size() + kAes128Block);
    ASSERT_EQ(Aes128EcbDecrypt(key.data(), cipher.data(), cipher.size(), back.data(), back.size()),
              16);
    back.resize(16);
    EXPECT_EQ(ToHex(back), kFipsPlain);
}

TEST(Aes128Ecb, RefusesDamagedCipherTextAndShortBuffers) {
    const Bytes key = FromHex(kFipsKey);
    const Bytes plain = FromHex("61626364");  // 4 bytes: 12 bytes of padding
    Bytes cipher(plain.size() + kAes128Block);
    ASSERT_EQ(
        Aes128EcbEncrypt(key.data(), plain.data(), plain.size(), cipher.data(), cipher.size()), 16);
    Bytes out(64);

    Bytes truncated(cipher.begin(), cipher.begin() + 15);
    EXPECT_EQ(
        Aes128EcbDecrypt(key.data(), truncated.data(), truncated.size(), out.data(), out.size()),
        -1);
    EXPECT_EQ(Aes128EcbDecrypt(key.data(), nullptr, 0, out.data(), out.size()), -1);
    // Under another key the padding comes out wrong (this pair is checked
    // not to end in a valid padding by chance).
    Bytes otherKey = key;
    otherKey[0] ^= 0x01;
    EXPECT_EQ(Aes128EcbDecrypt(otherKey.data(), cipher.data(), 16, out.data(), out.size()), -1);

    // Output room: a whole block more than the input.
    EXPECT_EQ(Aes128EcbEncrypt(key.data(), plain.data(), plain.size(), out.data(), 15), -1);
    EXPECT_EQ(Aes128EcbDecrypt(key.data(), cipher.data(), 16, out.data(), 16), -1);
}

}  // namespace
