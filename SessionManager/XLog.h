// XLog: the core's logger. A threshold level, an optional log file and the
// line prefix every message of the core carries. Its write operations put
// nothing into a file or any other output; a diagnostic tool or a test that
// installs a line hook receives the lines instead. What a caller observes
// otherwise is the threshold test, the prefix and the opening (so the
// creation) of the log file.
//
// Levels: 0 error, 1 warning, 2 notice, 3 information, 4 debug. A message
// of level L is produced only while the threshold is at least L; the
// threshold starts at 0 (errors only) and a negative one silences all.
//
// One process-wide logger (g_XLog) serves the core; the answer cache keeps
// a second one of the same class. The threshold is read by every thread
// without a lock; FormatPrefix uses only the caller's buffer, so any thread
// may format at once. Open, OpenFile and Close are for one thread at a time.
#pragma once

#include <atomic>
#include <cstdio>

#include "base/sys/SysApi.h"

namespace qim::mobile {

// The levels and the size of the prefix buffer callers give.
enum {
    XLOG_ERROR = 0,
    XLOG_WARN = 1,
    XLOG_NOTICE = 2,
    XLOG_INFO = 3,
    XLOG_DEBUG = 4,
};
constexpr int kXLogPrefixSize = 128;
constexpr int kXLogPathSize = 256;
constexpr int kXLogRingHeader = 32;  // bytes of the ring header at the file's start
constexpr int kXLogLineSize = 1024;  // a line handed to the hook, prefix included

// Receives each line a logger writes (prefix and text), with its level.
using PFN_XLOGLINE = void (*)(int nLevel, const char* pszLine);

class XLog {
public:
    // Threshold 0, no file, append mode, ring position 0.
    XLog();
    // As above, then Open(nLevel, pszFolder, pszName, bDateInName, 0).
    XLog(int nLevel, const char* pszFolder, const char* pszName, bool bDateInName);
    // Closes the file.
    ~XLog();
    XLog(const XLog&) = delete;
    XLog& operator=(const XLog&) = delete;

    int GetLevel() const { return m_nLevel.load(std::memory_order_relaxed); }
    void SetLevel(int nLevel) { m_nLevel.store(nLevel, std::memory_order_relaxed); }
    // Whether a message of that level is produced.
    bool Enabled(int nLevel) const { return GetLevel() >= nLevel; }

    // Stores the flag, the ring size (0: append-only file, else ring mode)
    // and the level, builds the path "<folder>/<date><name>" (the folder's
    // final "/" or "\" removed; the local date "%04d-%02d-%02d" only with
    // bDateInName), closes any open file and opens it (OpenFile(false)).
    void Open(int nLevel, const char* pszFolder, const char* pszName, bool bDateInName,
              int nRingSize);
    // With bReopen the open file is closed first; without it an open file
    // stays. Opens the path for appending, creating it owner-only (0600);
    // in ring mode for reading and writing, taking the write position from
    // a well-formed ring header. The file is never opened through a symbolic
    // link, and one that is not a plain file or belongs to another user is
    // refused: the logger then has no file.
    void OpenFile(bool bReopen);
    void Close();

    // Writes "[date/time][thread][level][code][file:line]:" into the buffer
    // (at most nSize - 1 characters) and returns it. A level above 4 gives
    // an empty text and leaves the buffer untouched. The date is empty when
    // the date is in the file name.
    char* FormatPrefix(int nLevel, int nCode, int nLine, const char* pszFile, char* pszBuffer,
                       int nSize) const;
    // Writes nothing, by design of this system; with a line hook the hook
    // receives the prefix and the text as one line (at most
    // kXLogLineSize - 1 characters).
    void Write(int nLevel, const char* pszPrefix, const char* pszFormat, ...) const
        __attribute__((format(printf, 4, 5)));
    void Write() const {}
    // Installs the line hook (null removes it) and returns the one before.
    // Any thread; the hook runs on the writing thread.
    PFN_XLOGLINE SetLineHook(PFN_XLOGLINE pfnHook) { return m_pfnLineHook.exchange(pfnHook); }

    const char* GetPath() const { return m_szPath; }
    bool HasFile() const { return m_pFile != nullptr; }
    bool IsDateInName() const { return m_bDateInName; }
    int GetRingSize() const { return m_nRingSize; }
    int GetRingPos() const { return m_nRingPos; }

private:
    void ReadRingHeader();

    std::atomic<int> m_nLevel;
    std::atomic<PFN_XLOGLINE> m_pfnLineHook{nullptr};
    FILE* m_pFile;  // owned
    char m_szPath[kXLogPathSize];
    bool m_bDateInName;
    int m_nRingSize;
    int m_nRingPos;
};

// The process-wide logger of the core, built before main with threshold 0
// and no file.
extern XLog g_XLog;

// XLog::Open on the process-wide logger.
void XLogOpen(int nLevel, const char* pszFolder, const char* pszName, bool bDateInName,
              int nRingSize);
// Sets the process-wide threshold. Any thread.
void XLogSetLevel(int nLevel);

// A failed check of the core: logged at error level as "%s %s" with the
// expression and "Must be True" (code -1), and reported through the base
// library's check report. The caller goes on.
void CoreVerifyFailed(const char* pszFile, int nLine, const char* pszExpr);

}  // namespace qim::mobile

// One log call of the core: the threshold test, the prefix, the write.
#define XLOG_TO(logger, level, code, ...)                                         \
    do {                                                                          \
        if ((logger).Enabled(level)) {                                            \
            char szXLogPrefix_[::qim::mobile::kXLogPrefixSize];                   \
            (logger).FormatPrefix(level, code, __LINE__, __FILE__, szXLogPrefix_, \
                                  static_cast<int>(sizeof(szXLogPrefix_)));       \
            (logger).Write(level, szXLogPrefix_, __VA_ARGS__);                    \
        }                                                                         \
    } while (0)
#define XLOG(level, code, ...) XLOG_TO(::qim::mobile::g_XLog, level, code, __VA_ARGS__)

// The check of the core: the expression's own text when it fails.
#define CORE_VERIFY(expr)                                                        \
    do {                                                                         \
        if (!(expr)) ::qim::mobile::CoreVerifyFailed(__FILE__, __LINE__, #expr); \
    } while (0)
// The same with the text a reader must see where it differs from the code.
#define CORE_VERIFY_TEXT(cond, text)                                            \
    do {                                                                        \
        if (!(cond)) ::qim::mobile::CoreVerifyFailed(__FILE__, __LINE__, text); \
    } while (0)
