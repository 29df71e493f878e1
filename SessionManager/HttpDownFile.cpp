#include "SessionManager/HttpDownFile.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "SessionManager/XLog.h"
#include "base/sys/Lock.h"
#include "net/transport/PlexSock.h"
#include "net/transport/WebSession.h"
#include "net/transport/WebSocket.h"
#include "platform/Clock.h"

namespace qim::mobile {

namespace {

constexpr int kWorkerType = 5;
constexpr int kJobPauseMs = 50;
constexpr int kBrokerPauseMs = 150;
constexpr int kBrokerWithPause = 55;
constexpr int kHeadReads = 3;
constexpr size_t kHeaderValueMax = 511;

constexpr char kRequestFormat[] =
    "GET %s HTTP/1.1\r\nHost: %s\r\nAccept: "
    "text/html,application/xhtml+xml,application/xml;q=0.9,image/webp,image/apng,*/*;q=0.8\r\n"
    "User-Agent: GeneralDownloadApplication\r\nConnection: keep-alive\r\nRange: "
    "bytes=%d-%d\r\n\r\n";

constexpr char kFailFormat[] = "\xcd\xa8\xd0\xc5\xca\xa7\xb0\xdc-->%s";  // 通信失败-->%s
constexpr char kFailFormat2[] = "\xcd\xa8\xd0\xc5\xca\xa7\xb0\xdc-->%s(%s)";
constexpr char kTextNoConnect[] = "\xc1\xac\xbd\xd3\xce\xde\xd0\xa7!!";    // 连接无效!!
constexpr char kTextSendFailed[] = "\xb7\xa2\xcb\xcd\xca\xa7\xb0\xdc!!!";  // 发送失败!!!
constexpr char kTextRecvFailed[] = "\xbd\xd3\xca\xdc\xca\xa7\xb0\xdc!!!";  // 接受失败!!!
constexpr char kTextOverflow[] =
    "\xbd\xd3\xca\xdc\xbb\xba\xb3\xe5\xc7\xf8\xd2\xe7\xb3\xf6!!!";  // 接受缓冲区溢出!!!
constexpr char kTextTooBig[] = "\xca\xfd\xbe\xdd\xb0\xfc\xb9\xfd\xb4\xf3!!!";  // 数据包过大!!!
constexpr char kTextBadFormat[] =
    "\xca\xfd\xbe\xdd\xb0\xfc\xb8\xf1\xca\xbd\xb4\xed\xce\xf3!!!";  // 数据包格式错误!!!
constexpr char kTextNoLength[] =
    "\xb0\xfc\xc4\xda\xc3\xbb\xd3\xd0"
    "Content-Length\xd7\xd6\xb6\xce";  // 包内没有Content-Length字段
constexpr char kTextBadLength[] = "Content-Length\xce\xde\xd0\xa7";  // Content-Length无效
constexpr char kTextShortBody[] =
    "\xcd\xa8\xd0\xc5\xca\xa7\xb0\xdc-->\xbd\xd3\xca\xdc\xca\xa7\xb0\xdc"
    "(HeaderSize=%d,DataLength=%d,ReceiveBufLen=%d)";        // 通信失败-->接受失败(...)
constexpr char kTextStartup[] = "Startup \xca\xa7\xb0\xdc";  // Startup 失败

std::string Format(const char* pszFormat, const char* psz1, const char* psz2 = nullptr) {
    char sz[512];
    std::snprintf(sz, sizeof(sz), pszFormat, psz1, psz2);
    return sz;
}

std::string TrimBlanks(const std::string& str) {
    size_t b = str.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    size_t e = str.find_last_not_of(" \t");
    return str.substr(b, e - b + 1);
}

}  // namespace

CHttpDownFile::CHttpDownFile(CDownNotify* pNotify, CSysRSManager* pRSManager, int nBroker)
    : m_pNotify(pNotify),
      m_pRSManager(pRSManager),
      m_nBroker(nBroker),
      m_worker(kWorkerType, "DownFile") {
    clibInitCriticalSection(TRUE, &m_lock);
    clibInitCriticalSection(TRUE, &m_sockLock);
}

CHttpDownFile::~CHttpDownFile() {
    {
        CAutoLock lock(&m_lock);
        m_pNotify = nullptr;  // no notification from here on
        m_bStop = true;
        m_bClosing = true;  // and no job: one would clear the stop the join waits for
        AbortSockets();
    }
    if (m_pModel != nullptr) {
        m_worker.RequestStop();
        // Joined, never abandoned: the worker uses this object to its end,
        // and its waits are bounded by the sockets' time-outs.
        m_worker.Stop(m_pRSManager, -1);
        m_pModel->StopThreads();
    }
    m_mapHosts.clear();  // the sockets go before their model
    if (m_pModel != nullptr) {
        m_pModel->Shutdown();
        m_pModel.reset();
    }
    DeleteCriticalSection(&m_sockLock);
    DeleteCriticalSection(&m_lock);
}

int CHttpDownFile::GetLastStatus() {
    return m_nLastStatus;
}

int CHttpDownFile::AddRangeJob(const char* pszHost, const char* pszPath, int nOffset, int nLength) {
    CAutoLock lock(&m_lock);
    if (m_bClosing) return -1;
    Job job;
    job.nId = m_nNextId;
    job.strHost = std::string(pszHost != nullptr ? pszHost : "").substr(0, 255);
    job.strPath = std::string(pszPath != nullptr ? pszPath : "").substr(0, 259);
    job.nOffset = nOffset;
    job.nLength = nLength;
    m_queue.push_back(job);
    EnsureWorker();
    return m_nNextId++;
}

void CHttpDownFile::EnsureWorker() {
    m_bStop = false;
    if (m_bWorkerRunning) return;  // a worker that saw no stop yet goes on
    if (m_pModel == nullptr) {
        m_pModel = std::make_unique<CPlexSockModel>(m_pRSManager, 1);
        if (!m_pModel->Startup()) {
            m_pModel.reset();
            m_nLastStatus = -1;
            XLOG(XLOG_WARN, 0, "%s", kTextStartup);
            return;
        }
    }
    m_worker.Stop(m_pRSManager, 0);  // joins a worker that has left
    m_bWorkerRunning = true;
    if (!m_worker.Start(m_pRSManager, &CHttpDownFile::WorkerProc, this)) {
        m_bWorkerRunning = false;
        m_nLastStatus = -1;
        XLOG(XLOG_WARN, 0, "%s", kTextStartup);
    }
}

void CHttpDownFile::Stop() {
    CAutoLock lock(&m_lock);
    m_bStop = true;
    m_bCloseSockets = true;
    AbortSockets();
    if (m_bWorkerRunning) m_worker.RequestStop();
}

// A socket's Connect makes its events anew and Close changes its handle,
// so neither may run while another thread aborts it: the three go under
// one lock (a Connect holds it for at most its time-out).
void CHttpDownFile::AbortSockets() {
    CAutoLock lock(&m_sockLock);
    for (auto& [strHost, pSock] : m_mapHosts)
        pSock->Abort();
}

void CHttpDownFile::CloseSock(CPlexSock* pSock) {
    CAutoLock lock(&m_sockLock);
    pSock->Close();
}

void* CHttpDownFile::WorkerProc(void* pParam) {
    static_cast<CHttpDownFile*>(pParam)->RunWorker();
    return nullptr;
}

// Leaves when a stop is seen under the lock; the sockets are closed then,
// and the next job starts a new worker.
bool CHttpDownFile::TakeJob(Job* pJob, CPlexSock** ppSock) {
    CAutoLock lock(&m_lock);
    // Sockets a stop aborted are closed here, where nothing uses them.
    if (m_bStop || m_bCloseSockets) {
        for (auto& [strHost, pSock] : m_mapHosts)
            CloseSock(pSock.get());
        m_bCloseSockets = false;
    }
    if (m_bStop) {
        m_bWorkerRunning = false;
        return false;
    }
    *ppSock = nullptr;
    if (!m_queue.empty()) {
        *pJob = m_queue.front();
        m_queue.pop_front();
        std::unique_ptr<CPlexSock>& pSlot = m_mapHosts[pJob->strHost];
        if (pSlot == nullptr) pSlot = std::make_unique<CPlexSock>(m_pModel.get(), 0, 0);
        *ppSock = pSlot.get();
    }
    return true;
}

CDownNotify* CHttpDownFile::Notifier() {
    CAutoLock lock(&m_lock);
    return m_bStop ? nullptr : m_pNotify;
}

void CHttpDownFile::RunWorker() {
    CSingleEvent* pStop = m_worker.GetStopEvent();
    pStop->WaitEvent(kJobPauseMs);
    Job job;
    CPlexSock* pSock = nullptr;
    while (TakeJob(&job, &pSock)) {
        if (pSock != nullptr) {
            m_nLastStatus = 0;
            char szRequest[1024];
            std::snprintf(szRequest, sizeof(szRequest), kRequestFormat, job.strPath.c_str(),
                          job.strHost.c_str(), job.nOffset, job.nOffset + job.nLength - 1);
            std::string buffer, strError;
            int nResult = Exchange(pSock, job, szRequest, buffer, strError);
            if (nResult != 0) {
                if (CDownNotify* pNotify = Notifier())
                    pNotify->RangeNotify(job.nId, job.strPath.c_str(), nResult, "", 0,
                                         reinterpret_cast<const BYTE*>(strError.data()),
                                         static_cast<int>(strError.size()));
            } else {
                if (m_nBroker == kBrokerWithPause) pStop->WaitEvent(kBrokerPauseMs);
                const size_t nBody = buffer.find("\r\n\r\n") + 4;
                Answer answer;
                ParseHead(buffer.substr(0, nBody), &answer);
                if (m_nLastStatus == 0) m_nLastStatus = answer.nStatus;
                if (answer.bClose) CloseSock(pSock);  // reconnects on its next use
                if (CDownNotify* pNotify = Notifier())
                    pNotify->RangeNotify(job.nId, job.strPath.c_str(), m_nLastStatus,
                                         answer.strETag.c_str(), answer.nTotal,
                                         reinterpret_cast<const BYTE*>(buffer.data()) + nBody,
                                         static_cast<int>(buffer.size() - nBody));
            }
        }
        pStop->WaitEvent(kJobPauseMs);
    }
    m_worker.GetExitEvent()->SetEvent(FALSE, 1);
}

std::string CHttpDownFile::HeaderValue(const std::string& strHead, const char* pszName) {
    size_t nPos = strHead.find(pszName);
    if (nPos == std::string::npos) return std::string();
    size_t nStart = nPos + std::strlen(pszName) + 1;  // past the colon
    size_t nEnd = strHead.find("\r\n", nPos);
    if (nEnd == std::string::npos || nStart > nEnd) return std::string();
    std::string value = strHead.substr(nStart, std::min(nEnd - nStart, kHeaderValueMax));
    return TrimBlanks(value);
}

int CHttpDownFile::ContentLength(const std::string& strHead, int nMax, std::string* pText) {
    size_t nPos = strHead.find("Content-Length");
    if (nPos == std::string::npos) {
        *pText = Format(kFailFormat2, kTextBadFormat, kTextNoLength);
        return -2;
    }
    size_t nEnd = strHead.find("\r\n", nPos);
    std::string value =
        nPos + 15 <= strHead.size()
            ? TrimBlanks(strHead.substr(
                  nPos + 15, nEnd == std::string::npos ? std::string::npos : nEnd - (nPos + 15)))
            : std::string();
    // Digits only and within what the request can bring: refused before a
    // buffer grows to what the server claims.
    bool bDigits = !value.empty() && value.size() <= 10;
    for (char ch : value)
        bDigits = bDigits && std::isdigit(static_cast<unsigned char>(ch));
    long long n = bDigits ? std::atoll(value.c_str()) : -1;
    if (n < 0 || n > nMax) {
        *pText = Format(kFailFormat2, kTextBadFormat, kTextBadLength);
        return -2;
    }
    return static_cast<int>(n);
}

void CHttpDownFile::ParseHead(const std::string& strHead, Answer* pAnswer) {
    pAnswer->strETag = HeaderValue(strHead, "ETag");
    if (pAnswer->strETag.empty()) pAnswer->strETag = HeaderValue(strHead, "Last-Modified");
    std::string range = HeaderValue(strHead, "Content-Range");
    size_t nSlash = range.find('/');
    pAnswer->nTotal =
        nSlash != std::string::npos ? std::atoi(range.substr(nSlash + 1, 31).c_str()) : 0;
    size_t nSpace = strHead.find(' ');
    pAnswer->nStatus =
        nSpace != std::string::npos ? std::atoi(strHead.substr(nSpace + 1, 7).c_str()) : 0;
    pAnswer->bClose = strcasecmp(HeaderValue(strHead, "Connection").c_str(), "close") == 0;
}

int CHttpDownFile::Exchange(CPlexSock* pSock, const Job& job, const std::string& strRequest,
                            std::string& buffer, std::string& strError) {
    auto fail = [&](int nStatus, const std::string& text) {
        m_nLastStatus = nStatus;
        strError = text;
        return nStatus;
    };
    if (!pSock->IsValid()) {
        std::string strHost = job.strHost;
        WORD nPort = 80;
        size_t nColon = strHost.find(':');
        if (nColon != std::string::npos) {
            nPort = static_cast<WORD>(std::atoi(strHost.substr(nColon + 1, 15).c_str()));
            strHost.resize(nColon);
        }
        int nConnect;
        {
            CAutoLock lock(&m_sockLock);
            nConnect = pSock->Connect(strHost.c_str(), nPort);
        }
        if (nConnect < 0) return fail(-2, kTextNoConnect);
    }
    int nSent = pSock->Send(strRequest.data(), static_cast<int>(strRequest.size()));
    if (nSent < 1) {
        CloseSock(pSock);
        return fail(nSent < 0 ? nSent : -1, Format(kFailFormat, kTextSendFailed));
    }
    const int nCapacity = std::max(job.nLength, 0) + kDownHeadRoom;
    buffer.assign(static_cast<size_t>(nCapacity), '\0');
    int nGot = 0;
    size_t nHeadEnd = std::string::npos;
    for (int i = 0; i < kHeadReads && nHeadEnd == std::string::npos; ++i) {
        if (nGot >= nCapacity) {
            CloseSock(pSock);
            return fail(-2, Format(kFailFormat, kTextOverflow));
        }
        int n = pSock->Recv(buffer.data() + nGot, 10, nCapacity - nGot);
        if (n <= 0) {
            CloseSock(pSock);
            return fail(-1, Format(kFailFormat, kTextRecvFailed));
        }
        nGot += n;
        nHeadEnd = std::string(buffer.data(), static_cast<size_t>(nGot)).find("\r\n\r\n");
    }
    if (nHeadEnd == std::string::npos) {
        CloseSock(pSock);
        return fail(-2, Format(kFailFormat, nGot >= nCapacity ? kTextOverflow : kTextTooBig));
    }
    const int nHeadSize = static_cast<int>(nHeadEnd) + 4;
    std::string strHead(buffer.data(), static_cast<size_t>(nHeadSize));
    std::string strText;
    int nValue = ContentLength(strHead, std::max(job.nLength, 0) + kDownHeadRoom, &strText);
    if (nValue < 0) {
        CloseSock(pSock);
        return fail(nValue, strText);
    }
    const int nWhole = nHeadSize + nValue;
    if (nGot < nWhole) {
        buffer.resize(static_cast<size_t>(nWhole));
        int n = pSock->Recv(buffer.data() + nGot, nWhole - nGot, nWhole - nGot);
        if (n != nWhole - nGot) {
            char sz[256];
            std::snprintf(sz, sizeof(sz), kTextShortBody, nHeadSize, nValue, nGot);
            CloseSock(pSock);
            return fail(-1, sz);
        }
        nGot = nWhole;
    }
    // Bytes beyond the declared length are not part of this answer.
    buffer.resize(static_cast<size_t>(nWhole));
    return m_nLastStatus;
}

// ---- One-shot requests --------------------------------------------------------

namespace {

int OneShot(CSysRSManager* pRSManager, const char* pszHost, const char* pszPath,
            const char* pszReferer, const char* pszBody, TClibStr& strResult) {
    CPlexSockModel model(pRSManager, 1);
    if (!model.Startup()) {
        model.StopThreads();
        model.Shutdown();
        return -1;
    }
    int nResult;
    {
        CWebSocket web(&model, 10, 10, 10);
        CWebSession session;
        nResult = pszBody == nullptr
                      ? web.HttpGet(&session, pszHost, pszPath, pszReferer, strResult)
                      : web.HttpPost(&session, pszHost, pszPath, pszReferer, pszBody, strResult);
    }
    model.StopThreads();
    model.Shutdown();
    // A failure is the client's code, never the length of its error text.
    return nResult != 0 ? nResult : strResult.GetLength();
}

}  // namespace

int HttpGetText(CSysRSManager* pRSManager, const char* pszHost, const char* pszPath,
                const char* pszReferer, TClibStr& strResult) {
    return OneShot(pRSManager, pszHost, pszPath, pszReferer, nullptr, strResult);
}

int HttpPostText(CSysRSManager* pRSManager, const char* pszHost, const char* pszPath,
                 const char* pszReferer, const char* pszBody, TClibStr& strResult) {
    return OneShot(pRSManager, pszHost, pszPath, pszReferer, pszBody != nullptr ? pszBody : "",
                   strResult);
}

}  // namespace qim::mobile
