#include "net/transport/PlexSock.h"

#include <errno.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "base/clib/SafeFormat.h"
#include "base/clib/Verify.h"
#include "base/sys/Lock.h"
#include "net/transport/HostAddress.h"
#include "net/transport/SockApi.h"
#include "platform/MonotonicClock.h"
#include "platform/NoSigPipe.h"

namespace {

constexpr DWORD kPortCapacity = 2048;
constexpr DWORD kThreadWaitMs = 10000;
constexpr int kStopPollMs = 10;  // threads leave within a moment of the stop post
constexpr int kClosePollMs = 10;
constexpr int kSetBlock = 10;
constexpr int kNoLimit = -1;  // waits of the events

// "通讯线程(PLEX)" in GBK.
const char kIoThreadName[] =
    "\xcd\xa8\xd1\xb6\xcf\xdf\xb3\xcc"
    "(PLEX)";
const char kIoWorkName[] = "<ZodeRev.IO>";

int Negative(DWORD nError) {
    return -static_cast<int>(nError);
}

}  // namespace

// The model.

CPlexSockModel::CPlexSockModel(CSysRSManager* pRSManager, int nThreads)
    : m_pRSManager(pRSManager),
      m_nThreads(nThreads < 0                 ? 0
                 : nThreads > kPlexMaxThreads ? kPlexMaxThreads
                                              : nThreads),
      m_hSockIOCP(nullptr),
      m_nStarted(0),
      m_nRunning(0),
      m_setSockets(kSetBlock, 0),
      m_nPending(0) {
    clibInitCriticalSection(TRUE, &m_csSockets);
    for (IO_THREAD& thread : m_aThreads) {
        thread.record.nThreadType = THREAD_TYPE_R;
        clibSafeSprintf(thread.record.szThreadName, kThreadNameSize, "%s", kIoThreadName);
        thread.pModel = this;
    }
}

CPlexSockModel::~CPlexSockModel() {
    StopThreads();
    if (m_hSockIOCP != nullptr) IocpClose(m_hSockIOCP);
    m_hSockIOCP = nullptr;
    DeleteCriticalSection(&m_csSockets);
}

BOOL CPlexSockModel::Startup() {
    CLIB_VERIFY_TEXT(m_hSockIOCP == nullptr, "m_hSockIOCP == NULL");
    if (m_hSockIOCP != nullptr) return FALSE;
    DWORD nError = 0;
    m_hSockIOCP = IocpCreate(this, 0, kPortCapacity, TRUE, &nError);
    if (m_hSockIOCP == nullptr) return FALSE;
    m_nStarted = 0;
    for (int i = 0; i < m_nThreads; ++i) {
        m_aThreads[i].bStop = 0;
        ++m_nRunning;  // counted first: a thread may end before the loop goes on
        if (m_pRSManager == nullptr ||
            !m_pRSManager->CreateThread(&m_aThreads[i].record, &IoThreadProc, &m_aThreads[i])) {
            --m_nRunning;
            CLIB_VERIFY_TEXT(FALSE, "bThreadCreateOK");
            continue;
        }
        m_nStarted = i + 1;
    }
    return TRUE;
}

void* CPlexSockModel::IoThreadProc(void* pParam) {
    IO_THREAD* pThread = static_cast<IO_THREAD*>(pParam);
    pThread->pModel->RunIoThread(pThread);
    return nullptr;
}

void CPlexSockModel::RunIoThread(IO_THREAD* pThread) {
    clibCoInitializeEx(nullptr, 0);
    CThdCtx ctx(m_pRSManager, &pThread->record, pThread);
    m_pRSManager->OnThreadStart(&ctx, pThread);
    for (;;) {
        m_pRSManager->SetThreadIdle(&ctx);
        DWORD nBytes = 0, nError = 0;
        void* pKey = nullptr;
        SockOverlapped* pOvl = nullptr;
        BOOL bOk =
            IocpGetQueuedCompletion(m_hSockIOCP, &nBytes, &pKey, &pOvl, kThreadWaitMs, &nError);
        if (bOk && pOvl == nullptr) break;  // the stop post
        if (pOvl == nullptr) {
            if (nError == SOCKERR_TIMEOUT) {
                m_pRSManager->ThreadHeartbeat(&ctx);
            } else {
                m_pRSManager->OnThreadWaitError(static_cast<int>(nError));
            }
            continue;
        }
        m_pRSManager->BeginThreadWork(&ctx, 0, kIoWorkName);
        Dispatch(pKey, bOk, nBytes, nError, pOvl);
        m_pRSManager->EndThreadWork(&ctx);
        if (pThread->bStop.load()) break;
    }
    --m_nRunning;
    m_pRSManager->OnThreadEnd(&ctx);
    clibCoUninitialize();
}

void CPlexSockModel::Dispatch(void* pKey, BOOL bOk, DWORD nBytes, DWORD nError,
                              SockOverlapped* pOvl) {
    if (pKey != nullptr) static_cast<CPlexSock*>(pKey)->OnIoCompleted(bOk, nBytes, nError, pOvl);
}

void CPlexSockModel::StopThreads() {
    if (m_nStarted > 0 && m_hSockIOCP != nullptr) {
        for (int i = 0; i < m_nStarted; ++i)
            m_aThreads[i].bStop = 1;
        DWORD nError;
        for (int i = 0; i < m_nStarted; ++i)
            IocpPostQueuedCompletion(m_hSockIOCP, 0, nullptr, nullptr, &nError);
        while (m_nRunning.load() > 0)
            platform::SleepMs(kStopPollMs);
        for (int i = 0; i < m_nStarted; ++i) {
            if (m_aThreads[i].record.hThread != 0) m_pRSManager->JoinThread(&m_aThreads[i].record);
        }
    }
    m_nStarted = 0;
    m_nRunning = 0;
    CAutoLock lock(&m_csSockets);
    TClibPosition pos = m_setSockets.GetStartPosition();
    while (pos != nullptr) {
        void* pSock = nullptr;
        m_setSockets.GetNext(pos, pSock);
        static_cast<CPlexSock*>(pSock)->Abort();
    }
    // The stopped threads' work, the aborted sockets' I/O among it, is done
    // here.
    while (m_hSockIOCP != nullptr && m_nPending.load() > 0) {
        DWORD nBytes = 0, nError = 0;
        void* pKey = nullptr;
        SockOverlapped* pOvl = nullptr;
        BOOL bOk =
            IocpGetQueuedCompletion(m_hSockIOCP, &nBytes, &pKey, &pOvl, ::kWaitForever, &nError);
        if (pOvl != nullptr) Dispatch(pKey, bOk, nBytes, nError, pOvl);
    }
}

void CPlexSockModel::Shutdown() {
    StopThreads();
    if (m_hSockIOCP != nullptr) IocpClose(m_hSockIOCP);
    m_hSockIOCP = nullptr;
}

void CPlexSockModel::AttachSocket(CPlexSock* pSock) {
    CAutoLock lock(&m_csSockets);
    m_setSockets.Add(pSock);
}

void CPlexSockModel::DetachSocket(CPlexSock* pSock) {
    CAutoLock lock(&m_csSockets);
    m_setSockets.RemoveKey(pSock);
}

// The socket.

CPlexSock::CPlexSock(IPlexSockModel* pModel, DWORD nId, BOOL bFlag)
    : m_pModel(pModel),
      m_nId(nId),
      m_bFlag(bFlag),
      m_hSocket(INVALID_SOCKET),
      m_bClosing(false),
      m_bAborted(0),
      m_pEvents(nullptr),
      m_nConnectTimeout(kPlexDefaultTimeoutSec),
      m_nSendTimeout(kPlexDefaultTimeoutSec),
      m_nRecvTimeout(kPlexDefaultTimeoutSec),
      m_nPending(0),
      m_sendBuf{},
      m_sendOp{},
      m_nSendResult(0),
      m_nSendTotal(0),
      m_recvBuf{},
      m_recvOp{},
      m_nRecvResult(0),
      m_nRecvWanted(0),
      m_nRecvHeld(0) {
    clibInitCriticalSection(FALSE, &m_csHandle);
    m_pModel->AttachSocket(this);
}

CPlexSock::~CPlexSock() {
    m_pModel->DetachSocket(this);
    Close();
    delete m_pEvents;
    DeleteCriticalSection(&m_csHandle);
}

void CPlexSock::BeginOp() {
    m_pModel->BeginIo();
    ++m_nPending;
}

void CPlexSock::UndoOp() {
    m_pModel->EndIo();
    --m_nPending;
}

void CPlexSock::CloseSocket() {
    {
        CAutoLock lock(&m_csHandle);
        if (m_hSocket == INVALID_SOCKET) return;
        // Its number may be reused at once: an Abort must no longer shut it down.
        m_bClosing = true;
        SockClose(m_hSocket);  // pending operations complete with 17008
    }
    while (m_nPending.load() > 0)
        platform::SleepMs(kClosePollMs);
    CAutoLock lock(&m_csHandle);
    m_hSocket = INVALID_SOCKET;
    m_bClosing = false;
}

void CPlexSock::Close() {
    CloseSocket();
}

void CPlexSock::Abort() {
    CAutoLock lock(&m_csHandle);
    if (m_pEvents != nullptr) m_pEvents->SetEvent(EVT_ABORT, TRUE, EVT_COUNT);
    BYTE bExpected = 0;
    if (m_hSocket != INVALID_SOCKET && !m_bClosing &&
        m_bAborted.compare_exchange_strong(bExpected, 1))
        SockShutdown(m_hSocket, SHUT_RDWR);
}

int CPlexSock::WaitOp(int nEvent, int nTimeoutSec, const std::atomic<int>* pResult) {
    int nTimeoutMs = nTimeoutSec < 0 ? kNoLimit : nTimeoutSec * 1000;
    const int aEvents[] = {EVT_ABORT, nEvent};
    int nSignalled = m_pEvents->WaitForAnyOf(aEvents, 2, nTimeoutMs);
    if (nSignalled == nEvent) return pResult->load();
    // The operation still owns the caller's buffer: it must end before the
    // caller gets it back. A shut-down socket ends it at once.
    if (m_hSocket != INVALID_SOCKET) SockShutdown(m_hSocket, SHUT_RDWR);
    m_pEvents->WaitEvent(nEvent, kNoLimit);
    if (nSignalled == EVT_ABORT) return -SOCKERR_ABORTED;
    return nSignalled < 0 ? -SOCKERR_DEADLINE : -SOCKERR_WAIT_ENDED;
}

int CPlexSock::Connect(const char* pszHost, WORD nPort) {
    if (!m_pModel->IsRunning()) return -SOCKERR_NOT_RUNNING;
    CloseSocket();
    {
        CAutoLock lock(&m_csHandle);
        delete m_pEvents;
        m_pEvents = nullptr;
    }
    BOOL bIPv6 = FALSE;
    clibIPAddr addr = ResolveHostAddress(pszHost != nullptr ? pszHost : "", TRUE, &bIPv6);
    if (IsUnresolvedAddress(addr)) return -SOCKERR_UNRESOLVED;
    int nFamily = bIPv6 ? AF_INET6 : AF_INET;
    DWORD nError = 0;
    SOCKET hSocket = SockCreate(nFamily, TRUE, 0, &nError);
    if (hSocket == INVALID_SOCKET) return Negative(nError);
    {
        CAutoLock lock(&m_csHandle);
        m_hSocket = hSocket;
        m_bAborted = 0;
        m_pEvents = new CMultiEvent(EVT_COUNT, 0);
    }

    struct linger lg = {1, 0};
    int nOne = 1;
    BYTE bOne = 1;
    if (!SockSetOpt(m_hSocket, SOL_SOCKET, SO_LINGER, &lg, sizeof(lg), &nError) ||
        !SockSetOpt(m_hSocket, SOL_SOCKET, SO_REUSEADDR, &nOne, sizeof(nOne), &nError) ||
        !SockSetOpt(m_hSocket, IPPROTO_TCP, 1, &bOne, sizeof(bOne), &nError)) {
        return Negative(nError);
    }
    DWORD nIgnored;
    SockSetOpt(m_hSocket, SOL_SOCKET, SO_NOSIGPIPE, &nOne, sizeof(nOne), &nIgnored);

    BYTE abPeer[kSockAddrSize] = {}, abLocal[kSockAddrSize] = {};
    int nPeerLen = 0, nLocalLen = 0;
    clibIPAddr any = {};
    clibIPAddrToSockAddr(addr, nPort, nFamily, reinterpret_cast<struct sockaddr*>(abPeer),
                         &nPeerLen);
    clibIPAddrToSockAddr(any, 0, nFamily, reinterpret_cast<struct sockaddr*>(abLocal), &nLocalLen);
    if (!SockBind(m_hSocket, reinterpret_cast<struct sockaddr*>(abLocal), nLocalLen, &nError) ||
        !IocpBindSocket(m_hSocket, m_pModel->GetCompletionPort(), this, &nError)) {
        return Negative(nError);
    }
    m_sendOp = Op{};
    m_sendOp.nTag = TAG_CONNECT;
    m_nSendResult = 0;
    {
        // A shut-down socket that has not connected yet would still start
        // connecting, with nothing left to end the wait: an abort before
        // this point ends the connect here, one after it the connect itself.
        CAutoLock lock(&m_csHandle);
        if (m_bAborted.load()) return -SOCKERR_ABORTED;
        BeginOp();
        if (!SockConnectAsync(m_hSocket, reinterpret_cast<struct sockaddr*>(abPeer), nPeerLen,
                              &m_sendOp.ovl, &nError) &&
            nError != SOCKERR_PENDING) {
            UndoOp();
            return Negative(nError);
        }
    }
    return WaitOp(EVT_CONNECT, m_nConnectTimeout, &m_nSendResult);
}

int CPlexSock::Send(const void* pData, int nLength) {
    if (!m_pModel->IsRunning()) return -SOCKERR_NOT_RUNNING;
    if (m_pEvents == nullptr || m_hSocket == INVALID_SOCKET) return -SOCKERR_NOT_BOUND;
    if (m_bAborted.load()) return -SOCKERR_ABORTED;
    if (nLength <= 0) return 0;
    // What the socket takes at once goes without a trip through the port;
    // the rest is sent asynchronously.
    int nDone = 0;
    DWORD nError = 0;
    while (nDone < nLength) {
        int n =
            SockSend(m_hSocket, static_cast<const char*>(pData) + nDone, nLength - nDone, &nError);
        if (n <= 0) break;
        nDone += n;
    }
    if (nDone == nLength) return nLength;
    if (nDone == 0 && nError != 0 && nError != SOCKERR_WOULDBLOCK) return Negative(nError);
    m_sendOp = Op{};
    m_sendOp.nTag = TAG_SEND;
    m_sendBuf.len = static_cast<DWORD>(nLength - nDone);
    m_sendBuf.buf = static_cast<char*>(const_cast<void*>(pData)) + nDone;
    m_nSendTotal = nLength;
    m_nSendResult = 0;
    BeginOp();
    if (!SockSendAsync(m_hSocket, &m_sendBuf, &m_sendOp.ovl, &nError)) {
        UndoOp();
        return Negative(nError);
    }
    return WaitOp(EVT_SEND, m_nSendTimeout, &m_nSendResult);
}

int CPlexSock::Recv(void* pBuffer, int nWanted, int nSize) {
    if (!m_pModel->IsRunning()) return -SOCKERR_NOT_RUNNING;
    if (m_pEvents == nullptr || m_hSocket == INVALID_SOCKET) return -SOCKERR_NOT_BOUND;
    if (m_bAborted.load()) return -SOCKERR_ABORTED;
    if (nSize <= 0) return 0;
    int nWant = nWanted < nSize ? nWanted : nSize;
    // Bytes already waiting are taken at once; only the rest waits for the
    // port.
    int nHeld = 0;
    DWORD nError = 0;
    for (;;) {
        int n = SockRecv(m_hSocket, static_cast<char*>(pBuffer) + nHeld, nSize - nHeld, &nError);
        if (n == 0) return nHeld;  // the peer closed
        if (n < 0) {
            if (nError != SOCKERR_WOULDBLOCK) return nHeld > 0 ? nHeld : Negative(nError);
            break;
        }
        nHeld += n;
        if (nHeld >= nWant || nHeld >= nSize) return nHeld;
    }
    m_recvOp = Op{};
    m_recvOp.nTag = TAG_RECV;
    m_recvBuf.len = static_cast<DWORD>(nSize - nHeld);
    m_recvBuf.buf = static_cast<char*>(pBuffer) + nHeld;
    m_nRecvWanted = nWant;
    m_nRecvHeld = nHeld;
    m_nRecvResult = 0;
    BeginOp();
    if (!SockRecvAsync(m_hSocket, &m_recvBuf, &m_recvOp.ovl, &nError)) {
        UndoOp();
        return Negative(nError);
    }
    return WaitOp(EVT_RECV, m_nRecvTimeout, &m_nRecvResult);
}

void CPlexSock::OnIoCompleted(BOOL bOk, DWORD nBytes, DWORD nError, SockOverlapped* pOvl) {
    Op* pOp = reinterpret_cast<Op*>(pOvl);
    DWORD nTag = pOp == &m_sendOp ? m_sendOp.nTag : pOp == &m_recvOp ? m_recvOp.nTag : 0;
    int nSignal = -1;
    switch (nTag) {
        case TAG_CONNECT:
            m_nSendResult = bOk ? 0 : Negative(nError);
            if (bOk && m_hSocket != INVALID_SOCKET) SockUpdateConnectContext(m_hSocket);
            nSignal = EVT_CONNECT;
            break;
        case TAG_SEND:
            if (!bOk || nBytes == 0) {
                m_nSendResult = nError != 0 ? Negative(nError) : 0;
                nSignal = EVT_SEND;
            } else if (nBytes >= m_sendBuf.len) {
                m_nSendResult = m_nSendTotal;
                nSignal = EVT_SEND;
            } else {
                m_sendBuf.buf += nBytes;
                m_sendBuf.len -= nBytes;
                m_sendOp.ovl = SockOverlapped{};
                BeginOp();
                if (!SockSendAsync(m_hSocket, &m_sendBuf, &m_sendOp.ovl, &nError) &&
                    nError != SOCKERR_PENDING) {
                    UndoOp();
                    m_nSendResult = Negative(nError);
                    nSignal = EVT_SEND;
                }
            }
            break;
        case TAG_RECV:
            if (!bOk) {
                m_nRecvResult = Negative(nError);
                nSignal = EVT_RECV;
            } else if (nBytes == 0) {
                m_nRecvResult = m_nRecvHeld;  // the peer closed
                nSignal = EVT_RECV;
            } else {
                m_nRecvHeld += static_cast<int>(nBytes);
                m_recvBuf.buf += nBytes;
                m_recvBuf.len -= nBytes;
                // Drain what is waiting before going back to the port.
                bool bClosed = false;
                while (m_nRecvHeld < m_nRecvWanted && m_recvBuf.len > 0) {
                    DWORD nDirectError = 0;
                    int n = SockRecv(m_hSocket, m_recvBuf.buf, static_cast<int>(m_recvBuf.len),
                                     &nDirectError);
                    if (n <= 0) {
                        bClosed = n == 0;
                        break;
                    }
                    m_nRecvHeld += n;
                    m_recvBuf.buf += n;
                    m_recvBuf.len -= static_cast<DWORD>(n);
                }
                if (m_nRecvHeld >= m_nRecvWanted || bClosed) {
                    m_nRecvResult = m_nRecvHeld;
                    nSignal = EVT_RECV;
                } else {
                    m_recvOp.ovl = SockOverlapped{};
                    BeginOp();
                    if (!SockRecvAsync(m_hSocket, &m_recvBuf, &m_recvOp.ovl, &nError) &&
                        nError != SOCKERR_PENDING) {
                        UndoOp();
                        m_nRecvResult = Negative(nError);
                        nSignal = EVT_RECV;
                    }
                }
            }
            break;
        default:
            break;
    }
    // The event is set before the count drops: Close and Connect wait for the
    // count before they delete the events.
    if (nSignal >= 0 && m_pEvents != nullptr) m_pEvents->SetEvent(nSignal, TRUE, 1);
    UndoOp();
}
