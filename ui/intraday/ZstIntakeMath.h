// The arithmetic of the intraday intakes that needs no view: the order in
// which the multi-day intake stores a multi-day answer's minutes, and the
// volume and average of the minute a live quote writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ui/quote/EQimSinHqInfo.h"
#include "ui/quote/SeriesUnits.h"

// Days a multi-day description holds, and a day's minutes when it names
// none.
inline constexpr int32_t kZst5MaxDays = 5;
inline constexpr int16_t kZst5DefaultDayLen = 240;

// Indexes into a multi-day minute array of nTotal minutes (the newest day
// first, then nDays - 1 older days of nDayLen minutes each, newest to
// oldest) in the order that stores the days oldest first; indexes the
// description places outside the array are left out. Nothing for nDays or
// nDayLen of 0 or less.
std::vector<size_t> ZstFiveDayOrder(int32_t nDays, int32_t nDayLen, size_t nTotal);

// The volume and average of minute slot nTarget (1-based) from a live quote
// and the minutes stored before it. bBehind: the quote's day total (an
// index's turnover in 100s on markets 0 and 1) lies under the stored
// minutes up to the slot, the slot's own included: the quote is older than
// the stored day and must not replace its minute.
struct ZstLiveMinute {
    uint32_t nVolume = 0;
    float fAverage = 0;
    bool bBehind = false;
};
ZstLiveMinute ZstLiveMinuteOf(const EQimSinHqInfo& info, const std::vector<Minute_Unit>& stored,
                              int32_t nTarget);
