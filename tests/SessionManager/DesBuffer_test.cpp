// The DES buffer cipher: the published ECB vectors, the key and padding
// rules, and every result code.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "SessionManager/LocalCfg.h"

namespace {

// Takes two digits for a byte; a last odd digit is dropped by the i + 1 bound, and text that does
// not start with a hex digit makes std::stoi throw.
std::vector<BYTE> FromHex(const std::string& hex) {
    std::vector<BYTE> out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<BYTE>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

TEST(DesBuffer, PublishedEcbVectors) {
    struct Case {
        const char* pszKeyHex;
        // Built with an explicit length of 8 in the second row, because the vector from FromHex
        // has no terminator; the string copies the bytes before that temporary vector is gone.
        std::string plain;  // bytes
        const char* pszCipherHex;
    } cases[] = {
        // The ECB example of FIPS 81.
        {"0123456789abcdef", "Now is the time for all ",
         "3fa40e8a984d48156a271787ab8883f9893d51ec4b563b53"},
        {"133457799bbcdff1",
         std::string(reinterpret_cast<const char*>(FromHex("0123456789abcdef").data()), 8),
         "85e813540f0ab405"},
    };
    for (const Case& c : cases) {
        std::vector<BYTE> key = FromHex(c.pszKeyHex);
        std::vector<BYTE> expected = FromHex(c.pszCipherHex);
        std::vector<BYTE> out(expected.size());
        int nOut = static_cast<int>(out.size());
        // nOut goes in as the room in the output and comes back as the bytes written. The 24-byte
        // text must give exactly 24 bytes: a text that already fills its blocks gets no extra
        // padding block.
        ASSERT_EQ(DESEncryptBuffer(reinterpret_cast<const char*>(key.data()), 8,
                                   reinterpret_cast<const BYTE*>(c.plain.data()),
                                   static_cast<int>(c.plain.size()), out.data(), &nOut),
                  0);
        EXPECT_EQ(nOut, static_cast<int>(expected.size()));
        EXPECT_EQ(out, expected) << c.pszKeyHex;
        std::vector<BYTE> back(out.size());
        ASSERT_EQ(DESDecryptBuffer(reinterpret_cast<const char*>(key.data()), 8, out.data(), nOut,
                                   back.data(), nOut),
                  0);
        EXPECT_EQ(std::string(back.begin(), back.end()), c.plain);
    }
}

TEST(DesBuffer, TextsArePaddedWithZerosAndKeysTakeEightBytes) {
    const BYTE* pText = reinterpret_cast<const BYTE*>("123456789");
    BYTE out[16];
    int nOut = 0;  // 0: not checked, then set
    // A length of 0 for key or text means that it is measured up to its terminator: 9 characters
    // here, which fill two blocks of 8 and so give 16 bytes.
    ASSERT_EQ(DESEncryptBuffer("secret", 0, pText, 0, out, &nOut), 0);
    EXPECT_EQ(nOut, 16);
    BYTE back[16];
    // Deciphering returns the padding zeros as well, so a caller that needs the true length has to
    // keep it separately.
    ASSERT_EQ(DESDecryptBuffer("secret", 0, out, 16, back, 16), 0);
    EXPECT_EQ(std::memcmp(back, "123456789\0\0\0\0\0\0\0", 16), 0);

    // A 20-character key is its first 8; a 3-character one is zero-padded.
    BYTE a[16], b[16];
    // Without a size pointer there is no room to check against, so the caller must provide the
    // rounded-up length itself, 16 bytes for 9.
    ASSERT_EQ(DESEncryptBuffer("abcdefghijklmnopqrst", 0, pText, 9, a, nullptr), 0);
    ASSERT_EQ(DESEncryptBuffer("abcdefgh", 8, pText, 9, b, nullptr), 0);
    EXPECT_EQ(std::memcmp(a, b, 16), 0);
    ASSERT_EQ(DESEncryptBuffer("abc", 0, pText, 9, a, nullptr), 0);
    // The explicit 8 brings the five zeros in as key bytes; measuring the text would stop after
    // "abc".
    ASSERT_EQ(DESEncryptBuffer("abc\0\0\0\0\0", 8, pText, 9, b, nullptr), 0);
    EXPECT_EQ(std::memcmp(a, b, 16), 0);
}

// The calls run while the table is being built, and the loop only compares. The codes separate a
// negative length (-1), too little room (-2), a missing or empty input (-3) and cipher data whose
// length is not a positive multiple of 8 (-4).
TEST(DesBuffer, ResultCodes) {
    const BYTE* pData = reinterpret_cast<const BYTE*>("123456789abc");
    BYTE out[32];
    int n8 = 8, nNeg = -1;
    struct Case {
        const char* pszWhat;
        int nResult;
        int nGot;
    } cases[] = {
        {"negative key length", -1, DESEncryptBuffer("k", -1, pData, 9, out, nullptr)},
        {"negative data length", -1, DESEncryptBuffer("k", 0, pData, -9, out, nullptr)},
        {"negative output length", -1, DESEncryptBuffer("k", 0, pData, 9, out, &nNeg)},
        {"output too small", -2, DESEncryptBuffer("k", 0, pData, 9, out, &n8)},
        {"no key", -3, DESEncryptBuffer(nullptr, 0, pData, 9, out, nullptr)},
        {"no output", -3, DESEncryptBuffer("k", 0, pData, 9, nullptr, nullptr)},
        {"empty key", -3, DESEncryptBuffer("", 0, pData, 9, out, nullptr)},
        {"empty data", -3,
         DESEncryptBuffer("k", 0, reinterpret_cast<const BYTE*>(""), 0, out, nullptr)},
        {"decipher 12 bytes", -4, DESDecryptBuffer("k", 0, pData, 12, out, 0)},
        {"decipher nothing", -4, DESDecryptBuffer("k", 0, pData, 0, out, 0)},
        {"decipher into 8 of 16", -2, DESDecryptBuffer("k", 0, out, 16, out + 16, 8)},
        {"decipher negative size", -1, DESDecryptBuffer("k", 0, out, 16, out + 16, -1)},
        {"decipher no data", -3, DESDecryptBuffer("k", 0, nullptr, 16, out, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.nGot, c.nResult) << c.pszWhat;
}

TEST(DesBuffer, DataTooLongForItsLengthIsRefusedWithoutTouchingTheOutput) {
    // The length alone decides: nothing is read, written or allocated.
    BYTE data[8] = {};
    BYTE out[8];
    std::memset(out, 0xA5, sizeof(out));
    // Rounded up to whole blocks, 2147483641 becomes 2147483648, one more than an int can hold.
    // 2147483640 is itself a multiple of 8 and still fits.
    for (int nLength : {2147483641, INT_MAX}) {
        // Set again for each length, so that the check below proves the refused call left the size
        // alone too.
        int nOut = 8;
        EXPECT_EQ(DESEncryptBuffer("key", 0, data, nLength, out, &nOut), -1) << nLength;
        EXPECT_EQ(nOut, 8);
        for (BYTE b : out)
            EXPECT_EQ(b, 0xA5);
    }
    // One byte less is a usable length: only the output size stops it.
    int nOut = 8;
    EXPECT_EQ(DESEncryptBuffer("key", 0, data, 2147483640, out, &nOut), -2);
}

}  // namespace
