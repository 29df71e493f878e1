#include "net/transport/HostFiles.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>

#include "base/clib/Alloc.h"
#include "base/clib/AtomicFile.h"
#include "base/clib/TextFunc.h"

namespace {

constexpr mode_t kNewFileMode = 0600;

// The whole file into a block of at least nExtra more bytes than its length;
// NULL when it cannot be read or is empty.
BYTE* ReadWhole(const char* pszPath, int nFactor, int nExtra, int* pnLength) {
    *pnLength = 0;
    if (pszPath == nullptr) return nullptr;
    int fd = open(pszPath, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    BYTE* pBuffer = nullptr;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        st.st_size <= (INT_MAX - nExtra) / nFactor) {
        int nLength = static_cast<int>(st.st_size);
        pBuffer = static_cast<BYTE*>(clibAllocBlock(nLength * nFactor + nExtra));
        int nDone = 0;
        while (pBuffer != nullptr && nDone < nLength) {
            ssize_t n = read(fd, pBuffer + nDone, static_cast<size_t>(nLength - nDone));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            nDone += static_cast<int>(n);
        }
        if (pBuffer != nullptr && nDone == nLength) {
            *pnLength = nLength;
        } else {
            pBuffer = static_cast<BYTE*>(clibFreeBlock(pBuffer));
        }
    }
    close(fd);
    return pBuffer;
}

}  // namespace

BYTE* ReadFileToBuffer(const char* pszPath, int* pnLength) {
    return ReadWhole(pszPath, 1, 0, pnLength);
}

char* ReadTextFile(const char* pszPath, int* pnLength) {
    int nLength = 0;
    char* pszText = reinterpret_cast<char*>(ReadWhole(pszPath, 2, 2, &nLength));
    if (pszText == nullptr) {
        *pnLength = 1;
        pszText = static_cast<char*>(clibAllocBlock(2));
        if (pszText == nullptr) {
            *pnLength = 0;
            return nullptr;
        }
        pszText[0] = '\0';
        return pszText;
    }
    pszText[nLength] = '\0';
    clibLfToCrLf(pszText, nLength * 2 + 2);
    *pnLength = static_cast<int>(std::strlen(pszText)) + 1;
    return pszText;
}

namespace {

BOOL WriteWholeFile(const char* pszPath, const void* pData, int nLength, bool bFlush) {
    if (pszPath == nullptr || nLength < 0 || (pData == nullptr && nLength > 0)) return FALSE;
    mode_t nMode = kNewFileMode;
    struct stat st;
    if (lstat(pszPath, &st) == 0 && S_ISREG(st.st_mode)) nMode = st.st_mode & 07777;
    CAtomicFile file;
    // Key files: a link at the path is replaced, never followed.
    if (!file.Create(pszPath, nMode, CAtomicFile::kReplaceLinks)) return FALSE;
    file.SetFlushToDisk(bFlush);
    if (nLength > 0 && !file.Write(pData, static_cast<size_t>(nLength))) {
        file.Abandon();
        return FALSE;
    }
    return file.Commit();
}

}  // namespace

BOOL WriteBufferToFile(const char* pszPath, const void* pData, int nLength) {
    return WriteWholeFile(pszPath, pData, nLength, true);
}

BOOL WriteCacheFile(const char* pszPath, const void* pData, int nLength) {
    return WriteWholeFile(pszPath, pData, nLength, false);
}

void FreeFileBuffer(void* pBuffer) {
    clibFreeBlock(pBuffer);
}
