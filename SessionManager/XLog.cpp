/*
 * Formats log lines and delivers them to a line hook, and opens a log file whose ring variant
 * picks up the position stored in its header. A caller fills a buffer with FormatPrefix and hands
 * it to Write, as CoreVerifyFailed does. Open stores the ring size and path before it calls
 * OpenFile, which takes the open mode from the one and the file from the other. XLogOpen,
 * XLogSetLevel and CoreVerifyFailed work on the shared g_XLog.
 */
#include "SessionManager/XLog.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "base/clib/DateTime.h"
#include "base/clib/PathFunc.h"
#include "base/clib/SafeFormat.h"
#include "base/clib/Verify.h"
#include "platform/Clock.h"

namespace qim::mobile {

XLog g_XLog;

namespace {

constexpr mode_t kLogFileMode = 0600;
constexpr int kFileTitleSize = 64;  // the source name: at most 63 characters
const char* const kLevelNames[] = {"ERR ", "WARN", "NOTICE", "INFO", "DEBUG"};

// The local broken-down time and milliseconds of the current clock.
void LocalNow(struct tm* pTm, int* pnMs) {
    int64_t nMs = platform::CurrentClock().WallMs();
    // Rounds down so that the milliseconds stay within 0 to 999 before the epoch too: -1 ms gives
    // second -1 and 999 ms, where plain division would give second 0 and -1 ms.
    int64_t nSeconds = nMs >= 0 ? nMs / 1000 : -((999 - nMs) / 1000);
    *pnMs = static_cast<int>(nMs - nSeconds * 1000);
    clibLocalTime(pTm, static_cast<time_t>(nSeconds));
}

// Opens the log file the way the user's other log files are opened: never
// through a link, only a plain file of the calling user's own, created
// owner-only. Null when refused.
FILE* OpenOwnLogFile(const char* pszPath, bool bRing) {
    // A ring is opened without O_APPEND, which would force writes to the end whatever the seek
    // position. O_NONBLOCK keeps the open from waiting on a FIFO; it is cleared once the
    // descriptor has proved to be a regular file.
    int nFlags =
        (bRing ? O_RDWR : O_WRONLY | O_APPEND) | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    int fd = open(pszPath, nFlags, kLogFileMode);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        close(fd);
        return nullptr;
    }
    int nStatus = fcntl(fd, F_GETFL);
    if (nStatus >= 0) fcntl(fd, F_SETFL, nStatus & ~O_NONBLOCK);
    FILE* pFile = fdopen(fd, bRing ? "rb+" : "ab");
    // On success the FILE owns the descriptor and fclose closes it; on failure it would leak
    // without this.
    if (pFile == nullptr) close(fd);
    return pFile;
}

}  // namespace

XLog::XLog() : m_nLevel(0), m_pFile(nullptr), m_bDateInName(false), m_nRingSize(0), m_nRingPos(0) {
    clibSafeSprintf(m_szPath, sizeof(m_szPath), "%s", "XLOG");
}

XLog::XLog(int nLevel, const char* pszFolder, const char* pszName, bool bDateInName) : XLog() {
    Open(nLevel, pszFolder, pszName, bDateInName, 0);
}

XLog::~XLog() {
    Close();
}

void XLog::Open(int nLevel, const char* pszFolder, const char* pszName, bool bDateInName,
                int nRingSize) {
    m_bDateInName = bDateInName;
    m_nRingSize = nRingSize;
    SetLevel(nLevel);

    char szFolder[kXLogPathSize];
    clibSafeSprintf(szFolder, sizeof(szFolder), "%s", pszFolder ? pszFolder : "");
    size_t nLen = std::strlen(szFolder);
    if (nLen > 0 && (szFolder[nLen - 1] == '/' || szFolder[nLen - 1] == '\\'))
        szFolder[nLen - 1] = '\0';
    char szDate[16] = "";
    if (bDateInName) {
        struct tm tmNow;
        int nMs;
        LocalNow(&tmNow, &nMs);
        clibSafeSprintf(szDate, sizeof(szDate), "%04d-%02d-%02d", tmNow.tm_year + 1900,
                        tmNow.tm_mon + 1, tmNow.tm_mday);
    }
    // The date runs straight into the name, so any separator between them has to be part of
    // pszName.
    clibSafeSprintf(m_szPath, sizeof(m_szPath), "%s/%s%s", szFolder, szDate,
                    pszName ? pszName : "");
    // OpenFile(false) keeps a file that is already open, so without this a second Open would stay
    // on the old file.
    Close();
    OpenFile(false);
}

void XLog::OpenFile(bool bReopen) {
    if (bReopen) {
        Close();
    } else if (m_pFile != nullptr) {
        return;
    }
    m_pFile = OpenOwnLogFile(m_szPath, m_nRingSize != 0);
    if (m_pFile != nullptr && m_nRingSize != 0) ReadRingHeader();
}

void XLog::ReadRingHeader() {
    char header[kXLogRingHeader];
    if (std::fseek(m_pFile, 0, SEEK_SET) != 0) return;
    // A newly created, empty file ends here; each early return leaves m_nRingPos unchanged.
    if (std::fread(header, 1, sizeof(header), m_pFile) != sizeof(header)) return;
    // "##", the decimal position ended by a zero byte or by byte 30, "##".
    if (header[0] != '#' || header[1] != '#' || header[30] != '#' || header[31] != '#') return;
    char szNumber[kXLogRingHeader];
    int n = 0;
    for (int i = 2; i < 30 && header[i] != '\0'; ++i)
        szNumber[n++] = header[i];
    szNumber[n] = '\0';
    if (n == 0) return;
    // strtol by itself would accept a sign or leading blanks and stop quietly at trailing text.
    for (int i = 0; i < n; ++i)
        if (szNumber[i] < '0' || szNumber[i] > '9') return;
    long nPos = std::strtol(szNumber, nullptr, 10);
    if (nPos >= 0 && nPos <= 0x7FFFFFFF) m_nRingPos = static_cast<int>(nPos);
}

void XLog::Close() {
    if (m_pFile != nullptr) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
}

char* XLog::FormatPrefix(int nLevel, int nCode, int nLine, const char* pszFile, char* pszBuffer,
                         int nSize) const {
    // The buffer comes back untouched, not even terminated, so a caller with an unchecked level
    // must initialise it first.
    if (nLevel < XLOG_ERROR || nLevel > XLOG_DEBUG) return pszBuffer;
    struct tm tmNow;
    int nMs;
    LocalNow(&tmNow, &nMs);
    // Stays empty when the file name carries the date; the slash remains, so the prefix then
    // begins like "[/12:34:56.789]".
    char szDate[16] = "";
    if (!m_bDateInName)
        clibSafeSprintf(szDate, sizeof(szDate), "%04d-%02d-%02d", tmNow.tm_year + 1900,
                        tmNow.tm_mon + 1, tmNow.tm_mday);
    char szTime[16];
    clibSafeSprintf(szTime, sizeof(szTime), "%02d:%02d:%02d.%03d", tmNow.tm_hour, tmNow.tm_min,
                    tmNow.tm_sec, nMs);
    char szTitle[kFileTitleSize] = "";
    clibGetFileTitle(pszFile ? pszFile : "", szTitle, sizeof(szTitle));
    auto nThread = static_cast<unsigned>((uintptr_t)pthread_self());  // the handle's low 32 bits
    clibSafeSprintf(pszBuffer, nSize, "[%s/%s][%08X][%4s][%3d][%s:%4d]:", szDate, szTime, nThread,
                    kLevelNames[nLevel], nCode, szTitle, nLine);
    return pszBuffer;
}

void XLog::Write(int nLevel, const char* pszPrefix, const char* pszFormat, ...) const {
    // Loaded once, so the pointer tested is the pointer called even if the hook is changed
    // meanwhile.
    const PFN_XLOGLINE pfnHook = m_pfnLineHook.load();
    if (pfnHook == nullptr) return;
    char szLine[kXLogLineSize];
    const int nPrefix = clibSafeSprintf(szLine, sizeof(szLine), "%s", pszPrefix ? pszPrefix : "");
    // Without room for a character besides the terminator, the hook gets the prefix alone.
    if (nPrefix >= 0 && nPrefix < static_cast<int>(sizeof(szLine)) - 1) {
        va_list args;
        va_start(args, pszFormat);
        clibSafeVSprintf(szLine + nPrefix, static_cast<int>(sizeof(szLine)) - nPrefix, pszFormat,
                         args);
        va_end(args);
    }
    pfnHook(nLevel, szLine);
}

void XLogOpen(int nLevel, const char* pszFolder, const char* pszName, bool bDateInName,
              int nRingSize) {
    g_XLog.Open(nLevel, pszFolder, pszName, bDateInName, nRingSize);
}

void XLogSetLevel(int nLevel) {
    g_XLog.SetLevel(nLevel);
}

void CoreVerifyFailed(const char* pszFile, int nLine, const char* pszExpr) {
    if (g_XLog.Enabled(XLOG_ERROR)) {
        char szPrefix[kXLogPrefixSize];
        g_XLog.FormatPrefix(XLOG_ERROR, -1, nLine, pszFile, szPrefix, sizeof(szPrefix));
        // The expression is an argument, not the format: a '%' in it, as in "n % 2 == 0", would be
        // read as a conversion.
        g_XLog.Write(XLOG_ERROR, szPrefix, "%s %s", pszExpr, "Must be True");
    }
    clibVerifyFailed(pszFile, static_cast<UINT>(nLine), pszExpr);
}

}  // namespace qim::mobile
