#include "tests/peers/quote_peer/QuotePeerMarket.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>

#include "tests/peers/quote_peer/QuotePeerLogin.h"

namespace quotepeer {
namespace {

struct Syllable {
    const char* pszText;  // UTF-8, one character
    const char* pszInitial;
};

// The first two characters of a generated name.
constexpr Syllable kSyllables[] = {
    {"华", "H"}, {"东", "D"}, {"南", "N"}, {"北", "B"}, {"中", "Z"}, {"金", "J"}, {"海", "H"},
    {"天", "T"}, {"长", "C"}, {"江", "J"}, {"新", "X"}, {"盛", "S"}, {"恒", "H"}, {"泰", "T"},
    {"远", "Y"}, {"宏", "H"}, {"安", "A"}, {"康", "K"}, {"明", "M"}, {"光", "G"}, {"云", "Y"},
    {"山", "S"}, {"丰", "F"}, {"瑞", "R"}, {"达", "D"}, {"利", "L"}, {"信", "X"}, {"和", "H"},
    {"美", "M"}, {"青", "Q"}, {"润", "R"}, {"兴", "X"},
};

// The last two characters: the line of business, with its industry block.
struct Business {
    const char* pszText;
    const char* pszInitial;
    const char* pszBlock;
};
constexpr Business kSuffixes[] = {
    {"科技", "KJ", "科技板块"}, {"股份", "GF", "综合板块"}, {"电子", "DZ", "电子板块"},
    {"医药", "YY", "医药板块"}, {"能源", "NY", "能源板块"}, {"材料", "CL", "材料板块"},
    {"银行", "YH", "银行板块"}, {"证券", "ZQ", "证券板块"}, {"建设", "JS", "建筑板块"},
    {"食品", "SP", "食品板块"}, {"机械", "JX", "机械板块"}, {"传媒", "CM", "传媒板块"},
};
constexpr size_t kIndustries = sizeof(kSuffixes) / sizeof(kSuffixes[0]);
// The industry blocks' codes: 880301 upward.
constexpr long kFirstBlockCode = 880301;
constexpr int kBlockDomainBase = 20000;
constexpr int kBlockMarket = 1;

// The last two characters of the new shares' names.
constexpr const char* kNewShareSuffixes[] = {"新材", "智能", "微电", "生物", "精工"};
constexpr size_t kNewShares = sizeof(kNewShareSuffixes) / sizeof(kNewShareSuffixes[0]);

struct Index {
    int nMarket;
    const char* pszCode;
    const char* pszName;
    const char* pszSpell;
    int64_t nBase;  // hundredths of a point
};

constexpr Index kIndexes[] = {
    {1, "999999", "上证指数", "SZZS", 300000},
    {0, "399001", "深证成指", "SZCZ", 1000000},
    {0, "399006", "创业板指", "CYBZ", 200000},
};

std::string Hundredths(int64_t n) {
    char sz[32];
    std::snprintf(sz, sizeof(sz), "%s%lld.%02lld", n < 0 ? "-" : "",
                  static_cast<long long>((n < 0 ? -n : n) / 100),
                  static_cast<long long>((n < 0 ? -n : n) % 100));
    return sz;
}

std::string Code6(long n) {
    char sz[24];
    std::snprintf(sz, sizeof(sz), "%06ld", n);
    return sz;
}

std::string ToHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 0x0F];
    }
    return out;
}

// A fixed draw of a security's own figures (not from the walk, so that the
// walk's draws stay as they are): the seed, the security and the figure.
uint64_t Figure(uint64_t nSeed, const MarketSecurity& s, uint64_t nWhich) {
    uint64_t n = nSeed ^ (static_cast<uint64_t>(s.nMarket) << 40) ^ (nWhich << 48);
    for (char c : s.code)
        n = n * 31 + static_cast<unsigned char>(c);
    return MarketMix(n + 0x9E3779B97F4A7C15ull);
}

double Yuan(int64_t nHundredths) {
    return static_cast<double>(nHundredths) / 100.0;
}

// YYYYMMDD moved by nDays.
uint32_t AddDays(uint32_t nDate, int nDays) {
    using namespace std::chrono;
    const year_month_day day{year{static_cast<int>(nDate / 10000)},
                             month{static_cast<unsigned>(nDate / 100 % 100)},
                             std::chrono::day{static_cast<unsigned>(nDate % 100)}};
    if (!day.ok()) return nDate;
    const year_month_day moved{sys_days{day} + days{nDays}};
    return static_cast<uint32_t>(static_cast<int>(moved.year()) * 10000 +
                                 static_cast<int>(static_cast<unsigned>(moved.month())) * 100 +
                                 static_cast<int>(static_cast<unsigned>(moved.day())));
}

// The fields of a security the walk does not move.
struct Fixed {
    double fCapital = 0;   // ZGB, in 10,000 shares
    double fTradable = 0;  // ACTIVECAPITAL
    double fEarnings = 0;  // MGSY
    double fAssets = 0;    // MGJZC
    double fUsualVolume = 1;
    double fOrderRatio = 0;  // WTB
    double fBidVolume = 0, fAskVolume = 0;
};

Fixed FixedFigures(uint64_t nSeed, const MarketSecurity& s) {
    Fixed f;
    auto draw = [&](uint64_t nWhich, uint64_t nBelow) {
        return static_cast<double>(Figure(nSeed, s, nWhich) % nBelow);
    };
    f.fUsualVolume = 500 + draw(5, 50000);
    if (s.bIndex) return f;
    f.fCapital = 5000 + draw(0, 495000);
    f.fTradable = std::floor(f.fCapital * (50 + draw(1, 51)) / 100);
    f.fEarnings = (draw(2, 250) - 50) / 100;
    f.fAssets = 1 + draw(3, 1100) / 100;
    f.fOrderRatio = draw(4, 20001) / 100 - 100;
    f.fBidVolume = 1 + draw(6, 500);
    f.fAskVolume = 1 + draw(7, 500);
    return f;
}

}  // namespace

uint64_t MarketMix(uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

MarketWalk::MarketWalk(uint64_t nSeed, int nCount) : m_nSeed(nSeed), m_nState(nSeed) {
    if (nCount < kMinCount) nCount = kMinCount;
    if (nCount > kMaxCount) nCount = kMaxCount;
    for (const Index& index : kIndexes) {
        MarketSecurity s;
        s.nMarket = index.nMarket;
        s.code = index.pszCode;
        s.name = index.pszName;
        s.spell = index.pszSpell;
        s.bIndex = true;
        // Within 5% of the index's usual level.
        s.nClose = index.nBase - index.nBase / 20 +
                   static_cast<int64_t>(Below(static_cast<uint64_t>(index.nBase / 10)));
        s.nLast = s.nHigh = s.nLow = s.nClose;
        s.nVolume = 1000000 + Below(1000000);
        m_securities.push_back(s);
    }
    std::set<std::string> names;
    for (const MarketSecurity& s : m_securities)
        names.insert(s.name);
    long nShenzhen = 0, nGrowth = 300000 - 1, nShanghai = 600000 - 1;
    int nShenzhenCount = 0;
    const size_t nSyllables = sizeof(kSyllables) / sizeof(kSyllables[0]);
    const size_t nSuffixes = sizeof(kSuffixes) / sizeof(kSuffixes[0]);
    for (int i = static_cast<int>(m_securities.size()); i < nCount; ++i) {
        MarketSecurity s;
        s.nMarket = static_cast<int>(Below(2));
        // Every third security of Shenzhen is one of the growth board.
        long& nCode = s.nMarket == 1 ? nShanghai : nShenzhenCount++ % 3 == 2 ? nGrowth : nShenzhen;
        nCode += 1 + static_cast<long>(Below(5));
        s.code = Code6(nCode);
        // kMaxCount is far below the number of names the tables make, so a
        // fresh one is always found.
        do {
            const Syllable& a = kSyllables[Below(nSyllables)];
            const Syllable& b = kSyllables[Below(nSyllables)];
            s.nIndustry = static_cast<int>(Below(nSuffixes));
            const Business& c = kSuffixes[s.nIndustry];
            s.name = std::string(a.pszText) + b.pszText + c.pszText;
            s.spell = std::string(a.pszInitial) + b.pszInitial + c.pszInitial;
        } while (!names.insert(s.name).second);
        s.nClose = 300 + static_cast<int64_t>(Below(6000));
        s.nLast = s.nHigh = s.nLow = s.nClose;
        s.nVolume = 100 + Below(100000);
        m_securities.push_back(s);
    }
    for (MarketSecurity& s : m_securities) {
        s.anRecent.fill(s.nClose);
        s.nameGb = LoginScenario::ToGb18030(s.name);
    }
}

double MarketWalk::TradableCapital(const MarketSecurity& s) const {
    return FixedFigures(m_nSeed, s).fTradable;
}

uint64_t MarketWalk::Next() {
    return MarketMix(m_nState += 0x9E3779B97F4A7C15ull);
}

void MarketWalk::Step() {
    for (MarketSecurity& s : m_securities) {
        int64_t nStep = 0;
        if (s.bIndex) {
            // 0.01 to 2.00 points either way, never nothing.
            nStep = 1 + static_cast<int64_t>(Below(200));
            if (Below(2) == 0) nStep = -nStep;
        } else {
            nStep = static_cast<int64_t>(Below(7)) - 3;
        }
        const int64_t nLimit = s.nClose / 10;
        // A step past the limit goes the other way (a step is far smaller
        // than the limit, so that stays inside).
        if (s.nLast + nStep > s.nClose + nLimit || s.nLast + nStep < s.nClose - nLimit)
            nStep = -nStep;
        s.anRecent[s.nRecentAt] = s.nLast;
        s.nRecentAt = (s.nRecentAt + 1) % kSpeedSteps;
        s.nLast += nStep;
        if (s.nLast > s.nHigh) s.nHigh = s.nLast;
        if (s.nLast < s.nLow) s.nLow = s.nLast;
        s.nLastVolume = Below(s.bIndex ? 10000 : 500);
        s.nVolume += s.nLastVolume;
    }
    ++m_nSteps;
}

std::string MarketWalk::HspyDat() const {
    std::string out;
    // The securities in order, and again from the first while short of the
    // size asked for (there are always the three indexes).
    for (size_t i = 0; i < m_securities.size() || out.size() < m_nHspyBytes; ++i) {
        const MarketSecurity& s = m_securities[i % m_securities.size()];
        out += std::to_string(s.nMarket) + "|" + s.code + "|" + s.spell + "\r\n";
    }
    return out;
}

int MarketWalk::IndustryDomain(int k) {
    return kBlockDomainBase + static_cast<int>(kFirstBlockCode % 1000) + k;
}

ListTable MarketWalk::Lists(uint32_t nToday) const {
    ListTable t;
    std::vector<const MarketSecurity*> order;
    for (const MarketSecurity& s : m_securities)
        order.push_back(&s);
    std::sort(order.begin(), order.end(), [](const MarketSecurity* a, const MarketSecurity* b) {
        return std::tie(a->nMarket, a->code) < std::tie(b->nMarket, b->code);
    });
    struct Sum {
        int64_t nClose = 0, nLast = 0;
        double fSpeed = 0;
        int nMembers = 0;
    };
    std::vector<Sum> sums(kIndustries);
    for (const MarketSecurity* p : order) {
        const MarketSecurity& s = *p;
        const Fixed f = FixedFigures(m_nSeed, s);
        const double fPrice = Yuan(s.nLast), fClose = Yuan(s.nClose);
        const int64_t nBack = s.anRecent[s.nRecentAt];
        const double fSpeed =
            static_cast<double>(s.nLast - nBack) * 100 / static_cast<double>(s.nClose);
        ListSecurity x;
        x.key = {static_cast<int16_t>(s.nMarket), s.code};
        x.name = s.nameGb;
        x.domains = ListDomains(s.nMarket, s.code);
        if (s.nIndustry >= 0) {
            x.domains.push_back(IndustryDomain(s.nIndustry));
            x.subCode = std::to_string(kFirstBlockCode + s.nIndustry);
            Sum& sum = sums[static_cast<size_t>(s.nIndustry)];
            sum.nClose += s.nClose;
            sum.nLast += s.nLast;
            sum.fSpeed += fSpeed;
            ++sum.nMembers;
        }
        const double fVolume = static_cast<double>(s.nVolume);
        const std::pair<const char*, double> values[] = {
            {"CLOSE", fClose},
            {"OPEN", fClose},
            {"MAX", Yuan(s.nHigh)},
            {"MIN", Yuan(s.nLow)},
            {"NOW", fPrice},
            {"VOL", fVolume},
            {"LB", fVolume / f.fUsualVolume},
            // Turnover: the volume in hands at the last price.
            {"AMOUNT", static_cast<float>(s.nVolume) * static_cast<float>(s.nLast)},
            {"INSIDE", std::floor(fVolume / 2)},
            {"OUTSIDE", fVolume - std::floor(fVolume / 2)},
            {"ZGB", f.fCapital},
            {"ACTIVECAPITAL", f.fTradable},
            {"MGSY", f.fEarnings},
            {"MGJZC", f.fAssets},
            {"ZSZ", fPrice * f.fCapital * 10000},
            {"SYL", f.fEarnings > 0 ? fPrice / f.fEarnings : -1},
            {"BUYP1", s.bIndex ? 0 : fPrice - 0.01},
            {"SELLP1", s.bIndex ? 0 : fPrice + 0.01},
            {"HqDate", static_cast<double>(nToday)},
            {"BUYV1", f.fBidVolume},
            {"SELLV1", f.fAskVolume},
            {"NOWVOL", static_cast<double>(s.nLastVolume)},
            // In percent: hands of 100 shares over 10,000 shares.
            {"HSL", f.fTradable > 0 ? fVolume / f.fTradable : 0},
            {"BELONGHY", static_cast<double>(s.nIndustry + 1)},
            {"ZTPRICE", s.bIndex ? 0 : std::round(fClose * 110) / 100},
            {"DTPRICE", s.bIndex ? 0 : std::round(fClose * 90) / 100},
            {"ZANGSU", fSpeed},
            {"WTB", f.fOrderRatio},
        };
        for (const auto& [pszField, value] : values)
            x.SetValue(pszField, value);
        t.securities.push_back(std::move(x));
    }
    for (size_t k = 0; k < kIndustries; ++k) {
        const Sum& sum = sums[k];
        ListBlock b;
        b.key = {kBlockMarket, std::to_string(kFirstBlockCode + static_cast<long>(k))};
        b.name = LoginScenario::ToGb18030(kSuffixes[k].pszBlock);
        b.nType = kBlockTypeIndustry;
        if (sum.nMembers > 0) {
            b.fClose = static_cast<float>(Yuan(sum.nClose) / sum.nMembers);
            b.fNow = static_cast<float>(Yuan(sum.nLast) / sum.nMembers);
            b.fSpeed = static_cast<float>(sum.fSpeed / sum.nMembers);
        }
        b.nDomain = IndustryDomain(static_cast<int>(k));
        t.blocks.push_back(std::move(b));
    }
    t.newShares = NewShares(nToday);
    return t;
}

std::vector<peer::NewShareRecord> MarketWalk::NewShares(uint32_t nToday) const {
    std::set<std::string> taken;
    for (const MarketSecurity& s : m_securities)
        taken.insert(std::to_string(s.nMarket) + s.code);
    std::vector<peer::NewShareRecord> out;
    long anNext[2] = {301801, 688801};
    const size_t nSyllables = sizeof(kSyllables) / sizeof(kSyllables[0]);
    for (size_t i = 0; i < kNewShares; ++i) {
        const int nMarket = static_cast<int>(i % 2);
        long& nCode = anNext[nMarket];
        auto key = [&] {
            std::string k = std::to_string(nMarket);
            k += Code6(nCode);
            return k;
        };
        while (taken.count(key()) != 0)
            ++nCode;
        peer::NewShareRecord r;
        r.key = {static_cast<int16_t>(nMarket), Code6(nCode++)};
        const uint64_t n = MarketMix(m_nSeed + 0x5EED + i);
        r.name = LoginScenario::ToGb18030(std::string(kSyllables[n % nSyllables].pszText) +
                                          kSyllables[(n >> 8) % nSyllables].pszText +
                                          kNewShareSuffixes[i]);
        // Shanghai subscribes under 787 and the code's last three digits.
        r.n24 = nMarket == 1 ? 787000 + std::stoi(r.key.code) % 1000 : std::stoi(r.key.code);
        r.f28 = static_cast<float>(15 + (n >> 32) % 3000 / 100.0);
        r.f32 = static_cast<float>(10 + (n >> 16) % 5000 / 100.0);
        r.n44 = static_cast<int32_t>(5000 + (n >> 24) % 31 * 500);
        // The allotment rate is known two days after the subscription.
        const int nDay = static_cast<int>(i) - 2;
        r.n36 = static_cast<int32_t>(AddDays(nToday, nDay));
        r.f40 = nDay < 0 ? static_cast<float>(0.02 + (n >> 40) % 600 / 10000.0) : 0.0f;
        r.f48 = static_cast<float>(20 + (n >> 48) % 2000 / 100.0);
        r.n52 = nDay < 0 ? static_cast<int32_t>(AddDays(nToday, nDay + 7)) : 0;
        out.push_back(std::move(r));
    }
    return out;
}

bool MarketWalk::VersionWords(const std::string& version, int* pMajor, int* pMinor) {
    size_t i = 0;
    long nMajor = 0;
    while (i < version.size() && std::isdigit(static_cast<unsigned char>(version[i])) &&
           nMajor < 10000) {
        nMajor = nMajor * 10 + (version[i++] - '0');
    }
    if (i == 0 || nMajor >= 10000) return false;
    int nMinor = 0;
    if (i < version.size() && version[i] == '.') {
        // Two digits after the point: "5" is 50 hundredths, "05" is 5.
        for (int nDigit = 0; nDigit < 2; ++nDigit) {
            const size_t j = i + 1 + static_cast<size_t>(nDigit);
            const bool bDigit =
                j < version.size() && std::isdigit(static_cast<unsigned char>(version[j]));
            nMinor = nMinor * 10 + (bDigit ? version[j] - '0' : 0);
            if (!bDigit) {
                nMinor *= (nDigit == 0 ? 10 : 1);
                break;
            }
        }
    }
    *pMajor = static_cast<int>(nMajor);
    *pMinor = nMinor;
    return true;
}

std::vector<std::string> MarketWalk::ScenarioLines(const std::string& clientVersion) const {
    int nMajor = 0, nMinor = 0;
    if (!VersionWords(clientVersion, &nMajor, &nMinor)) return {};
    std::vector<std::string> lines;
    lines.push_back("base major=" + std::to_string(nMajor) + " minor=" + std::to_string(nMinor));
    for (const MarketSecurity& s : m_securities)
        lines.push_back("security " + std::to_string(s.nMarket) + " " + s.code + " " + s.name +
                        " spell=" + s.spell);
    std::string file = "file ";
    file.append(kHspyFile).append(" hex=").append(ToHex(HspyDat()));
    lines.push_back(std::move(file));
    for (std::string& line : StockLines())
        lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> MarketWalk::StockLines() const {
    std::vector<std::string> lines;
    lines.reserve(m_securities.size());
    for (const MarketSecurity& s : m_securities) {
        lines.push_back("stock " + std::to_string(s.nMarket) + " " + s.code + " name=" + s.nameGb +
                        " close=" + Hundredths(s.nClose) + " open=" + Hundredths(s.nClose) +
                        " now=" + Hundredths(s.nLast) + " high=" + Hundredths(s.nHigh) +
                        " low=" + Hundredths(s.nLow) + " vol=" + std::to_string(s.nVolume));
        std::string& line = lines.back();
        if (s.bIndex) {
            line += " levels=0";
            continue;
        }
        for (int i = 1; i <= kLevels; ++i) {
            const uint64_t n = Figure(m_nSeed, s, m_nSteps * kLevels + static_cast<uint64_t>(i));
            line += " level=" + Hundredths(std::max<int64_t>(s.nLast - i, 0)) + "," +
                    std::to_string(1 + n % 500) + "," + Hundredths(s.nLast + i) + "," +
                    std::to_string(1 + (n >> 20) % 500);
        }
    }
    return lines;
}

}  // namespace quotepeer
