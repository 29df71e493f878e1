/*
 * Works below the key texts: round key schedules are put straight into an object, and its block
 * functions are compared with published answers and with OpenSSL. The direction lies in the
 * schedule and not in the block function, so the same call enciphers or deciphers depending on
 * what was set up last. A schedule must therefore be built or loaded before each change of key or
 * direction. BuildSchedule serves the single block function, while SetKeys2 and SetKeys3 serve the
 * triple and wide ones. Key derivation is checked separately and must leave the schedules alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "crypto/symmetric/DesCipher.h"
#include "tests/crypto/symmetric/TestBytes.h"
#include "tests/support/OpenSslOracle.h"

namespace {

using testbytes::Bytes;
using testbytes::FromHex;
using testbytes::KnownAnswer;
using testbytes::ToHex;

// An object whose schedules the tests set up directly.
CDesCipher MakeEngine() {
    // Key text and mode only give the object a valid start; tests that encipher with it install
    // their own schedule first.
    return CDesCipher("engine", 0);
}

// Handles each 8-byte block on its own, in the direction of the current schedule. The input length
// must be a multiple of 8, or the last call would run past both buffers.
Bytes Single(const CDesCipher& des, const Bytes& in) {
    Bytes out(in.size());
    for (size_t i = 0; i < in.size(); i += 8)
        des.CipherBlock8(in.data() + i, out.data() + i);
    return out;
}

// Key, plain text and cipher text in that order. They are compared as strings, so the digits must
// be upper case like the output of ToHex.
const KnownAnswer kKnownAnswers[] = {
    // FIPS 81, ECB example: "Now is the time for all ".
    {"0123456789ABCDEF", "4E6F772069732074", "3FA40E8A984D4815"},
    {"0123456789ABCDEF", "68652074696D6520", "6A271787AB8883F9"},
    {"0123456789ABCDEF", "666F7220616C6C20", "893D51EC4B563B53"},
    // NIST known-answer tests: variable plain text and variable key.
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
    {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
};

TEST(DesEngine, PublishedKnownAnswers) {
    CDesCipher des = MakeEngine();
    for (const auto& v : kKnownAnswers) {
        Bytes key = FromHex(v.pszKey);
        des.BuildSchedule(key.data(), kDesEncrypt);
        EXPECT_EQ(ToHex(Single(des, FromHex(v.pszPlain))), v.pszCipher) << v.pszKey;
        // Replaces the enciphering schedule with the deciphering one for the same key; the call
        // that follows is otherwise identical.
        des.BuildSchedule(key.data(), kDesDecrypt);
        EXPECT_EQ(ToHex(Single(des, FromHex(v.pszCipher))), v.pszPlain) << v.pszKey;
    }
}

TEST(DesEngine, MatchesOpenSslSingleAndTripleDes) {
    testbytes::RandomBytes rnd(0xDE5);
    CDesCipher des = MakeEngine();
    for (int i = 0; i < 30; ++i) {
        Bytes key = rnd.Next(24);
        // The factor 8 keeps the message to whole blocks, and the added 1 rules out an empty one.
        Bytes plain = rnd.Next(8 * (1 + rnd.Number(32)));

        // Single DES reads only the first 8 of the 24 key bytes; the same key then serves all
        // three comparisons.
        des.BuildSchedule(key.data(), kDesEncrypt);
        oracle::EcbCipher single("DES-ECB", key.data(), 8, true);
        ASSERT_TRUE(single.Ready());
        EXPECT_EQ(ToHex(Single(des, plain)), ToHex(single.Run(plain)));

        // SetKeys3 for enciphering: E(k1), D(k2), E(k3) through the triple unit.
        des.SetKeys3(key.data(), kDesEncrypt);
        // Used again for the two-key run below, which overwrites every block.
        Bytes ours(plain.size());
        for (size_t j = 0; j < plain.size(); j += 8) {
            des.CipherBlock8Triple(plain.data() + j, ours.data() + j);
        }
        oracle::EcbCipher ede3("DES-EDE3-ECB", key.data(), 24, true);
        ASSERT_TRUE(ede3.Ready());
        EXPECT_EQ(ToHex(ours), ToHex(ede3.Run(plain)));

        // SetKeys2: E(k1), D(k2), E(k1).
        des.SetKeys2(key.data(), kDesEncrypt);
        for (size_t j = 0; j < plain.size(); j += 8) {
            des.CipherBlock8Triple(plain.data() + j, ours.data() + j);
        }
        // The two-key form takes 16 key bytes and uses the first 8 again for its last stage.
        oracle::EcbCipher ede("DES-EDE-ECB", key.data(), 16, true);
        ASSERT_TRUE(ede.Ready());
        EXPECT_EQ(ToHex(ours), ToHex(ede.Run(plain)));
    }
}

// With three equal keys the middle deciphering cancels the first enciphering and only the last one
// remains. The expected value is therefore the first published single DES answer in the table
// above.
TEST(DesEngine, TripleWithOneKeyIsSingleDes) {
    Bytes key24 = FromHex("0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF");
    CDesCipher des = MakeEngine();
    des.SetKeys3(key24.data(), kDesEncrypt);
    BYTE out[8];
    Bytes plain = FromHex("4E6F772069732074");
    des.CipherBlock8Triple(plain.data(), out);
    EXPECT_EQ(ToHex(out, 8), "3FA40E8A984D4815");
}

// The wide units as compositions of single DES with the word exchanges.
TEST(DesEngine, WideUnitsAreTheirOwnConstruction) {
    testbytes::RandomBytes rnd(0x24);
    Bytes key = rnd.Next(24);
    Bytes plain = rnd.Next(24);
    CDesCipher des = MakeEngine();
    des.SetKeys3(key.data(), kDesEncrypt);
    BYTE ours[24];
    des.CipherBlock24(plain.data(), ours);

    oracle::EcbCipher e1("DES-ECB", key.data(), 8, true);
    // The middle stage deciphers, hence the false; swapping the directions would describe a
    // different cipher.
    oracle::EcbCipher d2("DES-ECB", key.data() + 8, 8, false);
    oracle::EcbCipher e3("DES-ECB", key.data() + 16, 8, true);
    ASSERT_TRUE(e1.Ready() && d2.Ready() && e3.Ready());
    Bytes x = e1.Run(plain);
    // After the first exchange the middle block consists of one word from each outer block, so the
    // second stage mixes all three. The two swaps touch separate bytes and could run in either
    // order.
    auto Exchange = [](Bytes& b) {
        // L.w1 <-> M.w0 and M.w1 <-> R.w0: bytes 4-7 with 8-11, 12-15 with 16-19.
        for (int i = 0; i < 4; ++i)
            std::swap(b[4 + i], b[8 + i]);
        for (int i = 0; i < 4; ++i)
            std::swap(b[12 + i], b[16 + i]);
    };
    Exchange(x);
    x = d2.Run(x);
    Exchange(x);
    x = e3.Run(x);
    EXPECT_EQ(ToHex(ours, 24), ToHex(x));
}

TEST(DesEngine, WideUnitsInvertWithScheduleForDeciphering) {
    testbytes::RandomBytes rnd(0x16);
    for (int i = 0; i < 10; ++i) {
        Bytes key = rnd.Next(24);
        Bytes plain = rnd.Next(24);
        CDesCipher des = MakeEngine();
        BYTE buf[24];

        // The two-key setup uses the first 16 bytes of the 24-byte key.
        des.SetKeys2(key.data(), kDesEncrypt);
        des.CipherBlock16(plain.data(), buf);
        EXPECT_NE(ToHex(buf, 16), ToHex(plain.data(), 16));
        // The same block function undoes its own work because the exchanges sit symmetrically
        // around the middle stage. The schedules have to supply the rest, which is the stages in
        // reverse order and each in the opposite direction.
        des.SetKeys2(key.data(), kDesDecrypt);
        des.CipherBlock16(buf, buf);  // in place
        EXPECT_EQ(ToHex(buf, 16), ToHex(plain.data(), 16));

        des.SetKeys3(key.data(), kDesEncrypt);
        des.CipherBlock24(plain.data(), buf);
        des.SetKeys3(key.data(), kDesDecrypt);
        des.CipherBlock24(buf, buf);
        EXPECT_EQ(ToHex(buf, 24), ToHex(plain));
    }
}

TEST(DesEngine, KeyDerivationRules) {
    CDesCipher des = MakeEngine();
    // Room for three schedules of 32 words each, taken before and after to show that derivation
    // does not change them.
    DWORD before[96], after[96];
    des.SaveSchedules(before);

    struct Case {
        int nLength;
        // All three derivation functions share this signature, so one loop can run the same rules
        // on each.
        void (CDesCipher::*pfnDerive)(char*, BYTE*);
    };
    const Case cases[] = {{8, &CDesCipher::DeriveKey8},
                          {16, &CDesCipher::DeriveKey16},
                          {24, &CDesCipher::DeriveKey24}};
    for (const auto& c : cases) {
        // Copies the text for every call, since the function clears it and string literals must
        // not be written to. Only the first nLength bytes of the key are compared.
        auto Derive = [&](const char* pszText) {
            char szCopy[300];
            std::strcpy(szCopy, pszText);
            BYTE key[24] = {0};
            (des.*c.pfnDerive)(szCopy, key);
            // The text is consumed.
            for (size_t i = 0; i < std::strlen(pszText); ++i)
                EXPECT_EQ(szCopy[i], '\0');
            return ToHex(key, static_cast<size_t>(c.nLength));
        };
        // Bit 7 of the characters does not count.
        EXPECT_EQ(Derive("Pass\xE1word"), Derive("Pass\x61word")) << c.nLength;
        // An empty text gives a fixed key, not the zero key.
        EXPECT_EQ(Derive(""), Derive(""));
        EXPECT_NE(Derive(""), std::string(2 * c.nLength, '0'));
        // Every character reaches the key, also past the first group.
        std::string base(40, 'q');
        // Positions on both sides of the 8 and 24 character boundaries, plus the first and last of
        // the 40.
        for (size_t at : {0u, 7u, 8u, 9u, 23u, 24u, 39u}) {
            std::string changed = base;
            changed[at] = 'r';
            EXPECT_NE(Derive(base.c_str()), Derive(changed.c_str())) << c.nLength << " @" << at;
        }
    }
    des.SaveSchedules(after);
    EXPECT_EQ(std::memcmp(before, after, sizeof(before)), 0);
}

TEST(DesEngine, ScheduleSaveAndLoad) {
    // Different key texts, so equal output below can only come from the loaded schedules. Mode 3
    // is used because the 24-byte unit needs all three of them.
    CDesCipher a("first", 3), b("second", 3);
    DWORD all[96], first[32];
    a.SaveSchedules(all);
    b.LoadSchedules(all);
    BYTE x[24] = {0}, y[24] = {0};
    a.CipherBlock24(x, x);
    b.CipherBlock24(y, y);
    EXPECT_EQ(ToHex(x, 24), ToHex(y, 24));

    Bytes key = FromHex("0123456789ABCDEF");
    a.BuildSchedule(key.data(), kDesEncrypt);
    // Moves only the first schedule across, which is all the single block function needs. The
    // answer must be the published one, not one from the key b started with.
    a.SaveFirstSchedule(first);
    b.LoadFirstSchedule(first);
    Bytes plain = FromHex("4E6F772069732074");
    EXPECT_EQ(ToHex(Single(b, plain)), "3FA40E8A984D4815");
}

TEST(DesEngine, CookedScheduleFromRawRoundKeys) {
    // Sixteen all-zero round keys: DES that undoes itself when applied twice.
    uint64_t raw[16] = {0};
    CDesCipher des = MakeEngine();
    // Deciphering is DES with the round keys in reverse order. Sixteen equal keys read the same
    // both ways, so a second pass restores the input.
    des.CookSchedule(raw);
    Bytes plain = FromHex("0123456789ABCDEF");
    Bytes once = Single(des, plain);
    EXPECT_NE(ToHex(once), ToHex(plain));
    EXPECT_EQ(ToHex(Single(des, once)), ToHex(plain));
}

TEST(DesEngine, SwapBlockWordBytes) {
    Bytes in = FromHex("0102030405060708");
    BYTE out[8];
    // Reverses the bytes within each four-byte word but keeps the words in place: 01020304 becomes
    // 04030201.
    SwapBlockWordBytes(in.data(), out);
    EXPECT_EQ(ToHex(out, 8), "0403020108070605");
}

}  // namespace
