#include "net/transport/SockCntxs.h"

#include <errno.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "base/clib/ProcessFunc.h"
#include "base/clib/Verify.h"
#include "base/sys/Lock.h"
#include "net/transport/IocpInst.h"
#include "platform/MonotonicClock.h"

namespace {

constexpr int kCntxBlock = 65535;  // context nodes per allocation
constexpr UINT kSocketBuckets = 65535;
constexpr int kAcceptedBlock = 1024;  // accepted-queue nodes per allocation
// A failed accept other than an interruption or an aborted connection is
// tried again only after this pause, so that a process out of descriptors
// does not spin.
constexpr int kAcceptRetryMs = 50;

uint32_t NextQueueTag() {
    static uint32_t s_nTag = 0;
    uint32_t nTag;
    do {
        nTag = __atomic_add_fetch(&s_nTag, 1, __ATOMIC_RELAXED);
    } while (nTag == 0);
    return nTag;
}

}  // namespace

CSockCntxsMapper::CSockCntxsMapper() : m_lstCntxs(kCntxBlock), m_mapSockets(1, 0) {
    clibInitCriticalSection(FALSE, &m_csTable);
    m_mapSockets.InitHashTable(kSocketBuckets, false);
    // The table lives for the process: its node chunk stays when the last
    // socket closes, instead of being rebuilt for the next one.
    m_lstCntxs.m_bFreeWhenEmpty = false;
}

CSockCntxsMapper::~CSockCntxsMapper() {
    DeleteCriticalSection(&m_csTable);
}

CSockCntxsMapper* CSockCntxsMapper::Instance() {
    // Built on first use and never destroyed: accept and completion threads
    // may still look sockets up while the process exits.
    static CSockCntxsMapper* s_pInstance = new CSockCntxsMapper();
    return s_pInstance;
}

SockCntx* CSockCntxsMapper::Lookup(SOCKET s) {
    void* p = nullptr;
    if (s < 0 || !m_mapSockets.Lookup(static_cast<DWORD>(s), p)) return nullptr;
    return static_cast<SockCntx*>(p);
}

BOOL CSockCntxsMapper::AddSocket(SOCKET s, DWORD* pError) {
    *pError = 0;
    int nType = 0;
    socklen_t nLen = sizeof(nType);
    if (getsockopt(s, SOL_SOCKET, SO_TYPE, &nType, &nLen) != 0) nType = 0;
    CAutoLock lock(&m_csTable);
    if (s < 0 || Lookup(s) != nullptr) {
        *pError = SOCKERR_NOT_BOUND;
        return FALSE;
    }
    SockCntx fresh;
    std::memset(&fresh, 0, sizeof(fresh));
    TClibPosition pos = m_lstCntxs.AddTail(fresh);
    if (pos == nullptr) {
        *pError = ENOMEM;
        return FALSE;
    }
    SockCntx& cntx = m_lstCntxs.GetAt(pos);
    cntx.pOwner = this;
    cntx.posNode = pos;
    cntx.m_hSocket = s;
    cntx.nRef = 1;
    cntx.bStream = nType == SOCK_STREAM;
    m_mapSockets.SetAt(static_cast<DWORD>(s), &cntx);
    if (Lookup(s) != &cntx) {  // no node could be had
        m_lstCntxs.RemoveAt(pos);
        *pError = ENOMEM;
        return FALSE;
    }
    return TRUE;
}

BOOL CSockCntxsMapper::BindSocket(SOCKET s, CIocpInst* pPort, void* pKey, DWORD* pError) {
    *pError = 0;
    SockCntx* pAcceptReady = nullptr;
    {
        CAutoLock lock(&m_csTable);
        SockCntx* pCntx = Lookup(s);
        if (pPort == nullptr || !pPort->HasKernelQueue() || pCntx == nullptr) {
            *pError = SOCKERR_NOT_BOUND;
            return FALSE;
        }
        bool bListening = pCntx->m_pSockets != nullptr;
        bool bSamePort = pCntx->bBound && pCntx->pPort == pPort;
        if (!bListening && pCntx->bBound && !bSamePort) {
            // Events must come from one port only.
            CLIB_VERIFY_TEXT(pCntx->pPort->UnbindFromKqueue(s),
                             "pIocpInst->UnbindFromKqueue(pCntx->m_hSocket,EVFILT_READ)");
        }
        pCntx->bBound = 1;
        pCntx->pPort = pPort;
        pCntx->pKey = pKey;
        if (!bListening && !bSamePort) {
            pCntx->nQueueTag = NextQueueTag();
            CLIB_VERIFY_TEXT(pPort->BindToKqueue(s, pCntx->nQueueTag),
                             "pIocpInst->BindToKqueue(pCntx->m_hSocket,EVFILT_READ)");
        }
        // Connections accepted before the bind have set no ready bit yet.
        if (bListening && pCntx->m_pSockets->GetCount() > 0) {
            AddRefCntx(pCntx);
            pAcceptReady = pCntx;
        }
    }
    if (pAcceptReady != nullptr) {
        pPort->MarkReady(pAcceptReady, SOCKREADY_ACCEPT);
        ReleaseCntx(pAcceptReady);
    }
    return TRUE;
}

SockCntx* CSockCntxsMapper::FindCntx(SOCKET s) {
    CAutoLock lock(&m_csTable);
    SockCntx* pCntx = Lookup(s);
    if (pCntx != nullptr) AddRefCntx(pCntx);
    return pCntx;
}

SockCntx* CSockCntxsMapper::FindCntxForEvent(SOCKET s, CIocpInst* pPort, uint32_t nTag) {
    CAutoLock lock(&m_csTable);
    SockCntx* pCntx = Lookup(s);
    if (pCntx == nullptr || !pCntx->bBound || pCntx->pPort != pPort || pCntx->nQueueTag != nTag)
        return nullptr;
    AddRefCntx(pCntx);
    return pCntx;
}

SockCntx* CSockCntxsMapper::FindBoundCntx(SOCKET s, CIocpInst** ppPort) {
    CAutoLock lock(&m_csTable);
    *ppPort = nullptr;
    SockCntx* pCntx = Lookup(s);
    if (pCntx == nullptr) return nullptr;
    AddRefCntx(pCntx);
    if (pCntx->bBound) *ppPort = pCntx->pPort;
    return pCntx;
}

void CSockCntxsMapper::AddRefCntx(SockCntx* pCntx) {
    __atomic_add_fetch(&pCntx->nRef, 1, __ATOMIC_RELAXED);
}

void CSockCntxsMapper::ReleaseCntx(SockCntx* pCntx) {
    if (__atomic_sub_fetch(&pCntx->nRef, 1, __ATOMIC_ACQ_REL) != 0) return;
    CAutoLock lock(&m_csTable);
    delete pCntx->m_pSockets;
    m_lstCntxs.RemoveAt(pCntx->posNode);
}

void CSockCntxsMapper::RemoveSocket(SOCKET s) {
    SockCntx* pCntx;
    CIocpInst* pPort;
    DWORD_PTR hAccept;
    {
        CAutoLock lock(&m_csTable);
        pCntx = Lookup(s);
        if (pCntx == nullptr) return;
        m_mapSockets.RemoveKey(static_cast<DWORD>(s));
        pPort = pCntx->bBound ? pCntx->pPort : nullptr;
        if (pPort != nullptr && pCntx->m_pSockets == nullptr) {
            CLIB_VERIFY_TEXT(pPort->UnbindFromKqueue(s),
                             "pIocpInst->UnbindFromKqueue(pCntx->m_hSocket,EVFILT_READ)");
        }
        hAccept = pCntx->m_tAccept;
        pCntx->m_tAccept = 0;
    }
    // The shutdown ends an accept blocked on the socket; the descriptor stays
    // open until its accept thread has gone, so that its number cannot be
    // given to another socket under that thread.
    shutdown(s, SHUT_RDWR);
    if (hAccept != 0) clibJoinThread(hAccept, nullptr);
    for (;;) {
        SOCKET hQueued = PopAccepted(pCntx);
        if (hQueued == INVALID_SOCKET) break;
        RemoveSocket(hQueued);
    }
    if (pPort != nullptr) {
        pPort->CloseAndCancel(pCntx);
    } else {
        close(s);
    }
    ReleaseCntx(pCntx);
}

BOOL CSockCntxsMapper::StartAccepter(SOCKET s, DWORD* pError) {
    *pError = 0;
    CAutoLock lock(&m_csTable);
    SockCntx* pCntx = Lookup(s);
    if (pCntx == nullptr) return TRUE;
    if (pCntx->m_tAccept != 0) return TRUE;
    if (pCntx->m_pSockets == nullptr) {
        pCntx->m_pSockets = new (std::nothrow) TClibList<SOCKET>(kAcceptedBlock);
        if (pCntx->m_pSockets == nullptr) {
            *pError = ENOMEM;
            return FALSE;
        }
    }
    AddRefCntx(pCntx);  // the thread's
    DWORD_PTR hThread = 0;
    if (clibCreateThread(&CSockCntxsMapper::AcceptThread, pCntx, &hThread) == 0) {
        *pError = errno != 0 ? static_cast<DWORD>(errno) : EAGAIN;
        __atomic_sub_fetch(&pCntx->nRef, 1, __ATOMIC_ACQ_REL);  // the creation's is still held
        return FALSE;
    }
    pCntx->m_tAccept = hThread;
    return TRUE;
}

void* CSockCntxsMapper::AcceptThread(void* pParam) {
    SockCntx* pListen = static_cast<SockCntx*>(pParam);
    CSockCntxsMapper* pThis = pListen->pOwner;
    SOCKET hListen = pListen->m_hSocket;
    for (;;) {
        SockCntx* pCntx = pThis->FindCntx(hListen);
        if (pCntx == nullptr) break;
        struct sockaddr_storage addr;
        socklen_t nLen = sizeof(addr);
        SOCKET hNew = accept4(hListen, reinterpret_cast<struct sockaddr*>(&addr), &nLen,
                              SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (hNew >= 0) {
            DWORD nError;
            if (pThis->AddSocket(hNew, &nError)) {
                pThis->QueueAccepted(pCntx, hNew);
            } else {
                close(hNew);
            }
        } else if (errno != EINTR && errno != ECONNABORTED) {
            // Out of descriptors, or the socket was shut down: pause unless
            // the socket is gone.
            pThis->ReleaseCntx(pCntx);
            pCntx = pThis->FindCntx(hListen);
            if (pCntx == nullptr) break;
            platform::SleepMs(kAcceptRetryMs);
        }
        pThis->ReleaseCntx(pCntx);
    }
    pThis->ReleaseCntx(pListen);
    return nullptr;
}

void CSockCntxsMapper::QueueAccepted(SockCntx* pCntx, SOCKET s) {
    CIocpInst* pPort = nullptr;
    {
        CAutoLock lock(&m_csTable);
        if (pCntx->m_pSockets != nullptr) pCntx->m_pSockets->AddTail(s);
        if (pCntx->bBound) pPort = pCntx->pPort;
    }
    if (pPort != nullptr) pPort->MarkReady(pCntx, SOCKREADY_ACCEPT);
}

SOCKET CSockCntxsMapper::PopAccepted(SockCntx* pCntx) {
    CAutoLock lock(&m_csTable);
    TClibList<SOCKET>* pQueue = pCntx->m_pSockets;
    if (pQueue == nullptr || pQueue->GetCount() == 0) return INVALID_SOCKET;
    return pQueue->RemoveHead();
}

int CSockCntxsMapper::GetCount() {
    CAutoLock lock(&m_csTable);
    return m_lstCntxs.GetCount();
}
