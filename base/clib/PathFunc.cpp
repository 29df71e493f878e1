#include "base/clib/PathFunc.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "base/clib/ClibShared.h"
#include "base/clib/TextFunc.h"
#include "base/sys/SysApi.h"

namespace {

bool IsPathSep(char c) {
    return c == '/' || c == '\\';
}

bool CanWrite(const char* pszBuffer, int nSize) {
    return pszBuffer != nullptr && nSize >= 1;
}

char* CopyCut(char* pszBuffer, int nSize, const char* p, size_t nLen) {
    if (!CanWrite(pszBuffer, nSize)) return pszBuffer;
    if (nLen > static_cast<size_t>(nSize - 1)) nLen = static_cast<size_t>(nSize - 1);
    std::memmove(pszBuffer, p, nLen);
    pszBuffer[nLen] = '\0';
    return pszBuffer;
}

// The last "/" or "\", whichever comes later; NULL when there is none.
const char* LastSep(const char* psz) {
    const char* pSlash = std::strrchr(psz, '/');
    const char* pBack = std::strrchr(psz, '\\');
    return pBack != nullptr && (pSlash == nullptr || pBack > pSlash) ? pBack : pSlash;
}

const char* FileNamePart(const char* pszPath) {
    const char* pSep = LastSep(pszPath);
    return pSep == nullptr ? pszPath : pSep + 1;
}

// Blanks next to any of these characters are dropped by clibMakeFullPath.
bool IsPathPunct(char c) {
    return c != '\0' && std::strchr("/\\:?\";|<>", c) != nullptr;
}

void DropBlanksAroundPunct(char* psz) {
    char* pOut = psz;
    const char* p = psz;
    while (*p) {
        if (IsPathPunct(*p)) {
            while (pOut > psz && pOut[-1] == ' ')
                --pOut;
            *pOut++ = *p++;
            while (*p == ' ')
                ++p;
            continue;
        }
        *pOut++ = *p++;
    }
    *pOut = '\0';
}

// Normalises everything behind the root in place: separators become "/",
// runs collapse, "./" goes and each ".." (or longer run of dots) removes the
// segments written before it; moves that find nothing are written unchanged.
void NormalizePart(char* psz) {
    size_t nRoot = 0;
    if (IsPathSep(psz[0]) && IsPathSep(psz[1])) {
        // A network path keeps its two separators, server and separator.
        nRoot = 2;
        while (psz[nRoot] && !IsPathSep(psz[nRoot]))
            ++nRoot;
        if (psz[nRoot]) ++nRoot;
    } else if (IsPathSep(psz[0])) {
        psz[0] = '/';
        nRoot = 1;
    }
    char* pPart = psz + nRoot;
    for (char* p = pPart; *p; ++p) {
        if (*p == '\\') *p = '/';
    }
    constexpr int kMaxSegments = 260;
    size_t starts[kMaxSegments];
    bool removable[kMaxSegments];
    int nSegments = 0;
    char* pOut = pPart;
    const char* p = pPart;
    while (*p == '/')
        ++p;
    while (*p) {
        const char* pEnd = std::strchr(p, '/');
        bool bSlash = pEnd != nullptr;
        if (!bSlash) pEnd = p + std::strlen(p);
        size_t nLen = static_cast<size_t>(pEnd - p);
        bool bDots = nLen > 0 && std::strspn(p, ".") == nLen;
        const char* pNext = pEnd;
        while (*pNext == '/')
            ++pNext;
        if (bDots && bSlash) {
            size_t nMoves = nLen - 1;
            size_t nRemoved = 0;
            while (nMoves > 0 && nSegments > 0 && removable[nSegments - 1]) {
                pOut = pPart + starts[--nSegments];
                --nMoves;
                ++nRemoved;
            }
            if (nMoves > 0 && nSegments < kMaxSegments) {
                starts[nSegments] = static_cast<size_t>(pOut - pPart);
                removable[nSegments++] = false;
                size_t nDots = nLen - nRemoved;
                std::memset(pOut, '.', nDots);
                pOut += nDots;
                *pOut++ = '/';
            }
            p = pNext;
            continue;
        }
        if (nSegments < kMaxSegments) {
            starts[nSegments] = static_cast<size_t>(pOut - pPart);
            removable[nSegments++] = true;
        }
        std::memmove(pOut, p, nLen);
        pOut += nLen;
        if (bSlash) *pOut++ = '/';
        p = pNext;
    }
    *pOut = '\0';
}

// The executable's folder with its final separator, read once.
const char* ExecutableFolder() {
    static const struct Folder {
        char sz[MAX_PATH];
        Folder() {
            sz[0] = '\0';
            GetModuleFileName(nullptr, sz, sizeof(sz));
            const char* pSep = LastSep(sz);
            sz[pSep == nullptr ? 0 : pSep - sz + 1] = '\0';
        }
    } s_folder;
    return s_folder.sz;
}

}  // namespace

extern "C" BOOL PathFileExists(const char* pszPath) {
    struct stat st;
    return pszPath != nullptr && stat(pszPath, &st) == 0;
}

extern "C" BOOL clibCanReadFile(const char* pszPath) {
    if (pszPath == nullptr) return FALSE;
    FILE* fp = std::fopen(pszPath, "rb");
    if (fp == nullptr) return FALSE;
    std::fclose(fp);
    return TRUE;
}

extern "C" int64_t clibGetFileTime(const char* pszPath) {
    struct stat st;
    if (pszPath == nullptr || lstat(pszPath, &st) != 0) return 0;
    return static_cast<int64_t>(st.st_mtime);
}

extern "C" long clibGetFileLength(int fd) {
    return _filelength(fd);
}

extern "C" char* clibGetModuleDir(HMODULE hModule, char* pszBuffer, int nSize) {
    static char s_szModuleDir[MAX_PATH];
    if (pszBuffer == nullptr) {
        pszBuffer = s_szModuleDir;
        nSize = sizeof(s_szModuleDir);
    }
    if (!CanWrite(pszBuffer, nSize)) return pszBuffer;
    char szPath[MAX_PATH];
    GetModuleFileName(hModule, szPath, sizeof(szPath));
    const char* pSep = LastSep(szPath);
    return CopyCut(pszBuffer, nSize, szPath, pSep == nullptr ? 0 : pSep - szPath + 1);
}

extern "C" char* clibGetFileDir(const char* pszPath, char* pszBuffer, int nSize) {
    if (pszPath == nullptr) pszPath = "";
    const char* pSep = LastSep(pszPath);
    return CopyCut(pszBuffer, nSize, pszPath, pSep == nullptr ? 0 : pSep - pszPath + 1);
}

extern "C" char* clibGetFileName(const char* pszPath, char* pszBuffer, int nSize) {
    if (pszPath == nullptr) pszPath = "";
    const char* pName = FileNamePart(pszPath);
    return CopyCut(pszBuffer, nSize, pName, std::strlen(pName));
}

extern "C" char* clibGetFileTitle(const char* pszPath, char* pszBuffer, int nSize) {
    if (pszPath == nullptr) pszPath = "";
    const char* pName = FileNamePart(pszPath);
    const char* pDot = std::strrchr(pName, '.');
    return CopyCut(pszBuffer, nSize, pName, pDot == nullptr ? std::strlen(pName) : pDot - pName);
}

extern "C" char* clibGetFileExt(const char* pszPath, char* pszBuffer, int nSize) {
    if (pszPath == nullptr) pszPath = "";
    const char* pDot = std::strrchr(FileNamePart(pszPath), '.');
    const char* pExt = pDot == nullptr ? "" : pDot + 1;
    return CopyCut(pszBuffer, nSize, pExt, std::strlen(pExt));
}

extern "C" char* clibCleanPath(char* pszPath, int nSize) {
    if (!CanWrite(pszPath, nSize)) return pszPath;
    pszPath[strnlen(pszPath, static_cast<size_t>(nSize - 1))] = '\0';
    clibTrim(pszPath);
    clibReplaceChr(pszPath, '\\', '/');
    char* pOut = pszPath;
    for (const char* p = pszPath; *p;) {
        if (*p == '/' || *p == ':') {
            char c = *p;
            while (pOut > pszPath && clibIsBlankOrTab(pOut[-1]))
                --pOut;
            // A run of the same separator is one; "//" at the very start stays.
            bool bStart = pOut == pszPath;
            size_t nRun = 0;
            while (*p == c || (clibIsBlankOrTab(*p) && nRun > 0)) {
                if (*p == c) ++nRun;
                ++p;
            }
            *pOut++ = c;
            if (bStart && c == '/' && nRun >= 2) *pOut++ = '/';
            while (clibIsBlankOrTab(*p))
                ++p;
            continue;
        }
        *pOut++ = *p++;
    }
    *pOut = '\0';
    return pszPath;
}

extern "C" char* clibAppendSlash(char* pszPath, int nSize) {
    if (!CanWrite(pszPath, nSize)) return pszPath;
    clibCleanPath(pszPath, nSize);
    size_t nLen = std::strlen(pszPath);
    if (nLen > 0 && pszPath[nLen - 1] != '/' && nLen + 1 < static_cast<size_t>(nSize)) {
        pszPath[nLen] = '/';
        pszPath[nLen + 1] = '\0';
    }
    return pszPath;
}

extern "C" char* clibStripFileName(char* pszPath, int nSize) {
    if (!CanWrite(pszPath, nSize)) return pszPath;
    const char* pSep = LastSep(pszPath);
    if (pSep != nullptr) pszPath[pSep - pszPath + 1] = '\0';
    return clibAppendSlash(pszPath, nSize);
}

namespace {

// clibMakeFullPath; *pbCut tells whether any step had to cut the text.
char* MakeFullPath(const char* pszBase, const char* pszPath, char* pszOut, int nSize, bool* pbCut) {
    *pbCut = false;
    if (!CanWrite(pszOut, nSize)) return pszOut;
    size_t nPath = pszPath == nullptr ? 0 : std::strlen(pszPath);
    *pbCut = nPath > static_cast<size_t>(nSize - 1);
    CopyCut(pszOut, nSize, pszPath == nullptr ? "" : pszPath, nPath);
    clibTrim(pszOut);
    size_t nLen = std::strlen(pszOut);
    if (nLen >= 2 && pszOut[0] == '"' && pszOut[nLen - 1] == '"') {
        pszOut[nLen - 1] = '\0';
        std::memmove(pszOut, pszOut + 1, nLen - 1);
        clibTrim(pszOut);
    }
    DropBlanksAroundPunct(pszOut);
    clibTrim(pszOut);
    if (pszOut[0] == '\0') return pszOut;

    bool bNetwork = IsPathSep(pszOut[0]) && pszOut[1] == pszOut[0];
    if (!bNetwork && std::strchr(pszOut, ':') == nullptr) {
        if (pszBase == nullptr) pszBase = "";
        char szJoined[MAX_PATH];
        int nJoined;
        if (IsPathSep(pszOut[0])) {
            // Rooted: only a network base lends its server part.
            bool bNetBase = IsPathSep(pszBase[0]) && pszBase[1] == pszBase[0];
            if (bNetBase) {
                char szServer[MAX_PATH];
                std::snprintf(szServer, sizeof(szServer), "%s", pszBase);
                char* pCut = std::strchr(szServer + 2, '/');
                if (pCut != nullptr) pCut[1] = '\0';
                pCut = std::strchr(szServer + 2, '\\');
                if (pCut != nullptr) pCut[1] = '\0';
                nJoined = std::snprintf(szJoined, sizeof(szJoined), "%s%s", szServer, pszOut);
            } else {
                nJoined = std::snprintf(szJoined, sizeof(szJoined), "%s", pszOut);
            }
        } else {
            nJoined = std::snprintf(szJoined, sizeof(szJoined), "%s%s", pszBase, pszOut);
        }
        size_t nJoinedLen = std::strlen(szJoined);
        *pbCut = *pbCut || nJoined < 0 || static_cast<size_t>(nJoined) > nJoinedLen ||
                 nJoinedLen > static_cast<size_t>(nSize - 1);
        CopyCut(pszOut, nSize, szJoined, nJoinedLen);
    }
    NormalizePart(pszOut);
    return pszOut;
}

}  // namespace

extern "C" char* clibMakeFullPath(const char* pszBase, const char* pszPath, char* pszOut,
                                  int nSize) {
    bool bCut;
    return MakeFullPath(pszBase, pszPath, pszOut, nSize, &bCut);
}

extern "C" char* clibMakeModulePath(const char* pszPath, char* pszOut, int nSize) {
    return clibMakeFullPath(ExecutableFolder(), pszPath, pszOut, nSize);
}

extern "C" BOOL clibMakeModulePathWhole(const char* pszPath, char* pszOut, int nSize) {
    if (!CanWrite(pszOut, nSize)) return FALSE;
    bool bCut;
    MakeFullPath(ExecutableFolder(), pszPath, pszOut, nSize, &bCut);
    if (!bCut) return TRUE;
    pszOut[0] = '\0';
    return FALSE;
}
