// trading_peer's market mode: the fund password of the demo customer and its
// change, function 108 (structure 109): the current password in field 135
// must match, the new one in field 137 (not empty) replaces it; a refusal
// carries kFundPasswordNo and kFundPasswordText. The trading password's
// change (106) is the login's, answered in TradingPeerMain.cpp.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/peers/trading_peer/TradingPeerData.h"

namespace tradingpeer {

constexpr const char* kFundPassword = "135790";  // the demo customer's at start
constexpr int kFundPasswordNo = -108;
constexpr const char* kFundPasswordText = "fund password wrong";

// Rows of 108; false for any other function. Any thread.
bool AnswerAccountFunction(uint16_t nFunction, RequestSet* pRequest,
                           std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary);

}  // namespace tradingpeer
