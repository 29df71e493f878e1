#include "crypto/symmetric/SessionRender.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "crypto/symmetric/Blowfish.h"
#include "crypto/symmetric/Rc2.h"
#include "tests/crypto/symmetric/TestBytes.h"

namespace {

using testbytes::Bytes;
using testbytes::ToHex;

const BYTE kKey[32] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                       17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};

TEST(TSessionRender, EveryTypeRoundTripsWithItsBlockSize) {
    struct Case {
        int nType;
        int nBlock;
        const char* pszName;
    };
    const Case cases[] = {
        {0, 8, "RC2\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8"},
        {1, 8, "RC4\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8"},
        {2, 8, "RC5\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8"},
        {3, 16, "RC6\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8"},
        {4, 8, "IDEA\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8"},
        {5, 24, "D3DES\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8"},
        {6, 16, "D2DES\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8"},
        {7, 8, "DDES\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8"},
        {8, 8, "DES\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8"},
        {9, 8, "BLOWFIS\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8"},
        {10, 16, "SM4\xcb\xe3\xb7\xa8"},
    };
    testbytes::RandomBytes rnd(0x5E55);
    for (const auto& c : cases) {
        TSessionRender render;
        EXPECT_TRUE(render.SetCipherType(c.nType));
        EXPECT_EQ(render.BlockSize(), 0);
        ASSERT_TRUE(render.SetKey(kKey, 16)) << c.nType;
        EXPECT_EQ(render.BlockSize(), c.nBlock);
        EXPECT_EQ(render.GetCipherType(), c.nType);
        EXPECT_STREQ(render.GetCipherName(), c.pszName);
        for (int n : {1, c.nBlock - 1, c.nBlock, c.nBlock + 1, 100}) {
            Bytes plain = rnd.Next(static_cast<size_t>(n));
            Bytes framed(200), back(200);
            int nExpected = (n + c.nBlock - 1) / c.nBlock * c.nBlock + 4;
            int m = render.Encrypt(plain.data(), n, framed.data(), 200);
            ASSERT_EQ(m, nExpected) << c.nType << " n=" << n;
            EXPECT_NE(ToHex(framed.data(), static_cast<size_t>(n)), ToHex(plain));
            ASSERT_EQ(render.Decrypt(framed.data(), m, back.data(), 200), n);
            EXPECT_EQ(ToHex(back.data(), static_cast<size_t>(n)), ToHex(plain));
        }
    }
}

TEST(TSessionRender, InPlaceWithNullOutput) {
    TSessionRender render;
    render.SetCipherType(5);
    render.SetKey(kKey, 24);
    BYTE buf[64];
    for (int i = 0; i < 30; ++i)
        buf[i] = static_cast<BYTE>(i);
    int m = render.Encrypt(buf, 30, nullptr, sizeof(buf));
    ASSERT_EQ(m, 52);
    ASSERT_EQ(render.Decrypt(buf, m, nullptr, sizeof(buf)), 30);
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(buf[i], i);
}

TEST(TSessionRender, FramingCases) {
    TSessionRender des3;
    des3.SetCipherType(5);
    des3.SetKey(kKey, 24);
    BYTE data[32] = {0}, out[64];
    EXPECT_EQ(des3.Encrypt(data, 1, out, 64), 28);
    EXPECT_EQ(ToHex(out + 24, 4), "01000000");
    EXPECT_EQ(des3.Encrypt(data, 24, out, 64), 28);
    EXPECT_EQ(des3.Encrypt(data, 25, out, 64), 52);
    EXPECT_EQ(des3.Encrypt(data, 0, out, 64), 0);

    TSessionRender bf;
    bf.SetCipherType(9);
    bf.SetKey(kKey, 16);
    EXPECT_EQ(bf.Encrypt(data, 8, out, 11), -1);
    EXPECT_EQ(bf.Encrypt(data, 8, out, 12), 12);

    const BYTE zero[4] = {0, 0, 0, 0}, five[4] = {5, 0, 0, 0};
    EXPECT_EQ(bf.Decrypt(zero, 4, out, 64), 0);
    EXPECT_EQ(bf.Decrypt(five, 4, out, 64), -1);

    // A trailer changed from 5 to 9 no longer fits the data; 8 still does.
    BYTE framed[12];
    ASSERT_EQ(bf.Encrypt(data, 5, framed, 12), 12);
    framed[8] = 9;
    EXPECT_EQ(bf.Decrypt(framed, 12, out, 64), -1);
    framed[8] = 8;
    EXPECT_EQ(bf.Decrypt(framed, 12, out, 64), 8);
}

TEST(TSessionRender, TypeChangeNeedsANewKey) {
    TSessionRender render;
    render.SetCipherType(9);
    ASSERT_TRUE(render.SetKey(kKey, 16));
    render.SetCipherType(11);
    EXPECT_FALSE(render.SetKey(kKey, 16));
    BYTE data[8] = {0}, out[16];
    EXPECT_EQ(render.Encrypt(data, 8, out, 16), 0);
    EXPECT_EQ(render.Decrypt(data, 8, out, 16), 0);
    EXPECT_EQ(render.BlockSize(), 0);
    EXPECT_STREQ(render.GetCipherName(), "\xc6\xe4\xcb\xfc\xbc\xd3\xc3\xdc\xcb\xe3\xb7\xa8");

    render.SetCipherType(9);  // drops nothing to encipher with until SetKey
    EXPECT_EQ(render.Encrypt(data, 8, out, 16), 0);
}

TEST(TSessionRender, TypesZeroAndOneAreTheSameRc2WithKeysCutTo128Bytes) {
    testbytes::RandomBytes rnd(0x200);
    Bytes key = rnd.Next(200);
    Bytes plain = rnd.Next(40);
    std::string results[3];
    int i = 0;
    for (auto [nType, nLength] : {std::pair{0, 200}, std::pair{1, 200}, std::pair{0, 128}}) {
        TSessionRender render;
        render.SetCipherType(nType);
        ASSERT_TRUE(render.SetKey(key.data(), nLength));
        Bytes out(64);
        ASSERT_EQ(render.Encrypt(plain.data(), 40, out.data(), 64), 44);
        results[i++] = ToHex(out);
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
}

TEST(TSessionRender, BlockOperations) {
    TSessionRender bf;
    bf.SetCipherType(9);
    bf.SetKey(kKey, 16);
    BYTE block[8] = {1, 2, 3, 4, 5, 6, 7, 8}, out[8], expect[8];
    std::memcpy(expect, block, 8);
    CBlowfish(kKey, 16).Encrypt(expect, 8);
    ASSERT_TRUE(bf.EncryptBlock(block, out));
    EXPECT_EQ(ToHex(out, 8), ToHex(expect, 8));
    ASSERT_TRUE(bf.DecryptBlock(out, out));
    EXPECT_EQ(ToHex(out, 8), ToHex(block, 8));

    TSessionRender idea;
    idea.SetCipherType(4);
    idea.SetKey(kKey, 16);
    EXPECT_FALSE(idea.EncryptBlock(block, out));
    EXPECT_FALSE(idea.DecryptBlock(block, out));
    TSessionRender none;
    EXPECT_FALSE(none.EncryptBlock(block, out));
}

TEST(TSessionRender, KeyText) {
    TSessionRender render;
    render.SetCipherType(8);
    render.SetKey(reinterpret_cast<const BYTE*>("session key"), 11);
    EXPECT_STREQ(render.GetKey(), "session key");
    std::string longKey(200, 'k');
    render.SetKey(reinterpret_cast<const BYTE*>(longKey.data()), 200);
    EXPECT_EQ(std::strlen(render.GetKey()), 128u);
    EXPECT_TRUE(render.SetKey(nullptr, 5));  // a null key is an empty one
    EXPECT_STREQ(render.GetKey(), "");
}

TEST(TSessionRender, IdeaRefusesAKeyShorterThanItReads) {
    // The key lies in a heap block of exactly its length, so that a read
    // past it would be reported by AddressSanitizer.
    for (int nLength : {0, 8, 15}) {
        std::vector<BYTE> key(kKey, kKey + nLength);
        key.shrink_to_fit();
        TSessionRender render;
        render.SetCipherType(4);
        EXPECT_FALSE(render.SetKey(nLength > 0 ? key.data() : nullptr, nLength)) << nLength;
        EXPECT_EQ(render.BlockSize(), 0);
        BYTE data[8] = {0}, out[16];
        EXPECT_EQ(render.Encrypt(data, 8, out, 16), 0);
    }
    // 16 bytes and more take the first 16.
    std::vector<BYTE> out16(16), out32(16);
    BYTE data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (auto [nLength, pOut] : {std::pair{16, &out16}, std::pair{32, &out32}}) {
        std::vector<BYTE> key(kKey, kKey + nLength);
        TSessionRender render;
        render.SetCipherType(4);
        ASSERT_TRUE(render.SetKey(key.data(), nLength));
        ASSERT_EQ(render.Encrypt(data, 8, pOut->data(), 16), 12);
    }
    EXPECT_EQ(ToHex(out16), ToHex(out32));
}

TEST(TSessionRender, SuggestedKeyLengths) {
    EXPECT_EQ(TSessionRender::GetKeyLength(0, 0), 8);
    EXPECT_EQ(TSessionRender::GetKeyLength(2, 2), 32);
    EXPECT_EQ(TSessionRender::GetKeyLength(3, 4), 128);
    EXPECT_EQ(TSessionRender::GetKeyLength(1, 200), 128);
    EXPECT_EQ(TSessionRender::GetKeyLength(5, 0), 16);
    EXPECT_EQ(TSessionRender::GetKeyLength(-1, 0), 16);
}

}  // namespace
