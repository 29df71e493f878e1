// trading_peer's market mode ("--market[=SEED]"): a demo trading centre with
// one demo customer per process, generated from the seed over quote_peer's
// generated market of the same seed (so both peers name the same codes).
//
// The demo state, which the order, query, bank and password functions of
// later work read and change:
//   - the customer: number, name (GB18030), branch 7, order channel;
//   - fund accounts: the ordinary main account in renminbi (currency 0), an
//     ordinary sub account in US dollars (currency 1), a credit account;
//   - holder accounts: kinds 0 and 1 of the ordinary accounts (the kind-0
//     one bound to the sub fund account by field 121, the kind-1 one with
//     field 121 "0"), kinds 0 and 1 with credit flag 1, a kind-41 Hong Kong
//     connect account, a second kind-0 row of the same code without
//     field 246, and a second ordinary Shenzhen holder (kind 0, bound to
//     the main account): the ordinary holders, kinds 0, 1, 0 and 0 in
//     order, are the counterpart holders of a collateral transfer, whose
//     counterpart account is the ordinary main fund account;
//   - funds per currency (balance and available, in fen: exact cents);
//   - positions: a dozen stocks of the market with quantity and cost price
//     (under the ordinary holder of their market, the first holder row of
//     that kind), then the positions order entry needs: a STAR stock, a
//     stock under both ordinary Shenzhen holders, one frozen whole, a
//     Shanghai bond in hands, a Shenzhen bond in sheets, and two positions
//     of the credit account; every fourth of the dozen and the STAR stock
//     have a sellable quantity below their holdings, and the pair nothing
//     sellable under the first holder.
// The market rules (DemoRules, MarketRulesText) cover every board the
// market, the bonds and the order form's code rules need, and the exact
// pledge code kPledgeCode of Shanghai.
// Answers: login 100 (rows of the customer number, kind 9, and of each
// fund account; with --login-rows those of its file,
// TradingPeerLoginRows.h), holder accounts 1122 (page "P"), the
// suitability check 140 (fields 1223 and 149 by --market-risk) and the
// token 5010 (field 1227, a JSON answer table with "Token"); the
// order-entry functions are TradingPeerOrders.h's.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/peers/common/MarketGenerator.h"
#include "tests/peers/trading_peer/TradingPeerData.h"

namespace tradingpeer {

constexpr uint64_t kMarketDefaultSeed = 58;
constexpr const char* kMarketToken = "QIMSSO-TOKEN-0001";

struct DemoFundAccount {
    std::string account;
    int nCurrency = 0;                     // 0 renminbi, 1 US dollars
    int nCredit = 0;                       // field 281
    int64_t nBalance = 0, nAvailable = 0;  // hundredths
};

struct DemoHolder {
    std::string code;
    int nKind = 0;      // 0 Shenzhen, 1 Shanghai, 41 Hong Kong connect
    std::string fund;   // field 121 ("0": none)
    int nCredit = 0;    // field 281
    std::string seat;   // field 173
    std::string bound;  // field 246 ("" when absent)
};

struct DemoPosition {
    int nMarket = 0;
    std::string code;
    std::string nameGb;
    int64_t nQuantity = 0;
    int64_t nCost = 0;   // hundredths of a yuan
    std::string holder;  // the holder code (field 123)
    std::string fund;    // the fund account (field 121)
    std::string seat;    // field 173
    int nCredit = 0;     // 1: a position of the credit account
    int64_t nSellable = 0;
    bool bFrozen = false;  // frozen whole: nothing sellable, shown "－"
};

struct DemoCustomer {
    std::string number;  // the customer number (login kind 9)
    std::string nameGb;
    std::string channel;
    std::vector<DemoFundAccount> funds;  // main, sub, credit
    std::vector<DemoHolder> holders;
    std::vector<DemoPosition> positions;
    // The counterpart of a collateral transfer: the ordinary fund account
    // (the password is the login's).
    std::string counterpart;
};

// The exact pledge code of Shanghai among the market rules.
constexpr const char* kPledgeCode = "090001";

// The securities of the centre beyond quote_peer's market: a Shanghai bond
// (in hands), a Shenzhen bond (in sheets) and the pledge code, prices in
// hundredths, the last price at the close.
const std::vector<peer::MarketSecurity>& CentreBonds();

// One market rule as the trade core's rule file states it: market, code
// prefix (or whole code), kind, account kind, name (UTF-8), price
// decimals, currency, bond flag (-1 none, 0 bond, 3 repurchase), unit
// (UTF-8), the six quantity units and limits, and the name rule.
struct DemoRule {
    int nMarket;
    const char* pszPrefix;
    int nType;
    int nKind;
    const char* pszName;
    int nDecimals;
    int nCurrency;
    int nBond;
    const char* pszUnit;
    int anUnits[6];
};

// The rules, most general first.
const std::vector<DemoRule>& DemoRules();
// The rule of the longest prefix of code in the market (-1: any market);
// null when none covers it.
const DemoRule* FindDemoRule(const std::string& code, int nMarket);
// The rule file "jycfg/scinfo2.ini" of the rules (GB18030), for a test's
// scratch home.
std::string MarketRulesText();

// The same seed gives the same customer, accounts and positions.
DemoCustomer MakeDemoCustomer(uint64_t nSeed);

// The rows of a successful login 100: the customer-number row (kind 9, 281
// "2") and one row per fund account, the first with the messages 293 and
// 149.
std::vector<std::map<WORD, std::string>> DemoLoginRows(const DemoCustomer& customer,
                                                       const std::string& uid);

// The suitability check's scenario (--market-risk): "0", "1", "3" as field
// 1223 with a short 149, or "T": 1223 "1" with a 149 text of the
// "{T}{T}{T}" form.
struct MarketOptions {
    std::string risk = "1";
};

// Rows and summary of 1122, 140 and 5010; false for any other function.
bool AnswerMarketFunction(const DemoCustomer& customer, const MarketOptions& options,
                          uint16_t nFunction, RequestSet* pRequest,
                          std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary);

// The 149 text of scenario "T" (GB18030): its popup text is kMarketRiskTip.
std::string MarketRiskText();
constexpr const char* kMarketRiskTip = "您的风险承受能力等级即将到期，请及时重新评估。";

}  // namespace tradingpeer
