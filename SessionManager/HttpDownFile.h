// CHttpDownFile: fetches byte ranges of files from HTTP servers on plain
// TCP connections of its own, one kept per host. Callers queue range jobs;
// one worker thread ("DownFile") runs them in order and hands each result
// to the caller's CDownNotify, which may queue the next job from inside the
// notification. Answers are checked before their bytes are handed on: the
// head must end, the Content-Length must be digits within the range asked
// for (plus head room), and the body must arrive whole.
//
// Beside it HttpGetText and HttpPostText: one-shot requests returning the
// answer's text.
#pragma once

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "base/rsm/SysRSManager.h"
#include "base/str/ClibStr.h"
#include "base/sys/LiteThread.h"
#include "base/sys/SysApi.h"

class CPlexSockModel;
class CPlexSock;

namespace qim::mobile {

class CDownNotify {
public:
    // On the worker thread, once per job. Success: the HTTP status, the ETag
    // (or Last-Modified), the total length of "Content-Range" (0 when
    // absent) and the body. Failure: the negative code, "", 0 and the
    // failure text.
    virtual void RangeNotify(int nJobId, const char* pszPath, int nStatus, const char* pszETag,
                             int nTotal, const BYTE* pData, int nLength) = 0;
    virtual ~CDownNotify() = default;
};

// The head room beyond the range that a range answer's buffer keeps.
constexpr int kDownHeadRoom = 1024;

class CHttpDownFile {
public:
    CHttpDownFile(CDownNotify* pNotify, CSysRSManager* pRSManager, int nBroker);
    ~CHttpDownFile();
    CHttpDownFile(const CHttpDownFile&) = delete;
    CHttpDownFile& operator=(const CHttpDownFile&) = delete;

    // Queues a range job (host optionally with ":port") and makes sure the
    // worker runs; the job's id, or -1 once destruction began.
    int AddRangeJob(const char* pszHost, const char* pszPath, int nOffset, int nLength);
    // Closes every host's socket, shuts the socket model down and stops the
    // worker; queued jobs run after the next AddRangeJob.
    void Stop();
    int GetLastStatus();
    // Whether a stop was asked for (Stop or destruction).
    bool IsStopping() const { return m_bStop; }

    // Parses a complete answer (head and body) as the worker does; for the
    // worker and for checks of answer bytes. 0 and the fields, or the
    // negative status with the failure text.
    struct Answer {
        int nStatus = 0;
        std::string strETag;
        int nTotal = 0;
        bool bClose = false;
        size_t nBodyOffset = 0;
        size_t nBodyLength = 0;
    };
    // The value of a header (first occurrence of the name, case-sensitive),
    // blanks trimmed, at most 511 characters; "" when missing.
    static std::string HeaderValue(const std::string& strHead, const char* pszName);
    // The Content-Length of a head: -2 with the text when it is missing,
    // has no digits, is negative or exceeds nMax.
    static int ContentLength(const std::string& strHead, int nMax, std::string* pText);
    static void ParseHead(const std::string& strHead, Answer* pAnswer);

private:
    struct Job {
        int nId;
        std::string strHost;
        std::string strPath;
        int nOffset;
        int nLength;
    };

    static void* WorkerProc(void* pParam);
    void RunWorker();
    void EnsureWorker() REQUIRES(m_lock);
    // The next job and its host's socket (null socket: none queued); false
    // when the worker is to leave.
    bool TakeJob(Job* pJob, CPlexSock** ppSock);
    CDownNotify* Notifier();  // null once stopping
    void AbortSockets() REQUIRES(m_lock);
    void CloseSock(CPlexSock* pSock);
    // 0 with the answer in the buffer, or the negative status.
    int Exchange(CPlexSock* pSock, const Job& job, const std::string& strRequest,
                 std::string& buffer, std::string& strError);

    CDownNotify* m_pNotify GUARDED_BY(m_lock);  // cleared when destruction begins
    CSysRSManager* m_pRSManager;
    int m_nBroker;
    int m_nNextId = 1;
    std::deque<Job> m_queue GUARDED_BY(m_lock);
    CLiteThread m_worker;
    std::unique_ptr<CPlexSockModel> m_pModel;  // created on the first job
    std::map<std::string, std::unique_ptr<CPlexSock>> m_mapHosts GUARDED_BY(m_lock);
    std::atomic<bool> m_bStop{false};
    bool m_bWorkerRunning GUARDED_BY(m_lock) = false;
    bool m_bCloseSockets GUARDED_BY(m_lock) = false;  // a stop aborted them
    bool m_bClosing GUARDED_BY(m_lock) = false;       // destruction began
    std::atomic<int> m_nLastStatus{0};
    CRITICAL_SECTION m_lock;      // recursive
    CRITICAL_SECTION m_sockLock;  // recursive; serialises a socket's Connect, Close and Abort
};

// One GET (one POST with pszBody) through the transport's HTTP client: the
// answer's length in the result, or the client's negative code (-10087 for a
// body cut short, -1 when no socket model starts) with its error text.
int HttpGetText(CSysRSManager* pRSManager, const char* pszHost, const char* pszPath,
                const char* pszReferer, TClibStr& strResult);
int HttpPostText(CSysRSManager* pRSManager, const char* pszHost, const char* pszPath,
                 const char* pszReferer, const char* pszBody, TClibStr& strResult);

}  // namespace qim::mobile
