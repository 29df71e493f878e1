/*
 * Converts between clock times and trading minutes, using a market's session boundaries given as
 * minutes since midnight. The boundaries alternate open and close, and come from fixed values or
 * from the time table handed to the constructor. Both conversions read them through
 * ReadBoundaries, which calls getValidTimeWithMarketID, so a change to that method's list alters
 * both results.
 */
#include "ui/intraday/QimZstSessionTime.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "ui/config/timecfgInfo.h"
#include "ui/util/BreedType.h"

using platform::CValue;

namespace {

// Market 71's records may also be filed under market 31.
constexpr uint8_t kMarketWithAlias = 71;
constexpr int32_t kAliasSetcode = 31;
// The two fixed sessions added up: 690 - 570 = 120 and 900 - 780 = 120.
constexpr int16_t kFixedDayMinutes = 240;
// 09:30, 11:30, 13:00, 15:00, the last filling the array to eight entries.
constexpr std::array<const char*, 8> kFixedBoundaries = {"570", "690", "780", "900",
                                                         "900", "900", "900", "900"};
constexpr size_t kMaxBoundaries = 8;

std::string QuotedShortCode(uint8_t nMarket) {
    char szName[16];
    std::snprintf(szName, sizeof szName, "'%s'", GetMarketShortCode(nMarket));
    return szName;
}

// A boundary text as an integer (leading digits; 0 for none), as the table
// stores them.
int64_t BoundaryOf(const CValue& text) {
    if (text.Kind() == platform::ValueKind::kInteger) return text.AsInteger();
    const std::string& s = text.AsText();
    return std::strtoll(s.c_str(), nullptr, 10);
}

// Boundaries come from text of any size, so the sums are made in 64 bits and limited only on
// return.
int32_t Clamp32(int64_t n) {
    if (n > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (n < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(n);
}

// The first eight boundaries as numbers, and their count.
struct Boundaries {
    std::array<int64_t, kMaxBoundaries> b{};
    size_t c = 0;
};

}  // namespace

QimZstSessionTime::QimZstSessionTime(std::shared_ptr<const timecfgInfo> pTable)
    : m_pTable(std::move(pTable)) {}

int16_t QimZstSessionTime::getTimeDistanceWithMarketID(uint8_t nMarket,
                                                       const std::string& pzdm) const {
    // Market 2 has the fixed length here, while getValidTimeWithMarketID looks up its boundaries
    // in the table.
    if (nMarket <= 2) return kFixedDayMinutes;
    if (!m_pTable) return 0;
    const std::shared_ptr<Timecfgmx> pRecord = m_pTable->FindTimecfg(
        QuotedShortCode(nMarket), pzdm, nMarket == kMarketWithAlias ? kAliasSetcode : -1);
    return pRecord ? static_cast<int16_t>(pRecord->allMinNum()) : 0;
}

int16_t QimZstSessionTime::getValidTimeWithMarketID(uint8_t nMarket, CValue& timeArray,
                                                    const std::string& pzdm) const {
    // Earlier contents are dropped first, so a missing table or record leaves the caller an empty
    // array.
    timeArray = CValue::Array();
    if (nMarket <= 1) {
        for (const char* pszBoundary : kFixedBoundaries)
            timeArray.Append(CValue::Text(pszBoundary));
        // Two real sessions, although the array has eight entries: the filling pairs run from 900
        // to 900 and add no minutes.
        return 2;
    }
    if (!m_pTable) return 0;
    const std::shared_ptr<Timecfgmx> pRecord = m_pTable->FindTimecfg(
        QuotedShortCode(nMarket), pzdm, nMarket == kMarketWithAlias ? kAliasSetcode : -1);
    if (!pRecord) return 0;
    const CValue& boundaries = pRecord->timeArray();
    for (size_t i = 0; i < boundaries.Count(); ++i)
        timeArray.Append(boundaries.At(i));
    return static_cast<int16_t>(pRecord->secNum());
}

namespace {

Boundaries ReadBoundaries(const QimZstSessionTime& times, int32_t nSetcode,
                          const std::string& pzdm) {
    CValue timeArray;
    times.getValidTimeWithMarketID(static_cast<uint8_t>(nSetcode & 0xff), timeArray, pzdm);
    Boundaries out;
    // The count may exceed eight while b holds only the first eight. Entries not supplied stay 0,
    // so users of b test c before trusting a boundary.
    out.c = timeArray.Count();
    for (size_t i = 0; i < out.c && i < kMaxBoundaries; ++i)
        out.b[i] = BoundaryOf(timeArray.At(i));
    return out;
}

}  // namespace

// With the fixed boundaries, 10:00 is 600 and gives 600 - 570 + 1 = 31; 12:00 falls in the break
// and gives 120; 13:00 gives 120 + 0 + 1 = 121; 15:00 gives 240. Times up to the open give 1.
int32_t QimZstSessionTime::getQimMinute(int32_t nHour, int32_t nMinute, int32_t nSetcode,
                                        const std::string& pzdm) const {
    const Boundaries bounds = ReadBoundaries(*this, nSetcode, pzdm);
    const auto& b = bounds.b;
    const size_t c = bounds.c;
    const int64_t t = int64_t{nHour} * 60 + nMinute;
    // Each session before the one holding t counts whole; inside a session
    // the minute being traded counts too.
    int64_t nDone = 0;
    for (size_t nOpen = 0; nOpen + 1 < kMaxBoundaries; nOpen += 2) {
        if (nOpen == 0 && c >= 1 && t <= b[0]) return 1;
        if (c >= nOpen + 2 && t < b[nOpen + 1]) return Clamp32(nDone + (t - b[nOpen]) + 1);
        nDone += b[nOpen + 1] - b[nOpen];
        if (nOpen + 2 < kMaxBoundaries && c >= nOpen + 3 && t < b[nOpen + 2]) return Clamp32(nDone);
    }
    // A time past the end of a list shorter than eight gives 0, as does an empty list; only a full
    // list gives the whole day's count.
    return c >= kMaxBoundaries ? Clamp32(nDone) : 0;
}

int32_t QimZstSessionTime::getMinuteFromFZ(int32_t nBar, int32_t nLength, int32_t nSetcode,
                                           const std::string& pzdm) const {
    const Boundaries bounds = ReadBoundaries(*this, nSetcode, pzdm);
    const auto& b = bounds.b;
    const size_t c = bounds.c;
    if (c == 0) return 0;
    // Bars count from 0 and are named by their end. With five-minute bars from 570, bar 0 gives
    // 575. Bar 23 reaches 690, the first close, and moves on by 90 to 780; bar 24 gives 695 + 90 =
    // 785.
    int64_t r = b[0] + (int64_t{nBar} + 1) * nLength;
    // The first three breaks are skipped; no bar ends after the fourth close.
    for (size_t nClose = 1; nClose <= 5; nClose += 2)
        if (c >= nClose + 2 && r >= b[nClose]) r += b[nClose + 1] - b[nClose];
    if (c >= kMaxBoundaries && r >= b[7]) r = b[7];
    return Clamp32(r);
}
