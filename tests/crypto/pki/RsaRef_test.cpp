#include "crypto/pki/RsaRef.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "tests/crypto/pki/PkiTestUtil.h"

namespace {

using pkitest::Bytes;

struct RsaKeys {
    RsaRefPublicKey pub;
    RsaRefPrivateKey priv;
};

// One key per size and exponent kind, made once for the binary.
const RsaKeys& Key(UINT nBits, bool bLarge) {
    static std::map<std::pair<UINT, bool>, RsaKeys> s_Keys;
    auto it = s_Keys.find({nBits, bLarge});
    if (it == s_Keys.end()) {
        RsaKeys k;
        EXPECT_EQ(RsaRefGenerateKeyPair(nBits, bLarge, &k.pub, &k.priv), kRsaRefOk);
        it = s_Keys.emplace(std::make_pair(nBits, bLarge), k).first;
    }
    return it->second;
}

Bytes Block(const BYTE* p, UINT n) {
    return Bytes(p, p + n);
}

// A random block below the modulus: the modulus' length with a top byte
// below the modulus' top byte.
Bytes BlockBelow(const RsaRefPublicKey& pub, testbytes::RandomBytes& rnd) {
    const UINT c = (RsaRefGetBits(pub.bits) + 7) / 8;
    Bytes b = rnd.Next(c);
    const BYTE* n = pub.modulus + 128 - c;
    b[0] = static_cast<BYTE>(n[0] == 0 ? 0 : rnd.Number(n[0]));
    return b;
}

// Both raw blocks against the library's raw RSA on the same keys.
TEST(RsaRef, BlocksMatchLibraryRawRsa) {
    testbytes::RandomBytes rnd(0x7270);
    for (UINT nBits : {128u, 256u, 512u, 520u, 768u, 1024u}) {
        for (bool bLarge : {false, true}) {
            const RsaKeys& k = Key(nBits, bLarge);
            oracle::Pkey key = oracle::RsaKey(pkitest::Type0Numbers(k.priv));
            ASSERT_TRUE(key) << nBits;
            const UINT c = (nBits + 7) / 8;
            for (int trial = 0; trial < 3; ++trial) {
                Bytes in = BlockBelow(k.pub, rnd);
                BYTE out[128];
                UINT nOut = 0;
                ASSERT_EQ(RsaRefPublicBlock(out, &nOut, in.data(), c, &k.pub), kRsaRefOk);
                ASSERT_EQ(nOut, c);
                EXPECT_EQ(Block(out, nOut), oracle::RsaRaw(key.get(), false, in)) << nBits;
                ASSERT_EQ(RsaRefPrivateBlock(out, &nOut, in.data(), c, &k.priv), kRsaRefOk);
                EXPECT_EQ(Block(out, nOut), oracle::RsaRaw(key.get(), true, in)) << nBits;
                // And back: the private block undoes the public one.
                BYTE back[128];
                UINT nBack = 0;
                ASSERT_EQ(RsaRefPublicBlock(out, &nOut, in.data(), c, &k.pub), kRsaRefOk);
                ASSERT_EQ(RsaRefPrivateBlock(back, &nBack, out, nOut, &k.priv), kRsaRefOk);
                EXPECT_EQ(Block(back, nBack), in);
            }
        }
    }
}

TEST(RsaRef, GeneratedKeysPassTheLibraryKeyCheck) {
    for (UINT nBits : {128u, 256u, 512u, 768u, 1024u}) {
        for (bool bLarge : {false, true}) {
            const RsaKeys& k = Key(nBits, bLarge);
            EXPECT_TRUE(oracle::RsaCheck(pkitest::Type0Numbers(k.priv))) << nBits;
            // p is the larger prime, of (bits + 1) / 2 bits; fields right-aligned.
            EXPECT_GT(std::memcmp(k.priv.prime[0], k.priv.prime[1], 64), 0);
            EXPECT_EQ(RsaRefGetBits(k.pub.bits), nBits);
            EXPECT_EQ(std::memcmp(k.pub.modulus, k.priv.modulus, 128), 0);
        }
    }
    // Strong keys too, and their modulus has its full length every time.
    for (UINT nBits : {128u, 128u, 128u, 128u, 256u, 256u, 512u}) {
        RsaKeys k;
        ASSERT_EQ(RsaRefGenerateStrongKeyPair(nBits, TRUE, &k.pub, &k.priv), kRsaRefOk);
        EXPECT_TRUE(oracle::RsaCheck(pkitest::Type0Numbers(k.priv))) << nBits;
        EXPECT_GE(k.pub.modulus[128 - nBits / 8], 0x80) << nBits;
    }
}

TEST(RsaRef, KeysOfTheSameMomentDiffer) {
    // Start values come from the kernel, not from a clock-seeded generator.
    RsaKeys a, b;
    ASSERT_EQ(RsaRefGenerateKeyPair(256, FALSE, &a.pub, &a.priv), kRsaRefOk);
    ASSERT_EQ(RsaRefGenerateKeyPair(256, FALSE, &b.pub, &b.priv), kRsaRefOk);
    EXPECT_NE(std::memcmp(a.pub.modulus, b.pub.modulus, 128), 0);
    RsaKeys s, t;
    ASSERT_EQ(RsaRefGenerateStrongKeyPair(256, FALSE, &s.pub, &s.priv), kRsaRefOk);
    ASSERT_EQ(RsaRefGenerateStrongKeyPair(256, FALSE, &t.pub, &t.priv), kRsaRefOk);
    EXPECT_NE(std::memcmp(s.pub.modulus, t.pub.modulus, 128), 0);
}

TEST(RsaRef, KeyLayout) {
    const RsaKeys& k3 = Key(128, false);
    const RsaKeys& k65537 = Key(128, true);
    // 64-bit primes right-aligned in their 64-byte fields, 128-bit modulus in 128.
    for (int i = 0; i < 128 - 16; ++i)
        ASSERT_EQ(k3.pub.modulus[i], 0) << i;
    EXPECT_NE(k3.pub.modulus[128 - 16], 0);
    for (int i = 0; i < 64 - 8; ++i)
        ASSERT_EQ(k3.priv.prime[0][i] | k3.priv.prime[1][i], 0) << i;
    EXPECT_EQ(pkitest::ToHex(k3.pub.exponent + 124, 4), "00000003");
    EXPECT_EQ(pkitest::ToHex(k65537.pub.exponent + 124, 4), "00010001");
}

TEST(RsaRef, RefusesBadSizesAndBlocks) {
    RsaKeys k;
    EXPECT_EQ(RsaRefGenerateKeyPair(0, FALSE, &k.pub, &k.priv), kRsaRefBadModulusLen);
    EXPECT_EQ(RsaRefGenerateKeyPair(1025, FALSE, &k.pub, &k.priv), kRsaRefBadModulusLen);
    EXPECT_EQ(RsaRefGenerateStrongKeyPair(1025, FALSE, &k.pub, &k.priv), kRsaRefBadModulusLen);
    // Too small for two distinct primes to be found.
    EXPECT_EQ(RsaRefGenerateKeyPair(8, FALSE, &k.pub, &k.priv), kRsaRefBadModulusLen);

    const RsaKeys& key = Key(512, false);
    BYTE out[128];
    std::memset(out, 0x5A, sizeof(out));
    UINT nOut = 0;
    // An all-zero block gives all zeros.
    Bytes zero(64, 0);
    ASSERT_EQ(RsaRefPublicBlock(out, &nOut, zero.data(), 64, &key.pub), kRsaRefOk);
    EXPECT_EQ(Block(out, nOut), zero);
    // The modulus itself is not below the modulus: nothing is written.
    std::memset(out, 0x5A, sizeof(out));
    EXPECT_EQ(RsaRefPublicBlock(out, &nOut, key.pub.modulus + 64, 64, &key.pub), kRsaRefBadData);
    EXPECT_EQ(RsaRefPrivateBlock(out, &nOut, key.priv.modulus + 64, 64, &key.priv), kRsaRefBadData);
    EXPECT_EQ(out[0], 0x5A);
    // A key whose bit count lies outside 1 to 1024 is refused, not followed.
    RsaRefPublicKey bad = key.pub;
    bad.bits[1] = 0x10;  // 4096 + 512
    EXPECT_EQ(RsaRefPublicBlock(out, &nOut, zero.data(), 64, &bad), kRsaRefBadModulusLen);
    // A short block comes back left-padded to the modulus length.
    Bytes one{0x01};
    ASSERT_EQ(RsaRefPublicBlock(out, &nOut, one.data(), 1, &key.pub), kRsaRefOk);
    BYTE back[128];
    UINT nBack = 0;
    ASSERT_EQ(RsaRefPrivateBlock(back, &nBack, out, nOut, &key.priv), kRsaRefOk);
    Bytes expect(64, 0);
    expect[63] = 1;
    EXPECT_EQ(Block(back, nBack), expect);
}

TEST(RsaRef, RandomNumbersHaveNoZeroBytes) {
    MPDIGIT a[kMpMaxDigits];
    ASSERT_EQ(RsaRefRandomNumber(a, 16), kRsaRefOk);
    for (int i = 0; i < 16; ++i) {
        for (int s = 0; s < 32; s += 8)
            EXPECT_NE((a[i] >> s) & 0xFF, 0u);
    }
}

}  // namespace
