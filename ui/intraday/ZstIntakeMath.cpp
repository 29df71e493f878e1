/*
 * Works on plain values and keeps no state between calls. One function turns day counts into array
 * indexes, dropping those outside the array. The other sums the stored minutes once, then uses
 * that sum both to judge whether the quote is behind and to get the minute's volume as day total
 * less sum. Averages that are not finite come out as 0.
 */
#include "ui/intraday/ZstIntakeMath.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

// Below this an average or a price counts as none.
constexpr float kNoPrice = 0.01F;
// An index minute of markets 0 and 1 counts turnover in units of 100.
constexpr double kIndexVolumeUnit = 100.0;

// Cut toward zero and held within the minute's volume field; below 0 (the
// day's total under the stored minutes' sum) and NaN give 0.
uint32_t VolumeOf(double fVolume) {
    if (!(fVolume > 0)) return 0;
    // Converting a double beyond the target's range is undefined, so the cap must come before the
    // cast.
    if (fVolume >= static_cast<double>(std::numeric_limits<uint32_t>::max()))
        return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(fVolume);
}

float ThirdAsk(const EQimSinHqInfo& info) {
    if (info.sellP.size() < 3) return 0;
    const float f = std::strtof(info.sellP[2].c_str(), nullptr);
    // strtof can yield infinity or NaN from text, and either would spread into the average.
    return std::isfinite(f) ? f : 0.0F;
}

}  // namespace

std::vector<size_t> ZstFiveDayOrder(int32_t nDays, int32_t nDayLen, size_t nTotal) {
    std::vector<size_t> order;
    if (nDays <= 0 || nDayLen <= 0) return order;
    const int64_t T = static_cast<int64_t>(nTotal);
    const int64_t L = nDayLen;
    // B is the newest day's minute count, what remains after the full older days. With 3 days of
    // 240 and 500 minutes, B is 20: the loop takes 260 to 499, then 20 to 259, and the newest
    // day's 0 to 19 come last.
    const int64_t B = T - L * (nDays - 1);
    order.reserve(static_cast<size_t>(std::min(T, L * nDays)));
    auto take = [&](int64_t i) {
        if (i >= 0 && i < T) order.push_back(static_cast<size_t>(i));
    };
    for (int64_t d = nDays - 1; d >= 1; --d) {
        for (int64_t j = 0; j < L; ++j)
            take(B + L * (d - 1) + j);
    }
    if (L >= 1 && B >= 1) {
        for (int64_t i = 0; i < L && i < B && i < T; ++i)
            take(i);
    }
    return order;
}

ZstLiveMinute ZstLiveMinuteOf(const EQimSinHqInfo& info, const std::vector<Minute_Unit>& stored,
                              int32_t nTarget) {
    // The stored minutes before the target, summed in 64 bits: an index's
    // minute volumes (turnover / 100) pass 2^31 within a day.
    int64_t nSum = 0;
    for (int32_t i = 0; i + 1 < nTarget && static_cast<size_t>(i) < stored.size(); ++i)
        nSum += stored[static_cast<size_t>(i)].nowvol;
    const int64_t nThrough = nSum + (nTarget >= 1 && static_cast<size_t>(nTarget) <= stored.size()
                                         ? stored[static_cast<size_t>(nTarget - 1)].nowvol
                                         : 0);

    const bool bHs = info.setcode < 2;
    const double fTotal = info.zsflag && bHs ? static_cast<double>(info.amount) / kIndexVolumeUnit
                                             : static_cast<double>(info.volume);
    ZstLiveMinute live;
    // The negated test also counts a NaN total as behind.
    live.bBehind = !(fTotal >= static_cast<double>(nThrough));
    if (info.zsflag) {
        live.nVolume = bHs ? VolumeOf((static_cast<double>(info.amount) -
                                       static_cast<double>(nSum) * kIndexVolumeUnit) /
                                      kIndexVolumeUnit)
                           : VolumeOf(static_cast<double>(info.volume) - static_cast<double>(nSum));
        float fAverage = info.J_zgb;
        const float fAsk3 = ThirdAsk(info);
        if (fAsk3 > kNoPrice) fAverage *= fAsk3;
        // Slot nTarget sits at index nTarget - 1, so this borrows the preceding minute's average.
        // A NaN average fails the comparison and becomes 0 below.
        if (stored.size() >= 2 && fAverage < kNoPrice && nTarget >= 2 &&
            static_cast<size_t>(nTarget - 2) < stored.size())
            fAverage = stored[static_cast<size_t>(nTarget - 2)].average;
        live.fAverage = std::isfinite(fAverage) ? fAverage : 0.0F;
        return live;
    }
    live.nVolume = VolumeOf(static_cast<double>(info.volume) - static_cast<double>(nSum));
    if (info.volume > 0) {
        // On markets 0 and 1 the volume is scaled by 100: amount 1,050,000 over volume 1,000 gives
        // 10.5.
        const double fAverage = bHs ? info.amount / (static_cast<double>(info.volume) * 100.0)
                                    : static_cast<double>(info.amount) / info.volume;
        live.fAverage = std::isfinite(fAverage) ? static_cast<float>(fAverage) : 0.0F;
    }
    return live;
}
