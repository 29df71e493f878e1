/*
 * Builds a repeatable market from seeded draws. GenerateMarket puts down the fixed indexes, adds
 * securities with rising codes and unused names until there are nCount, then fills in the price
 * history and the GB18030 names. The draws share one running state, so their order and number
 * shape the result: adding, dropping or moving one changes the securities after it.
 */
#include "tests/peers/common/MarketGenerator.h"

#include <iconv.h>

#include <cstdio>
#include <iterator>
#include <set>
#include <utility>

namespace peer {
namespace {

struct Index {
    int nMarket;
    const char* pszCode;
    const char* pszName;
    const char* pszSpell;
    // The middle of the range the close is drawn from: 300000 gives 285000 to 314999, that is
    // 2850.00 to 3149.99 points.
    int64_t nBase;  // hundredths of a point
};

constexpr Index kIndexes[] = {
    {1, "999999", "上证指数", "SZZS", 300000},
    {0, "399001", "深证成指", "SZCZ", 1000000},
    {0, "399006", "创业板指", "CYBZ", 200000},
};

}  // namespace

// The width pads but does not cut: 42 gives "000042", while a number above 999999 comes out longer
// than six digits.
std::string MarketCode6(long n) {
    char sz[24];
    std::snprintf(sz, sizeof(sz), "%06ld", n);
    return sz;
}

uint64_t MarketMix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::vector<MarketSecurity> GenerateMarket(MarketDraws& draws, int nCount) {
    std::vector<MarketSecurity> securities;
    for (const Index& index : kIndexes) {
        MarketSecurity s;
        s.nMarket = index.nMarket;
        s.code = index.pszCode;
        s.name = index.pszName;
        s.spell = index.pszSpell;
        s.bIndex = true;
        // Within 5% of the index's usual level.
        s.nClose = index.nBase - index.nBase / 20 +
                   static_cast<int64_t>(draws.Below(static_cast<uint64_t>(index.nBase / 10)));
        s.nLast = s.nHigh = s.nLow = s.nClose;
        s.nVolume = 1000000 + draws.Below(1000000);
        securities.push_back(s);
    }
    std::set<std::string> names;
    for (const MarketSecurity& s : securities)
        names.insert(s.name);
    // Each counter holds the last code given out, so it starts one below the first free one: a
    // step of 1 to 5 from 299999 gives 300000 to 300004.
    long nShenzhen = 0, nGrowth = 300000 - 1, nShanghai = 600000 - 1;
    // Counts Shenzhen securities alone: 0 and 1 go to the main board, 2 to the growth board, 3 to
    // the main board again.
    int nShenzhenCount = 0;
    const size_t nSyllables = std::size(kMarketSyllables);
    const size_t nSuffixes = std::size(kMarketBusinesses);
    for (int i = static_cast<int>(securities.size()); i < nCount; ++i) {
        MarketSecurity s;
        s.nMarket = static_cast<int>(draws.Below(2));
        // Every third security of Shenzhen is one of the growth board.
        long& nCode = s.nMarket == 1 ? nShanghai : nShenzhenCount++ % 3 == 2 ? nGrowth : nShenzhen;
        // nCode refers to the chosen counter, so the step is kept there and no code repeats within
        // a board.
        nCode += 1 + static_cast<long>(draws.Below(5));
        s.code = MarketCode6(nCode);
        // kMaxCount is far below the number of names the tables make, so a
        // fresh one is always found.
        do {
            // The tables make 32 * 32 * 12 = 12288 names, which bounds nCount. A name already
            // taken costs three more draws, and nIndustry is drawn again with it so that it
            // matches the name kept.
            const MarketSyllable& a = kMarketSyllables[draws.Below(nSyllables)];
            const MarketSyllable& b = kMarketSyllables[draws.Below(nSyllables)];
            s.nIndustry = static_cast<int>(draws.Below(nSuffixes));
            const MarketBusiness& c = kMarketBusinesses[s.nIndustry];
            s.name = std::string(a.pszText) + b.pszText + c.pszText;
            s.spell = std::string(a.pszInitial) + b.pszInitial + c.pszInitial;
        } while (!names.insert(s.name).second);
        s.nClose = 300 + static_cast<int64_t>(draws.Below(6000));
        s.nLast = s.nHigh = s.nLow = s.nClose;
        s.nVolume = 100 + draws.Below(100000);
        securities.push_back(s);
    }
    for (MarketSecurity& s : securities) {
        // A full history of the close lets a look back from the first steps find a price, not a
        // zero.
        s.anRecent.fill(s.nClose);
        s.nameGb = ToGb18030(s.name);
    }
    return securities;
}

bool TryToGb18030(const std::string& utf8, std::string* pOut) {
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // A UTF-8 character has at least one byte and its GB18030 form at most four, so the output
    // cannot run out of room.
    std::string out(utf8.size() * 4 + 4, '\0');
    char* pIn = const_cast<char*>(utf8.data());
    size_t nIn = utf8.size();
    char* pTo = out.data();
    size_t nOut = out.size();
    // An invalid or cut-off sequence gives -1. The descriptor is closed before that is tested, so
    // both outcomes release it.
    const size_t nRc = iconv(cd, &pIn, &nIn, &pTo, &nOut);
    iconv_close(cd);
    if (nRc == static_cast<size_t>(-1)) return false;
    out.resize(out.size() - nOut);
    *pOut = std::move(out);
    return true;
}

std::string ToGb18030(const std::string& utf8) {
    std::string out;
    return TryToGb18030(utf8, &out) ? out : utf8;
}

}  // namespace peer
