/*
 * Checks the curve list, the curve constants and the key blobs against the library's own numbers,
 * reached through an oracle that shares no code with the curves under test. The first tests pin
 * the list and the flags that later ones lean on: the Montgomery flag decides which Z a written
 * blob must hold and how the oracle has to scale X and Y. The blob tests run a key from generation
 * through reading and back to bytes, then feed the reader blobs assembled field by field. The last
 * test covers the inversion modulo a curve's order. Keys are made afresh inside the tests, so
 * these share no key state.
 */
#include "crypto/pki/EccCurves.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/crypto/pki/PkiTestUtil.h"

namespace {

using pkitest::Bytes;
using pkitest::Field;

// The exact count matters as much as the content: the added curves are looked up at nBuiltin + i,
// so one extra or missing library curve would shift the five positions.
TEST(EccCurves, ListIsTheLibrarysWithTheAddedCurvesLast) {
    const int nBuiltin = oracle::BuiltinCurveCount();
    // Fatal on purpose, since the loop below indexes the vector at nBuiltin + i and would run past
    // its end if the list were shorter.
    ASSERT_EQ(EccGetCurveCount(), nBuiltin + 5);
    std::vector<EccCurveInfo> curves(static_cast<size_t>(EccGetCurveCount()));
    EXPECT_EQ(EccGetCurves(curves.data(), static_cast<int>(curves.size())), nBuiltin + 5);
    // This array and apszNames run in parallel and in list order, so a curve added to one needs
    // its entry at the same place in the other.
    const int aAdded[] = {kCurveWapip192v1, kCurveSm2p256v1, kCurveSm2p256v2, kCurveSm2f2m193v1,
                          kCurveSm2f2m257v2};
    const char* apszNames[] = {"(wapip192v1)", "(sm2p256v1)", "(sm2p256v2)", "(sm2f2m193v1)",
                               "(sm2f2m257v2)"};
    for (int i = 0; i < 5; ++i) {
        const EccCurveInfo& c = curves[static_cast<size_t>(nBuiltin + i)];
        EXPECT_EQ(c.nId, aAdded[i]);
        // The name may stand anywhere in the comment text, so wording around it can change without
        // breaking the test.
        EXPECT_NE(std::string(c.pszComment).find(apszNames[i]), std::string::npos);
    }
    // The curves of the ECC table are marked.
    int nMarked = 0;
    for (const EccCurveInfo& c : curves) {
        // rfind with start position 0 can match at the very beginning and nowhere else, which
        // makes this a prefix test. A "(*)" later in a comment does not count as a mark.
        bool bMarked = std::string(c.pszComment).rfind("(*)", 0) == 0;
        nMarked += bMarked ? 1 : 0;
        if (c.nId == kCurveSecp384r1) {
            // The mark is joined to the library's comment without a space, and the rest of the
            // text stays as the library has it.
            EXPECT_EQ(std::string(c.pszComment), "(*)NIST/SECG curve over a 384 bit prime field");
        }
    }
    // One mark for each of the size indexes 0 to 4 of the ECC table. A sixth mark would mean that
    // a curve outside the table was flagged.
    EXPECT_EQ(nMarked, 5);
    // An id that is not in the list gives null instead of a default curve, so callers have to test
    // the result.
    EXPECT_EQ(EccGetCurve(12345), nullptr);
}

TEST(EccCurves, AddedCurvesHoldIndependently) {
    // The rows stand in the order of aIds below. A prime curve gives its prime in hex and leaves
    // the exponent list empty, a binary curve does the reverse: {193, 15, 0, -1} is x^193 + x^15 +
    // 1, with -1 as the end mark. The last two entries are the order and the cofactor.
    const oracle::CurveParams aParams[] = {
        {false,
         "BDB6F4FE3E8B1D9E0DA8C0D46F4C318CEFE4AFE3B6B8551F",
         {},
         "BB8E5E8FBC115E139FE6A814FE48AAA6F0ADA1AA5DF91985",
         "1854BEBDC31B21B7AEFC80AB0ECD10D5B1B3308E6DBF11C1",
         "4AD5F7048DE709AD51236DE65E4D4B482C836DC6E4106640",
         "02BB3A02D4AAADACAE24817A4CA3A1B014B5270432DB27D2",
         "BDB6F4FE3E8B1D9E0DA8C0D40FC962195DFAE76F56564677",
         1},
        {false,
         "FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00000000FFFFFFFFFFFFFFFF",
         {},
         "FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00000000FFFFFFFFFFFFFFFC",
         "28E9FA9E9D9F5E344D5A9E4BCF6509A7F39789F515AB8F92DDBCBD414D940E93",
         "32C4AE2C1F1981195F9904466A39C9948FE30BBFF2660BE1715A4589334C74C7",
         "BC3736A2F4F6779C59BDCEE36B692153D0A9877CC62A474002DF32E52139F0A0",
         "FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFF7203DF6B21C6052B53BBF40939D54123",
         1},
        {false,
         "8542D69E4C044F18E8B92435BF6FF7DE457283915C45517D722EDB8B08F1DFC3",
         {},
         "787968B4FA32C3FD2417842E73BBFEFF2F3C848B6831D7E0EC65228B3937E498",
         "63E4C6D3B23B0C849CF84241484BFE48F61D59A5B16BA06E6E12D1DA27C5249A",
         "421DEBD61B62EAB6746434EBC3CC315E32220B3BADD50BDC4C4E6C147FEDD43D",
         "0680512BCBB42C07D47349D2153B70C4E5D7FDFCBFA36EA1A85841B9E46E09A2",
         "8542D69E4C044F18E8B92435BF6FF7DD297720630485628D5AE74EE7C32E79B7",
         1},
        {true,
         "",
         {193, 15, 0, -1},
         "0",
         "002FE22037B624DBEBC4C618E13FD998B1A18E1EE0D05C46FB",
         "00D78D47E85C93644071BC1C212CF994E4D21293AAD8060A84",
         "00615B9E98A31B7B2FDDEEECB76B5D875586293725F9D2FC0C",
         "80000000000000000000000043E9885C46BF45D8C5EBF3A1",
         4},
        {true,
         "",
         {257, 12, 0, -1},
         "0",
         "00E78BCD09746C202378A7E72B12BCE00266B9627ECB0B5A25367AD1AD4CC6242B",
         "00CDB9CA7F1E6B0441F658343F4B10297C0EF9B6491082400A62E7A7485735FADD",
         "013DE74DA65951C4D76DC89220D5F7777A611B1C38BAE260B175951DC8060C2B3E",
         "7FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFBC972CF7E6B6F900945B3C6A0CF6161D",
         4},
    };
    const int aIds[] = {kCurveWapip192v1, kCurveSm2p256v1, kCurveSm2p256v2, kCurveSm2f2m193v1,
                        kCurveSm2f2m257v2};
    for (int i = 0; i < 5; ++i) {
        // Both flags start false, so an oracle that stops early, before setting them, counts as a
        // failure.
        bool bOnCurve = false, bOrderKills = false;
        oracle::CheckGenerator(aParams[i], &bOnCurve, &bOrderKills);
        EXPECT_TRUE(bOnCurve) << aIds[i];
        EXPECT_TRUE(bOrderKills) << aIds[i];
        // Our group has the same generator and order.
        const EccCurve* c = EccGetCurve(aIds[i]);
        // Stops before the pointer is used below; the id in the message tells which row failed.
        ASSERT_NE(c, nullptr) << aIds[i];
        EXPECT_EQ(c->nCofactor, static_cast<int>(aParams[i].cofactor));
        // The expected text goes through bytes and back so that both sides have the same hex form.
        // None of the five orders starts with a zero byte, so there is no padding to reconcile.
        EXPECT_EQ(pkitest::ToHex(oracle::ToBytes(c->Order())),
                  pkitest::ToHex(pkitest::FromHex(aParams[i].order)));
    }
    // Ties row 1 to a curve the library ships itself, so that this row does not rest on the
    // constants typed above alone.
    EXPECT_TRUE(oracle::SameAsNamedCurve(aParams[1], NID_sm2));
    // For this curve the field and the order differ in size: the order is just above 2^191, and
    // times the cofactor 4 it comes to about 2^193, the size of the field.
    const EccCurve* c193 = EccGetCurve(kCurveSm2f2m193v1);
    EXPECT_TRUE(c193->bBinary);
    EXPECT_EQ(c193->nFieldBits, 193);
    EXPECT_EQ(c193->nCofactor, 4);
}

// Which curves carry Montgomery coordinates in their blobs.
TEST(EccCurves, PointFormsFollowThePrime) {
    // The two flags exclude each other in the rows below: the binary curves are never Montgomery,
    // and the prime curves split between both forms.
    struct Case {
        int nId;
        bool bMontgomery;
        bool bBinary;
    } const aCases[] = {
        {kCurveSecp192k1, true, false},   {kCurveWapip192v1, true, false},
        {kCurveSm2p256v1, true, false},   {kCurveSm2p256v2, true, false},
        {kCurveSecp224r1, false, false},  {kCurvePrime256v1, false, false},
        {kCurveSecp384r1, false, false},  {kCurveSecp521r1, false, false},
        {kCurveSm2f2m193v1, false, true}, {kCurveSm2f2m257v2, false, true},
    };
    for (const Case& c : aCases) {
        const EccCurve* curve = EccGetCurve(c.nId);
        ASSERT_NE(curve, nullptr) << c.nId;
        EXPECT_EQ(curve->bMontgomery, c.bMontgomery) << c.nId;
        EXPECT_EQ(curve->bBinary, c.bBinary) << c.nId;
    }
}

// Generated blobs of all ten curves read back and write the same bytes; the
// Z field is R mod p on the Montgomery curves and 1 on the others.
TEST(EccCurves, BlobsRoundTripOnAllTenCurves) {
    for (EccCurveTable table : {EccCurveTable::kEcc, EccCurveTable::kSm2}) {
        for (int nIndex = 0; nIndex < 5; ++nIndex) {
            BYTE abPub[kPkiPublicBlobArea] = {}, abPriv[kPkiPrivateBlobArea] = {};
            ASSERT_EQ(pki::GenerateKeyPair(table, nIndex, abPub, abPriv), 0);
            // The top bit marks a public blob and the low bits hold the size index, so index 3
            // gives 0x83. The private blob carries the bare index, 3.
            EXPECT_EQ(abPub[0], 0x80 | nIndex);
            EXPECT_EQ(abPriv[0], nIndex);
            EccKey pub, priv;
            ASSERT_EQ(pki::ReadPublicBlob(table, &pub, abPub), 0);
            ASSERT_EQ(pki::ReadPrivateBlob(table, &priv, abPriv), 0);
            const EccCurve& curve = *pub.pCurve;
            int nPrivSize = 0, nPubSize = 0;
            // The sizes follow from the field bits alone. The areas are larger than the blobs, so
            // the comparison below stops at nPubSize.
            EccGetBlobSizes(curve.nFieldBits, &nPrivSize, &nPubSize);
            BYTE abAgain[kPkiPublicBlobArea] = {};
            ASSERT_EQ(pki::WritePublicBlob(&pub, nIndex, abAgain), 0);
            EXPECT_EQ(pkitest::ToHex(abAgain, nPubSize), pkitest::ToHex(abPub, nPubSize));
            // Skips the index byte and reads X, Y and Z in that order, which makes f[2] the Z
            // field.
            std::vector<Bytes> f = pkitest::Fields(abPub + 1, 3);
            if (curve.bMontgomery) {
                // In Montgomery form a number v is stored as v * R mod p, so the Z of an affine
                // point, 1, is stored as R mod p.
                EXPECT_EQ(pkitest::ToHex(f[2]), pkitest::ToHex(oracle::ToBytes(curve.r)));
            } else {
                // Fields strips leading zero bytes, so the 4-byte word holding 1 comes back as the
                // single byte 01.
                EXPECT_EQ(pkitest::ToHex(f[2]), "01");
            }
            // The private scalar belongs to the public point.
            BYTE abMismatch[kPkiPublicBlobArea] = {}, abOther[kPkiPrivateBlobArea] = {};
            // A second pair on the same curve supplies a valid scalar that does not belong to the
            // first public point.
            ASSERT_EQ(pki::GenerateKeyPair(table, nIndex, abMismatch, abOther), 0);
            if (table == EccCurveTable::kEcc) {
                // The check takes the private blob first and answers 0 for a match, 1 for a
                // mismatch. It has no table argument, and it is run here for the ECC table alone.
                EXPECT_EQ(EccCheckKeyPair(abPriv, abPub), 0);
                EXPECT_EQ(EccCheckKeyPair(abOther, abPub), 1);
            }
        }
    }
}

// Blobs written with any Z read to the same point.
TEST(EccCurves, NonTrivialZDecodesToTheAffinePoint) {
    // The rows cover both coordinate forms: secp192k1 and the SM2 curve are Montgomery, the other
    // two are plain.
    struct Case {
        EccCurveTable table;
        int nIndex;
        int nNid;  // the library's curve with the same parameters
    } const aCases[] = {
        {EccCurveTable::kEcc, 0, NID_secp192k1},
        {EccCurveTable::kEcc, 2, NID_X9_62_prime256v1},
        {EccCurveTable::kEcc, 4, NID_secp521r1},
        {EccCurveTable::kSm2, 1, NID_sm2},
    };
    testbytes::RandomBytes rnd(0x5A);
    for (const Case& c : aCases) {
        BYTE abPub[kPkiPublicBlobArea] = {}, abPriv[kPkiPrivateBlobArea] = {};
        ASSERT_EQ(pki::GenerateKeyPair(c.table, c.nIndex, abPub, abPriv), 0);
        Bytes x, y;
        ASSERT_TRUE(pkitest::PublicXY(c.table, abPub, &x, &y));
        const EccCurve* curve = EccGetCurve(EccCurveIdOf(c.table, c.nIndex));
        // Eight bytes keep Z far below the smallest prime used here, which has 192 bits, so Z
        // needs no reduction.
        Bytes z = rnd.Next(8);
        Bytes X, Y, Z;
        ASSERT_TRUE(oracle::JacobianOf(c.nNid, x, y, z, curve->bMontgomery, &X, &Y, &Z));
        // The blob is put together by hand, first byte and then three fields, so the reader is
        // tested without help from the writer.
        Bytes blob{static_cast<uint8_t>(0x80 | c.nIndex)};
        for (const Bytes& v : {X, Y, Z}) {
            Bytes f = Field(v);
            blob.insert(blob.end(), f.begin(), f.end());
        }
        // The reader is given no length, so the buffer is filled up to the area size that callers
        // use.
        blob.resize(kPkiPublicBlobArea, 0);
        Bytes x2, y2;
        ASSERT_TRUE(pkitest::PublicXY(c.table, blob.data(), &x2, &y2)) << c.nNid;
        EXPECT_EQ(x2, x) << c.nNid;
        EXPECT_EQ(y2, y) << c.nNid;

        // Z of exactly 1 keeps X and Y in the curve's form.
        ASSERT_TRUE(oracle::JacobianOf(c.nNid, x, y, Bytes{1}, curve->bMontgomery, &X, &Y, &Z));
        Bytes affine{static_cast<uint8_t>(0x80 | c.nIndex)};
        // Z is the literal 1 on the Montgomery curves too, where the writer would have put R mod
        // p. The reader has to accept both.
        for (const Bytes& v : {X, Y, Bytes{1}}) {
            Bytes f = Field(v);
            affine.insert(affine.end(), f.begin(), f.end());
        }
        affine.resize(kPkiPublicBlobArea, 0);
        ASSERT_TRUE(pkitest::PublicXY(c.table, affine.data(), &x2, &y2)) << c.nNid;
        EXPECT_EQ(x2, x) << c.nNid;

        // A point off the curve is refused.
        Bytes off = blob;
        // Bytes 0 to 2 are the index, count and sign bytes, so byte 3 is the lowest byte of X.
        // Flipping one bit there while Y and Z stay breaks the curve equation.
        off[3] ^= 0x01;
        EXPECT_FALSE(pkitest::PublicXY(c.table, off.data(), &x2, &y2)) << c.nNid;
    }
}

TEST(EccCurves, InversionModuloTheOrderMatchesTheLibrary) {
    testbytes::RandomBytes rnd(0x1417);
    oracle::Ctx ctx(BN_CTX_new());
    for (EccCurveTable table : {EccCurveTable::kEcc, EccCurveTable::kSm2}) {
        for (int i = 0; i < 5; ++i) {
            const EccCurve* c = EccGetCurve(EccCurveIdOf(table, i));
            ASSERT_NE(c, nullptr);
            for (int trial = 0; trial < 4; ++trial) {
                // 80 bytes are 640 bits, more than the largest order here, so the reduction on the
                // next line spreads the values over the whole range.
                oracle::Bn a = oracle::BnFrom(rnd.Next(80));
                BN_mod(a.get(), a.get(), c->Order(), ctx.get());
                if (trial == 0) BN_one(a.get());
                // The largest residue is its own inverse: (n - 1)^2 = n^2 - 2n + 1, which is 1
                // modulo n. Together with 1 it marks both ends of the valid range.
                if (trial == 1) BN_sub(a.get(), c->Order(), BN_value_one());
                oracle::Bn expect(BN_mod_inverse(nullptr, a.get(), c->Order(), ctx.get()));
                pki::BnPtr r = pki::NewBn();
                ASSERT_TRUE(pki::InvertModOrder(*c, r.get(), a.get()));
                EXPECT_EQ(BN_cmp(r.get(), expect.get()), 0) << c->nId;
            }
            pki::BnPtr r = pki::NewBn();
            // The order is 0 modulo itself and has no inverse, so the function must report failure
            // instead of a number.
            EXPECT_FALSE(pki::InvertModOrder(*c, r.get(), c->Order()));
        }
    }
}

}  // namespace
