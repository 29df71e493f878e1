// The network engine's own log: one process-wide file, apart from the core's
// log, with a level, a size limit at which writing goes back to the start of
// the file, and an optional flush after every line.
//
// A line is 12 characters of local time ("hh:mm:ss.mmm"), a 4-character
// level tag (" [E]", " [W]", " [I]", " [T]", " [D]" for levels 1 to 5), the
// text and a line feed. Lines above the level in force (3 by default) are
// dropped before any formatting.
//
// The file: a path handed to TALogOpen ("@DATE" in it becomes yyyymmdd), or
// "verav.log" in the user's own log folder below the temporary folder. Any
// path is opened without following a final symbolic link, created owner-only
// (0600), and refused when it is not a plain file of the calling user. The
// file is opened once per process; a later TALogOpen only changes level,
// flush switch and size limit.
//
// Every function may be called from any thread.
#pragma once

#include <cstddef>

// The levels.
constexpr int kTALogError = 1;
constexpr int kTALogWarning = 2;
constexpr int kTALogInfo = 3;
constexpr int kTALogTrace = 4;
constexpr int kTALogDebug = 5;

constexpr int kTALogDefaultLevel = kTALogInfo;
constexpr int kTALogDefaultLimit = 1073741824;  // bytes written before the wrap
constexpr char kTALogDefaultName[] = "verav.log";

// Opens the file (the default one for a null or empty path), then sets level,
// flush switch and size limit. False when no file is open afterwards.
bool TALogOpen(const char* pszPath, int nLevel, bool bFlush, int nSizeLimit);
void TALogSetLevel(int nLevel);
int TALogGetLevel();
// The path of the open file, or an empty text while none is open.
void TALogGetPath(char* pszBuffer, int nSize);

// One line each. True when the line was written or was not to be written
// (above the level, no file, nothing to write); false when the write failed.
bool TALogPrintf(int nLevel, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
bool TALogWrite(int nLevel, const void* pData, size_t nLength);
// Every byte as two upper-case hex digits, high nibble first.
bool TALogHex(int nLevel, const void* pData, size_t nLength);

// True when a line of that level would be written (at or below the level, a
// file open); callers that build costly text ask first.
bool TALogEnabled(int nLevel);
