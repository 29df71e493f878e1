// The query functions of trading_peer's market mode: the answers the trade
// query pages read, from the one demo customer (TradingPeerMarket.h).
//
// 104, funds: one row per currency 0, 1, 2 (132 the currency; 300 balance,
//   301 available, 302 withdrawable, 280 in transit, 161 frozen, 205 market
//   value, 310 assets: the balance, the funds in transit and the market
//   value; in yuan with two places), the fields the program's funds summary
//   reads. Field 1228 "2" asks for the credit account's funds (the credit
//   fund account's figures in currency 0).
// 140 with field 1217 "HYZQCXZG": the credit contracts that may be extended
//   (any other 140 is the suitability check's, TradingPeerMarket.h).
// Every other function of the query catalogue (kQueryFunctions): a table of
//   3 to 20 rows (the count fixed per function) whose columns are the
//   function's answer items in the market dictionary; codes and names of
//   the customer's positions, dates inside the request's range (fields 126
//   and 127; today's date 20240315 when either is missing or 0), currency
//   codes in 132 and 277, buy/sell texts in 131, "\s" inside 1217.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/peers/trading_peer/TradingPeerData.h"
#include "tests/peers/trading_peer/TradingPeerMarket.h"

namespace tradingpeer {

// The scenario options of the query pages (repeatable, per function):
//   --query-refuse=ID:TEXT   function ID refuses with return number -9 and
//                            TEXT (UTF-8, sent in GB18030; may be empty,
//                            "取回空包" or "无此功能")
//   --query-total=ID:N       the answer's data set reports the total N (the
//                            bridge's MOBIX form carries the row count)
//   --query-rows=ID:N        the answer's rows repeated up to N rows
//   --holders-extra          1122 also lists a Shenzhen B holder (kind 2), a
//                            Shanghai B one (kind 3, fields 121, 173 and
//                            1213 "(null)") and a Shanghai connect one (40)
struct QueryScenario {
    std::map<uint16_t, std::string> refusals;
    std::map<uint16_t, int> totals;
    std::map<uint16_t, int> rows;
    bool bExtraHolders = false;
};
inline constexpr int kQueryRefusalNo = -9;
// Reads one option into the scenario; false for a malformed value or
// another option.
bool ParseQueryOption(const std::string& key, const std::string& value, QueryScenario* pScenario);
// Applies the scenario of the function to its answer.
void ApplyQueryScenario(const QueryScenario& scenario, const DemoCustomer& customer,
                        uint16_t nFunction, std::vector<std::map<WORD, std::string>>* pRows,
                        Summary* pSummary);

// The answer columns of each query function (the dictionary's answer items
// of function + 1 list exactly these).
const std::map<uint16_t, std::vector<WORD>>& QueryFunctionColumns();

// The rows of a query function of the table (its column count equals the
// dictionary's); false for a function it does not answer. With
// nStockValue (hundredths), the funds' renminbi row (104) carries it as
// the market value of the positions instead of the catalogue's figure.
bool AnswerQueryFunction(const DemoCustomer& customer, uint16_t nFunction, RequestSet* pRequest,
                         std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary,
                         std::optional<int64_t> nStockValue = std::nullopt);

// The number of rows of a table function's answer (3 to 20).
int QueryRowCount(uint16_t nFunction);

}  // namespace tradingpeer
