#include "net/engine/base/TALog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/clib/DateTime.h"
#include "base/clib/LogFile.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"

namespace {

constexpr size_t kLineBufferSize = 1048576;
constexpr size_t kPrefixSize = 16;
constexpr size_t kTimeSize = 12;
// Text room behind the prefix, keeping one byte for the line feed and one for
// the formatter's zero: 1048557 characters of formatted text, 1048558 bytes
// of raw text, 524279 bytes as hex.
constexpr size_t kMaxFormatted = kLineBufferSize - kPrefixSize - 3;
constexpr size_t kMaxRaw = kLineBufferSize - kPrefixSize - 2;
constexpr size_t kMaxHexBytes = kMaxRaw / 2;
constexpr mode_t kFileMode = 0600;
constexpr char kDateMark[] = "@DATE";

// The version banner written when the file is opened.
constexpr unsigned kVersion[4] = {1, 1, 0, 10};
constexpr char kVersionSuffix[] = "c";
constexpr char kBuildDate[] = "Jan 12 2021";
constexpr char kBuildTime[] = "10:05:16";

// Never destroyed (Log()): engine threads may still write while the process
// exits, and the C library flushes the open file at exit.
struct TALogState {
    TALogState() { clibInitCriticalSection(TRUE, &lock); }

    CRITICAL_SECTION lock;
    FILE* file = nullptr;    // guarded by lock
    char* buffer = nullptr;  // the line buffer; guarded by lock
    size_t written = 0;      // guarded by lock
    std::string path;        // guarded by lock
    std::atomic<int> level{kTALogDefaultLevel};
    std::atomic<bool> open{false};  // set once the file is open; it never closes
    std::atomic<bool> flush{false};
    std::atomic<int> limit{kTALogDefaultLimit};
};

TALogState& Log() {
    static auto* s_pState = new TALogState();  // lives for the process
    return *s_pState;
}

const char* LevelTag(int nLevel) {
    static const char* const kTags[] = {" [E]", " [W]", " [I]", " [T]", " [D]"};
    return nLevel >= kTALogError && nLevel <= kTALogDebug ? kTags[nLevel - 1] : nullptr;
}

void BuildPrefix(int nLevel, char* pPrefix) {
    // "HH:MM:SS.mmm": the clock text is formatted (a local-time conversion)
    // once a second per thread; the milliseconds are written for each line.
    thread_local int64_t s_nSecond = -1;
    thread_local char s_szTime[32] = "";
    const int64_t nNow = clibGetTimeMs();
    if (nNow / 1000 != s_nSecond) {
        clibTimeMsToStr(nNow, s_szTime, sizeof(s_szTime));
        s_nSecond = nNow / 1000;
    }
    const size_t nTime = std::min(std::strlen(s_szTime), kTimeSize);
    std::memset(pPrefix, 0, kPrefixSize);
    std::memcpy(pPrefix, s_szTime, nTime);
    if (nTime == kTimeSize && nNow > 0) {
        const int nMs = static_cast<int>(nNow % 1000);
        pPrefix[kTimeSize - 3] = static_cast<char>('0' + nMs / 100);
        pPrefix[kTimeSize - 2] = static_cast<char>('0' + nMs / 10 % 10);
        pPrefix[kTimeSize - 1] = static_cast<char>('0' + nMs % 10);
    }
    if (const char* pszTag = LevelTag(nLevel)) std::memcpy(pPrefix + kTimeSize, pszTag, 4);
}

std::string ExpandDate(const char* pszPath) {
    std::string path = pszPath;
    char szToday[16];
    clibSafeSprintf(szToday, sizeof(szToday), "%d", clibGetToday());
    for (size_t at = path.find(kDateMark); at != std::string::npos;
         at = path.find(kDateMark, at + std::strlen(szToday))) {
        path.replace(at, sizeof(kDateMark) - 1, szToday);
    }
    return path;
}

// Opens the log file for reading and writing without truncation; null when
// it is a link, not a plain file, or not the calling user's own.
FILE* OpenOwnFile(const std::string& path) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kFileMode);
    if (fd < 0) return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() ||
        ((st.st_mode & 077) != 0 && fchmod(fd, kFileMode) != 0)) {
        close(fd);
        return nullptr;
    }
    int nFlags = fcntl(fd, F_GETFL);
    if (nFlags >= 0) fcntl(fd, F_SETFL, nFlags & ~O_NONBLOCK);
    FILE* file = fdopen(fd, "rb+");
    if (file == nullptr) close(fd);
    return file;
}

// Writes prefix, text and line feed lying in the line buffer (the text is
// nText bytes from kPrefixSize). Called with the lock held.
bool WriteLine(TALogState& log, size_t nText) {
    log.buffer[kPrefixSize + nText] = '\n';
    size_t nLine = kPrefixSize + nText + 1;
    if (std::fwrite(log.buffer, 1, nLine, log.file) != nLine) return false;
    log.written += nLine;
    if (log.written >= static_cast<size_t>(log.limit.load(std::memory_order_relaxed))) {
        // Later lines overwrite the oldest ones; the file is not truncated.
        std::fseek(log.file, 0, SEEK_SET);
        log.written = 0;
    }
    if (log.flush.load(std::memory_order_relaxed)) std::fflush(log.file);
    return true;
}

bool OpenFile(TALogState& log, const char* pszPath) {
    std::string path;
    if (pszPath != nullptr && pszPath[0] != '\0') {
        path = ExpandDate(pszPath);
    } else {
        char szPath[4096];
        if (!clibGetUserLogPath(kTALogDefaultName, szPath, sizeof(szPath))) return false;
        path = szPath;
    }
    CAutoLock lock(&log.lock);
    if (log.file != nullptr) return true;
    char* pBuffer = static_cast<char*>(std::calloc(kLineBufferSize, 1));
    if (pBuffer == nullptr) return false;
    FILE* file = OpenOwnFile(path);
    if (file == nullptr) {
        std::free(pBuffer);
        return false;
    }
    std::fseek(file, 0, SEEK_END);
    long nSize = std::ftell(file);
    log.written = nSize > 0 ? static_cast<size_t>(nSize) : 0;
    log.file = file;
    log.buffer = pBuffer;
    log.path = path;
    log.open.store(true, std::memory_order_release);
    TALogPrintf(kTALogInfo, "verav version v%u.%u.%u.%u%s %s,%s", kVersion[0], kVersion[1],
                kVersion[2], kVersion[3], kVersionSuffix, kBuildDate, kBuildTime);
    return true;
}

}  // namespace

bool TALogOpen(const char* pszPath, int nLevel, bool bFlush, int nSizeLimit) {
    TALogState& log = Log();
    bool bOpen = OpenFile(log, pszPath);
    log.level.store(nLevel, std::memory_order_relaxed);
    log.flush.store(bFlush, std::memory_order_relaxed);
    log.limit.store(nSizeLimit, std::memory_order_relaxed);
    return bOpen;
}

void TALogSetLevel(int nLevel) {
    Log().level.store(nLevel, std::memory_order_relaxed);
}

int TALogGetLevel() {
    return Log().level.load(std::memory_order_relaxed);
}

void TALogGetPath(char* pszBuffer, int nSize) {
    if (pszBuffer == nullptr || nSize <= 0) return;
    TALogState& log = Log();
    CAutoLock lock(&log.lock);
    clibSafeSprintf(pszBuffer, nSize, "%s", log.file != nullptr ? log.path.c_str() : "");
}

bool TALogEnabled(int nLevel) {
    // Without a file nothing is written: skip the time stamp, the formatting
    // and the process-wide lock on the hot paths that log every job.
    const TALogState& log = Log();
    return nLevel <= log.level.load(std::memory_order_relaxed) &&
           log.open.load(std::memory_order_acquire);
}

bool TALogPrintf(int nLevel, const char* pszFormat, ...) {
    if (pszFormat == nullptr || !TALogEnabled(nLevel)) return true;
    char prefix[kPrefixSize];
    BuildPrefix(nLevel, prefix);
    TALogState& log = Log();
    CAutoLock lock(&log.lock);
    if (log.file == nullptr || log.buffer == nullptr) return true;
    std::memcpy(log.buffer, prefix, kPrefixSize);
    char* pText = log.buffer + kPrefixSize;
    va_list args;
    va_start(args, pszFormat);
    clibSafeVSprintf(pText, static_cast<int>(kMaxFormatted + 1), pszFormat, args);
    va_end(args);
    return WriteLine(log, strnlen(pText, kMaxFormatted));
}

bool TALogWrite(int nLevel, const void* pData, size_t nLength) {
    if (pData == nullptr || nLength == 0 || !TALogEnabled(nLevel)) return true;
    char prefix[kPrefixSize];
    BuildPrefix(nLevel, prefix);
    if (nLength > kMaxRaw) nLength = kMaxRaw;
    TALogState& log = Log();
    CAutoLock lock(&log.lock);
    if (log.file == nullptr || log.buffer == nullptr) return true;
    std::memcpy(log.buffer, prefix, kPrefixSize);
    std::memcpy(log.buffer + kPrefixSize, pData, nLength);
    return WriteLine(log, nLength);
}

bool TALogHex(int nLevel, const void* pData, size_t nLength) {
    if (pData == nullptr || nLength == 0 || !TALogEnabled(nLevel)) return true;
    static const char kDigits[] = "0123456789ABCDEF";
    char prefix[kPrefixSize];
    BuildPrefix(nLevel, prefix);
    if (nLength > kMaxHexBytes) nLength = kMaxHexBytes;
    TALogState& log = Log();
    CAutoLock lock(&log.lock);
    if (log.file == nullptr || log.buffer == nullptr) return true;
    std::memcpy(log.buffer, prefix, kPrefixSize);
    const unsigned char* p = static_cast<const unsigned char*>(pData);
    char* pOut = log.buffer + kPrefixSize;
    for (size_t i = 0; i < nLength; ++i) {
        *pOut++ = kDigits[p[i] >> 4];
        *pOut++ = kDigits[p[i] & 15];
    }
    return WriteLine(log, 2 * nLength);
}
