// The generated market that quote_peer's and trading_peer's market modes
// share: the same seed makes the same securities in both. A market of
// Shenzhen (market 0: main board 00xxxx, every third one of the growth board
// 30xxxx) and Shanghai (market 1, 6xxxxx) securities with the indexes
// "999999" 上证指数, "399001" 深证成指 and "399006" 创业板指 first, names
// made from a fixed syllable table (the last two characters the line of
// business) and their pinyin initials, and closing prices.
//
// Threads: a MarketDraws is used by one thread at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace peer {

// The steps the rise speed looks back over.
constexpr size_t kSpeedSteps = 5;

struct MarketSecurity {
    int nMarket = 0;     // 0 Shenzhen, 1 Shanghai
    std::string code;    // six digits
    std::string name;    // UTF-8
    std::string nameGb;  // the same in GB18030, as the answers carry it
    std::string spell;   // pinyin initials, upper case
    bool bIndex = false;
    // Prices in hundredths (of a yuan, of an index point).
    int64_t nClose = 0;
    int64_t nLast = 0;
    int64_t nHigh = 0;
    int64_t nLow = 0;
    uint64_t nVolume = 0;
    uint64_t nLastVolume = 0;  // the last step's volume
    int nIndustry = -1;        // the line of business; -1 for an index
    // The last prices before the latest steps, oldest at nRecentAt.
    std::array<int64_t, kSpeedSteps> anRecent{};
    size_t nRecentAt = 0;
};

// splitmix64's mixing step: the same numbers on every platform and build.
uint64_t MarketMix(uint64_t z);

// The draws of a market from its seed: the same numbers on every platform
// and build.
class MarketDraws {
public:
    explicit MarketDraws(uint64_t nSeed) : m_nState(nSeed) {}
    uint64_t Next() { return MarketMix(m_nState += 0x9E3779B97F4A7C15ull); }
    // A draw in [0, n).
    uint64_t Below(uint64_t n) { return Next() % n; }

private:
    uint64_t m_nState;
};

struct MarketSyllable {
    const char* pszText;  // UTF-8, one character
    const char* pszInitial;
};

// The first two characters of a generated name.
inline constexpr MarketSyllable kMarketSyllables[] = {
    {"华", "H"}, {"东", "D"}, {"南", "N"}, {"北", "B"}, {"中", "Z"}, {"金", "J"}, {"海", "H"},
    {"天", "T"}, {"长", "C"}, {"江", "J"}, {"新", "X"}, {"盛", "S"}, {"恒", "H"}, {"泰", "T"},
    {"远", "Y"}, {"宏", "H"}, {"安", "A"}, {"康", "K"}, {"明", "M"}, {"光", "G"}, {"云", "Y"},
    {"山", "S"}, {"丰", "F"}, {"瑞", "R"}, {"达", "D"}, {"利", "L"}, {"信", "X"}, {"和", "H"},
    {"美", "M"}, {"青", "Q"}, {"润", "R"}, {"兴", "X"},
};

// The last two characters: the line of business, with its industry block.
struct MarketBusiness {
    const char* pszText;
    const char* pszInitial;
    const char* pszBlock;
};
inline constexpr MarketBusiness kMarketBusinesses[] = {
    {"科技", "KJ", "科技板块"}, {"股份", "GF", "综合板块"}, {"电子", "DZ", "电子板块"},
    {"医药", "YY", "医药板块"}, {"能源", "NY", "能源板块"}, {"材料", "CL", "材料板块"},
    {"银行", "YH", "银行板块"}, {"证券", "ZQ", "证券板块"}, {"建设", "JS", "建筑板块"},
    {"食品", "SP", "食品板块"}, {"机械", "JX", "机械板块"}, {"传媒", "CM", "传媒板块"},
};
// nCount securities (at least the three indexes, which come first), drawn
// from draws.
std::vector<MarketSecurity> GenerateMarket(MarketDraws& draws, int nCount);

// A code of six digits.
std::string MarketCode6(long n);

// UTF-8 to GB18030 (the text itself when it cannot be converted).
std::string ToGb18030(const std::string& utf8);
// The same; false, *pOut left as it was, when utf8 is not UTF-8 text.
bool TryToGb18030(const std::string& utf8, std::string* pOut);

}  // namespace peer
