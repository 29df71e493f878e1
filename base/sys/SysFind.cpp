// Folder scans with wildcard patterns, and the file and folder functions.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "base/clib/Alloc.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/TextFunc.h"
#include "base/sys/SysApi.h"

namespace {

// Scans folders by wildcard and does basic file operations over POSIX calls. clibFindFirst splits
// its pattern at the last "/", reads the folder's entries once into a heap block and stops at the
// first match; clibFindNext moves on from there, and clibFindClose frees the block. The handle
// value is that block's address. FindFirstFile, FindNextFile and FindClose pass it through and
// convert the record, and GetFileAttributes runs a short scan of its own for one path. The other
// functions share no state with the scans.
constexpr size_t kCopyChunk = 262144;  // 256 KiB per read of CopyFile
constexpr size_t kInitialEntries = 64;

// One folder entry kept by a find handle: offset of its name in the name pool.
struct FindEntry {
    // An offset and not a pointer, because the pool may move when it grows.
    size_t nNameOffset;
    bool bFolder;
};

// A scan in progress. The entries are read once, when the scan starts.
struct FindHandle {
    char szFolder[MAX_PATH];   // ends in "/"
    char szPattern[MAX_PATH];  // the wildcard part
    FindEntry* pEntries;
    size_t nCount;
    size_t nCapacity;
    char* pNames;  // the entries' names, each terminated
    // Counts the terminating zeros too, so it is also the offset of the next name.
    size_t nNamesUsed;
    size_t nNamesCapacity;
    // Index of the match reported last; equal to nCount once the scan has run out.
    size_t nCurrent;
};

// The two arrays go before the block, as their addresses are stored in it.
void FreeHandle(FindHandle* pHandle) {
    if (pHandle == nullptr) return;
    clibFree(pHandle->pEntries, __FILE__, __LINE__);
    clibFree(pHandle->pNames, __FILE__, __LINE__);
    clibFree(pHandle, __FILE__, __LINE__);
}

// Capacities count units of nUnit bytes and double from 64 until nNeeded fits: an empty pool that
// needs 200 goes 64, 128, 256. On failure the pointer and capacity keep their old values, so
// FreeHandle can still release the handle.
bool Grow(void** ppBlock, size_t* pnCapacity, size_t nNeeded, size_t nUnit) {
    if (nNeeded <= *pnCapacity) return true;
    size_t nNew = *pnCapacity ? *pnCapacity : kInitialEntries;
    while (nNew < nNeeded)
        nNew *= 2;
    void* pNew = clibRealloc(*ppBlock, nNew * nUnit, __FILE__, __LINE__);
    if (pNew == nullptr) return false;
    *ppBlock = pNew;
    *pnCapacity = nNew;
    return true;
}

// Both arrays are grown before anything is stored, so a failure leaves the counts and the existing
// entries as they were. In an empty handle "a.txt" gets offset 0 and takes 6 bytes; the next name
// starts at 6.
bool AddEntry(FindHandle* pHandle, const char* pszName, bool bFolder) {
    size_t nLen = std::strlen(pszName) + 1;
    if (!Grow(reinterpret_cast<void**>(&pHandle->pEntries), &pHandle->nCapacity,
              pHandle->nCount + 1, sizeof(FindEntry)) ||
        !Grow(reinterpret_cast<void**>(&pHandle->pNames), &pHandle->nNamesCapacity,
              pHandle->nNamesUsed + nLen, 1)) {
        return false;
    }
    std::memcpy(pHandle->pNames + pHandle->nNamesUsed, pszName, nLen);
    pHandle->pEntries[pHandle->nCount].nNameOffset = pHandle->nNamesUsed;
    pHandle->pEntries[pHandle->nCount].bFolder = bFolder;
    pHandle->nNamesUsed += nLen;
    pHandle->nCount++;
    return true;
}

// Folder + name, cut at MAX_PATH-1 characters.
void JoinPath(char* pszPath, const char* pszFolder, const char* pszName) {
    // No separator is added: the folder text must already end in "/".
    clibSafeSprintf(pszPath, MAX_PATH, "%s%s", pszFolder, pszName);
}

// The entry's type from the listing; file systems that give none are asked
// for the entry's own status (never following a link). Pipes and entries
// whose type stays unknown are not reported.
bool KeepEntry(const char* pszFolder, const struct dirent* pEnt, bool* pbFolder) {
    unsigned char nType = pEnt->d_type;
    if (nType == DT_UNKNOWN) {
        char szPath[MAX_PATH];
        JoinPath(szPath, pszFolder, pEnt->d_name);
        struct stat st;
        if (lstat(szPath, &st) != 0) return false;
        // Turns the mode's type bits into a DT_ value, so both sources of the type meet in the
        // same tests below.
        nType = IFTODT(st.st_mode);
    }
    // A link has the type DT_LNK: it is kept, but does not count as a folder even when it points
    // to one.
    if (nType == DT_UNKNOWN || nType == DT_FIFO) return false;
    *pbFolder = nType == DT_DIR;
    return true;
}

// Filters by type only; names are matched later by FindFrom. On failure the entries read so far
// stay in the handle, and the caller must free it.
bool ReadFolder(FindHandle* pHandle) {
    DIR* pDir = opendir(pHandle->szFolder);
    if (pDir == nullptr) return false;
    bool bOk = true;
    struct dirent* pEnt;
    while (bOk && (pEnt = readdir(pDir)) != nullptr) {
        bool bFolder = false;
        if (KeepEntry(pHandle->szFolder, pEnt, &bFolder)) {
            // The name has to be copied now, since the next readdir may overwrite the record.
            bOk = AddEntry(pHandle, pEnt->d_name, bFolder);
        }
    }
    closedir(pDir);
    return bOk;
}

// The folder flag comes from the listing, while size and times are read at this moment. An entry
// deleted since the scan began is still reported, with zeros in those fields.
void FillRecord(const FindHandle* pHandle, const FindEntry& entry, clibFindData* pData) {
    std::memset(pData, 0, sizeof(*pData));
    const char* pszName = pHandle->pNames + entry.nNameOffset;
    clibSafeSprintf(pData->szName, sizeof(pData->szName), "%s", pszName);
    pData->dwAttributes = entry.bFolder ? FILE_ATTRIBUTE_DIRECTORY : 0;
    char szPath[MAX_PATH];
    JoinPath(szPath, pHandle->szFolder, pszName);
    struct stat st;
    if (lstat(szPath, &st) == 0) {
        pData->tmStatusChange = st.st_ctime;
        pData->tmAccess = st.st_atime;
        pData->tmModify = st.st_mtime;
        pData->nSize = static_cast<uint64_t>(st.st_size);
    }
}

// Makes the first matching entry at or after nFrom current; false when none.
bool FindFrom(FindHandle* pHandle, size_t nFrom, clibFindData* pData) {
    for (size_t i = nFrom; i < pHandle->nCount; i++) {
        const char* pszName = pHandle->pNames + pHandle->pEntries[i].nNameOffset;
        if (clibMatchFileName(pszName, pHandle->szPattern)) {
            pHandle->nCurrent = i;
            if (pData != nullptr) FillRecord(pHandle, pHandle->pEntries[i], pData);
            return true;
        }
    }
    // Marks the scan as finished, so later clibFindNext calls return -1 without searching. With 5
    // entries and matches at 1 and 4, nCurrent goes 1, 4, 5.
    pHandle->nCurrent = pHandle->nCount;
    return false;
}

// Both "no handle" values end here: -1 from clibFindFirst and NULL from FindFirstFile. Any other
// value is used as an address, so it must come from a successful find call and not be closed yet.
FindHandle* ToHandle(intptr_t hFind) {
    if (hFind == -1 || hFind == 0) return nullptr;
    return reinterpret_cast<FindHandle*>(hFind);
}

bool ConvertRecord(const clibFindData& data, LPWIN32_FIND_DATA pFind) {
    if (pFind == nullptr) return false;
    std::memset(pFind, 0, sizeof(*pFind));
    pFind->dwFileAttributes = (data.dwAttributes & FILE_ATTRIBUTE_DIRECTORY)
                                  ? FILE_ATTRIBUTE_DIRECTORY
                                  : FILE_ATTRIBUTE_NORMAL;
    std::memcpy(pFind->cFileName, data.szName, sizeof(pFind->cFileName));
    pFind->nFileSizeHigh = 0;
    pFind->nFileSizeLow = static_cast<DWORD>(data.nSize & 0xFFFFFFFFu);
    pFind->ftCreationTime = data.tmStatusChange;
    pFind->ftLastAccessTime = data.tmAccess;
    pFind->ftLastWriteTime = data.tmModify;
    return true;
}

}  // namespace

extern "C" BOOL clibMatchFileName(const char* lpszName, const char* lpszPattern) {
    // Tested before the name, so even a NULL name matches a NULL pattern or "*".
    if (lpszPattern == nullptr || std::strcmp(lpszPattern, "*") == 0) return TRUE;
    if (lpszName == nullptr) return FALSE;
    if (clibMatchWildcard(lpszName, lpszPattern)) return TRUE;
    // Only names without a dot get the second try: "README" fails "*.*" at first, then matches as
    // "README.", while "a.txt" against "*.doc" ends here.
    if (std::strchr(lpszName, '.') != nullptr) return FALSE;
    // A name without extension also matches as "name.", so "*.*" takes it too.
    char szDotted[MAX_PATH];
    clibSafeSprintf(szDotted, sizeof(szDotted), "%s.", lpszName);
    return clibMatchWildcard(szDotted, lpszPattern);
}

extern "C" intptr_t clibFindFirst(const char* lpszPattern, clibFindData* pData) {
    if (pData != nullptr) std::memset(pData, 0, sizeof(*pData));
    if (lpszPattern == nullptr) return -1;
    char szPath[MAX_PATH];
    clibSafeSprintf(szPath, sizeof(szPath), "%s", lpszPattern);
    char* pszSlash = std::strrchr(szPath, '/');
    if (pszSlash == nullptr) return -1;

    FindHandle* pHandle =
        static_cast<FindHandle*>(clibMalloc(sizeof(FindHandle), __FILE__, __LINE__));
    if (pHandle == nullptr) return -1;
    std::memset(pHandle, 0, sizeof(*pHandle));
    clibSafeSprintf(pHandle->szPattern, sizeof(pHandle->szPattern), "%s", pszSlash + 1);
    // Must follow the copy of the pattern, whose first character it overwrites.
    pszSlash[1] = '\0';
    clibSafeSprintf(pHandle->szFolder, sizeof(pHandle->szFolder), "%s", szPath);

    // A scan without any match counts as a failure, so a returned handle starts out on a matching
    // entry.
    if (!ReadFolder(pHandle) || !FindFrom(pHandle, 0, pData)) {
        FreeHandle(pHandle);
        return -1;
    }
    return reinterpret_cast<intptr_t>(pHandle);
}

// At the end of the scan the caller's record is left untouched. A NULL pData just moves on.
extern "C" int clibFindNext(intptr_t hFind, clibFindData* pData) {
    FindHandle* pHandle = ToHandle(hFind);
    if (pHandle == nullptr || pHandle->nCurrent >= pHandle->nCount) return -1;
    return FindFrom(pHandle, pHandle->nCurrent + 1, pData) ? 0 : -1;
}

extern "C" int clibFindClose(intptr_t hFind) {
    FreeHandle(ToHandle(hFind));
    return 0;
}

extern "C" HANDLE FindFirstFile(const char* lpFileName, LPWIN32_FIND_DATA lpFindFileData) {
    clibFindData data;
    intptr_t hFind = clibFindFirst(lpFileName, &data);
    if (hFind == -1) return nullptr;
    // A NULL record is skipped by ConvertRecord, and the handle is still returned and must be
    // closed.
    ConvertRecord(data, lpFindFileData);
    return reinterpret_cast<HANDLE>(hFind);
}

extern "C" BOOL FindNextFile(HANDLE hFindFile, LPWIN32_FIND_DATA lpFindFileData) {
    clibFindData data;
    if (clibFindNext(reinterpret_cast<intptr_t>(hFindFile), &data) != 0) return FALSE;
    ConvertRecord(data, lpFindFileData);
    return TRUE;
}

extern "C" BOOL FindClose(HANDLE hFindFile) {
    if (hFindFile == nullptr) return FALSE;
    clibFindClose(reinterpret_cast<intptr_t>(hFindFile));
    return TRUE;
}

// stat follows links, so a link whose target is missing gives 0. The scan then takes the last
// component as its pattern and reports the entry itself, so a link to a folder gives 128. A folder
// that may not be written gives 16 + 1 = 17.
extern "C" DWORD GetFileAttributes(const char* lpFileName) {
    if (lpFileName == nullptr) return 0;
    struct stat st;
    if (stat(lpFileName, &st) != 0) return 0;
    clibFindData data;
    intptr_t hFind = clibFindFirst(lpFileName, &data);
    if (hFind == -1) return 0;
    clibFindClose(hFind);
    DWORD dwAttributes = (data.dwAttributes & FILE_ATTRIBUTE_DIRECTORY) ? FILE_ATTRIBUTE_DIRECTORY
                                                                        : FILE_ATTRIBUTE_NORMAL;
    if (access(lpFileName, W_OK) != 0) dwAttributes |= FILE_ATTRIBUTE_READONLY;
    return dwAttributes;
}

extern "C" DWORD clibSetFileAttributes(const char*, DWORD) {
    return 0;
}

extern "C" BOOL CreateDirectory(const char* lpPathName, void*) {
    if (lpPathName == nullptr) return FALSE;
    // The process's umask may take further rights away. An existing path or a missing parent gives
    // FALSE.
    return mkdir(lpPathName, 0755) == 0 ? TRUE : FALSE;
}

extern "C" BOOL RemoveDirectory(const char* lpPathName) {
    if (lpPathName == nullptr) return FALSE;
    // Succeeds for an empty folder only.
    return rmdir(lpPathName) == 0 ? TRUE : FALSE;
}

extern "C" BOOL DeleteFile(const char* lpFileName) {
    if (lpFileName == nullptr) return FALSE;
    // Removes a link itself, not its target.
    return unlink(lpFileName) == 0 ? TRUE : FALSE;
}

// Copies the contents only; a newly created target does not take over the source's permissions.
extern "C" BOOL CopyFile(const char* lpExistingFileName, const char* lpNewFileName,
                         BOOL bFailIfExists) {
    if (lpExistingFileName == nullptr || lpNewFileName == nullptr) return FALSE;
    struct stat stSource;
    if (stat(lpExistingFileName, &stSource) != 0) return FALSE;
    struct stat stTarget;
    bool bTargetExists = stat(lpNewFileName, &stTarget) == 0;
    if (bFailIfExists && bTargetExists) return FALSE;
    // Opening the target for writing would empty the source itself (or the
    // target when the source is a folder that cannot be read).
    if (S_ISDIR(stSource.st_mode)) return FALSE;
    // Device and inode together identify a file, so this also catches hard links, symbolic links
    // and other spellings of the same path.
    if (bTargetExists && stTarget.st_dev == stSource.st_dev && stTarget.st_ino == stSource.st_ino) {
        return FALSE;
    }

    FILE* fpSource = std::fopen(lpExistingFileName, "rb");
    if (fpSource == nullptr) return FALSE;
    // Empties an existing target at once, so the checks above have to come first.
    FILE* fpTarget = std::fopen(lpNewFileName, "wb");
    if (fpTarget == nullptr) {
        std::fclose(fpSource);
        return FALSE;
    }
    char* pBuffer = static_cast<char*>(clibMalloc(kCopyChunk, __FILE__, __LINE__));
    BOOL bResult = FALSE;
    if (pBuffer != nullptr) {
        for (;;) {
            // Reads until nothing comes back: 600000 bytes arrive as 262144, 262144, 75712 and
            // then 0. An empty source gives 0 at once and leaves an empty target and TRUE.
            size_t nRead = std::fread(pBuffer, 1, kCopyChunk, fpSource);
            if (nRead > 0) {
                if (std::fwrite(pBuffer, 1, nRead, fpTarget) != nRead) break;
                continue;
            }
            // A read of 0 bytes can mean the end or an error; only ferror tells them apart.
            bResult = std::ferror(fpSource) ? FALSE : TRUE;
            break;
        }
        clibFree(pBuffer, __FILE__, __LINE__);
    }
    std::fclose(fpSource);
    // Data still buffered is written at close; a failure there is a short write.
    if (std::fclose(fpTarget) != 0) bResult = FALSE;
    return bResult;
}

// Measures by moving to the end and back, so the caller's position is kept. The position is shared
// with duplicates of the descriptor, so nothing else should read or write through them meanwhile.
extern "C" long _filelength(int fd) {
    off_t nPos = lseek(fd, 0, SEEK_CUR);
    if (nPos < 0) return -1;
    off_t nEnd = lseek(fd, 0, SEEK_END);
    lseek(fd, nPos, SEEK_SET);
    return nEnd < 0 ? -1 : static_cast<long>(nEnd);
}
