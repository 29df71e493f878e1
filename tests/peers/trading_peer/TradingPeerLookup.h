// The security lookup of trading_peer's market mode: the market information
// (178) and the security information (1124) of a code, over the demo
// centre's securities (TradingPeerOrders.h) and market rules.
//
// 178, market information, one row per market of the code (field 140 among
// the centre's securities, or a repurchase code its rules cover):
//   140 code, 100 market, 141 name, 1228 the rule's decimals, 958 the
//   rule's bond flag (-1 none), 962/961 the quantity minimum and maximum
//   (the lot, 1,000,000), 963/964 the quantity steps (the lot), 226/227 the
//   price steps (one unit of the decimals), 133 the rule's unit word.
//   STAR (688xxx) and growth-board (30xxxx) codes also carry the protection
//   price: 1099 "1" (STAR) or "0", 1098 "range=10,ratio=2", the tips
//   251/252 ("buy{T}sell"), 253, and the market-order methods 166
//   "0,1,2,10," with their names in 194 (both with a trailing ",").
//   Field 130 "-1" (broker BRKD) is accepted and changes nothing.
//   --dual=CODE: the code answers a Shenzhen row and a Shanghai row (in that
//   order), each with the security's name.
// 1124, security information, row 0:
//   141 name, 301 the available funds of the request's fund account (its
//   account's renminbi one otherwise) in exact cents, 145 the last price,
//   133 the unit word, 187 the quantity per unit (the lot), 252 "1", 1223
//   and 149 the risk flag and disclosure text ("0" and empty unless
//   --risk=CODE:FLAG:TEXT names the code; TEXT as given, "{T}" pieces and
//   "\r\n" included), 1284 the disclosure id "FX" + code, 1092 the days of
//   a repurchase code (its last three digits as a number).
// A code neither the centre nor a repurchase rule knows answers no rows.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/peers/trading_peer/TradingPeerOrders.h"

namespace tradingpeer {

struct LookupScenario {
    std::set<std::string> dual;                                       // --dual
    std::map<std::string, std::pair<std::string, std::string>> risk;  // --risk: flag, text
};

// Reads --dual and --risk into the scenario; false for a malformed value.
bool ParseLookupOption(const std::string& key, const std::string& value, LookupScenario* pScenario);

// Rows of 178 and 1124; false for any other function.
bool AnswerLookupFunction(const DemoCentre& centre, const LookupScenario& scenario,
                          uint16_t nFunction, RequestSet* pRequest,
                          std::vector<std::map<WORD, std::string>>* pRows);

// The disclosure id of a code.
std::string LookupDisclosureId(const std::string& code);

}  // namespace tradingpeer
