// The order-entry functions of trading_peer's market mode: the code check
// and quote (102), the holdings (1114) and the maximum quantity (110, 1386)
// of the demo customer (TradingPeerMarket.h) over the demo centre's market:
// quote_peer's MarketWalk of the same seed and count as it starts (codes,
// names, closes and last prices as quote_peer gives them before its first
// step), the centre's bonds and pledge code (CentreBonds), and the market
// rules (DemoRules). Each answer is one row unless said.
//
// Prices: texts with the decimals of the security's rule (2 for stocks, 3
// for bonds and funds). The limits are computed from the close: 20% for
// the growth board (30xxxx), STAR (688xxx) and the bonds, 10% for every
// other stock, rounded to the hundredth.
//
// 102, code check and quote (both requests come as one function):
//   1. The security: field 140 among the centre's securities, in the market
//      of field 100 when the request gives one (a code of another market is
//      not found), else in any market. An index, or a code the market
//      lacks, answers no rows (return number 0).
//   2. 140 the code; 100 its market; 125 the account kind of its rule
//      (kind 0 Shenzhen, 1 Shanghai when it has none).
//   3. 226 the limit-up price, 227 the limit-down price (the texts whose
//      decimals the code check reads).
//   4. 910 the best bid (last − 0.01), 930 the best ask (last + 0.01), each
//      kept within the limits; 949 the last price; 946 the close.
//
// The account of a request: credit when field 123 names a credit holder,
// or, without a holder of the customer in 123, when field 121 names the
// credit fund account; ordinary otherwise. (The trading stack may put its
// cached value in field 121, so the holder decides first.)
//
// 1114, holdings (paged "P", pages of 200 rows):
//   1. The positions of the request's account.
//   2. The page starts at the position of field 1207 ("P" or empty: the
//      first row, "P<n>": row n); every page with rows names the next one,
//      the page after the last row has none.
//   With --holding-rows=N the account's positions are repeated to N rows
//   (row i is position i modulo their count), paged as above.
//   3. One row per position: 140 code, 123 holder code, 121 fund account,
//      173 seat, 201 sellable quantity ("－" for a position frozen whole);
//      for the query page 141 name, 125 the holder's account kind, 200
//      quantity, 202 cost price, 230 last price, 205 market value, 204 and
//      327 profit, 1094 today's profit (yuan), 630 and 632 "0.00", 213 "10"
//      for the position frozen whole and "0" for the others.
//
// 110, maximum quantity (routing tags 5 and 112 come as one function):
//   1. Collateral transfer (tag 112: field 514 or 244 given): 166 is the
//      direction. "0" (into the credit account): the sellable quantity of
//      the code (140) under the ordinary holder of field 244, provided 298
//      is empty or the counterpart account; "1" (out of it): the sellable
//      quantity of the code under the credit holder of field 123 (the first
//      credit position of the code when 123 is empty). 201 that quantity,
//      0 when none.
//   2. Otherwise 130 is the buy/sell flag. Selling flags (1, 5, 6, 16, 68,
//      73, 76, 103): 201 the sellable quantity of the code under the holder
//      of field 123 (the first position of the code in the account when 123
//      is empty) among the positions of the request's account; 0 for none
//      or a position frozen whole.
//   3. Every other flag buys: the funds are the available funds (fen) of
//      the fund account of field 121 when it is one of the request's
//      account, else of that account's renminbi fund account; the price is
//      field 949 (to the hundredth), or the limit-up price when 166 names
//      a market-order method (not 0) or the price is empty or not above 0;
//      201 the largest quantity whose cost (quantity × price, no fees) the
//      funds cover, rounded down to the lot (100 shares; 10 hands or
//      sheets for a bond), 0 for a code the market lacks. Field 301 (the
//      funds the form shows) is not used: the book decides.
//   4. 961 (public offerings) carries the buying maximum of step 3 for
//      every flag.
//   5. 140 the code.
// 1386, maximum quantity of the STAR board: 201 as 110 (steps 2, 3); 211
//   the STAR maximum: for a STAR code the quantity of step 3 not rounded to
//   lots (shares one by one from 200; 0 below 200) when buying, the
//   sellable quantity when selling; for other codes 211 equals 201.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/peers/common/MarketGenerator.h"
#include "tests/peers/trading_peer/TradingPeerData.h"
#include "tests/peers/trading_peer/TradingPeerMarket.h"

namespace tradingpeer {

constexpr int kHoldingPageRows = 200;
constexpr const char* kFrozenText = "－";  // GB18030 in the answers

class DemoCentre {
public:
    explicit DemoCentre(uint64_t nSeed);

    const DemoCustomer& Customer() const { return m_customer; }
    const std::vector<peer::MarketSecurity>& Securities() const { return m_securities; }
    // The security of a code in the market (-1: any); null for a code the
    // market lacks.
    const peer::MarketSecurity* Find(const std::string& code, int nMarket = -1) const;

    // Prices in hundredths.
    static int64_t LimitUp(const peer::MarketSecurity& s);
    static int64_t LimitDown(const peer::MarketSecurity& s);
    // The best ask (last + 0.01) and bid (last − 0.01) of the quote (102),
    // each kept within the limits.
    static int64_t Ask(const peer::MarketSecurity& s);
    static int64_t Bid(const peer::MarketSecurity& s);
    // The decimals of the security's rule (2 without one).
    static int Decimals(const peer::MarketSecurity& s);
    // 100, or 10 for a bond.
    static int64_t Lot(const peer::MarketSecurity& s);
    // The price text of hundredths with the security's decimals.
    static std::string PriceText(const peer::MarketSecurity& s, int64_t nHundredths);
    static bool IsSellFlag(int nFlag);

    // 1 when the request's account (fields 121 and 123) is the credit one.
    int CreditOf(const std::string& fundAccount, const std::string& holder) const;
    // The fund account of that name in the account (credit flag), or the
    // account's first renminbi one.
    const DemoFundAccount& FundOf(const std::string& account, int nCredit) const;
    // The positions of the account (credit flag), in order.
    std::vector<const DemoPosition*> PositionsOf(int nCredit) const;
    // The account's positions at the walk's last prices (their cost where
    // the market lacks the code), hundredths of a yuan.
    int64_t StockValue(int nCredit) const;
    // The sellable quantity of the code under the holder (the first
    // position of the code when holder is empty) among positions.
    static int64_t Sellable(const std::vector<const DemoPosition*>& positions,
                            const std::string& code, const std::string& holder);
    // The buying maximum of funds (fen) at a price (hundredths), whole lots.
    static int64_t BuyMaximum(const peer::MarketSecurity& s, int64_t nFunds, int64_t nPrice,
                              bool bWholeLots = true);
    // The customer to change: for a centre of one owner (the book's copy),
    // never for one that answers on several threads.
    DemoCustomer* MutableCustomer() { return &m_customer; }
    // The last, high and low prices of the securities also in market (the
    // same market and code) become that market's.
    void FollowMarket(const std::vector<peer::MarketSecurity>& market);
    // The rows of the holdings list (1114); 0: one per position.
    int HoldingRows() const { return m_nHoldingRows; }
    void SetHoldingRows(int n) { m_nHoldingRows = n; }

private:
    DemoCustomer m_customer;
    std::vector<peer::MarketSecurity> m_securities;
    int m_nHoldingRows = 0;
};

// A price text in hundredths of a yuan ("12.5", "12.345"); -1 when it is
// empty or not a number. Digits past the hundredth are dropped.
int64_t PriceHundredths(const std::string& text);

// Rows and summary of 102, 1114, 110 and 1386; false for any other function.
bool AnswerOrderFunction(const DemoCentre& centre, uint16_t nFunction, RequestSet* pRequest,
                         std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary);

// The scenario options that change a function's rows (repeatable):
// --norows=ID (success without rows), --empty=ID:FIELD (the field of every
// row empty), --echo-code=ID:CODE (field 140 of every row names CODE).
struct RowScenario {
    std::vector<uint16_t> noRows;
    std::multimap<uint16_t, WORD> empty;
    std::map<uint16_t, std::string> echoCode;
};
// Applies the scenario of function nFunction to its rows.
void ApplyRowScenario(const RowScenario& scenario, uint16_t nFunction,
                      std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary);

}  // namespace tradingpeer
