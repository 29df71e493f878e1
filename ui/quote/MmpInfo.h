// MmpInfo: one level of the order book (level 1 is the best bid and the best
// ask), as the bid/ask answers carry it and the bid/ask panels show it. A
// plain value with one public member per property; a new record is all 0.
//
// The wire level record, 20 bytes, packed, little-endian: bid price (float)
// at 0, bid volume (unsigned 32-bit) at 4, bid seat count (signed 16-bit)
// at 8, ask price at 10, ask volume at 14, ask seat count at 18. Volumes
// are zero-extended into 64 bits, so 4,000,000,000 stays positive.
//
// MmpInfoList carries the levels of one answer, best first, as one object
// where a dictionary holds objects (the quote hub's bid/ask result "MMP").
//
// clang-format off
// Selector   Method
// init       MmpInfo()
// clang-format on
//
// No lock: a record belongs to the thread that fills or shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/ui/RefObject.h"

struct MmpInfo {
    static constexpr size_t kWireSize = 20;

    // The level record at the start of the bytes; fields the bytes do not
    // hold whole read as 0.
    static MmpInfo FromWire(std::span<const uint8_t> record);

    bool operator==(const MmpInfo&) const = default;

    float buyp = 0;
    uint64_t buyv = 0;
    int16_t buyseatnum = 0;
    float sellp = 0;
    uint64_t sellv = 0;
    int16_t sellseatnum = 0;
};

class MmpInfoList : public tk::CRefObject {
public:
    std::vector<MmpInfo> levels;  // best level first
};
