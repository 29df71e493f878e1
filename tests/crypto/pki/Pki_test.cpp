/*
 * Drives the common layer over the five key types: size lookups, enciphering in place, digest
 * signatures, seals and the cache of new key pairs. Most tests follow one buffer: the plain bytes
 * go in, the same buffer holds the cipher text, and a second call turns it back. The return value
 * is the new length, or -1 with the buffer as it was, and the malformed cases check both halves of
 * that rule. Key pairs are shared through KeyPair, so a test that damages a blob copies it first.
 * The zero-padded type is also compared with the library's raw RSA.
 */
#include "crypto/pki/Pki.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <string>

#include "crypto/pki/RsaRef.h"
#include "crypto/pki/RsaZero.h"
#include "tests/crypto/pki/PkiTestUtil.h"
#include "tests/support/VerifyCapture.h"

namespace {

using pkitest::Bytes;
using pkitest::KeyPair;
using pkitest::Letters;
using pkitest::Pair;
using pkitest::ToHex;

TEST(Pki, SizeLookups) {
    // The nominal bits of this index do not describe its curve: they say 193, while the blob has
    // the size of a 256-bit curve, 1 + 3 * (2 + 32) = 103.
    EXPECT_EQ(PkiGetKeyBits(kPkiTypeSm2, 1), 193);
    EXPECT_EQ(PkiGetKeyBlobSize(kPkiTypeSm2, 1, TRUE), 103);  // on sm2p256v1
    EXPECT_EQ(PkiGetKeyBits(kPkiTypeRsa2, 7), 1024);
    // An index below the table falls back to a default size, and the unknown type on the next line
    // gives 128 instead of an error.
    EXPECT_EQ(PkiGetKeyBits(kPkiTypeEcc1, -1), 224);
    EXPECT_EQ(PkiGetKeyBits(9, 0), 128);
    int nIndex = -1;
    // Neither 200 nor the 100 below is a size of its type. The result need not be the nearest one:
    // 100 becomes 1024 although the type also has 128 bits.
    EXPECT_EQ(PkiNormalizeKeyBits(kPkiTypeEcc1, 200, &nIndex), 224);
    EXPECT_EQ(nIndex, 1);
    EXPECT_EQ(PkiNormalizeKeyBits(kPkiTypeRsa2, 100, &nIndex), 1024);
    EXPECT_EQ(nIndex, 4);
    EXPECT_EQ(PkiNormalizeKeyBits(7, 100, &nIndex), 512);
    EXPECT_EQ(nIndex, 2);
    EXPECT_EQ(PkiNormalizeKeyBits(kPkiTypeSm2, 256, &nIndex), 256);
    EXPECT_EQ(nIndex, 2);
    // The argument may be a bit count or already an index: 4096 is looked up, 5 is returned as it
    // stands, and 100 is neither.
    EXPECT_EQ(PkiGetKeySizeIndex(kPkiTypeRsa2, 4096), 6);
    EXPECT_EQ(PkiGetKeySizeIndex(kPkiTypeRsa2, 5), 5);
    EXPECT_EQ(PkiGetKeySizeIndex(kPkiTypeRsa2, 100), -1);

    // Type 0 is a fixed structure, so its size does not depend on the key. The others grow with
    // the number: a 1024-bit type-1 public blob is 1 + (2 + 128) + (2 + 4) = 137. Its private blob
    // has n, d, e and five half-length fields: 1 + 130 + 130 + 6 + 5 * 66 = 597.
    struct Sizes {
        int nType;
        int aPublic[7];
        int aPrivate[7];
    } const aTables[] = {
        {kPkiTypeRsa, {260, 260, 260, 260, 260}, {708, 708, 708, 708, 708}},
        {kPkiTypeRsa2, {25, 41, 73, 105, 137, 265, 521}, {93, 165, 309, 453, 597, 1173, 2325}},
        {kPkiTypeEcc1, {79, 91, 103, 151, 211}, {27, 31, 35, 51, 71}},
        {kPkiTypeSm2, {79, 103, 103, 91, 115}, {27, 35, 35, 31, 39}},
        {kPkiTypeEcc2, {79, 91, 103, 151, 211}, {27, 31, 35, 51, 71}},
    };
    for (const Sizes& t : aTables) {
        // Types with five sizes leave the last two entries at 0; the table's own count keeps the
        // loop away from them.
        for (int i = 0; i < PkiSizeTableOf(t.nType).nCount; ++i) {
            EXPECT_EQ(PkiGetKeyBlobSize(t.nType, i, TRUE), t.aPublic[i]) << t.nType << "/" << i;
            EXPECT_EQ(PkiGetKeyBlobSize(t.nType, i, FALSE), t.aPrivate[i]) << t.nType << "/" << i;
        }
    }
}

// Every type both ways through the layer, and the pair check.
TEST(Pki, EveryTypeRoundTripsAndChecksItsPair) {
    // Type 0 starts at index 2 because the public-key operations refuse its two smaller sizes.
    struct Case {
        int nType;
        int nIndex;
    } const aCases[] = {{0, 2}, {0, 3}, {1, 0}, {1, 4}, {2, 0}, {2, 4},
                        {3, 0}, {3, 1}, {3, 3}, {3, 4}, {4, 2}};
    for (const Case& c : aCases) {
        const Pair& k = KeyPair(c.nType, c.nIndex);
        EXPECT_TRUE(PkiCheckKeyPair(c.nType, k.pub, k.priv)) << c.nType << "/" << c.nIndex;
        // The text must hold no zero byte, since the zero-padded type ends its plain text at the
        // first zero. With 150 bytes it also spans several blocks on the smaller keys.
        Bytes plain = Letters(150);
        // Both directions are run: public then private as for secrecy, private then public as for
        // a signature.
        for (bool bPublicFirst : {true, false}) {
            Bytes buf(2048, 0);
            std::memcpy(buf.data(), plain.data(), plain.size());
            int n = bPublicFirst ? PkiPublicEncrypt(c.nType, buf.data(), 150, 2048, k.pub)
                                 : PkiPrivateEncrypt(c.nType, buf.data(), 150, 2048, k.priv);
            ASSERT_GT(n, 0) << c.nType << "/" << c.nIndex;
            // The cipher size is an upper bound and not a prediction, hence the comparison with
            // "at most".
            EXPECT_LE(n, PkiGetCipherSize(c.nType, bPublicFirst ? k.pub : k.priv, TRUE, 150));
            n = bPublicFirst ? PkiPrivateDecrypt(c.nType, buf.data(), n, 2048, k.priv)
                             : PkiPublicDecrypt(c.nType, buf.data(), n, 2048, k.pub);
            ASSERT_EQ(n, 150) << c.nType << "/" << c.nIndex;
            EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 150), plain);
        }
    }
    // Blobs of two different pairs do not check.
    Pair other;
    // Same type and size as the shared pair, so the headers agree and the check has to look at the
    // numbers.
    ASSERT_EQ(PkiGenerateKeyPair(other.pub, other.priv, kPkiTypeEcc1, 2, FALSE, FALSE), 0);
    EXPECT_FALSE(PkiCheckKeyPair(kPkiTypeEcc1, KeyPair(2, 2).pub, other.priv));
    // Here the two halves differ in size as well.
    EXPECT_FALSE(PkiCheckKeyPair(kPkiTypeRsa, KeyPair(0, 3).pub, KeyPair(0, 2).priv));
}

TEST(Pki, Type0Frames) {
    const Pair& k = KeyPair(kPkiTypeRsa, 2);  // 512 bits
    EXPECT_EQ(PkiGetModulusBytes(k.pub), 64);
    BYTE buf[256] = {'x'};
    int n = PkiPublicEncrypt(kPkiTypeRsa, buf, 1, sizeof(buf), k.pub);
    // One 64-byte block and a 4-byte trailer that holds the plain length, lowest byte first.
    ASSERT_EQ(n, 68);
    EXPECT_EQ(ToHex(buf + 64, 4), "01000000");
    EXPECT_EQ(PkiPrivateDecrypt(kPkiTypeRsa, buf, n, sizeof(buf), k.priv), 1);
    EXPECT_EQ(buf[0], 'x');
    // A frame of exactly 4 zero bytes deciphers to nothing.
    BYTE empty[4] = {};
    EXPECT_EQ(PkiPrivateDecrypt(kPkiTypeRsa, empty, 4, 4, k.priv), 0);

    BYTE frame[256] = {'y', 'z'};
    n = PkiPublicEncrypt(kPkiTypeRsa, frame, 2, sizeof(frame), k.pub);
    ASSERT_EQ(n, 68);
    // Each row spoils one property of the good frame: its length, its trailer or the room for the
    // result. In the fourth row the frame is intact and only the capacity of 1 is too small for
    // its two bytes.
    struct Bad {
        const char* pszWhy;
        int nLength;
        BYTE abTrailer[4];
        int nCapacity;
    } const aBad[] = {
        {"length - 4 not a multiple of the block", 67, {2, 0, 0, 0}, 256},
        {"trailer disagrees with the length", 68, {65, 0, 0, 0}, 256},
        {"negative plain length", 68, {0xFF, 0xFF, 0xFF, 0xFF}, 256},
        {"plain length above the capacity", 68, {2, 0, 0, 0}, 1},
        {"shorter than the trailer", 3, {0, 0, 0, 0}, 256},
    };
    for (const Bad& b : aBad) {
        Bytes bad(frame, frame + 68);
        // The trailer is written at the end of the stated length. For the 3-byte row the offset
        // works out to 0 and the count to 0, so nothing is copied and no address before the buffer
        // is formed.
        std::memcpy(bad.data() + b.nLength - 4 + (b.nLength < 4 ? 4 - b.nLength : 0), b.abTrailer,
                    b.nLength < 4 ? 0 : 4);
        // Taken after the trailer was changed, so it shows what the failing call received.
        Bytes before = bad;
        EXPECT_EQ(PkiPrivateDecrypt(kPkiTypeRsa, bad.data(), b.nLength, b.nCapacity, k.priv), -1)
            << b.pszWhy;
        EXPECT_EQ(bad, before) << b.pszWhy;
    }
    // A block not below the modulus fails the whole encipherment, leaving
    // the buffer as it was.
    Bytes high(256, 0xFF);
    Bytes before = high;
    EXPECT_EQ(PkiPublicEncrypt(kPkiTypeRsa, high.data(), 64, 256, k.pub), -1);
    EXPECT_EQ(high, before);
    // Strong keys with the large exponent, through the layer.
    Pair strong;
    ASSERT_EQ(PkiGenerateStrongKeyPairBits(strong.pub, strong.priv, kPkiTypeRsa, 512, TRUE), 0);
    EXPECT_TRUE(PkiCheckKeyPair(kPkiTypeRsa, strong.pub, strong.priv));
    // The structure is 4 bytes of bit count, 128 of modulus and 128 of exponent. The exponent is
    // right-aligned and big-endian, so 65537 sits in its last three bytes as 01 00 01.
    EXPECT_EQ(ToHex(strong.pub + 132 + 125, 3), "010001");
}

// Zero padding for all seven sizes against the library's raw RSA.
TEST(Pki, ZeroPaddingAgreesWithLibraryRawRsa) {
    for (int nIndex = 0; nIndex < 7; ++nIndex) {
        const Pair& k = KeyPair(kPkiTypeRsa2, nIndex);
        oracle::RsaNumbers numbers = pkitest::Type1Numbers(k.priv);
        EXPECT_TRUE(oracle::RsaCheck(numbers)) << nIndex;
        // The private blob comes first here, and 0 means a match, while PkiCheckKeyPair takes the
        // public blob first and returns true.
        EXPECT_EQ(RsaCheckKeyPair(k.priv, k.pub), 0);
        oracle::Pkey key = oracle::RsaKey(numbers);
        ASSERT_TRUE(key) << nIndex;
        const size_t b = static_cast<size_t>(PkiGetKeyBits(kPkiTypeRsa2, nIndex) / 8);
        // Five bytes more than a block give a full chunk and a short one. Capital letters lie
        // below 0x80, so a chunk of them is below a modulus whose top bit is set.
        Bytes plain = Letters(b + 5);

        // Ours enciphered, the library's raw private operation gives the
        // zero-padded chunks.
        Bytes buf(2 * b);
        std::memcpy(buf.data(), plain.data(), plain.size());
        ASSERT_EQ(PkiPublicEncrypt(kPkiTypeRsa2, buf.data(), static_cast<int>(plain.size()),
                                   static_cast<int>(buf.size()), k.pub),
                  static_cast<int>(2 * b));
        // Looks at the second block, the one with padding: its five bytes stand at the front and
        // zeros fill the rest.
        Bytes chunk2 =
            oracle::RsaRaw(key.get(), true, Bytes(buf.begin() + static_cast<long>(b), buf.end()));
        Bytes expect(b, 0);
        std::memcpy(expect.data(), plain.data() + b, 5);
        EXPECT_EQ(chunk2, expect) << nIndex;

        // The library's raw public operation on zero-padded chunks, deciphered
        // by ours; and the private-key direction the same way.
        Bytes padded(b, 0);
        std::memcpy(padded.data(), plain.data(), 7);
        Bytes theirs = oracle::RsaRaw(key.get(), false, padded);
        // The padded block carries no length. The 7 comes from the first zero byte, which ends the
        // plain text.
        EXPECT_EQ(PkiPrivateDecrypt(kPkiTypeRsa2, theirs.data(), static_cast<int>(b),
                                    static_cast<int>(b), k.priv),
                  7);
        EXPECT_EQ(Bytes(theirs.begin(), theirs.begin() + 7),
                  Bytes(plain.begin(), plain.begin() + 7));
        Bytes signed_(b);
        std::memcpy(signed_.data(), plain.data(), 7);
        ASSERT_EQ(PkiPrivateEncrypt(kPkiTypeRsa2, signed_.data(), 7, static_cast<int>(b), k.priv),
                  static_cast<int>(b));
        // Undoing the private operation with the library's public one gives back the same padded
        // block, so both directions use one padding.
        EXPECT_EQ(oracle::RsaRaw(key.get(), false, signed_), padded) << nIndex;
    }
}

// More keys in turn than the key objects kept: each blob still gets its own.
TEST(Pki, ZeroPaddingWithManyKeysInTurn) {
    // 128-bit keys keep this quick; their blocks are 16 bytes, so four bytes of text become 16.
    std::vector<Pair> pairs(10);
    for (Pair& p : pairs)
        ASSERT_EQ(PkiGenerateKeyPair(p.pub, p.priv, kPkiTypeRsa2, 0, FALSE, FALSE), 0);
    // In the second round the early keys return after nine others have been used, so a key object
    // matched to the wrong blob would show up as a wrong result.
    for (int round = 0; round < 2; ++round) {
        for (size_t i = 0; i < pairs.size(); ++i) {
            BYTE buf[64] = "turn";
            int n = PkiPublicEncrypt(kPkiTypeRsa2, buf, 4, sizeof(buf), pairs[i].pub);
            ASSERT_EQ(n, 16);
            EXPECT_EQ(PkiPrivateDecrypt(kPkiTypeRsa2, buf, n, sizeof(buf), pairs[i].priv), 4);
            // Another pair's private key does not decipher it.
            n = PkiPublicEncrypt(kPkiTypeRsa2, buf, 4, sizeof(buf), pairs[i].pub);
            int m = PkiPrivateDecrypt(kPkiTypeRsa2, buf, n, sizeof(buf),
                                      pairs[(i + 1) % pairs.size()].priv);
            // A wrong key may fail, give another length, or by chance give four bytes; in that
            // last case the bytes must differ.
            EXPECT_TRUE(m != 4 || std::memcmp(buf, "turn", 4) != 0);
        }
    }
}

TEST(Pki, ZeroPaddingEdges) {
    const Pair& k = KeyPair(kPkiTypeRsa2, 2);  // 512 bits, 64-byte blocks
    // A full block gets no extra padding block, so 64 bytes stay 64 while 65 need 128. In the last
    // row the byte after the zero is lost: five bytes go in and "abc" comes back.
    struct Case {
        Bytes plain;
        int nCipher;
        Bytes back;
    } const aCases[] = {
        {Letters(5), 64, Letters(5)},
        {Letters(64), 64, Letters(64)},
        {Letters(65), 128, Letters(65)},
        {Bytes{'a', 'b', 'c', 0, 'd'}, 64, Bytes{'a', 'b', 'c'}},
    };
    for (const Case& c : aCases) {
        Bytes buf(256);
        std::memcpy(buf.data(), c.plain.data(), c.plain.size());
        int n = PkiPublicEncrypt(kPkiTypeRsa2, buf.data(), static_cast<int>(c.plain.size()), 256,
                                 k.pub);
        ASSERT_EQ(n, c.nCipher);
        n = PkiPrivateDecrypt(kPkiTypeRsa2, buf.data(), n, 256, k.priv);
        ASSERT_EQ(n, static_cast<int>(c.back.size()));
        EXPECT_EQ(Bytes(buf.begin(), buf.begin() + n), c.back);
    }
    // A chunk whose first byte is not below the modulus' first byte.
    Bytes high(64, 0xFF);
    EXPECT_EQ(PkiPublicEncrypt(kPkiTypeRsa2, high.data(), 64, 64, k.pub), -1);
    // The refused call has to leave the bytes as they were, because the buffer is both input and
    // output.
    EXPECT_EQ(high, Bytes(64, 0xFF));
    BYTE odd[100] = {};
    // 65 is not a multiple of the 64-byte block.
    EXPECT_EQ(PkiPrivateDecrypt(kPkiTypeRsa2, odd, 65, 100, k.priv), -1);
    BYTE target[8];
    // Five source bytes against a size of 4 are refused by both helpers, but with different
    // values: the unpadding returns -1 and the padding 0.
    EXPECT_EQ(RsaZeroUnpad(target, 4, pkitest::Text("abcde"), 5, 4), -1);
    EXPECT_EQ(RsaZeroPad(target, 4, pkitest::Text("abcde"), 5), 0);
}

// The fields of one ElGamal block whose message point carries the given x and
// y numbers: C1 = G (k = 1), so C2 = P + M with P the public point.
Bytes CraftedBlock(const Pair& k, const Bytes& xM, const Bytes& yM, bool bC1OffCurve) {
    EccKey pub;
    EXPECT_EQ(EccReadPublicBlob(&pub, nullptr, k.pub), 0);
    const EccCurve& curve = *pub.pCurve;
    Sm2Key g;
    // The scalar 1 makes the derived public point the generator itself, which serves as C1.
    EXPECT_TRUE(Sm2KeyFromHex(&curve, "1", &g));
    pki::BnCtxPtr ctx = pki::NewBnCtx();
    pki::BnPtr px = pki::NewBn(), py = pki::NewBn(), x2 = pki::NewBn(), y2 = pki::NewBn();
    EXPECT_TRUE(pki::AffineOf(curve, pub.pub.get(), px.get(), py.get(), ctx.get()));
    // release hands the number from the oracle's holder to the other one, so it has one owner and
    // is freed once.
    pki::BnPtr mx(oracle::BnFrom(xM).release()), my(oracle::BnFrom(yM).release());
    // Adding two different points uses the slope between them and no curve constant. That is why M
    // may be any pair of numbers, on the curve or not, and still comes back when P is subtracted.
    EXPECT_TRUE(pki::AffineAdd(curve, px.get(), py.get(), mx.get(), my.get(), x2.get(), y2.get(),
                               ctx.get()));
    // Raises y by one after C2 has been computed, so C1 is the only damaged part.
    if (bC1OffCurve) BN_add_word(g.y.get(), 1);
    Bytes out(600);
    int n1 = 0, n2 = 0;
    EXPECT_TRUE(
        pki::WritePointFields(curve, g.x.get(), g.y.get(), out.data(), 600, &n1, ctx.get()));
    // The second point follows directly behind the first, with the room reduced by what the first
    // one used.
    EXPECT_TRUE(pki::WritePointFields(curve, x2.get(), y2.get(), out.data() + n1, 600 - n1, &n2,
                                      ctx.get()));
    out.resize(static_cast<size_t>(n1 + n2));
    return out;
}

// The string number of length byte, bytes, 0x88 fill, as a big-endian value.
Bytes StringNumber(uint8_t nLengthByte, const Bytes& bytes, size_t nTotal) {
    // The length byte becomes the lowest byte of the number. It is not compared with the bytes
    // given, so a caller can state a length that is wrong.
    Bytes le{nLengthByte};
    le.insert(le.end(), bytes.begin(), bytes.end());
    // A total of 31 bytes leaves the number below any 256-bit prime, so it survives as a field
    // element.
    while (le.size() < nTotal)
        le.push_back(0x88);
    return Bytes(le.rbegin(), le.rend());
}

// Malformed input of every kind: -1 with the caller's buffer unchanged.
// A peer's type-0 key below the type's default size (a 4-bit key costs a
// block operation per byte, a 128-bit one is factored at once) is refused by
// the public-key operations.
TEST(Pki, TinyType0PublicKeysAreRefused) {
    for (UINT nBits : {4u, 64u, 127u, 256u, 511u}) {
        SCOPED_TRACE(nBits);
        RsaRefPublicKey key{};
        key.bits[0] = static_cast<BYTE>(nBits);
        const size_t nBytes = (nBits + 7) / 8;
        // The modulus is right-aligned in its array. The low nBytes are filled with ones and the
        // mask trims the top byte: 4 bits leave 0x0F, and 127 bits leave 0x7F in front of 15 bytes
        // of 0xFF.
        for (size_t i = 0; i < nBytes; ++i)
            key.modulus[kRsaRefMaxModulusLen - 1 - i] = 0xFF;
        key.modulus[kRsaRefMaxModulusLen - nBytes] &=
            static_cast<BYTE>(0xFF >> (nBytes * 8 - nBits));
        key.exponent[kRsaRefMaxModulusLen - 1] = 3;
        // The structure itself is the blob of this type, so its address can stand in for a stored
        // key.
        const BYTE* pKey = reinterpret_cast<const BYTE*>(&key);
        BYTE buf[256] = {'x', 'y'};
        EXPECT_EQ(PkiPublicEncrypt(kPkiTypeRsa, buf, 2, sizeof(buf), pKey), -1);
        EXPECT_EQ(PkiPublicDecrypt(kPkiTypeRsa, buf, 8, sizeof(buf), pKey), -1);
        EXPECT_EQ(buf[0], 'x');
        BYTE abOut[512];
        // Sealing may report failure as 0 or as a negative value; either is accepted here.
        EXPECT_LE(PkiSealDigest(buf, 2, abOut, sizeof(abOut), kPkiTypeRsa, pKey, 2, TRUE), 0);
    }
    // Pairs of the two smaller sizes of the table fail their check; the
    // default size serves.
    for (int nIndex : {0, 1}) {
        SCOPED_TRACE(nIndex);
        const Pair& small = KeyPair(kPkiTypeRsa, nIndex);
        BYTE buf[256] = {'x'};
        // The private key exists and belongs to this public one, so the refusal rests on the size
        // alone.
        EXPECT_EQ(PkiPublicEncrypt(kPkiTypeRsa, buf, 1, sizeof(buf), small.pub), -1);
        EXPECT_FALSE(PkiCheckKeyPair(kPkiTypeRsa, small.pub, small.priv));
    }
    const Pair& least = KeyPair(kPkiTypeRsa, 2);
    BYTE buf[256] = {'x'};
    int n = PkiPublicEncrypt(kPkiTypeRsa, buf, 1, sizeof(buf), least.pub);
    // The smallest size that is served has to work in both directions; otherwise the limit would
    // sit too high.
    ASSERT_GT(n, 0);
    EXPECT_EQ(PkiPrivateDecrypt(kPkiTypeRsa, buf, n, sizeof(buf), least.priv), 1);
}

TEST(Pki, MalformedInputFailsAndLeavesTheBuffer) {
    const Pair& ecc = KeyPair(kPkiTypeEcc1, 2);
    const Pair& sm2 = KeyPair(kPkiTypeSm2, 1);
    const Pair& rsa2 = KeyPair(kPkiTypeRsa2, 0);

    Bytes plain = Letters(20);
    Bytes honest(1024);
    // Well-formed inputs are made first, and the cases below change one thing in a copy. A refusal
    // then points at that change.
    std::memcpy(honest.data(), plain.data(), plain.size());
    int nHonest = PkiPublicEncrypt(kPkiTypeEcc1, honest.data(), 20, 1024, ecc.pub);
    ASSERT_GT(nHonest, 0);
    honest.resize(static_cast<size_t>(nHonest));
    Bytes signedForm(1024);
    std::memcpy(signedForm.data(), plain.data(), plain.size());
    int nSigned = PkiPrivateEncrypt(kPkiTypeEcc1, signedForm.data(), 20, 1024, ecc.priv);
    ASSERT_GT(nSigned, 0);
    signedForm.resize(static_cast<size_t>(nSigned));
    Bytes sm2Cipher(1024);
    std::memcpy(sm2Cipher.data(), plain.data(), plain.size());
    int nSm2 = PkiPublicEncrypt(kPkiTypeSm2, sm2Cipher.data(), 20, 1024, sm2.pub);
    // 117 is the tag byte 0x04, a point of 64 bytes, a hash of 32 and the 20 plain bytes.
    ASSERT_EQ(nSm2, 117);
    sm2Cipher.resize(117);

    struct Case {
        std::string why;
        int nType;
        bool bPrivate;  // decipher with the private key (else the public one)
        Bytes input;
        const BYTE* pKey;
    };
    // The length byte claims 255 bytes in a number that has 31. Used as it stands, it would make
    // the reader copy far past the number.
    Bytes lengthByte = CraftedBlock(ecc, StringNumber(0xFF, Letters(10), 31),
                                    StringNumber(3, Letters(3), 8), false);
    Bytes goodCrafted =
        CraftedBlock(ecc, StringNumber(10, Letters(10), 31), StringNumber(3, Letters(3), 8), false);
    Bytes offCurve =
        CraftedBlock(ecc, StringNumber(10, Letters(10), 31), StringNumber(3, Letters(3), 8), true);
    Bytes countZero = honest;
    // Byte 0 is the count of the first field, so this field claims to have no words.
    countZero[0] = 0;
    Bytes topZero = honest;
    // Words are stored lowest first, so the top one is the last: with a count of 8 it starts at 2
    // + 4 * 7 = 30. A number has to be written without a zero word on top.
    std::memset(topZero.data() + 2 + 4 * (honest[0] - 1), 0, 4);
    Bytes truncated(honest.begin(), honest.end() - 3);
    Bytes sigCount = signedForm;
    // Four length bytes and 20 plain bytes come first, so offset 24 is the count byte of the first
    // signature field.
    sigCount[4 + 20] = 0;
    Bytes sigPast(signedForm.begin(), signedForm.end() - 1);
    Bytes sm2Off = sm2Cipher;
    // Offset 10 lies inside the x coordinate, which follows the tag byte.
    sm2Off[10] ^= 0x40;
    Bytes sm2NoTag = sm2Cipher;
    sm2NoTag[0] = 0x02;

    // The crafted block with honest lengths deciphers: the construction is right.
    {
        Bytes buf = goodCrafted;
        buf.resize(1024);
        // Ten bytes come from x and three from y, 13 together.
        ASSERT_EQ(PkiPrivateDecrypt(kPkiTypeEcc1, buf.data(), static_cast<int>(goodCrafted.size()),
                                    1024, ecc.priv),
                  13);
        EXPECT_EQ(Bytes(buf.begin(), buf.begin() + 10), Letters(10));
    }

    const Case aCases[] = {
        {"length byte past its number", kPkiTypeEcc1, true, lengthByte, ecc.priv},
        {"C1 off the curve", kPkiTypeEcc1, true, offCurve, ecc.priv},
        {"count byte 0", kPkiTypeEcc1, true, countZero, ecc.priv},
        {"top word 0", kPkiTypeEcc1, true, topZero, ecc.priv},
        {"field past the input", kPkiTypeEcc1, true, truncated, ecc.priv},
        {"signature field count 0", kPkiTypeEcc1, false, sigCount, ecc.pub},
        {"signature field past the input", kPkiTypeEcc1, false, sigPast, ecc.pub},
        {"SM2 C1 off the curve", kPkiTypeSm2, true, sm2Off, sm2.priv},
        {"SM2 without 0x04", kPkiTypeSm2, true, sm2NoTag, sm2.priv},
    };
    for (const Case& c : aCases) {
        Bytes buf = c.input;
        // The filler behind the input makes a write past it visible as well, since the whole
        // buffer is compared afterwards.
        buf.resize(2048, 0x5A);
        Bytes before = buf;
        int n = c.bPrivate ? PkiPrivateDecrypt(c.nType, buf.data(),
                                               static_cast<int>(c.input.size()), 2048, c.pKey)
                           : PkiPublicDecrypt(c.nType, buf.data(), static_cast<int>(c.input.size()),
                                              2048, c.pKey);
        // The result is compared with -1 exactly; a length of 0 would read as a valid empty text.
        EXPECT_EQ(n, -1) << c.why;
        EXPECT_EQ(buf, before) << c.why;
    }

    // Blobs that cannot be read.
    struct BlobCase {
        std::string why;
        int nType;
        Bytes blob;
    };
    // The whole area is copied, so the shared pair stays intact for other tests.
    Bytes rsaCount(rsa2.pub, rsa2.pub + kPkiPublicBlobArea);
    rsaCount[1] = 0;
    Bytes rsaTop(rsa2.pub, rsa2.pub + kPkiPublicBlobArea);
    // In a blob the first field starts behind the index byte, so its words begin at offset 3 and
    // not 2.
    std::memset(rsaTop.data() + 3 + 4 * (rsaTop[1] - 1), 0, 4);
    Bytes rsaIndex(rsa2.pub, rsa2.pub + kPkiPublicBlobArea);
    // The type has seven sizes, so 6 is its last index.
    rsaIndex[0] = 7;
    Bytes eccTop(ecc.pub, ecc.pub + kPkiPublicBlobArea);
    std::memset(eccTop.data() + 3 + 4 * (eccTop[1] - 1), 0, 4);
    const BlobCase aBlobs[] = {
        {"type-1 count byte 0", kPkiTypeRsa2, rsaCount},
        {"type-1 top word 0", kPkiTypeRsa2, rsaTop},
        {"type-1 size index 7", kPkiTypeRsa2, rsaIndex},
        {"type-2 top word 0", kPkiTypeEcc1, eccTop},
    };
    for (const BlobCase& c : aBlobs) {
        Bytes buf = plain;
        buf.resize(2048, 0x5A);
        Bytes before = buf;
        EXPECT_EQ(PkiPublicEncrypt(c.nType, buf.data(), 20, 2048, c.blob.data()), -1) << c.why;
        EXPECT_EQ(buf, before) << c.why;
    }

    // A capacity below PkiGetCipherSize fails for every type.
    for (int nType = 0; nType < kPkiTypeCount; ++nType) {
        // SM2 uses index 1, the 256-bit curve, and the other types take index 2.
        const Pair& k = KeyPair(nType, nType == kPkiTypeSm2 ? 1 : 2);
        int nNeed = PkiGetCipherSize(nType, k.pub, TRUE, 20);
        ASSERT_GT(nNeed, 20) << nType;
        Bytes buf = plain;
        buf.resize(static_cast<size_t>(nNeed), 0x5A);
        Bytes before = buf;
        // Types 2 and 4 need less than their bound; the capacity is cut to
        // below the real result.
        int nReal = PkiPublicEncrypt(nType, buf.data(), 20, nNeed, k.pub);
        ASSERT_GT(nReal, 0) << nType;
        // The first call replaced the plain bytes with cipher text, so they have to be put back.
        buf = before;
        EXPECT_EQ(PkiPublicEncrypt(nType, buf.data(), 20, nReal - 1, k.pub), -1) << nType;
        EXPECT_EQ(buf, before) << nType;
    }
    // Bad types and empty input.
    BYTE one[8] = {1};
    // The valid types are 0 to 4, so 5 is the first unknown one.
    EXPECT_EQ(PkiPublicEncrypt(5, one, 1, 8, ecc.pub), -1);
    // An empty input is an error in this layer, while EccPublicEncrypt accepts it and returns
    // nothing.
    EXPECT_EQ(PkiPublicEncrypt(kPkiTypeEcc1, one, 0, 8, ecc.pub), -1);
    EXPECT_EQ(PkiGetCipherSize(5, ecc.pub, TRUE, 1), -1);
    // Sizes that do not fit an int are refused, not wrapped.
    for (int nType = 0; nType < kPkiTypeCount; ++nType) {
        const Pair& k = KeyPair(nType, nType == kPkiTypeSm2 ? 1 : 2);
        // The cipher text is longer than the plain text, so a plain length of INT_MAX has no
        // result that fits. A wrapped value would look like a small buffer size.
        EXPECT_EQ(PkiGetCipherSize(nType, k.pub, TRUE, INT_MAX), -1) << nType;
        EXPECT_EQ(PkiGetCipherSize(nType, k.priv, FALSE, INT_MAX), -1) << nType;
    }
}

// A type-1 blob whose modulus is longer or shorter than its size byte says
// would have the library write a whole modulus into a block of the stated
// size: every operation refuses it as a key it cannot read.
TEST(Pki, Type1BlobWhoseModulusDisagreesWithItsSizeIsRefused) {
    // Keys are taken both larger and smaller than stated, so the check has to be for equality and
    // not for a maximum.
    struct Relabel {
        const char* pszWhy;
        int nKeyIndex;     // the key's real size
        BYTE nStatedSize;  // the size index written in its blobs
    } const aRelabels[] = {
        {"512-bit key said to be 256 bits", 2, 1},
        {"1024-bit key said to be 512 bits", 4, 2},
        {"256-bit key said to be 512 bits", 1, 2},
    };
    // Each operation with the relabelled pair: true when it is refused (the
    // in-place ones with the caller's bytes as they were).
    typedef bool (*PFNREFUSED)(const Pair& k, int b);
    struct Operation {
        const char* pszName;
        PFNREFUSED pfnRefused;
    };
    // A buffer of exactly the stated block size, so a longer write is seen.
    static auto InPlace = [](const Pair& k, int b, int (*pfnOp)(int, BYTE*, int, int, const BYTE*),
                             bool bPrivate) {
        Bytes buf = Letters(static_cast<size_t>(b));
        const Bytes before = buf;
        // The block size is passed both as the length and as the capacity, so the size conditions
        // hold and the key is what remains to be refused.
        const int n = pfnOp(kPkiTypeRsa2, buf.data(), b, b, bPrivate ? k.priv : k.pub);
        return n == -1 && buf == before;
    };
    const BYTE* data = pkitest::Text("digest me");
    const Operation aOperations[] = {
        {"PkiPublicEncrypt",
         [](const Pair& k, int b) { return InPlace(k, b, PkiPublicEncrypt, false); }},
        {"PkiPrivateDecrypt",
         [](const Pair& k, int b) { return InPlace(k, b, PkiPrivateDecrypt, true); }},
        {"PkiPrivateEncrypt",
         [](const Pair& k, int b) { return InPlace(k, b, PkiPrivateEncrypt, true); }},
        {"PkiPublicDecrypt",
         [](const Pair& k, int b) { return InPlace(k, b, PkiPublicDecrypt, false); }},
        {"PkiVerifyDigest",
         [](const Pair& k, int b) {
             Bytes sig = Letters(static_cast<size_t>(b));
             return !PkiVerifyDigest(pkitest::Text("digest me"), 9, sig.data(), b, kPkiTypeRsa2,
                                     k.pub, -1, FALSE);
         }},
        {"PkiCheckSealedDigest",
         [](const Pair& k, int b) {
             Bytes sealed = Letters(static_cast<size_t>(b));
             return !PkiCheckSealedDigest(pkitest::Text("digest me"), 9, sealed.data(), b,
                                          kPkiTypeRsa2, k.priv, -1, FALSE);
         }},
        {"PkiSignDigest",
         [](const Pair& k, int b) {
             Bytes out(static_cast<size_t>(b));
             // The expected value is -1 for a key that cannot be read. Missing room and a missing
             // key give 0 instead, as the digest test shows.
             return PkiSignDigest(pkitest::Text("digest me"), 9, out.data(), b, kPkiTypeRsa2,
                                  k.priv, -1, FALSE) == -1;
         }},
        {"PkiSealDigest",
         [](const Pair& k, int b) {
             Bytes out(static_cast<size_t>(b));
             return PkiSealDigest(pkitest::Text("digest me"), 9, out.data(), b, kPkiTypeRsa2, k.pub,
                                  -1, FALSE) == -1;
         }},
        {"PkiCheckKeyPair",
         [](const Pair& k, int) { return !PkiCheckKeyPair(kPkiTypeRsa2, k.pub, k.priv); }},
        {"RsaCheckKeyPair", [](const Pair& k, int) { return RsaCheckKeyPair(k.priv, k.pub) != 0; }},
    };
    for (const Relabel& r : aRelabels) {
        const Pair& honest = KeyPair(kPkiTypeRsa2, r.nKeyIndex);
        // The honest pair works, and its key objects are in the library's
        // cache beside the relabelled ones.
        BYTE abSig[512];
        const int nSig =
            PkiSignDigest(data, 9, abSig, sizeof(abSig), kPkiTypeRsa2, honest.priv, -1, FALSE);
        ASSERT_GT(nSig, 0) << r.pszWhy;
        ASSERT_TRUE(PkiVerifyDigest(data, 9, abSig, nSig, kPkiTypeRsa2, honest.pub, -1, FALSE));
        // Just the first byte of each blob changes; the modulus field keeps its own count, which
        // is where the disagreement can be seen.
        Pair relabelled = honest;
        relabelled.pub[0] = r.nStatedSize;
        relabelled.priv[0] = r.nStatedSize;
        // The block size follows the stated index. For the first row that is 32 bytes, while the
        // key's modulus has 64.
        const int b = PkiGetKeyBits(kPkiTypeRsa2, r.nStatedSize) / 8;
        for (const Operation& op : aOperations) {
            EXPECT_TRUE(op.pfnRefused(relabelled, b)) << r.pszWhy << ": " << op.pszName;
        }
    }
}

TEST(Pki, DigestTexts) {
    const Pair& k = KeyPair(kPkiTypeRsa2, 4);  // 1024 bits
    const BYTE* data = pkitest::Text("digest me");
    BYTE sig[512];
    // Hash type 5 signs the 64 upper-case hex digits of SHA-256.
    int n = PkiSignDigest(data, 9, sig, sizeof(sig), kPkiTypeRsa2, k.priv, 5, FALSE);
    // 64 hex digits fit into one block of the 1024-bit key, so the signature is 128 bytes.
    ASSERT_EQ(n, 128);
    EXPECT_TRUE(PkiVerifyDigest(data, 9, sig, n, kPkiTypeRsa2, k.pub, 5, FALSE));
    // One byte less of the same data must not verify.
    EXPECT_FALSE(PkiVerifyDigest(data, 8, sig, n, kPkiTypeRsa2, k.pub, 5, FALSE));
    BYTE work[512];
    // Deciphering overwrites its input, so the signature is opened in a copy.
    std::memcpy(work, sig, static_cast<size_t>(n));
    ASSERT_EQ(PkiPublicDecrypt(kPkiTypeRsa2, work, n, sizeof(work), k.pub), 64);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(work), 64),
              ToHex(oracle::Digest("SHA256", data, 9)));
    // Hash type -1: the hex text of the data with the flag, the data without.
    n = PkiSignDigest(data, 9, sig, sizeof(sig), kPkiTypeRsa2, k.priv, -1, TRUE);
    std::memcpy(work, sig, static_cast<size_t>(n));
    // Nine bytes as hex text are 18 digits; the zero padding behind them is dropped.
    ASSERT_EQ(PkiPublicDecrypt(kPkiTypeRsa2, work, n, sizeof(work), k.pub), 18);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(work), 18), ToHex(data, 9));
    n = PkiSignDigest(data, 9, sig, sizeof(sig), kPkiTypeRsa2, k.priv, -1, FALSE);
    EXPECT_TRUE(PkiVerifyDigest(data, 9, sig, n, kPkiTypeRsa2, k.pub, -1, FALSE));
    // Nothing written without room; an empty signature never verifies.
    EXPECT_EQ(PkiSignDigest(data, 9, sig, 100, kPkiTypeRsa2, k.priv, 5, FALSE), 0);
    // n is still 128 here, but the signature length passed is 0.
    EXPECT_FALSE(PkiVerifyDigest(data, 9, sig, 0, kPkiTypeRsa2, k.pub, 5, FALSE));
    // Sealed with the public key, checked with the private one (SHA-512).
    n = PkiSealDigest(data, 9, sig, sizeof(sig), kPkiTypeRsa2, k.pub, 7, FALSE);
    ASSERT_GT(n, 0);
    EXPECT_TRUE(PkiCheckSealedDigest(data, 9, sig, n, kPkiTypeRsa2, k.priv, 7, FALSE));
    // Missing keys are reported.
    VerifyCapture capture;
    EXPECT_EQ(PkiSignDigest(data, 9, sig, sizeof(sig), kPkiTypeRsa2, nullptr, 5, FALSE), 0);
    EXPECT_FALSE(PkiVerifyDigest(data, 9, sig, n, kPkiTypeRsa2, nullptr, 5, FALSE));
    EXPECT_TRUE(capture.Saw("pPriKey!=NULL"));
    EXPECT_TRUE(capture.Saw("pPubKey!=NULL"));
    // The elliptic types sign digests too.
    const Pair& e = KeyPair(kPkiTypeEcc2, 2);
    n = PkiSignDigest(data, 9, sig, sizeof(sig), kPkiTypeEcc2, e.priv, 8, FALSE);
    ASSERT_GT(n, 0);
    EXPECT_TRUE(PkiVerifyDigest(data, 9, sig, n, kPkiTypeEcc2, e.pub, 8, FALSE));
}

TEST(Pki, SealNewPublicKeyServesFromItsCache) {
    const Pair& peer = KeyPair(kPkiTypeRsa2, 4);
    Pair a, b;
    BYTE out[512];
    int nOut = 0;
    // Without a peer key there is nothing to seal with, so the call fails before the tests below
    // rely on the outputs.
    EXPECT_FALSE(
        PkiSealNewPublicKey(kPkiTypeEcc1, 0, nullptr, out, sizeof(out), 7, a.pub, a.priv, &nOut));
    ASSERT_TRUE(
        PkiSealNewPublicKey(kPkiTypeRsa2, 0, peer.pub, out, sizeof(out), 8, a.pub, a.priv, &nOut));
    // The length follows the peer's key, 1024 bits, and not the small pair that is handed out.
    EXPECT_EQ(nOut, 128);
    // The seal covers the public blob in its exact size, not the whole area, so a receiver has to
    // use the same length.
    EXPECT_TRUE(PkiCheckSealedDigest(a.pub, PkiGetKeyBlobSize(kPkiTypeRsa2, 0, TRUE), out, nOut,
                                     kPkiTypeRsa2, peer.priv, 8, TRUE));
    ASSERT_TRUE(
        PkiSealNewPublicKey(kPkiTypeRsa2, 0, peer.pub, out, sizeof(out), 8, b.pub, b.priv, &nOut));
    // The same type and index gave the same pair, so the second call was served from the cache.
    // The whole areas are compared, including what lies behind the blobs.
    EXPECT_EQ(std::memcmp(a.pub, b.pub, sizeof(a.pub)), 0);
    EXPECT_EQ(std::memcmp(a.priv, b.priv, sizeof(a.priv)), 0);
    EXPECT_TRUE(PkiCheckKeyPair(kPkiTypeRsa2, b.pub, b.priv));
}

}  // namespace
