// File tests and path texts. Input paths may use "/" or "\" and may be quoted;
// results use "/". Paths are at most 259 characters in 260-byte buffers; the
// text functions copy into (buffer, size), cut at size-1, and return the
// buffer (untouched for a NULL buffer or a size below 1).
#pragma once

#include "base/sys/Types.h"

extern "C" {

// Files.
BOOL PathFileExists(const char* pszPath);   // a file or folder of that name
BOOL clibCanReadFile(const char* pszPath);  // opens for reading and closes
// Last modification of the path itself (a final link is not followed), in
// seconds since 1970; 0 when it cannot be read.
int64_t clibGetFileTime(const char* pszPath);
// Length of an open file; its position is kept.
long clibGetFileLength(int fd);

// Path texts.
// The module's folder with its final separator. Without a buffer a static
// 260-byte buffer shared by all callers is filled.
char* clibGetModuleDir(HMODULE hModule, char* pszBuffer, int nSize);
char* clibGetFileDir(const char* pszPath, char* pszBuffer,
                     int nSize);  // through the last separator
char* clibGetFileName(const char* pszPath, char* pszBuffer, int nSize);   // after it
char* clibGetFileTitle(const char* pszPath, char* pszBuffer, int nSize);  // name without extension
char* clibGetFileExt(const char* pszPath, char* pszBuffer, int nSize);    // extension, no dot
// In place: trims, turns "\" into "/", drops blanks around "/" and ":" and
// collapses runs of either (two slashes at the start stay).
char* clibCleanPath(char* pszPath, int nSize);
// clibCleanPath, then a final "/" for a non-empty text when it fits.
char* clibAppendSlash(char* pszPath, int nSize);
// Cuts the text after its last separator, then clibAppendSlash.
char* clibStripFileName(char* pszPath, int nSize);
// Resolves a path against a base folder (which should end in a separator)
// and normalises it: quotes and blanks around separators go, "." and ".."
// segments move. Network paths ("//server/...") and texts with ":" are not
// joined. Returns pszOut.
char* clibMakeFullPath(const char* pszBase, const char* pszPath, char* pszOut, int nSize);
// clibMakeFullPath against the executable's folder.
char* clibMakeModulePath(const char* pszPath, char* pszOut, int nSize);
// The same, but a path that does not fit whole (in nSize - 1 characters, and
// joined in 259) is refused rather than cut, since a cut path names another
// file: FALSE and an empty text.
BOOL clibMakeModulePathWhole(const char* pszPath, char* pszOut, int nSize);

}  // extern "C"
