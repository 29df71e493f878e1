// Extraction of ZIP archives below a folder. Archives come from downloads
// and from trading centres, so every entry name is checked before anything
// is written: an archive holding one name that could reach outside the
// folder is refused as a whole. Any thread; two extractions into the same
// folder at once are not coordinated.
#pragma once

#include "base/sys/Types.h"

extern "C" {

// Extracts every entry below the folder (a final "/" is added when missing).
// TRUE when every entry was extracted. FALSE when the archive or the folder
// does not exist, the archive cannot be opened or read (a damaged entry
// included), an entry cannot be written, or the archive is refused: an entry
// name that is absolute, has a drive prefix or a "." or ".." component ("/"
// and "\\" both separate components), a path longer than 259 characters,
// more entries or more unpacked bytes than the limits, or a symbolic link or
// other non-regular file where a file or folder is to be written (links in
// the folder are neither followed nor replaced). A refused archive writes
// nothing; after a failure while writing, entries extracted before it stay.
BOOL clibUnzipToFolder(const char* pszArchive, const char* pszFolder);

// The process-wide limits of clibUnzipToFolder: entries per archive and
// unpacked bytes per archive. 0 restores a limit's default.
#define CLIB_UNZIP_MAX_ENTRIES 65536
#define CLIB_UNZIP_MAX_BYTES (4ULL << 30)
void clibSetUnzipLimits(DWORD nMaxEntries, ULONGLONG nMaxBytes);
void clibGetUnzipLimits(DWORD* pnMaxEntries, ULONGLONG* pnMaxBytes);

// TRUE when an entry name may be extracted: not absolute, no drive prefix,
// no "." or ".." component.
BOOL clibIsSafeZipEntryName(const char* pszName);

}  // extern "C"
