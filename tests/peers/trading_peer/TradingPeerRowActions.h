// What trading_peer's market mode does for the actions started from the rows
// of a query list.
//
// 1128, cost price of a holding: the position of code 140 under holder 123
// takes the price of field 202 (a decimal of up to three places, above 0)
// as its cost; every later 1114 answers that text in field 202 of the row.
// The answer's one row echoes 140 and 202. Refused (return number -1, a
// GB18030 text) when the customer holds no such position or the price is
// not a positive decimal; nothing changes then.
//
// The changed costs are kept for the process, under a lock: calls arrive
// on each connection's thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/peers/trading_peer/TradingPeerOrders.h"

namespace tradingpeer {

// The refusal text of a cost-price change without its position (UTF-8).
constexpr const char* kNoHoldingText = "股东账户下无此证券持仓";
constexpr const char* kBadCostText = "成本价格式不正确";

// Rows and summary of 1128; false for any other function.
bool AnswerRowActionFunction(const DemoCentre& centre, uint16_t nFunction, RequestSet* pRequest,
                             std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary);

// The changed costs written into the rows of a 1114 answer; nothing for
// another function.
void ApplyRowActions(uint16_t nFunction, std::vector<std::map<WORD, std::string>>* pRows);

}  // namespace tradingpeer
