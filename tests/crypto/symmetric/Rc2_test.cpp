#include "crypto/symmetric/Rc2.h"

#include <gtest/gtest.h>

#include "tests/crypto/symmetric/TestBytes.h"
#include "tests/support/OpenSslOracle.h"

namespace {

using testbytes::Bytes;
using testbytes::FromHex;
using testbytes::ToHex;

struct Rc2Answer {
    const char* pszKey;
    int nBits;
    const char* pszPlain;
    const char* pszCipher;
};

// RFC 2268, section 5.
const Rc2Answer kRfc2268[] = {
    {"0000000000000000", 63, "0000000000000000", "EBB773F993278EFF"},
    {"FFFFFFFFFFFFFFFF", 64, "FFFFFFFFFFFFFFFF", "278B27E42E2F0D49"},
    {"3000000000000000", 64, "1000000000000001", "30649EDF9BE7D2C2"},
    {"88", 64, "0000000000000000", "61A8A244ADACCCF0"},
    {"88BCA90E90875A", 64, "0000000000000000", "6CCF4308974C267F"},
    {"88BCA90E90875A7F0F79C384627BAFB2", 64, "0000000000000000", "1A807D272BBE5DB1"},
    {"88BCA90E90875A7F0F79C384627BAFB2", 128, "0000000000000000", "2269552AB0F85CA6"},
    {"88BCA90E90875A7F0F79C384627BAFB216F80A6F85920584C42FCEB0BE255DAF1E", 129, "0000000000000000",
     "5B78D3A43DFFF1F1"},
};

TEST(Rc2, Rfc2268Vectors) {
    for (const auto& v : kRfc2268) {
        Bytes key = FromHex(v.pszKey);
        TRC2 rc2(key.data(), static_cast<int>(key.size()), v.nBits);
        Bytes plain = FromHex(v.pszPlain);
        BYTE out[8];
        rc2.EncryptBlock(plain.data(), out);
        EXPECT_EQ(ToHex(out, 8), v.pszCipher) << v.pszKey << "/" << v.nBits;
        rc2.DecryptBlock(out, out);
        EXPECT_EQ(ToHex(out, 8), v.pszPlain);
    }
}

TEST(Rc2, MatchesOpenSslWithTheFactorysKeyBits) {
    if (!oracle::LoadProviders()) GTEST_SKIP() << "OpenSSL legacy provider missing";
    testbytes::RandomBytes rnd(0x8C2);
    for (int i = 0; i < 30; ++i) {
        size_t nKey = 1 + rnd.Number(128);
        Bytes key = rnd.Next(nKey);
        Bytes plain = rnd.Next(8 * (1 + rnd.Number(32)));
        oracle::EcbCipher ossl("RC2-ECB", key.data(), key.size(), true, 1024);
        ASSERT_TRUE(ossl.Ready());
        TRC2 rc2(key.data(), static_cast<int>(nKey), 1024);
        Bytes ours(plain.size());
        for (size_t j = 0; j < plain.size(); j += 8)
            rc2.EncryptBlock(plain.data() + j, ours.data() + j);
        EXPECT_EQ(ToHex(ours), ToHex(ossl.Run(plain))) << "key length " << nKey;
    }
}

TEST(Rc2, KeyLimits) {
    // Keys longer than 128 bytes are cut; out-of-range bits mean 1024.
    testbytes::RandomBytes rnd(0x128);
    Bytes key = rnd.Next(200);
    TRC2 longKey(key.data(), 200, 1024), cut(key.data(), 128, 1024), wild(key.data(), 128, 5000);
    BYTE a[8] = {0}, b[8] = {0}, c[8] = {0};
    longKey.EncryptBlock(a, a);
    cut.EncryptBlock(b, b);
    wild.EncryptBlock(c, c);
    EXPECT_EQ(ToHex(a, 8), ToHex(b, 8));
    EXPECT_EQ(ToHex(c, 8), ToHex(b, 8));
    // An empty key expands as one zero byte.
    const BYTE zero = 0;
    TRC2 empty(&zero, 0, 1024), one(&zero, 1, 1024);
    BYTE d[8] = {0}, e[8] = {0};
    empty.EncryptBlock(d, d);
    one.EncryptBlock(e, e);
    EXPECT_EQ(ToHex(d, 8), ToHex(e, 8));
}

}  // namespace
