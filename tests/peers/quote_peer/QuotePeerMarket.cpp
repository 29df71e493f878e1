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

using peer::kMarketBusinesses;
using peer::kMarketSyllables;

// The industry blocks' codes: 880301 upward.
constexpr long kFirstBlockCode = 880301;
constexpr int kBlockDomainBase = 20000;
constexpr int kBlockMarket = 1;

// The last two characters of the new shares' names.
constexpr const char* kNewShareSuffixes[] = {"新材", "智能", "微电", "生物", "精工"};
constexpr size_t kNewShares = sizeof(kNewShareSuffixes) / sizeof(kNewShareSuffixes[0]);

std::string Hundredths(int64_t n) {
    char sz[32];
    std::snprintf(sz, sizeof(sz), "%s%lld.%02lld", n < 0 ? "-" : "",
                  static_cast<long long>((n < 0 ? -n : n) / 100),
                  static_cast<long long>((n < 0 ? -n : n) % 100));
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

// The trading status the snapshot carries at a time of day (seconds; -1:
// none): 1 before the opening call, 2 in it, 3 continuous, 4 in the
// closing call, 5 after the close.
int TradingStatus(int nClock) {
    if (nClock < 0) return 0;
    if (nClock < 9 * 3600 + 15 * 60) return 1;
    if (nClock < 9 * 3600 + 25 * 60) return 2;
    if (nClock < 14 * 3600 + 57 * 60) return 3;
    if (nClock < 15 * 3600) return 4;
    return 5;
}

// STAR (688xxx of Shanghai) and ChiNext (30xxxx of Shenzhen) codes: 20 %
// limits and after-hours trading.
bool WideLimits(const MarketSecurity& s) {
    return !s.bIndex && ((s.nMarket == 1 && s.code.rfind("688", 0) == 0) ||
                         (s.nMarket == 0 && s.code.rfind("30", 0) == 0));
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

MarketWalk::MarketWalk(uint64_t nSeed, int nCount)
    : m_nSeed(nSeed), m_draws(nSeed), m_starDraws(MarketMix(nSeed ^ kStarStream)) {
    if (nCount < kMinCount) nCount = kMinCount;
    if (nCount > kMaxCount) nCount = kMaxCount;
    m_securities = peer::GenerateMarket(m_draws, nCount);
    m_nStarAt = m_securities.size();
    if (nCount > kMinCount) AddStarStocks();
}

void MarketWalk::AddStarStocks() {
    std::set<std::string> names;
    for (const MarketSecurity& s : m_securities)
        names.insert(s.name);
    long nCode = 688000;
    for (int i = 0; i < kStarStocks; ++i) {
        MarketSecurity s;
        s.nMarket = 1;
        nCode += 1 + static_cast<long>(m_starDraws.Below(5));
        s.code = peer::MarketCode6(nCode);
        do {
            const auto& a = kMarketSyllables[m_starDraws.Below(std::size(kMarketSyllables))];
            const auto& b = kMarketSyllables[m_starDraws.Below(std::size(kMarketSyllables))];
            s.nIndustry = static_cast<int>(m_starDraws.Below(std::size(kMarketBusinesses)));
            const auto& c = kMarketBusinesses[static_cast<size_t>(s.nIndustry)];
            s.name = std::string(a.pszText) + b.pszText + c.pszText;
            s.spell = std::string(a.pszInitial) + b.pszInitial + c.pszInitial;
        } while (!names.insert(s.name).second);
        s.nClose = 1000 + static_cast<int64_t>(m_starDraws.Below(9000));
        s.nLast = s.nHigh = s.nLow = s.nClose;
        s.nVolume = 100 + m_starDraws.Below(50000);
        s.anRecent.fill(s.nClose);
        s.nameGb = peer::ToGb18030(s.name);
        m_securities.push_back(s);
    }
}

double MarketWalk::TradableCapital(const MarketSecurity& s) const {
    return FixedFigures(m_nSeed, s).fTradable;
}

void MarketWalk::Step() {
    for (size_t i = 0; i < m_securities.size(); ++i) {
        MarketSecurity& s = m_securities[i];
        // The STAR stocks walk on draws of their own, so that the others'
        // walks stay as they were before them.
        peer::MarketDraws& draws = i < m_nStarAt ? m_draws : m_starDraws;
        int64_t nStep = 0;
        if (s.bIndex) {
            // 0.01 to 2.00 points either way, never nothing.
            nStep = 1 + static_cast<int64_t>(draws.Below(200));
            if (draws.Below(2) == 0) nStep = -nStep;
        } else {
            nStep = static_cast<int64_t>(draws.Below(7)) - 3;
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
        s.nLastVolume = draws.Below(s.bIndex ? 10000 : 500);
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

ListTable MarketWalk::Lists(uint32_t nToday, int nClock) const {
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
    std::vector<Sum> sums(std::size(kMarketBusinesses));
    auto speed = [](const MarketSecurity& s) {
        const int64_t nBack = s.anRecent[s.nRecentAt];
        return static_cast<double>(s.nLast - nBack) * 100 / static_cast<double>(s.nClose);
    };
    for (const MarketSecurity* p : order) {
        if (p->nIndustry < 0) continue;
        Sum& sum = sums[static_cast<size_t>(p->nIndustry)];
        sum.nClose += p->nClose;
        sum.nLast += p->nLast;
        sum.fSpeed += speed(*p);
        ++sum.nMembers;
    }
    const int nStatus = TradingStatus(nClock);
    const double fTime =
        nClock < 0 ? 0 : nClock / 3600 * 10000 + nClock / 60 % 60 * 100 + nClock % 60;
    for (const MarketSecurity* p : order) {
        const MarketSecurity& s = *p;
        const Fixed f = FixedFigures(m_nSeed, s);
        const double fPrice = Yuan(s.nLast), fClose = Yuan(s.nClose);
        const double fSpeed = speed(s);
        ListSecurity x;
        x.key = {static_cast<int16_t>(s.nMarket), s.code};
        x.name = s.nameGb;
        x.domains = ListDomains(s.nMarket, s.code);
        double fIndustryChange = 0;
        if (s.nIndustry >= 0) {
            x.domains.push_back(IndustryDomain(s.nIndustry));
            x.subCode = std::to_string(kFirstBlockCode + s.nIndustry);
            const Sum& sum = sums[static_cast<size_t>(s.nIndustry)];
            fIndustryChange =
                static_cast<double>(sum.nLast - sum.nClose) * 100 / static_cast<double>(sum.nClose);
        }
        const double fVolume = static_cast<double>(s.nVolume);
        const double fLimit = WideLimits(s) ? 0.2 : 0.1;
        // After-hours volume of the wide-limit codes once their session
        // (15:05) has begun.
        const double fAfterHours = WideLimits(s) && nClock >= 15 * 3600 + 5 * 60
                                       ? static_cast<double>(Figure(m_nSeed, s, 9) % 5000 + 100)
                                       : 0;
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
            {"ZTPRICE", s.bIndex ? 0 : std::round(fClose * (1 + fLimit) * 100) / 100},
            {"DTPRICE", s.bIndex ? 0 : std::round(fClose * (1 - fLimit) * 100) / 100},
            {"ZANGSU", fSpeed},
            {"WTB", f.fOrderRatio},
            {"HqTime", fTime},
            {"HYZF", fIndustryChange},
            // Some stocks are open to margin trading.
            {"FLAG", !s.bIndex && Figure(m_nSeed, s, 8) % 3 == 0 ? 0x2 : 0},
            // STAR stocks: listed under registration, profitable.
            {"SPECTYPE", WideLimits(s) && s.nMarket == 1 ? 50100 : 0},
            {"KSSZT", s.bIndex ? 0 : nStatus},
            {"PHVOL", fAfterHours},
            {"SYLSTA", f.fEarnings > 0 ? fClose / (f.fEarnings * 0.9) : -1},
            {"SYLTTM", f.fEarnings > 0 ? fPrice / (f.fEarnings * 1.05) : -1},
        };
        for (const auto& [pszField, value] : values)
            x.SetValue(pszField, value);
        t.securities.push_back(std::move(x));
    }
    for (size_t k = 0; k < std::size(kMarketBusinesses); ++k) {
        const Sum& sum = sums[k];
        ListBlock b;
        b.key = {kBlockMarket, std::to_string(kFirstBlockCode + static_cast<long>(k))};
        b.name = LoginScenario::ToGb18030(kMarketBusinesses[k].pszBlock);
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
    // The day's counts ride on the two composite indexes' VolInStock, as
    // subscriptions * 1,000,000 + listings * 1,000 + bonds (none here).
    double fSubscriptions = 0, fListings = 0;
    for (const peer::NewShareRecord& r : t.newShares) {
        if (r.n36 == static_cast<int32_t>(nToday)) ++fSubscriptions;
        if (r.n52 == static_cast<int32_t>(nToday)) ++fListings;
    }
    for (ListSecurity& x : t.securities) {
        if ((x.key.nMarket == 1 && x.key.code == "999999") ||
            (x.key.nMarket == 0 && x.key.code == "399001"))
            x.SetValue("VolInStock", fSubscriptions * 1000000 + fListings * 1000);
    }
    return t;
}

std::vector<peer::NewShareRecord> MarketWalk::NewShares(uint32_t nToday) const {
    std::set<std::string> taken;
    for (const MarketSecurity& s : m_securities)
        taken.insert(std::to_string(s.nMarket) + s.code);
    std::vector<peer::NewShareRecord> out;
    long anNext[2] = {301801, 688801};
    const size_t nSyllables = std::size(kMarketSyllables);
    for (size_t i = 0; i < kNewShares; ++i) {
        const int nMarket = static_cast<int>(i % 2);
        long& nCode = anNext[nMarket];
        auto key = [&] {
            std::string k = std::to_string(nMarket);
            k += peer::MarketCode6(nCode);
            return k;
        };
        while (taken.count(key()) != 0)
            ++nCode;
        peer::NewShareRecord r;
        r.key = {static_cast<int16_t>(nMarket), peer::MarketCode6(nCode++)};
        const uint64_t n = MarketMix(m_nSeed + 0x5EED + i);
        r.name = LoginScenario::ToGb18030(std::string(kMarketSyllables[n % nSyllables].pszText) +
                                          kMarketSyllables[(n >> 8) % nSyllables].pszText +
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
