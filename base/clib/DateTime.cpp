#include "base/clib/DateTime.h"

#include <strings.h>
#include <sys/time.h>

#include <cstdlib>
#include <cstring>

#include "base/clib/SafeFormat.h"
#include "base/clib/TextSplit.h"

namespace {

const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Each name starts at a multiple of four characters.
const char kLowerMonths[] = "jan,feb,mar,apr,may,jun,jul,aug,sep,oct,nov,dec";
constexpr int kWorkSize = 260;

// A decimal number as atol reads it, kept within +-10^8 so that no field
// arithmetic on it can overflow.
long Number(const char* psz) {
    constexpr long kLimit = 100000000;
    long n = std::strtol(psz, nullptr, 10);
    return n > kLimit ? kLimit : (n < -kLimit ? -kLimit : n);
}

// Decimal fields combined as an unsigned 32-bit value, wrapping as it goes.
int Combine(long nHigh, long nMid, long nLow) {
    return static_cast<int>(static_cast<uint32_t>(nHigh) * 10000u +
                            static_cast<uint32_t>(nMid) * 100u + static_cast<uint32_t>(nLow));
}

bool IsLeap(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Days since 1970-01-01 of a proleptic Gregorian date (months may be out of
// 1..12 by the caller's arithmetic; the formula stays exact for valid ones).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int CivilFromDays(int64_t z) {
    z += 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t y = yoe + era * 400;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y += m <= 2;
    return static_cast<int>(y * 10000 + m * 100 + d);
}

int64_t DateToDays(int nDate) {
    return DaysFromCivil(nDate / 10000, nDate / 100 % 100, nDate % 100);
}

time_t MakeLocal(int nYear, int nMonth, int nDay, int nHour, int nMinute, int nSecond) {
    struct tm t = {};
    t.tm_year = nYear - 1900;
    t.tm_mon = nMonth - 1;
    t.tm_mday = nDay;
    t.tm_hour = nHour;
    t.tm_min = nMinute;
    t.tm_sec = nSecond;
    t.tm_isdst = 0;
    return mktime(&t);
}

struct tm LocalNow() {
    struct tm t = {};
    time_t now = time(nullptr);
    localtime_r(&now, &t);
    return t;
}

// Copies at most 259 characters into a work text.
void CopyWork(char* pszWork, const char* psz) {
    size_t n = strnlen(psz, kWorkSize - 1);
    std::memcpy(pszWork, psz, n);
    pszWork[n] = '\0';
}

// Splits a copy at chSep into exactly nParts numbers (atol); false otherwise.
bool SplitNumbers(const char* psz, char chSep, int nParts, long* pnValues) {
    char szWork[kWorkSize];
    CopyWork(szWork, psz);
    char* items[3];
    if (clibSplitStr(szWork, chSep, FALSE, items, 3) != nParts) return false;
    for (int i = 0; i < nParts; ++i)
        pnValues[i] = Number(items[i]);
    return true;
}

// Up to three numbers at chSep, missing ones 0, each kept to 16 bits.
int ThreePartNumber(const char* psz, char chSep) {
    if (psz == nullptr) return 0;
    char szWork[kWorkSize];
    CopyWork(szWork, psz);
    char* items[3];
    int n = clibSplitStr(szWork, chSep, FALSE, items, 3);
    if (n < 0) return 0;
    int v[3] = {0, 0, 0};
    for (int i = 0; i < n; ++i)
        v[i] = static_cast<WORD>(Number(items[i]));
    return v[0] * 10000 + v[1] * 100 + v[2];
}

int FindName(const char* const* ppNames, int nCount, const char* psz, size_t nLen) {
    for (int i = 0; i < nCount; ++i) {
        if (std::strlen(ppNames[i]) == nLen && strncasecmp(ppNames[i], psz, nLen) == 0) return i;
    }
    return -1;
}

// One field of an RFC date: leading blanks and tabs skipped, the text up to
// chSep, which must be present. Moves the cursor past the separator.
bool NextRfcField(const char** ppCursor, char chSep, const char** ppField, size_t* pnLen) {
    const char* p = *ppCursor;
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* pSep = std::strchr(p, chSep);
    if (pSep == nullptr) return false;
    *ppField = p;
    *pnLen = static_cast<size_t>(pSep - p);
    *ppCursor = pSep + 1;
    return true;
}

long FieldNumber(const char* p, size_t nLen) {
    char sz[32];
    if (nLen >= sizeof(sz)) nLen = sizeof(sz) - 1;
    std::memcpy(sz, p, nLen);
    sz[nLen] = '\0';
    return Number(sz);
}

// atoi of at most two characters from position nPos; 0 past the end.
int TwoDigits(const char* psz, size_t nPos) {
    if (std::strlen(psz) <= nPos) return 0;
    char sz[3] = {psz[nPos], psz[nPos + 1], '\0'};
    return static_cast<int>(Number(sz));
}

}  // namespace

extern "C" int64_t clibGetTimeMs() {
    struct timeval tv = {};
    gettimeofday(&tv, nullptr);
    return static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

extern "C" DWORD clibTimeMsElapsed(int64_t nNowMs, int64_t nStartMs) {
    if (nNowMs == 0 || nStartMs == 0 || nNowMs < nStartMs) return 0;
    return static_cast<DWORD>(nNowMs - nStartMs);
}

extern "C" DWORD clibProcessSeconds() {
    return static_cast<DWORD>(clock() / CLOCKS_PER_SEC);
}

extern "C" int64_t clibProcessMs() {
    return static_cast<int64_t>(clibProcessSeconds()) * 1000;
}

extern "C" int clibGetToday() {
    struct tm t = LocalNow();
    return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
}

extern "C" void clibGetTodayYmd(clibDate* pDate) {
    if (pDate == nullptr) return;
    struct tm t = LocalNow();
    pDate->wYear = static_cast<WORD>(t.tm_year + 1900);
    pDate->bMonth = static_cast<BYTE>(t.tm_mon + 1);
    pDate->bDay = static_cast<BYTE>(t.tm_mday);
}

extern "C" int clibGetNowTime() {
    struct tm t = LocalNow();
    return t.tm_hour * 10000 + t.tm_min * 100 + t.tm_sec;
}

extern "C" void clibGetNowHms(BYTE* pHms) {
    if (pHms == nullptr) return;
    struct tm t = LocalNow();
    pHms[0] = static_cast<BYTE>(t.tm_hour);
    pHms[1] = static_cast<BYTE>(t.tm_min);
    pHms[2] = static_cast<BYTE>(t.tm_sec);
}

extern "C" BOOL clibIsTradingTimeAt(time_t tm) {
    constexpr int kOpenMinute = 9 * 60;        // 09:00
    constexpr int kCloseMinute = 15 * 60 + 5;  // 15:05, the whole minute included
    struct tm t = {};
    localtime_r(&tm, &t);
    if (t.tm_wday == 0 || t.tm_wday == 6) return FALSE;
    int nMonth = t.tm_mon + 1;
    if (nMonth == 10 && t.tm_mday <= 7) return FALSE;  // National Day holidays
    if (nMonth == 5 && t.tm_mday <= 3) return FALSE;   // Labour Day holidays
    int nMinute = t.tm_hour * 60 + t.tm_min;
    return nMinute >= kOpenMinute && nMinute <= kCloseMinute;
}

extern "C" BOOL clibIsTradingTime() {
    return clibIsTradingTimeAt(time(nullptr));
}

extern "C" int clibDaysInYear(int nYear) {
    return IsLeap(nYear) ? 366 : 365;
}

extern "C" int clibDaysInMonth(int nYear, int nMonth) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (nMonth < 1 || nMonth > 12) return 0;
    return nMonth == 2 && IsLeap(nYear) ? 29 : kDays[nMonth - 1];
}

extern "C" int clibDateAddDays(int nDate, int nDays) {
    return CivilFromDays(DateToDays(nDate) + nDays);
}

extern "C" int clibDateSubDays(int nDate, int nDays) {
    return CivilFromDays(DateToDays(nDate) - nDays);
}

extern "C" int clibDateDiff(int nDate1, int nDate2) {
    return static_cast<int>(DateToDays(nDate1) - DateToDays(nDate2));
}

extern "C" int clibDateToWeekday(int nDate) {
    time_t tm = MakeLocal(nDate / 10000, nDate / 100 % 100, nDate % 100, 12, 0, 0);
    struct tm t = {};
    localtime_r(&tm, &t);
    return t.tm_wday;
}

extern "C" int clibCalcWeekday(int nDate) {
    int nYear = nDate / 10000, nMonth = nDate / 100 % 100, nDay = nDate % 100;
    if (nYear < 1600 || nYear > 4000 || nMonth < 1 || nMonth > 12 || nDay < 1 || nDay > 31) {
        return -1;
    }
    // 1600-01-01 was a Saturday.
    int64_t nDays = nDay;
    int nBefore = nYear - 1600;
    nDays += 365LL * nBefore + (nBefore + 3) / 4 - (nBefore + 99) / 100 + (nBefore + 399) / 400;
    for (int m = 1; m < nMonth; ++m)
        nDays += clibDaysInMonth(nYear, m);
    return static_cast<int>((nDays + 5) % 7);
}

extern "C" BOOL clibInCircularRange(DWORD nStart, DWORD nEnd, DWORD nValue) {
    if (nEnd > nValue) return nStart <= nValue || nEnd < nStart;
    return nStart <= nValue && nEnd < nStart;
}

extern "C" struct tm* clibLocalTime(struct tm* pTm, time_t tm) {
    if (pTm == nullptr) return nullptr;
    std::memset(pTm, 0, sizeof(*pTm));
    localtime_r(&tm, pTm);
    return pTm;
}

extern "C" struct tm* clibGmTime(struct tm* pTm, time_t tm) {
    if (pTm == nullptr) return nullptr;
    std::memset(pTm, 0, sizeof(*pTm));
    gmtime_r(&tm, pTm);
    return pTm;
}

extern "C" int clibTimeToDate(time_t tm) {
    struct tm t = {};
    localtime_r(&tm, &t);
    return (t.tm_year + 1900) * 10000 + (t.tm_mon + 1) * 100 + t.tm_mday;
}

extern "C" time_t clibMakeTime(int nYear, int nMonth, int nDay, int nHour, int nMinute,
                               int nSecond) {
    return MakeLocal(nYear, nMonth, nDay, nHour, nMinute, nSecond);
}

extern "C" time_t clibDateTimeToTime(int nDate, int nClock) {
    return MakeLocal(nDate / 10000, nDate / 100 % 100, nDate % 100, nClock / 10000,
                     nClock / 100 % 100, nClock % 100);
}

extern "C" char* clibTimeToStr(time_t tm, char* pszBuffer, int nSize) {
    struct tm t = {};
    localtime_r(&tm, &t);
    clibSafeSprintf(pszBuffer, nSize, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900,
                    t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    return pszBuffer;
}

extern "C" char* clibTimeToDateStr(time_t tm, char* pszBuffer, int nSize) {
    struct tm t = {};
    localtime_r(&tm, &t);
    clibSafeSprintf(pszBuffer, nSize, "%04d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return pszBuffer;
}

extern "C" char* clibTimeToTimeStr(time_t tm, char* pszBuffer, int nSize) {
    struct tm t = {};
    localtime_r(&tm, &t);
    clibSafeSprintf(pszBuffer, nSize, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return pszBuffer;
}

extern "C" char* clibDateToStr(int nDate, char* pszBuffer, int nSize) {
    clibSafeSprintf(pszBuffer, nSize, "%04d-%02d-%02d", nDate / 10000, nDate / 100 % 100,
                    nDate % 100);
    return pszBuffer;
}

extern "C" char* clibHmsToStr(int nClock, char* pszBuffer, int nSize) {
    clibSafeSprintf(pszBuffer, nSize, "%02d:%02d:%02d", nClock / 10000, nClock / 100 % 100,
                    nClock % 100);
    return pszBuffer;
}

extern "C" char* clibTimeMsToStr(int64_t nTimeMs, char* pszBuffer, int nSize) {
    if (nTimeMs == 0) {
        if (pszBuffer != nullptr && nSize > 0) pszBuffer[0] = '\0';
        return pszBuffer;
    }
    time_t tm = static_cast<time_t>(nTimeMs / 1000);
    struct tm t = {};
    localtime_r(&tm, &t);
    clibSafeSprintf(pszBuffer, nSize, "%02d:%02d:%02d.%03d", t.tm_hour, t.tm_min, t.tm_sec,
                    static_cast<int>(nTimeMs % 1000));
    return pszBuffer;
}

extern "C" char* clibTimeMsToFullStr(int64_t nTimeMs, char* pszBuffer, int nSize) {
    time_t tm = static_cast<time_t>(nTimeMs / 1000);
    struct tm t = {};
    localtime_r(&tm, &t);
    clibSafeSprintf(pszBuffer, nSize, "%04d-%02d-%02d/%02d:%02d:%02d.%03d", t.tm_year + 1900,
                    t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                    static_cast<int>(nTimeMs % 1000));
    return pszBuffer;
}

extern "C" char* clibTimeToHttpDate(time_t tm, char* pszBuffer, int nSize) {
    struct tm t = {};
    gmtime_r(&tm, &t);
    clibSafeSprintf(pszBuffer, nSize, "%s, %d %s %d %02d:%02d:%02d GMT", kWeekdays[t.tm_wday],
                    t.tm_mday, kMonths[t.tm_mon], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return pszBuffer;
}

extern "C" time_t clibStrToTime(const char* psz) {
    if (psz == nullptr) return 0;
    char szWork[kWorkSize];
    CopyWork(szWork, psz);
    char* items[2];
    if (clibSplitStr(szWork, ' ', FALSE, items, 2) != 2) return 0;
    long date[3], clock[3];
    if (!SplitNumbers(items[0], '-', 3, date) || !SplitNumbers(items[1], ':', 3, clock)) return 0;
    return MakeLocal(static_cast<int>(date[0]), static_cast<int>(date[1]),
                     static_cast<int>(date[2]), static_cast<int>(clock[0]),
                     static_cast<int>(clock[1]), static_cast<int>(clock[2]));
}

extern "C" int clibDateStrToDate(const char* psz) {
    return ThreePartNumber(psz, '-');
}

extern "C" int clibTimeStrToHms(const char* psz) {
    return ThreePartNumber(psz, ':');
}

extern "C" time_t clibHttpDateToTime(const char* psz) {
    struct tm t = {};
    t.tm_year = -1900;  // what a text without a comma leaves in the fields
    t.tm_mon = -1;
    const char* pComma = psz == nullptr ? nullptr : std::strchr(psz, ',');
    if (pComma != nullptr) {
        char szWork[kWorkSize];
        const char* p = pComma + 1;
        while (*p == ' ' || *p == '\t')
            ++p;
        CopyWork(szWork, p);
        t.tm_mday = TwoDigits(szWork, 0);
        int nMonth = 1;
        if (std::strlen(szWork) >= 6) {
            char szMonth[4] = {szWork[3], szWork[4], szWork[5], '\0'};
            for (char* q = szMonth; *q; ++q) {
                if (*q >= 'A' && *q <= 'Z') *q = static_cast<char>(*q + 32);
            }
            const char* pFound = std::strstr(kLowerMonths, szMonth);
            if (pFound != nullptr) nMonth = static_cast<int>(pFound - kLowerMonths) / 4 + 1;
        }
        t.tm_mon = nMonth - 1;
        const char* q = szWork + strnlen(szWork, 6);
        while (*q == ' ' || *q == '\t')
            ++q;
        const char* pEnd = std::strpbrk(q, " \t");
        int nYear = 2000;
        if (pEnd != nullptr) {
            nYear = static_cast<int>(Number(q));
            q = pEnd + 1;
        }
        t.tm_year = nYear - 1900;
        t.tm_hour = TwoDigits(q, 0);
        t.tm_min = TwoDigits(q, 3);
        t.tm_sec = TwoDigits(q, 6);
    }
    t.tm_isdst = 0;
    return mktime(&t);
}

extern "C" DWORD clibRfcDateToUtc(const char* psz) {
    if (psz == nullptr) return 0;
    const char* p = psz;
    const char* pField = nullptr;
    size_t nLen = 0;
    if (!NextRfcField(&p, ',', &pField, &nLen) || FindName(kWeekdays, 7, pField, nLen) < 0) {
        return 0;
    }
    struct tm t = {};
    if (!NextRfcField(&p, ' ', &pField, &nLen)) return 0;
    t.tm_mday = static_cast<int>(FieldNumber(pField, nLen));
    if (!NextRfcField(&p, ' ', &pField, &nLen)) return 0;
    t.tm_mon = FindName(kMonths, 12, pField, nLen);
    if (t.tm_mon < 0) return 0;
    if (!NextRfcField(&p, ' ', &pField, &nLen)) return 0;
    t.tm_year = static_cast<int>(FieldNumber(pField, nLen)) - 1900;
    if (!NextRfcField(&p, ':', &pField, &nLen)) return 0;
    t.tm_hour = static_cast<int>(FieldNumber(pField, nLen));
    if (!NextRfcField(&p, ':', &pField, &nLen)) return 0;
    t.tm_min = static_cast<int>(FieldNumber(pField, nLen));
    if (!NextRfcField(&p, ' ', &pField, &nLen)) return 0;
    t.tm_sec = static_cast<int>(FieldNumber(pField, nLen));
    // The fields are UTC already: convert them as such.
    return static_cast<DWORD>(timegm(&t));
}

extern "C" int clibParseBuildDate(const char* psz, int* pnOut) {
    int nResult = 0;
    char szWork[kWorkSize];
    CopyWork(szWork, psz == nullptr ? "" : psz);
    char* pBlank = std::strchr(szWork, ' ');
    if (pBlank != nullptr) {
        *pBlank = '\0';
        int nMonth = FindName(kMonths, 12, szWork, std::strlen(szWork)) + 1;
        if (nMonth == 0) nMonth = 13;
        nResult = nMonth * 100;
        char* pDay = pBlank + 1;
        while (*pDay == ' ')
            ++pDay;
        char* pYear = std::strchr(pDay, ' ');
        if (pYear != nullptr) {
            while (*pYear == ' ')
                ++pYear;
            nResult = Combine(Number(pYear), nMonth, Number(pDay));
        }
    }
    if (pnOut != nullptr) *pnOut = nResult;
    return nResult;
}

extern "C" int clibParseBuildTime(const char* psz, int* pnOut) {
    int nResult = 0;
    char szWork[kWorkSize];
    CopyWork(szWork, psz == nullptr ? "" : psz);
    char* pColon = std::strchr(szWork, ':');
    if (pColon != nullptr) {
        char* pMinute = pColon + 1;
        while (*pMinute == ' ')
            ++pMinute;
        char* pColon2 = std::strchr(pMinute, ':');
        long nSecond = 0;
        if (pColon2 != nullptr) {
            char* pSecond = pColon2 + 1;
            while (*pSecond == ' ')
                ++pSecond;
            nSecond = Number(pSecond);
        }
        nResult = Combine(Number(szWork), Number(pMinute), nSecond);
    }
    if (pnOut != nullptr) *pnOut = nResult;
    return nResult;
}

extern "C" DWORD clibMakeBuildNumber(const char* pszDate, const char* pszTime) {
    DWORD nDate = static_cast<DWORD>(clibParseBuildDate(pszDate, nullptr));
    DWORD nClock = static_cast<DWORD>(clibParseBuildTime(pszTime, nullptr));
    return nDate % 1000000 * 10000 + nClock / 100;
}

extern "C" char* clibFormatBuildNumber(const char* pszDate, const char* pszTime, char* pszBuffer,
                                       int nSize) {
    // Unsigned: yymmddhhmm passes 2^31 from 2022 on.
    clibSafeSprintf(pszBuffer, nSize, "%u", clibMakeBuildNumber(pszDate, pszTime));
    return pszBuffer;
}
