// The answers the quote lists read themselves: the block ranking (function
// 4657) and the new-share list (4658). Little-endian; texts GB18030, each
// read within its field (a character cut at the field's end dropped); every
// read bounded by the body.
//
// Block ranking: signed 16 bits at 0 (must be 1 or more), signed count at 2
// (must be 1 or more), then per block 160 bytes from 4: the block's record
// and its leading stock's. Record (80 bytes): market (signed 16) at 0, code
// (22) at 2, name (44) at 24, latest price (float) at 68, rise speed
// (float) at 72, previous close (float) at 76.
//
// New shares: signed count at 0, then records of 56 bytes from 2: market
// (signed 16) at 0, code (11, ends at a zero) at 2, name (11) at 13, then
// 32-bit values at 24 (integer), 28, 32 (floats), 36 (integer), 40 (float,
// a percentage), 44 (integer), 48 (float), 52 (integer). Only the records
// that lie wholly in the body are read; a count below 1 reads none.
//
// Stateless: any thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

constexpr size_t kBlockRankingHead = 4;
constexpr size_t kBlockRecordSize = 80;
constexpr size_t kNewShareHead = 2;
constexpr size_t kNewShareRecordSize = 56;
constexpr size_t kNewShareTexts = 11;

// One record of a block ranking answer.
struct QimBlockRecord {
    int16_t nMarket = 0;
    std::string code;
    std::string name;
    float fNow = 0;
    float fZangsu = 0;
    float fClose = 0;
};

struct QimBlockRanking {
    int32_t nCount = 0;  // as the answer states it
    // Block and leading stock, for the blocks that begin within the body
    // (a record cut short reads its missing fields as empty or 0).
    std::vector<std::array<QimBlockRecord, 2>> blocks;
};

// The blocks of an answer; none when the answer is to be dropped (the value
// at 0 or the count below 1; a field past the body reads 0).
std::optional<QimBlockRanking> QimReadBlockRanking(std::span<const uint8_t> body);

// The rows of a new-share answer in answer order, each the 11 display
// texts: 0 the integer at 24, 1 code, 2 name, 3 the integer at 44, 4 and 5
// the floats at 28 and 32 ("%.2f"), 6 the integer at 36, 7 the float at 48
// ("%.2f"), 8 the percentage ("%.4f%%", empty when 0 or less), 9 the
// integer at 52, 10 the market ("%i").
using QimNewShareRow = std::array<std::string, kNewShareTexts>;
std::vector<QimNewShareRow> QimReadNewShares(std::span<const uint8_t> body);

// The 20-byte block ranking request: 4657, 300, the block type, 1 when
// sorted ascending, 1 when sorted by rise speed, 1 when the layout shows
// the rise speed, the constant 1 at 10.
std::string QimBlockRankingRequest(int32_t nBlockType, bool bAscending, bool bByRiseSpeed,
                                   bool bRiseSpeedColumn);
// The 16-byte new-share request: 4658 and zeros.
std::string QimNewShareRequest();
