/*
 * Answers two lookups about a single security code, functions 178 and 1124, as rows that map field
 * IDs to text. AnswerLookupFunction first finds the security, in the centre or made from a
 * repurchase rule, and then builds the rows from it, the demo rules and the scenario.
 * ParseLookupOption fills that scenario while the command line is read; the answers only read it.
 * Rule names, unit words and risk texts are converted to GB18030 on their way into a row.
 */
#include "tests/peers/trading_peer/TradingPeerLookup.h"

#include <cstdlib>

namespace tradingpeer {
namespace {

using Row = std::map<WORD, std::string>;

std::string Gb(const std::string& utf8) {
    return peer::ToGb18030(utf8);
}

// The security of the code, or one made from a repurchase rule.
bool FindLookupSecurity(const DemoCentre& centre, const std::string& code,
                        peer::MarketSecurity* pSecurity) {
    if (const peer::MarketSecurity* s = centre.Find(code)) {
        *pSecurity = *s;
        return true;
    }
    // A bare code names no market, so -1 is passed and the market is taken from the rule that is
    // found.
    const DemoRule* pRule = FindDemoRule(code, -1);
    if (pRule == nullptr || pRule->nBond != 3 || code.size() != 6) return false;
    // The last price is not set here; InfoRow leaves field 145 empty unless that price is above 0.
    pSecurity->nMarket = pRule->nMarket;
    pSecurity->code = code;
    pSecurity->name = pRule->pszName;
    pSecurity->nameGb = Gb(pRule->pszName);
    return true;
}

// Tests the security's own market, not the one a row names, so both rows of a --dual board code
// carry the protection fields.
bool IsBoard(const peer::MarketSecurity& s) {
    return (s.nMarket == 1 && s.code.starts_with("688")) ||
           (s.nMarket == 0 && s.code.starts_with("30"));
}

// nMarket goes into field 100 and nowhere else. Rule, decimals and lot follow s.nMarket, so the
// two rows of a --dual code differ in that field alone.
Row MarketRow(const peer::MarketSecurity& s, int nMarket) {
    const DemoRule* pRule = FindDemoRule(s.code, s.nMarket);
    const int nDecimals = DemoCentre::Decimals(s);
    // The step is one unit of the last decimal: 2 decimals add one zero and give "0.01", 3 give
    // "0.001".
    std::string step = "0.";
    for (int i = 1; i < nDecimals; ++i)
        step += '0';
    step += '1';
    const std::string lot = std::to_string(DemoCentre::Lot(s));
    Row row = {{140, s.code},
               {100, std::to_string(nMarket)},
               {141, s.nameGb},
               {1228, std::to_string(nDecimals)},
               {958, std::to_string(pRule != nullptr ? pRule->nBond : -1)},
               {962, lot},
               {961, "1000000"},
               {963, lot},
               {964, lot},
               {226, step},
               {227, step},
               {133, pRule != nullptr ? Gb(pRule->pszUnit) : std::string()}};
    if (IsBoard(s)) {
        row[1099] = s.code.starts_with("688") ? "1" : "0";
        row[1098] = "range=10,ratio=2";
        row[251] = Gb("买入价格不能高于保护限价{T}卖出价格不能低于保护限价");
        row[252] = Gb("市价买入保护限价{T}市价卖出保护限价");
        row[253] = Gb("本证券有价格笼子");
        // The entries of 166 and 194 pair up by position, so both lists need the same length and
        // order: "10", the fourth method, goes with the fourth name.
        row[166] = "0,1,2,10,";
        row[194] = Gb("限价委托,对方最优价格,本方最优价格,盘后定价委托,");
    }
    return row;
}

Row InfoRow(const DemoCentre& centre, const LookupScenario& scenario, const peer::MarketSecurity& s,
            RequestSet* pRequest) {
    const DemoRule* pRule = FindDemoRule(s.code, s.nMarket);
    const int nCredit = centre.CreditOf(pRequest->Get(121), pRequest->Get(123));
    Row row = {{141, s.nameGb},
               {301, YuanText(centre.FundOf(pRequest->Get(121), nCredit).nAvailable)},
               {145, s.nLast > 0 ? DemoCentre::PriceText(s, s.nLast) : std::string()},
               {133, pRule != nullptr ? Gb(pRule->pszUnit) : std::string()},
               {187, std::to_string(DemoCentre::Lot(s))},
               {252, "1"},
               {1223, "0"},
               {149, ""},
               {1284, LookupDisclosureId(s.code)}};
    // Overwrites the defaults set above, so it has to come after the row is made.
    if (auto it = scenario.risk.find(s.code); it != scenario.risk.end()) {
        row[1223] = it->second.first;
        row[149] = Gb(it->second.second);
    }
    // Leading zeros go with the conversion: "204007" gives "007" and then "7".
    if (pRule != nullptr && pRule->nBond == 3)
        row[1092] = std::to_string(std::atoi(s.code.substr(3).c_str()));
    return row;
}

}  // namespace

std::string LookupDisclosureId(const std::string& code) {
    return "FX" + code;
}

// Any key other than --dual is read as --risk, so callers must pass just these two.
bool ParseLookupOption(const std::string& key, const std::string& value,
                       LookupScenario* pScenario) {
    if (key == "--dual") {
        if (value.empty()) return false;
        pScenario->dual.insert(value);
        return true;
    }
    // --risk=CODE:FLAG:TEXT; the text may hold ':'.
    const size_t nFirst = value.find(':');
    // A missing first colon is carried over as npos, so the check below catches no colon and one
    // colon alike: "600000:2" is refused.
    const size_t nSecond = nFirst == std::string::npos ? nFirst : value.find(':', nFirst + 1);
    if (nSecond == std::string::npos || nFirst == 0) return false;
    // A later --risk for the same code replaces the earlier one.
    pScenario->risk[value.substr(0, nFirst)] = {value.substr(nFirst + 1, nSecond - nFirst - 1),
                                                value.substr(nSecond + 1)};
    return true;
}

bool AnswerLookupFunction(const DemoCentre& centre, const LookupScenario& scenario,
                          uint16_t nFunction, RequestSet* pRequest,
                          std::vector<std::map<WORD, std::string>>* pRows) {
    // False lets the caller try its next answerer.
    if (nFunction != 178 && nFunction != 1124) return false;
    peer::MarketSecurity s;
    // An unknown code counts as answered, with no rows; false would pass the function on to other
    // answerers.
    if (!FindLookupSecurity(centre, pRequest->Get(140), &s)) return true;
    if (nFunction == 1124) {
        pRows->push_back(InfoRow(centre, scenario, s, pRequest));
    } else if (scenario.dual.count(s.code) != 0) {
        pRows->push_back(MarketRow(s, 0));
        pRows->push_back(MarketRow(s, 1));
    } else {
        pRows->push_back(MarketRow(s, s.nMarket));
    }
    return true;
}

}  // namespace tradingpeer
