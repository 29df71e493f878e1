#include "base/clib/FolderTree.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/clib/PathFunc.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/TextFunc.h"
#include "base/sys/SysApi.h"

namespace {

bool IsSep(char c) {
    return c == '/' || c == '\\';
}

bool IsLink(const char* pszPath) {
    struct stat st;
    return lstat(pszPath, &st) == 0 && S_ISLNK(st.st_mode);
}

// The folder part of a path (through its last separator, or the whole text
// when it has none), cleaned and ended with "/".
void FolderOf(const char* pszPath, char* pszFolder) {
    clibGetFileDir(pszPath, pszFolder, MAX_PATH);
    if (pszFolder[0] == '\0') clibSafeSprintf(pszFolder, MAX_PATH, "%s", pszPath);
    clibAppendSlash(pszFolder, MAX_PATH);
}

// Whether a link's final target lies below the root (a resolved folder
// ending in "/").
bool ResolvesInside(const char* pszLink, const char* pszRoot) {
    char szReal[PATH_MAX];
    if (pszRoot[0] == '\0' || realpath(pszLink, szReal) == nullptr) return false;
    return std::strncmp(szReal, pszRoot, std::strlen(pszRoot)) == 0;
}

void CopyOneFile(const char* pszSource, const char* pszTarget, BOOL bFailIfExists,
                 BOOL bClearReadOnly) {
    CopyFile(pszSource, pszTarget, bFailIfExists);
    if (bClearReadOnly) {
        DWORD dwAttributes = GetFileAttributes(pszTarget);
        if (dwAttributes & FILE_ATTRIBUTE_READONLY) {
            clibSetFileAttributes(pszTarget, dwAttributes & ~FILE_ATTRIBUTE_READONLY);
        }
    }
}

void DeleteContents(const char* pszFolder) {
    char szPattern[MAX_PATH];
    clibSafeSprintf(szPattern, sizeof(szPattern), "%s*.*", pszFolder);
    clibFindData data;
    intptr_t hFind = clibFindFirst(szPattern, &data);
    if (hFind == -1) return;
    do {
        if (data.szName[0] == '.') continue;
        char szPath[MAX_PATH];
        clibSafeSprintf(szPath, sizeof(szPath), "%s%s", pszFolder, data.szName);
        // A folder swapped for a link after the scan is removed as a link.
        if ((data.dwAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsLink(szPath)) {
            char szSub[MAX_PATH];
            clibSafeSprintf(szSub, sizeof(szSub), "%s/", szPath);
            DeleteContents(szSub);
            RemoveDirectory(szPath);
        } else {
            DeleteFile(szPath);
        }
    } while (clibFindNext(hFind, &data) == 0);
    clibFindClose(hFind);
}

// szRoot: the resolved top source folder, ending in "/".
void CopyTree(const char* pszSource, const char* pszTarget, BOOL bFailIfExists, BOOL bClearReadOnly,
              const char* pszRoot) {
    char szTargetDir[MAX_PATH];
    FolderOf(pszTarget, szTargetDir);
    clibCreateDirectories(szTargetDir);
    if (std::strpbrk(pszSource, "*?") == nullptr) {
        CopyOneFile(pszSource, pszTarget, bFailIfExists, bClearReadOnly);
        return;
    }
    char szSourceDir[MAX_PATH];
    FolderOf(pszSource, szSourceDir);
    // The pattern part: the text after the source folder.
    const char* pSep = std::strrchr(pszSource, '/');
    const char* pBack = std::strrchr(pszSource, '\\');
    if (pBack != nullptr && (pSep == nullptr || pBack > pSep)) pSep = pBack;
    const char* pszPattern = pSep == nullptr ? pszSource : pSep + 1;

    clibFindData data;
    intptr_t hFind = clibFindFirst(pszSource, &data);
    if (hFind == -1) return;
    do {
        if (data.szName[0] == '.') continue;
        char szFrom[MAX_PATH];
        clibSafeSprintf(szFrom, sizeof(szFrom), "%s%s", szSourceDir, data.szName);
        if (IsLink(szFrom)) {
            struct stat st;
            if (stat(szFrom, &st) == 0 && S_ISREG(st.st_mode) && ResolvesInside(szFrom, pszRoot)) {
                char szTo[MAX_PATH];
                clibSafeSprintf(szTo, sizeof(szTo), "%s%s", szTargetDir, data.szName);
                CopyOneFile(szFrom, szTo, bFailIfExists, bClearReadOnly);
            }
            continue;
        }
        if (data.dwAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            char szSubSource[MAX_PATH], szSubTarget[MAX_PATH];
            clibSafeSprintf(szSubSource, sizeof(szSubSource), "%s/%s", szFrom, pszPattern);
            clibSafeSprintf(szSubTarget, sizeof(szSubTarget), "%s%s/*.*%s", szTargetDir,
                            data.szName, pszPattern);
            CopyTree(szSubSource, szSubTarget, bFailIfExists, bClearReadOnly, pszRoot);
        } else {
            char szTo[MAX_PATH];
            clibSafeSprintf(szTo, sizeof(szTo), "%s%s", szTargetDir, data.szName);
            CopyOneFile(szFrom, szTo, bFailIfExists, bClearReadOnly);
        }
    } while (clibFindNext(hFind, &data) == 0);
    clibFindClose(hFind);
}

}  // namespace

extern "C" void clibDeleteFiles(const char* pszFolder, const char* pszPattern) {
    if (pszPattern == nullptr) return;
    char szScan[MAX_PATH];
    clibSafeSprintf(szScan, sizeof(szScan), "%s%s", pszFolder == nullptr ? "" : pszFolder,
                    pszPattern);
    clibFindData data;
    intptr_t hFind = clibFindFirst(szScan, &data);
    if (hFind == -1) return;
    do {
        if (data.dwAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        char szPath[MAX_PATH];
        clibSafeSprintf(szPath, sizeof(szPath), "%s%s", pszFolder == nullptr ? "" : pszFolder,
                        data.szName);
        DeleteFile(szPath);
    } while (clibFindNext(hFind, &data) == 0);
    clibFindClose(hFind);
}

extern "C" void clibDeleteFolderContents(const char* pszFolder, BOOL bKeepDriveRoot) {
    if (pszFolder == nullptr || pszFolder[0] == '\0') return;
    size_t nLen = std::strlen(pszFolder);
    if (bKeepDriveRoot && nLen >= 2 && pszFolder[nLen - 2] == ':') return;
    // Without its final separator the scan would run over the parent folder
    // and take the siblings that share the folder's name as prefix.
    char szFolder[MAX_PATH];
    clibSafeSprintf(szFolder, sizeof(szFolder), "%s%s", pszFolder,
                    IsSep(pszFolder[nLen - 1]) ? "" : "/");
    DeleteContents(szFolder);
}

namespace {

// Makes every folder along the path with the permission bits nMode (within
// the umask); failures, such as folders that exist, are ignored.
void CreateAlong(const char* pszPath, mode_t nMode) {
    if (pszPath == nullptr) return;
    char szPath[MAX_PATH + 1];  // room for the final "/"
    clibSafeSprintf(szPath, MAX_PATH, "%s", pszPath);
    clibReplaceChr(szPath, '\\', '/');
    size_t nLen = std::strlen(szPath);
    if (nLen > 0 && szPath[nLen - 1] != '/') {
        szPath[nLen++] = '/';
        szPath[nLen] = '\0';
    }
    for (size_t i = 0; i < nLen; ++i) {
        if (szPath[i] != '/' || i == 0) continue;
        char cPrev = szPath[i - 1];
        if (cPrev == ':' || cPrev == '/') continue;
        szPath[i] = '\0';
        mkdir(szPath, nMode);
        szPath[i] = '/';
    }
}

}  // namespace

extern "C" void clibCreateDirectories(const char* pszPath) {
    CreateAlong(pszPath, 0755);
}

extern "C" void clibCreatePrivateDirectories(const char* pszPath) {
    CreateAlong(pszPath, 0700);
}

extern "C" void clibCopyFiles(const char* pszSource, const char* pszTarget, BOOL bFailIfExists,
                              BOOL bClearReadOnly) {
    if (pszSource == nullptr || pszTarget == nullptr) return;
    // Links are taken only when they resolve below the source folder.
    char szSourceDir[MAX_PATH];
    FolderOf(pszSource, szSourceDir);
    char szRoot[PATH_MAX] = "";
    if (realpath(szSourceDir, szRoot) == nullptr) {
        szRoot[0] = '\0';
    } else if (!clibEndsWithChar(szRoot, '/')) {
        clibSafeCatPrintf(szRoot, sizeof(szRoot), "/");
    }
    CopyTree(pszSource, pszTarget, bFailIfExists, bClearReadOnly, szRoot);
}
