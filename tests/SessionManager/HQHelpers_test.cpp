// The quote services' small helpers: compressed Base64 texts, the security a
// request names, field-mask value bytes, splitting and the text tests.
#include "SessionManager/HQHelpers.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/clib/Base64.h"
#include "tests/support/ScratchDir.h"

using namespace qim::mobile;

namespace {

std::string Str(const TClibStr& s) {
    return std::string(s.Str(), s.GetLength());
}

TEST(ZipBase64, RoundTripsAndRefusesWhatDoesNotFit) {
    std::string longText;
    for (int i = 0; i < 400; ++i)
        longText += std::to_string(i * 7919 % 1000) + ",";
    for (const char* psz :
         {"hello, quotes", "{\"Key\":\"600000,1\",\"List\":[1,2,3]}", longText.c_str()}) {
        const TClibStr packed = ZipBase64Encode(psz);
        ASSERT_GT(packed.GetLength(), 0) << psz;
        EXPECT_EQ(Str(ZipBase64Decode(packed.Str())), psz);
    }
    EXPECT_EQ(ZipBase64Encode(nullptr).GetLength(), 0);
    EXPECT_EQ(ZipBase64Encode("").GetLength(), 0);
    // One character compresses to more than three times its length.
    EXPECT_EQ(ZipBase64Encode("a").GetLength(), 0);

    // 200 characters of random Base64 text do not compress into 200 bytes.
    std::mt19937 rng(7);
    std::vector<unsigned char> raw(150);
    for (auto& b : raw)
        b = static_cast<unsigned char>(rng());
    char sz[256];
    ASSERT_EQ(clibBase64Encode(raw.data(), 150, sz, sizeof sz), 200);
    EXPECT_EQ(ZipBase64Encode(sz).GetLength(), 0);
}

TEST(ZipBase64, DecodeRefusesBadTextsAndKeepsZeroBytes) {
    for (const char* psz : {"", "!!!!", "aGVsbG8=", "AAAA"}) {
        EXPECT_EQ(ZipBase64Decode(psz).GetLength(), 0) << psz;
    }
    EXPECT_EQ(ZipBase64Decode(nullptr).GetLength(), 0);

    // Inflated text with zero bytes inside comes back whole.
    std::string text("ab\0cd", 5);
    text.append(400, 'z');
    std::vector<Bytef> packed(compressBound(text.size()));
    uLongf nPacked = packed.size();
    ASSERT_EQ(
        compress(packed.data(), &nPacked, reinterpret_cast<const Bytef*>(text.data()), text.size()),
        Z_OK);
    char sz[512];
    ASSERT_GT(clibBase64Encode(packed.data(), static_cast<int>(nPacked), sz, sizeof sz), 0);
    EXPECT_EQ(Str(ZipBase64Decode(sz)), text);

    // More than 30 inflated bytes per Base64 character are refused.
    const std::string huge(100000, 'q');
    const TClibStr packedHuge = ZipBase64Encode(huge.c_str());
    ASSERT_GT(packedHuge.GetLength(), 0);
    EXPECT_LT(30 * packedHuge.GetLength(), 100000);
    EXPECT_EQ(ZipBase64Decode(packedHuge.Str()).GetLength(), 0);
}

std::vector<BYTE> HeadA(uint16_t nFunc, int16_t nMarket, const char* pszCode, int nLength) {
    std::vector<BYTE> v(static_cast<size_t>(nLength));
    std::memcpy(v.data(), &nFunc, 2);
    std::memcpy(v.data() + 2, &nMarket, 2);
    std::memcpy(v.data() + 4, pszCode, std::min<size_t>(std::strlen(pszCode), 22));
    return v;
}

std::vector<BYTE> MaskReq(int16_t nCount, int16_t nMarket, const char* pszCode) {
    std::vector<BYTE> v(48);
    const uint16_t nFunc = 4651;
    std::memcpy(v.data(), &nFunc, 2);
    std::memcpy(v.data() + 22, &nCount, 2);
    std::memcpy(v.data() + 24, &nMarket, 2);
    std::memcpy(v.data() + 26, pszCode, std::strlen(pszCode));
    return v;
}

TEST(GetHQReqStockCode, SecurityByFunctionHead) {
    const std::string code22(22, '7');  // a code without its terminator
    struct Case {
        const char* pszName;
        int nFuncID;
        std::vector<BYTE> req;
        int nSize;
        int nResult;
        const char* pszCode;
        int nSetcode;
    } cases[] = {
        {"4650", 4650, HeadA(4650, 1, "600000", 42), 32, 1, "600000", 1},
        {"4653", 4653, HeadA(4653, 0, "000001", 40), 32, 1, "000001", 0},
        {"4679", 4679, HeadA(4679, 47, "IF2412", 26), 32, 1, "IF2412", 47},
        {"negative market", 4655, HeadA(4655, -2, "X", 46), 32, 1, "X", -2},
        {"cut to the buffer", 4650, HeadA(4650, 1, "600000", 42), 4, 1, "600", 1},
        {"full code field", 4654, HeadA(4654, 1, code22.c_str(), 48), 32, 1, code22.c_str(), 1},
        {"head too short", 4650, HeadA(4650, 1, "600000", 25), 32, 0, "", -9},
        {"4651 count 1", 4651, MaskReq(1, 1, "600036"), 32, 1, "600036", 1},
        {"4651 count 2", 4651, MaskReq(2, 1, "600036"), 32, 0, "", -9},
        {"4651 small buffer", 4651, MaskReq(1, 1, "600036"), 8, 0, "", -9},
        {"4680", 4680, HeadA(4680, 1, "600000", 37), 32, 0, "", -9},
        {"4652", 4652, HeadA(4652, 1, "600000", 42), 32, 0, "", -9},
    };
    for (auto& c : cases) {
        char sz[32] = "";
        int nSetcode = -9;
        EXPECT_EQ(GetHQReqStockCode(c.nFuncID, c.req.data(), static_cast<int>(c.req.size()), sz,
                                    c.nSize, &nSetcode),
                  c.nResult)
            << c.pszName;
        EXPECT_STREQ(sz, c.pszCode) << c.pszName;
        EXPECT_EQ(nSetcode, c.nSetcode) << c.pszName;
    }
}

TEST(CountMaskFieldBytes, FourBytesPerSetBit) {
    struct Case {
        uint32_t nLow, nHigh;
        int nBytes;
    } cases[] = {{0x80000000u, (1u << 2) | (1u << 26), 12},
                 {0, 0, 0},
                 {0xffffffffu, 0xffffffffu, 256},
                 {0x31, 0, 12}};
    for (const auto& c : cases)
        EXPECT_EQ(CountMaskFieldBytes(c.nLow, c.nHigh), c.nBytes);
}

TEST(SplitString, PiecesKeepEmptiesAndLoseLeadingBlanks) {
    const std::string longPiece(5000, 'p');
    struct Case {
        const char* pszText;
        const char* pszSep;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a,b,", ",", {"a", "b", ""}},
        {"a,,b", ",", {"a", "", "b"}},
        {"  \ta , b", ",", {"a ", "b"}},
        {"one", ",", {"one"}},
        {"x||y||", "||", {"x", "y", ""}},
        {"", ",", {}},
        {nullptr, ",", {}},
        {longPiece.c_str(), ",", {std::string(4095, 'p')}},
        {"a,b", "", {"a,b"}},
    };
    for (const auto& c : cases) {
        TClibArray<TClibStr> array;
        array.Add("stale");
        SplitString(c.pszText, c.pszSep, array);
        std::vector<std::string> got;
        for (int i = 0; i < array.GetSize(); ++i)
            got.push_back(Str(array[i]));
        EXPECT_EQ(got, c.pieces) << (c.pszText ? c.pszText : "(null)");
    }
}

TEST(TextTests, PrintableUpperCaseAndFiles) {
    EXPECT_EQ(IsPrintableAscii(""), 1);
    EXPECT_EQ(IsPrintableAscii(" ~azAZ09"), 1);
    EXPECT_EQ(IsPrintableAscii("a\tb"), 0);
    EXPECT_EQ(IsPrintableAscii("\x7f"), 0);
    EXPECT_EQ(IsPrintableAscii("\xc4\xe3"), 0);
    EXPECT_EQ(HasNoUpperCase("abc123"), 1);
    EXPECT_EQ(HasNoUpperCase(""), 1);
    EXPECT_EQ(HasNoUpperCase("abZ"), 0);
    EXPECT_EQ(HasNoUpperCase("\xc4\xe3"), 1);

    ScratchDir dir;
    const std::string path = dir.Path() + "/f.txt";
    EXPECT_EQ(FileExists(path.c_str()), 0);
    FILE* pFile = std::fopen(path.c_str(), "w");
    ASSERT_NE(pFile, nullptr);
    std::fclose(pFile);
    EXPECT_EQ(FileExists(path.c_str()), 1);
    EXPECT_EQ(FileExists(nullptr), 0);
}

}  // namespace

namespace {

TEST(GBKToPinyinInitials, InitialsByLevelAndTheLimits) {
    struct Case {
        const char* pszName;
        const char* pszText;
        int nSize;
        bool bStrict;
        const char* pszResult;
    } cases[] = {
        {"level 1 and ascii",
         "\xd6\xd0\xb9\xfa"
         "ab",
         16, false, "ZGAB"},                                              // 中国ab
        {"level 1 edges", "\xb0\xa1\xb0\xaa\xd7\xf9", 16, false, "AAZ"},  // 啊蔼座
        {"level 2 edges", "\xd8\xa1\xf7\xfe", 16, true, "CZ"},            // 亍齄
        {"full-width symbol", "a\xa3\xa1", 16, false, "A#"},              // a！
        {"full-width symbol strict", "a\xa3\xa1", 16, true, ""},
        {"lone lead byte", "ab\xd6", 16, false, "AB#"},
        {"lone lead byte strict", "ab\xd6", 16, true, ""},
        {"buffer longer than the text", "abc", 4, false, "ABC"},
        {"buffer as long as the text", "abc", 3, false, ""},
        {"buffer one byte short", "abcd", 3, false, ""},
        {"empty text", "", 1, false, ""},
        {"null text", nullptr, 8, false, ""},
    };
    for (const auto& c : cases) {
        std::vector<char> buffer(static_cast<size_t>(c.nSize), 'x');
        const char* psz = GBKToPinyinInitials(c.pszText, buffer.data(), c.nSize, c.bStrict);
        EXPECT_STREQ(psz, c.pszResult) << c.pszName;
        // Whatever the result, the buffer is terminated within its size.
        EXPECT_NE(std::memchr(buffer.data(), 0, buffer.size()), nullptr) << c.pszName;
    }
    EXPECT_STREQ(GBKToPinyinInitials("a", nullptr, 4, false), "");
}

TEST(GBKToPinyinInitials, EveryLevel2CharacterHasALetter) {
    char sz[4];
    for (int lead = 0xD8; lead <= 0xF7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            const char text[] = {static_cast<char>(lead), static_cast<char>(trail), 0};
            const char* psz = GBKToPinyinInitials(text, sz, sizeof sz, true);
            ASSERT_EQ(std::strlen(psz), 1u) << lead << "," << trail;
            EXPECT_TRUE((psz[0] >= 'A' && psz[0] <= 'Z' && psz[0] != 'I' && psz[0] != 'U' &&
                         psz[0] != 'V') ||
                        psz[0] == '[')
                << lead << "," << trail;
        }
    }
}

}  // namespace
