#include "net/transport/IocpInst.h"

#include <errno.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "base/clib/ProcessFunc.h"
#include "net/transport/SockCntxs.h"
#include "platform/MonotonicClock.h"
#include "platform/NoSigPipe.h"

namespace {

constexpr int kMaxCommThreads = 3;
constexpr int kPostedBlock = 256;
constexpr int kReadyBlockKernel = 10240;
constexpr int kReadyBlockPlain = 1024;
constexpr int kMaxEvents = 4096;
constexpr int kCommWaitMs = 500;  // bounds how long a stop request waits
// A thread that keeps finding work still looks at the kernel this often, so
// that sockets it does not serve are not starved of their events.
constexpr int64_t kFairPollMs = 1;

}  // namespace

CIocpInst::CIocpInst(void* pOwner, int nThreads, BOOL bKernel, DWORD nCapacity)
    : m_pOwner(pOwner),
      m_nCapacity(nCapacity),
      m_nThreads(std::clamp(nThreads, 1, kMaxCommThreads)),
      m_bKernel(bKernel),
      m_bStop(FALSE),
      m_ahThreads{},
      m_lstPosted(kPostedBlock),
      m_lstReady(bKernel ? kReadyBlockKernel : kReadyBlockPlain),
      m_pCompletedHead(nullptr),
      m_pCompletedTail(nullptr),
      m_nWaiters(0),
      m_nSignalled(0),
      m_nPoller(POLLER_NONE),
      m_bKicked(FALSE),
      m_nLastPollMs(0) {
    // The ready queue empties and fills again all the time; its nodes stay.
    m_lstReady.m_bFreeWhenEmpty = false;
    pthread_mutex_init(&m_mutex, nullptr);
    platform::InitMonotonicCond(&m_cond);
    platform::InitMonotonicCond(&m_condComm);
    if (!m_bKernel || !m_queue.Open()) return;
    for (int i = 0; i < m_nThreads; ++i) {
        if (clibCreateThread(&CIocpInst::CommThread, this, &m_ahThreads[i]) != 0) continue;
        // Without all its threads the port has no kernel queue.
        pthread_mutex_lock(&m_mutex);
        m_bStop = TRUE;
        pthread_cond_broadcast(&m_condComm);
        pthread_mutex_unlock(&m_mutex);
        m_queue.Wake();
        for (int j = 0; j < i; ++j)
            clibJoinThread(m_ahThreads[j], nullptr);
        std::fill(std::begin(m_ahThreads), std::end(m_ahThreads), 0);
        m_queue.Close();
        return;
    }
}

CIocpInst::~CIocpInst() {
    pthread_mutex_lock(&m_mutex);
    m_bStop = TRUE;
    pthread_cond_broadcast(&m_condComm);
    pthread_cond_broadcast(&m_cond);
    pthread_mutex_unlock(&m_mutex);
    if (m_queue.IsOpen()) m_queue.Wake();
    for (DWORD_PTR hThread : m_ahThreads) {
        if (hThread != 0) clibJoinThread(hThread, nullptr);
    }
    m_queue.Close();
    // The ready queue's references are the port's own.
    while (m_lstReady.GetCount() > 0) {
        SockCntx* pCntx = m_lstReady.RemoveHead();
        pCntx->bQueued = 0;
        pCntx->pOwner->ReleaseCntx(pCntx);
    }
    m_lstPosted.RemoveAll();
    pthread_cond_destroy(&m_condComm);
    pthread_cond_destroy(&m_cond);
    pthread_mutex_destroy(&m_mutex);
}

BOOL CIocpInst::BindToKqueue(SOCKET s, uint32_t nTag) {
    return m_queue.IsOpen() && m_queue.Add(s, nTag);
}

BOOL CIocpInst::UnbindFromKqueue(SOCKET s) {
    return m_queue.IsOpen() && m_queue.Remove(s);
}

int CIocpInst::SignalWaiters(int nCount) {
    int nSignalled = 0;
    while (nSignalled < nCount && m_nWaiters > m_nSignalled) {
        ++m_nSignalled;
        ++nSignalled;
        pthread_cond_signal(&m_cond);
    }
    return nSignalled;
}

void CIocpInst::WakeOne() {
    if (SignalWaiters(1) == 0 && m_nPoller == POLLER_WAITER && !m_bKicked) {
        // The only waiting thread sits in the kernel wait.
        m_bKicked = TRUE;
        m_queue.Wake();
    }
}

bool CIocpInst::QueueCntx(SockCntx* pCntx, bool bWake) {
    if (pCntx->bQueued) return false;
    pCntx->bQueued = 1;
    pCntx->pOwner->AddRefCntx(pCntx);
    m_lstReady.AddTail(pCntx);
    if (bWake) WakeOne();
    return true;
}

void CIocpInst::AppendCompleted(SockOverlapped* pOvl) {
    pOvl->pNext = nullptr;
    if (m_pCompletedTail != nullptr) {
        m_pCompletedTail->pNext = pOvl;
    } else {
        m_pCompletedHead = pOvl;
    }
    m_pCompletedTail = pOvl;
}

void CIocpInst::Complete(SockOverlapped* pOvl, SockCntx* pCntx, BOOL bSuccess, DWORD nBytes,
                         DWORD nError) {
    pOvl->bCompleted = 1;
    pOvl->bSuccess = static_cast<BYTE>(bSuccess ? 1 : 0);
    pOvl->nBytes = nBytes;
    pOvl->nError = nError;
    pOvl->pKey = pOvl->nKind == SOCKOP_ACCEPT && pOvl->pAccepter != nullptr ? pOvl->pAccepter->pKey
                                                                            : pCntx->pKey;
}

BOOL CIocpInst::StartIo(SockCntx* pCntx, SockOverlapped* pOvl, DWORD nKind, const SockBuf* pBuf,
                        SockAccepter* pAccepter, DWORD* pError) {
    *pError = 0;
    pOvl->pCntx = pCntx;
    pOvl->pNext = nullptr;
    pOvl->nKind = nKind;
    pOvl->nBufLen = pBuf != nullptr ? pBuf->len : 0;
    pOvl->pBuf = pBuf != nullptr ? pBuf->buf : nullptr;
    pOvl->pAccepter = pAccepter;
    pOvl->bCompleted = 0;
    pOvl->pKey = pCntx->pKey;
    pOvl->bSuccess = 1;
    pOvl->nBytes = 0;
    pOvl->nError = 0;
    pthread_mutex_lock(&m_mutex);
    ++pCntx->nEventSeq;
    pCntx->pOwner->AddRefCntx(pCntx);  // held until the record is handed out
    if (pCntx->bClosed) {
        // Started while the socket was being closed: no event will come.
        Complete(pOvl, pCntx, FALSE, 0, SOCKERR_CANCELLED);
        AppendCompleted(pOvl);
        WakeOne();
    } else {
        SockOverlapped** ppTail = &pCntx->pPending;
        while (*ppTail != nullptr)
            ppTail = &(*ppTail)->pNext;
        *ppTail = pOvl;
        QueueCntx(pCntx);
    }
    pthread_mutex_unlock(&m_mutex);
    return TRUE;
}

void CIocpInst::PostCompletion(DWORD nBytes, void* pKey) {
    pthread_mutex_lock(&m_mutex);
    m_lstPosted.AddTail(PostedPair{nBytes, pKey});
    WakeOne();
    pthread_mutex_unlock(&m_mutex);
}

void CIocpInst::PostOverlapped(SockOverlapped* pOvl, BOOL bLocked) {
    if (bLocked) {
        AppendCompleted(pOvl);
        return;
    }
    pthread_mutex_lock(&m_mutex);
    AppendCompleted(pOvl);
    WakeOne();
    pthread_mutex_unlock(&m_mutex);
}

void CIocpInst::CancelPendingLocked(SockCntx* pCntx) {
    SockOverlapped* pOvl = pCntx->pPending;
    pCntx->pPending = nullptr;
    while (pOvl != nullptr) {
        SockOverlapped* pNext = pOvl->pNext;
        Complete(pOvl, pCntx, FALSE, 0, SOCKERR_CANCELLED);
        AppendCompleted(pOvl);
        pOvl = pNext;
    }
}

void CIocpInst::CancelPendingIo(SockCntx* pCntx) {
    pthread_mutex_lock(&m_mutex);
    CancelPendingLocked(pCntx);
    WakeOne();
    pthread_mutex_unlock(&m_mutex);
}

void CIocpInst::CloseAndCancel(SockCntx* pCntx) {
    pthread_mutex_lock(&m_mutex);
    pCntx->bClosed = 1;
    // A thread in the middle of a send or recv on the socket closes it when
    // it is done, so that its call cannot meet a reused descriptor.
    bool bCloseNow = !pCntx->bInPass;
    if (!bCloseNow) pCntx->bCloseDeferred = 1;
    bool bAny = pCntx->pPending != nullptr;
    CancelPendingLocked(pCntx);
    if (bAny) WakeOne();
    pthread_mutex_unlock(&m_mutex);
    if (bCloseNow) close(pCntx->m_hSocket);
}

void CIocpInst::MarkReady(SockCntx* pCntx, DWORD nBits) {
    pthread_mutex_lock(&m_mutex);
    pCntx->nReadyBits |= nBits;
    ++pCntx->nEventSeq;
    QueueCntx(pCntx);
    pthread_mutex_unlock(&m_mutex);
}

SockOverlapped* CIocpInst::TakeCompleted() {
    SockOverlapped* pOvl = m_pCompletedHead;
    if (pOvl == nullptr) return nullptr;
    m_pCompletedHead = pOvl->pNext;
    if (m_pCompletedHead == nullptr) m_pCompletedTail = nullptr;
    pOvl->pNext = nullptr;
    if (pOvl->pCntx != nullptr) pOvl->pCntx->pOwner->ReleaseCntx(pOvl->pCntx);
    return pOvl;
}

SockOverlapped* CIocpInst::PopCompleted() {
    pthread_mutex_lock(&m_mutex);
    SockOverlapped* pOvl = TakeCompleted();
    pthread_mutex_unlock(&m_mutex);
    return pOvl;
}

bool CIocpInst::Transfer(SockCntx* pCntx, SockOverlapped* pOvl, DWORD* pBits) {
    bool bSend = pOvl->nKind == SOCKOP_SEND;
    // After the end of stream a receive still reads: the data before it
    // first, then the orderly close as 0 bytes.
    DWORD nNeeded = bSend ? SOCKREADY_WRITE : SOCKREADY_READ | SOCKREADY_EOF;
    if ((*pBits & nNeeded) == 0) return false;
    ssize_t n;
    do {
        n = bSend ? send(pCntx->m_hSocket, pOvl->pBuf, pOvl->nBufLen,
                         MSG_DONTWAIT | platform::kSendNoSignal)
                  : recv(pCntx->m_hSocket, pOvl->pBuf, pOvl->nBufLen, MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // Nothing there, whatever raised the end-of-stream mark.
        *pBits &= ~nNeeded;
        return false;
    }
    if (n < 0) {
        Complete(pOvl, pCntx, FALSE, 0, static_cast<DWORD>(errno));
        return true;
    }
    // A short write filled the send buffer, a short read emptied the
    // receive buffer: the next room or data comes with an event.
    bool bShort = pCntx->bStream && static_cast<DWORD>(n) < pOvl->nBufLen &&
                  (bSend || (n > 0 && (*pBits & SOCKREADY_EOF) == 0));
    if (bShort) *pBits &= ~static_cast<DWORD>(bSend ? SOCKREADY_WRITE : SOCKREADY_READ);
    Complete(pOvl, pCntx, TRUE, static_cast<DWORD>(n), 0);
    return true;
}

int CIocpInst::PerformIo(SockCntx* pCntx, SockOverlapped* pList, DWORD* pBits) {
    int nCompleted = 0;
    SOCKET s = pCntx->m_hSocket;
    for (SockOverlapped* pOvl = pList; pOvl != nullptr; pOvl = pOvl->pNext) {
        if (pOvl->bCompleted) continue;
        switch (pOvl->nKind) {
            case SOCKOP_ACCEPT: {
                if ((*pBits & SOCKREADY_ACCEPT) == 0) break;
                SOCKET hNew = pCntx->pOwner->PopAccepted(pCntx);
                if (hNew == INVALID_SOCKET) {
                    *pBits &= ~static_cast<DWORD>(SOCKREADY_ACCEPT);
                    break;
                }
                if (pOvl->pAccepter != nullptr) {
                    pOvl->pAccepter->hAccepted = hNew;
                } else {
                    pCntx->pOwner->RemoveSocket(hNew);
                }
                Complete(pOvl, pCntx, TRUE, 0, 0);
                ++nCompleted;
                break;
            }
            case SOCKOP_CONNECT: {
                if ((*pBits & (SOCKREADY_WRITE | SOCKREADY_READ)) == 0) break;
                int nError = 0;
                socklen_t nLen = sizeof(nError);
                if (getsockopt(s, SOL_SOCKET, SO_ERROR, &nError, &nLen) != 0) nError = errno;
                if (nError == 0) {
                    // A socket registered before its connect reports readiness
                    // at once; only a connected one has a peer.
                    struct sockaddr_storage addr;
                    socklen_t nAddrLen = sizeof(addr);
                    if (getpeername(s, reinterpret_cast<struct sockaddr*>(&addr), &nAddrLen) != 0 &&
                        errno == ENOTCONN) {
                        // Unless the connection came and went already (a
                        // shutdown during the connect, then the peer's close):
                        // that connect is over, and nothing else would end it.
                        struct tcp_info info = {};
                        socklen_t nInfoLen = sizeof(info);
                        if (getsockopt(s, IPPROTO_TCP, TCP_INFO, &info, &nInfoLen) != 0 ||
                            info.tcpi_state == TCP_SYN_SENT) {
                            *pBits &= ~static_cast<DWORD>(SOCKREADY_WRITE | SOCKREADY_READ |
                                                          SOCKREADY_EOF);
                            break;
                        }
                        nError = ENOTCONN;
                    }
                }
                Complete(pOvl, pCntx, nError == 0, 0, static_cast<DWORD>(nError));
                ++nCompleted;
                break;
            }
            case SOCKOP_SEND:
            case SOCKOP_RECV:
                if (Transfer(pCntx, pOvl, pBits)) ++nCompleted;
                break;
            default:
                break;
        }
    }
    return nCompleted;
}

int CIocpInst::ProcessCntx(SockCntx* pCntx) {
    int nCompleted = 0;
    for (;;) {
        pCntx->nHandledSeq = pCntx->nEventSeq;
        if (pCntx->pPending == nullptr || pCntx->nReadyBits == 0 || pCntx->bClosed) break;
        SockOverlapped* pList = pCntx->pPending;
        pCntx->pPending = nullptr;
        DWORD nBits = pCntx->nReadyBits;
        pCntx->bInPass = 1;
        pthread_mutex_unlock(&m_mutex);
        int nDone = PerformIo(pCntx, pList, &nBits);
        pthread_mutex_lock(&m_mutex);
        pCntx->bInPass = 0;
        // Finished records join the completed list in list order; the rest go
        // back in front of the operations started meanwhile.
        SockOverlapped* pKeep = nullptr;
        SockOverlapped** ppKeepTail = &pKeep;
        for (SockOverlapped* pOvl = pList; pOvl != nullptr;) {
            SockOverlapped* pNext = pOvl->pNext;
            if (nDone > 0 && pOvl->bCompleted) {
                AppendCompleted(pOvl);
                ++nCompleted;
            } else {
                pOvl->pNext = nullptr;
                *ppKeepTail = pOvl;
                ppKeepTail = &pOvl->pNext;
            }
            pOvl = pNext;
        }
        *ppKeepTail = pCntx->pPending;
        pCntx->pPending = pKeep;
        bool bQuiet = pCntx->nEventSeq == pCntx->nHandledSeq;
        if (bQuiet) pCntx->nReadyBits &= nBits;
        if (pCntx->bCloseDeferred) {
            pCntx->bCloseDeferred = 0;
            close(pCntx->m_hSocket);
        }
        if (pCntx->bClosed) {
            for (SockOverlapped* pOvl = pCntx->pPending; pOvl != nullptr; pOvl = pOvl->pNext)
                ++nCompleted;
            CancelPendingLocked(pCntx);
            break;
        }
        if (bQuiet) break;
    }
    return nCompleted;
}

BOOL CIocpInst::ServeReadyQueue(SockOverlapped** ppOvl) {
    while (m_lstReady.GetCount() > 0) {
        SockCntx* pCntx = m_lstReady.RemoveHead();  // with the queue's reference
        int nDone = pCntx->nEventSeq == pCntx->nHandledSeq ? 0 : ProcessCntx(pCntx);
        pCntx->bQueued = 0;
        pCntx->pOwner->ReleaseCntx(pCntx);
        // What an earlier pass finished may already be gone: other threads
        // take from the completed list while a later pass runs unlocked.
        SockOverlapped* pOvl = nDone > 0 ? TakeCompleted() : nullptr;
        if (pOvl == nullptr) continue;
        for (int i = 1; i < nDone && m_pCompletedHead != nullptr; ++i)
            WakeOne();
        *ppOvl = pOvl;
        return TRUE;
    }
    return FALSE;
}

void CIocpInst::PollKernel(int nPoller, int nTimeoutMs) {
    m_nPoller = nPoller;
    pthread_mutex_unlock(&m_mutex);

    platform::QueueEvent aEvents[kMaxEvents];
    SockCntx* apCntx[kMaxEvents];
    DWORD anBits[kMaxEvents];
    bool bWoken = false;
    int nEvents = m_queue.Wait(aEvents, kMaxEvents, nTimeoutMs, &bWoken);
    int nFound = 0;
    CSockCntxsMapper* pMapper = CSockCntxsMapper::Instance();
    for (int i = 0; i < nEvents; ++i) {
        // A socket closed meanwhile was unregistered before its close; its
        // events, and those of an earlier socket of the same number, are
        // dropped here.
        SockCntx* pCntx = pMapper->FindCntxForEvent(aEvents[i].nFd, this, aEvents[i].nTag);
        if (pCntx == nullptr) continue;
        DWORD nBits = 0;
        if (aEvents[i].nFilters & platform::kFilterRead) nBits |= SOCKREADY_READ;
        if (aEvents[i].nFilters & platform::kFilterWrite) nBits |= SOCKREADY_WRITE;
        if (aEvents[i].bEof) nBits |= SOCKREADY_EOF;
        apCntx[nFound] = pCntx;
        anBits[nFound] = nBits;
        ++nFound;
    }

    pthread_mutex_lock(&m_mutex);
    m_nPoller = POLLER_NONE;
    m_bKicked = FALSE;
    m_nLastPollMs = platform::MonotonicMs();
    // The ready contexts wake the sleeping threads; a waiting poller serves
    // one of them itself.
    int nNewlyQueued = 0;
    for (int i = 0; i < nFound; ++i) {
        SockCntx* pCntx = apCntx[i];
        pCntx->nReadyBits |= anBits[i];
        ++pCntx->nEventSeq;
        if (QueueCntx(pCntx, false)) ++nNewlyQueued;
        pCntx->pOwner->ReleaseCntx(pCntx);
    }
    int nWake = nNewlyQueued - (nPoller == POLLER_WAITER ? 1 : 0);
    if (m_nWaiters > m_nSignalled) ++nWake;  // one of them takes over the kernel wait
    SignalWaiters(nWake);
}

BOOL CIocpInst::GetQueuedCompletion(DWORD* pBytes, void** ppKey, SockOverlapped** ppOvl,
                                    DWORD nTimeoutMs, DWORD* pError) {
    *pBytes = 0;
    *ppKey = nullptr;
    *ppOvl = nullptr;
    *pError = 0;
    int64_t nDeadline = nTimeoutMs == kWaitForever
                            ? platform::kNoDeadline
                            : platform::MonotonicMs() + static_cast<int64_t>(nTimeoutMs);
    bool bPolledAtDeadline = false;
    pthread_mutex_lock(&m_mutex);
    for (;;) {
        if (m_lstPosted.GetCount() > 0) {
            PostedPair pair = m_lstPosted.RemoveHead();
            pthread_mutex_unlock(&m_mutex);
            *pBytes = pair.nBytes;
            *ppKey = pair.pKey;
            return TRUE;
        }
        SockOverlapped* pOvl = TakeCompleted();
        if (pOvl == nullptr && m_lstReady.GetCount() > 0) {
            if (HasKernelQueue() && m_nPoller == POLLER_NONE &&
                platform::MonotonicMs() - m_nLastPollMs >= kFairPollMs) {
                PollKernel(POLLER_WAITER, 0);
            }
            if (!ServeReadyQueue(&pOvl)) continue;
        }
        if (pOvl != nullptr) {
            pthread_mutex_unlock(&m_mutex);
            *pBytes = pOvl->nBytes;
            *ppKey = pOvl->pKey;
            *ppOvl = pOvl;
            *pError = pOvl->nError;
            return pOvl->bSuccess ? TRUE : FALSE;
        }

        // Nothing to serve.
        int64_t nNow = platform::MonotonicMs();
        int nRemaining = -1;
        if (nDeadline != platform::kNoDeadline)
            nRemaining = nNow >= nDeadline
                             ? 0
                             : static_cast<int>(std::min<int64_t>(nDeadline - nNow, INT32_MAX));
        bool bKernel = HasKernelQueue() && !m_bStop;
        if (bKernel && m_nPoller == POLLER_NONE && !bPolledAtDeadline) {
            if (nRemaining == 0) bPolledAtDeadline = true;
            PollKernel(POLLER_WAITER, nRemaining);
            continue;
        }
        if (nRemaining == 0) break;
        if (bKernel && m_nPoller == POLLER_COMM && !m_bKicked) {
            m_bKicked = TRUE;
            m_queue.Wake();
        }
        ++m_nWaiters;
        int nRc = platform::WaitCondUntil(&m_cond, &m_mutex, nDeadline);
        --m_nWaiters;
        // Count a signal as taken whatever woke this thread: owing too few
        // costs a spare wake-up, owing too many would lose one.
        if (m_nSignalled > 0) --m_nSignalled;
        m_nSignalled = std::min(m_nSignalled, m_nWaiters);
        if (nRc != 0 && nRc != ETIMEDOUT) break;
        // After a time-out the queues are looked at once more, so that a
        // signal that came with it is not lost.
    }
    pthread_mutex_unlock(&m_mutex);
    *pError = SOCKERR_TIMEOUT;
    return FALSE;
}

void* CIocpInst::CommThread(void* pParam) {
    CIocpInst* pThis = static_cast<CIocpInst*>(pParam);
    pthread_mutex_lock(&pThis->m_mutex);
    while (!pThis->m_bStop) {
        // The kernel wait is the waiting threads' while any waits; the
        // completion thread keeps it only while none does.
        if (pThis->m_nPoller == POLLER_NONE && pThis->m_nWaiters == 0) {
            pThis->PollKernel(POLLER_COMM, kCommWaitMs);
            if (pThis->m_nWaiters == 0) continue;
        }
        if (pThis->m_bStop) break;
        platform::WaitCondUntil(&pThis->m_condComm, &pThis->m_mutex,
                                platform::MonotonicMs() + kCommWaitMs);
    }
    pthread_mutex_unlock(&pThis->m_mutex);
    return nullptr;
}
