#include "base/clib/AtomicFile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

BOOL CAtomicFile::Create(const char* pszPath, mode_t nMode) {
    if (m_fd != -1 || pszPath == nullptr || pszPath[0] == '\0') return FALSE;
    size_t nLen = std::strlen(pszPath);
    if (nLen >= sizeof(m_szTarget)) return FALSE;
    std::memcpy(m_szTarget, pszPath, nLen + 1);
    std::snprintf(m_szTemp, sizeof(m_szTemp), "%s.XXXXXX", m_szTarget);
    m_fd = mkostemp(m_szTemp, O_CLOEXEC);
    if (m_fd == -1) {
        m_szTemp[0] = '\0';
        return FALSE;
    }
    m_bFailed = fchmod(m_fd, nMode) != 0;
    return !m_bFailed;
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

BOOL CAtomicFile::Commit() {
    if (m_fd == -1) return FALSE;
    bool bOk = !m_bFailed && fsync(m_fd) == 0;
    bOk = close(m_fd) == 0 && bOk;
    m_fd = -1;
    bOk = bOk && rename(m_szTemp, m_szTarget) == 0;
    if (!bOk) unlink(m_szTemp);
    m_szTemp[0] = '\0';
    m_bFailed = false;
    return bOk ? TRUE : FALSE;
}

void CAtomicFile::Abandon() {
    if (m_fd == -1) return;
    close(m_fd);
    m_fd = -1;
    unlink(m_szTemp);
    m_szTemp[0] = '\0';
    m_bFailed = false;
}
