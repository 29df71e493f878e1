#include "crypto/symmetric/ProtectedText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "crypto/symmetric/ByteOrder.h"

namespace {

using Bytes = std::vector<BYTE>;

// The blob bytes of a table text "[%d]={0X..,...};", and the count it states.
Bytes ParseTable(const std::string& table, int* pnStated) {
    Bytes out;
    *pnStated = std::atoi(table.c_str() + 1);
    for (size_t at = table.find("0X"); at != std::string::npos; at = table.find("0X", at + 2)) {
        out.push_back(static_cast<BYTE>(std::strtol(table.substr(at + 2, 2).c_str(), nullptr, 16)));
    }
    return out;
}

Bytes Encode(const char* pszText, DWORD dwMask, std::string* pTable = nullptr) {
    std::string table(20000, '\x7F');
    EXPECT_TRUE(EncodeProtectedText(pszText, 0, dwMask, table.data(), 20000));
    table.resize(std::strlen(table.c_str()));
    if (pTable != nullptr) *pTable = table;
    int nStated = 0;
    Bytes blob = ParseTable(table, &nStated);
    EXPECT_EQ(static_cast<size_t>(nStated), blob.size());
    return blob;
}

std::string Decode(const Bytes& blob, DWORD dwMask, int nOutSize = 5000) {
    std::string out(static_cast<size_t>(nOutSize > 0 ? nOutSize : 1), '\x7F');
    const char* psz = DecodeProtectedText(blob.data(), static_cast<int>(blob.size()), dwMask,
                                          out.data(), nOutSize);
    if (psz != out.data() && *psz == '\0') return "<empty constant>";
    return std::string(psz);
}

TEST(ProtectedText, RoundTrips) {
    for (const char* pszText : {"", "a", "1234567", "12345678", "item.name.marker",
                                "a somewhat longer protected text of the engine"}) {
        for (DWORD dwMask : {0u, 0x12345678u, 0xFFFFFFFFu}) {
            Bytes blob = Encode(pszText, dwMask);
            size_t c = 8 * ((std::strlen(pszText) + 8) / 8);
            EXPECT_EQ(blob.size(), c + 36) << pszText;
            EXPECT_EQ(Decode(blob, dwMask), pszText);
        }
    }
}

TEST(ProtectedText, TableTextFormat) {
    std::string table;
    Bytes blob = Encode("", 0x0BADF00D, &table);
    ASSERT_EQ(blob.size(), 44u);  // an empty text: c = 8
    EXPECT_EQ(table.rfind("[44]={0X", 0), 0u);
    // A line break after every sixteenth byte; the last byte has no comma.
    EXPECT_EQ(table.substr(table.size() - 7, 3), ",0X");
    EXPECT_EQ(table.substr(table.size() - 2), "};");
    size_t nBreaks = 0;
    for (size_t at = table.find("\r\n"); at != std::string::npos; at = table.find("\r\n", at + 1)) {
        ++nBreaks;
        EXPECT_EQ(table[at - 1], ',');
    }
    EXPECT_EQ(nBreaks, 2u);
    // The masked marker and length: word 0 holds 0 and c = 8.
    EXPECT_EQ(crypto::LoadLe32(blob.data()) ^ 0x0BADF00Du, 8u << 16);
}

TEST(ProtectedText, WrongMaskDoesNotGiveTheText) {
    Bytes blob = Encode("hidden item", 0xA5A5A5A5u);
    for (DWORD dwMask : {0u, 0xA5A5A5A4u, 0x5A5A5A5Au}) {
        EXPECT_NE(Decode(blob, dwMask), "hidden item") << dwMask;
    }
}

TEST(ProtectedText, MalformedBlobsGiveTheEmptyText) {
    const DWORD dwMask = 0x01020304u;
    Bytes blob = Encode("abcdefghij", dwMask);  // c = 16, 52 bytes
    ASSERT_EQ(blob.size(), 52u);
    // The length field disagrees with the blob length.
    for (int nDelta : {-8, -1, 1, 8}) {
        Bytes changed = blob;
        if (nDelta > 0) changed.insert(changed.end(), static_cast<size_t>(nDelta), 0);
        if (nDelta < 0) changed.resize(changed.size() - static_cast<size_t>(-nDelta));
        EXPECT_EQ(Decode(changed, dwMask), "<empty constant>") << nDelta;
    }
    Bytes marker = blob;
    marker[0] ^= 1;
    EXPECT_EQ(Decode(marker, dwMask), "<empty constant>");
    EXPECT_EQ(DecodeProtectedText(nullptr, 52, dwMask, nullptr, 0), std::string());
    char out[8] = "junk";
    EXPECT_STREQ(DecodeProtectedText(blob.data(), 0, dwMask, out, 8), "");
    EXPECT_STREQ(out, "");
}

TEST(ProtectedText, OutputMustHoldTheEncipheredLength) {
    const DWORD dwMask = 0x77u;
    Bytes blob = Encode("abcdefghij", dwMask);  // c = 16
    EXPECT_EQ(Decode(blob, dwMask, 15), "<empty constant>");
    EXPECT_EQ(Decode(blob, dwMask, 16), "abcdefghij");
}

TEST(ProtectedText, BlobWithoutTerminatingZeroIsRefused) {
    // A blob whose text fills all c bytes without a zero, built with the
    // encoder's layout: its output would not be a terminated text.
    const DWORD dwMask = 0;
    Bytes blob = Encode("1234567", dwMask);  // c = 8: seven characters and the zero
    // Replace the enciphered text by random bytes: deciphering gives 8 bytes
    // that almost surely hold no zero; try a few until one has none.
    for (BYTE seed = 1; seed < 50; ++seed) {
        Bytes forged = blob;
        for (int i = 0; i < 8; ++i)
            forged[4 + i] = static_cast<BYTE>(seed * 31 + i * 7);
        std::string s = Decode(forged, dwMask, 8);
        EXPECT_TRUE(s == "<empty constant>" || s.size() < 8) << "an unterminated result";
    }
}

TEST(ProtectedText, EncoderRefusals) {
    char out[400];
    std::memset(out, 'x', sizeof(out));
    EXPECT_FALSE(EncodeProtectedText("abc", 1, 0, out, sizeof(out)));
    for (char ch : out)
        EXPECT_EQ(ch, '\0');  // zeroed
    // 44 bytes need more than 5 * 44 + 2 * 2 + 32 = 256 bytes of output.
    EXPECT_FALSE(EncodeProtectedText("", 0, 0, out, 256));
    EXPECT_EQ(out[0], '\0');
    EXPECT_TRUE(EncodeProtectedText("", 0, 0, out, 257));
    std::string huge(70000, 'h');
    std::string big(400000, ' ');
    EXPECT_FALSE(EncodeProtectedText(huge.c_str(), 0, 0, big.data(), 400000));
}

}  // namespace
