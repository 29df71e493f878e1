// Writing ZIP archives: files stored flat under the names given, compressed
// with deflate. The archive is written to a temporary file beside the target
// ("<target>.~XXXXXX", mode 0600) and renamed over the target only when
// every file is in it and it reached the disk, so a failure leaves a file
// already at the target as it was and no partial archive. Any thread; two
// writes to one target at once are not coordinated.
#pragma once

#include "base/sys/Types.h"

extern "C" {

enum {
    CLIB_ZIP_OK = 0,
    CLIB_ZIP_NOT_CREATED = 1,  // the archive could not be created or put in place
    CLIB_ZIP_NOT_ADDED = 2,    // a file could not be read or added
};

// Writes ppszFiles[i] under the entry name ppszNames[i] (a plain name: no
// "/", "\\", "." or ".."), for i below nCount, in that order. Returns one of
// the codes above; a bad entry name is CLIB_ZIP_NOT_ADDED.
int clibZipFilesFlat(const char* pszArchive, const char* const* ppszFiles,
                     const char* const* ppszNames, int nCount);

}  // extern "C"
