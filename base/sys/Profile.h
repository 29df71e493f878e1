// The Windows-style INI profile functions. One process-wide cache keeps the
// ten most recently used files parsed (and older ones whose changes could
// not be saved yet, until a later call saves them), notices files changed on
// disk by their modification time to the nanosecond, size and identity, and
// writes a file back after every change (to a temporary file in the same
// folder that then replaces it; see CAtomicFile for links, read-only files
// and owners; new files are the user's alone). File names are made full paths
// beside the executable (NULL means "win.ini"); a path that does not fit in
// 259 characters is refused as if the file could not be opened. Texts are
// bytes (GBK). All calls of all threads are serialised by the cache's one
// recursive section.
#pragma once

#include "base/sys/Types.h"

extern "C" {

// A value (quotes around it removed), the default, or with a NULL key the
// names of the section's keys that have values, or with a NULL section the
// section names (double-zero lists). Returns the bytes written before the
// last zero.
DWORD GetPrivateProfileString(const char* lpAppName, const char* lpKeyName, const char* lpDefault,
                              char* lpReturnedString, DWORD nSize, const char* lpFileName);
// The decimal value of the text's leading part, or the default when the value
// is empty or missing.
int GetPrivateProfileInt(const char* lpAppName, const char* lpKeyName, int nDefault,
                         const char* lpFileName);
// The section's "name=value" lines as a double-zero list; a list that does not
// fit is cut, ends in two zeros and gives nSize - 2.
DWORD GetPrivateProfileSection(const char* lpAppName, char* lpReturnedString, DWORD nSize,
                               const char* lpFileName);
DWORD GetPrivateProfileSectionNames(char* lpszReturnBuffer, DWORD nSize, const char* lpFileName);
// TRUE when the value holds exactly uSizeStruct bytes in hex and their sum.
BOOL GetPrivateProfileStruct(const char* lpszSection, const char* lpszKey, void* lpStruct,
                             UINT uSizeStruct, const char* lpszFile);
// Sets a value; a NULL value removes the key, a NULL key the section. All
// three NULL: writes the cached file back and drops it (FALSE). FALSE also
// when the file cannot be opened or written, and, with nothing changed, for
// texts that would read back as other lines: a line break in any of them, a
// "]" in the section, a key that begins with "[" or holds "=".
BOOL WritePrivateProfileString(const char* lpAppName, const char* lpKeyName, const char* lpString,
                               const char* lpFileName);
// Replaces the section's keys by the "name=value" texts of a double-zero list;
// a NULL list removes the section. The texts are checked as above, all of
// them before anything changes.
BOOL WritePrivateProfileSection(const char* lpAppName, const char* lpString,
                                const char* lpFileName);
// Stores the bytes as hex digits followed by their sum modulo 256.
BOOL WritePrivateProfileStruct(const char* lpszSection, const char* lpszKey, const void* lpStruct,
                               UINT uSizeStruct, const char* lpszFile);

// The same on "win.ini".
DWORD GetProfileString(const char* lpAppName, const char* lpKeyName, const char* lpDefault,
                       char* lpReturnedString, DWORD nSize);
int GetProfileInt(const char* lpAppName, const char* lpKeyName, int nDefault);
DWORD GetProfileSection(const char* lpAppName, char* lpReturnedString, DWORD nSize);
BOOL WriteProfileString(const char* lpAppName, const char* lpKeyName, const char* lpString);
BOOL WriteProfileSection(const char* lpAppName, const char* lpString);

}  // extern "C"
