// Writes a file whole or not at all: the bytes go to a temporary file in the
// target's folder, which replaces the target only when everything reached the
// disk. A crash or a full disk leaves the old file as it was. One object
// writes one file on one thread.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include "base/sys/Types.h"

// Writes all bytes to the descriptor, resuming after interruptions and short
// writes; false when the descriptor stops taking them.
bool clibWriteFully(int fd, const void* pData, size_t nBytes);

class CAtomicFile {
public:
    CAtomicFile() = default;
    ~CAtomicFile() { Abandon(); }
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Creates the temporary file beside pszPath with the permission bits
    // nMode; FALSE when it cannot be created (or one is already open).
    BOOL Create(const char* pszPath, mode_t nMode);
    // FALSE when the bytes could not all be written; a failure sticks.
    BOOL Write(const void* pData, size_t nBytes);
    // Flushes the file to disk and renames it over the target. TRUE when the
    // target now holds exactly what was written; otherwise the temporary
    // file is removed and the target left alone.
    BOOL Commit();
    // Removes the temporary file without touching the target.
    void Abandon();

private:
    int m_fd = -1;
    bool m_bFailed = false;
    char m_szTarget[MAX_PATH] = {};
    char m_szTemp[MAX_PATH + 16] = {};
};
