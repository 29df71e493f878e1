/*
 * Turns a market number and a security code into constant breed names through ordered prefix
 * tests, with separate rules for markets 0, 1 and -1 and one shared switch behind the rest.
 * GetBreedGroupStr then looks the breed up in one process-wide table and falls back to the breed
 * itself. The table starts from default rows, and LoadBreedGroupTable puts them back before it
 * drops those that the ini file flags with 1. Changes to the table take no lock, so loading has to
 * be over before other threads look groups up. The remaining lookups read constant data only.
 */
#include "ui/util/BreedType.h"

#include <cstring>
#include <string>

#include "ui/util/NumberText.h"
#include "ui/util/QimQsCfg.h"
#include "ui/util/QimUtil.h"

namespace {

// Appended to the home path with nothing in between, so the home path has to bring its own
// trailing separator.
constexpr char kTypeMapFile[] = "config/breedtypemap.ini";
constexpr char kTypeMapSection[] = "TYPE";
// Sizes kBigMarketTypes and bounds both per-market lookups. When it is raised without new table
// values, the added markets read as type 0.
constexpr int kLastMarket = 102;
constexpr int kFirstShortCodeMarket = 4;

struct DefaultRow {
    const char* pszType;
    const char* pszGroup;
};
// These six rows fill entries 0 to 5 of the eight; the other two stay free. SetBreedGroupEntry
// drops whatever goes past index 7 without a word.
constexpr DefaultRow kDefaultRows[] = {
    {"GGT", "HKGG"}, {"KZZ", "ABOTHER"}, {"ZQOTHER", "ABOTHER"},
    {"AGG", "ABGG"}, {"BGG", "ABGG"},    {"CYB", "ABGG"},
};

using breedcode::At;
using breedcode::Begins;
using breedcode::IsOneOf;

// The first matching test wins, so "131" has to stand before the "13" of the loop: "131810" gives
// "ZQHG" and "130001" gives "ZQOTHER". An empty code passes no test and ends as "ABOTHER".
const char* Market0(const char* c) {
    if (At(c, 0) == '1' && IsOneOf(At(c, 1), "5678")) return "JYSJJ";
    if (At(c, 0) == '3' && At(c, 1) == '9') return "JYSZS";
    if (Begins(c, "131")) return "ZQHG";
    if (Begins(c, "12")) return "KZZ";
    if (Begins(c, "30")) return "CYB";
    if (Begins(c, "00")) return "AGG";
    if (Begins(c, "20")) return "BGG";
    for (const char* pszPrefix : {"10", "11", "13", "14", "19"}) {
        if (Begins(c, pszPrefix)) return "ZQOTHER";
    }
    return "ABOTHER";
}

const char* Market1(const char* c) {
    if (At(c, 0) == '5' && At(c, 1) != '8') return "JYSJJ";
    if (At(c, 0) == '8' && At(c, 1) == '8' && At(c, 2) == '0') {
        // The fourth character splits the "880" codes: "880301" gives "HYBKZS", "880500" gives
        // "BKZS".
        return IsOneOf(At(c, 3), "34") ? "HYBKZS" : "BKZS";
    }
    if (Begins(c, "204")) return "ZQHG";
    if (Begins(c, "11") || Begins(c, "132")) return "KZZ";
    int32_t nValue = ReadLeadingDecimal32(c);
    // Has to come before the '0'/'1' test below: "000001" reads as 1 and is "JYSZS", while
    // "010107" reads as 10107 and goes on to "ZQOTHER". The upper bound takes codes such as
    // "999999".
    if (nValue < 1000 || nValue > 989999) return "JYSZS";
    // Tested before the plain '6', which would otherwise make "688981" an "AGG".
    if (Begins(c, "688") || Begins(c, "689")) return "KCB";
    if (At(c, 0) == '6') return "AGG";
    if (Begins(c, "900")) return "BGG";
    if (IsOneOf(At(c, 0), "01")) return "ZQOTHER";
    return "ABOTHER";
}

// Without a market the length decides first: "00700" has five characters and is "HKGG", "600000"
// has six and is "AGG". "000001" is "AGG" here, although Market1 calls it "JYSZS".
const char* MarketUnknown(const char* c) {
    size_t nLength = std::strlen(c);
    if (nLength == 6) {
        if (Begins(c, "00") || Begins(c, "30")) return "AGG";
        if (Begins(c, "20")) return "BGG";
        if (At(c, 0) == '6') return "AGG";
        if (Begins(c, "900")) return "BGG";
        return "ABOTHER";
    }
    return nLength == 5 ? "HKGG" : "ABOTHER";
}

// Markets 37 and 44 share the "SBZS" test and differ only in the fallback. The number came in as
// 16 bits, so casting it back loses nothing.
const char* OtherMarket(int nMarket, const char* c) {
    switch (nMarket) {
        case 37:
            return Begins(c, "899") || Begins(c, "NQ") ? "SBZS" : "SIMPLE";
        case 44:
            return Begins(c, "899") || Begins(c, "NQ") ? "SBZS" : "SBGG";
        case 69:
            return "SIMPLE";
        case 71:
            return "GGT";
        default:
            return CommonMarketBreed(static_cast<int16_t>(nMarket), c);
    }
}

// Type per market 0 to 102.
constexpr uint8_t kBigMarketTypes[kLastMarket + 1] = {
    1,  1,  0, 0,  12, 12, 12, 12, 12, 12,  // 0-9
    4,  4,  5, 3,  3,  3,  3,  3,  3,  3,   // 10-19
    3,  0,  2, 0,  0,  0,  0,  5,  3,  3,   // 20-29
    3,  2,  2, 8,  9,  0,  0,  11, 10, 3,   // 30-39
    11, 11, 3, 2,  1,  0,  11, 3,  2,  2,   // 40-49
    3,  0,  0, 0,  0,  0,  8,  8,  9,  0,   // 50-59
    3,  0,  5, 0,  0,  0,  0,  0,  0,  0,   // 60-69
    5,  2,  0, 14, 13, 14, 3,  0,  0,  0,   // 70-79
    0,  0,  0, 0,  0,  0,  0,  0,  0,  0,   // 80-89
    0,  0,  0, 0,  0,  0,  0,  0,  0,  0,   // 90-99
    0,  4,  5,                              // 100-102
};

// One row per market that has a code. Markets without a row, such as 21, make GetMarketShortCode
// answer "NONE".
struct ShortCode {
    int nMarket;
    const char* pszCode;
};
constexpr ShortCode kShortCodes[] = {
    {4, "OZ"},  {5, "OD"},  {6, "OS"},   {7, "OJ"},   {8, "QQ"},  {9, "SQ"},  {10, "FE"},
    {11, "FX"}, {12, "WI"}, {13, "GO"},  {14, "LM"},  {15, "IP"}, {16, "CO"}, {17, "NY"},
    {18, "CB"}, {19, "TO"}, {20, "NB"},  {22, "KB"},  {27, "FH"}, {28, "QZ"}, {29, "QD"},
    {30, "QS"}, {31, "KH"}, {32, "KR"},  {33, "FU"},  {34, "FB"}, {37, "FW"}, {38, "HG"},
    {39, "ML"}, {40, "CH"}, {41, "MG"},  {42, "TI"},  {43, "HB"}, {44, "SB"}, {46, "SG"},
    {47, "CZ"}, {48, "KG"}, {49, "KT"},  {50, "BH"},  {55, "HJ"}, {56, "TA"}, {57, "TB"},
    {58, "TC"}, {60, "MA"}, {62, "ZZ"},  {70, "UZ"},  {71, "GH"}, {73, "DE"}, {74, "US"},
    {75, "UK"}, {76, "QL"}, {101, "FR"}, {102, "GZ"},
};

void CopyText(char* pField, const char* pszText) {
    // strncpy adds no zero when the text has 31 characters or more, so the last byte is set by
    // hand. FindBreedGroup's strcmp depends on that zero.
    std::strncpy(pField, pszText, kBreedTextSize - 1);
    pField[kBreedTextSize - 1] = '\0';
}

}  // namespace

const char* CommonMarketBreed(int16_t nMarket, const char* c) {
    switch (nMarket) {
        case -2:
        case 22:
        case 31:
        case 43:
        case 48:
        case 49:
            return "HKGG";
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
            return "QQGG";
        case 10:
        case 11:
        case 101:
            return "FEGG";
        case 12:
            return "FOREZS";
        case 13:
        case 14:
        case 15:
        case 16:
        case 17:
        case 18:
        case 19:
        case 20:
        case 39:
        case 50:
        case 76:
            return "OTHERQH";
        case 27:
            return "HKZS";
        case 28:
        case 29:
        case 30:
        case 47:
        case 60:
            // Only these markets look at the code: "IFL9" gives "QHZS", "IF2406" gives "MAINQH".
            return std::strstr(c, "L9") != nullptr ? "QHZS" : "MAINQH";
        case 32:
            return "HKQZ";
        case 33:
            return "FUND";
        case 34:
            return "BFUND";
        case 38:
            return "HGZB";
        case 40:
        case 41:
            return "SIMPLEMG";
        case 42:
            return "QHZS";
        case 46:
            return "SIMPLEQH";
        case 56:
            return "SMFUND";
        case 57:
            return "QSFUND";
        case 58:
            return "QSBFUND";
        case 62:
        case 102:
            return "SIMPLE";
        case 70:
            return "BKZS";
        case 73:
            return "DEGG";
        case 74:
            return "MGGG";
        default:
            return "NONE";
    }
}

const char* GetSecurityBreedType(int16_t nMarket, const char* pszCode) {
    // The one null check for all the rule functions below, which read the code without testing it.
    if (pszCode == nullptr) return nullptr;
    switch (nMarket) {
        case 0:
            return Market0(pszCode);
        case 1:
            return Market1(pszCode);
        case -1:
            return MarketUnknown(pszCode);
        default:
            return OtherMarket(nMarket, pszCode);
    }
}

const char* GetBreedGroupStr(int16_t nMarket, const char* pszCode) {
    const char* pszBreed = GetSecurityBreedType(nMarket, pszCode);
    if (pszBreed == nullptr) return nullptr;
    const char* pszGroup = FindBreedGroup(GetBreedGroupTable(), pszBreed);
    // "AGG" becomes "ABGG", while "KCB" has no row and comes back as "KCB". An empty group text
    // means that there is no row.
    return pszGroup[0] != '\0' ? pszGroup : pszBreed;
}

uint32_t GetBigMarketType(int16_t nMarket) {
    // Keeps the negative markets, -1 and -2 among them, from indexing in front of the table.
    if (nMarket < 0 || nMarket > kLastMarket) return 0;
    return kBigMarketTypes[nMarket];
}

const char* GetMarketShortCode(int16_t nMarket) {
    if (nMarket >= kFirstShortCodeMarket && nMarket <= kLastMarket) {
        for (const ShortCode& entry : kShortCodes) {
            if (entry.nMarket == nMarket) return entry.pszCode;
        }
    }
    return "NONE";
}

// Takes 64 bits so that a wide number is compared whole: 65558 is not mistaken for 22, as it would
// be after a cut to 16 bits.
bool IsHongKongQuoteMarket(int64_t nMarket) {
    switch (nMarket) {
        case 22:
        case 27:
        case 31:
        case 32:
        case 43:
        case 48:
        case 49:
        case 71:
            return true;
        default:
            return false;
    }
}

BreedGroupTable* GetBreedGroupTable() {
    // The language runs this initializer once, even when several threads make the first call
    // together.
    static BreedGroupTable* s_pTable = [] {
        BreedGroupTable* pTable = new BreedGroupTable;  // lives until the process ends
        ResetBreedGroupTable(pTable);
        return pTable;
    }();
    return s_pTable;
}

void ResetBreedGroupTable(BreedGroupTable* pTable) {
    if (pTable == nullptr) return;
    std::memset(pTable, 0, sizeof(*pTable));
    int nIndex = 0;
    for (const DefaultRow& row : kDefaultRows)
        SetBreedGroupEntry(pTable, nIndex++, row.pszType, row.pszGroup);
}

void SetBreedGroupEntry(BreedGroupTable* pTable, int nIndex, const char* pszType,
                        const char* pszGroup) {
    if (pTable == nullptr || nIndex < 0 || nIndex >= kBreedGroupEntries || pszType == nullptr ||
        pszGroup == nullptr) {
        return;
    }
    BreedGroupEntry& entry = pTable->entries[nIndex];
    std::memset(&entry, 0, sizeof(entry));
    CopyText(entry.type, pszType);
    CopyText(entry.group, pszGroup);
}

void LoadBreedGroupTable(BreedGroupTable* pTable) {
    if (pTable == nullptr) return;
    // Starting from the defaults lets a second load bring back rows that an earlier one dropped.
    ResetBreedGroupTable(pTable);
    for (BreedGroupEntry& entry : pTable->entries) {
        if (entry.type[0] == '\0') continue;
        // Only the value 1 drops a row. With the flag set for "KZZ", GetBreedGroupStr answers
        // "KZZ" instead of "ABOTHER". The cleared entry leaves a gap that FindBreedGroup skips.
        if (ReadBreedTypeMapFlag(entry.type) == 1) std::memset(&entry, 0, sizeof(entry));
    }
}

int32_t ReadBreedTypeMapFlag(const char* pszType) {
    if (pszType == nullptr || pszType[0] == '\0') return 0;
    std::string home = QimUtil::GetHomePath();
    // Without a home folder each flag reads as 0, so the default rows stay.
    if (home.empty()) return 0;
    std::string value =
        QimQsCfg::sharedInstance().GetValue(home + kTypeMapFile, kTypeMapSection, pszType,
                                            std::string("0"), platform::TextEncoding::kUtf8);
    return ReadLeadingDecimal32(value.c_str());
}

const char* FindBreedGroup(const BreedGroupTable* pTable, const char* pszType) {
    if (pTable == nullptr || pszType == nullptr || pszType[0] == '\0') return "";
    for (const BreedGroupEntry& entry : pTable->entries) {
        if (entry.type[0] != '\0' && std::strcmp(entry.type, pszType) == 0) return entry.group;
    }
    return "";
}
