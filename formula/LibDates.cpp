#include "formula/LibDates.h"

#include <cstdint>

#include "formula/CalcContext.h"
#include "formula/FuncTable.h"
#include "formula/HostData.h"
#include "formula/HostRecords.h"
#include "formula/LibSupport.h"
#include "formula/Periods.h"
#include "formula/SharedRoutines.h"

namespace {

enum : int32_t {
    kIdPeriod = 1064,
    kIdDate = 1065,
    kIdTime = 1066,
    kIdYear = 1067,
    kIdMonth = 1068,
    kIdWeekOfYear = 1069,
    kIdWeekDay = 1070,
    kIdDay = 1071,
    kIdHour = 1072,
    kIdMinute = 1073,
    kIdFromOpen = 1074,
    kIdTotalMinutes = 1075,
    kIdTFilt = 1076,
    kIdDateToDay = 1077,
    kIdDayToDate = 1078,
    kIdTimeToSec = 1079,
    kIdSecToTime = 1080,
    kIdTime2 = 1248,
    kIdDaysToToday = 1323,
    kIdMachineDate = 1329,
    kIdMachineTime = 1330,
    kIdMachineWeek = 1331,
};

constexpr int kDaysPerWeek = 7;
constexpr int kMinutesPerDay = 1440;
constexpr int kSecondsPerDay = 86400;
constexpr int kCenturyBase = 1900;
// Date numbers are (year - 1900) x 10000 + month x 100 + day.
constexpr int kDateYearBase = 19000000;
// The day the conversions count from: 1990-12-19 (date number 901219).
constexpr int kFirstYear = 1990;
constexpr int kFirstMonth = 12;
constexpr int kFirstDay = 19;
constexpr int kFirstDate = 901219;
constexpr int kLastDate = 1341231;  // 2034-12-31
// Day counts DAYTODATE takes, and the tolerance-widened end of them.
constexpr float kLastDayCount = 100000.00001f;
// The whole parts TIMETOSEC accepts.
constexpr int kLowestTime = -9999;
constexpr int kHighestTime = 239999;
// Added before a value is cut to its whole part.
constexpr float kRoundOffset = 0.503f;
// The market numbers whose quotes come with a delay (unsigned 16 bits).
constexpr uint16_t kFirstDelayedMarket = 2;

int FloorDiv(int a, int b) {
    int q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool LeapYear(int nYear) {
    return (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0;
}

int MonthDays(int nYear, int nMonth) {
    static const int s_anDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return nMonth == 2 && LeapYear(nYear) ? 29 : s_anDays[nMonth - 1];
}

// The civil date of a day count since 1970-01-01 (days-to-civil of the
// proleptic Gregorian calendar).
void CivilFromDays(int64_t z, int* pnYear, int* pnMonth, int* pnDay) {
    z += 719468;
    int64_t nEra = (z >= 0 ? z : z - 146096) / 146097;
    int64_t nDayOfEra = z - nEra * 146097;
    int64_t nYearOfEra =
        (nDayOfEra - nDayOfEra / 1460 + nDayOfEra / 36524 - nDayOfEra / 146096) / 365;
    int64_t nDayOfYear = nDayOfEra - (365 * nYearOfEra + nYearOfEra / 4 - nYearOfEra / 100);
    int64_t nShifted = (5 * nDayOfYear + 2) / 153;
    *pnDay = static_cast<int>(nDayOfYear - (153 * nShifted + 2) / 5 + 1);
    *pnMonth = static_cast<int>(nShifted < 10 ? nShifted + 3 : nShifted - 9);
    *pnYear = static_cast<int>(nYearOfEra + nEra * 400 + (*pnMonth <= 2 ? 1 : 0));
}

int DaysSince1970(int nYear, int nMonth, int nDay) {
    return FmlDayNumber(nYear, nMonth, nDay) - FmlDayNumber(1970, 1, 1);
}

// ---- Bar fields -----------------------------------------------------------

// A value of every bar of the context; the marker without bars.
template <typename Fn>
int PerBar(CCalcContext* p, float* y, Fn fn) {
    int n = p->m_nBarCount;
    if (p->m_pBars == nullptr) {
        FmlInvalidRange(y, 0, n);
        return 0;
    }
    for (int i = 0; i < n; ++i)
        y[i] = static_cast<float>(fn(p->m_pBars[i]));
    return 0;
}

int Year(CCalcContext* p, float* y, float* const*) {
    return PerBar(p, y, [](const tag_BarRecord& bar) { return bar.nYear; });
}
int Month(CCalcContext* p, float* y, float* const*) {
    return PerBar(p, y, [](const tag_BarRecord& bar) { return bar.nMonth; });
}
int Day(CCalcContext* p, float* y, float* const*) {
    return PerBar(p, y, [](const tag_BarRecord& bar) { return bar.nDay; });
}
int Hour(CCalcContext* p, float* y, float* const*) {
    return PerBar(p, y, [](const tag_BarRecord& bar) { return bar.nHour; });
}
int Minute(CCalcContext* p, float* y, float* const*) {
    return PerBar(p, y, [](const tag_BarRecord& bar) { return bar.nMinute; });
}
int Time(CCalcContext* p, float* y, float* const*) {
    return PerBar(p, y, [](const tag_BarRecord& bar) { return bar.nHour * 100 + bar.nMinute; });
}
int Time2(CCalcContext* p, float* y, float* const*) {
    return PerBar(p, y, [](const tag_BarRecord& bar) {
        return bar.nHour * 10000 + bar.nMinute * 100 + bar.nSecond;
    });
}

// A year below 1900 contributes nothing.
int Date(CCalcContext* p, float* y, float* const*) {
    return PerBar(p, y, [](const tag_BarRecord& bar) {
        int nYearPart = bar.nYear >= kCenturyBase ? bar.nYear * 10000 - kDateYearBase : 0;
        return nYearPart + bar.nMonth * 100 + bar.nDay;
    });
}

int WeekDay(CCalcContext* p, float* y, float* const*) {
    return PerBar(p, y, [](const tag_BarRecord& bar) {
        int d = FmlDayNumber(bar);
        return d - FloorDiv(d, kDaysPerWeek) * kDaysPerWeek;
    });
}

// Weeks run Sunday to Saturday; the week of 2 January is week 0, or week 1
// when that day is a Monday.
int WeekOfYear(CCalcContext* p, float* y, float* const*) {
    return PerBar(p, y, [](const tag_BarRecord& bar) {
        int nSecond = FmlDayNumber(bar.nYear, 1, 2);
        int nMonday = nSecond - FloorDiv(nSecond, kDaysPerWeek) * kDaysPerWeek == 1 ? 1 : 0;
        return FloorDiv(FmlDayNumber(bar), kDaysPerWeek) - FloorDiv(nSecond, kDaysPerWeek) +
               nMonday;
    });
}

int Period(CCalcContext* p, float* y, float* const*) {
    FmlFillRange(y, 0, p->m_nBarCount, static_cast<float>(FmlPeriodNumber(p->m_nPeriod)));
    return 0;
}

// ---- Trading minutes ------------------------------------------------------

int TotalMinutes(const int16_t* pnSession) {
    int nTotal = 0;
    for (int s = 0; s < 4; ++s)
        nTotal += pnSession[2 * s + 1] - pnSession[2 * s];
    return nTotal;
}

// TOTALFZNUM: the trading minutes of the security's day, from its session
// table; nothing without a table (or with an empty one).
int TotalFzNum(CCalcContext* p, float* y, float* const*) {
    const int16_t* pnSession = FmlContextSessions(p);
    if (pnSession != nullptr) {
        FmlFillRange(y, 0, p->m_nBarCount, static_cast<float>(TotalMinutes(pnSession)));
    }
    return 0;
}

// The trading minutes up to minute m of the day: 1 at the open, the
// completed sessions between sessions, the total from the last close on.
int64_t SessionCount(const int16_t* pn, int64_t m) {
    int64_t nDone = 0;
    for (int s = 0; s < 4; ++s) {
        int64_t nOpen = pn[2 * s];
        int64_t nClose = pn[2 * s + 1];
        if (s == 0 && m <= nOpen) return 1;
        if (m < nOpen) return nDone;
        if (m < nClose) return nDone + (m - nOpen) + 1;
        nDone += nClose - nOpen;
    }
    return nDone;
}

uint64_t PackWindow(int32_t nDate, int16_t nTime, uint8_t nSecond) {
    return static_cast<uint64_t>(static_cast<uint32_t>(nDate)) |
           static_cast<uint64_t>(static_cast<uint16_t>(nTime)) << 32 |
           static_cast<uint64_t>(nSecond) << 48;
}

// FROMOPEN: the trading minutes since the open at the current quote time;
// the day's total when the quote date is not today. Nothing without a
// quote-date answer or a session table.
int FromOpen(CCalcContext* p, float* y, float* const*) {
    if (FmlGetDataCallback() == nullptr) return 0;
    uint8_t abQuoteDate[kFmlQuoteDateBytes];
    int nAnswer =
        FmlAskHostEx(p->m_acCode, p->m_nMarket, kFmlHostQuoteDate, abQuoteDate, sizeof(abQuoteDate),
                     1, PackWindow(p->m_nFetchStart, p->m_nFetchStart2, p->m_nFetchStart3),
                     PackWindow(p->m_nFetchEnd, p->m_nFetchEnd2, p->m_nFetchEnd3),
                     static_cast<uint8_t>(p->m_nHostFlag), 0, FmlNoAnswer::kVoid);
    const int16_t* pnSession = FmlContextSessions(p);
    if (nAnswer <= 0 || pnSession == nullptr) return 0;
    int64_t nValue;
    if (FmlRecordByte(abQuoteDate, kFmlQuoteDateNotToday) != 0 ||
        FmlRecordByte(abQuoteDate, kFmlQuoteDateAsNotToday) != 0) {
        nValue = TotalMinutes(pnSession);
    } else {
        int64_t t = FmlRecordField<int64_t>(abQuoteDate, kFmlQuoteDateTime);
        int64_t m = t / 10000 * 60 + t % 10000 / 100;
        if (static_cast<uint16_t>(p->m_nMarket) >= kFirstDelayedMarket) {
            m -= p->m_nSessionDelay;
            if (m < pnSession[8] && pnSession[9] > kMinutesPerDay) m += kMinutesPerDay;
        }
        nValue = SessionCount(pnSession, m);
    }
    FmlFillRange(y, 0, p->m_nBarCount, static_cast<float>(nValue));
    return 0;
}

// ---- Conversions ------------------------------------------------------------

// A conversion at every bar: the whole part of v + 0.503 through fn, the
// marker where v is invalid or fn finds nothing.
template <typename Fn>
int Convert(CCalcContext* p, float* y, float* const* a, Fn fn) {
    const float* x = a[0];
    for (int i = 0; i < p->m_nBarCount; ++i) {
        float v = x[i];
        y[i] = FmlInvalidValue();
        if (!FmlIsValid(v)) continue;
        float fWhole = v + kRoundOffset;
        int nValue;
        if (fn(v, fWhole, &nValue)) y[i] = static_cast<float>(nValue);
    }
    return 0;
}

// DATETODAY(date): days since 1990-12-19 of a valid date up to 2034-12-31.
bool DateToDay(float, float fWhole, int* pnDays) {
    if (!(fWhole >= static_cast<float>(kFirstDate) && fWhole < static_cast<float>(kLastDate + 1))) {
        return false;
    }
    int d = static_cast<int>(fWhole);
    int nMonthDay = (d + kDateYearBase) % 10000;
    if (nMonthDay < 100 || nMonthDay > 1299) return false;
    int nYear = (d + kDateYearBase) / 10000;
    int nMonth = nMonthDay / 100;
    int nDay = nMonthDay % 100;
    if (nDay < 1 || nDay > MonthDays(nYear, nMonth)) return false;
    *pnDays = FmlDayNumber(nYear, nMonth, nDay) - FmlDayNumber(kFirstYear, kFirstMonth, kFirstDay);
    return true;
}

// DAYTODATE(n): the date number n days after 1990-12-19.
bool DayToDate(float v, float fWhole, int* pnDate) {
    if (v <= -kFmlEps || v >= kLastDayCount) return false;
    int nDays = static_cast<int>(fWhole);
    int nYear = 0;
    int nMonth = 0;
    int nDay = 0;
    CivilFromDays(DaysSince1970(kFirstYear, kFirstMonth, kFirstDay) + static_cast<int64_t>(nDays),
                  &nYear, &nMonth, &nDay);
    *pnDate = (nYear - kCenturyBase) * 10000 + nMonth * 100 + nDay;
    return true;
}

// TIMETOSEC(hhmmss): seconds since midnight.
bool TimeToSec(float, float fWhole, int* pnSeconds) {
    if (!(fWhole > static_cast<float>(kLowestTime - 1) &&
          fWhole < static_cast<float>(kHighestTime + 1))) {
        return false;
    }
    int t = static_cast<int>(fWhole);
    int nMinSec = t % 10000;
    int nSec = t % 100;
    if (nMinSec < -99 || nMinSec > 5999 || nSec < 0 || nSec >= 60) return false;
    *pnSeconds = t / 10000 * 3600 + nMinSec / 100 * 60 + nSec;
    return true;
}

// SECTOTIME(seconds): the time hhmmss that many seconds after midnight.
bool SecToTime(float, float fWhole, int* pnTime) {
    if (!(fWhole > -1.0f && fWhole < static_cast<float>(kSecondsPerDay))) return false;
    int s = static_cast<int>(fWhole);
    *pnTime = s / 3600 * 10000 + s % 3600 / 60 * 100 + s % 60;
    return true;
}

int DateToDayFn(CCalcContext* p, float* y, float* const* a) {
    return Convert(p, y, a, DateToDay);
}
int DayToDateFn(CCalcContext* p, float* y, float* const* a) {
    return Convert(p, y, a, DayToDate);
}
int TimeToSecFn(CCalcContext* p, float* y, float* const* a) {
    return Convert(p, y, a, TimeToSec);
}
int SecToTimeFn(CCalcContext* p, float* y, float* const* a) {
    return Convert(p, y, a, SecToTime);
}

int Unanswered(CCalcContext* p, float* y, float* const*) {
    FmlInvalidRange(y, 0, p->m_nBarCount);
    return 0;
}

}  // namespace

void FmlInstallDates() {
    constexpr uint32_t kWhole = kFmlImplWritesAllValues | kFmlImplKeepsArgs;
    FmlSetFunctionImpl(kIdYear, Year, kWhole);
    FmlSetFunctionImpl(kIdMonth, Month, kWhole);
    FmlSetFunctionImpl(kIdDay, Day, kWhole);
    FmlSetFunctionImpl(kIdHour, Hour, kWhole);
    FmlSetFunctionImpl(kIdMinute, Minute, kWhole);
    FmlSetFunctionImpl(kIdTime, Time, kWhole);
    FmlSetFunctionImpl(kIdTime2, Time2, kWhole);
    FmlSetFunctionImpl(kIdDate, Date, kWhole);
    FmlSetFunctionImpl(kIdWeekDay, WeekDay, kWhole);
    FmlSetFunctionImpl(kIdWeekOfYear, WeekOfYear, kWhole);
    FmlSetFunctionImpl(kIdPeriod, Period, kWhole);
    // Without an answer from the host these write nothing.
    FmlSetFunctionImpl(kIdTotalMinutes, TotalFzNum, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdFromOpen, FromOpen, kFmlImplKeepsArgs);
    FmlSetFunctionImpl(kIdDateToDay, DateToDayFn, kWhole);
    FmlSetFunctionImpl(kIdDayToDate, DayToDateFn, kWhole);
    FmlSetFunctionImpl(kIdTimeToSec, TimeToSecFn, kWhole);
    FmlSetFunctionImpl(kIdSecToTime, SecToTimeFn, kWhole);
    FmlSetFunctionImpl(kIdTFilt, Unanswered, kWhole);
    FmlSetFunctionImpl(kIdDaysToToday, Unanswered, kWhole);
    FmlSetFunctionImpl(kIdMachineDate, Unanswered, kWhole);
    FmlSetFunctionImpl(kIdMachineTime, Unanswered, kWhole);
    FmlSetFunctionImpl(kIdMachineWeek, Unanswered, kWhole);
}
