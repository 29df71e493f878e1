// Diagnostics of the IX module: a process-wide log switch and log stream, the
// trace line, the reports of failed checks and the dictionary's message
// formatter. Everything is silent while the switch is off, which is how the
// system runs; failed checks never change the caller's control flow.
//
// The switch and the stream are plain process-wide values set once at
// start-up, before other threads trace.
#pragma once

#include <cstdio>

#include "base/sys/Types.h"

extern "C" {

void IXSetLogEnabled(BYTE bEnabled);
BYTE IXIsLogEnabled();
// The same switch under the name the data set uses.
inline BYTE IXGetLogSwitch() {
    return IXIsLogEnabled();
}
// NULL: the standard error stream. The stream is not owned.
void IXSetLogStream(FILE* pStream);

// Formats at most 4095 bytes and writes them to the log stream while the
// switch is on. Without a stream of its own it writes to the standard error
// stream, and not at all in a process started by the system's launcher.
void IXTrace(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

// Failed checks: "THREAD[%p]ASSERT: \t%s\n" or "THREAD[%p]VERIFY: \t%s\n"
// around "FILE:%s LINE:%d EXCEPTION: %s", through IXTrace.
void IXAssertFailed(const char* pszFile, int nLine, const char* pszExpr);
void IXVerifyFailed(const char* pszFile, int nLine, const char* pszExpr);

// Appends the formatted text to the file "WTCOMM.LOG" in the user's log
// folder (clibAppendUserLog: never through a link, owner-only when created)
// while the switch is on; a file that cannot be opened is skipped.
void IXLogToFile(const char* pszFormat, ...) __attribute__((format(printf, 1, 2)));

// The module's version text "3.00", cut to nSize - 1 characters.
void IXGetVersion(char* pszBuffer, int nSize);

// The dictionary's message formatter: while the switch is on the message
// goes to IXTrace as one line. The first three values are not used. Always 0.
int IXDictTrace(DWORD dwReserved1, DWORD dwReserved2, DWORD dwReserved3, const char* pszFormat, ...)
    __attribute__((format(printf, 4, 5)));

}  // extern "C"

// Traces a failure of the dictionary and gives false.
inline bool IXDictFail(const char* pszMessage) {
    IXDictTrace(0, 0, 0, "%s", pszMessage);
    return false;
}

// A failed check of the IX module, reported with its source name and the
// expression text its readers know.
#define IX_VERIFY_TEXT(source, cond, text)                   \
    do {                                                     \
        if (!(cond)) IXVerifyFailed(source, __LINE__, text); \
    } while (0)
