// The bar request (function 4654) and its answer, as pure functions: the
// container (QimFxtView) decides what to ask and where the bars go.
//
// Request, 48 bytes little-endian: 0 function, 2 market (signed 16), 4 code
// (22 bytes, at most 21 copied), 26 period, 28 multiple, 30 start (32), 34
// count, 36 adjustment, 38 1, 39 1, 40 volume flag, 41 1, the rest zero.
//
// Answer: 0 market (signed 16), 2 code (24 bytes, read within them), 26
// quote flag, 27 bar count (signed 16), 29 offset (32), 33 bars of 36
// bytes (date, time, open, high, low, close, amount or open interest,
// volume, settlement), then the 120-byte quote block at 33 + 36 × the
// announced count (33 for a negative count) when flagged.
//
// Every field goes through the bounded reads (a field past the body reads
// as 0), and only the bars that lie wholly within the body are taken (a
// negative count takes none), so a count beyond the body never becomes
// zero bars.
//
// Stateless: any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ui/quote/EQimSinHqInfo.h"
#include "ui/quote/SeriesUnits.h"

constexpr uint16_t kFxtFunc = 4654;
constexpr size_t kFxtRequestSize = 48;
constexpr size_t kFxtAnswerHead = 33;
constexpr size_t kFxtBarSize = 36;
constexpr size_t kFxtCodeBytes = 24;

struct FxtRequest {
    int16_t nMarket = 0;  // as sent
    std::string code;
    uint16_t nPeriod = 0;
    uint16_t nMulnum = 1;
    uint32_t nStart = 0;
    uint16_t nCount = 0;
    uint16_t nFqFlag = 0;
    uint8_t nVolFlag = 0;
};
std::string FxtRequestBody(const FxtRequest& request);

struct FxtAnswer {
    int16_t nMarket = 0;
    std::string code;
    bool bQuote = false;
    int16_t nCount = 0;  // as announced
    uint32_t nOffset = 0;
    std::vector<Analyse_Unit> bars;  // those wholly in the body
    EQimSinHqInfo quote;             // the wire's fields when bQuote
};
// bVolInStock: offset 24 is the open interest (else the amount); bHundreds:
// volumes are in hundreds (week to year). A low above the close is stored
// as the close.
FxtAnswer ReadFxtAnswer(std::span<const uint8_t> body, bool bVolInStock, bool bHundreds);
