/*
 * Formats diagnostic messages and sends them to a stream or to a log file, all behind one switch
 * that starts off. The switch and the optional stream are globals shared by the whole process.
 * Failed checks and dictionary traces format their own text first and pass it to IXTrace, which
 * picks the stream, while IXLogToFile bypasses that stream and appends to the user's log.
 */
#include "data/ix/IXLog.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/clib/LogFile.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/SysApi.h"

namespace {

constexpr int kTraceSize = 4096;
constexpr int kCheckSize = 1024;
// The drive root of the name is the user's log folder here.
constexpr char kLogFileName[] = "WTCOMM.LOG";
constexpr char kVersionText[] = "3.00";

BYTE g_bLogEnabled = 0;
FILE* g_pLogStream = nullptr;

// The outer format must take a pointer and then a string, in this order, since the thread ID and
// the finished text are passed to it that way.
void FormatCheck(const char* pszOuter, const char* pszFile, int nLine, const char* pszExpr) {
    if (!g_bLogEnabled) return;
    char szText[kCheckSize];
    std::memset(szText, 0, sizeof(szText));
    clibSafeSprintf(szText, sizeof(szText), "FILE:%s LINE:%d EXCEPTION: %s", pszFile ? pszFile : "",
                    nLine, pszExpr ? pszExpr : "");
    szText[kCheckSize - 1] = '\0';
    IXTrace(pszOuter, reinterpret_cast<void*>(GetCurrentThreadId()), szText);
}

}  // namespace

extern "C" void IXSetLogEnabled(BYTE bEnabled) {
    g_bLogEnabled = bEnabled;
}

extern "C" BYTE IXIsLogEnabled() {
    return g_bLogEnabled;
}

// NULL restores the default choice in IXTrace. The stream is never closed here, so it must stay
// open for as long as it is set.
extern "C" void IXSetLogStream(FILE* pStream) {
    g_pLogStream = pStream;
}

extern "C" void IXTrace(const char* pszFormat, ...) {
    if (!g_bLogEnabled || pszFormat == nullptr) return;
    FILE* pStream = g_pLogStream;
    if (pStream == nullptr) {
        // A process started by the launcher has nobody reading its errors.
        if (getppid() == 1) return;
        pStream = stderr;
    }
    char szText[kTraceSize];
    std::memset(szText, 0, sizeof(szText));
    va_list args;
    va_start(args, pszFormat);
    clibSafeVSprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    szText[kTraceSize - 1] = '\0';
    // Written as plain text, not as a format, so percent signs in the message come out unchanged.
    // The flush gets it out even if the process dies right after.
    std::fputs(szText, pStream);
    std::fflush(pStream);
}

extern "C" void IXAssertFailed(const char* pszFile, int nLine, const char* pszExpr) {
    FormatCheck("THREAD[%p]ASSERT: \t%s\n", pszFile, nLine, pszExpr);
}

extern "C" void IXVerifyFailed(const char* pszFile, int nLine, const char* pszExpr) {
    FormatCheck("THREAD[%p]VERIFY: \t%s\n", pszFile, nLine, pszExpr);
}

extern "C" void IXLogToFile(const char* pszFormat, ...) {
    if (!g_bLogEnabled || pszFormat == nullptr) return;
    // Formatted whole first, so that the entry goes out in one write.
    char szText[kTraceSize];
    va_list args;
    va_start(args, pszFormat);
    va_list again;
    // The first vsnprintf uses up args, so a second pass over a long entry needs its own copy,
    // which each path has to end.
    va_copy(again, args);
    int nLength = std::vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    if (nLength < 0) {
        va_end(again);
        return;
    }
    // nLength excludes the NUL: 4095 characters still fit the stack buffer, 4096 go through the
    // heap string.
    if (static_cast<size_t>(nLength) < sizeof(szText)) {
        va_end(again);
        clibAppendUserLog(kLogFileName, szText, static_cast<size_t>(nLength));
        return;
    }
    std::string text(static_cast<size_t>(nLength) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), pszFormat, again);
    va_end(again);
    clibAppendUserLog(kLogFileName, text.data(), static_cast<size_t>(nLength));
}

extern "C" void IXGetVersion(char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return;
    int nLen = static_cast<int>(sizeof(kVersionText)) - 1;
    // A short buffer gets a cut text that still ends in a NUL: a size of 3 gives "3.".
    if (nLen > nSize - 1) nLen = nSize - 1;
    std::memcpy(pszBuffer, kVersionText, static_cast<size_t>(nLen));
    pszBuffer[nLen] = '\0';
}

// The three leading arguments are ignored and the result is 0 whether or not anything was traced.
extern "C" int IXDictTrace(DWORD, DWORD, DWORD, const char* pszFormat, ...) {
    if (!g_bLogEnabled || pszFormat == nullptr) return 0;
    char szText[kTraceSize];
    va_list args;
    va_start(args, pszFormat);
    clibSafeVSprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    IXTrace("%s\n", szText);
    return 0;
}
