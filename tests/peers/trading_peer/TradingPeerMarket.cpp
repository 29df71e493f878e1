#include "tests/peers/trading_peer/TradingPeerMarket.h"

#include <iterator>

#include "tests/peers/common/MarketGenerator.h"

namespace tradingpeer {
namespace {

// The customer's name: a family name and a given name of one or two
// syllables, of the centre's own tables.
constexpr const char* kFamilies[] = {"王", "李", "张", "刘", "陈", "杨", "赵", "黄", "周", "吴"};
constexpr const char* kGiven[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊", "军", "洋",
                                  "勇", "艳", "杰", "涛", "明", "超", "秀", "霞", "平", "刚"};
constexpr int kPositions = 12;
// quote_peer's default market size.
constexpr int kMarketCount = 300;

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
    peer::MarketDraws marketDraws(nSeed);
    const std::vector<peer::MarketSecurity> market =
        peer::GenerateMarket(marketDraws, kMarketCount);
    std::vector<const peer::MarketSecurity*> stocks;
    for (const peer::MarketSecurity& s : market)
        if (!s.bIndex) stocks.push_back(&s);
    for (int i = 0; i < kPositions && !stocks.empty(); ++i) {
        const size_t nAt = draws.Below(stocks.size());
        const peer::MarketSecurity& s = *stocks[nAt];
        stocks.erase(stocks.begin() + static_cast<std::ptrdiff_t>(nAt));
        DemoPosition p;
        p.nMarket = s.nMarket;
        p.code = s.code;
        p.nameGb = s.nameGb;
        p.nQuantity = 100 * (1 + static_cast<int64_t>(draws.Below(50)));
        // Within 20% of the close.
        p.nCost = s.nClose * (80 + static_cast<int64_t>(draws.Below(41))) / 100;
        c.positions.push_back(std::move(p));
    }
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
