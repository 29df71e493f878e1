#include "base/clib/AtomicFile.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kMaxLinks = 40;  // the kernel gives up after as many
constexpr char kTempMark[] = ".~";
constexpr size_t kTempMarkLength = sizeof(kTempMark) - 1;
constexpr size_t kTempRandomLength = 6;  // the "XXXXXX" of mkostemp
constexpr int kCreateTries = 4;
constexpr mode_t kAnyWriteBit = S_IWUSR | S_IWGRP | S_IWOTH;

// A link is followed when the saving user or root made it: nobody else can
// then have aimed it at a file of ours.
bool MayFollow(const struct stat& stLink) {
    return stLink.st_uid == geteuid() || stLink.st_uid == 0;
}

// The file a save of pszPath replaces, into pszTarget (MAX_PATH bytes), with
// its status in *pst when it exists. False (errno set) when a link is
// refused, the links loop or the path does not fit.
bool ResolveTarget(const char* pszPath, char* pszTarget, struct stat* pst, bool* pbExists,
                   bool bFollow = true) {
    size_t nLen = std::strlen(pszPath);
    if (nLen >= MAX_PATH) {
        errno = ENAMETOOLONG;
        return false;
    }
    std::memcpy(pszTarget, pszPath, nLen + 1);
    for (int nLinks = 0;; ++nLinks) {
        if (lstat(pszTarget, pst) != 0) {
            if (errno != ENOENT) return false;
            *pbExists = false;
            return true;
        }
        if (!S_ISLNK(pst->st_mode)) {
            *pbExists = true;
            return true;
        }
        if (!bFollow) {
            // The link itself is replaced: nothing of it is kept.
            *pbExists = false;
            return true;
        }
        if (nLinks == kMaxLinks) {
            errno = ELOOP;
            return false;
        }
        if (!MayFollow(*pst)) {
            errno = EACCES;
            return false;
        }
        char szLink[MAX_PATH];
        ssize_t n = readlink(pszTarget, szLink, sizeof(szLink));
        if (n < 0) return false;
        if (n >= static_cast<ssize_t>(sizeof(szLink))) {
            errno = ENAMETOOLONG;
            return false;
        }
        szLink[n] = '\0';
        // A relative link is read from the link's own folder.
        const char* pSlash = std::strrchr(pszTarget, '/');
        size_t nFolder = szLink[0] == '/' || pSlash == nullptr ? 0 : pSlash - pszTarget + 1;
        if (nFolder + static_cast<size_t>(n) >= MAX_PATH) {
            errno = ENAMETOOLONG;
            return false;
        }
        std::memcpy(pszTarget + nFolder, szLink, static_cast<size_t>(n) + 1);
    }
}

// An existing target may be replaced when it is a plain file that the caller
// may write and that has a write bit (root may write anything, but a file
// without any write bit was made read-only on purpose).
bool MayReplace(const char* pszTarget, const struct stat& st) {
    if (!S_ISREG(st.st_mode)) {
        errno = EINVAL;
        return false;
    }
    if ((st.st_mode & kAnyWriteBit) == 0 || faccessat(AT_FDCWD, pszTarget, W_OK, AT_EACCESS) != 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

// "<base>.~" followed by the six letters or digits of mkostemp.
bool IsTempName(const char* pszName, const char* pszBase, size_t nBase) {
    if (std::strncmp(pszName, pszBase, nBase) != 0) return false;
    const char* p = pszName + nBase;
    if (std::strncmp(p, kTempMark, kTempMarkLength) != 0) return false;
    p += kTempMarkLength;
    for (size_t i = 0; i < kTempRandomLength; ++i) {
        if (!std::isalnum(static_cast<unsigned char>(p[i]))) return false;
    }
    return p[kTempRandomLength] == '\0';
}

// Removes the temporary files of earlier saves of the target that died
// before their rename: ours, plain, and no longer locked by a running save.
void RemoveLeftovers(const char* pszTarget) {
    const char* pSlash = std::strrchr(pszTarget, '/');
    char szFolder[MAX_PATH];
    const char* pszBase = pszTarget;
    if (pSlash == nullptr) {
        std::strcpy(szFolder, ".");
    } else {
        size_t nFolder = pSlash == pszTarget ? 1 : static_cast<size_t>(pSlash - pszTarget);
        std::memcpy(szFolder, pszTarget, nFolder);
        szFolder[nFolder] = '\0';
        pszBase = pSlash + 1;
    }
    size_t nBase = std::strlen(pszBase);
    int fdFolder = open(szFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fdFolder < 0) return;
    DIR* pDir = fdopendir(fdFolder);
    if (pDir == nullptr) {
        close(fdFolder);
        return;
    }
    uid_t uid = geteuid();
    while (const struct dirent* pEntry = readdir(pDir)) {
        const char* pszName = pEntry->d_name;
        if (!IsTempName(pszName, pszBase, nBase)) continue;
        struct stat stName;
        if (fstatat(fdFolder, pszName, &stName, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(stName.st_mode) || stName.st_uid != uid) {
            continue;
        }
        int fd = openat(fdFolder, pszName, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat stOpen;
        // Still the file looked at, and nobody's save holds it.
        if (fstat(fd, &stOpen) == 0 && stOpen.st_ino == stName.st_ino &&
            stOpen.st_dev == stName.st_dev && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            fstatat(fdFolder, pszName, &stName, AT_SYMLINK_NOFOLLOW) == 0 &&
            stName.st_ino == stOpen.st_ino && stName.st_dev == stOpen.st_dev) {
            unlinkat(fdFolder, pszName, 0);
        }
        close(fd);
    }
    closedir(pDir);
}

}  // namespace

BOOL CAtomicFile::Create(const char* pszPath, mode_t nNewMode, LinkRule eLinks) {
    if (m_fd != -1 || pszPath == nullptr || pszPath[0] == '\0') return FALSE;
    struct stat stTarget;
    bool bExists = false;
    if (!ResolveTarget(pszPath, m_szTarget, &stTarget, &bExists, eLinks == kFollowOwnLinks)) {
        return FALSE;
    }
    if (bExists && !MayReplace(m_szTarget, stTarget)) return FALSE;
    RemoveLeftovers(m_szTarget);

    struct stat stTemp;
    for (int nTry = 0; m_fd == -1; ++nTry) {
        if (nTry == kCreateTries) {
            m_szTemp[0] = '\0';
            return FALSE;
        }
        std::snprintf(m_szTemp, sizeof(m_szTemp), "%s%sXXXXXX", m_szTarget, kTempMark);
        m_fd = mkostemp(m_szTemp, O_CLOEXEC);
        if (m_fd == -1) {
            m_szTemp[0] = '\0';
            return FALSE;
        }
        // Another save's clean-up may have taken the file in the moment
        // before it was locked: then it is gone, and another is made.
        if (flock(m_fd, LOCK_EX) != 0 || fstat(m_fd, &stTemp) != 0 || stTemp.st_nlink == 0) {
            close(m_fd);
            m_fd = -1;
        }
    }
    // The owner first: a change of owner clears the set-id bits.
    bool bOk = true;
    if (bExists && (stTarget.st_uid != stTemp.st_uid || stTarget.st_gid != stTemp.st_gid)) {
        bOk = fchown(m_fd, stTarget.st_uid, stTarget.st_gid) == 0;
    }
    bOk = bOk && fchmod(m_fd, bExists ? (stTarget.st_mode & 07777) : nNewMode) == 0;
    if (!bOk) {
        Abandon();
        return FALSE;
    }
    m_bFailed = false;
    return TRUE;
}

BOOL CAtomicFile::CreateNew(const char* pszPath, mode_t nNewMode) {
    if (pszPath == nullptr || pszPath[0] == '\0') return FALSE;
    char szTarget[MAX_PATH];
    struct stat st;
    bool bExists = false;
    if (!ResolveTarget(pszPath, szTarget, &st, &bExists) || bExists) return FALSE;
    int fd = open(szTarget, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, nNewMode & 0777);
    if (fd < 0) return FALSE;
    // The umask may have narrowed the bits; they are the caller's choice.
    fchmod(fd, nNewMode);
    close(fd);
    return TRUE;
}

bool clibWriteFully(int fd, const void* pData, size_t nBytes) {
    const char* p = static_cast<const char*>(pData);
    while (nBytes > 0) {
        ssize_t n = write(fd, p, nBytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        nBytes -= static_cast<size_t>(n);
    }
    return true;
}

BOOL CAtomicFile::Write(const void* pData, size_t nBytes) {
    if (m_fd == -1 || m_bFailed) return FALSE;
    m_bFailed = !clibWriteFully(m_fd, pData, nBytes);
    return !m_bFailed;
}

BOOL CAtomicFile::Commit(struct stat* pstFile) {
    if (m_fd == -1) return FALSE;
    bool bOk = !m_bFailed && (!m_bFlush || fsync(m_fd) == 0);
    if (bOk && pstFile != nullptr) bOk = fstat(m_fd, pstFile) == 0;
    // Renamed while still locked, so that no clean-up takes it first. Once
    // the bytes are on disk, closing cannot lose them.
    bOk = bOk && rename(m_szTemp, m_szTarget) == 0;
    if (!bOk) unlink(m_szTemp);
    close(m_fd);
    m_fd = -1;
    m_szTemp[0] = '\0';
    m_bFailed = false;
    return bOk ? TRUE : FALSE;
}

void CAtomicFile::Abandon() {
    if (m_fd == -1) return;
    unlink(m_szTemp);
    close(m_fd);
    m_fd = -1;
    m_szTemp[0] = '\0';
    m_bFailed = false;
}
