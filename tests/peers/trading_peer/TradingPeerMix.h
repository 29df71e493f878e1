// Functions of trading_peer whose answers exercise the MIX text that the
// mobile-form trading jobs hand back: wide rows in pages, whose merged text
// is many times the 64 KB of a first MIX buffer (one page alone stays within
// the 64 KB a family-14 packet carries), and a refusal whose message holds
// '%'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/peers/trading_peer/TradingPeerData.h"

namespace tradingpeer {

// 1210 answers structure 1211, the 20 columns 2001 to 2020: of the rows the
// request's field 2001 asks for (default, and at most, below), the page
// that starts at the position of field 1207 ("P<row>", "P" or empty for
// the start). Every page with rows names the next one by its first row.
constexpr uint16_t kWideFunction = 1210;
constexpr int kWideDefaultRows = 1000;
constexpr int kWideMaxRows = 100000;
constexpr int kWidePageRows = 100;
constexpr size_t kWideValueSize = 24;
// 1220 answers 1221 with this return number and message.
constexpr uint16_t kPercentFunction = 1220;
constexpr int kPercentReturnNo = -23;
constexpr const char* kPercentText = "100% refused: %s %d %n %%";

// The value of a wide row's column (both from 0): kWideValueSize bytes.
std::string WideValue(int nRow, int nColumn);

// Rows and summary of the two functions; false for any other function.
bool AnswerMixFunction(uint16_t nFunction, RequestSet* pRequest,
                       std::vector<std::map<WORD, std::string>>* pRows, Summary* pSummary);

}  // namespace tradingpeer
