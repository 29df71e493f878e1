#include "ui/util/BreedType.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/sys/Profile.h"
#include "tests/support/ScratchHome.h"
#include "ui/util/QimUtil.h"

namespace {

// The other markets' breeds, as the rules list them: breed -> markets.
std::map<int, std::string> OtherMarketBreeds() {
    const std::vector<std::pair<std::string, std::vector<int>>> kRules = {
        {"HKGG", {-2, 22, 31, 43, 48, 49}},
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
        {"SIMPLE", {62, 69, 102}},
        {"BKZS", {70}},
        {"GGT", {71}},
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

std::string Breed(int nMarket, const char* pszCode) {
    const char* psz = GetSecurityBreedType(static_cast<int16_t>(nMarket), pszCode);
    return psz != nullptr ? psz : "<null>";
}

TEST(BreedType, MarketsZeroOneAndUnknownByPrefix) {
    struct Case {
        int nMarket;
        const char* pszCode;
        const char* pszBreed;
    } cases[] = {
        {0, "150001", "JYSJJ"},       {0, "160001", "JYSJJ"},   {0, "180001", "JYSJJ"},
        {0, "190001", "ZQOTHER"},     {0, "399001", "JYSZS"},   {0, "131810", "ZQHG"},
        {0, "123001", "KZZ"},         {0, "300750", "CYB"},     {0, "000001", "AGG"},
        {0, "200011", "BGG"},         {0, "100001", "ZQOTHER"}, {0, "110001", "ZQOTHER"},
        {0, "130001", "ZQOTHER"},     {0, "140001", "ZQOTHER"}, {0, "080001", "ABOTHER"},
        {0, "", "ABOTHER"},           {0, "1", "ABOTHER"},      {1, "000005", "JYSZS"},
        {1, "990000", "JYSZS"},       {1, "600000", "AGG"},     {1, "688001", "KCB"},
        {1, "689009", "KCB"},         {1, "580001", "ABOTHER"}, {1, "510050", "JYSJJ"},
        {1, "880301", "HYBKZS"},      {1, "880401", "HYBKZS"},  {1, "880501", "BKZS"},
        {1, "881001", "ABOTHER"},     {1, "204001", "ZQHG"},    {1, "110001", "KZZ"},
        {1, "132001", "KZZ"},         {1, "900901", "BGG"},     {1, "010107", "ZQOTHER"},
        {1, "100001", "ZQOTHER"},     {1, "700001", "ABOTHER"}, {1, "", "JYSZS"},
        {1, "4294968296", "ABOTHER"},  // low 32 bits: 1000
        {-1, "300750", "AGG"},        {-1, "000001", "AGG"},    {-1, "200011", "BGG"},
        {-1, "600000", "AGG"},        {-1, "900901", "BGG"},    {-1, "123456", "ABOTHER"},
        {-1, "00700", "HKGG"},        {-1, "ABCDE", "HKGG"},    {-1, "1234567", "ABOTHER"},
        {-1, "", "ABOTHER"},          {37, "NQ0001", "SBZS"},   {37, "899001", "SBZS"},
        {37, "X", "SIMPLE"},          {44, "899001", "SBZS"},   {44, "430001", "SBGG"},
        {28, "CU2401", "MAINQH"},     {28, "AL9", "QHZS"},      {60, "xL9y", "QHZS"},
        {47, "IF", "MAINQH"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Breed(c.nMarket, c.pszCode), c.pszBreed) << c.nMarket << " " << c.pszCode;
    EXPECT_EQ(GetSecurityBreedType(0, nullptr), nullptr);
    EXPECT_EQ(GetBreedGroupStr(0, nullptr), nullptr);
}

TEST(BreedType, SweepOverEveryMarket) {
    std::map<int, std::string> breeds = OtherMarketBreeds();
    // Big-market types as the table lists them: type -> markets.
    std::map<int, uint32_t> types;
    const std::vector<std::pair<uint32_t, std::vector<int>>> kTypes = {
        {1, {0, 1, 44}},
        {2, {22, 31, 32, 43, 48, 49, 71}},
        {3, {13, 14, 15, 16, 17, 18, 19, 20, 28, 29, 30, 39, 42, 47, 50, 60, 76}},
        {4, {10, 11, 101}},
        {5, {12, 27, 62, 70, 102}},
        {8, {33, 56, 57}},
        {9, {34, 58}},
        {10, {38}},
        {11, {37, 40, 41, 46}},
        {12, {4, 5, 6, 7, 8, 9}},
        {13, {74}},
        {14, {73, 75}},
    };
    for (const auto& [nType, markets] : kTypes) {
        for (int nMarket : markets)
            types[nMarket] = nType;
    }
    const std::map<int, std::string> kShort = {
        {4, "OZ"},  {5, "OD"},  {6, "OS"},   {7, "OJ"},  {8, "QQ"},  {9, "SQ"},  {10, "FE"},
        {11, "FX"}, {12, "WI"}, {13, "GO"},  {14, "LM"}, {15, "IP"}, {16, "CO"}, {17, "NY"},
        {18, "CB"}, {19, "TO"}, {20, "NB"},  {22, "KB"}, {27, "FH"}, {28, "QZ"}, {29, "QD"},
        {30, "QS"}, {31, "KH"}, {32, "KR"},  {33, "FU"}, {34, "FB"}, {37, "FW"}, {38, "HG"},
        {39, "ML"}, {40, "CH"}, {41, "MG"},  {42, "TI"}, {43, "HB"}, {44, "SB"}, {46, "SG"},
        {47, "CZ"}, {48, "KG"}, {49, "KT"},  {50, "BH"}, {55, "HJ"}, {56, "TA"}, {57, "TB"},
        {58, "TC"}, {60, "MA"}, {62, "ZZ"},  {70, "UZ"}, {71, "GH"}, {73, "DE"}, {74, "US"},
        {75, "UK"}, {76, "QL"}, {101, "FR"}, {102, "GZ"}};
    for (int nMarket = -3; nMarket <= 105; ++nMarket) {
        SCOPED_TRACE(nMarket);
        if (nMarket < -1 || nMarket > 1) {
            std::string expected = breeds.count(nMarket) ? breeds[nMarket] : "NONE";
            if (nMarket == 28 || nMarket == 29 || nMarket == 30 || nMarket == 47 || nMarket == 60) {
                expected = "MAINQH";
            } else if (nMarket == 37) {
                expected = "SIMPLE";
            } else if (nMarket == 44) {
                expected = "SBGG";
            }
            EXPECT_EQ(Breed(nMarket, "123456"), expected);
        }
        uint32_t nType = types.count(nMarket) ? types[nMarket] : 0;
        EXPECT_EQ(GetBigMarketType(static_cast<int16_t>(nMarket)), nType);
        std::string shortCode = kShort.count(nMarket) ? kShort.at(nMarket) : "NONE";
        EXPECT_STREQ(GetMarketShortCode(static_cast<int16_t>(nMarket)), shortCode.c_str());
    }
    EXPECT_EQ(GetBigMarketType(-32768), 0u);
    EXPECT_EQ(GetBigMarketType(32767), 0u);
    EXPECT_STREQ(GetMarketShortCode(-32768), "NONE");
    EXPECT_EQ(Breed(32767, "1"), "NONE");
}

TEST(BreedType, GroupTableWithAndWithoutTheMapFile) {
    ScratchHome home;
    BreedGroupTable* pTable = GetBreedGroupTable();
    EXPECT_EQ(pTable, GetBreedGroupTable());
    LoadBreedGroupTable(pTable);  // no file: the defaults stay whole
    EXPECT_STREQ(GetBreedGroupStr(0, "300750"), "ABGG");
    EXPECT_STREQ(GetBreedGroupStr(0, "123001"), "ABOTHER");
    EXPECT_STREQ(GetBreedGroupStr(71, "00700"), "HKGG");
    EXPECT_STREQ(GetBreedGroupStr(1, "600000"), "ABGG");
    EXPECT_STREQ(GetBreedGroupStr(1, "880301"), "HYBKZS");  // no group: the breed

    std::string config = QimUtil::GetHomePath() + "config";
    ASSERT_EQ(QimUtil::CreatePath(config), 1);
    std::string ini = config + "/breedtypemap.ini";
    ASSERT_TRUE(WritePrivateProfileString("TYPE", "AGG", "1", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("TYPE", "KZZ", "2", ini.c_str()));
    EXPECT_EQ(ReadBreedTypeMapFlag("AGG"), 1);
    EXPECT_EQ(ReadBreedTypeMapFlag("agg"), 1);  // keys compare without case
    EXPECT_EQ(ReadBreedTypeMapFlag("BGG"), 0);
    EXPECT_EQ(ReadBreedTypeMapFlag(""), 0);
    EXPECT_EQ(ReadBreedTypeMapFlag(nullptr), 0);
    LoadBreedGroupTable(pTable);
    EXPECT_STREQ(GetBreedGroupStr(1, "600000"), "AGG");
    EXPECT_STREQ(GetBreedGroupStr(0, "123001"), "ABOTHER");  // 2 is no 1
    EXPECT_STREQ(pTable->entries[3].type, "");
    EXPECT_STREQ(pTable->entries[3].group, "");

    WritePrivateProfileString(nullptr, nullptr, nullptr, ini.c_str());
    std::remove(ini.c_str());
    LoadBreedGroupTable(pTable);
    EXPECT_STREQ(GetBreedGroupStr(1, "600000"), "ABGG");
}

TEST(BreedType, EntriesAreBoundedAndCut) {
    BreedGroupTable table;
    std::memset(&table, 0x55, sizeof(table));
    ResetBreedGroupTable(&table);
    EXPECT_STREQ(table.entries[0].type, "GGT");
    EXPECT_STREQ(table.entries[5].group, "ABGG");
    EXPECT_EQ(table.entries[6].type[0], '\0');
    EXPECT_EQ(table.entries[7].group[31], '\0');

    BreedGroupTable before = table;
    SetBreedGroupEntry(&table, 8, "X", "Y");
    SetBreedGroupEntry(&table, -1, "X", "Y");
    SetBreedGroupEntry(&table, 6, nullptr, "Y");
    SetBreedGroupEntry(&table, 6, "X", nullptr);
    SetBreedGroupEntry(nullptr, 0, "X", "Y");
    EXPECT_EQ(std::memcmp(&before, &table, sizeof(table)), 0);

    std::string longText(40, 'L');
    SetBreedGroupEntry(&table, 7, longText.c_str(), "G");
    EXPECT_EQ(std::string(table.entries[7].type), std::string(31, 'L'));
    EXPECT_STREQ(FindBreedGroup(&table, std::string(31, 'L').c_str()), "G");
    EXPECT_STREQ(FindBreedGroup(&table, "ggt"), "");  // exact, with case
    EXPECT_STREQ(FindBreedGroup(&table, ""), "");
    EXPECT_STREQ(FindBreedGroup(nullptr, "GGT"), "");
    EXPECT_STREQ(FindBreedGroup(&table, "GGT"), "HKGG");
}

}  // namespace
