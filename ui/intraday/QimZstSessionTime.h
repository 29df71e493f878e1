// The trading-session times of a market for the intraday chart: the
// session boundaries, the trading minutes of a day, the slot of a clock
// time on the trading-minute scale and the end of the n-th bar of a given
// length. Markets 0 and 1 have the fixed day 09:30–11:30, 13:00–15:00;
// the others read the trading-time table (timecfgInfo), where the record of
// the market's short name ("'QZ'"; for market 71 also the records of
// market 31) that matches the product code best is used, the earlier on a
// tie. The intraday container holds one and answers its chart view's
// ZstDelegate time requests through it.
//
// Times are minutes after midnight (570 is 09:30).
//
// Threads: main thread only (the table is the main thread's).
//
// clang-format off
// Selector                                   Method
// getTimeDistanceWithMarketID:pzdm:          getTimeDistanceWithMarketID
// getValidTimeWithMarketID:TimeArray:pzdm:   getValidTimeWithMarketID
// getQimMinute:theMinute:theSetcode:pzdm:    getQimMinute
// getMinuteFromFZ:fzNum:theSetcode:pzdm:     getMinuteFromFZ
// clang-format on
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Value.h"

class timecfgInfo;

class QimZstSessionTime {
public:
    // The table (shared with the hub, which reloads it); null: no table, as
    // an empty one.
    explicit QimZstSessionTime(std::shared_ptr<const timecfgInfo> pTable = nullptr);

    void SetTable(std::shared_ptr<const timecfgInfo> pTable) { m_pTable = std::move(pTable); }

    // Trading minutes of one day: 240 for markets 0 to 2, else the record's
    // total, 0 without a record.
    int16_t getTimeDistanceWithMarketID(uint8_t nMarket, const std::string& pzdm) const;
    // Empties timeArray and fills it with the boundary texts; the number of
    // sessions (0 and an empty array without a record).
    int16_t getValidTimeWithMarketID(uint8_t nMarket, platform::CValue& timeArray,
                                     const std::string& pzdm) const;
    // The 1-based slot of hour:minute: 1 up to the first open, counting
    // within sessions, the last slot of a session during the break after
    // it, the day's total after the eighth boundary, 0 otherwise.
    int32_t getQimMinute(int32_t nHour, int32_t nMinute, int32_t nSetcode,
                         const std::string& pzdm) const;
    // The minute at which bar nBar (from 0) of nLength minutes ends, moved
    // past the first three breaks and never after the fourth close; 0
    // without boundaries.
    int32_t getMinuteFromFZ(int32_t nBar, int32_t nLength, int32_t nSetcode,
                            const std::string& pzdm) const;

private:
    std::shared_ptr<const timecfgInfo> m_pTable;
};
