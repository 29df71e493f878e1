/*
 * Answers quotes, holdings and order maxima from one demo centre, which joins the seed's customer
 * with the securities of the same seed's market and the centre's bonds. AnswerOrderFunction picks
 * the answer by function number, and the answer functions read the request fields and turn them
 * into rows through the centre's lookups. Prices and amounts stay integers in hundredths until
 * they are written as text. ApplyRowScenario works on finished rows, so it has to run after the
 * answer.
 */
#include "tests/peers/trading_peer/TradingPeerOrders.h"

#include <algorithm>
#include <cstdlib>

#include "tests/peers/quote_peer/QuotePeerMarket.h"

namespace tradingpeer {

// Reads a decimal price without floating point: "12.5" gives 1250 and "12.345" gives 1234, as
// digits after the second are dropped. Empty text and text that starts with neither a number nor a
// point give -1, which AnswerMaximum treats like a missing price.
int64_t PriceHundredths(const std::string& text) {
    if (text.empty()) return -1;
    char* pEnd = nullptr;
    const long long nWhole = std::strtoll(text.c_str(), &pEnd, 10);
    // strtoll leaves the end pointer at the start when it finds no digits; a leading point is
    // still accepted, so ".5" gives 50.
    if (pEnd == text.c_str() && *pEnd != '.') return -1;
    int64_t n = static_cast<int64_t>(nWhole) * 100;
    if (*pEnd == '.') {
        ++pEnd;
        int64_t nScale = 10;
        // The scale runs 10, 1, 0, and reaching 0 ends the loop after two decimals.
        while (*pEnd >= '0' && *pEnd <= '9' && nScale > 0) {
            n += (*pEnd - '0') * nScale;
            nScale /= 10;
            ++pEnd;
        }
    }
    return n;
}

namespace {

using Rows = std::vector<std::map<WORD, std::string>>;

// Chooses the 20 percent price band: Shenzhen codes from 30, Shanghai codes from 688, and whatever
// a rule marks as bond or repurchase (bond flag 0 or more). The rest get 10 percent.
bool WideLimits(const peer::MarketSecurity& s) {
    const DemoRule* pRule = FindDemoRule(s.code, s.nMarket);
    return (s.nMarket == 0 && s.code.starts_with("30")) ||
           (s.nMarket == 1 && s.code.starts_with("688")) || (pRule != nullptr && pRule->nBond >= 0);
}

void AnswerQuote(const DemoCentre& centre, RequestSet* pRequest, Rows* pRows) {
    const std::string market = pRequest->Get(100);
    // An empty market field searches both markets through -1. An unknown code leaves the answer
    // without rows rather than failing it.
    const peer::MarketSecurity* s =
        centre.Find(pRequest->Get(140), market.empty() ? -1 : std::atoi(market.c_str()));
    if (s == nullptr) return;
    const DemoRule* pRule = FindDemoRule(s->code, s->nMarket);
    const int64_t nUp = DemoCentre::LimitUp(*s), nDown = DemoCentre::LimitDown(*s);
    auto price = [&](int64_t n) { return DemoCentre::PriceText(*s, n); };
    pRows->push_back({{140, s->code},
                      {100, std::to_string(s->nMarket)},
                      {125, std::to_string(pRule != nullptr ? pRule->nKind : s->nMarket)},
                      {226, price(nUp)},
                      {227, price(nDown)},
                      {910, price(DemoCentre::Bid(*s))},
                      {930, price(DemoCentre::Ask(*s))},
                      {949, price(s->nLast)},
                      {946, price(s->nClose)}});
}

// Lists one page of the positions of either the ordinary or the credit side. The side comes from
// the holder in field 123 first, then from the fund account in field 121.
void AnswerHoldings(const DemoCentre& centre, RequestSet* pRequest, Rows* pRows,
                    Summary* pSummary) {
    const std::vector<const DemoPosition*> positions =
        centre.PositionsOf(centre.CreditOf(pRequest->Get(121), pRequest->Get(123)));
    std::string position = pRequest->Get(1207);
    if (!position.empty() && position[0] == 'P') position.erase(0, 1);
    const size_t nStart = static_cast<size_t>(std::max(0, std::atoi(position.c_str())));
    // A positive HoldingRows replaces the real count, and the loop then repeats the positions by
    // index modulo their number: with 16 positions, row 16 shows position 0 again. Without
    // positions the count stays 0, so the modulo is never reached with a zero divisor.
    const size_t nRows = centre.HoldingRows() > 0 && !positions.empty()
                             ? static_cast<size_t>(centre.HoldingRows())
                             : positions.size();
    // A start beyond the last row puts the end before the start; the loop then does not run and no
    // next page is named.
    const size_t nEnd = std::min(nRows, nStart + kHoldingPageRows);
    static const std::string s_frozen = peer::ToGb18030(kFrozenText);
    const DemoCustomer& customer = centre.Customer();
    for (size_t i = nStart; i < nEnd; ++i) {
        const DemoPosition& p = *positions[i % positions.size()];
        std::map<WORD, std::string> row = {
            {140, p.code},
            {123, p.holder},
            {121, p.fund},
            {173, p.seat},
            {201, p.bFrozen ? s_frozen : std::to_string(p.nSellable)}};
        // The query page's columns: name, kind, quantity, cost and last
        // price, profits and market value (in the security's currency).
        const peer::MarketSecurity* s = centre.Find(p.code, p.nMarket);
        // The market gives a first guess of the kind, and a holder row with the same code and
        // credit flag overrides it.
        int nKind = p.nMarket == 1 ? 1 : 0;
        for (const DemoHolder& h : customer.holders)
            if (h.code == p.holder && h.nCredit == p.nCredit) nKind = h.nKind;
        // A position whose security is not found is valued at cost, so both its profit and its
        // change since the close come out as zero.
        const int64_t nLast = s != nullptr ? s->nLast : p.nCost;
        const int64_t nClose = s != nullptr ? s->nClose : p.nCost;
        row[141] = p.nameGb;
        row[125] = std::to_string(nKind);
        row[200] = std::to_string(p.nQuantity);
        row[202] = YuanText(p.nCost);
        row[230] = YuanText(nLast);
        // Hundredths times a quantity are still hundredths, so YuanText fits the totals as well as
        // the prices.
        row[205] = YuanText(nLast * p.nQuantity);
        row[204] = YuanText((nLast - p.nCost) * p.nQuantity);
        row[327] = row[204];
        row[630] = "0.00";
        row[632] = "0.00";
        // The gain since the previous close, unlike field 204 above, which counts from the cost
        // price.
        row[1094] = YuanText((nLast - nClose) * p.nQuantity);
        // The position frozen whole is the one row of registration flag 10.
        row[213] = p.bFrozen ? "10" : "0";
        pRows->push_back(std::move(row));
    }
    if (nEnd > nStart) pSummary->nextPage = std::to_string(nEnd);
    pSummary->nTotal = 0;
}

// Serves two questions: how much collateral can be transferred, and how much can be bought or
// sold. Function 110 means the transfer when field 514 or 244 is filled; otherwise 110 and 1386
// share the order calculation and differ in the extra field they add.
void AnswerMaximum(const DemoCentre& centre, uint16_t nFunction, RequestSet* pRequest,
                   Rows* pRows) {
    const std::string code = pRequest->Get(140);
    const std::string fund = pRequest->Get(121), holder = pRequest->Get(123);
    const int nCredit = centre.CreditOf(fund, holder);
    const DemoCustomer& customer = centre.Customer();
    std::map<WORD, std::string> row = {{140, code}};
    if (nFunction == 110 && (!pRequest->Get(514).empty() || !pRequest->Get(244).empty())) {
        // The collateral transfer.
        int64_t n = 0;
        const std::string counterpart = pRequest->Get(298);
        // "0" takes the amount from the ordinary positions, under the holder in field 244, and
        // other values take it from the credit positions under field 123. A counterpart account
        // that is not the customer's leaves the answer at 0.
        if (pRequest->Get(166) == "0") {
            if (counterpart.empty() || counterpart == customer.counterpart) {
                n = DemoCentre::Sellable(centre.PositionsOf(0), code, pRequest->Get(244));
            }
        } else {
            n = DemoCentre::Sellable(centre.PositionsOf(1), code, holder);
        }
        row[201] = std::to_string(n);
        pRows->push_back(std::move(row));
        return;
    }
    const peer::MarketSecurity* s = centre.Find(code);
    const int nFlag = std::atoi(pRequest->Get(130).c_str());
    int64_t nBuy = 0, nBuyShares = 0;
    if (s != nullptr) {
        int64_t nPrice = PriceHundredths(pRequest->Get(949));
        // Without a usable price, or with a non-zero field 166, the limit-up price stands in. As
        // the highest price allowed it gives the smallest quantity, so the funds cover the order
        // at any price within the limits.
        if (nPrice <= 0 || std::atoi(pRequest->Get(166).c_str()) != 0)
            nPrice = DemoCentre::LimitUp(*s);
        const int64_t nFunds = centre.FundOf(fund, nCredit).nAvailable;
        nBuy = DemoCentre::BuyMaximum(*s, nFunds, nPrice);
        nBuyShares = DemoCentre::BuyMaximum(*s, nFunds, nPrice, false);
    }
    const bool bSell = DemoCentre::IsSellFlag(nFlag);
    // The sellable amount needs no security record, so it is answered even for a code Find does
    // not know, where the buy side stays 0.
    const int64_t nSellable =
        bSell ? DemoCentre::Sellable(centre.PositionsOf(nCredit), code, holder) : 0;
    const int64_t nMax = bSell ? nSellable : nBuy;
    row[201] = std::to_string(nMax);
    // Function 110 reports the buying maximum here even when field 201 holds the selling one.
    if (nFunction == 110) row[961] = std::to_string(nBuy);
    if (nFunction == 1386) {
        int64_t nStar = nMax;
        // STAR stocks are bought in single shares from 200 up. Funds for 350 shares give 300 in
        // field 201 and 350 here; funds for 199 give 100 there and 0 here.
        if (s != nullptr && s->nMarket == 1 && s->code.starts_with("688"))
            nStar = bSell ? nSellable : (nBuyShares >= 200 ? nBuyShares : 0);
        row[211] = std::to_string(nStar);
    }
    pRows->push_back(std::move(row));
}

}  // namespace

// Customer and market walk take the same seed, so the stocks in the customer's positions can be
// found among the securities. The bonds are added after the market's own securities.
DemoCentre::DemoCentre(uint64_t nSeed) : m_customer(MakeDemoCustomer(nSeed)) {
    const quotepeer::MarketWalk walk(nSeed, quotepeer::MarketWalk::kDefaultCount);
    m_securities = walk.Securities();
    for (const peer::MarketSecurity& s : CentreBonds())
        m_securities.push_back(s);
}

// Takes over last, high and low by market and code. The close is left alone, so the price limits
// computed from it do not move. Securities the given market lacks, keep their prices.
void DemoCentre::FollowMarket(const std::vector<peer::MarketSecurity>& market) {
    std::map<std::pair<int, std::string>, const peer::MarketSecurity*> byCode;
    // The map points into the caller's vector and is used within this call alone.
    for (const peer::MarketSecurity& s : market)
        byCode[{s.nMarket, s.code}] = &s;
    for (peer::MarketSecurity& s : m_securities) {
        const auto it = byCode.find({s.nMarket, s.code});
        if (it == byCode.end()) continue;
        s.nLast = it->second->nLast;
        s.nHigh = it->second->nHigh;
        s.nLow = it->second->nLow;
    }
}

// Returns the first match, or null. Indices are skipped so that a code shared by an index and a
// stock yields the stock. The pointer refers into the centre's own list and must not outlive it.
const peer::MarketSecurity* DemoCentre::Find(const std::string& code, int nMarket) const {
    for (const peer::MarketSecurity& s : m_securities) {
        if (s.code == code && !s.bIndex && (nMarket == -1 || s.nMarket == nMarket)) return &s;
    }
    return nullptr;
}

// Adding 50 before the division rounds half a fen up: a close of 1005 at 10 percent gives 1105.5,
// hence 1106.
int64_t DemoCentre::LimitUp(const peer::MarketSecurity& s) {
    const int nPercent = WideLimits(s) ? 20 : 10;
    return (s.nClose * (100 + nPercent) + 50) / 100;
}

// Rounds the same way as the upper limit: a close of 1005 at 10 percent gives 904.5, hence 905.
int64_t DemoCentre::LimitDown(const peer::MarketSecurity& s) {
    const int nPercent = WideLimits(s) ? 20 : 10;
    return (s.nClose * (100 - nPercent) + 50) / 100;
}

int DemoCentre::Decimals(const peer::MarketSecurity& s) {
    const DemoRule* pRule = FindDemoRule(s.code, s.nMarket);
    return pRule != nullptr ? pRule->nDecimals : 2;
}

// Bonds and repurchases count in tens, other securities, including those without a rule, in
// hundreds.
int64_t DemoCentre::Lot(const peer::MarketSecurity& s) {
    const DemoRule* pRule = FindDemoRule(s.code, s.nMarket);
    return pRule != nullptr && pRule->nBond >= 0 ? 10 : 100;
}

// One fen above the last price, held within the limits: at limit-up the ask equals the last price
// instead of passing it.
int64_t DemoCentre::Ask(const peer::MarketSecurity& s) {
    return std::clamp<int64_t>(s.nLast + 1, LimitDown(s), LimitUp(s));
}

int64_t DemoCentre::Bid(const peer::MarketSecurity& s) {
    return std::clamp<int64_t>(s.nLast - 1, LimitDown(s), LimitUp(s));
}

// Writes two decimals and pads with zeros up to the rule's number: 1234 becomes "12.34", or
// "12.340" with three decimals. The amount must not be negative, because the digits come straight
// from the remainder.
std::string DemoCentre::PriceText(const peer::MarketSecurity& s, int64_t nHundredths) {
    std::string text = std::to_string(nHundredths / 100) + ".";
    const int64_t nCents = nHundredths % 100;
    text += static_cast<char>('0' + nCents / 10);
    text += static_cast<char>('0' + nCents % 10);
    for (int i = 2; i < Decimals(s); ++i)
        text += '0';
    return text;
}

// Flags outside this list count as buying, and so does the 0 that atoi makes of an empty field
// 130.
bool DemoCentre::IsSellFlag(int nFlag) {
    for (int n : {1, 5, 6, 16, 68, 73, 76, 103})
        if (n == nFlag) return true;
    return false;
}

// The holder decides before the fund account. An empty holder is skipped, and when neither is
// known the ordinary side, 0, is assumed.
int DemoCentre::CreditOf(const std::string& fundAccount, const std::string& holder) const {
    for (const DemoHolder& h : m_customer.holders)
        if (!holder.empty() && h.code == holder) return h.nCredit;
    for (const DemoFundAccount& f : m_customer.funds)
        if (f.account == fundAccount) return f.nCredit;
    return 0;
}

// Falls back in steps: the exact account with the wanted credit flag, then the renminbi account of
// that flag, then the first account. The customer must therefore have at least one fund account.
// The reference points into the centre's customer.
const DemoFundAccount& DemoCentre::FundOf(const std::string& account, int nCredit) const {
    for (const DemoFundAccount& f : m_customer.funds)
        if (f.account == account && f.nCredit == nCredit) return f;
    for (const DemoFundAccount& f : m_customer.funds)
        if (f.nCredit == nCredit && f.nCurrency == 0) return f;
    return m_customer.funds.front();
}

// The pointers refer to the customer's own positions, in their original order, which Sellable
// relies on for its first match.
std::vector<const DemoPosition*> DemoCentre::PositionsOf(int nCredit) const {
    std::vector<const DemoPosition*> out;
    for (const DemoPosition& p : m_customer.positions)
        if (p.nCredit == nCredit) out.push_back(&p);
    return out;
}

// Sums last price times quantity in hundredths, falling back to the cost price like the holdings
// answer.
int64_t DemoCentre::StockValue(int nCredit) const {
    int64_t nValue = 0;
    for (const DemoPosition* p : PositionsOf(nCredit)) {
        const peer::MarketSecurity* s = Find(p->code, p->nMarket);
        nValue += (s != nullptr ? s->nLast : p->nCost) * p->nQuantity;
    }
    return nValue;
}

// Takes the first matching position and adds nothing up. An empty holder matches any, so a stock
// held under two holders then gives the amount of the first; a frozen position gives 0 whatever
// its sellable quantity.
int64_t DemoCentre::Sellable(const std::vector<const DemoPosition*>& positions,
                             const std::string& code, const std::string& holder) {
    for (const DemoPosition* p : positions) {
        if (p->code != code || (!holder.empty() && p->holder != holder)) continue;
        return p->bFrozen ? 0 : p->nSellable;
    }
    return 0;
}

// Divides funds by price, both in hundredths, without fees. Funds of 1000000 at 1234 buy 810;
// whole lots make that 800 for a stock and leave 810 for a bond.
int64_t DemoCentre::BuyMaximum(const peer::MarketSecurity& s, int64_t nFunds, int64_t nPrice,
                               bool bWholeLots) {
    if (nPrice <= 0 || nFunds <= 0) return 0;
    const int64_t n = nFunds / nPrice;
    if (!bWholeLots) return n;
    const int64_t nLot = Lot(s);
    return n / nLot * nLot;
}

// A false return leaves rows and summary untouched, so the caller can still try another answer
// function.
bool AnswerOrderFunction(const DemoCentre& centre, uint16_t nFunction, RequestSet* pRequest,
                         std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary) {
    switch (nFunction) {
        case 102:
            AnswerQuote(centre, pRequest, pRows);
            return true;
        case 1114:
            AnswerHoldings(centre, pRequest, pRows, pSummary);
            return true;
        case 110:
        case 1386:
            AnswerMaximum(centre, nFunction, pRequest, pRows);
            return true;
        default:
            return false;
    }
}

// Changes a finished answer for a test scenario. Dropping the rows comes first and ends the work.
void ApplyRowScenario(const RowScenario& scenario, uint16_t nFunction,
                      std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary) {
    if (std::find(scenario.noRows.begin(), scenario.noRows.end(), nFunction) !=
        scenario.noRows.end()) {
        pRows->clear();
        pSummary->nTotal = 0;
        // The next position has to go with the rows, or the empty answer would still announce
        // another page.
        pSummary->nextPage.clear();
        return;
    }
    // One function can have several fields to blank, hence the range. Blanking a field the row
    // lacks adds it as empty.
    const auto [first, last] = scenario.empty.equal_range(nFunction);
    for (auto& row : *pRows) {
        for (auto it = first; it != last; ++it)
            row[it->second].clear();
        // Runs after the blanking, so a replacement code wins when field 140 is also on the blank
        // list.
        if (auto it = scenario.echoCode.find(nFunction); it != scenario.echoCode.end())
            row[140] = it->second;
    }
}

}  // namespace tradingpeer
