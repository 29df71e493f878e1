#include "base/clib/Unzip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "base/sys/SysApi.h"

namespace {

constexpr size_t kMaxPathChars = MAX_PATH - 1;
constexpr int kPieceSize = 4096;  // entry data is read in pieces of this size
// Pieces are gathered and written in blocks of this size: one write per
// small file instead of one per piece.
constexpr size_t kWriteBlock = 64 * 1024;

std::atomic<DWORD> g_nMaxEntries{CLIB_UNZIP_MAX_ENTRIES};
std::atomic<ULONGLONG> g_nMaxBytes{CLIB_UNZIP_MAX_BYTES};

bool IsSeparator(char ch) {
    return ch == '/' || ch == '\\';
}

// A descriptor closed when it goes out of scope.
class CFileDesc {
public:
    explicit CFileDesc(int fd = -1) : m_fd(fd) {}
    ~CFileDesc() { Reset(-1); }
    CFileDesc(const CFileDesc&) = delete;
    CFileDesc& operator=(const CFileDesc&) = delete;

    int Get() const { return m_fd; }
    // Hands the descriptor over without closing it.
    int Release() {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void Reset(int fd) {
        if (m_fd >= 0) close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// The archive, closed when it goes out of scope.
class CArchive {
public:
    explicit CArchive(const char* pszPath) : m_hZip(unzOpen64(pszPath)) {}
    ~CArchive() {
        if (m_hZip != nullptr) unzClose(m_hZip);
    }
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    unzFile Get() const { return m_hZip; }

    // The current entry's information and name (terminated) into a name
    // buffer of nMaxName + 1 bytes. False when it cannot be read or the name
    // is longer than nMaxName characters.
    bool ReadEntry(unz_file_info64& info, char* pszName, size_t nMaxName) {
        if (unzGetCurrentFileInfo64(m_hZip, &info, pszName, nMaxName + 1, nullptr, 0, nullptr, 0) !=
                UNZ_OK ||
            info.size_filename > nMaxName)
            return false;
        pszName[info.size_filename] = 0;
        return true;
    }

private:
    unzFile m_hZip;
};

// Opens the folder reached by the first nLen bytes of pszPath (components
// separated by "/") below nRootFd, making missing folders when bCreate.
// Never passes through a symbolic link. -1 when a folder cannot be had.
int OpenFolder(int nRootFd, const char* pszPath, size_t nLen, bool bCreate) {
    const int nFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    CFileDesc cur;  // the folder reached so far; the root while it is -1
    size_t i = 0;
    while (i < nLen) {
        size_t nEnd = i;
        while (nEnd < nLen && pszPath[nEnd] != '/')
            ++nEnd;
        if (nEnd > i) {
            char szPart[MAX_PATH];
            std::memcpy(szPart, pszPath + i, nEnd - i);
            szPart[nEnd - i] = 0;
            int nBase = cur.Get() >= 0 ? cur.Get() : nRootFd;
            int fd = openat(nBase, szPart, nFlags);
            // A folder made here is opened with the same refusal of links.
            if (fd < 0 && errno == ENOENT && bCreate && mkdirat(nBase, szPart, 0755) == 0)
                fd = openat(nBase, szPart, nFlags);
            if (fd < 0) return -1;
            cur.Reset(fd);
        }
        i = nEnd + 1;
    }
    if (cur.Get() < 0) return openat(nRootFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return cur.Release();
}

// Creates the folders of every separator of the name ("\\" included, as an
// archive made elsewhere may use it) and opens the folder the entry's file
// goes into. -1 when that folder cannot be had.
int MakeEntryFolders(int nRootFd, const char* pszName, size_t nLen, size_t& rLeaf) {
    size_t nLastSlash = 0;
    bool bSlash = false;
    for (size_t i = 0; i < nLen; ++i) {
        if (pszName[i] == '\\') {
            CFileDesc dir(OpenFolder(nRootFd, pszName, i, true));
        } else if (pszName[i] == '/') {
            nLastSlash = i;
            bSlash = true;
        }
    }
    rLeaf = bSlash ? nLastSlash + 1 : 0;
    return OpenFolder(nRootFd, pszName, bSlash ? nLastSlash : 0, true);
}

// Opens the entry's file in its folder for writing, empty. -1 when the file
// cannot be had or is not a plain file.
int OpenEntryFile(int nDirFd, const char* pszLeaf, const char* pszFullPath) {
    // O_NOFOLLOW: a planted link is refused, neither followed nor replaced;
    // O_NONBLOCK: a planted pipe must not stall the extraction (O_TRUNC
    // leaves pipes and devices alone, and they are refused below).
    const int nFlags = O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = openat(nDirFd, pszLeaf, nFlags, 0644);
    if (fd < 0 && errno == EACCES) {
        clibSetFileAttributes(pszFullPath, FILE_ATTRIBUTE_NORMAL);
        fd = openat(nDirFd, pszLeaf, nFlags, 0644);
    }
    if (fd < 0) return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t nDone = write(fd, p, n);
        if (nDone < 0 && errno == EINTR) continue;
        if (nDone <= 0) return false;
        p += nDone;
        n -= static_cast<size_t>(nDone);
    }
    return true;
}

// Copies the current entry into the file through the block (kWriteBlock
// bytes). False on a read or write error, a damaged entry (its CRC), more
// bytes than the entry declared, or a total above the limit.
bool CopyEntry(unzFile hZip, int fd, const unz_file_info64& info, ULONGLONG& nTotal,
               ULONGLONG nMaxBytes, char* pBlock) {
    if (unzOpenCurrentFile(hZip) != UNZ_OK) return false;
    ULONGLONG nEntry = 0;
    size_t nHeld = 0;
    bool bOk = true;
    for (;;) {
        if (nHeld + kPieceSize > kWriteBlock) {
            if (!WriteAll(fd, pBlock, nHeld)) {
                bOk = false;
                break;
            }
            nHeld = 0;
        }
        int n = unzReadCurrentFile(hZip, pBlock + nHeld, kPieceSize);
        if (n < 0) {
            bOk = false;
            break;
        }
        if (n == 0) break;
        nEntry += static_cast<ULONGLONG>(n);
        nTotal += static_cast<ULONGLONG>(n);
        if (nEntry > info.uncompressed_size || nTotal > nMaxBytes) {
            bOk = false;
            break;
        }
        nHeld += static_cast<size_t>(n);
    }
    if (bOk && nHeld > 0 && !WriteAll(fd, pBlock, nHeld)) bOk = false;
    if (unzCloseCurrentFile(hZip) != UNZ_OK) bOk = false;
    return bOk;
}

// The end record of an archive: signature, disk numbers, entry counts,
// directory size and offset, comment length; the comment follows it.
constexpr size_t kEndRecordSize = 22;
constexpr size_t kMaxCommentSize = 0xFFFF;
constexpr char kEndRecordSignature[] = "PK\x05\x06";

// True for an archive that is its end record alone, declaring no entries
// (with or without a comment): minizip does not open one whose end record
// starts the file, yet such an archive is merely empty.
bool IsBareEmptyArchive(const char* pszPath) {
    CFileDesc file(open(pszPath, O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (file.Get() < 0 || fstat(file.Get(), &st) != 0 ||
        static_cast<size_t>(st.st_size) < kEndRecordSize ||
        static_cast<size_t>(st.st_size) > kEndRecordSize + kMaxCommentSize)
        return false;
    unsigned char record[kEndRecordSize];
    if (pread(file.Get(), record, kEndRecordSize, 0) != static_cast<ssize_t>(kEndRecordSize) ||
        std::memcmp(record, kEndRecordSignature, 4) != 0)
        return false;
    // Everything up to the comment length is zero: one disk, no entries, an
    // empty directory at offset 0.
    for (size_t i = 4; i < kEndRecordSize - 2; ++i) {
        if (record[i] != 0) return false;
    }
    size_t nComment = record[kEndRecordSize - 2] | (record[kEndRecordSize - 1] << 8);
    return kEndRecordSize + nComment == static_cast<size_t>(st.st_size);
}

// Walks the central directory once before anything is written: the entry
// count, every name and the declared sizes must pass. *pnEntries gets the
// count the end record declares; an archive of none (the end record alone)
// has no directory to walk.
bool CheckArchive(CArchive& zip, size_t nMaxName, DWORD nMaxEntries, ULONGLONG nMaxBytes,
                  ULONGLONG* pnEntries) {
    unz_global_info64 gi;
    if (unzGetGlobalInfo64(zip.Get(), &gi) != UNZ_OK || gi.number_entry > nMaxEntries) return false;
    *pnEntries = gi.number_entry;
    if (gi.number_entry == 0) return true;
    ULONGLONG nEntries = 0, nBytes = 0;
    int nErr;
    for (nErr = unzGoToFirstFile(zip.Get()); nErr == UNZ_OK; nErr = unzGoToNextFile(zip.Get())) {
        unz_file_info64 info;
        char szName[MAX_PATH];
        if (++nEntries > nMaxEntries || !zip.ReadEntry(info, szName, nMaxName) ||
            !clibIsSafeZipEntryName(szName))
            return false;
        nBytes += info.uncompressed_size;
        if (info.uncompressed_size > nMaxBytes || nBytes > nMaxBytes) return false;
    }
    return nErr == UNZ_END_OF_LIST_OF_FILE;
}

}  // namespace

extern "C" BOOL clibIsSafeZipEntryName(const char* pszName) {
    if (pszName == nullptr) return FALSE;
    if (IsSeparator(pszName[0])) return FALSE;
    if (std::isalpha(static_cast<unsigned char>(pszName[0])) && pszName[1] == ':') return FALSE;
    const char* p = pszName;
    while (*p != 0) {
        const char* pEnd = p;
        while (*pEnd != 0 && !IsSeparator(*pEnd))
            ++pEnd;
        size_t n = static_cast<size_t>(pEnd - p);
        if ((n == 1 && p[0] == '.') || (n == 2 && p[0] == '.' && p[1] == '.')) return FALSE;
        p = *pEnd != 0 ? pEnd + 1 : pEnd;
    }
    return TRUE;
}

extern "C" void clibSetUnzipLimits(DWORD nMaxEntries, ULONGLONG nMaxBytes) {
    g_nMaxEntries = nMaxEntries != 0 ? nMaxEntries : CLIB_UNZIP_MAX_ENTRIES;
    g_nMaxBytes = nMaxBytes != 0 ? nMaxBytes : CLIB_UNZIP_MAX_BYTES;
}

extern "C" void clibGetUnzipLimits(DWORD* pnMaxEntries, ULONGLONG* pnMaxBytes) {
    if (pnMaxEntries != nullptr) *pnMaxEntries = g_nMaxEntries;
    if (pnMaxBytes != nullptr) *pnMaxBytes = g_nMaxBytes;
}

extern "C" BOOL clibUnzipToFolder(const char* pszArchive, const char* pszFolder) {
    if (pszArchive == nullptr || pszFolder == nullptr) return FALSE;
    // A folder text that had to be cut would name another folder.
    size_t nFolder = std::strlen(pszFolder);
    if (nFolder == 0 || nFolder > kMaxPathChars) return FALSE;
    char szPath[MAX_PATH];
    std::memcpy(szPath, pszFolder, nFolder + 1);
    if (!IsSeparator(szPath[nFolder - 1])) {
        if (nFolder == kMaxPathChars) return FALSE;
        szPath[nFolder++] = '/';
        szPath[nFolder] = 0;
    }

    struct stat st;
    if (stat(pszArchive, &st) != 0 || !S_ISREG(st.st_mode)) return FALSE;
    CFileDesc root(open(szPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.Get() < 0) return FALSE;
    CArchive zip(pszArchive);
    if (zip.Get() == nullptr) return IsBareEmptyArchive(pszArchive) ? TRUE : FALSE;

    const DWORD nMaxEntries = g_nMaxEntries;
    const ULONGLONG nMaxBytes = g_nMaxBytes;
    const size_t nMaxName = kMaxPathChars - nFolder;
    ULONGLONG nEntries = 0;
    if (!CheckArchive(zip, nMaxName, nMaxEntries, nMaxBytes, &nEntries)) return FALSE;
    if (nEntries == 0) return TRUE;  // an empty archive: nothing to extract

    std::unique_ptr<char[]> pBlock(new (std::nothrow) char[kWriteBlock]);
    if (pBlock == nullptr) return FALSE;
    ULONGLONG nTotal = 0;
    int nErr;
    for (nErr = unzGoToFirstFile(zip.Get()); nErr == UNZ_OK; nErr = unzGoToNextFile(zip.Get())) {
        unz_file_info64 info;
        if (!zip.ReadEntry(info, szPath + nFolder, nMaxName)) return FALSE;
        const char* pszName = szPath + nFolder;
        size_t nLen = std::strlen(pszName);
        if (nLen == 0) continue;
        size_t nLeaf;
        CFileDesc dir(MakeEntryFolders(root.Get(), pszName, nLen, nLeaf));
        // A folder entry only makes its folders.
        if (IsSeparator(pszName[nLen - 1])) continue;
        if (dir.Get() < 0) return FALSE;
        CFileDesc file(OpenEntryFile(dir.Get(), pszName + nLeaf, szPath));
        if (file.Get() < 0 ||
            !CopyEntry(zip.Get(), file.Get(), info, nTotal, nMaxBytes, pBlock.get()))
            return FALSE;
        if (close(file.Release()) != 0) return FALSE;
    }
    return nErr == UNZ_END_OF_LIST_OF_FILE ? TRUE : FALSE;
}
