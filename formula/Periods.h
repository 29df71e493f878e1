// Period kinds: when two bars belong to the same period, how far apart two
// bars are in periods, the conversion of a function's result to a coarser
// period on the chart's own bars, and laying results computed on other bars
// (another period, or another security of the same period) onto the chart's
// bars.
#pragma once

#include <cstdint>

#include "formula/FormulaTypes.h"

class CCalcContext;

// Period kinds shared by the host, the compiler's period names and the context.
enum : int {
    kFmlPeriodMin5 = 0,
    kFmlPeriodMin15 = 1,
    kFmlPeriodMin30 = 2,
    kFmlPeriodMin60 = 3,
    kFmlPeriodDay = 4,
    kFmlPeriodWeek = 5,
    kFmlPeriodMonth = 6,
    kFmlPeriodMin1 = 7,
    kFmlPeriodMultiMin = 8,  // no fixed length; never the same period
    kFmlPeriodMultiDay = 9,  // built from day bars; never the same period
    kFmlPeriodQuarter = 10,
    kFmlPeriodYear = 11,
    kFmlPeriodTick = 12,  // convertible only to kinds 0 and 7
};

// How a function's values are combined over a group of bars of one period.
enum : int {
    kFmlConvertLast = 0,
    kFmlConvertSum = 1,
    kFmlConvertFirst = 2,
    kFmlConvertHighest = 3,
    kFmlConvertLowest = 4,
};

// Kinds 0 to 3 and 7.
bool FmlIsMinutePeriod(int nKind);
// 5, 15, 30, 60 or 1 for the minute periods, else 0.
int FmlMinutesPerBar(int nKind);

// Days since 30 December 1979 (1 January 1980 is day 2); weeks are this / 7.
int FmlDayNumber(int nYear, int nMonth, int nDay);
inline int FmlDayNumber(const tag_BarRecord& bar) {
    return FmlDayNumber(bar.nYear, bar.nMonth, bar.nDay);
}

// The trading minute of a time (1 at the open, the session total from the
// last close on) by the session table of kFmlSessionWords words; the plain
// minute of the day when the table is null.
int FmlSessionMinute(const int16_t* pnSession, int nHour, int nMinute);

// True when the two bar times lie in the same period of kind nKind; the
// minute kinds 0 to 3 count trading minutes by the session table (null: the
// plain minute of the day).
bool FmlSamePeriod(const tag_BarRecord& a, const tag_BarRecord& b, int nKind,
                   const int16_t* pnSession);
// Periods from b to a; positive when a lies later. 0 for kinds without a
// distance.
int FmlPeriodDistance(const tag_BarRecord& a, const tag_BarRecord& b, int nKind);

// True when a result of period kind nFrom may be converted to kind nTo.
bool FmlCanConvertPeriod(int nFrom, int nTo);
// The combination mode of a function id (OPEN first, HIGH highest, LOW
// lowest, VOL and AMOUNT sum, every other function last).
int FmlConvertMode(int32_t nFuncId);

// The session table of the context's security: loaded from the host's
// security information the first time after a reset, with the quote delay
// that follows it (m_nSessionDelay); null when the host gives no usable
// table.
const int16_t* FmlContextSessions(CCalcContext* pContext);

// Converts the values of a result over the context's bars to period kind
// nKind, bar group by bar group, with the mode; a conversion that is not
// allowed leaves every value at the marker.
void FmlConvertPeriod(CCalcContext* pContext, float* pfResult, int nKind, int nMode);

// Lays values computed over other bars (pFetched, nFetched of them, period
// kind nKind) onto the context's bars: each bar takes the value of the first
// fetched bar dated on or after it (by date alone for day-based kinds), the
// last when there is none. Nothing when nKind is the context's period kind.
void FmlLayOtherPeriod(const CCalcContext* pContext, float* pfResult, const float* pfValues,
                       const tag_BarRecord* pFetched, int nFetched, int nKind);

// Lays values of another security over its bars (pForeign, nForeign of them,
// the context's period kind) onto the context's bars, carrying the last
// valid value over bars on which the security did not trade.
void FmlLayForeignSeries(const CCalcContext* pContext, float* pfResult, const float* pfValues,
                         const tag_BarRecord* pForeign, int nForeign);

// Aligns another security's records (same period kind nKind) onto the bars:
// a bar takes the record of its own period, a bar without one the newest
// present record (close above 1e-5) after the bar before it, leading bars the
// first present record and later bars the record of the bar before; the
// records keep their own dates. pOut receives nBars records; false when
// there is nothing to align or memory runs out (pOut is then untouched).
bool FmlAlignRecords(const tag_BarRecord* pBars, int nBars, const tag_BarRecord* pOther, int nOther,
                     int nKind, tag_BarRecord* pOut);
