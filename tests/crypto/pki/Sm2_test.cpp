/*
 * Checks the SM2 functions against three references: fixed vectors with k or r supplied by the
 * test, an independent implementation behind the oracle namespace, and each operation's own
 * inverse. The usual path is to fetch a curve, derive a key pair from a hexadecimal private
 * scalar, run the operation and compare the bytes as upper-case hex text. Signing takes Z joined
 * in front of the message, so the tests compute Z first. In the key exchange both sides must have
 * prepared their records before either one computes. Later tests cover sizes, refusals and
 * clearing of output.
 */
#include "crypto/pki/Sm2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "crypto/pki/Pki.h"
#include "tests/crypto/pki/PkiTestUtil.h"
#include "tests/support/VerifyCapture.h"

namespace {

using pkitest::Bytes;
using pkitest::FromHex;
using pkitest::Text;
using pkitest::ToHex;

// The fixed width keeps leading zeros, so a coordinate that starts with 01 on the 257-bit curve
// prints as 66 digits and can be compared as text. nLen may not exceed kSm2FieldBytes, the size of
// the local buffer.
std::string Hex(const BIGNUM* v, int nLen) {
    BYTE ab[kSm2FieldBytes];
    EXPECT_EQ(Sm2NumberToFixedBytes(v, ab, nLen), nLen);
    return ToHex(ab, static_cast<size_t>(nLen));
}

// The worked examples of GB/T 32918 on the standard's example curves: the
// prime curve (sm2p256v2 here) and the binary one (sm2f2m257v2), with the
// random k and r fixed to the examples' values.
struct SignExample {
    int nCurve;
    // All values are hexadecimal: the private scalar, the public point it must produce, Z of the
    // signer, the fixed k and the expected signature pair.
    const char* pszD;
    const char* pszX;
    const char* pszY;
    const char* pszZ;
    const char* pszK;
    const char* pszR;
    const char* pszS;
};

TEST(Sm2, SignatureExamplesOfTheStandard) {
    const SignExample aExamples[] = {
        {kCurveSm2p256v2, "128B2FA8BD433C6C068C8D803DFF79792A519A55171B1B650C23661D15897263",
         "0AE4C7798AA0F119471BEE11825BE46202BB79E2A5844495E97C04FF4DF2548A",
         "7C0240F88F1CD4E16352A73C17B7F16F07353E53A176D684A9FE0C6BB798E857",
         "F4A38489E32B45B6F876E3AC2168CA392362DC8F23459C1D1146FC3DBFB7BC9A",
         "6CB28D99385C175C94F94E934817663FC176D925DD72B727260DBAAE1FB2F96F",
         "40F1EC59F793D9F49E09DCEF49130D4194F79FB1EED2CAA55BACDB49C4E755D1",
         "6FC6DAC32C5D5CF10C77DFB20F7C2EB667A457872FB09EC56327A67EC7DEEBE7"},
        {kCurveSm2f2m257v2, "771EF3DBFF5F1CDC32B9C572930476191998B2BF7CB981D7F5B39202645F0931",
         "0165961645281A8626607B917F657D7E9382F1EA5CD931F40F6627F357542653B2",
         "01686522130D590FB8DE635D8FCA715CC6BF3D05BEF3F75DA5D543454448166612",
         "26352AF82EC19F207BBC6F9474E11E90CE0F7DDACE03B27F801817E897A81FD5",
         "36CD79FC8E24B7357A8A7B4A46D454C397703D6498158C605399B341ADA186D6",
         "6D3FBA26EAB2A1054F5D198332E335817C8AC453ED26D3391CD4439D825BF25B",
         "3124C5688D95F0A10252A9BED033BEC84439DA384621B6D6FAD77F94B74A9556"},
    };
    for (const SignExample& ex : aExamples) {
        const EccCurve* c = EccGetCurve(ex.nCurve);
        ASSERT_NE(c, nullptr);
        // This is 32 on the prime curve and 33 on the binary one. The signature numbers r and s
        // fit 32 bytes on both, so they are printed with a constant width below.
        const int l = c->nCoordBytes;
        Sm2Key key;
        // Only the private scalar goes in. Comparing x and y first shows that the derived point is
        // right before Z and the signature depend on it.
        ASSERT_TRUE(Sm2KeyFromHex(c, ex.pszD, &key));
        EXPECT_EQ(Hex(key.x.get(), l), ex.pszX);
        EXPECT_EQ(Hex(key.y.get(), l), ex.pszY);
        BYTE z[kSm2HashBytes];
        // 18 is the length of the identity text without its terminating zero.
        ASSERT_TRUE(Sm2ComputeZ(c, Text("ALICE123@YAHOO.COM"), 18, key.x.get(), key.y.get(), z));
        EXPECT_EQ(ToHex(z, 32), ex.pszZ);
        // The signed input is Z followed by the message, 32 + 14 = 46 bytes. The caller does the
        // joining, for signing and verifying alike.
        Bytes m(z, z + 32);
        m.insert(m.end(), Text("message digest"), Text("message digest") + 14);
        Sm2Signature sig;
        ASSERT_TRUE(Sm2Sign(c, key.d.get(), m.data(), static_cast<int>(m.size()), &sig, ex.pszK));
        EXPECT_EQ(Hex(sig.r.get(), 32), ex.pszR);
        EXPECT_EQ(Hex(sig.s.get(), 32), ex.pszS);
        EXPECT_TRUE(Sm2Verify(c, &key, m.data(), static_cast<int>(m.size()), &sig));
        // One flipped bit in the last message byte must be enough to make the same signature fail.
        m.back() ^= 1;
        EXPECT_FALSE(Sm2Verify(c, &key, m.data(), static_cast<int>(m.size()), &sig));
    }
}

TEST(Sm2, EncryptionExamplesOfTheStandard) {
    struct Example {
        int nCurve;
        const char* pszD;
        const char* pszK;
        const char* pszCipher;  // C1 || C2 || C3
    } const aExamples[] = {
        {kCurveSm2p256v2, "1649AB77A00637BD5E2EFE283FBF353534AA7F7CB89463F208DDBC2920BB0DA0",
         "4C62EEFD6ECFC2B95B92FD6C3D9575148AFA17425546D49018E5388D49DD7B4F",
         "04245C26FB68B1DDDDB12C4B6BF9F2B6D5FE60A383B0D18D1C4144ABF17F6252E7"
         "76CB9264C2A7E88E52B19903FDC47378F605E36811F5C07423A24B84400F01B8"
         "650053A89B41C418B0C3AAD00D886C00286467"
         "9C3D7360C30156FAB7C80A0276712DA9D8094A634B766D3A285E07480653426D"},
        {kCurveSm2f2m257v2, "56A270D17377AA9A367CFA82E46FA5267713A9B91101D0777B07FCE018C757EB",
         "6D3B497153E3E92524E5C122682DBDC8705062E20B917A5F8FCDB8EE4C66663D",
         "04019D236DDB305009AD52C51BB932709BD534D476FBB7B0DF9542A8A4D890A3F2E1"
         "00B23B938DC0A94D1DF8F42CF45D2D6601BF638C3D7DE75A29F02AFB7E45E91771"
         "FD55AC6213C2A8A040E4CAB5B26A9CFCDA7373"
         "73A48625D3758FA37B3EAB80E9CFCABA665E3199EA15A1FA8189D96F579125E4"},
    };
    for (const Example& ex : aExamples) {
        const EccCurve* c = EccGetCurve(ex.nCurve);
        Sm2Key key;
        ASSERT_TRUE(Sm2KeyFromHex(c, ex.pszD, &key));
        BYTE out[256];
        // The output is C1, C2 and C3 without separators: 65 + 19 + 32 = 116 bytes on the prime
        // curve and 67 + 19 + 32 = 118 on the binary one, where C1 holds two 33-byte coordinates.
        int n = Sm2Encrypt(c, key.x.get(), key.y.get(), Text("encryption standard"), 19, out,
                           sizeof(out), ex.pszK);
        // This check has to stop the test, because n is cast to size_t below and -1 would become a
        // huge length.
        ASSERT_GT(n, 0);
        EXPECT_EQ(ToHex(out, static_cast<size_t>(n)), ex.pszCipher);
        BYTE back[32];
        ASSERT_EQ(Sm2Decrypt(c, key.d.get(), out, n, back, sizeof(back)), 19);
        // The length is given explicitly because the text was enciphered without its terminating
        // zero.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 19), "encryption standard");
    }
}

// One side's inputs: the identity text, then the private scalar and the fixed ephemeral scalar,
// both in hexadecimal.
struct ExchangeParty {
    const char* pszId;
    const char* pszD;
    const char* pszR;
};

// Runs both sides; A is the initiator.
void RunExchange(const EccCurve* c, const ExchangeParty& a, const ExchangeParty& b,
                 Sm2ExchangeRecord* pRecA, Sm2ExchangeRecord* pRecB, Sm2ExchangeResult* pA,
                 Sm2ExchangeResult* pB) {
    // The helper returns void because gtest's fatal ASSERT macros can only be used in such
    // functions; results go out through the pointers.
    Sm2Key keyA, keyB;
    ASSERT_TRUE(Sm2KeyFromHex(c, a.pszD, &keyA));
    ASSERT_TRUE(Sm2KeyFromHex(c, b.pszD, &keyB));
    Sm2Identity idA, idB;
    idA.pId = Text(a.pszId);
    idA.nIdLen = static_cast<int>(std::strlen(a.pszId));
    // 128 bits make the 16 bytes of ShareKey that are compared below.
    idA.nKeyBits = 128;
    idB.pId = Text(b.pszId);
    idB.nIdLen = static_cast<int>(std::strlen(b.pszId));
    idB.nKeyBits = 128;
    Sm2Ephemeral rA, rB;
    // Each Compute call reads the peer's record, so both records must be filled here before either
    // side computes.
    ASSERT_TRUE(Sm2KeyExchangePrepare(c, &idA, &keyA, &rA, pRecA, a.pszR));
    ASSERT_TRUE(Sm2KeyExchangePrepare(c, &idB, &keyB, &rB, pRecB, b.pszR));
    // The flag is true for the initiator and false for the responder. The two calls swap the own
    // and the peer record, and swapping only one of the two would make the sides derive different
    // results.
    ASSERT_TRUE(Sm2KeyExchangeCompute(c, &idA, keyA.d.get(), &rA, pRecA, true, pRecB, pA));
    ASSERT_TRUE(Sm2KeyExchangeCompute(c, &idB, keyB.d.get(), &rB, pRecB, false, pRecA, pB));
    EXPECT_EQ(ToHex(pA->ShareKey, 16), ToHex(pB->ShareKey, 16));
    // The confirmation values are compared crosswise: what one side produces as SelfSign must be
    // what the other side expects as OtherSign.
    EXPECT_EQ(ToHex(pA->SelfSign, 32), ToHex(pB->OtherSign, 32));
    EXPECT_EQ(ToHex(pA->OtherSign, 32), ToHex(pB->SelfSign, 32));
    // The result also hands back the peer's public point, so A must end up with B's x coordinate.
    EXPECT_EQ(Hex(pA->Other.x.get(), c->nCoordBytes), Hex(keyB.x.get(), c->nCoordBytes));
}

TEST(Sm2, KeyExchangeExampleOfTheStandard) {
    const EccCurve* c = EccGetCurve(kCurveSm2p256v2);
    const ExchangeParty a = {"ALICE123@YAHOO.COM",
                             "6FCBA2EF9AE0AB902BC3BDE3FF915D44BA4CC78F88E2F8E7F8996D3B8CCEEDEE",
                             "83A2C9C8B96E5AF70BD480B472409A9A327257F1EBB73F5B073354B248668563"};
    const ExchangeParty b = {"BILL456@YAHOO.COM",
                             "5E35D7D3F3C54DBAC72E61819E730B019A84208CA3A35E4C2E353DFCCB2A3B53",
                             "33FE21940342161C55619C4A0C060293D543C80AF19748CE176D83477DE71C80"};
    Sm2ExchangeRecord recA, recB;
    Sm2ExchangeResult resA, resB;
    RunExchange(c, a, b, &recA, &recB, &resA, &resB);
    // RunExchange shows only that the two sides agree with each other. These fixed values show
    // that they agree on the right numbers, which an error common to both sides would miss.
    EXPECT_EQ(ToHex(recA.PublicX, 32),
              "3099093BF3C137D8FCBBCDF4A2AE50F3B0F216C3122D79425FE03A45DBFE1655");
    EXPECT_EQ(ToHex(recB.PublicY, 32),
              "53C0869F4B9E17773DE68FEC45E14904E0DEA45BF6CECF9918C85EA047C60A4C");
    EXPECT_EQ(ToHex(recA.Z, 32),
              "E4D1D0C3CA4C7F11BC8FF8CB3F4C02A78F108FA098E51A668487240F75E20F31");
    EXPECT_EQ(ToHex(recB.Z, 32),
              "6B4B6D0E276691BD4A11BF72F4FB501AE309FDACB72FA6CC336E6656119ABD67");
    EXPECT_EQ(ToHex(recA.RX, 32),
              "6CB5633816F4DD560B1DEC458310CBCC6856C09505324A6D23150C408F162BF0");
    EXPECT_EQ(ToHex(recB.RX, 32),
              "1799B2A2C778295300D9A2325C686129B8F2B5337B3DCF4514E8BBC19D900EE5");
    // One ShareKey and one SelfSign for each side are enough here, since RunExchange has already
    // matched them with the other side's values.
    EXPECT_EQ(ToHex(resA.ShareKey, 16), "55B0AC62A6B927BA23703832C853DED4");
    EXPECT_EQ(ToHex(resB.SelfSign, 32),
              "284C8F198F141B502E81250F1581C7E9EEB4CA6990F9E02DF388B45471F5BC5C");
    EXPECT_EQ(ToHex(resA.SelfSign, 32),
              "23444DAF8ED7534366CB901C84B3BDBB63504F4065C1116C91A4C00697E6CF7A");
}

TEST(Sm2, KeyExchangeOnTheBinaryExampleCurve) {
    const EccCurve* c = EccGetCurve(kCurveSm2f2m257v2);
    const ExchangeParty a = {"ALICE123@YAHOO.COM",
                             "4813903D254F2C20A94BC5704238496954BB5279F861952EF2C5298E84D2CEAA",
                             "54A3D6673FF3A6BD6B02EBB164C2A3AF6D4A4906229D9BFCE68CC366A2E64BA4"};
    const ExchangeParty b = {"BILL456@YAHOO.COM",
                             "08F41BAE0922F47C212803FE681AD52B9BF28A35E1CD0EC273A2CF813E8FD1DC",
                             "1F21933387BEF781D0A8F7FD708C5AE0A56EE3F423DBC2FE5BDF6F068C53F7AD"};
    Sm2ExchangeRecord recA, recB;
    Sm2ExchangeResult resA, resB;
    RunExchange(c, a, b, &recA, &recB, &resA, &resB);
    // Coordinates take 33 bytes on this curve: 257 bits are one more than 32 bytes hold, so the
    // first byte can only be 00 or 01. The shared key has no fixed value here and is covered by
    // the agreement checks in RunExchange.
    EXPECT_EQ(ToHex(recA.PublicX, 33),
              "008E3BDB2E11F9193388F1F901CCC857BF49CFC065FB38B9069CAAE6D5AFC3592F");
    EXPECT_EQ(ToHex(recB.PublicX, 33),
              "0034297DD83AB14D5B393B6712F32B2F2E938D4690B095424B89DA880C52D4A7D9");
    EXPECT_EQ(ToHex(recA.RX, 33),
              "0181076543ED19058C38B313D739921D46B80094D961A13673D4A5CF8C7159E304");
    EXPECT_EQ(ToHex(recB.RX, 33),
              "002A4832B4DCD399BAAB3FFFE7DD6CE6ED68CC43FFA5F2623B9BD04E468D322A2A");
}

TEST(Sm2, KeyExchangeRefusesAnEphemeralOffTheCurve) {
    const EccCurve* c = EccGetCurve(kCurveSm2p256v1);
    Sm2Key key;
    // Sixteen digits are accepted although a full scalar has 64; leading zeros may be left out.
    ASSERT_TRUE(Sm2KeyFromHex(c, "0123456789ABCDEF", &key));
    Sm2Identity id;
    id.pId = Text("ID");
    id.nIdLen = 2;
    id.nKeyBits = 128;
    Sm2Ephemeral r;
    Sm2ExchangeRecord own, other;
    ASSERT_TRUE(Sm2KeyExchangePrepare(c, &id, &key, &r, &own));
    // The peer record starts as a copy of a valid one, so the flipped bit is its only defect. For
    // a given x a prime curve has just the two solutions y and p - y, so changing the last bit of
    // y leaves the curve for practically every point.
    other = own;
    other.RY[31] ^= 1;
    Sm2ExchangeResult res;
    EXPECT_FALSE(Sm2KeyExchangeCompute(c, &id, key.d.get(), &r, &own, true, &other, &res));
    // The peer record passed now is the unaltered one, so the point check is no longer the reason
    // for the refusal; the key length of 2049 bits is.
    id.nKeyBits = 2049;
    EXPECT_FALSE(Sm2KeyExchangeCompute(c, &id, key.d.get(), &r, &own, true, &own, &res));
}

// On the recommended curve the library's own SM2 is the oracle.
TEST(Sm2, AgreesWithTheLibrarysSm2) {
    BYTE pub[kPkiPublicBlobArea] = {}, priv[kPkiPrivateBlobArea] = {};
    // Index 1 has to select the same curve as kCurveSm2p256v1 below, because the scalar from this
    // blob is used there again.
    ASSERT_EQ(Sm2GenerateKeyPair(1, pub, priv), 0);
    Bytes x, y;
    ASSERT_TRUE(pkitest::PublicXY(EccCurveTable::kSm2, pub, &x, &y));
    Bytes d = pkitest::PrivateScalar(priv);
    oracle::Pkey theirs = oracle::Sm2Key(d, x, y);
    ASSERT_TRUE(theirs);
    const EccCurve* c = EccGetCurve(kCurveSm2p256v1);
    Sm2Key key;
    // Our side recomputes the point from the scalar, while the oracle was given x and y from the
    // public blob. A blob whose halves did not belong together would therefore fail the exchanges
    // below.
    ASSERT_TRUE(Sm2KeyFromHex(c, ToHex(d).c_str(), &key));
    testbytes::RandomBytes rnd(0x532);
    // The lengths take the key derivation through part of one 32-byte block, exactly one block,
    // and three blocks plus 4 bytes.
    for (size_t nLen : {1u, 32u, 100u}) {
        Bytes msg = rnd.Next(nLen);
        // Ours deciphered by the library.
        Bytes cipher(nLen + 97);
        // The overhead of 97 is 1 marker byte, 64 bytes of point and 32 of hash. The capacity is
        // exactly the needed size, so a demand for spare room would show up here.
        ASSERT_EQ(Sm2Encrypt(c, key.x.get(), key.y.get(), msg.data(), static_cast<int>(nLen),
                             cipher.data(), static_cast<int>(cipher.size())),
                  static_cast<int>(cipher.size()));
        Bytes back;
        // The library works with DER ciphertext, so the plain C1, C2, C3 layout is converted on
        // the way in and back again on the way out.
        ASSERT_TRUE(oracle::Sm2Decrypt(theirs.get(), oracle::Sm2ToDer(cipher, 32), &back));
        EXPECT_EQ(back, msg);
        // The library's deciphered by ours.
        Bytes der = oracle::Sm2Encrypt(theirs.get(), msg);
        Bytes c1c2c3 = oracle::Sm2FromDer(der, 32);
        ASSERT_EQ(c1c2c3.size(), nLen + 97);
        Bytes plain(nLen);
        EXPECT_EQ(Sm2Decrypt(c, key.d.get(), c1c2c3.data(), static_cast<int>(c1c2c3.size()),
                             plain.data(), static_cast<int>(nLen)),
                  static_cast<int>(nLen));
        EXPECT_EQ(plain, msg);

        // Signatures both ways with Z_A of the library's default identity.
        BYTE z[kSm2HashBytes];
        ASSERT_TRUE(Sm2ComputeZ(c, Text("1234567812345678"), 16, key.x.get(), key.y.get(), z));
        // Our functions get Z joined to the message, whereas the oracle gets the bare message and
        // adds Z itself. The two agree only while both use the same identity.
        Bytes zm(z, z + 32);
        zm.insert(zm.end(), msg.begin(), msg.end());
        Sm2Signature sig;
        ASSERT_TRUE(Sm2Sign(c, key.d.get(), zm.data(), static_cast<int>(zm.size()), &sig));
        EXPECT_TRUE(oracle::Sm2VerifyMessage(theirs.get(), msg, oracle::ToBytes(sig.r.get()),
                                             oracle::ToBytes(sig.s.get())));
        Bytes r, s;
        ASSERT_TRUE(oracle::Sm2SignMessage(theirs.get(), msg, &r, &s));
        Sm2Signature theirSig;
        // release() gives up the oracle's ownership and reset() takes it over, so each number has
        // one owner and is freed once.
        theirSig.r.reset(oracle::BnFrom(r).release());
        theirSig.s.reset(oracle::BnFrom(s).release());
        EXPECT_TRUE(Sm2Verify(c, &key, zm.data(), static_cast<int>(zm.size()), &theirSig));
    }
}

TEST(Sm2, CiphertextEdgeCases) {
    const EccCurve* c = EccGetCurve(kCurveSm2p256v1);
    Sm2Key key;
    ASSERT_TRUE(
        Sm2KeyFromHex(c, "3945208F7B2144B13F36E38AC6D39F95889393692860B51A42FB81EF4DF7C5B", &key));
    // 0 bytes give 97 and come back as 0.
    BYTE out[600];
    // A null message pointer is accepted because the length is 0.
    EXPECT_EQ(Sm2Encrypt(c, key.x.get(), key.y.get(), nullptr, 0, out, sizeof(out)), 97);
    BYTE none[1];
    // A capacity of 0 is enough for an empty plaintext. The result 0 means success and must stay
    // distinct from -1.
    EXPECT_EQ(Sm2Decrypt(c, key.d.get(), out, 97, none, 0), 0);
    // 96 is one byte less than the smallest possible ciphertext, so no plaintext size exists for
    // it.
    EXPECT_EQ(Sm2PlainSize(c, 96), -1);
    EXPECT_EQ(Sm2PlainSize(c, 97), 0);
    EXPECT_EQ(Sm2EncryptedSize(c, 3), 100);

    // 460 bytes on the 257-bit binary curve give 559 bytes starting 0x04.
    const EccCurve* c257 = EccGetCurve(kCurveSm2f2m257v2);
    Sm2Key key257;
    ASSERT_TRUE(Sm2KeyFromHex(c257, "1234", &key257));
    Bytes text(460, 'T');
    // The overhead is 99 here instead of 97, because both coordinates take 33 bytes: 1 + 66 + 32 +
    // 460 = 559.
    EXPECT_EQ(Sm2Encrypt(c257, key257.x.get(), key257.y.get(), text.data(), 460, out, sizeof(out)),
              559);
    EXPECT_EQ(out[0], 0x04);

    // A flipped bit of C1, C2 or C3, a missing 0x04, a short capacity: -1
    // with the output cleared.
    Bytes msg(40, 'm');
    // This overwrites the binary-curve result in out; 40 + 97 = 137 bytes are valid from here on.
    int n = Sm2Encrypt(c, key.x.get(), key.y.get(), msg.data(), 40, out, sizeof(out));
    ASSERT_EQ(n, 137);
    // C1 covers offsets 0 to 64, C2 65 to 104 and C3 105 to 136. So 0 hits the marker, 5 the x
    // coordinate, 70 and 100 the enciphered text, and 130 the hash.
    for (int at : {0, 5, 70, 100, 130}) {
        Bytes bad(out, out + n);
        bad[static_cast<size_t>(at)] ^= 0x01;
        BYTE plain[64];
        // The 0xAA fill makes the clearing visible: all 64 bytes of the capacity must become 0,
        // not just the 40 a plaintext would take.
        std::memset(plain, 0xAA, sizeof(plain));
        EXPECT_EQ(Sm2Decrypt(c, key.d.get(), bad.data(), n, plain, sizeof(plain)), -1) << at;
        EXPECT_EQ(ToHex(plain, sizeof(plain)), std::string(128, '0')) << at;
    }
    // 39 is one byte short of the plaintext, and 136 below is one byte short of the ciphertext, so
    // both limits are tested right at the edge.
    BYTE small[39];
    std::memset(small, 0xAA, sizeof(small));
    EXPECT_EQ(Sm2Decrypt(c, key.d.get(), out, n, small, sizeof(small)), -1);
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(Sm2Encrypt(c, key.x.get(), key.y.get(), msg.data(), 40, out, 136), -1);
}

TEST(Sm2, KdfAndFixedBytes) {
    BYTE out[64];
    VerifyCapture capture;
    // 257 bits are one more than a 32-byte block holds. The buffer must take whole blocks, 2 * 32
    // = 64, although only 33 bytes are asked for.
    EXPECT_EQ(Sm2Kdf(Text("z"), 1, 257, out, 32), nullptr);  // two blocks need 64 bytes
    // The text must match the checked expression in the library literally, so rewording that check
    // means changing this line too.
    EXPECT_TRUE(capture.Saw("(size_t)(group_number * HASH_BYTE_LENGTH) <= kdftmplen"));
    EXPECT_EQ(Sm2Kdf(Text("z"), 1, 257, out, 64), out);
    // The first block is SM3(Z || 00000001).
    Bytes in{'z', 0, 0, 0, 1};
    EXPECT_EQ(ToHex(out, 32), ToHex(oracle::Digest("SM3", in.data(), in.size())));
    BYTE fixed[8];
    // Short input is aligned to the right with zero bytes in front, and the return value is the
    // full width of 4, not the 2 bytes given. Input longer than the width is refused instead of
    // being cut.
    EXPECT_EQ(Sm2HexToFixedBytes("0102", fixed, 4), 4);
    EXPECT_EQ(ToHex(fixed, 4), "00000102");
    EXPECT_EQ(Sm2HexToFixedBytes("010203", fixed, 2), -1);
    // The width of 65 must be refused before anything is written, since the buffer has only 8
    // bytes.
    EXPECT_EQ(Sm2HexToFixedBytes("01", fixed, 65), -1);
    // 193 bits round up to 25 bytes, as 24 hold only 192.
    EXPECT_EQ(Sm2CurveBits(kCurveSm2f2m193v1), 193);
    EXPECT_EQ(Sm2CurveBytes(kCurveSm2f2m193v1), 25);
    EXPECT_EQ(Sm2CurveBytes(kCurvePrime256v1), -1);
}

TEST(Sm2, LayerBlobsChooseTheCurveBySizeIndex) {
    VerifyCapture capture;
    BYTE pub[kPkiPublicBlobArea] = {}, priv[kPkiPrivateBlobArea] = {};
    // Valid indexes run from 0 to 4, so 5 is the first one outside. These layer functions report 0
    // for success and 1 for this refusal, unlike the functions above that return true or a length.
    EXPECT_EQ(Sm2GenerateKeyPair(5, pub, priv), 1);
    EXPECT_TRUE(capture.Saw("nIndex>=0&&nIndex<ARRAYSIZE(SM2_NIDS)"));
    ASSERT_EQ(Sm2GenerateKeyPair(2, pub, priv), 0);
    EccKey key;
    ASSERT_EQ(pki::ReadPublicBlob(EccCurveTable::kSm2, &key, pub), 0);
    // The reader is not told the index, so it must find the curve from the blob itself.
    EXPECT_EQ(key.pCurve->nId, kCurveSm2p256v2);
    int nPriv = 0, nPub = 0;
    ASSERT_EQ(Sm2GetBlobSizes(2, &nPriv, &nPub), 0);
    EXPECT_EQ(nPub, 103);
    EXPECT_EQ(nPriv, 35);
    // Both lists are ordered by curve index and move together: for w = 24, 32, 32, 28 and 36 the
    // private size is w + 3 and the public size 3 * w + 7. For example, 28 gives 31 and 91.
    const int aPublic[] = {79, 103, 103, 91, 115};
    const int aPrivate[] = {27, 35, 35, 31, 39};
    for (int i = 0; i < 5; ++i) {
        Sm2GetBlobSizes(i, &nPriv, &nPub);
        EXPECT_EQ(nPub, aPublic[i]);
        EXPECT_EQ(nPriv, aPrivate[i]);
    }
}

TEST(Sm2, DiagnosticsHoldOnEveryCurve) {
    VerifyCapture capture;
    for (int id : {kCurveWapip192v1, kCurveSm2p256v1, kCurveSm2p256v2, kCurveSm2f2m193v1,
                   kCurveSm2f2m257v2}) {
        EXPECT_TRUE(Sm2SignSelfTest(id)) << id;
        EXPECT_TRUE(Sm2EncryptSelfTest(id)) << id;
        EXPECT_TRUE(Sm2ExchangeSelfTest(id)) << id;
        EXPECT_TRUE(Sm2SelfTestAll(id)) << id;
    }
    // The self-tests must pass without tripping a single internal check. The refused curve comes
    // after this count so that it cannot influence it.
    EXPECT_EQ(capture.Count(), 0u);
    EXPECT_FALSE(Sm2SignSelfTest(kCurvePrime256v1));
}

}  // namespace
