// The tick request (function 4655) and its answer, shared by the tick page
// and the full tick window.
//
// Request, 46 bytes, little-endian, every byte not listed 0: function 0,
// market 2, code 4 (22 bytes, at most 21 copied so that a zero ends it),
// first tick 30 (32-bit, counted from the newest), ticks wanted 34
// (16-bit), attach flag 36.
//
// Answer: market 0 (signed 16), code 2 (22, zero-terminated), date 24,
// attach flag 28, count 29 (signed 16), first tick 31, total 35, then the
// 18-byte tick records from 39 (TickInfo.h).
//
// Stateless: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/intraday/TickInfo.h"

constexpr uint16_t kTickFunction = 4655;
constexpr size_t kTickRequestSize = 46;
// The fixed part of an answer: everything before the first record.
constexpr size_t kTickAnswerHead = 39;

// The request with the market field as given (the caller maps the market).
std::string TickRequest(int32_t nMarketField, std::string_view code, uint32_t nStart,
                        uint16_t nWanted, uint8_t nAttach = 1);

struct TickAnswer {
    // The fixed part lies wholly in the body and the code field holds a
    // zero byte; nothing else of an answer without it is to be trusted.
    bool bWhole = false;
    int32_t nMarket = 0;
    std::string code;
    int32_t nCount = 0;  // as announced
    // The announced records that lie wholly in the body (a negative count
    // takes none), under the market rule of nPageMarket and the after-hours
    // rule of the breed.
    std::vector<TickInfo> ticks;
};
// The answer's header; the records only when bTicks (a reader that drops
// the answer need not decode them).
TickAnswer ReadTickAnswer(std::span<const uint8_t> body, int32_t nPageMarket,
                          std::string_view breed, bool bTicks = true);
