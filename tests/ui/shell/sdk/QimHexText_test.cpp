// Hexadecimal text of bytes and back, with the lenient reading of damaged
// text, and the AES-128 text operations built on it.
#include "ui/shell/sdk/QimHexText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/shell/sdk/QimAES128.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(QimHexText, WritesTwoUpperCaseDigitsPerByte) {
    EXPECT_EQ(QimHexText::hexStringFromData(Bytes{0x0A, 0xFF}), "0AFF");
    EXPECT_EQ(QimHexText::hexStringFromData(Bytes{}), "");
    EXPECT_EQ(QimHexText::hexStringFromData(nullptr, 4), "");
    EXPECT_EQ(QimHexText::hexStringFromData(Bytes{0x00, 0x01, 0x10, 0x7F, 0x80, 0xC3}),
              "0001107F80C3");
}

TEST(QimHexText, ReadsLenientlyAndNeverFails) {
    struct Case {
        const char* text;
        Bytes bytes;
    } cases[] = {
        {"0aff", {0x0A, 0xFF}},
        {"0AFF", {0x0A, 0xFF}},
        {"0a ff", {0x0A, 0xFF}},
        {"  0a   ff", {0x0A, 0xFF}},
        {"abc", {0xAB, 0xC0}},           // a last digit alone is the high half
        {"zz", {0x00}},                  // no digits count as 0
        {"g1", {0x01}},                  // a non-digit high half is 0
        {"1g", {0x10}},                  // a non-digit low half is 0
        {"a b", {0xA0, 0xB0}},           // a space inside a pair is its low half
        {"", {}},                        // the end ends the result
        {"   ", {}},                     // spaces before the end too
        {"\xE4\xBB\xB7", {0x00, 0x00}},  // UTF-8 bytes are characters that are no digits
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QimHexText::dataForHexString(c.text), c.bytes) << '"' << c.text << '"';
    }
}

TEST(QimHexText, RoundTripsEveryByteValue) {
    Bytes all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<uint8_t>(i);
    const std::string hex = QimHexText::hexStringFromData(all);
    EXPECT_EQ(hex.size(), 512u);
    EXPECT_EQ(QimHexText::dataForHexString(hex), all);
}

// Expected cipher texts from `openssl enc -aes-128-ecb -nosalt -K <key>` of
// the same bytes, the key given as its bytes followed by zeros to 16.
TEST(QimAES128, MatchesTheOpensslToolUnderTheZeroPaddedKey) {
    const std::string kText15 =
        "\xE4\xBB\xB7\xE6\xA0\xBC"
        "123456789";  // two CJK characters
    struct Case {
        std::string text;
        std::string key;
        const char* cipher;
    } cases[] = {
        {"", "", "0143DB63EE66B0CDFF9F69917680151E"},
        {kText15, "", "0CC70983AB1173D66AB229C1E7AFDE49"},
        {"0123456789abcdef", "",
         "14F5FE746966F292651C2288BBFF46090143DB63EE66B0CDFF9F69917680151E"},
        {"0123456789abcdefg", "",
         "14F5FE746966F292651C2288BBFF4609C5BC4CDAF4583F33A2D848D923D7EDF6"},
        {"", "qim88", "0A6FF08F2337C190A2E90253EBE5D8B5"},
        {kText15, "qim88", "9C3AE90C2BA7293EDD8CFE098C09A6D3"},
        {"0123456789abcdef", "qim88",
         "26C3BF0230FAA8ADF34E2761586D33A50A6FF08F2337C190A2E90253EBE5D8B5"},
        {"0123456789abcdefg", "qim88",
         "26C3BF0230FAA8ADF34E2761586D33A5A4E1A5E172F861A569A155665266A421"},
        {"", "0123456789abcdef", "377222E061A924C591CD9C27EA163ED4"},
        {kText15, "0123456789abcdef", "7C228D91808716F37B73FDCEAAEB776E"},
        {"0123456789abcdef", "0123456789abcdef",
         "72727E881EDCFD0100A718687909B565377222E061A924C591CD9C27EA163ED4"},
        {"0123456789abcdefg", "0123456789abcdef",
         "72727E881EDCFD0100A718687909B56533320F82A2CF52CB0E27A5A7177AB405"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("text of " + std::to_string(c.text.size()) + " bytes, key \"" + c.key + '"');
        EXPECT_EQ(QimAES128::AES128Encrypt(c.text, c.key), std::optional<std::string>(c.cipher));
        EXPECT_EQ(QimAES128::AES128Decrypt(c.cipher, c.key), std::optional<std::string>(c.text));
    }
    // The decrypting side reads its hex text leniently, as everywhere.
    EXPECT_EQ(QimAES128::AES128Decrypt("0a6ff08f2337c190 a2e90253ebe5d8b5", "qim88"),
              std::optional<std::string>(""));
}

TEST(QimAES128, AnswersNoneForLongKeysAndDamagedCipherTexts) {
    const std::string kKey17 = "0123456789abcdefg";
    EXPECT_EQ(QimAES128::AES128Encrypt("text", kKey17), std::nullopt);
    // Not cut to its first 16 bytes either way.
    EXPECT_EQ(QimAES128::AES128Decrypt("377222E061A924C591CD9C27EA163ED4", kKey17), std::nullopt);

    struct Case {
        const char* hex;
        const char* why;
    } damaged[] = {
        {"", "no block"},
        {"0A6FF08F2337C190A2E90253EBE5D8", "15 bytes"},
        {"0A6FF08F2337C190A2E90253EBE5D8B500", "17 bytes"},
        {"0A6FF08F2337C190A2E90253EBE5D8B6", "padding damaged"},
        {"zzzz", "no hex text"},
    };
    for (const auto& c : damaged) {
        EXPECT_EQ(QimAES128::AES128Decrypt(c.hex, "qim88"), std::nullopt) << c.why;
    }
    // A correct cipher text under the wrong key fails the padding check.
    EXPECT_EQ(QimAES128::AES128Decrypt("0A6FF08F2337C190A2E90253EBE5D8B5", "qim89"), std::nullopt);
}

TEST(QimAES128, AnswersNoneWhenTheDecipheredBytesAreNoUtf8) {
    // "\xFF\xFE" enciphered under "qim88" deciphers fine but is no text.
    const std::string hex = QimAES128::AES128Encrypt("\xFF\xFE", "qim88").value();
    EXPECT_EQ(QimAES128::AES128Decrypt(hex, "qim88"), std::nullopt);
}

}  // namespace
