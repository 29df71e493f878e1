// trading_peer's market mode: the credit account's summary queries that the
// margin panels show, one row each, figures of the demo customer's credit
// fund account:
//   3200  credit account summary: 310, 296, 205, 301, 1160, 1213, 628, 1193,
//         1163, 1150, 1164, 1170, 225, 318, 1172, 1173, 1153, 1196;
//   3258  financing debt: 5513, 1196, 1310, 1154, 1155, 1197, 1311, 1173;
//   3218  securities-lending debt: 1164, 1197, 1170, 1150, 1172, 1193, 1189,
//         1163, 1153, 1066, and the net assets 296 and available margin 1173
//         that the credit holdings page's funds summary (query 214) reads.
// A field that two answers share (1197, 1150, ...) has a different value in
// each, so a reader can tell which answer filled what. The general
// scenarios (--late, --fail, --timeout, --norows) act on them as on any
// other function.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/peers/trading_peer/TradingPeerData.h"
#include "tests/peers/trading_peer/TradingPeerMarket.h"

namespace tradingpeer {

// The one row of a panel function; empty for any other function.
std::map<WORD, std::string> PanelRow(const DemoCustomer& customer, uint16_t nFunction);

// Rows of 3200, 3258 and 3218; false for any other function.
bool AnswerPanelFunction(const DemoCustomer& customer, uint16_t nFunction,
                         std::vector<std::map<WORD, std::string>>* pRows);

}  // namespace tradingpeer
