// Local time in a date-time record, and file times in seconds since 1970.
#include <sys/time.h>

#include <cstring>
#include <ctime>

#include "base/sys/SysApi.h"

namespace {

constexpr int kBaseYear = 1900;
constexpr int kMicrosPerMilli = 1000;

}  // namespace

extern "C" void GetLocalTime(LPSYSTEMTIME lpSystemTime) {
    if (lpSystemTime == nullptr) return;
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    time_t nNow = tv.tv_sec;
    struct tm tmLocal;
    std::memset(&tmLocal, 0, sizeof(tmLocal));
    localtime_r(&nNow, &tmLocal);
    lpSystemTime->wYear = static_cast<WORD>(tmLocal.tm_year + kBaseYear);
    lpSystemTime->wMonth = static_cast<WORD>(tmLocal.tm_mon + 1);
    lpSystemTime->wDayOfWeek = static_cast<WORD>(tmLocal.tm_wday);
    lpSystemTime->wDay = static_cast<WORD>(tmLocal.tm_mday);
    lpSystemTime->wHour = static_cast<WORD>(tmLocal.tm_hour);
    lpSystemTime->wMinute = static_cast<WORD>(tmLocal.tm_min);
    lpSystemTime->wSecond = static_cast<WORD>(tmLocal.tm_sec);
    lpSystemTime->wMilliseconds = static_cast<WORD>(tv.tv_usec / kMicrosPerMilli);
}

extern "C" BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, FILETIME* lpFileTime) {
    if (lpSystemTime == nullptr || lpFileTime == nullptr) return FALSE;
    struct tm tmLocal;
    std::memset(&tmLocal, 0, sizeof(tmLocal));
    tmLocal.tm_year = lpSystemTime->wYear - kBaseYear;
    tmLocal.tm_mon = lpSystemTime->wMonth - 1;
    tmLocal.tm_mday = lpSystemTime->wDay;
    tmLocal.tm_hour = lpSystemTime->wHour;
    tmLocal.tm_min = lpSystemTime->wMinute;
    tmLocal.tm_sec = lpSystemTime->wSecond;
    // The record carries no daylight-saving flag: let the calendar decide,
    // so that a record from GetLocalTime converts back to the same instant.
    tmLocal.tm_isdst = -1;
    *lpFileTime = static_cast<FILETIME>(mktime(&tmLocal));
    return TRUE;
}

extern "C" BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, FILETIME* lpLocalFileTime) {
    if (lpFileTime == nullptr || lpLocalFileTime == nullptr) return FALSE;
    *lpLocalFileTime = *lpFileTime;
    return TRUE;
}
