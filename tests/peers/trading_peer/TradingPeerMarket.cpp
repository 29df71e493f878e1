#include "tests/peers/trading_peer/TradingPeerMarket.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "tests/peers/common/MarketGenerator.h"
#include "tests/peers/quote_peer/QuotePeerMarket.h"

namespace tradingpeer {
namespace {

// The customer's name: a family name and a given name of one or two
// syllables, of the centre's own tables.
constexpr const char* kFamilies[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
constexpr const char* kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋",
                                  "勇", "艳", "杰", "涛", "明", "超", "秀", "霞", "平", "刚"};
constexpr int kPositions = 12;
// quote_peer's default market size.
constexpr int kMarketCount = quotepeer::MarketWalk::kDefaultCount;

// The shipped rule file's boards, then the pledge code.
const std::vector<DemoRule> kRules = {
    {0, "00", 1, 0, "深圳主板A股", 2, 0, -1, "股", {1, 1, 1, 100, 100, 1000000}},
    {0, "30", 1, 0, "创业板", 2, 0, -1, "股", {1, 1, 1, 100, 100, 300000}},
    {0, "15", 2, 0, "深圳基金", 3, 0, -1, "份", {1, 1, 1, 100, 100, 1000000}},
    {0, "16", 2, 0, "深圳基金", 3, 0, -1, "份", {1, 1, 1, 100, 100, 1000000}},
    {0, "12", 3, 0, "深圳债券", 3, 0, 0, "张", {1, 1, 1, 10, 10, 100000}},
    {0, "131", 4, 0, "深圳回购", 3, 0, 3, "张", {1, 1, 1, 10, 10, 100000}},
    {0, "20", 1, 2, "深圳B股", 2, 2, -1, "股", {1, 1, 1, 100, 100, 1000000}},
    {1, "60", 1, 1, "上海主板A股", 2, 0, -1, "股", {1, 1, 1, 100, 100, 1000000}},
    {1, "688", 1, 1, "科创板", 2, 0, -1, "股", {1, 1, 1, 1, 200, 100000}},
    {1, "5", 2, 1, "上海基金", 3, 0, -1, "份", {1, 1, 1, 100, 100, 1000000}},
    {1, "11", 3, 1, "上海债券", 3, 0, 0, "手", {1, 1, 1, 1, 1, 10000}},
    {1, "204", 4, 1, "上海回购", 3, 0, 3, "手", {1, 1, 1, 1, 1, 10000}},
    {1, "900", 1, 3, "上海B股", 3, 1, -1, "股", {1, 1, 1, 100, 100, 1000000}},
    {2, "8", 1, 60, "北交所", 2, 0, -1, "股", {1, 1, 1, 1, 100, 1000000}},
    {2, "4", 1, 60, "北交所", 2, 0, -1, "股", {1, 1, 1, 1, 100, 1000000}},
    {2, "92", 1, 60, "北交所", 2, 0, -1, "股", {1, 1, 1, 1, 100, 1000000}},
    // A code that no prefix list places in Shanghai: its rule names it whole.
    {1, kPledgeCode, 3, 1, "上海质押券", 3, 0, 0, "张", {1, 1, 1, 10, 10, 100000}},
};

class Draws {
public:
    explicit Draws(uint64_t nSeed) : m_nState(nSeed ^ 0x7452414445ull) {}
    uint64_t Below(uint64_t n) {
        m_nState += 0x9E3779B97F4A7C15ull;
        return peer::MarketMix(m_nState) % n;
    }

private:
    uint64_t m_nState;
};

std::string Digits(Draws& draws, int n) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>('0' + draws.Below(10));
    return s;
}

}  // namespace

std::string MarketRiskText() {
    return peer::ToGb18030(std::string("风险测评提示{T}{T}{T}") + kMarketRiskTip + "{T}确定");
}

const std::vector<peer::MarketSecurity>& CentreBonds() {
    static const std::vector<peer::MarketSecurity> s_bonds = [] {
        struct Bond {
            int nMarket;
            const char* pszCode;
            const char* pszName;
            int64_t nClose;
        } const bonds[] = {
            {1, "113601", "宏泰转债", 11235},
            {0, "128801", "安康转债", 10489},
            {1, kPledgeCode, "润丰质押", 10000},
        };
        std::vector<peer::MarketSecurity> out;
        for (const Bond& b : bonds) {
            peer::MarketSecurity s;
            s.nMarket = b.nMarket;
            s.code = b.pszCode;
            s.name = b.pszName;
            s.nameGb = peer::ToGb18030(s.name);
            s.nClose = s.nLast = s.nHigh = s.nLow = b.nClose;
            s.anRecent.fill(s.nClose);
            out.push_back(std::move(s));
        }
        return out;
    }();
    return s_bonds;
}

const std::vector<DemoRule>& DemoRules() {
    return kRules;
}

const DemoRule* FindDemoRule(const std::string& code, int nMarket) {
    const DemoRule* pBest = nullptr;
    size_t nBest = 0;
    for (const DemoRule& r : kRules) {
        const size_t n = std::char_traits<char>::length(r.pszPrefix);
        if ((nMarket != -1 && r.nMarket != nMarket) || code.compare(0, n, r.pszPrefix) != 0)
            continue;
        if (n > nBest) {
            pBest = &r;
            nBest = n;
        }
    }
    return pBest;
}

std::string MarketRulesText() {
    std::string text = "SC_NUM=" + std::to_string(kRules.size()) + "\r\n";
    for (size_t i = 0; i < kRules.size(); ++i) {
        const DemoRule& r = kRules[i];
        char szKey[32];
        std::snprintf(szKey, sizeof(szKey), "SC_%04zu=", i + 1);
        text += szKey;
        text += std::to_string(r.nMarket) + "," + r.pszPrefix + "," + std::to_string(r.nType) +
                "," + std::to_string(r.nKind) + "," + r.pszName + "," +
                std::to_string(r.nDecimals) + "," + std::to_string(r.nCurrency) + "," +
                std::to_string(r.nBond) + "," + r.pszUnit + ",";
        for (int n : r.anUnits)
            text += std::to_string(n) + ",";
        text += "0,0,,\r\n";
    }
    return peer::ToGb18030(text);
}

DemoCustomer MakeDemoCustomer(uint64_t nSeed) {
    Draws draws(nSeed);
    DemoCustomer c;
    c.number = "3" + Digits(draws, 9);
    std::string name = kFamilies[draws.Below(std::size(kFamilies))];
    const int nGiven = 1 + static_cast<int>(draws.Below(2));
    for (int i = 0; i < nGiven; ++i)
        name += kGiven[draws.Below(std::size(kGiven))];
    c.nameGb = peer::ToGb18030(name);
    c.channel = std::to_string(32 + draws.Below(4));
    const std::string main = "1" + Digits(draws, 11);
    const std::string sub = "2" + Digits(draws, 11);
    const std::string credit = "9" + Digits(draws, 11);
    c.funds = {
        {main, 0, 0, 0, 0},
        {sub, 1, 0, 0, 0},
        {credit, 0, 1, 0, 0},
    };
    for (DemoFundAccount& f : c.funds) {
        f.nBalance = 1000000 + static_cast<int64_t>(draws.Below(99000000));
        f.nAvailable =
            f.nBalance - static_cast<int64_t>(draws.Below(static_cast<uint64_t>(f.nBalance / 2)));
    }
    const std::string sz = "0" + Digits(draws, 9), sh = "A" + Digits(draws, 9);
    const std::string szCredit = "0" + Digits(draws, 9), shCredit = "E" + Digits(draws, 9);
    const std::string seatSz = Digits(draws, 6), seatSh = Digits(draws, 5);
    c.holders = {
        {sz, 0, sub, 0, seatSz, "1"},
        {sh, 1, "0", 0, seatSh, "1"},
        {szCredit, 0, credit, 1, seatSz, "1"},
        {shCredit, 1, credit, 1, seatSh, "1"},
        {"H" + Digits(draws, 9), 41, main, 0, "", "1"},
        // The pair of the same kind and code without field 246.
        {sz, 0, main, 0, seatSz, ""},
    };
    // A dozen stocks of the market of the same seed (no index).
    const quotepeer::MarketWalk walk(nSeed, kMarketCount);
    std::vector<const peer::MarketSecurity*> stocks, stars;
    for (const peer::MarketSecurity& s : walk.Securities()) {
        if (s.bIndex) continue;
        (s.nMarket == 1 && s.code.starts_with("688") ? stars : stocks).push_back(&s);
    }
    // Copies: the holder list grows below.
    const DemoHolder holderSz = c.holders[0];
    const DemoHolder holderSh = c.holders[1];
    auto add = [&](const peer::MarketSecurity& s, const DemoHolder& h, int64_t nQuantity) {
        DemoPosition p;
        p.nMarket = s.nMarket;
        p.code = s.code;
        p.nameGb = s.nameGb;
        p.nQuantity = nQuantity;
        // Within 20% of the close.
        p.nCost = s.nClose * (80 + static_cast<int64_t>(draws.Below(41))) / 100;
        p.holder = h.code;
        p.nCredit = h.nCredit;
        p.fund = h.nCredit == 1 ? credit : main;
        p.seat = h.seat;
        p.nSellable = nQuantity;
        c.positions.push_back(std::move(p));
        return c.positions.size() - 1;
    };
    auto take = [&]() -> const peer::MarketSecurity& {
        const size_t nAt = draws.Below(stocks.size());
        const peer::MarketSecurity& s = *stocks[nAt];
        stocks.erase(stocks.begin() + static_cast<std::ptrdiff_t>(nAt));
        return s;
    };
    for (int i = 0; i < kPositions && !stocks.empty(); ++i) {
        const peer::MarketSecurity& s = take();
        add(s, s.nMarket == 1 ? holderSh : holderSz,
            100 * (1 + static_cast<int64_t>(draws.Below(50))));
    }
    // The second ordinary Shenzhen holder, drawn after the dozen so that
    // these stay as they were.
    const std::string sz2 = "0" + Digits(draws, 9), seatSz2 = Digits(draws, 6);
    c.holders.push_back({sz2, 0, main, 0, seatSz2, "1"});
    const DemoHolder holderSz2 = c.holders.back();
    // Part of the holdings bought today: every fourth of the dozen.
    for (size_t i = 0; i < c.positions.size(); i += 4) {
        DemoPosition& p = c.positions[i];
        p.nSellable =
            100 * static_cast<int64_t>(draws.Below(static_cast<uint64_t>(p.nQuantity / 100)));
    }
    auto nextStock = [&](int nMarket) -> const peer::MarketSecurity* {
        for (size_t i = 0; i < stocks.size(); ++i) {
            if (stocks[i]->nMarket != nMarket || stocks[i]->code.starts_with("30")) continue;
            const peer::MarketSecurity* p = stocks[i];
            stocks.erase(stocks.begin() + static_cast<std::ptrdiff_t>(i));
            return p;
        }
        return nullptr;
    };
    // A STAR stock, part of it bought today.
    if (!stars.empty()) {
        const size_t n = add(*stars[draws.Below(stars.size())], holderSh,
                             200 + 100 * static_cast<int64_t>(draws.Below(10)));
        c.positions[n].nSellable = c.positions[n].nQuantity - 100;
    }
    // One Shenzhen stock under both ordinary Shenzhen holders, nothing
    // sellable under the first.
    if (const peer::MarketSecurity* s = nextStock(0)) {
        const size_t n = add(*s, holderSz, 100 * (1 + static_cast<int64_t>(draws.Below(20))));
        c.positions[n].nSellable = 0;
        add(*s, holderSz2, 300 + 100 * static_cast<int64_t>(draws.Below(20)));
    }
    // One frozen whole.
    if (const peer::MarketSecurity* s = nextStock(1)) {
        const size_t n = add(*s, holderSh, 100 * (1 + static_cast<int64_t>(draws.Below(20))));
        c.positions[n].nSellable = 0;
        c.positions[n].bFrozen = true;
    }
    // The bonds of the centre: in hands (Shanghai) and sheets (Shenzhen).
    for (const peer::MarketSecurity& s : CentreBonds()) {
        if (s.code == kPledgeCode) continue;
        add(s, s.nMarket == 1 ? holderSh : holderSz,
            10 * (1 + static_cast<int64_t>(draws.Below(30))));
    }
    // The credit account's collateral: a stock of each market.
    for (int nMarket : {0, 1}) {
        if (const peer::MarketSecurity* s = nextStock(nMarket))
            add(*s, DemoHolder(c.holders[nMarket == 0 ? 2 : 3]),
                100 * (1 + static_cast<int64_t>(draws.Below(50))));
    }
    c.counterpart = main;
    return c;
}

std::vector<std::map<WORD, std::string>> DemoLoginRows(const DemoCustomer& customer,
                                                       const std::string& uid) {
    std::vector<std::map<WORD, std::string>> rows;
    rows.push_back({{120, customer.number},
                    {122, customer.nameGb},
                    {125, "9"},
                    {281, "2"},
                    {1212, "7"},
                    {1210, customer.channel},
                    {1232, uid},
                    {293, "demo centre"},
                    {149, "welcome"}});
    for (const DemoFundAccount& f : customer.funds) {
        std::map<WORD, std::string> row = {{120, f.account},
                                           {122, customer.nameGb},
                                           {125, "8"},
                                           {281, std::to_string(f.nCredit)},
                                           {1224, std::to_string(f.nCurrency)},
                                           {1212, "7"},
                                           {1210, customer.channel},
                                           {1232, uid}};
        // The market-order methods of a credit account.
        if (f.nCredit == 1) row[166] = "0,1,2,";
        rows.push_back(std::move(row));
    }
    return rows;
}

bool AnswerMarketFunction(const DemoCustomer& customer, const MarketOptions& options,
                          uint16_t nFunction, RequestSet* pRequest,
                          std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary) {
    switch (nFunction) {
        case 1122: {
            // One page: every holder row but the Hong Kong connect one for a
            // start position "P"; none after it.
            std::string position = pRequest->Get(1207);
            if (!position.empty() && position != "P") {
                pSummary->nTotal = 0;
                return true;
            }
            for (const DemoHolder& h : customer.holders) {
                std::map<WORD, std::string> row = {
                    {123, h.code}, {124, customer.nameGb}, {125, std::to_string(h.nKind)},
                    {121, h.fund}, {173, h.seat},          {281, std::to_string(h.nCredit)},
                    {1213, ""}};
                if (!h.bound.empty()) row[246] = h.bound;
                pRows->push_back(std::move(row));
            }
            return true;
        }
        case 140: {
            const bool bTip = options.risk == "T";
            const std::string text = bTip ? MarketRiskText() : "risk " + options.risk;
            pRows->push_back({{1223, bTip ? "1" : options.risk}, {149, text}});
            return true;
        }
        case 5010:
            // A JSON answer table: head, field names, descriptions, one row.
            pRows->push_back({{1227, std::string("[[0,\"\",1,\"\",0],[\"Token\",\"Expire\"],"
                                                 "[\"\",\"\"],[\"") +
                                         kMarketToken + "\",\"600\"]]"}});
            return true;
        default:
            break;
    }
    return false;
}

}  // namespace tradingpeer
