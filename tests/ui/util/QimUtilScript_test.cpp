#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "tests/support/ScratchHome.h"
#include "ui/util/QimUtil.h"

namespace {

using Text = std::optional<std::string>;

// The dictionary is loaded once per process: this is the one test that
// loads it, from a home folder of its own.
TEST(QimUtilScript, TraditionalConversionFromTheDictionaryFile) {
    ScratchHome home;
    std::string misc = QimUtil::GetHomePath() + "misc";
    ASSERT_EQ(QimUtil::CreatePath(misc), 1);
    // Traditional character, then simplified (GBK).
    std::string dict =
        "\x87\xF8\xB9\xFA\r\n"        // 國 for 国
        "\x8C\x57\xD1\xA7\r\n"        // 學 for 学
        "\xE9\x54\xD1\xA7\r\n"        // 門 for 学 again: the first stays
        "\xDC\x87\xB3\xB5\n"          // 車 for 车, four bytes: too short
        "\xF1\x52\xC2\xED extra\r\n"  // 馬 for 马, longer than seven bytes
        "\xE9\x54\xC3\xC5\r\n"        // 門 for 门
        "\r\n";
    ASSERT_TRUE(ScratchDir::Write(misc + "/FT2JT.dat", dict));

    // Before loading, texts only pass through GBK.
    EXPECT_EQ(QimUtil::JT2FT("\xE5\x9B\xBD"), "\xE5\x9B\xBD");
    testing::internal::CaptureStdout();
    QimUtil::InitJTFTDict();
    QimUtil::InitJTFTDict();  // read once
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "\xE6\x9C\x89\xE5\x86\xB2\xE7\xAA\x81:\xE9\x54\xD1\xA7\n");  // 有冲突:

    struct Case {
        std::string in;
        Text expected;
    } cases[] = {
        // 国学门车马 -> 國學門车马
        {"\xE5\x9B\xBD\xE5\xAD\xA6\xE9\x97\xA8\xE8\xBD\xA6\xE9\xA9\xAC",
         "\xE5\x9C\x8B\xE5\xAD\xB8\xE9\x96\x80\xE8\xBD\xA6\xE9\xA9\xAC"},
        {"ab \xE5\x9B\xBD!", "ab \xE5\x9C\x8B!"},
        // "€" is GBK's one-byte 0x80: a lead byte at the end ends the text.
        {"\xE5\x9B\xBD\xE2\x82\xAC", "\xE5\x9C\x8B"},
        {"", std::nullopt},
        {"\xF0\x9F\x98\x80", std::nullopt},  // GBK cannot hold it
    };
    for (const Case& c : cases)
        EXPECT_EQ(QimUtil::JT2FT(c.in), c.expected) << c.in;

    std::string text = "\xE5\x9B\xBD";
    QimUtil::SetFTFlag(0);
    EXPECT_EQ(QimUtil::F(text), text);
    EXPECT_FALSE(QimUtil::F(std::nullopt));
    QimUtil::SetFTFlag(1);
    EXPECT_EQ(QimUtil::GetFTFlag(), 1);
    EXPECT_EQ(QimUtil::F(text), "\xE5\x9C\x8B");
    QimUtil::SetFTFlag(0);
}

TEST(QimUtilScript, MarketDescriptionsAndCodeTests) {
    struct Case {
        const char* pszCode;
        int64_t nMarket;
        Text description;
        uint8_t bABzs, bZs, bAg, bBg, bABGG;
    } cases[] = {
        {"000001", 1, "上海指数", 1, 1, 0, 0, 0},
        {"880301", 1, "板块指数", 1, 1, 0, 0, 0},
        {"990000", 1, "上海指数", 1, 1, 0, 0, 0},
        {"600000", 1, "上海A股", 0, 0, 1, 0, 1},
        {"900901", 1, "上海B股", 0, 0, 0, 1, 1},
        {"580001", 1, "上海权证", 0, 0, 0, 0, 1},
        {"510050", 1, "上海基金", 0, 0, 0, 0, 0},
        {"010107", 1, "上海债券", 0, 0, 0, 0, 1},
        {"204001", 1, "上海债券", 0, 0, 0, 0, 0},
        {"700001", 1, "上海其它", 0, 0, 0, 0, 1},
        {"4294968296", 1, "上海其它", 0, 0, 0, 0, 0},  // 2^32 + 1000: low 32 bits 1000
        {"399001", 0, "深圳指数", 1, 1, 0, 0, 0},
        {"430001", 0, "股转系统", 0, 0, 0, 0, 1},
        {"300750", 0, "创业板", 0, 0, 1, 0, 1},
        {"002001", 0, "中小板", 0, 0, 1, 0, 1},
        {"000001", 0, "深圳A股", 0, 0, 1, 0, 1},
        {"200011", 0, "深圳B股", 0, 0, 0, 1, 1},
        {"031001", 0, "深圳权证", 0, 0, 0, 0, 1},
        {"159919", 0, "深圳基金", 0, 0, 0, 0, 0},
        {"131810", 0, "深圳债券", 0, 0, 0, 0, 0},
        {"123001", 0, "深圳债券", 0, 0, 0, 0, 1},
        {"990001", 0, "深圳其它", 0, 0, 0, 0, 1},
        {"00001", 0, "深圳A股", 0, 0, 1, 0, 0},  // five characters: no share
        {"00700", 31, "香港主板", 0, 0, 0, 0, 0},
        {"HSI", 27, "香港指数", 0, 1, 0, 0, 0},
        {"899050", 44, "股转系统", 0, 1, 0, 0, 0},
        {"CL", 21, std::nullopt, 0, 0, 0, 0, 0},
        {"X", 70, "扩展板块指数", 0, 1, 0, 0, 0},
        {"X", 12, "全球指数", 0, 1, 0, 0, 0},
        {"X", -1, std::nullopt, 0, 0, 0, 0, 0},
        {"X", 256, std::nullopt, 0, 0, 0, 0, 0},
        {"", 1, std::nullopt, 1, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::string code = c.pszCode;
        SCOPED_TRACE(code + " / " + std::to_string(c.nMarket));
        EXPECT_EQ(QimUtil::GetMarketDes(code, c.nMarket), c.description);
        EXPECT_EQ(QimUtil::IsABzs(code, c.nMarket), c.bABzs);
        EXPECT_EQ(QimUtil::IsZs(code, c.nMarket), c.bZs);
        EXPECT_EQ(QimUtil::IsSHZSAg(code, c.nMarket), c.bAg);
        EXPECT_EQ(QimUtil::IsSHZSBg(code, c.nMarket), c.bBg);
        EXPECT_EQ(QimUtil::IsABGG(code, c.nMarket), c.bABGG);
    }
    EXPECT_EQ(QimUtil::IsGzZs(std::string("899001"), 44), 1);
    EXPECT_EQ(QimUtil::IsGzZs(std::string("899001"), 0), 0);
    EXPECT_EQ(QimUtil::IsZs(std::nullopt, 27), 0);  // a missing code
    EXPECT_EQ(QimUtil::IsABzs(std::nullopt, 1), 0);
}

TEST(QimUtilScript, MarketCodesAndTypeNames) {
    for (int nMarket = -3; nMarket <= 300; ++nMarket) {
        bool bHongKong = nMarket == 26 || nMarket == 27 || nMarket == 31 || nMarket == 32 ||
                         nMarket == 48 || nMarket == 49 || nMarket == 71;
        EXPECT_EQ(QimUtil::IsGgSetCode(nMarket), bHongKong ? 1 : 0) << nMarket;
    }
    struct Case {
        const char* pszCode;
        int64_t nMarket;
        int64_t nExpected;
    } cases[] = {
        {"430001", 0, 44}, {"430001", 1, 44}, {"830001", 7, 44}, {"900901", 0, 1}, {"200011", 1, 0},
        {"299001", 0, 43}, {"12345", 1, 71},  {"600000", 1, 1},  {"600000", 9, 9}, {"", 5, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QimUtil::GetSetcode(c.pszCode, c.nMarket), c.nExpected) << c.pszCode;
    for (const char* psz : {"ABGG", "KCB", "AGG", "BGG", "CYB", "BZAG"})
        EXPECT_EQ(QimUtil::IsABGG2(std::string(psz)), 1) << psz;
    for (const char* psz : {"abgg", "KZZ", ""})
        EXPECT_EQ(QimUtil::IsABGG2(std::string(psz)), 0) << psz;
    EXPECT_EQ(QimUtil::IsABGG2(std::nullopt), 0);
}

}  // namespace
