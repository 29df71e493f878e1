// TickInfo: one trade of the trade-by-trade list, as the tick answers carry
// it and the tick panels and the full tick window show it. A plain value
// with one public member per property; a new record is all 0.
//
// The wire tick record, 18 bytes, packed, little-endian; a tick answer
// carries a count and then the records back to back:
//
//   offset  size  type                 goes to
//   0       4     signed 32-bit        second (sign-extended)
//   4       4     float                nowPrice
//   8       4     unsigned 32-bit      nowVol
//   12      4     signed 32-bit        volinstock_dif (sign-extended)
//   16      2     market rule below    inOutFlag, or hkttflag and hkinoutflag
//
// Market rule: the market is the page's, not a field of the answer. On the
// Hong Kong class (markets 22, 27, 31, 32, 43, 48, 49 and 71) byte 16 is
// hkttflag and byte 17 hkinoutflag (both signed 8-bit) and inOutFlag is 0;
// on every other market bytes 16-17 are a signed 16-bit inOutFlag and both
// Hong Kong bytes are 0.
//
// After-hours rule (nphflag), applied by the tick parsers once the other
// fields are set, with the breed of the page's security asked once per
// answer: on "KCB" and "CYB" a trade is after-hours when inOutFlag is 5, or
// when second > 0 and its minute of the day (whole hours × 60 + whole
// minutes) is 903 (15:03) or later; every other breed gives 0.
//
// Direction (inOutFlag): markets 0 and 1: 0 buyer-initiated, 1
// seller-initiated, 5 after-hours fixed-price trade, others none. Futures
// and 8-character codes on markets 7, 8, 9 and 47: -9999 to 9999 long side,
// 10000 to 19999 short side, others neither.
//
// clang-format off
// Selector           Method
// init               TickInfo()
// set<Property>:     assignment to the member of that name
// clang-format on
//
// Stateless helpers; a record belongs to the thread that fills or shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

struct TickInfo {
    static constexpr size_t kWireSize = 18;
    // The seller-initiated direction and the after-hours fixed-price trade
    // of markets 0 and 1.
    static constexpr int32_t kInOutSell = 1;
    static constexpr int32_t kInOutAfterHours = 5;
    // 15:03, the first minute of the after-hours trading.
    static constexpr int32_t kAfterHoursMinute = 903;

    // Whether the market belongs to the Hong Kong class of the market rule.
    static bool IsHkClass(int32_t nMarket);
    // Whether the breed ("KCB", "CYB") has after-hours fixed-price trading.
    static bool IsAfterHoursBreed(std::string_view breed);

    // The tick record at the start of the bytes under the market rule;
    // fields the bytes do not hold whole read as 0. nphflag stays 0.
    static TickInfo FromWire(std::span<const uint8_t> record, int32_t nMarket);
    // The records of an answer: nCount records back to back from the start
    // of the bytes, of which only those that lie wholly within them are
    // taken (a negative count takes none), each with the after-hours rule
    // of the breed applied.
    static std::vector<TickInfo> FromWireList(std::span<const uint8_t> records, int64_t nCount,
                                              int32_t nMarket, std::string_view breed);

    // Sets nphflag by the after-hours rule for a security of that kind.
    void ApplyAfterHoursRule(bool bAfterHoursBreed);

    bool operator==(const TickInfo&) const = default;

    int64_t second = 0;  // seconds since local midnight
    float nowPrice = 0;
    uint32_t nowVol = 0;
    int32_t inOutFlag = 0;
    int64_t volinstock_dif = 0;  // change of open interest
    int8_t hkttflag = 0;         // Hong Kong trade type, as sent
    int8_t hkinoutflag = 0;      // Hong Kong direction: 0 buy, 1 sell
    int32_t nphflag = 0;         // 1: after-hours fixed-price trade
};
