#include "data/ix/IXCodec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "crypto/symmetric/Blowfish.h"
#include "data/ix/ixfunc.h"
#include "tests/data/ix/IXTraceCapture.h"

namespace {

struct Encoded {
    bool bOk;
    std::string text;
    int nNeeded;
    DWORD dwFatal;
};

Encoded Encode(const std::string& value, bool bEncipher, bool bBase64, int nCapacity = 1 << 17,
               IXCodecOptions opt = {}) {
    std::vector<char> out(static_cast<size_t>(nCapacity) + 1);
    int nWritten = -1;
    int nNeeded = -1;
    DWORD dwFatal = 0;
    bool bOk =
        IXTryEncodeValue(opt, value.data(), static_cast<WORD>(value.size()), bEncipher, bBase64,
                         true, out.data(), nCapacity, &nWritten, &nNeeded, &dwFatal);
    return {bOk, bOk ? std::string(out.data(), static_cast<size_t>(nWritten)) : "", nNeeded,
            dwFatal};
}

struct Decoded {
    bool bOk;
    std::string value;
};

Decoded Decode(const std::string& text, bool bDecipher, bool bBase64, WORD wCapacity = 65535,
               IXCodecOptions opt = {}) {
    std::vector<char> out(wCapacity + 1u);
    WORD wWritten = 0;
    bool bOk = IXDecodeValue(opt, text.data(), static_cast<int>(text.size()), bDecipher, bBase64,
                             true, out.data(), wCapacity, &wWritten);
    return {bOk, std::string(out.data(), wWritten)};
}

std::vector<BYTE> FromBase64(const std::string& text) {
    std::vector<BYTE> bytes(text.size());
    int n = IXBase64Decode(text.data(), static_cast<int>(text.size()), bytes.data(),
                           static_cast<int>(bytes.size()));
    bytes.resize(n < 0 ? 0 : static_cast<size_t>(n));
    return bytes;
}

std::string ToBase64(const std::vector<BYTE>& bytes) {
    std::vector<char> out(bytes.size() * 2 + 8);
    int n = IXBase64Encode(bytes.data(), static_cast<int>(bytes.size()), out.data(),
                           static_cast<int>(out.size()));
    return std::string(out.data(), static_cast<size_t>(n));
}

// The default protection key every peer uses.
const CBlowfish& PeerCipher() {
    static CBlowfish cipher("Kq7&mZr!pW3e$Lx", 16);
    return cipher;
}

TEST(IXCodec, PlainValuesAreOnlyEscaped) {
    EXPECT_EQ(Encode("|", false, false).text, "\\s");
    EXPECT_EQ(Encode("\r\n", false, false).text, "\\r\\n");
    EXPECT_EQ(Encode("\x10", false, false).text, "\x10");
    EXPECT_EQ(Encode("abc", false, true).text, "YWJj");
    EXPECT_EQ(Encode("a", false, true).text, "YQ==");
    EXPECT_EQ(Encode("", false, true).text, "");
    EXPECT_EQ(Decode("a\\sb\\r\\n", false, false).value, "a|b\r\n");
    EXPECT_EQ(Decode("YWJj", false, true).value, "abc");
}

TEST(IXCodec, ProtectedBlockSizes) {
    struct Case {
        size_t nValue;
        size_t nBlock;
    } cases[] = {{0, 8}, {6, 8}, {7, 16}, {14, 16}, {15, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nValue);
        std::string value(c.nValue, 'v');
        Encoded e = Encode(value, true, true);
        ASSERT_TRUE(e.bOk);
        EXPECT_EQ(e.text.size(), c.nBlock / 3 * 4 + (c.nBlock % 3 ? 4 : 0));
        // The block is the 16-bit length, the value and zero bytes, enciphered
        // with the peers' key.
        std::vector<BYTE> block = FromBase64(e.text);
        ASSERT_EQ(block.size(), c.nBlock);
        ASSERT_TRUE(PeerCipher().Decrypt(block.data(), static_cast<int>(block.size())));
        EXPECT_EQ(block[0], c.nValue & 0xFF);
        EXPECT_EQ(block[1], c.nValue >> 8);
        EXPECT_EQ(std::string(block.begin() + 2, block.begin() + 2 + static_cast<long>(c.nValue)),
                  value);
        for (size_t i = 2 + c.nValue; i < block.size(); ++i)
            EXPECT_EQ(block[i], 0);
        EXPECT_EQ(Decode(e.text, true, true).value, value);
    }
    EXPECT_EQ(Encode("", true, true).text.size(), 12u);
}

TEST(IXCodec, ProtectedValuesRoundTrip) {
    std::mt19937 rng(11);
    for (int n : {1, 2, 8, 100, 1000, 5000, 49142}) {
        std::string value;
        for (int i = 0; i < n; ++i)
            value += static_cast<char>(rng());
        for (bool bBase64 : {true, false}) {
            Encoded e = Encode(value, true, bBase64);
            ASSERT_TRUE(e.bOk) << n;
            EXPECT_EQ(e.text.find('|'), std::string::npos);
            Decoded d = Decode(e.text, true, bBase64);
            ASSERT_TRUE(d.bOk) << n;
            EXPECT_EQ(d.value, value);
        }
    }
}

TEST(IXCodec, LengthLimitsRefuseInsteadOfCutting) {
    struct Case {
        size_t nValue;
        bool bEncipher;
        bool bBase64;
        bool bOk;
        DWORD dwFatal;
    } cases[] = {
        {kIXMaxProtectedValue, true, true, true, 0},
        {kIXMaxProtectedValue + 1, true, true, false, IXFATAL_BASE64},
        {65526, true, false, true, 0},
        {65527, true, false, false, IXFATAL_ENCRYPT},
        {49149, false, true, true, 0},
        {49150, false, true, false, IXFATAL_BASE64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nValue);
        Encoded e = Encode(std::string(c.nValue, 'x'), c.bEncipher, c.bBase64, 1 << 18);
        EXPECT_EQ(e.bOk, c.bOk);
        EXPECT_EQ(e.dwFatal, c.dwFatal);
    }
}

TEST(IXCodec, SmallOutputAsksForRoom) {
    IXTraceCapture trace;
    Encoded e = Encode("ab|cd", false, false, 5);
    EXPECT_FALSE(e.bOk);
    EXPECT_EQ(e.dwFatal, IXFATAL_ESCAPE);
    EXPECT_EQ(e.nNeeded, 10);
    EXPECT_TRUE(trace.Saw("CIXCommon::IXTryEncode:转义编码失败"));
}

TEST(IXCodec, DecodingFailures) {
    std::vector<BYTE> badPrefix(8, 0);
    badPrefix[0] = 0xFF;
    badPrefix[1] = 0xFF;
    ASSERT_TRUE(PeerCipher().Encrypt(badPrefix.data(), 8));
    struct Case {
        std::string text;
        bool bDecipher;
        bool bBase64;
        const char* pszMessage;
    } cases[] = {
        {"\\x", false, false, "CIXCommon::IXDecode:转义解码失败"},
        {"Y===", false, true, "CIXCommon::IXDecode:BASE64解码失败"},
        {"YWJjZGVmZ2hp", true, true, "CIXCommon::IXDecode:长度不正确,解密失败"},  // 9 bytes
        {"", true, true, "CIXCommon::IXDecode:长度不正确,解密失败"},
        {ToBase64(badPrefix), true, true, "CIXCommon::IXDecode:解密长度异常"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszMessage);
        IXTraceCapture trace;
        EXPECT_FALSE(Decode(c.text, c.bDecipher, c.bBase64).bOk);
        EXPECT_TRUE(trace.Saw(c.pszMessage));
    }
}

TEST(IXCodec, LongResultsAreCutToTheCapacity) {
    Decoded d = Decode("abcdef", false, false, 4);
    EXPECT_TRUE(d.bOk);
    EXPECT_EQ(d.value, "abcd");
}

TEST(IXCodec, HexValueForm) {
    IXCodecOptions hex;
    hex.bHexValues = true;
    EXPECT_EQ(Encode("\\0A", false, false, 64, hex).text, "\\n");
    EXPECT_EQ(Encode("a\\7cb", false, false, 64, hex).text, "a\\sb");
    EXPECT_EQ(Encode("\\zz", false, false, 64, hex).text, "\\\\zz");  // not two hex digits
    // A GBK character whose second byte is a backslash passes whole.
    EXPECT_EQ(Encode("\x81\\41", false, false, 64, hex).text, "\x81\\\\41");
    EXPECT_EQ(Decode("\\n", false, false, 64, hex).value, "\\0A");
    EXPECT_EQ(Decode("x\\\\", false, false, 64, hex).value, "x\\5C");
    EXPECT_EQ(Decode("\x81\\\\", false, false, 64, hex).value, "\x81\\");
    Encoded e = Encode("\\01\\02secret", true, true, 128, hex);
    ASSERT_TRUE(e.bOk);
    EXPECT_EQ(Decode(e.text, true, true, 128, hex).value, "\\01\\02secret");
}

TEST(IXCodec, ChineseHookKeepsTheBytes) {
    IXCodecOptions big5;
    big5.nCodePage = 936;
    big5.nTransCodePage = 950;
    std::string value = "\xb9\xfa\xbc\xd2";
    Encoded e = Encode(value, false, false, 64, big5);
    EXPECT_EQ(e.text, value);
    EXPECT_EQ(Decode(e.text, false, false, 64, big5).value, value);
    char sz[16] = "\xb9\xfa";
    EXPECT_EQ(IXConvertChineseCodePage(big5, sz, 2, 16, 0), 2);
    EXPECT_EQ(IXConvertChineseCodePage(big5, sz, 2, 2, 1), 0);  // does not fit below 2
}

TEST(IXCodec, ProtectionKeyIsASetting) {
    std::string value = "123456";
    std::string withDefault = Encode(value, true, true).text;
    IXSetProtectKey("another key", 11);
    std::string withOther = Encode(value, true, true).text;
    EXPECT_NE(withOther, withDefault);
    EXPECT_EQ(Decode(withOther, true, true).value, value);
    IXSetProtectKey(nullptr, 0);
    EXPECT_EQ(Encode(value, true, true).text, withDefault);
}

TEST(IXCodec, ProtectedValuesNeverReachTheTrace) {
    IXTraceCapture trace;
    const std::string secret = "PASSWORD-314159";
    Encode(secret, true, true);
    Encode(secret, true, true, 4);  // fails: the output is too small
    Encoded e = Encode(secret, true, true);
    Decode(e.text.substr(0, e.text.size() - 4), true, true);  // fails: cut block
    EXPECT_NE(trace.Text(), "");
    EXPECT_EQ(trace.Text().find(secret), std::string::npos);
    EXPECT_EQ(trace.Text().find(e.text), std::string::npos);
}

}  // namespace
