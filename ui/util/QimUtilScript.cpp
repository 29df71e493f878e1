// QimUtil: the simplified-to-traditional conversion of shown texts, market
// descriptions and the security-code tests.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string_view>

#include "base/sys/Types.h"
#include "platform/ExecutablePath.h"
#include "ui/util/NumberText.h"
#include "ui/util/QimUtil.h"
#include "ui/util/TextCodec.h"

namespace {

constexpr size_t kDictEntries = 65536;
constexpr char kDictFile[] = "FT2JT.dat";
constexpr char kDictHomeFile[] = "misc/FT2JT.dat";

// Simplified GBK character -> traditional one (first byte in the high half);
// 0 leaves a character unchanged. Filled once, under g_dictOnce, and read
// only after g_bDictLoaded.
uint16_t g_aDict[kDictEntries];
std::once_flag g_dictOnce;
std::atomic<bool> g_bDictLoaded{false};
std::atomic<bool> g_bTraditional{false};

void LoadDictionary(const std::string& path) {
    FILE* fp = std::fopen(path.c_str(), "rbe");
    if (fp == nullptr) return;
    std::string text;
    char szBuffer[65536];
    size_t n;
    while ((n = std::fread(szBuffer, 1, sizeof(szBuffer), fp)) > 0)
        text.append(szBuffer, n);
    std::fclose(fp);
    ParseJTFTDict(text.data(), text.size(), g_aDict, stdout);
}

std::string DictionaryPath() {
    std::string home = QimUtil::GetHomePath();
    std::string path = home.empty() ? std::string() : home + kDictHomeFile;
    FILE* fp = path.empty() ? nullptr : std::fopen(path.c_str(), "rbe");
    if (fp != nullptr) {
        std::fclose(fp);
        return path;
    }
    const std::string folder = platform::GetExecutableFolder();
    return folder.empty() ? std::string() : folder + "/" + kDictFile;
}

// --- Markets ------------------------------------------------------------------

constexpr int kMarketTableSize = 256;

struct MarketName {
    int nMarket;
    const char* pszName;
};

constexpr MarketName kMarketNames[] = {
    {4, "郑州期权"},      {5, "大连期权"},      {6, "上海期权"},      {7, "中金所期权"},
    {8, "上证期权"},      {9, "深证期权"},      {10, "基准外汇"},     {11, "交叉外汇"},
    {12, "全球指数"},     {13, "国际贵金属"},   {14, "伦敦金属"},     {15, "伦敦石油"},
    {16, "纽约商品"},     {17, "纽约石油"},     {18, "芝加哥谷"},     {19, "东京工业品"},
    {20, "纽约期货"},     {22, "香港债券"},     {23, "香港股指期货"}, {24, "香港金融期货"},
    {25, "香港股票期货"}, {26, "香港期权"},     {27, "香港指数"},     {28, "郑州商品"},
    {29, "大连商品"},     {30, "上海商品"},     {31, "香港主板"},     {32, "香港权证"},
    {33, "开放式基金"},   {34, "货币型基金"},   {35, "券商理财产品"}, {36, "券商货币产品"},
    {37, "全球指数"},     {38, "宏观指标"},     {39, "马来期货"},     {40, "中国概念股"},
    {41, "美股知名公司"}, {42, "商品指数"},     {43, "B股转H股"},     {44, "股转系统"},
    {45, "OTC品种"},      {46, "上海黄金"},     {47, "中金所期货"},   {48, "香港创业板"},
    {49, "香港基金"},     {50, "渤海商品"},     {51, "大宗品种"},     {52, "大宗品种"},
    {53, "大宗连续"},     {54, "国债预发行"},   {55, "上海黄金"},     {56, "私募基金"},
    {57, "券商理财产品"}, {58, "券商货币产品"}, {59, "私募基金"},     {60, "主力期货合约"},
    {61, "套利品种"},     {62, "中证指数"},     {63, "期权产品"},     {64, "期权产品"},
    {70, "扩展板块指数"}, {71, "港股通品种"},   {74, "美国股票"},     {76, "齐鲁商品"},
};

// The market-name table, constant once built (at compile time).
struct MarketTable {
    const char* apszName[kMarketTableSize];
    constexpr MarketTable() : apszName() {
        for (const MarketName& entry : kMarketNames)
            apszName[entry.nMarket] = entry.pszName;
    }
};
constexpr MarketTable kMarkets;

bool Begins(std::string_view code, std::string_view prefix) {
    return code.substr(0, prefix.size()) == prefix;
}

bool BeginsAny(std::string_view code, std::initializer_list<std::string_view> prefixes) {
    for (std::string_view prefix : prefixes) {
        if (Begins(code, prefix)) return true;
    }
    return false;
}

bool OutsideStockRange(const std::string& code) {
    int32_t nValue = ReadLeadingDecimal32(code.c_str());
    return nValue < 1000 || nValue > 989999;
}

// The description of a code (a constant text); nullptr for none.
const char* Description(const std::string& code, int64_t nMarket) {
    if (nMarket == 1) {
        if (Begins(code, "880")) return "板块指数";
        if (OutsideStockRange(code)) return "上海指数";
        if (Begins(code, "6")) return "上海A股";
        if (Begins(code, "9")) return "上海B股";
        if (Begins(code, "58")) return "上海权证";
        if (BeginsAny(code, {"50", "51"})) return "上海基金";
        if (BeginsAny(code, {"01", "02", "1", "20"})) return "上海债券";
        return "上海其它";
    }
    if (nMarket == 0) {
        if (Begins(code, "39")) return "深圳指数";
        if (BeginsAny(code, {"4", "8"})) return "股转系统";
        if (Begins(code, "30")) return "创业板";
        if (BeginsAny(code, {"002", "003", "004"})) return "中小板";
        if (Begins(code, "00")) return "深圳A股";
        if (Begins(code, "2")) return "深圳B股";
        if (Begins(code, "03")) return "深圳权证";
        if (BeginsAny(code, {"15", "16", "17", "18"})) return "深圳基金";
        if (BeginsAny(code, {"10", "11", "12", "13", "14"})) return "深圳债券";
        return "深圳其它";
    }
    if (nMarket < 0) return "";
    if (nMarket >= kMarketTableSize) return nullptr;
    return kMarkets.apszName[nMarket];
}

bool DescriptionIsOneOf(const std::optional<std::string>& code, int64_t nMarket,
                        std::initializer_list<std::string_view> names) {
    if (!code) return false;
    const char* pszDescription = Description(*code, nMarket);
    if (pszDescription == nullptr) return false;
    for (std::string_view name : names) {
        if (name == pszDescription) return true;
    }
    return false;
}

}  // namespace

void ParseJTFTDict(const char* pData, size_t nSize, uint16_t* pTable, FILE* pConflicts) {
    constexpr size_t kMinLine = 5;  // two characters and the end of the line
    constexpr size_t kMaxLine = 7;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pData);
    const unsigned char* pEnd = p + nSize;
    while (p < pEnd) {
        const unsigned char* pLineEnd = p;
        while (pLineEnd < pEnd && *pLineEnd != '\n')
            ++pLineEnd;
        size_t nLength = static_cast<size_t>(pLineEnd - p);
        // Lines longer than the longest valid one are skipped whole.
        if (nLength >= kMinLine && nLength <= kMaxLine) {
            uint16_t nTraditional = static_cast<uint16_t>(p[0] << 8 | p[1]);
            uint16_t nSimplified = static_cast<uint16_t>(p[2] << 8 | p[3]);
            if (pTable[nSimplified] == 0) {
                pTable[nSimplified] = nTraditional;
            } else if (pConflicts != nullptr) {
                std::fputs("有冲突:", pConflicts);
                std::fwrite(p, 1, 4, pConflicts);
                std::fputc('\n', pConflicts);
            }
        }
        p = pLineEnd + 1;
    }
}

void QimUtil::InitJTFTDict() {
    std::call_once(g_dictOnce, [] {
        LoadDictionary(DictionaryPath());
        g_bDictLoaded.store(true, std::memory_order_release);
    });
}

std::optional<std::string> QimUtil::JT2FT(const std::string& text) {
    if (text.empty()) return std::nullopt;
    std::string gbk;
    if (!platform::EncodeText(text, platform::TextEncoding::kGbk, &gbk)) return std::nullopt;
    bool bDict = g_bDictLoaded.load(std::memory_order_acquire);
    // Characters are replaced in place: the text keeps its length.
    unsigned char* p = reinterpret_cast<unsigned char*>(gbk.data());
    size_t nLength = gbk.size();
    for (size_t i = 0; i < nLength; ++i) {
        if (p[i] < 0x80) continue;
        // A lead byte with nothing behind it ends the text.
        if (i + 1 >= nLength) {
            gbk.resize(i);
            break;
        }
        uint16_t nChar = static_cast<uint16_t>(p[i] << 8 | p[i + 1]);
        if (bDict && nChar != 0xFFFF && g_aDict[nChar] != 0) {
            nChar = g_aDict[nChar];
            p[i] = static_cast<unsigned char>(nChar >> 8);
            p[i + 1] = static_cast<unsigned char>(nChar & 0xFF);
        }
        ++i;
    }
    std::string& out = gbk;
    // The converted text ends at its first zero.
    size_t nZero = out.find('\0');
    if (nZero != std::string::npos) out.resize(nZero);
    return DecodeBytes(out, platform::TextEncoding::kGb18030);
}

void QimUtil::SetFTFlag(uint8_t bFlag) {
    g_bTraditional.store(bFlag != 0, std::memory_order_relaxed);
}

uint8_t QimUtil::GetFTFlag() {
    return g_bTraditional.load(std::memory_order_relaxed) ? 1 : 0;
}

std::optional<std::string> QimUtil::F(const std::optional<std::string>& text) {
    if (!GetFTFlag() || !text) return text;
    return JT2FT(*text);
}

std::optional<std::string> QimUtil::GetMarketDes(const std::string& code, int64_t nSetcode) {
    if (code.empty()) return std::nullopt;
    const char* pszDescription = Description(code, nSetcode);
    if (pszDescription == nullptr || pszDescription[0] == '\0') return std::nullopt;
    return std::string(pszDescription);
}

uint8_t QimUtil::IsABzs(const std::optional<std::string>& code, int64_t nSetcode) {
    if (!code) return 0;
    if (nSetcode == 1) return Begins(*code, "880") || OutsideStockRange(*code) ? 1 : 0;
    if (nSetcode == 0) return Begins(*code, "39") ? 1 : 0;
    return 0;
}

uint8_t QimUtil::IsGzZs(const std::optional<std::string>& code, int64_t nSetcode) {
    if (!code) return 0;
    return nSetcode == 44 && Begins(*code, "899") ? 1 : 0;
}

uint8_t QimUtil::IsZs(const std::optional<std::string>& code, int64_t nSetcode) {
    if (!code) return 0;
    if (IsABzs(code, nSetcode) || IsGzZs(code, nSetcode)) return 1;
    switch (nSetcode) {
        case 12:
        case 27:
        case 37:
        case 42:
        case 70:
            return 1;
        default:
            return 0;
    }
}

uint8_t QimUtil::IsSHZSAg(const std::optional<std::string>& code, int64_t nSetcode) {
    return DescriptionIsOneOf(code, nSetcode, {"深圳A股", "上海A股", "创业板", "中小板"}) ? 1 : 0;
}

uint8_t QimUtil::IsSHZSBg(const std::optional<std::string>& code, int64_t nSetcode) {
    return DescriptionIsOneOf(code, nSetcode, {"深圳B股", "上海B股"}) ? 1 : 0;
}

uint8_t QimUtil::IsGgSetCode(int64_t nSetcode) {
    switch (nSetcode) {
        case 26:
        case 27:
        case 31:
        case 32:
        case 48:
        case 49:
        case 71:
            return 1;
        default:
            return 0;
    }
}

uint8_t QimUtil::IsABGG(const std::optional<std::string>& code, int64_t nSetcode) {
    if (!code || Utf8CharCount(*code) != 6) return 0;
    const std::string& c = *code;
    if (nSetcode == 0) {
        if (BeginsAny(c, {"15", "16", "17", "18", "39"})) return 0;
        return Begins(c, "131") ? 0 : 1;
    }
    if (nSetcode == 1) {
        if ((Begins(c, "5") && !Begins(c, "58")) || BeginsAny(c, {"880", "20"})) return 0;
        return OutsideStockRange(c) ? 0 : 1;
    }
    return 0;
}

uint8_t QimUtil::IsABGG2(const std::optional<std::string>& typeName) {
    if (!typeName) return 0;
    for (std::string_view name : {"ABGG", "KCB", "AGG", "BGG", "CYB", "BZAG"}) {
        if (*typeName == name) return 1;
    }
    return 0;
}

int64_t QimUtil::GetSetcode(const std::string& code, int64_t nSetcode) {
    if (BeginsAny(code, {"4", "8"})) return 44;
    if (Begins(code, "900")) return 1;
    if (Begins(code, "200")) return 0;
    if (Begins(code, "299")) return 43;
    if (Utf8CharCount(code) == 5) return 71;
    return nSetcode;
}
