// quote_peer's market mode ("--market"): a market of a few hundred
// securities of Shenzhen (market 0: main board 00xxxx, every third one of the
// growth board 30xxxx) and Shanghai (market 1, 6xxxxx, and four of the STAR
// board 688xxx after the others) generated from a seed,
// with the indexes "999999" 上证指数, "399001" 深证成指 and "399006" 创业板指
// among them, names made from a fixed syllable table (the last two
// characters the line of business) and their pinyin initials, and last
// prices that move one step of a walk drawn from the same seed each time
// Step is called (the peer calls it every second).
//
// The market reaches the peer's answers as scenario lines: "base" with the
// client's own version (so no update prompt), one "security" line per
// security (the code tables 4682), "file qimbase/hspy.dat" (market|code|
// initials lines separated by "\r\n"; every other file has length 0) and one
// "stock" line per security (4650 from its snapshot); and as the lists'
// table (Lists, QuotePeerLists.h): its securities with every field of the
// masks (4651, the rankings 4652), one industry block per line of business
// (4657, codes 880301 upward, type kBlockTypeIndustry, members in the
// domain 20000 plus the code's last three digits and of the block's code as
// sub-code) and a few new shares (4658). The intraday data (minutes, last
// days, call auction, ticks) and the daily bars are QuotePeerMarketDay.h's.
//
// Threads: a MarketWalk is used by one thread at a time.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/peers/common/MarketGenerator.h"
#include "tests/peers/quote_peer/QuotePeerLists.h"

namespace quotepeer {

using peer::kSpeedSteps;
using peer::MarketMix;
using peer::MarketSecurity;

class MarketWalk {
public:
    static constexpr uint64_t kDefaultSeed = 58;
    static constexpr int kDefaultCount = 300;
    static constexpr int kMinCount = 3;     // the indexes alone
    static constexpr int kMaxCount = 8000;  // far below a code table's limits
    // Room for the padding of HspyDat (a real file is a few megabytes).
    static constexpr size_t kMaxHspyBytes = 16u << 20;

    // The STAR board's stocks (688xxx of Shanghai) after the generated
    // ones, drawn from a stream of their own.
    static constexpr int kStarStocks = 4;

    // nCount securities (clamped to [kMinCount, kMaxCount]), the three
    // indexes first, and then, unless the market is the indexes alone, the
    // kStarStocks STAR stocks: every generated security keeps the code,
    // name and walk it has without them.
    MarketWalk(uint64_t nSeed, int nCount);

    const std::vector<MarketSecurity>& Securities() const { return m_securities; }
    // One second of the walk: every last price moves by a drawn step (an
    // index always moves), within 10% of its close.
    void Step();
    // The number of steps taken.
    uint64_t Steps() const { return m_nSteps; }
    uint64_t Seed() const { return m_nSeed; }
    // The security's circulating capital in 10,000 shares, as the lists'
    // ACTIVECAPITAL carries it (0 for an index).
    double TradableCapital(const MarketSecurity& s) const;

    // "qimbase/hspy.dat": "market|code|initials" lines, each ended by "\r\n";
    // with a size set, the lines again and again, whole, until the file has
    // at least that many bytes.
    std::string HspyDat() const;
    // The least size of HspyDat (clamped to kMaxHspyBytes); 0, the default:
    // each line once.
    void SetHspyBytes(size_t nBytes) { m_nHspyBytes = std::min(nBytes, kMaxHspyBytes); }
    // The scenario lines of the whole market for a client of that version
    // ("1.0.3", "7.05"); empty when the version cannot be read.
    std::vector<std::string> ScenarioLines(const std::string& clientVersion) const;
    // The "stock" lines of the current prices, with ten levels around the
    // last price (bids a hundredth apart below it, asks above; volumes drawn
    // anew every step) for a stock and none for an index.
    std::vector<std::string> StockLines() const;
    static constexpr int kLevels = 10;

    // The lists' table of the market as it stands: every security in
    // market and code order with its fields, the industry blocks and the
    // new shares, dates counted from nToday (YYYYMMDD). nClock, the market's
    // time of day in seconds (-1: none), gives the snapshot's time and the
    // trading status (1 before 09:15, 2 in the opening call, 3 continuous
    // from 09:25, 4 in the closing call from 14:57, 5 from 15:00).
    ListTable Lists(uint32_t nToday, int nClock = -1) const;
    // The industry blocks' domain of line of business k.
    static int IndustryDomain(int k);

    // The base data's major and minor for a version text: "7.05" gives 7
    // and 5, "1.0.3" 1 and 0, "2.5" 2 and 50 (the host's version reads
    // "major.minor" with two digits). False for a text without a leading
    // number.
    static bool VersionWords(const std::string& version, int* pMajor, int* pMinor);

    static constexpr const char* kHspyFile = "qimbase/hspy.dat";

private:
    uint64_t Next() { return m_draws.Next(); }
    // The new shares of the day: dates from two days back to two ahead.
    std::vector<peer::NewShareRecord> NewShares(uint32_t nToday) const;
    // A draw in [0, n).
    uint64_t Below(uint64_t n) { return m_draws.Below(n); }

    const uint64_t m_nSeed;
    void AddStarStocks();
    static constexpr uint64_t kStarStream = 0x5354415253ull;

    peer::MarketDraws m_draws;
    peer::MarketDraws m_starDraws;  // the STAR stocks' names, prices and walk
    size_t m_nStarAt = 0;           // the first STAR stock
    uint64_t m_nSteps = 0;
    size_t m_nHspyBytes = 0;
    std::vector<MarketSecurity> m_securities;
};

}  // namespace quotepeer
