/*
 * Takes a cipher object from its key text to its output and compares the result with OpenSSL's
 * single DES, with a second object, or with the plain bytes. Encrypt and Decrypt work in place and
 * may follow each other in either order on one object, while SetKey can change both key and mode
 * in between. The helpers work on copies, because enciphering overwrites the data and key
 * derivation clears the text it reads. The built-in key texts are settings shared by the whole
 * class, so a test that changes them must restore them before it ends.
 */
#include "crypto/symmetric/DesCipher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/crypto/symmetric/TestBytes.h"
#include "tests/support/OpenSslOracle.h"

namespace {

using testbytes::Bytes;
using testbytes::FromHex;
using testbytes::ToHex;

// Takes the data by value, so the caller's plain bytes survive the in-place call. The word
// "refused" can't equal a hex string, but two refusals would compare equal, so callers must pass a
// whole number of units for the mode.
std::string Encipher(CDesCipher& des, Bytes data) {
    if (!des.Encrypt(data.data(), static_cast<int>(data.size()))) return "refused";
    return ToHex(data);
}

// The object only gives access to the derivation functions; its own key plays no part in the
// result. nLength must be 8, 16 or 24, as another value calls none of them and leaves zeros.
Bytes DerivedKey(int nLength, const char* pszText) {
    CDesCipher scratch("scratch", 0);
    char szCopy[300];
    // Derivation needs a writable text because it zeroes what it reads. strncpy adds no terminator
    // when the source fills the space, so the last byte is set by hand.
    std::strncpy(szCopy, pszText, sizeof(szCopy) - 1);
    szCopy[sizeof(szCopy) - 1] = '\0';
    Bytes key(24);
    if (nLength == 8) scratch.DeriveKey8(szCopy, key.data());
    if (nLength == 16) scratch.DeriveKey16(szCopy, key.data());
    if (nLength == 24) scratch.DeriveKey24(szCopy, key.data());
    key.resize(static_cast<size_t>(nLength));
    return key;
}

TEST(DesCipher, UnitLengthsByMode) {
    struct Case {
        int nMode;
        int nUnit;
    };
    // Modes outside 0 to 3, here 4, -1 and 77, are expected to use the same 24-byte unit as mode
    // 3.
    const Case cases[] = {{0, 8}, {1, 8}, {2, 16}, {3, 24}, {4, 24}, {-1, 24}, {77, 24}};
    for (const auto& c : cases) {
        CDesCipher des("k", c.nMode);
        EXPECT_EQ(des.BlockSize(), c.nUnit) << c.nMode;
        EXPECT_EQ(des.GetBlockSize(), c.nUnit);
        // Twice the largest unit, 2 * 24 = 48, so the longest call below stays inside the buffer.
        BYTE buf[48] = {0};
        // No data counts as a whole number of units, so length 0 succeeds.
        EXPECT_TRUE(des.Encrypt(buf, 0));
        EXPECT_TRUE(des.Encrypt(buf, c.nUnit));
        EXPECT_TRUE(des.Encrypt(buf, 2 * c.nUnit));
        // Some candidates turn out to be whole units and are skipped. Unit 8 gives 7, 16 and 8, of
        // which only 7 is tested; unit 16 gives 15 and 24; unit 24 gives 23, 32 and 40.
        for (int bad : {c.nUnit - 1, c.nUnit + 8, 2 * c.nUnit - 8}) {
            if (bad % c.nUnit == 0) continue;
            BYTE copy[48];
            std::memcpy(copy, buf, sizeof(buf));
            EXPECT_FALSE(des.Encrypt(copy, bad)) << "mode " << c.nMode << " length " << bad;
            EXPECT_FALSE(des.Decrypt(copy, bad));
            // A refused length must leave the buffer untouched, with no leading units already
            // converted.
            EXPECT_EQ(std::memcmp(copy, buf, sizeof(buf)), 0);
        }
    }
}

TEST(DesCipher, AlternatingDirectionsRestoreThePlainBytes) {
    testbytes::RandomBytes rnd(0x3DE5);
    for (int nMode : {0, 1, 2, 3}) {
        CDesCipher des("alternate", nMode);
        // 48 is a multiple of 8, 16 and 24, so one length suits every mode.
        Bytes plain = rnd.Next(48);
        Bytes buf = plain;
        // From the second round on, each call follows one in the other direction, which shows that
        // building one direction's schedules does not spoil the other's.
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(des.Encrypt(buf.data(), 48));
            EXPECT_NE(ToHex(buf), ToHex(plain));
            ASSERT_TRUE(des.Decrypt(buf.data(), 48));
            EXPECT_EQ(ToHex(buf), ToHex(plain)) << "mode " << nMode;
        }
    }
}

// Each direction's schedules are kept once built: a new key (of any mode)
// must replace both, whichever the object used last.
TEST(DesCipher, ARekeyedObjectWorksAsAFreshOneInBothDirections) {
    testbytes::RandomBytes rnd(0x4E3D);
    const Bytes plain = rnd.Next(48);
    // These old modes cover the three unit lengths; mode 1 shares its unit with mode 0.
    for (int nOldMode : {0, 2, 3}) {
        for (int nMode : {0, 1, 2, 3}) {
            SCOPED_TRACE("mode " + std::to_string(nOldMode) + " then " + std::to_string(nMode));
            CDesCipher reused("old key", nOldMode);
            Bytes buf = plain;
            // Both directions run under the old key so that both sets of schedules exist before
            // SetKey. A set left over from the old key would then show up in the comparisons
            // below.
            ASSERT_TRUE(reused.Encrypt(buf.data(), 48));
            ASSERT_TRUE(reused.Decrypt(buf.data(), 48));
            reused.SetKey("new key", nMode);
            CDesCipher fresh("new key", nMode);
            Bytes sealed = plain;
            ASSERT_TRUE(fresh.Encrypt(sealed.data(), 48));
            // Deciphering first, then enciphering, then deciphering again.
            Bytes opened = sealed;
            ASSERT_TRUE(reused.Decrypt(opened.data(), 48));
            EXPECT_EQ(ToHex(opened), ToHex(plain));
            EXPECT_EQ(Encipher(reused, plain), ToHex(sealed));
            opened = sealed;
            ASSERT_TRUE(reused.Decrypt(opened.data(), 48));
            EXPECT_EQ(ToHex(opened), ToHex(plain));
        }
    }
}

TEST(DesCipher, ModesAgainstOpenSslWithTheDerivedKeys) {
    testbytes::RandomBytes rnd(0x0DE5);
    Bytes plain = rnd.Next(48);
    // Mode 0: single DES with the derived 8-byte key.
    {
        CDesCipher des("mode zero key", 0);
        // The derived key is a temporary that lives only until the end of this statement, so its
        // pointer is good for the constructor call alone.
        oracle::EcbCipher ossl("DES-ECB", DerivedKey(8, "mode zero key").data(), 8, true);
        ASSERT_TRUE(ossl.Ready());
        EXPECT_EQ(Encipher(des, plain), ToHex(ossl.Run(plain)));
    }
    // Mode 2: 16-byte units E(k1), exchange, D(k2), exchange, E(k1).
    // Mode 3: 24-byte units with E(k1), D(k2), E(k3).
    for (int nMode : {2, 3}) {
        // The unit length is also the key length: 16 bytes hold k1 and k2, 24 bytes hold k1, k2
        // and k3.
        int nUnit = nMode == 2 ? 16 : 24;
        Bytes key = DerivedKey(nUnit, "wide key text");
        oracle::EcbCipher e1("DES-ECB", key.data(), 8, true);
        oracle::EcbCipher d2("DES-ECB", key.data() + 8, 8, false);
        // Mode 2 has no third key, so its last stage goes back to k1 at offset 0.
        oracle::EcbCipher e3("DES-ECB", key.data() + (nMode == 2 ? 0 : 16), 8, true);
        ASSERT_TRUE(e1.Ready() && d2.Ready() && e3.Ready());
        Bytes expect;
        for (size_t at = 0; at < plain.size(); at += nUnit) {
            Bytes x(plain.begin() + at, plain.begin() + at + nUnit);
            // Swaps the last four bytes of each block with the first four of the next: bytes 4-7
            // with 8-11 and, in a 24-byte unit, 12-15 with 16-19. Without it the 8-byte blocks
            // would never influence each other. It captures x by reference and so sees the value
            // each stage assigns.
            auto Exchange = [&]() {
                for (size_t b = 8; b < x.size(); b += 8) {
                    for (int i = 0; i < 4; ++i)
                        std::swap(x[b - 4 + i], x[b + i]);
                }
            };
            x = e1.Run(x);
            Exchange();
            x = d2.Run(x);
            Exchange();
            x = e3.Run(x);
            expect.insert(expect.end(), x.begin(), x.end());
        }
        CDesCipher des("wide key text", nMode);
        EXPECT_EQ(Encipher(des, plain), ToHex(expect)) << "mode " << nMode;
    }
}

TEST(DesCipher, ModeOneEnciphersAsModeZero) {
    Bytes plain = FromHex("00112233445566778899AABBCCDDEEFF");
    CDesCipher one("same key", 1), zero("same key", 0);
    EXPECT_EQ(Encipher(one, plain), Encipher(zero, plain));
    // Also after the object held a three-key schedule.
    CDesCipher rekeyed("same key", 3);
    // Going from three keys to one must also drop the extra stages, or the output would differ
    // from that of a new mode 1 object.
    rekeyed.SetKey("same key", 1);
    CDesCipher fresh("same key", 1);
    EXPECT_EQ(Encipher(rekeyed, plain), Encipher(fresh, plain));
}

TEST(DesCipher, KeyTexts) {
    // Exactly one unit in mode 3, the mode used throughout this test.
    Bytes plain(24, 0x42);
    // Builds a new object for each text, so equal output means that both texts led to the same
    // key.
    auto With = [&](const char* pszKey) {
        CDesCipher des(pszKey, 3);
        return Encipher(des, plain);
    };
    EXPECT_EQ(With(nullptr), With(kDesBuiltinNullKeyText));
    EXPECT_NE(With(""), With(nullptr));  // an empty text is a text
    std::string longText(300, 'x');
    for (int i = 0; i < 300; ++i)
        longText[i] = static_cast<char>('a' + i % 26);
    // Only the first 259 characters count. The next check shows that the 259th still matters,
    // which puts the limit exactly there.
    EXPECT_EQ(With(longText.c_str()), With(longText.substr(0, 259).c_str()));
    EXPECT_NE(With(longText.substr(0, 259).c_str()), With(longText.substr(0, 258).c_str()));

    // The key-bytes constructor takes the bytes as a text.
    const BYTE bytes[] = {'a', 'b', 0, 'c', 'd'};
    // The text ends at the zero byte, so 'c' and 'd' are ignored although the length given is 5.
    CDesCipher fromBytes(bytes, 5, 3);
    EXPECT_EQ(Encipher(fromBytes, plain), With("ab"));

    CDesCipher byDefault(3);
    EXPECT_EQ(Encipher(byDefault, plain), With(kDesBuiltinDefaultKeyText));
}

TEST(DesCipher, BuiltinKeyTextsAreSettings) {
    char szText[300];
    // Reads the built-in texts before changing anything, which holds only while no earlier test
    // has left its own settings behind.
    CDesCipher::GetDefaultKeyText(szText, sizeof(szText));
    EXPECT_STREQ(szText, "7*3-4=0.8qwmtb!");
    CDesCipher::GetNullKeyText(szText, sizeof(szText));
    EXPECT_STREQ(szText, "nil-pass-xy");

    Bytes plain(24, 0x17);
    CDesCipher::SetDefaultKeyText("configured default");
    CDesCipher::SetNullKeyText("configured null");
    CDesCipher byDefault(3), byNull(nullptr, 3);
    CDesCipher explicitDefault("configured default", 3), explicitNull("configured null", 3);
    EXPECT_EQ(Encipher(byDefault, plain), Encipher(explicitDefault, plain));
    EXPECT_EQ(Encipher(byNull, plain), Encipher(explicitNull, plain));
    // The size includes the closing zero, so 5 bytes leave room for four characters.
    CDesCipher::GetDefaultKeyText(szText, 5);
    EXPECT_STREQ(szText, "conf");  // cut to the buffer

    // A null pointer brings the built-in text back. Later tests in the same process depend on
    // this.
    CDesCipher::SetDefaultKeyText(nullptr);
    CDesCipher::SetNullKeyText(nullptr);
    CDesCipher::GetDefaultKeyText(szText, sizeof(szText));
    EXPECT_STREQ(szText, kDesBuiltinDefaultKeyText);
    CDesCipher::GetNullKeyText(szText, sizeof(szText));
    EXPECT_STREQ(szText, kDesBuiltinNullKeyText);
}

TEST(DesCipherText, HexLengthsAndRoundTrip) {
    struct Case {
        int nMode;
        const char* pszText;
        size_t nDigits;
    };
    // The text's closing zero is enciphered too, and the total is rounded up to whole units with
    // two digits per byte. Seven characters in mode 0 make 8 bytes and 16 digits; eight make 9,
    // rounded to 16 bytes and 32 digits.
    const Case cases[] = {
        {0, "1234567", 16},
        {0, "12345678", 32},
        {1, "", 16},
        {2, "1234567", 32},
        {2, "0123456789abcdef", 64},
        {3, "1234567", 48},
        {3, "zzzzzzzzzzzzzzzzzzzzzzz", 48},
        {5, "any mode above 3", 48},
    };
    for (const auto& c : cases) {
        CDesCipher des("text key", c.nMode);
        char hex[200], back[100];
        ASSERT_TRUE(des.EncryptText(c.pszText, hex, sizeof(hex))) << c.nMode;
        EXPECT_EQ(std::strlen(hex), c.nDigits) << c.nMode << " " << c.pszText;
        ASSERT_TRUE(des.DecryptText(hex, back, sizeof(back)));
        EXPECT_STREQ(back, c.pszText);
        char back2[100];
        // The free function gets key text and mode on each call and must read what an object with
        // the same settings wrote.
        ASSERT_TRUE(DesDecryptText(hex, back2, sizeof(back2), "text key", c.nMode));
        EXPECT_STREQ(back2, c.pszText);
    }
}

TEST(DesCipherText, Failures) {
    CDesCipher des("k", 3);
    // Starts with other content to show that a failed call leaves an empty string, not the old
    // text.
    char hex[100] = "junk";
    EXPECT_FALSE(des.EncryptText("1234567", hex, 48));  // 48 digits need 49 bytes
    EXPECT_STREQ(hex, "");
    ASSERT_TRUE(des.EncryptText("1234567", hex, 49));

    char back[16] = "junk";
    EXPECT_FALSE(des.DecryptText(hex, back, 7));  // the text needs 8 bytes
    EXPECT_STREQ(back, "");
    EXPECT_TRUE(des.DecryptText(hex, back, 8));
    // 32 digits are 16 bytes, which is not a whole 24-byte unit in mode 3.
    EXPECT_FALSE(des.DecryptText(std::string(32, 'A').c_str(), back, sizeof(back)));
    EXPECT_FALSE(des.DecryptText(nullptr, back, sizeof(back)));

    char out[64];
    ASSERT_TRUE(DesEncryptText("abc", out, sizeof(out), "free", 0));
    EXPECT_EQ(std::strlen(out), 16u);
}

TEST(T3DES, UnitsAreBlocks) {
    const BYTE key[] = "factory key bytes";
    for (int nMode : {0, 1, 2, 3}) {
        // The mode comes first here but last in CDesCipher. The length 17 leaves out the literal's
        // closing zero.
        T3DES cipher(nMode, key, 17);
        CDesCipher ref(key, 17, nMode);
        int nUnit = ref.BlockSize();
        EXPECT_EQ(cipher.BlockSize(), nUnit);
        Bytes src(24);
        for (int i = 0; i < 24; ++i)
            src[i] = static_cast<BYTE>(i);
        BYTE dst[24] = {0};
        cipher.EncryptBlock(src.data(), dst);
        Bytes expect(src.begin(), src.begin() + nUnit);
        ref.Encrypt(expect.data(), nUnit);
        EXPECT_EQ(ToHex(dst, static_cast<size_t>(nUnit)), ToHex(expect));
        // Source and destination are the same buffer, so deciphering in place has to work.
        cipher.DecryptBlock(dst, dst);
        EXPECT_EQ(ToHex(dst, static_cast<size_t>(nUnit)), ToHex(src.data(), nUnit));

        BYTE framed[64], back[64];
        int n = cipher.EncryptBuffer(src.data(), 17, framed, sizeof(framed));
        // 17 bytes are rounded up to whole units and four more are added: 24 + 4 = 28 for units of
        // 8 or 24, and 32 + 4 = 36 for units of 16. DecryptBuffer still returns the original 17.
        EXPECT_EQ(n, (17 + nUnit - 1) / nUnit * nUnit + 4);
        EXPECT_EQ(cipher.DecryptBuffer(framed, n, back, sizeof(back)), 17);
        EXPECT_EQ(ToHex(back, 17), ToHex(src.data(), 17));
    }
}

}  // namespace
