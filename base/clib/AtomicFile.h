// Writes a file whole or not at all: the bytes go to a temporary file in the
// target's folder, which replaces the target only when everything reached the
// disk. A crash or a full disk leaves the old file as it was. One object
// writes one file on one thread.
//
// The target is the file a plain open for writing would reach, with two
// limits. A symbolic link is followed only when it belongs to the saving user
// or to root, the kernel's own rule for links in sticky folders: a rename
// replaces whatever the link names, so a link that another user planted in a
// shared folder must not send the save to one of our files. And an existing
// target that the caller may not write (or that has no write bit at all, the
// read-only mark) is refused. A replaced file keeps its permission bits, its
// owner and its group; when they cannot be kept the save is refused.
//
// Temporary files are named "<target>.~XXXXXX" and locked while a save runs.
// A save removes the unlocked ones of the same target and owner, which saves
// that died between writing and renaming left behind.
#pragma once

#include <sys/stat.h>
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

    // What a save does with a symbolic link at the path.
    enum LinkRule {
        kFollowOwnLinks,  // follow links of the saving user or root (see above)
        kReplaceLinks,    // replace the link itself, never what it names
    };

    // Creates the temporary file for the target of pszPath (see above); a new
    // file gets the permission bits nNewMode, whatever the umask. FALSE when
    // the target is refused or the file cannot be created (or one is open).
    BOOL Create(const char* pszPath, mode_t nNewMode, LinkRule eLinks = kFollowOwnLinks);
    // FALSE when the bytes could not all be written; a failure sticks.
    BOOL Write(const void* pData, size_t nBytes);
    // Flushes the file to disk and renames it over the target. TRUE when the
    // target now holds exactly what was written, and then *pstFile (may be
    // NULL) describes the new file; otherwise the temporary file is removed
    // and the target left alone.
    BOOL Commit(struct stat* pstFile = nullptr);
    // Removes the temporary file without touching the target.
    void Abandon();
    // Off: Commit renames without flushing the file to disk first, for files
    // whose loss in a crash costs nothing (caches, whose readers take a
    // damaged file as absent). The rename stays whole either way.
    void SetFlushToDisk(bool bFlush) { m_bFlush = bFlush; }

    // Creates an empty file at the target of pszPath (the same rules) with
    // the bits nNewMode; FALSE when anything exists there already or the
    // target is refused.
    static BOOL CreateNew(const char* pszPath, mode_t nNewMode);

private:
    int m_fd = -1;
    bool m_bFailed = false;
    bool m_bFlush = true;
    char m_szTarget[MAX_PATH] = {};
    char m_szTemp[MAX_PATH + 16] = {};
};
