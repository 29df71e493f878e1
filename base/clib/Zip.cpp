/*
 * Streams files one after another through minizip into a temporary archive, then closes, syncs and
 * renames it. The order matters: closing writes the central directory, the sync puts the finished
 * bytes on disk, and only then does the rename expose them under the target name. Failures after
 * the temporary file exists unlink it.
 */
#include "base/clib/Zip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool IsPlainEntryName(const char* pszName) {
    if (pszName == nullptr || *pszName == '\0') return false;
    if (std::strcmp(pszName, ".") == 0 || std::strcmp(pszName, "..") == 0) return false;
    // Only the whole names "." and ".." are refused above, so "a..b" passes.
    return std::strpbrk(pszName, "/\\") == nullptr;
}

// Adds one file; false when it cannot be read or written into the archive.
bool AddFile(zipFile zf, const char* pszFile, const char* pszName) {
    const int fd = open(pszFile, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Checked on the open descriptor, so type, size and time belong to the very file that is read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    zip_fileinfo info{};
    struct tm tmLocal {};
    if (localtime_r(&st.st_mtime, &tmLocal) != nullptr) {
        info.tmz_date.tm_sec = static_cast<uInt>(tmLocal.tm_sec);
        info.tmz_date.tm_min = static_cast<uInt>(tmLocal.tm_min);
        info.tmz_date.tm_hour = static_cast<uInt>(tmLocal.tm_hour);
        info.tmz_date.tm_mday = static_cast<uInt>(tmLocal.tm_mday);
        info.tmz_date.tm_mon = static_cast<uInt>(tmLocal.tm_mon);
        // tm_year counts from 1900, so 124 becomes 2024; the month stays zero-based, as minizip
        // expects.
        info.tmz_date.tm_year = static_cast<uInt>(tmLocal.tm_year + 1900);
    }
    // Chosen before any data is written, because sizes from 0xFFFFFFFF up do not fit the plain
    // 32-bit fields.
    const int bZip64 = st.st_size >= 0xFFFFFFFFLL ? 1 : 0;
    bool bOk = zipOpenNewFileInZip64(zf, pszName, &info, nullptr, 0, nullptr, 0, nullptr,
                                     Z_DEFLATED, Z_DEFAULT_COMPRESSION, bZip64) == ZIP_OK;
    char buf[65536];
    while (bOk) {
        const ssize_t n = read(fd, buf, sizeof(buf));
        if (n == 0) break;
        if (n < 0) {
            bOk = false;
            break;
        }
        bOk = zipWriteInFileInZip(zf, buf, static_cast<unsigned>(n)) == ZIP_OK;
    }
    close(fd);
    // The entry is closed even after a failed read or write; bOk then still makes the result
    // false.
    return zipCloseFileInZip(zf) == ZIP_OK && bOk;
}

bool SyncFile(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool bOk = fsync(fd) == 0;
    // close comes first in the condition, so the descriptor is released even when fsync failed.
    return close(fd) == 0 && bOk;
}

}  // namespace

extern "C" int clibZipFilesFlat(const char* pszArchive, const char* const* ppszFiles,
                                const char* const* ppszNames, int nCount) {
    if (pszArchive == nullptr || *pszArchive == '\0' || nCount < 0) return CLIB_ZIP_NOT_CREATED;
    struct stat st {};
    // A missing target is fine; an existing directory or device is refused.
    if (stat(pszArchive, &st) == 0 && !S_ISREG(st.st_mode)) return CLIB_ZIP_NOT_CREATED;
    // The same directory keeps the rename within one file system. mkstemp replaces the X
    // characters in place, so it needs the writable data().
    std::string temp = std::string(pszArchive) + ".~XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return CLIB_ZIP_NOT_CREATED;
    // The file stays and holds the name; minizip opens it again by path.
    close(fd);
    zipFile zf = zipOpen64(temp.c_str(), APPEND_STATUS_CREATE);
    if (zf == nullptr) {
        unlink(temp.c_str());
        return CLIB_ZIP_NOT_CREATED;
    }
    for (int i = 0; i < nCount; ++i) {
        if (!IsPlainEntryName(ppszNames[i]) || !AddFile(zf, ppszFiles[i], ppszNames[i])) {
            zipClose(zf, nullptr);
            unlink(temp.c_str());
            return CLIB_ZIP_NOT_ADDED;
        }
    }
    const bool bClosed = zipClose(zf, nullptr) == ZIP_OK;
    if (!bClosed || !SyncFile(temp)) {
        unlink(temp.c_str());
        return CLIB_ZIP_NOT_ADDED;
    }
    if (std::rename(temp.c_str(), pszArchive) != 0) {
        unlink(temp.c_str());
        return CLIB_ZIP_NOT_CREATED;
    }
    return CLIB_ZIP_OK;
}
