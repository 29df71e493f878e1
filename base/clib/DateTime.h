// Dates and times: the millisecond clock, date integers (yyyymmdd), clock
// integers (hhmmss), calendar arithmetic, the text forms of logs, caches and
// HTTP headers and their parsers. Calendar fields go through the platform's
// local-time conversions; mktime always gets the daylight-saving flag 0.
// No function keeps state; any thread may call them.
#pragma once

#include <ctime>

#include "base/sys/Types.h"

// A calendar date.
struct clibDate {
    WORD wYear;
    BYTE bMonth;  // 1..12
    BYTE bDay;    // 1..31
};

extern "C" {

// Clocks.
int64_t clibGetTimeMs();  // wall clock, milliseconds since 1970
// now - start; 0 when either is 0 or now is earlier.
DWORD clibTimeMsElapsed(int64_t nNowMs, int64_t nStartMs);
DWORD clibProcessSeconds();  // processor time used, whole seconds
int64_t clibProcessMs();     // the same whole seconds times 1000

// Current local date and time.
int clibGetToday();  // yyyymmdd
void clibGetTodayYmd(clibDate* pDate);
int clibGetNowTime();            // hhmmss
void clibGetNowHms(BYTE* pHms);  // three bytes: hour, minute, second
// Monday to Friday except October 1-7 and May 1-3, 09:00 to 15:05 (the whole
// minute 15:05 included), local time.
BOOL clibIsTradingTime();
// The same test for the given time value.
BOOL clibIsTradingTimeAt(time_t tm);

// Calendar arithmetic on date integers (Gregorian).
int clibDaysInYear(int nYear);
int clibDaysInMonth(int nYear, int nMonth);
int clibDateAddDays(int nDate, int nDays);
int clibDateSubDays(int nDate, int nDays);
int clibDateDiff(int nDate1, int nDate2);  // nDate1 - nDate2 in days
int clibDateToWeekday(int nDate);          // 0 Sunday .. 6, through the local calendar
// 0 Sunday .. 6 counted from 1600-01-01; -1 for a year outside 1600-4000, a
// month outside 1-12 or a day outside 1-31.
int clibCalcWeekday(int nDate);
// Whether nValue lies in [nStart, nEnd), the range wrapping past the largest
// value when nEnd < nStart.
BOOL clibInCircularRange(DWORD nStart, DWORD nEnd, DWORD nValue);

// Conversions between time values and fields.
struct tm* clibLocalTime(struct tm* pTm, time_t tm);
struct tm* clibGmTime(struct tm* pTm, time_t tm);
int clibTimeToDate(time_t tm);
time_t clibMakeTime(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond);
time_t clibDateTimeToTime(int nDate, int nClock);

// Text forms into (buffer, size); each returns the buffer.
char* clibTimeToStr(time_t tm, char* pszBuffer, int nSize);      // yyyy-mm-dd hh:mm:ss
char* clibTimeToDateStr(time_t tm, char* pszBuffer, int nSize);  // yyyy-mm-dd
char* clibTimeToTimeStr(time_t tm, char* pszBuffer, int nSize);  // hh:mm:ss
char* clibDateToStr(int nDate, char* pszBuffer, int nSize);      // yyyy-mm-dd
char* clibHmsToStr(int nClock, char* pszBuffer, int nSize);      // hh:mm:ss
// hh:mm:ss.mmm local; an empty text for the time 0.
char* clibTimeMsToStr(int64_t nTimeMs, char* pszBuffer, int nSize);
// yyyy-mm-dd/hh:mm:ss.mmm local.
char* clibTimeMsToFullStr(int64_t nTimeMs, char* pszBuffer, int nSize);
// "Sun, 6 Nov 1994 08:49:37 GMT".
char* clibTimeToHttpDate(time_t tm, char* pszBuffer, int nSize);

// Parsers.
time_t clibStrToTime(const char* psz);   // "yyyy-mm-dd hh:mm:ss" local; 0 otherwise
int clibDateStrToDate(const char* psz);  // "yyyy-mm-dd" to yyyymmdd
int clibTimeStrToHms(const char* psz);   // "hh:mm:ss" to hhmmss
// "Wdy, dd Mon yyyy hh:mm:ss zone", the fields taken as local time.
time_t clibHttpDateToTime(const char* psz);
// "Wdy, dd Mon yyyy hh:mm:ss zone" to the UTC time value; 0 when a field is
// missing or unknown.
DWORD clibRfcDateToUtc(const char* psz);
// Build date "Mon dd yyyy" to yyyymmdd (month 13 for an unknown name) and
// build time "hh:mm:ss" to hhmmss; both also stored in *pnOut when given.
int clibParseBuildDate(const char* psz, int* pnOut);
int clibParseBuildTime(const char* psz, int* pnOut);
// yymmddhhmm of the build date and time texts.
DWORD clibMakeBuildNumber(const char* pszDate, const char* pszTime);
char* clibFormatBuildNumber(const char* pszDate, const char* pszTime, char* pszBuffer, int nSize);

}  // extern "C"
