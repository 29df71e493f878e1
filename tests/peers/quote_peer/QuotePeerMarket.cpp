#include "tests/peers/quote_peer/QuotePeerMarket.h"

#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "tests/peers/common/QuoteAnswers.h"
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

// The last two characters: the line of business.
constexpr Syllable kSuffixes[] = {
    {"科技", "KJ"}, {"股份", "GF"}, {"电子", "DZ"}, {"医药", "YY"}, {"能源", "NY"}, {"材料", "CL"},
    {"银行", "YH"}, {"证券", "ZQ"}, {"建设", "JS"}, {"食品", "SP"}, {"机械", "JX"}, {"传媒", "CM"},
};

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

uint32_t U32At(const std::string& s, size_t n) {
    uint32_t v = 0;
    std::memcpy(&v, s.data() + n, 4);
    return v;
}

uint32_t FloatBits(int64_t nHundredths) {
    return std::bit_cast<uint32_t>(static_cast<float>(nHundredths) / 100.0f);
}

constexpr size_t kMaskRequestHead = 24;
constexpr size_t kMaskKeySize = 24;
constexpr size_t kQuoteCodeWidth = 22;
constexpr uint32_t kDecimals = 2;

}  // namespace

MarketWalk::MarketWalk(uint64_t nSeed, int nCount) : m_nState(nSeed) {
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
    long nShenzhen = 0, nShanghai = 600000 - 1;
    const size_t nSyllables = sizeof(kSyllables) / sizeof(kSyllables[0]);
    const size_t nSuffixes = sizeof(kSuffixes) / sizeof(kSuffixes[0]);
    for (int i = static_cast<int>(m_securities.size()); i < nCount; ++i) {
        MarketSecurity s;
        s.nMarket = static_cast<int>(Below(2));
        long& nCode = s.nMarket == 0 ? nShenzhen : nShanghai;
        nCode += 1 + static_cast<long>(Below(5));
        s.code = Code6(nCode);
        // kMaxCount is far below the number of names the tables make, so a
        // fresh one is always found.
        do {
            const Syllable& a = kSyllables[Below(nSyllables)];
            const Syllable& b = kSyllables[Below(nSyllables)];
            const Syllable& c = kSuffixes[Below(nSuffixes)];
            s.name = std::string(a.pszText) + b.pszText + c.pszText;
            s.spell = std::string(a.pszInitial) + b.pszInitial + c.pszInitial;
        } while (!names.insert(s.name).second);
        s.nClose = 300 + static_cast<int64_t>(Below(6000));
        s.nLast = s.nHigh = s.nLow = s.nClose;
        s.nVolume = 100 + Below(100000);
        m_securities.push_back(s);
    }
}

uint64_t MarketWalk::Next() {
    // splitmix64: the same numbers on every platform and build.
    uint64_t z = (m_nState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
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
        s.nLast += nStep;
        if (s.nLast > s.nHigh) s.nHigh = s.nLast;
        if (s.nLast < s.nLow) s.nLow = s.nLast;
        s.nVolume += Below(s.bIndex ? 10000 : 500);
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

bool MarketWalk::FieldMaskAnswer(const std::string& request, std::string* pBody) const {
    if (request.size() < kMaskRequestHead) return false;
    const size_t nCount = static_cast<uint8_t>(request[22]) | static_cast<uint8_t>(request[23])
                                                                  << 8;
    if (nCount == 0 || request.size() < kMaskRequestHead + kMaskKeySize * nCount) return false;
    const uint32_t nLow = U32At(request, 2), nHigh = U32At(request, 6);
    std::vector<peer::SecurityData> data(nCount);
    std::vector<const MarketSecurity*> found(nCount, nullptr);
    std::vector<peer::FieldMaskItem> items(nCount);
    bool bAny = false;
    for (size_t i = 0; i < nCount; ++i) {
        const size_t at = kMaskRequestHead + kMaskKeySize * i;
        const int16_t nMarket = static_cast<int16_t>(static_cast<uint8_t>(request[at]) |
                                                     static_cast<uint8_t>(request[at + 1]) << 8);
        std::string code = request.substr(at + 2, kQuoteCodeWidth);
        code.resize(std::strlen(code.c_str()));
        items[i].key.nMarket = nMarket;
        items[i].key.code = code;
        for (const MarketSecurity& s : m_securities) {
            if (s.nMarket != nMarket || s.code != code) continue;
            found[i] = &s;
            data[i].name = LoginScenario::ToGb18030(s.name);
            items[i].pData = &data[i];
            bAny = true;
        }
    }
    if (!bAny) return false;
    std::string body = peer::FieldMaskAnswer(nLow, nHigh, items);
    const size_t nRow = peer::kFieldMaskItemHead +
                        4 * static_cast<size_t>(std::popcount(nLow) + std::popcount(nHigh));
    std::vector<std::pair<size_t, std::string>> patches;
    for (size_t i = 0; i < nCount; ++i) {
        if (found[i] == nullptr) continue;
        const MarketSecurity& s = *found[i];
        const std::map<int, uint32_t> values = {
            {0, FloatBits(s.nClose)},
            {1, FloatBits(s.nClose)},
            {2, FloatBits(s.nHigh)},
            {3, FloatBits(s.nLow)},
            {4, FloatBits(s.nLast)},
            {5, static_cast<uint32_t>(s.nVolume > 0xFFFFFFFFull ? 0xFFFFFFFFull : s.nVolume)},
            // Turnover: the volume in hands at the last price.
            {7,
             std::bit_cast<uint32_t>(static_cast<float>(s.nVolume) * static_cast<float>(s.nLast))},
            {31, kDecimals},
        };
        size_t nAt = peer::kFieldMaskHead + i * nRow + peer::kFieldMaskItemHead;
        for (int nBit = 0; nBit < 32; ++nBit) {
            if (((nLow >> nBit) & 1) == 0) continue;
            const auto it = values.find(nBit);
            if (it != values.end())
                patches.push_back(
                    {nAt, std::string(reinterpret_cast<const char*>(&it->second), 4)});
            nAt += 4;
        }
    }
    *pBody = peer::Malform(body, -1, patches);
    return true;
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
        lines.push_back("stock " + std::to_string(s.nMarket) + " " + s.code +
                        " name=" + LoginScenario::ToGb18030(s.name) +
                        " close=" + Hundredths(s.nClose) + " open=" + Hundredths(s.nClose) +
                        " now=" + Hundredths(s.nLast) + " high=" + Hundredths(s.nHigh) +
                        " low=" + Hundredths(s.nLow) + " vol=" + std::to_string(s.nVolume));
    }
    return lines;
}

}  // namespace quotepeer
