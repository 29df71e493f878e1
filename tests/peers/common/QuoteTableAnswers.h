// Answers of the quote functions the core's redirect jobs carry, as a
// quote server writes them, from the record tables alone (never from the
// bridge's decoders). Little-endian, no padding; texts GBK in fixed fields.
//
// Tick answer (function 4646), 35 + 14 x items:
//    0   2  market                   33   2  item count (the one announced)
//    2  22  code                     35      items, 14 bytes each:
//   24   4  highest sequence number         0 second, 4 price, 8 volume
//   28   5  zero                            (32-bit), 12 zero, 13 in/out flag
//
// Combined quote answer (functions 4651 and 4652), 26 + rows:
//    0   4  column mask 1             8  16  zero
//    4   4  column mask 2            24   2  row count (the one announced)
//   26      rows: market (2), code (22), name (44), then one 4-byte value
//           per set bit of the masks, mask 1 bit 0 upward, then mask 2
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace peer {

struct TickItem {
    uint32_t nSecond = 0;
    int32_t nPrice = 0;
    int32_t nVolume = 0;
    int8_t nInOut = 0;
};

// nCount is written as given, whatever the number of items.
std::string Tick2Answer(int16_t nMarket, const std::string& code, uint32_t nMaxSeq, int16_t nCount,
                        const std::vector<TickItem>& items);

struct CombRow {
    int16_t nMarket = 0;
    std::string code;              // written whole when 22 bytes or more (no terminator)
    std::string name;              // the same at 44
    std::vector<uint32_t> values;  // the 4-byte values as they go out
};

// One value's bytes: a float's or an integer's.
uint32_t FloatBits(float f);

std::string CombAnswer(uint32_t nMask1, uint32_t nMask2, int16_t nCount,
                       const std::vector<CombRow>& rows);

}  // namespace peer
