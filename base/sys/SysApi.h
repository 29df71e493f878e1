// The Win32-style system interface of the core, over POSIX. Plain C-callable
// functions with Windows names, non-zero results for success and 260-byte
// path buffers; none of them throws.
#pragma once

#include <pthread.h>

#include <cstdarg>

#include "base/sys/ThreadSafety.h"
#include "base/sys/Types.h"

// A lock in the sense of the thread-safety annotations.
typedef pthread_mutex_t CAPABILITY("mutex") CRITICAL_SECTION;
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

// Low-level find record of clibFindFirst/clibFindNext.
struct clibFindData {
    DWORD dwAttributes;  // 16 for a folder, 0 otherwise
    int64_t tmStatusChange;
    int64_t tmAccess;
    int64_t tmModify;
    uint64_t nSize;
    char szName[MAX_PATH];
};

struct WIN32_FIND_DATA {
    DWORD dwFileAttributes;  // 16 for a folder, 128 otherwise
    char cFileName[MAX_PATH];
    DWORD nFileSizeHigh;  // always 0
    DWORD nFileSizeLow;
    FILETIME ftCreationTime;  // the status-change time
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
};
typedef WIN32_FIND_DATA* LPWIN32_FIND_DATA;

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;      // 1..12
    WORD wDayOfWeek;  // 0 Sunday .. 6
    WORD wDay;        // 1..31
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;

extern "C" {

// Critical sections: recursive unless made by clibInitCriticalSection(FALSE).
void InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void clibInitCriticalSection(BOOL bRecursive, LPCRITICAL_SECTION lpCriticalSection);
void EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) ACQUIRE(*lpCriticalSection);
void LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) RELEASE(*lpCriticalSection);
void DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

// Interlocked operations: full barriers. The exchange forms return the
// previous value, increment and decrement the new one.
LONG InterlockedCompareExchange(volatile LONG* pTarget, LONG lExchange, LONG lComparand);
LONG InterlockedExchange(volatile LONG* pTarget, LONG lValue);
LONG InterlockedExchangeAdd(volatile LONG* pTarget, LONG lAddend);
LONG InterlockedIncrement(volatile LONG* pTarget);
LONG InterlockedDecrement(volatile LONG* pTarget);

// Process, libraries and module path.
DWORD GetLastError();
DWORD_PTR GetCurrentThreadId();  // the calling thread's handle
DWORD clibGetClockSeconds();     // processor time used, whole seconds
// Host name: copies at most *lpnSize-1 characters (none for a NULL buffer)
// and stores the length of the whole name in *lpnSize.
BOOL GetComputerName(char* lpBuffer, DWORD* lpnSize);
// Login name ("root" when there is none), cut at *lpnSize-1 characters; stores
// the length written. FALSE when either pointer is NULL.
BOOL clibGetUserName(char* lpBuffer, DWORD* lpnSize);
BOOL clibSetEnvironmentVariable(const char* lpName, const char* lpValue);           // does nothing
DWORD clibGetEnvironmentVariable(const char* lpName, char* lpBuffer, DWORD nSize);  // returns 0
// Binds all symbols at once; a failure is printed to standard output.
HMODULE LoadLibrary(const char* lpLibFileName);
BOOL FreeLibrary(HMODULE hLibModule);
void* GetProcAddress(HMODULE hModule, const char* lpProcName);
// NULL module: the executable's path; another module: the text of its
// exported "_getsoname" (empty when it has none). Returns the length written.
DWORD GetModuleFileName(HMODULE hModule, char* lpFilename, DWORD nSize);
BOOL IsBadReadPtr(const void* lp, UINT ucb);
BOOL IsBadWritePtr(void* lp, UINT ucb);

// Folder scans. The pattern's last component (after the last "/") is a
// wildcard; the handle -1 means "no handle". Entries come in the order the
// file system gives them; pipes are left out, and links are reported as
// themselves, never followed. A handle belongs to one scan at a time.
intptr_t clibFindFirst(const char* lpszPattern, clibFindData* pData);
int clibFindNext(intptr_t hFind, clibFindData* pData);  // 0, or -1 at the end
int clibFindClose(intptr_t hFind);
HANDLE FindFirstFile(const char* lpFileName, LPWIN32_FIND_DATA lpFindFileData);  // NULL on failure
BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindFileData);
BOOL FindClose(HANDLE hFindFile);
// Case-sensitive match of the whole name: "*" any run, "?" one character.
// A name without "." also matches as "name.", so "*.*" takes it too.
BOOL clibMatchFileName(const char* lpszName, const char* lpszPattern);

// Files and folders.
// 0 when missing or not a path with "/"; otherwise 16 for a folder or 128,
// plus 1 when the process may not write it.
DWORD GetFileAttributes(const char* lpFileName);
DWORD clibSetFileAttributes(const char* lpFileName, DWORD dwAttributes);  // does nothing
BOOL CreateDirectory(const char* lpPathName, void* lpSecurityAttributes);
BOOL RemoveDirectory(const char* lpPathName);
BOOL DeleteFile(const char* lpFileName);
// FALSE for a missing or folder source, an existing target with bFailIfExists,
// or a target that is the source itself. After a failure while copying, the
// target keeps what was written.
BOOL CopyFile(const char* lpExistingFileName, const char* lpNewFileName, BOOL bFailIfExists);
long _filelength(int fd);  // -1 when the descriptor cannot seek

// Date and time. File times are seconds since 1970. SystemTimeToFileTime
// reads the record as local time; day of week and milliseconds are unused.
void GetLocalTime(LPSYSTEMTIME lpSystemTime);
BOOL SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, FILETIME* lpFileTime);
BOOL FileTimeToLocalFileTime(const FILETIME* lpFileTime, FILETIME* lpLocalFileTime);

// Text.
int clibLCMapString(DWORD Locale, DWORD dwMapFlags, const char* lpSrcStr, int cchSrc,
                    char* lpDestStr, int cchDest);  // does nothing, returns 0
char* _strupr(char* psz);
char* _strlwr(char* psz);
char* clibStrSwapCase(char* psz);
// A byte of 0xA0 or above followed by a non-zero byte is a two-byte character.
const char* clibCharNext(const char* psz);

// Formatted output. clibVFormat with a NULL buffer address prints to standard
// output. Otherwise it formats into *ppszBuffer (the pointer itself is not
// moved) and returns the characters written before the terminating zero, or
// -1 when the text and its terminating zero do not fit in nSize; the buffer
// then holds the text cut at nSize-1 characters. Text conversions ("%s")
// take a width but no precision and write NULL as "<null>"; "%c" takes no
// width.
int clibPrintf(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));
int clibVPrintf(const char* pszFormat, va_list args) __attribute__((format(printf, 1, 0)));
int clibVFormat(char** ppszBuffer, int nSize, const char* pszFormat, va_list args)
    __attribute__((format(printf, 3, 0)));
int clibSprintf(char* pszBuffer, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
int clibVSprintf(char* pszBuffer, const char* pszFormat, va_list args)
    __attribute__((format(printf, 2, 0)));
int clibSnprintf(char* pszBuffer, int nSize, const char* pszFormat, ...)
    __attribute__((format(printf, 3, 4)));
int clibVSnprintf(char* pszBuffer, int nSize, const char* pszFormat, va_list args)
    __attribute__((format(printf, 3, 0)));

// Thread hooks: placeholders that do nothing.
long clibCoInitializeEx(void* pvReserved, DWORD dwCoInit);
long clibCoInitialize();
void clibCoUninitialize();

// System statistics, whole megabytes unless named otherwise.
int clibGetProcessorLoad();     // 0 on this platform
int clibGetPhysicalMemoryKB();  // 0 on this platform
int clibGetAvailableMemory();   // samples the statistics, returns 0
int clibGetMemoryLoad();        // samples the statistics, returns 0
int clibGetFreeMemoryMB();
int clibGetProcessMemoryMB();
int64_t clibGetDiskTotalMB(const char* lpszPath);
int64_t clibGetDiskUsedMB(const char* lpszPath);

}  // extern "C"
