/*
 * Decodes trade records singly or as a list and marks the after-hours ones. FromWire also accepts
 * short input, through readers that test bounds; FromWireList first works out how many records fit
 * and then reads them without further tests. The after-hours rule runs after decoding because it
 * needs second and inOutFlag.
 */
#include "ui/intraday/TickInfo.h"

#include <cstring>

#include "ui/quote/QimBytes.h"
#include "ui/util/BreedType.h"

namespace {

constexpr size_t kFlagAt = 16;
constexpr int64_t kTickSecondsPerHour = 3600;
constexpr int64_t kTickSecondsPerMinute = 60;
constexpr int64_t kTickMinutesPerHour = 60;

uint32_t U32At(const uint8_t* p) {
    return p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// A record known to be whole, read without a bounds test per field.
TickInfo WholeRecord(const uint8_t* p, bool bHk) {
    TickInfo info;
    info.second = static_cast<int32_t>(U32At(p));
    const uint32_t nPrice = U32At(p + 4);
    // Copies the bits instead of converting the number: 0x41200000 becomes 10.0.
    std::memcpy(&info.nowPrice, &nPrice, sizeof nPrice);
    info.nowVol = U32At(p + 8);
    info.volinstock_dif = static_cast<int32_t>(U32At(p + 12));
    if (bHk) {
        info.hkttflag = static_cast<int8_t>(p[kFlagAt]);
        info.hkinoutflag = static_cast<int8_t>(p[kFlagAt + 1]);
    } else {
        // The 16-bit cast restores the sign: bytes F0 D8 form 0xD8F0, which reads as -10000.
        info.inOutFlag = static_cast<int16_t>(p[kFlagAt] | p[kFlagAt + 1] << 8);
    }
    return info;
}

}  // namespace

bool TickInfo::IsHkClass(int32_t nMarket) {
    return IsHongKongQuoteMarket(nMarket);
}

bool TickInfo::IsAfterHoursBreed(std::string_view breed) {
    return breed == "KCB" || breed == "CYB";
}

TickInfo TickInfo::FromWire(std::span<const uint8_t> record, int32_t nMarket) {
    if (record.size() >= kWireSize) return WholeRecord(record.data(), IsHkClass(nMarket));
    TickInfo info;
    info.second = static_cast<int32_t>(QimReadU32(record, 0));
    info.nowPrice = QimReadFloat(record, 4);
    info.nowVol = QimReadU32(record, 8);
    info.volinstock_dif = static_cast<int32_t>(QimReadU32(record, 12));
    if (IsHkClass(nMarket)) {
        info.hkttflag = static_cast<int8_t>(QimReadU8(record, kFlagAt));
        info.hkinoutflag = static_cast<int8_t>(QimReadU8(record, kFlagAt + 1));
    } else {
        info.inOutFlag = QimReadI16(record, kFlagAt);
    }
    return info;
}

std::vector<TickInfo> TickInfo::FromWireList(std::span<const uint8_t> records, int64_t nCount,
                                             int32_t nMarket, std::string_view breed) {
    std::vector<TickInfo> ticks;
    if (nCount <= 0) return ticks;
    // A partial record at the end is dropped: 50 bytes hold 2 whole records, so an announced count
    // of 5 yields 2. This limit is what allows WholeRecord's untested reads below, and it keeps
    // the reserve in line with the bytes received.
    const size_t nWhole = records.size() / kWireSize;
    const size_t nTake =
        static_cast<uint64_t>(nCount) < nWhole ? static_cast<size_t>(nCount) : nWhole;
    const bool bAfterHours = IsAfterHoursBreed(breed);
    const bool bHk = IsHkClass(nMarket);
    ticks.reserve(nTake);
    for (size_t i = 0; i < nTake; ++i) {
        TickInfo tick = WholeRecord(records.data() + i * kWireSize, bHk);
        tick.ApplyAfterHoursRule(bAfterHours);
        ticks.push_back(tick);
    }
    return ticks;
}

void TickInfo::ApplyAfterHoursRule(bool bAfterHoursBreed) {
    if (!bAfterHoursBreed) {
        nphflag = 0;
        return;
    }
    // Tested before the time, so a trade with this mark counts as after-hours at whatever second
    // it carries.
    if (inOutFlag == kInOutAfterHours) {
        nphflag = 1;
        return;
    }
    // Second 54179 (15:02:59) gives minute 902 and flag 0; second 54180 gives 903 and flag 1.
    const int64_t nMinute = second / kTickSecondsPerHour * kTickMinutesPerHour +
                            second % kTickSecondsPerHour / kTickSecondsPerMinute;
    nphflag = second > 0 && nMinute >= kAfterHoursMinute ? 1 : 0;
}
