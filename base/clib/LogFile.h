// The log file, for texts that must survive (the debug trace discards its
// output). Every entry opens the file for appending, writes the text in one
// call without adding a line end, and closes it; entries of different threads
// may interleave only at entry boundaries. Nothing here reports an error: a
// text that cannot be written is dropped.
//
// By default the file is "SafeVCRT.log" in a folder of the calling user below
// the temporary folder ("<temp>SafeVCRT-<uid>/", created owner-only); a
// folder of that name that is not the user's own is not used. The file is
// opened append-only, owner-only when created, and never through a symbolic
// link. Formats are the caller's own literals; outside text goes in as an
// argument ("%s") or through the NULL-format form.
#pragma once

#include <cstddef>

#include "base/sys/Types.h"

extern "C" {

// Formats at most 4095 characters and appends them to the log file. A format
// of more than five characters beginning with "open:" (any case) sets the log
// path to the rest instead (a path beyond 259 characters is refused). With a
// NULL format the first argument is a terminated text written whole.
void clibLogFile(const char* pszFormat, ...);
// Logs the title (formatted into 1024 bytes) with ",SIZE=<length>", then one
// entry per 16 bytes: line number, hex codes, printable characters.
void clibLogHexDump(const void* pData, int nLength, const char* pszTitleFormat, ...)
    __attribute__((format(printf, 3, 4)));
// The same text as clibLogHexDump (nothing but the title for a length of 0
// or less), gathered first and written as one entry, so that the lines of
// one dump never interleave with another thread's entries.
void clibLogHexDumpStr(const void* pData, int nLength, const char* pszTitleFormat, ...)
    __attribute__((format(printf, 3, 4)));
// The hex lines of the data (without the character column) to the debug
// trace, 10 ms apart; nothing reaches a file.
void clibTraceHexDump(const void* pData, int nLength, const char* pszTitleFormat, ...)
    __attribute__((format(printf, 3, 4)));

// The path the next entry goes to: the path set with "open:", else the
// default one. Empty when the default folder cannot be used.
void clibGetLogFilePath(char* pszBuffer, int nSize);

// Appends the bytes to the file of that plain name (no "/") in the user's
// log folder, the folder of the default log file, as the log's entries are
// written. FALSE when the folder or the file cannot be used.
BOOL clibAppendUserLog(const char* pszFileName, const void* pData, size_t nLength);

// The path of the file of that plain name (no "/") in the user's log folder,
// preparing the folder (owner-only, the user's own). FALSE, with an empty
// buffer, when the folder cannot be used or the path does not fit.
BOOL clibGetUserLogPath(const char* pszFileName, char* pszBuffer, int nSize);

}  // extern "C"
