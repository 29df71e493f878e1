/*
 * Checks the Blowfish classes against published vectors, OpenSSL, and tables derived separately
 * from pi. The code under test reads each 4-byte half of a block least significant byte first, so
 * reference data is swapped word by word before it is compared. The tests then cover the rules
 * around the cipher: key setup and rekeying, refused lengths, the hexadecimal text functions, and
 * the block and buffer interface of TBLOWFIS, for which CBlowfish serves as the reference.
 */
#include "crypto/symmetric/Blowfish.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <memory>
#include <string>

#include "tests/crypto/symmetric/TestBytes.h"
#include "tests/support/BlowfishOracle.h"
#include "tests/support/OpenSslOracle.h"

namespace {

using testbytes::Bytes;
using testbytes::KnownAnswer;
using testbytes::SwapWords;
using testbytes::ToHex;

// Eric Young's Blowfish ECB reference vectors (words most significant byte
// first, as published).
const KnownAnswer kReference[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
    {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
    {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
    {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
    {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
};

TEST(Blowfish, ReferenceVectorsInThisByteOrder) {
    // The halves of a block are taken least significant byte first here.
    testbytes::ExpectKnownAnswers(kReference, std::size(kReference), 4, [](const Bytes& key) {
        // The key changes from row to row, so the helper is given a factory that builds a cipher
        // for the key it receives.
        return std::make_unique<TBLOWFIS>(key.data(), static_cast<int>(key.size()));
    });
}

TEST(Blowfish, ZeroKeyZeroBlockGivesSwappedPublishedResult) {
    BYTE key[8] = {0}, block[8] = {0};
    CBlowfish bf(key, 8);
    ASSERT_TRUE(bf.Encrypt(block, 8));
    // The published result is 4EF997456198DD78. Reversing the bytes within each half turns
    // 4EF99745 into 4597F94E and 6198DD78 into 78DD9861.
    EXPECT_EQ(ToHex(block, 8), "4597F94E78DD9861");
}

TEST(Blowfish, MatchesOpenSslOnRandomKeysAfterTheWordSwap) {
    // BF-ECB belongs to OpenSSL's legacy provider. Where that cannot be loaded the comparison is
    // skipped and does not count as a failure.
    if (!oracle::LoadProviders()) GTEST_SKIP() << "OpenSSL legacy provider missing";
    // The fixed seed repeats the same keys and texts in each run, so a failure can be reproduced.
    testbytes::RandomBytes rnd(0xB10F);
    for (int i = 0; i < 40; ++i) {
        size_t nKey = 1 + rnd.Number(56);  // OpenSSL takes up to 56 bytes here
        Bytes key = rnd.Next(nKey);
        Bytes plain = rnd.Next(8 * (1 + rnd.Number(64)));
        oracle::EcbCipher ossl("BF-ECB", key.data(), key.size(), true);
        ASSERT_TRUE(ossl.Ready());
        // The words are swapped on the way into OpenSSL and again on the way out. The key is
        // passed unchanged, since only the block halves differ in byte order.
        Bytes expected = SwapWords(ossl.Run(SwapWords(plain)));
        CBlowfish bf(key.data(), static_cast<int>(key.size()));
        Bytes ours = plain;
        ASSERT_TRUE(bf.Encrypt(ours.data(), static_cast<int>(ours.size())));
        EXPECT_EQ(ToHex(ours), ToHex(expected)) << "key length " << nKey;
    }
}

TEST(Blowfish, LengthAndKeyRules) {
    BYTE buf[16];
    std::memset(buf, 0x33, sizeof(buf));
    // A default-built object has no key, and it must refuse both directions instead of running on
    // the initial tables.
    CBlowfish unkeyed;
    EXPECT_FALSE(unkeyed.IsKeySet());
    EXPECT_FALSE(unkeyed.Encrypt(buf, 8));
    EXPECT_FALSE(unkeyed.Decrypt(buf, 8));

    CBlowfish bf("key", 3);
    // 0 is a multiple of the block size, so an empty buffer succeeds with nothing to do.
    EXPECT_TRUE(bf.Encrypt(buf, 0));
    // 7 and 9 lie on either side of one block. The length must be checked before any work: with 9,
    // a late check would already have changed the first 8 bytes.
    for (int n : {7, 9}) {
        BYTE copy[16];
        std::memcpy(copy, buf, sizeof(buf));
        EXPECT_FALSE(bf.Encrypt(copy, n)) << n;
        EXPECT_EQ(std::memcmp(copy, buf, sizeof(buf)), 0) << "buffer must stay unchanged";
    }
}

TEST(Blowfish, KeylessStateRunsTheInitialTables) {
    // IsKeySet() is false here just as for a default-built object, yet this one does encipher.
    // IsKeySet() alone therefore does not tell whether Encrypt will work.
    CBlowfish keyless = CBlowfish::Keyless();
    EXPECT_FALSE(keyless.IsKeySet());
    // The initial tables, derived independently from pi and run by OpenSSL.
    bforacle::Cipher oracle = bforacle::Cipher::Keyless();
    testbytes::RandomBytes rnd(0x5EED);
    for (int i = 0; i < 8; ++i) {
        Bytes plain = rnd.Next(8 * (1 + rnd.Number(40)));
        Bytes ours = plain, expected = plain;
        ASSERT_TRUE(keyless.Encrypt(ours.data(), static_cast<int>(ours.size())));
        oracle.Encrypt(expected.data(), expected.size());
        EXPECT_EQ(ToHex(ours), ToHex(expected));
        ASSERT_TRUE(keyless.Decrypt(ours.data(), static_cast<int>(ours.size())));
        EXPECT_EQ(ToHex(ours), ToHex(plain));
    }
    // The length rule holds without a key too: 12 is not a multiple of 8, and the unchanged first
    // byte shows that the first whole block was not processed either.
    BYTE odd[12] = {1};
    EXPECT_FALSE(keyless.Encrypt(odd, 12));
    EXPECT_EQ(odd[0], 1);

    // Keying a keyless state equals keying a fresh one; an unkeyed context
    // still refuses to work.
    keyless.SetKey("qzvk", 4);
    CBlowfish keyed("qzvk", 4);
    BYTE a[8] = {7}, b[8] = {7};
    ASSERT_TRUE(keyless.Encrypt(a, 8));
    ASSERT_TRUE(keyed.Encrypt(b, 8));
    EXPECT_EQ(ToHex(a, 8), ToHex(b, 8));
    BYTE c[8] = {7};
    EXPECT_FALSE(CBlowfish().Encrypt(c, 8));
}

TEST(Blowfish, PiDerivedTablesStartAsPublished) {
    const std::vector<uint32_t>& words = bforacle::PiWords();
    ASSERT_EQ(words.size(), bforacle::kPiWords);
    // Words 0 to 17 form the P-array and the four S-boxes of 256 words follow from word 18. The
    // checks therefore sit on both ends of the P-array, the start of the first S-box and the end
    // of the last.
    EXPECT_EQ(words[0], 0x243F6A88u);
    EXPECT_EQ(words[17], 0x8979FB1Bu);
    EXPECT_EQ(words[18], 0xD1310BA6u);
    EXPECT_EQ(words.back(), 0x3AC372E6u);  // last word of the fourth S-box
}

TEST(Blowfish, RekeyingEqualsAFreshContext) {
    CBlowfish rekeyed("first key", 9);
    // SetKey has to start again from the initial tables. Mixing the second key into tables already
    // changed by the first would give a different cipher.
    rekeyed.SetKey("second", 6);
    CBlowfish fresh("second", 6);
    BYTE a[8] = {1, 2, 3, 4, 5, 6, 7, 8}, b[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    rekeyed.Encrypt(a, 8);
    fresh.Encrypt(b, 8);
    EXPECT_EQ(ToHex(a, 8), ToHex(b, 8));
}

TEST(Blowfish, KeyBytesAreTakenCyclically) {
    // Key bytes are repeated until they fill the 18 subkeys of 4 bytes, so one byte 5A and four of
    // them lead to the same schedule.
    CBlowfish one("\x5A", 1);
    CBlowfish four("\x5A\x5A\x5A\x5A", 4);
    BYTE a[8] = {0}, b[8] = {0};
    one.Encrypt(a, 8);
    four.Encrypt(b, 8);
    EXPECT_EQ(ToHex(a, 8), ToHex(b, 8));
    // Bytes beyond the 72nd do not count.
    std::string k72(72, 'k');
    // 18 * 4 = 72 bytes use up the subkeys, so the 5 bytes of the longer key past that point must
    // have no effect.
    CBlowfish longer((k72 + "extra").c_str(), 77), exact(k72.c_str(), 72);
    BYTE c[8] = {0}, d[8] = {0};
    longer.Encrypt(c, 8);
    exact.Encrypt(d, 8);
    EXPECT_EQ(ToHex(c, 8), ToHex(d, 8));
}

TEST(BlowfishText, HexRoundTripAndSizes) {
    CBlowfish bf("text key", 8);
    char out[64];
    // The terminating zero is enciphered along with the text. Even an empty string thus has 1
    // byte, which is padded to a block of 8 and gives 16 digits.
    ASSERT_TRUE(bf.EncryptText("", out, sizeof(out)));
    EXPECT_EQ(std::strlen(out), 16u);  // one block of zero bytes

    // Seven characters and the terminating zero fill one block exactly. The output needs its own
    // terminator as well, hence 17.
    EXPECT_FALSE(bf.EncryptText("1234567", out, 16));  // 16 digits need 17 bytes
    // A refused call leaves an empty string, so the digits of the earlier call cannot be taken for
    // a result.
    EXPECT_STREQ(out, "");
    ASSERT_TRUE(bf.EncryptText("1234567", out, 17));
    EXPECT_EQ(std::strlen(out), 16u);
    ASSERT_TRUE(bf.EncryptText("12345678", out, sizeof(out)));
    EXPECT_EQ(std::strlen(out), 32u);  // the terminating zero needs a second block

    char back[32];
    ASSERT_TRUE(bf.DecryptText(out, back, sizeof(back)));
    EXPECT_STREQ(back, "12345678");
    EXPECT_FALSE(bf.DecryptText(out, back, 8));  // the text needs 9 bytes
    EXPECT_STREQ(back, "");

    // Lower-case digits decode the same.
    std::string lower(out);
    for (auto& ch : lower)
        ch = static_cast<char>(std::tolower(ch));
    ASSERT_TRUE(bf.DecryptText(lower.c_str(), back, sizeof(back)));
    EXPECT_STREQ(back, "12345678");
}

TEST(BlowfishText, RejectsHexOfTheWrongLength) {
    CBlowfish bf("k", 1);
    char out[32] = "junk";
    EXPECT_FALSE(bf.DecryptText(std::string(15, 'A').c_str(), out, sizeof(out)));
    EXPECT_STREQ(out, "");
    // The buffer is filled again so that the empty string checked next must come from the second
    // call and not from the first.
    std::strcpy(out, "junk");
    EXPECT_FALSE(bf.DecryptText(std::string(17, 'A').c_str(), out, sizeof(out)));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(CBlowfish().EncryptText("abc", out, sizeof(out)));  // no key
}

TEST(BlowfishText, FreeFunctionsUseTheKeyText) {
    char hex[64], back[32];
    ASSERT_TRUE(BlowfishEncryptText("hello", hex, sizeof(hex), "secret"));
    char direct[64];
    // The key length 6 leaves out the terminating zero, which shows that the free functions do not
    // count it as part of the key.
    CBlowfish("secret", 6).EncryptText("hello", direct, sizeof(direct));
    EXPECT_STREQ(hex, direct);
    ASSERT_TRUE(BlowfishDecryptText(hex, back, sizeof(back), "secret"));
    EXPECT_STREQ(back, "hello");
    // A wrong key is not reported: the call succeeds and yields some other text. A true result
    // tells the caller that the sizes fit, not that the key was right.
    ASSERT_TRUE(BlowfishDecryptText(hex, back, sizeof(back), "other"));
    EXPECT_STRNE(back, "hello");
}

TEST(TBlowfish, BlockOperationsAndFraming) {
    const BYTE key[] = "factory key";
    TBLOWFIS cipher(key, 11);
    CBlowfish ref(key, 11);
    EXPECT_EQ(cipher.BlockSize(), 8);
    BYTE src[8] = {9, 8, 7, 6, 5, 4, 3, 2}, dst[8], expect[8];
    std::memcpy(expect, src, 8);
    // CBlowfish works in place, so the reference enciphers a copy and src stays intact for the
    // comparison after deciphering.
    ref.Encrypt(expect, 8);
    cipher.EncryptBlock(src, dst);
    EXPECT_EQ(ToHex(dst, 8), ToHex(expect, 8));
    // Source and destination are the same array here; a block may be deciphered onto itself.
    cipher.DecryptBlock(dst, dst);
    EXPECT_EQ(ToHex(dst, 8), ToHex(src, 8));

    BYTE plain[13], framed[32], back[32];
    for (int i = 0; i < 13; ++i)
        plain[i] = static_cast<BYTE>(i * 3);
    // 13 bytes are padded to 16, and a 4-byte trailer with the plain length brings the total to
    // 20. Deciphering returns 13, the length from that trailer.
    ASSERT_EQ(cipher.EncryptBuffer(plain, 13, framed, sizeof(framed)), 20);
    ASSERT_EQ(cipher.DecryptBuffer(framed, 20, back, sizeof(back)), 13);
    EXPECT_EQ(ToHex(back, 13), ToHex(plain, 13));
    EXPECT_EQ(ToHex(back + 13, 3), "000000");  // the deciphered zero padding
}

}  // namespace
