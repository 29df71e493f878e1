#include "base/clib/LogFile.h"

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/clib/AtomicFile.h"
#include "base/clib/ClibShared.h"
#include "base/clib/GlobalDirs.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/Verify.h"
#include "platform/MonotonicClock.h"
#include "platform/ThreadCheck.h"

namespace {

constexpr char kLogFileName[] = "SafeVCRT.log";
constexpr char kLogFolderPrefix[] = "SafeVCRT-";
constexpr char kOpenCommand[] = "open:";
constexpr size_t kOpenCommandLength = sizeof(kOpenCommand) - 1;
constexpr int kLogTextSize = 4096;
constexpr int kTitleSize = 1024;
constexpr int kHexLineSize = 256;
constexpr int kBytesPerLine = 16;
constexpr int kBytesPerGroup = 8;
constexpr int kTraceLinePauseMs = 10;
constexpr mode_t kFolderMode = 0700;

pthread_mutex_t g_mtxPath = PTHREAD_MUTEX_INITIALIZER;
char g_szLogPath[MAX_PATH];  // guarded by g_mtxPath; empty: the default

// The user's own log folder below the temporary folder, made owner-only.
// False when it cannot be made or what is there is not the user's own folder
// (a link, a file, or another user's folder planted beforehand).
bool PrepareFolder(const char* pszFolder) {
    if (mkdir(pszFolder, kFolderMode) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(pszFolder, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    if ((st.st_mode & 0777) != kFolderMode && chmod(pszFolder, kFolderMode) != 0) return false;
    return true;
}

// The file of that name in the user's log folder into the buffer; false
// when the folder cannot be used.
bool UserLogFile(const char* pszName, char* pszPath, int nSize) {
    char szFolder[MAX_PATH];
    int nLen = clibSafeSprintf(szFolder, sizeof(szFolder), "%s%s%u", clibGetTempDir(),
                               kLogFolderPrefix, static_cast<unsigned>(geteuid()));
    if (nLen >= static_cast<int>(sizeof(szFolder)) - 1 || !PrepareFolder(szFolder)) return false;
    nLen = clibSafeSprintf(pszPath, nSize, "%s/%s", szFolder, pszName);
    return nLen < nSize - 1;
}

// The target of the next entry into the buffer; false when there is none.
bool LogTarget(char* pszPath, int nSize) {
    pthread_mutex_lock(&g_mtxPath);
    clibSafeSprintf(pszPath, nSize, "%s", g_szLogPath);
    pthread_mutex_unlock(&g_mtxPath);
    if (pszPath[0] != '\0') return true;
    return UserLogFile(kLogFileName, pszPath, nSize);
}

// Appends one entry. Never truncates, never follows a final symbolic link,
// never blocks on something that is not a plain file.
bool AppendEntry(const char* pszPath, const void* pData, size_t nLength) {
    int fd = open(pszPath, O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                  kOwnerOnlyFileMode);
    if (fd < 0) return false;
    struct stat st;
    bool bOk = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && clibWriteFully(fd, pData, nLength);
    close(fd);
    return bOk;
}

void WriteEntry(const char* pszText, size_t nLength) {
    char szPath[MAX_PATH];
    if (LogTarget(szPath, sizeof(szPath))) AppendEntry(szPath, pszText, nLength);
}

void SetLogPath(const char* pszPath) {
    // A cut path would name another file: keep the old one instead.
    bool bFits = std::strlen(pszPath) < MAX_PATH;
    CLIB_VERIFY(bFits);
    if (!bFits) return;
    pthread_mutex_lock(&g_mtxPath);
    std::strcpy(g_szLogPath, pszPath);
    pthread_mutex_unlock(&g_mtxPath);
}

// Line nLine of a hex dump, ended by "\r\n": the number and the hex codes;
// with bChars blanks for positions past the end and the character column,
// without it the line stops after the last byte.
void HexLine(const BYTE* pData, int nLength, int nLine, bool bChars, char* pszLine) {
    clibSafeSprintf(pszLine, kHexLineSize, "%04X   ", nLine);
    int nStart = nLine * kBytesPerLine;
    for (int i = 0; i < kBytesPerLine; ++i) {
        int nAt = nStart + i;
        if (nAt < nLength) {
            clibSafeCatPrintf(pszLine, kHexLineSize, "%02X ", pData[nAt]);
        } else if (bChars) {
            clibSafeCatPrintf(pszLine, kHexLineSize, "   ");
        } else {
            break;
        }
        if ((i + 1) % kBytesPerGroup == 0) clibSafeCatPrintf(pszLine, kHexLineSize, "  ");
    }
    if (bChars) {
        size_t nLen = std::strlen(pszLine);
        for (int i = 0; i < kBytesPerLine && nLen < kHexLineSize - 3; ++i, ++nLen) {
            int nAt = nStart + i;
            if (nAt >= nLength) {
                pszLine[nLen] = ' ';
            } else {
                pszLine[nLen] = std::isprint(pData[nAt]) ? static_cast<char>(pData[nAt]) : '.';
            }
        }
        pszLine[nLen] = '\0';
    }
    clibSafeCatPrintf(pszLine, kHexLineSize, "\r\n");
}

void FormatTitle(char* pszTitle, const char* pszFormat, va_list args) {
    if (pszFormat != nullptr) clibSafeVSprintf(pszTitle, kTitleSize, pszFormat, args);
}

// Hands every line of a dump to the sink; nothing for no data.
template <class FSink>
void ForEachHexLine(const void* pData, int nLength, bool bChars, FSink sink) {
    if (nLength <= 0 || pData == nullptr) return;
    char szLine[kHexLineSize];
    for (int nLine = 0; nLine < (nLength + kBytesPerLine - 1) / kBytesPerLine; ++nLine) {
        HexLine(static_cast<const BYTE*>(pData), nLength, nLine, bChars, szLine);
        sink(szLine);
    }
}

}  // namespace

extern "C" void clibLogFile(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    if (pszFormat == nullptr) {
        const char* pszText = va_arg(args, const char*);
        va_end(args);
        if (pszText != nullptr) WriteEntry(pszText, std::strlen(pszText));
        return;
    }
    if (std::strlen(pszFormat) > kOpenCommandLength &&
        strncasecmp(pszFormat, kOpenCommand, kOpenCommandLength) == 0) {
        va_end(args);
        SetLogPath(pszFormat + kOpenCommandLength);
        return;
    }
    char szText[kLogTextSize];
    clibSafeVSprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    WriteEntry(szText, std::strlen(szText));
}

namespace {

void LogThreadCheck(const char* pszText) {
    clibLogFile(nullptr, pszText);
}

// A refused call off the main thread is also an entry of the log.
[[maybe_unused]] const bool g_bThreadCheckLog =
    (platform::SetThreadCheckLog(&LogThreadCheck), true);

}  // namespace

// A plain name: a file of the user's folder stays in that folder.
static bool IsPlainName(const char* pszFileName) {
    return pszFileName != nullptr && pszFileName[0] != '\0' && !std::strchr(pszFileName, '/') &&
           std::strcmp(pszFileName, ".") != 0 && std::strcmp(pszFileName, "..") != 0;
}

extern "C" BOOL clibAppendUserLog(const char* pszFileName, const void* pData, size_t nLength) {
    if (!IsPlainName(pszFileName) || (pData == nullptr && nLength > 0)) return FALSE;
    char szPath[MAX_PATH];
    return UserLogFile(pszFileName, szPath, sizeof(szPath)) && AppendEntry(szPath, pData, nLength)
               ? TRUE
               : FALSE;
}

extern "C" BOOL clibGetUserLogPath(const char* pszFileName, char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return FALSE;
    pszBuffer[0] = '\0';
    if (!IsPlainName(pszFileName) || !UserLogFile(pszFileName, pszBuffer, nSize)) {
        pszBuffer[0] = '\0';
        return FALSE;
    }
    return TRUE;
}

extern "C" void clibGetLogFilePath(char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return;
    if (!LogTarget(pszBuffer, nSize)) pszBuffer[0] = '\0';
}

extern "C" void clibLogHexDump(const void* pData, int nLength, const char* pszTitleFormat, ...) {
    char szTitle[kTitleSize] = "";
    va_list args;
    va_start(args, pszTitleFormat);
    FormatTitle(szTitle, pszTitleFormat, args);
    va_end(args);
    clibLogFile("%s,SIZE=%d\r\n", szTitle, nLength);
    ForEachHexLine(pData, nLength, true, [](const char* pszLine) { clibLogFile("%s", pszLine); });
}

extern "C" void clibLogHexDumpStr(const void* pData, int nLength, const char* pszTitleFormat, ...) {
    char szTitle[kTitleSize] = "";
    va_list args;
    va_start(args, pszTitleFormat);
    FormatTitle(szTitle, pszTitleFormat, args);
    va_end(args);
    char szHead[kTitleSize + 32];
    clibSafeSprintf(szHead, sizeof(szHead), "%s,SIZE=%d\r\n", szTitle, nLength);
    std::string text = szHead;
    if (nLength > 0) text.reserve(text.size() + (nLength / kBytesPerLine + 1) * kHexLineSize);
    ForEachHexLine(pData, nLength, true, [&text](const char* pszLine) { text += pszLine; });
    clibLogFile(nullptr, text.c_str());
}

extern "C" void clibTraceHexDump(const void* pData, int nLength, const char*, ...) {
    ForEachHexLine(pData, nLength, false, [](const char* pszLine) {
        clibTrace("%s", pszLine);
        platform::SleepMs(kTraceLinePauseMs);
    });
}
