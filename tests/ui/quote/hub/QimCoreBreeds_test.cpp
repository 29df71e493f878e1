// Breeds and bond kinds of the quote hub: one sweep over markets -3 to 105
// and the prefixes of every rule, with the broker's index-breed switch
// absent, off and on.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/sys/Profile.h"
#include "tests/ui/quote/hub/HubDictFixture.h"
#include "ui/util/QimQsCfg.h"

namespace {

struct CodeRow {
    int nMarket;
    const char* pszCode;
    const char* pszBreed3;
    const char* pszBreed2;
    const char* pszKind;
};

// Markets 0, 1 and 2, by the prefixes of their rules.
const CodeRow kCodeRows[] = {
    {0, "150001", "JYSJJ", "JYSJJ", "NONE"},
    {0, "160001", "JYSJJ", "JYSJJ", "NONE"},
    {0, "170001", "JYSJJ", "JYSJJ", "NONE"},
    {0, "184801", "JYSJJ", "JYSJJ", "NONE"},
    {0, "399001", "JYSZS", "JYSZS", "NONE"},
    {0, "131810", "ZQHG", "ZQHG", "ZQHG"},
    {0, "123001", "ABOTHER", "ABOTHER", "KZZ"},
    {0, "300750", "CYB", "AGG", "NONE"},
    {0, "301001", "CYB", "AGG", "NONE"},
    {0, "000001", "AGG", "AGG", "NONE"},
    {0, "200011", "BGG", "BGG", "NONE"},
    {0, "101001", "ABOTHER", "ABOTHER", "ZQOTHER"},
    {0, "111001", "ABOTHER", "ABOTHER", "ZQOTHER"},
    {0, "132001", "ABOTHER", "ABOTHER", "ZQOTHER"},
    {0, "149001", "ABOTHER", "ABOTHER", "ZQOTHER"},
    {0, "190001", "ABOTHER", "ABOTHER", "ZQOTHER"},
    {0, "140001", "ABOTHER", "ABOTHER", "ZQOTHER"},
    {0, "1", "ABOTHER", "ABOTHER", "NONE"},
    {0, "080001", "ABOTHER", "ABOTHER", "NONE"},
    {0, "3", "ABOTHER", "ABOTHER", "NONE"},
    {1, "510050", "JYSJJ", "JYSJJ", "NONE"},
    {1, "588000", "JYSJJ", "ABOTHER", "NONE"},
    {1, "5", "JYSJJ", "JYSJJ", "NONE"},
    {1, "880301", "HYBKZS", "HYBKZS", "NONE"},
    {1, "880401", "HYBKZS", "HYBKZS", "NONE"},
    {1, "880501", "BKZS", "BKZS", "NONE"},
    {1, "880", "BKZS", "BKZS", "NONE"},
    {1, "881001", "HYBKZS", "ABOTHER", "NONE"},
    {1, "882001", "ABOTHER", "ABOTHER", "NONE"},
    {1, "204001", "ZQHG", "ZQHG", "ZQHG"},
    {1, "110001", "ABOTHER", "ABOTHER", "KZZ"},
    {1, "132001", "ABOTHER", "ABOTHER", "KZZ"},
    {1, "000300", "JYSZS", "JYSZS", "NONE"},
    {1, "000999", "JYSZS", "JYSZS", "NONE"},
    {1, "001000", "ABOTHER", "ABOTHER", "ZQOTHER"},
    {1, "990000", "JYSZS", "JYSZS", "NONE"},
    {1, "989999", "ABOTHER", "ABOTHER", "NONE"},
    {1, "ABC", "JYSZS", "JYSZS", "NONE"},
    {1, "688981", "KCB", "KCB", "NONE"},
    {1, "689009", "KCB", "KCB", "NONE"},
    {1, "787001", "KCB", "KCB", "NONE"},
    {1, "789001", "KCB", "KCB", "NONE"},
    {1, "795001", "KCB", "ABOTHER", "NONE"},
    {1, "796001", "KCB", "ABOTHER", "NONE"},
    {1, "785001", "KCB", "ABOTHER", "NONE"},
    {1, "706001", "KCB", "ABOTHER", "NONE"},
    {1, "600000", "AGG", "AGG", "NONE"},
    {1, "900901", "BGG", "BGG", "NONE"},
    {1, "100001", "ABOTHER", "ABOTHER", "ZQOTHER"},
    {1, "010107", "ABOTHER", "ABOTHER", "ZQOTHER"},
    {1, "700001", "ABOTHER", "ABOTHER", "NONE"},
    {2, "810001", "ABOTHER", "NONE", "NONE"},
    {2, "430001", "BZAG", "NONE", "NONE"},
    {2, "830001", "BZAG", "NONE", "NONE"},
    {2, "870001", "BZAG", "NONE", "NONE"},
    {2, "920001", "ABOTHER", "NONE", "NONE"},
};

// Both rule sets for every market but 0, 1 and 2: breed -> markets.
std::map<int, std::string> OtherMarketBreeds() {
    const std::vector<std::pair<std::string, std::vector<int>>> kRules = {
        {"ABOTHER", {-1}},
        {"HKGG", {-2, 22, 31, 43, 48, 49, 71}},
        {"QQGG", {4, 5, 6, 7, 8, 9}},
        {"FEGG", {10, 11, 101}},
        {"FOREZS", {12}},
        {"OTHERQH", {13, 14, 15, 16, 17, 18, 19, 20, 39, 50, 76}},
        {"HKZS", {27}},
        {"HKQZ", {32}},
        {"FUND", {33}},
        {"BFUND", {34}},
        {"HGZB", {38}},
        {"SIMPLEMG", {40, 41}},
        {"QHZS", {42}},
        {"SIMPLEQH", {46}},
        {"SMFUND", {56}},
        {"QSFUND", {57}},
        {"QSBFUND", {58}},
        {"SIMPLE", {62, 102}},
        {"BKZS", {70}},
        {"DEGG", {73}},
        {"MGGG", {74}},
    };
    std::map<int, std::string> breeds;
    for (const auto& [breed, markets] : kRules) {
        for (int nMarket : markets)
            breeds[nMarket] = breed;
    }
    return breeds;
}

std::string OtherMarketBreed(int nMarket, const std::string& code, bool bSwitchOn) {
    static const std::map<int, std::string> kBreeds = OtherMarketBreeds();
    const bool bIndexCode = code.rfind("899", 0) == 0 || code.rfind("NQ", 0) == 0;
    switch (nMarket) {
        case 28:
        case 29:
        case 30:
        case 47:
        case 60:
            return code.find("L9") != std::string::npos ? "QHZS" : "MAINQH";
        case 37:
            return bSwitchOn && bIndexCode ? "SBZS" : "SIMPLE";
        case 44:
            return bSwitchOn && bIndexCode ? "SBZS" : "SBGG";
        default: {
            auto it = kBreeds.find(nMarket);
            return it != kBreeds.end() ? it->second : "NONE";
        }
    }
}

class QimCoreBreedsTest : public HubDictTest {};

TEST_F(QimCoreBreedsTest, SweepOfMarketsAndPrefixesUnderTheIndexSwitch) {
    const std::vector<std::string> kOtherCodes = {"600000", "899050", "NQ100",
                                                  "IFL9",   "IF2406", "00700"};
    struct Switch {
        const char* pszName;
        const char* pszValue;  // null: no key
        bool bOn;
    } switches[] = {
        {"absent", nullptr, false}, {"0", "0", false}, {"1", "1", true}, {"-1", "-1", false}};
    const std::string ini = QimQsCfg::DefaultPath();
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.pszName);
        // Writing the key (or deleting it) through the profile functions also
        // brings their cache up to date.
        const bool bWritten =
            WritePrivateProfileString("HQ", "HQGGSUPGZZS", s.pszValue, ini.c_str()) != 0;
        if (s.pszValue != nullptr) {
            ASSERT_TRUE(bWritten);
        }
        for (int nMarket = -3; nMarket <= 105; ++nMarket) {
            SCOPED_TRACE(nMarket);
            const auto m = static_cast<int16_t>(nMarket);
            if (nMarket >= 0 && nMarket <= 2) {
                for (const CodeRow& r : kCodeRows) {
                    if (r.nMarket != nMarket) continue;
                    SCOPED_TRACE(r.pszCode);
                    EXPECT_EQ(Core().GetBreedTypeStr3(m, r.pszCode), std::string(r.pszBreed3));
                    EXPECT_EQ(Core().GetBreedTypeStr2(m, r.pszCode), std::string(r.pszBreed2));
                    EXPECT_EQ(Core().GetBreedTypeStr(m, r.pszCode), std::string(r.pszBreed2));
                    EXPECT_EQ(Core().GetZqTypeStr4(m, r.pszCode), std::string(r.pszKind));
                }
            } else {
                for (const std::string& code : kOtherCodes) {
                    SCOPED_TRACE(code);
                    const std::string expected = OtherMarketBreed(nMarket, code, s.bOn);
                    EXPECT_EQ(Core().GetBreedTypeStr3(m, code), expected);
                    EXPECT_EQ(Core().GetBreedTypeStr2(m, code), expected);
                    EXPECT_EQ(Core().GetBreedTypeStr(m, code), expected);
                    EXPECT_EQ(Core().GetZqTypeStr4(m, code), "NONE");
                }
            }
            // An empty or missing code has no breed on any market.
            for (const std::optional<std::string>& code :
                 {std::optional<std::string>(""), std::optional<std::string>()}) {
                EXPECT_EQ(Core().GetBreedTypeStr3(m, code), "NONE");
                EXPECT_EQ(Core().GetBreedTypeStr2(m, code), "NONE");
                EXPECT_EQ(Core().GetBreedTypeStr(m, code), "NONE");
                EXPECT_EQ(Core().GetZqTypeStr4(m, code), "NONE");
            }
        }
    }
}

}  // namespace
