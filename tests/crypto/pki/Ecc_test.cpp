/*
 * Exercises encipherment, chunk signatures and blob reading on the five ECC sizes at the level of
 * bytes. The tests walk the number fields in the output by hand, so they pin the layout as well as
 * the round trip. Signatures go both ways: ours are checked by the library, and the library's are
 * rearranged into our form and checked by ours. Key pairs come from a cache shared within the test
 * binary, so a test that wants a damaged blob works on a copy. Calls that take a length pointer
 * read the capacity from it and write the used length back, so it has to be set again before each
 * call.
 */
#include "crypto/pki/Ecc.h"

#include <gtest/gtest.h>

#include <cstring>

#include "crypto/pki/Pki.h"
#include "tests/crypto/pki/PkiTestUtil.h"

namespace {

using pkitest::Bytes;

using pkitest::Pair;

// The pair is generated on first use and the same reference is returned afterwards, so two calls
// with one index speak of the same key.
const Pair& EccPair(int nIndex) {
    return pkitest::KeyPair(kPkiTypeEcc1, nIndex);
}

// Indexed by the size index of the key blobs, so the order must follow the ECC table: entry 2 is
// the 256-bit curve.
const char* const kCurveNames[] = {"secp192k1", "secp224r1", "prime256v1", "secp384r1",
                                   "secp521r1"};

// Asks for the size bound first, hands it over as the capacity and then trims the output to the
// length that came back. On failure the output is emptied, so no caller can mistake leftover zeros
// for a cipher text.
int Encrypt(const Pair& k, const Bytes& plain, Bytes* out) {
    int nSize = 0;
    EccGetCipherSize(k.pub, static_cast<int>(plain.size()), &nSize);
    out->assign(static_cast<size_t>(nSize), 0);
    int n = nSize;
    int rc = EccPublicEncrypt(out->data(), &n, plain.data(), static_cast<int>(plain.size()), k.pub);
    out->resize(rc == 0 ? static_cast<size_t>(n) : 0);
    return rc;
}

TEST(Ecc, ElGamalBlocksCarryThePlainBytes) {
    const Pair& k = EccPair(2);  // 256 bits: blocks of 62 bytes
    testbytes::RandomBytes rnd(0xEC);
    // A block takes 31 bytes in x and 31 in y. So 62 bytes just fill one block, 63 open a second,
    // and 200 need four: three full ones carry 186 and the last carries 14.
    struct Case {
        size_t nPlain;
        int nBlocks;
    } const aCases[] = {{1, 1}, {31, 1}, {62, 1}, {63, 2}, {200, 4}};
    for (const Case& c : aCases) {
        Bytes plain = rnd.Next(c.nPlain);
        Bytes cipher;
        ASSERT_EQ(Encrypt(k, plain, &cipher), 0) << c.nPlain;
        // Six fields per block; every block starts with the same C1.
        const uint8_t* p = cipher.data();
        std::vector<Bytes> c1s;
        for (int b = 0; b < c.nBlocks; ++b) {
            // A field is a count byte, a sign byte and count words of 4 bytes, so 2 + 4 * p[0]
            // steps over it. Three steps cross the first point, three more the second.
            const uint8_t* pStart = p;
            for (int f = 0; f < 3; ++f)
                p += 2 + 4 * p[0];
            c1s.emplace_back(pStart, p);
            for (int f = 0; f < 3; ++f)
                p += 2 + 4 * p[0];
        }
        // Landing exactly on the end proves both the number of blocks and that nothing trails the
        // last one.
        EXPECT_EQ(p, cipher.data() + cipher.size()) << c.nPlain;
        for (const Bytes& c1 : c1s)
            EXPECT_EQ(c1, c1s[0]);
        Bytes back(cipher.size());
        int n = static_cast<int>(back.size());
        ASSERT_EQ(EccPrivateDecrypt(back.data(), &n, cipher.data(), static_cast<int>(cipher.size()),
                                    k.priv),
                  0);
        back.resize(static_cast<size_t>(n));
        EXPECT_EQ(back, plain) << c.nPlain;
    }
    // An empty input gives an empty output.
    Bytes empty;
    Bytes cipher;
    // Nothing to encipher is a success with no blocks, not an error.
    EXPECT_EQ(Encrypt(k, empty, &cipher), 0);
    EXPECT_TRUE(cipher.empty());
}

// Plain bytes whose number would not be a field element cannot come back
// unchanged: the encipherment refuses them instead of losing them.
TEST(Ecc, RefusesHalvesAboveTheFieldPrime) {
    const Pair& k = EccPair(2);
    // The length byte is the lowest byte of the number, so x becomes 31 bytes of 0xFF followed by
    // 0x1F. The prime of this curve starts FFFFFFFF00000001, so x is above it and would come back
    // reduced.
    Bytes plain(31, 0xFF);  // x of M: length byte 31, then 31 bytes 0xFF
    Bytes cipher;
    EXPECT_EQ(Encrypt(k, plain, &cipher), 1);
}

// Chunk signatures against the library's ECDSA, both ways, on all five sizes.
TEST(Ecc, ChunkSignaturesAgreeWithLibraryEcdsa) {
    testbytes::RandomBytes rnd(0xD5A);
    for (int nIndex = 0; nIndex < 5; ++nIndex) {
        const Pair& k = EccPair(nIndex);
        Bytes x, y;
        ASSERT_TRUE(pkitest::PublicXY(EccCurveTable::kEcc, k.pub, &x, &y));
        // The library gets one key from the public point and one from the private scalar, so each
        // direction uses just the half it needs.
        oracle::Pkey pub = oracle::EcKey(kCurveNames[nIndex], "EC", {}, x, y);
        oracle::Pkey priv =
            oracle::EcKey(kCurveNames[nIndex], "EC", pkitest::PrivateScalar(k.priv), {}, {});
        ASSERT_TRUE(pub && priv) << nIndex;
        // The division drops the odd bits: 256 bits give chunks of 32 bytes, and 521 bits give 521
        // / 32 = 16 words, so 64 bytes.
        const int nChunk = 4 * (PkiGetKeyBits(kPkiTypeEcc1, nIndex) / 32);
        // Two full chunks and one of 5 bytes, so the short last chunk is covered on all sizes.
        Bytes plain = rnd.Next(static_cast<size_t>(2 * nChunk + 5));

        // Ours, checked by the library chunk by chunk.
        Bytes signed_(static_cast<size_t>(
            PkiGetCipherSize(kPkiTypeEcc1, k.priv, FALSE, static_cast<int>(plain.size()))));
        int n = static_cast<int>(signed_.size());
        ASSERT_EQ(EccPrivateEncrypt(signed_.data(), &n, plain.data(),
                                    static_cast<int>(plain.size()), k.priv),
                  0);
        signed_.resize(static_cast<size_t>(n));
        // The plain bytes stand unchanged behind a 4-byte length; the signature fields follow
        // them.
        ASSERT_EQ(Bytes(signed_.begin() + 4, signed_.begin() + 4 + static_cast<long>(plain.size())),
                  plain);
        const uint8_t* p = signed_.data() + 4 + plain.size();
        for (size_t at = 0; at < plain.size(); at += static_cast<size_t>(nChunk)) {
            // The fields are stored s first and then r, while the oracle takes r first, hence the
            // swapped indexes.
            std::vector<Bytes> sr = pkitest::Fields(p, 2);
            Bytes chunk(plain.begin() + static_cast<long>(at),
                        plain.begin() + static_cast<long>(std::min(plain.size(), at + nChunk)));
            EXPECT_TRUE(oracle::EcdsaVerify(pub.get(), chunk, sr[1], sr[0])) << nIndex;
            p += 2 + 4 * p[0];  // s
            p += 2 + 4 * p[0];  // r
        }
        EXPECT_EQ(p, signed_.data() + signed_.size());

        // The library's signatures in our form, checked by ours.
        Bytes theirs{static_cast<uint8_t>(plain.size()), 0, 0, 0};
        theirs.insert(theirs.end(), plain.begin(), plain.end());
        for (size_t at = 0; at < plain.size(); at += static_cast<size_t>(nChunk)) {
            Bytes chunk(plain.begin() + static_cast<long>(at),
                        plain.begin() + static_cast<long>(std::min(plain.size(), at + nChunk)));
            Bytes r, s;
            ASSERT_TRUE(oracle::EcdsaSign(priv.get(), chunk, &r, &s));
            Bytes fs = pkitest::Field(s), fr = pkitest::Field(r);
            theirs.insert(theirs.end(), fs.begin(), fs.end());
            theirs.insert(theirs.end(), fr.begin(), fr.end());
        }
        Bytes out(theirs.size());
        n = static_cast<int>(out.size());
        ASSERT_EQ(
            EccPublicDecrypt(out.data(), &n, theirs.data(), static_cast<int>(theirs.size()), k.pub),
            0)
            << nIndex;
        out.resize(static_cast<size_t>(n));
        EXPECT_EQ(out, plain);
        // One changed plain byte fails the check.
        theirs[4] ^= 1;
        n = static_cast<int>(out.size());
        EXPECT_EQ(
            EccPublicDecrypt(out.data(), &n, theirs.data(), static_cast<int>(theirs.size()), k.pub),
            1);
    }
}

TEST(Ecc, PrivateEncipherFormOf100Bytes) {
    const Pair& k = EccPair(2);
    Bytes plain(100, 'a');
    Bytes out(1024);
    int n = static_cast<int>(out.size());
    ASSERT_EQ(EccPrivateEncrypt(out.data(), &n, plain.data(), 100, k.priv), 0);
    // 100 is 0x64, stored lowest byte first.
    EXPECT_EQ(pkitest::ToHex(out.data(), 4), "64000000");
    // Four (s, r) pairs follow the plain bytes: chunks of 32, 32, 32 and 4.
    const uint8_t* p = out.data() + 104;
    // Counts fields and not pairs: four chunks with two fields each make eight.
    int nFields = 0;
    while (p < out.data() + n) {
        p += 2 + 4 * p[0];
        ++nFields;
    }
    EXPECT_EQ(nFields, 8);
}

TEST(Ecc, BlobReadersRefuseWhatTheyCannotTrust) {
    const Pair& k = EccPair(1);
    EccKey key;
    BYTE blob[kPkiPublicBlobArea];
    std::memcpy(blob, k.pub, sizeof(blob));
    // The copy at index 1 starts with 0x81; clearing the top bit leaves 0x01, which is what a
    // private blob of that size starts with.
    blob[0] &= 0x7F;  // a public blob without its flag
    EXPECT_EQ(EccReadPublicBlob(&key, nullptr, blob), 1);
    // The flag is right this time, but the table ends at index 4.
    blob[0] = 0x85;  // size index 5
    EXPECT_EQ(EccReadPublicBlob(&key, nullptr, blob), 1);
    BYTE priv[kPkiPrivateBlobArea];
    std::memcpy(priv, k.priv, sizeof(priv));
    // The reverse case: a private blob that carries the public flag.
    priv[0] = 0x81;
    EXPECT_EQ(EccReadPrivateBlob(&key, nullptr, priv), 1);
    int nBits = 0;
    EXPECT_EQ(EccReadPrivateBlobBits(&key, &nBits, k.priv), 0);
    EXPECT_EQ(nBits, 224);
    EXPECT_EQ(EccReadPublicBlobBits(&key, &nBits, k.pub), 0);
    EXPECT_EQ(nBits, 224);
}

TEST(Ecc, SizeHelpers) {
    const int aTable[] = {1, 2, 2, 3};
    int nIndex = -1;
    EXPECT_EQ(EccFindSizeIndex(aTable, 4, 2, &nIndex), 0);
    EXPECT_EQ(nIndex, 2);  // the last index holding the value
    EXPECT_EQ(EccFindSizeIndex(aTable, 4, 9, &nIndex), 1);
    EXPECT_EQ(EccPickCurve(384, &nIndex), 0);
    EXPECT_EQ(nIndex, 3);
    // Only an exact size is accepted here. PkiNormalizeKeyBits, by contrast, turns 200 into 224.
    EXPECT_EQ(EccPickCurve(200, &nIndex), 1);
    int nPriv = 0, nPub = 0;
    // 521 bits need 17 words, so a field takes 2 + 68 = 70 bytes. The private blob is 1 + 70 = 71
    // and the public one 1 + 3 * 70 = 211.
    EXPECT_EQ(EccGetBlobSizes(521, &nPriv, &nPub), 0);
    EXPECT_EQ(nPriv, 71);
    EXPECT_EQ(nPub, 211);
    EXPECT_EQ(EccGetBlobSizes(521, nullptr, nullptr), 1);
}

}  // namespace
