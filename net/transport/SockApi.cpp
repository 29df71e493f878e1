#include "net/transport/SockApi.h"

#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <new>

#include "net/transport/SockCntxs.h"
#include "platform/NoSigPipe.h"

namespace {

constexpr int kListenBacklog = 128;
constexpr int kIgnoredOption = -1;
constexpr int kOptionOne = 1;  // TCP_NODELAY, and option 1 at any other level

CSockCntxsMapper* Mapper() {
    return CSockCntxsMapper::Instance();
}

DWORD MapError(int nError) {
    if (nError == EAGAIN || nError == EWOULDBLOCK || nError == EINPROGRESS || nError == EINTR)
        return SOCKERR_WOULDBLOCK;
    return static_cast<DWORD>(nError);
}

// Starts an operation of the kind on a bound socket of the table.
BOOL StartAsync(SOCKET s, SockOverlapped* pOvl, DWORD nKind, const SockBuf* pBuf,
                SockAccepter* pAccepter, DWORD* pError) {
    *pError = 0;
    CIocpInst* pPort;
    SockCntx* pCntx = Mapper()->FindBoundCntx(s, &pPort);
    if (pCntx == nullptr) {
        *pError = SOCKERR_NOT_BOUND;
        return FALSE;
    }
    BOOL bOk = FALSE;
    if (pPort == nullptr) {
        *pError = SOCKERR_NOT_BOUND;
    } else {
        bOk = pPort->StartIo(pCntx, pOvl, nKind, pBuf, pAccepter, pError);
    }
    Mapper()->ReleaseCntx(pCntx);
    return bOk;
}

// Enters a socket the system made in the table; a number still mapped (a
// stale entry) closes the new socket.
SOCKET Register(SOCKET s, DWORD* pError) {
    if (!Mapper()->AddSocket(s, pError)) {
        close(s);
        return INVALID_SOCKET;
    }
    return s;
}

}  // namespace

DWORD SockGetLastError() {
    return MapError(errno);
}

SOCKET SockCreate(int nFamily, BOOL bStream, int, DWORD* pError) {
    *pError = 0;
    if (nFamily == 0) nFamily = AF_INET;
    SOCKET s = socket(nFamily, (bStream ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC,
                      bStream ? IPPROTO_TCP : IPPROTO_UDP);
    if (s < 0) {
        *pError = SockGetLastError();
        return INVALID_SOCKET;
    }
    return Register(s, pError);
}

SOCKET SockCreateIPv4(BOOL bStream, int nIgnored, DWORD* pError) {
    return SockCreate(AF_INET, bStream, nIgnored, pError);
}

BOOL SockSetOpt(SOCKET s, int nLevel, int nOption, const void* pValue, int nLength, DWORD* pError) {
    *pError = 0;
    if (nOption == kOptionOne || nOption == kIgnoredOption ||
        (nLevel == SOL_SOCKET &&
         (nOption == SO_SNDBUF || nOption == SO_RCVBUF || nOption == SO_NOSIGPIPE))) {
        return TRUE;
    }
    if (setsockopt(s, nLevel, nOption, pValue, static_cast<socklen_t>(nLength)) != 0) {
        *pError = SockGetLastError();
        return FALSE;
    }
    return TRUE;
}

BOOL SockBind(SOCKET s, const struct sockaddr* pAddr, int nLength, DWORD* pError) {
    *pError = 0;
    if (bind(s, pAddr, static_cast<socklen_t>(nLength)) != 0) {
        *pError = SockGetLastError();
        return FALSE;
    }
    return TRUE;
}

BOOL SockListen(SOCKET s, DWORD* pError) {
    *pError = 0;
    if (listen(s, kListenBacklog) != 0) {
        *pError = SockGetLastError();
        return FALSE;
    }
    return Mapper()->StartAccepter(s, pError);
}

BOOL SockSetNonBlocking(SOCKET s, BOOL bNonBlocking, DWORD* pError) {
    *pError = 0;
    int nOn = bNonBlocking ? 1 : 0;
    if (ioctl(s, FIONBIO, &nOn) != 0) {
        *pError = SockGetLastError();
        return FALSE;
    }
    return TRUE;
}

BOOL SockConnect(SOCKET s, const struct sockaddr* pAddr, int nLength, DWORD* pError) {
    *pError = 0;
    if (connect(s, pAddr, static_cast<socklen_t>(nLength)) != 0) {
        *pError = SockGetLastError();
        return FALSE;
    }
    return TRUE;
}

SOCKET SockAccept(SOCKET s, struct sockaddr* pAddr, int* pnLength, DWORD* pError) {
    *pError = 0;
    socklen_t nLen = pnLength != nullptr ? static_cast<socklen_t>(*pnLength) : 0;
    SOCKET hNew = accept4(s, pAddr, pnLength != nullptr ? &nLen : nullptr, SOCK_CLOEXEC);
    if (hNew < 0) {
        *pError = SockGetLastError();
        return INVALID_SOCKET;
    }
    if (pnLength != nullptr) *pnLength = static_cast<int>(nLen);
    return Register(hNew, pError);
}

int SockSend(SOCKET s, const void* pData, int nLength, DWORD* pError) {
    *pError = 0;
    ssize_t n = send(s, pData, static_cast<size_t>(nLength), platform::kSendNoSignal);
    if (n < 0) {
        *pError = SockGetLastError();
        return -1;
    }
    return static_cast<int>(n);
}

int SockSendTo(SOCKET s, const void* pData, int nLength, const struct sockaddr* pAddr,
               int nAddrLength, DWORD* pError) {
    *pError = 0;
    ssize_t n = sendto(s, pData, static_cast<size_t>(nLength), platform::kSendNoSignal, pAddr,
                       static_cast<socklen_t>(nAddrLength));
    if (n < 0) {
        *pError = SockGetLastError();
        return -1;
    }
    return static_cast<int>(n);
}

int SockRecv(SOCKET s, void* pBuffer, int nSize, DWORD* pError) {
    *pError = 0;
    ssize_t n = recv(s, pBuffer, static_cast<size_t>(nSize), 0);
    if (n < 0) {
        *pError = SockGetLastError();
        return -1;
    }
    if (n == 0) *pError = SOCKERR_CLOSED;
    return static_cast<int>(n);
}

int SockRecvFrom(SOCKET s, void* pBuffer, int nSize, struct sockaddr* pAddr, int* pnAddrLength,
                 DWORD* pError) {
    *pError = 0;
    socklen_t nLen = pnAddrLength != nullptr ? static_cast<socklen_t>(*pnAddrLength) : 0;
    ssize_t n = recvfrom(s, pBuffer, static_cast<size_t>(nSize), 0, pAddr,
                         pnAddrLength != nullptr ? &nLen : nullptr);
    if (n < 0) {
        *pError = SockGetLastError();
        return -1;
    }
    if (pnAddrLength != nullptr) *pnAddrLength = static_cast<int>(nLen);
    if (n == 0) *pError = SOCKERR_CLOSED;
    return static_cast<int>(n);
}

int SockShutdown(SOCKET s, int nHow) {
    return shutdown(s, nHow);
}

int SockWaitReady(SOCKET s, BOOL bWrite, int nTimeoutMs, DWORD* pError) {
    *pError = 0;
    struct pollfd pfd = {s, static_cast<short>(bWrite ? POLLOUT : POLLIN), 0};
    int n = poll(&pfd, 1, nTimeoutMs < 0 ? -1 : nTimeoutMs);
    if (n < 0) {
        *pError = SockGetLastError();
        return -1;
    }
    return n > 0 ? 1 : 0;
}

DWORD SockTakePendingError(SOCKET s) {
    int nError = 0;
    socklen_t nLen = sizeof(nError);
    if (getsockopt(s, SOL_SOCKET, SO_ERROR, &nError, &nLen) != 0) return SockGetLastError();
    return MapError(nError);
}

void SockClose(SOCKET s) {
    Mapper()->RemoveSocket(s);
}

BOOL SockConnectAsync(SOCKET s, const struct sockaddr* pAddr, int nLength, SockOverlapped* pOvl,
                      DWORD* pError) {
    *pError = 0;
    CIocpInst* pPort;
    SockCntx* pCntx = Mapper()->FindBoundCntx(s, &pPort);
    if (pCntx != nullptr) Mapper()->ReleaseCntx(pCntx);
    if (pCntx == nullptr || pPort == nullptr) {
        *pError = SOCKERR_NOT_BOUND;
        return FALSE;
    }
    if (!SockSetNonBlocking(s, TRUE, pError)) return FALSE;
    if (connect(s, pAddr, static_cast<socklen_t>(nLength)) != 0 && errno != EINPROGRESS) {
        *pError = SockGetLastError();
        return FALSE;
    }
    return StartAsync(s, pOvl, SOCKOP_CONNECT, nullptr, nullptr, pError);
}

void SockUpdateConnectContext(SOCKET) {}

SockAccepter* SockCreateAccepter(CIocpInst* pPort, void* pKey, DWORD nValue, int, DWORD* pError) {
    *pError = 0;
    SockAccepter* pAccepter = new (std::nothrow) SockAccepter{pPort, pKey, nValue, INVALID_SOCKET};
    if (pAccepter == nullptr) *pError = ENOMEM;
    return pAccepter;
}

BOOL SockAcceptAsync(SOCKET s, SockAccepter* pAccepter, void*, DWORD, SockOverlapped* pOvl,
                     DWORD* pError) {
    if (pAccepter != nullptr) pAccepter->hAccepted = INVALID_SOCKET;
    return StartAsync(s, pOvl, SOCKOP_ACCEPT, nullptr, pAccepter, pError);
}

SOCKET SockUpdateAccepter(SockAccepter* pAccepter, SOCKET, DWORD* pError) {
    *pError = 0;
    if (pAccepter == nullptr || pAccepter->pPort == nullptr ||
        pAccepter->hAccepted == INVALID_SOCKET) {
        *pError = SOCKERR_NOT_BOUND;
        return INVALID_SOCKET;
    }
    SOCKET s = pAccepter->hAccepted;
    if (!IocpBindSocket(s, pAccepter->pPort, pAccepter->pKey, pError)) {
        SockClose(s);
        pAccepter->hAccepted = INVALID_SOCKET;
        return INVALID_SOCKET;
    }
    return s;
}

void SockGetAccepterAddrs(SockAccepter* pAccepter, void*, DWORD, struct sockaddr* pLocal,
                          struct sockaddr* pPeer) {
    if (pAccepter == nullptr || pAccepter->hAccepted == INVALID_SOCKET) return;
    SockGetAddrs(pAccepter->hAccepted, pLocal, pPeer);
}

void SockFreeAccepter(SockAccepter* pAccepter, BOOL bKeep) {
    if (pAccepter == nullptr) return;
    if (!bKeep && pAccepter->hAccepted != INVALID_SOCKET) SockClose(pAccepter->hAccepted);
    delete pAccepter;
}

void SockGetAddrs(SOCKET s, struct sockaddr* pLocal, struct sockaddr* pPeer) {
    if (pLocal != nullptr) {
        socklen_t nLen = kSockAddrSize;
        std::memset(pLocal, 0, kSockAddrSize);
        if (getsockname(s, pLocal, &nLen) != 0) std::memset(pLocal, 0, kSockAddrSize);
    }
    if (pPeer != nullptr) {
        socklen_t nLen = kSockAddrSize;
        std::memset(pPeer, 0, kSockAddrSize);
        if (getpeername(s, pPeer, &nLen) != 0) std::memset(pPeer, 0, kSockAddrSize);
    }
}

BOOL SockSendAsync(SOCKET s, const SockBuf* pBuf, SockOverlapped* pOvl, DWORD* pError) {
    return StartAsync(s, pOvl, SOCKOP_SEND, pBuf, nullptr, pError);
}

BOOL SockRecvAsync(SOCKET s, const SockBuf* pBuf, SockOverlapped* pOvl, DWORD* pError) {
    return StartAsync(s, pOvl, SOCKOP_RECV, pBuf, nullptr, pError);
}

BOOL SockDisconnectEx(SOCKET, DWORD, DWORD* pError) {
    *pError = SOCKERR_UNSUPPORTED;
    return FALSE;
}

BOOL SockTransmitFile(SOCKET, int, DWORD, DWORD, SockOverlapped*, DWORD, DWORD* pError) {
    *pError = SOCKERR_UNSUPPORTED;
    return FALSE;
}

BOOL SockTransmitPackets(SOCKET, const void*, DWORD, DWORD, SockOverlapped*, DWORD, DWORD* pError) {
    *pError = SOCKERR_UNSUPPORTED;
    return FALSE;
}

CIocpInst* IocpCreate(void* pOwner, int, DWORD nCapacity, BOOL bKernel, DWORD* pError) {
    *pError = 0;
    CIocpInst* pPort = new (std::nothrow) CIocpInst(pOwner, 1, bKernel, nCapacity);
    if (pPort == nullptr) {
        *pError = ENOMEM;
        return nullptr;
    }
    if (bKernel && !pPort->HasKernelQueue()) {
        delete pPort;
        *pError = SOCKERR_NO_KQUEUE;
        return nullptr;
    }
    return pPort;
}

void IocpClose(CIocpInst* pPort) {
    delete pPort;
}

BOOL IocpBindSocket(SOCKET s, CIocpInst* pPort, void* pKey, DWORD* pError) {
    *pError = 0;
    if (s == INVALID_SOCKET) {
        *pError = SOCKERR_NOT_BOUND;
        return FALSE;
    }
    return Mapper()->BindSocket(s, pPort, pKey, pError);
}

BOOL IocpGetQueuedCompletion(CIocpInst* pPort, DWORD* pBytes, void** ppKey, SockOverlapped** ppOvl,
                             DWORD nTimeoutMs, DWORD* pError) {
    if (pPort == nullptr) {
        *pBytes = 0;
        *ppKey = nullptr;
        *ppOvl = nullptr;
        *pError = SOCKERR_NOT_BOUND;
        return FALSE;
    }
    return pPort->GetQueuedCompletion(pBytes, ppKey, ppOvl, nTimeoutMs, pError);
}

BOOL IocpPostQueuedCompletion(CIocpInst* pPort, DWORD nBytes, void* pKey, SockOverlapped* pOvl,
                              DWORD* pError) {
    *pError = 0;
    if (pPort == nullptr) {
        *pError = SOCKERR_NOT_BOUND;
        return FALSE;
    }
    if (pOvl == nullptr) {
        pPort->PostCompletion(nBytes, pKey);
        return TRUE;
    }
    pOvl->pCntx = nullptr;
    pOvl->pNext = nullptr;
    pOvl->nKind = SOCKOP_POSTED;
    pOvl->bCompleted = 1;
    pOvl->pKey = pKey;
    pOvl->bSuccess = 1;
    pOvl->nBytes = nBytes;
    pOvl->nError = 0;
    pPort->PostOverlapped(pOvl, FALSE);
    return TRUE;
}

int SockGetContextCount() {
    return Mapper()->GetCount();
}
