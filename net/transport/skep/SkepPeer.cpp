// The session peer's frame, options and accessors, its connection (direct
// connect, listen and accept), closing and failing, and delivery.
#include "net/transport/skep/SkepPeer.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cstring>
#include <ctime>

#include "base/clib/Alloc.h"
#include "base/clib/DateTime.h"
#include "base/clib/SafeFormat.h"
#include "base/sys/Lock.h"
#include "data/lang/MLangMngr.h"
#include "net/transport/HostAddress.h"
#include "net/transport/NetAdapters.h"
#include "net/transport/SockApi.h"
#include "net/transport/skep/SkepCliModel.h"
#include "net/transport/skep/SkepClient.h"
#include "platform/NoSigPipe.h"

namespace {

constexpr int kListBlock = 10;
constexpr int kProtocolTexts = 64;
constexpr WORD kTextProtocolFirst = 20190;
constexpr WORD kTextProtocolUnknown = 20254;
constexpr int kIndexTexts = 4;
constexpr WORD kTextIndexFirst = 20255;
constexpr WORD kTextIndexUnknown = 20259;
constexpr int kTextBufferSize = 512;

// The first configured hop, or -1 for a direct connection.
int FirstHop(const SKEP_PEEROPT& opt) {
    for (int i = 0; i < kProxyHops; ++i) {
        if (opt.m_naProxyType[i] != PROXY_NONE) return i;
    }
    return -1;
}

}  // namespace

CSkepPeer::CSkepPeer(CSkepCliModel* pModel)
    : m_nRef(1),
      m_pClient(nullptr),
      m_szSite{},
      m_szHost{},
      m_nPort(0),
      m_nRequestedType(0),
      m_nConnectionType(0),
      m_pUserData(nullptr),
      m_abExtra{},
      m_bKeptFlag1(1),
      m_bKeptFlag2(0),
      m_nKeptValue(0),
      m_hSocket(INVALID_SOCKET),
      m_szAddressText{},
      m_localAddr{},
      m_abLocalMac{},
      m_aReportedAddr{},
      m_anReportedPort{},
      m_nState(SKEPPEER_NEW),
      m_nOptionFlags(0),
      m_pAccepter(nullptr),
      m_abAcceptAddr{},
      m_pSSLSession(nullptr),
      m_tLastActivity(0),
      m_tLastReceive(0),
      m_tLastSend(0),
      m_tPacketStart(0),
      m_pConnecting(nullptr),
      m_pSending(nullptr),
      m_pRecv(nullptr),
      m_pEstablished(nullptr),
      m_lstSendQueue(kListBlock),
      m_lstWaiting(kListBlock),
      m_lstDelivery(kListBlock),
      m_tCreated(static_cast<int64_t>(std::time(nullptr))),
      m_tConnectStart(0),
      m_bSerialDelivery(FALSE),
      m_nRunningDeliveries(0),
      m_nConnSerial(0),
      m_nPendingNotify(0) {
    clibInitCriticalSection(TRUE, &m_csPeer);
    clibInitConnParam(&m_connParam);
    clibInitTextParam(&m_textParam);
    clibInitPairParam(&m_pairParam);
    SkepWipePeerOpt(&m_PeerOpt);
    m_pCliModel = pModel;
    if (pModel != nullptr) {
        pModel->AddRef();
        SkepCopyPeerOpt(&m_PeerOpt, &pModel->m_PeerOpt);
    }
}

CSkepPeer::~CSkepPeer() {
    if (m_pSSLSession != nullptr) {
        CLIB_VERIFY_TEXT(m_pCliModel != nullptr, "m_pCliModel != __null");
        if (m_pCliModel != nullptr) m_pCliModel->FreeSSLSession(m_pSSLSession, this);
        m_pSSLSession = nullptr;
    }
    if (m_pClient != nullptr) m_pClient->Release(nullptr, 0);
    if (m_pAccepter != nullptr) SockFreeAccepter(m_pAccepter, FALSE);
    if (m_hSocket != INVALID_SOCKET) SockClose(m_hSocket);
    SkepWipePeerOpt(&m_PeerOpt);
    DeleteCriticalSection(&m_csPeer);
}

void CSkepPeer::Delete() {
    delete this;
}

LONG CSkepPeer::AddRef(const char*, int) {
    return ++m_nRef;
}

LONG CSkepPeer::Release(const char*, int) {
    LONG nRef = --m_nRef;
    if (nRef != 0) return nRef;
    // The session goes back to the model while the model is certain to live.
    if (m_pSSLSession != nullptr && m_pCliModel != nullptr) {
        m_pCliModel->FreeSSLSession(m_pSSLSession, this);
        m_pSSLSession = nullptr;
    }
    CSkepCliModel* pModel = m_pCliModel;
    Delete();
    if (pModel != nullptr) pModel->Release();
    return 0;
}

void CSkepPeer::AttachCliModel(CSkepCliModel* pModel) {
    CAutoLock lock(&m_csPeer);
    if (m_pCliModel == nullptr && pModel != nullptr) {
        m_pCliModel = pModel;
        pModel->AddRef();
    }
    if (pModel != nullptr) SkepCopyPeerOpt(&m_PeerOpt, &pModel->m_PeerOpt);
}

void CSkepPeer::SetProxy(int nType, const char* pszServer, WORD nPort, BOOL bAuthorization,
                         const char* pszUser, const char* pszPassword) {
    CAutoLock lock(&m_csPeer);
    m_PeerOpt.m_naProxyType[0] = nType;
    clibSafeSprintf(m_PeerOpt.m_szaProxyServer[0], kProxyServerSize, "%s",
                    pszServer != nullptr ? pszServer : "");
    m_PeerOpt.m_waProxyPort[0] = nPort;
    m_PeerOpt.m_baProxyAuth[0] = bAuthorization ? 1 : 0;
    clibSafeSprintf(m_PeerOpt.m_szaProxyUser[0], kProxyCredentialSize, "%s",
                    pszUser != nullptr ? pszUser : "");
    clibSafeSprintf(m_PeerOpt.m_szaProxyPassword[0], kProxyCredentialSize, "%s",
                    pszPassword != nullptr ? pszPassword : "");
}

void CSkepPeer::SetCreateTimeout(int nMs) {
    CAutoLock lock(&m_csPeer);
    m_PeerOpt.nCreateTimeout = nMs;
}

void CSkepPeer::SetLinkValue(int nValue) {
    CAutoLock lock(&m_csPeer);
    m_PeerOpt.nLinkValue = nValue;
}

void CSkepPeer::SetUserData(void* pData) {
    m_pUserData = pData;
}

void* CSkepPeer::GetUserData() {
    return m_pUserData;
}

int CSkepPeer::SSLControl(int nOption, void* pIn, void* pOut) {
    CAutoLock lock(&m_csPeer);
    return m_pSSLSession != nullptr ? m_pSSLSession->Control(nOption, pIn, pOut) : 0;
}

void CSkepPeer::SetReportedAddress1(const clibIPAddr* pAddr, WORD nPort) {
    CAutoLock lock(&m_csPeer);
    m_aReportedAddr[0] = *pAddr;
    m_anReportedPort[0] = nPort;
}

void CSkepPeer::SetReportedAddress2(const clibIPAddr* pAddr, WORD nPort) {
    CAutoLock lock(&m_csPeer);
    m_aReportedAddr[1] = *pAddr;
    m_anReportedPort[1] = nPort;
}

void CSkepPeer::SetReportedAddress3(const clibIPAddr* pAddr, WORD nPort) {
    CAutoLock lock(&m_csPeer);
    m_aReportedAddr[2] = *pAddr;
    m_anReportedPort[2] = nPort;
}

void* CSkepPeer::GetExtraArea() {
    return m_abExtra;
}

int CSkepPeer::GetConnectionType() {
    CAutoLock lock(&m_csPeer);
    return m_nConnectionType;
}

BYTE CSkepPeer::GetKeptFlag1() {
    return m_bKeptFlag1;
}

BYTE CSkepPeer::GetKeptFlag2() {
    return m_bKeptFlag2;
}

DWORD CSkepPeer::GetKeptValue() {
    return m_nKeptValue;
}

DWORD CSkepPeer::GetOptionFlags() {
    CAutoLock lock(&m_csPeer);
    return m_nOptionFlags;
}

DWORD CSkepPeer::ChangeOptionFlags(DWORD nSet, DWORD nClear) {
    CAutoLock lock(&m_csPeer);
    m_nOptionFlags = nSet | (m_nOptionFlags & ~nClear);
    return m_nOptionFlags;
}

const char* CSkepPeer::GetAddressText() {
    return m_szAddressText;
}

clibIPAddr CSkepPeer::GetLocalAddress() {
    CAutoLock lock(&m_csPeer);
    return m_localAddr;
}

uint64_t CSkepPeer::GetLocalMac() {
    CAutoLock lock(&m_csPeer);
    uint64_t nMac = 0;
    std::memcpy(&nMac, m_abLocalMac, sizeof(m_abLocalMac));
    return nMac;
}

clibIPAddr CSkepPeer::GetReportedAddress1() {
    CAutoLock lock(&m_csPeer);
    return m_aReportedAddr[0];
}
WORD CSkepPeer::GetReportedPort1() {
    CAutoLock lock(&m_csPeer);
    return m_anReportedPort[0];
}
clibIPAddr CSkepPeer::GetReportedAddress2() {
    CAutoLock lock(&m_csPeer);
    return m_aReportedAddr[1];
}
WORD CSkepPeer::GetReportedPort2() {
    CAutoLock lock(&m_csPeer);
    return m_anReportedPort[1];
}
clibIPAddr CSkepPeer::GetReportedAddress3() {
    CAutoLock lock(&m_csPeer);
    return m_aReportedAddr[2];
}
WORD CSkepPeer::GetReportedPort3() {
    CAutoLock lock(&m_csPeer);
    return m_anReportedPort[2];
}

clibIPAddr CSkepPeer::GetReportedAddress(WORD* pnPort) {
    CAutoLock lock(&m_csPeer);
    clibIPAddr zero = {};
    for (int i : {0, 2, 1}) {
        if (clibCompareIPAddr(m_aReportedAddr[i], zero) == 0) continue;
        if (pnPort != nullptr) *pnPort = m_anReportedPort[i];
        return m_aReportedAddr[i];
    }
    if (pnPort != nullptr) *pnPort = 0;
    return zero;
}

CSkepClient* CSkepPeer::GetClient() {
    CAutoLock lock(&m_csPeer);
    if (m_pClient != nullptr) m_pClient->AddRef(nullptr, 0);
    return m_pClient;
}

platform::TCountedRef<CSkepClient> CSkepPeer::HoldClient() {
    return platform::TCountedRef<CSkepClient>::Adopt(GetClient());
}

void CSkepPeer::SetClientLink(CSkepClient* pClient) {
    CAutoLock lock(&m_csPeer);
    if (pClient != nullptr) {
        pClient->AddRef(nullptr, 0);
        m_nId = pClient->m_nId.load();
    }
    if (m_pClient != nullptr) m_pClient->Release(nullptr, 0);
    m_pClient = pClient;
}

void CSkepPeer::OnHeartBeatTimer(void* pArg) {
    if (const platform::TCountedRef<CSkepClient> client = HoldClient())
        client->OnHeartBeatTimer(pArg);
}

void CSkepPeer::SetMark(SKEP_HEAD* pRecord, DWORD nValue) {
    pRecord->eOvlEvt = nValue;
}

int CSkepPeer::GetState() {
    CAutoLock lock(&m_csPeer);
    return m_nState;
}

SOCKET CSkepPeer::GetSocket() {
    CAutoLock lock(&m_csPeer);
    return m_hSocket;
}

DWORD CSkepPeer::GetConnectionSerial() {
    CAutoLock lock(&m_csPeer);
    return m_nConnSerial;
}

void CSkepPeer::SetSerialDelivery(BOOL bSerial) {
    CAutoLock lock(&m_csPeer);
    m_bSerialDelivery = bSerial;
}

int CSkepPeer::GetWaitingCount() {
    CAutoLock lock(&m_csPeer);
    return m_lstWaiting.GetCount();
}

void CSkepPeer::CheckConnectTimeout(int64_t nNowMs) {
    CAutoLock lock(&m_csPeer);
    if (m_pConnecting == nullptr || m_tConnectStart == 0 || m_PeerOpt.nCreateTimeout <= 0) return;
    if (nNowMs - m_tConnectStart < static_cast<int64_t>(m_PeerOpt.nCreateTimeout)) return;
    m_tConnectStart = 0;
    FailConnect(SKEPE_SESSION, SKEPC_TIMED_OUT);
}

BOOL CSkepPeer::IsReceivingPacket(int64_t nForMs) {
    CAutoLock lock(&m_csPeer);
    return m_pRecv != nullptr && m_pRecv->m_pAnsMsg != nullptr && m_pRecv->m_pAnsMsg->nDone > 0 &&
           clibGetTimeMs() - m_tPacketStart >= nForMs;
}

int CSkepPeer::GetQueuedCount() {
    CAutoLock lock(&m_csPeer);
    return m_lstSendQueue.GetCount();
}

int CSkepPeer::GetBoundRecordCount() {
    if (m_pCliModel == nullptr) return 0;
    CAutoLock lock(m_pCliModel->GetLock());
    return m_nBoundRecords;
}

char* CSkepPeer::ProtocolErrorText(int nIndex, char* pszBuffer, int nSize) {
    WORD nId = nIndex >= 0 && nIndex < kProtocolTexts
                   ? static_cast<WORD>(kTextProtocolFirst + nIndex)
                   : kTextProtocolUnknown;
    clibSafeSprintf(pszBuffer, nSize, "%s", MLangGetString(nullptr, nId));
    return pszBuffer;
}

const char* CSkepPeer::TextOfIndex(int nIndex) {
    WORD nId = nIndex >= 0 && nIndex < kIndexTexts ? static_cast<WORD>(kTextIndexFirst + nIndex)
                                                   : kTextIndexUnknown;
    return MLangGetString(nullptr, nId);
}

char* CSkepPeer::ErrorText(DWORD nType, DWORD nCode, const char* pszText, char* pszBuffer,
                           int nSize) {
    if (m_pCliModel == nullptr) {
        if (pszBuffer != nullptr && nSize > 0) pszBuffer[0] = '\0';
        return pszBuffer;
    }
    return m_pCliModel->FormatErrorText(nType, nCode, pszText, pszBuffer, nSize);
}

// Results and delivery.

void CSkepPeer::SetResult(SKEP_TRANSACTION* pTrans, DWORD nState, DWORD nType, DWORD nCode,
                          const char* pszText) {
    pTrans->nState = nState;
    pTrans->nErrType = nType;
    pTrans->nErrCode = nCode;
    pTrans->pszErrText = static_cast<char*>(clibFreeBlock(pTrans->pszErrText));
    if (pszText != nullptr && pszText[0] != '\0') pTrans->pszErrText = clibStrClone(pszText);
}

void CSkepPeer::AppendDelivery(SKEP_TRANSACTION* pTrans) {
    ++m_nPendingNotify;
    m_lstDelivery.AddTail(pTrans);
}

void CSkepPeer::Signal() {
    if (m_bSerialDelivery && m_nRunningDeliveries > 0) return;
    if (m_pCliModel != nullptr) m_pCliModel->PostDeliverySignal(this);
}

SKEP_TRANSACTION* CSkepPeer::TakeDeliverable() {
    // One record may stand on the list several times (a stepwise request's
    // partial and final answers). Passes on other I/O threads run at the same
    // time, so a record whose earlier entry is still being handed over is
    // skipped: its caller sees its deliveries in list order, never a final
    // answer before the partial ones. The pass that holds the record comes
    // back for the later entries.
    for (TClibPosition pos = m_lstDelivery.GetHeadPosition(); pos != nullptr;) {
        TClibPosition posThis = pos;
        SKEP_TRANSACTION* pTrans = m_lstDelivery.GetNext(pos);
        if (pTrans->bDelivering) continue;
        m_lstDelivery.RemoveAt(posThis);
        return pTrans;
    }
    return nullptr;
}

void CSkepPeer::DeliverPass(IThdCtx* pCtx) {
    CAutoLock lock(&m_csPeer);
    while (!(m_bSerialDelivery && m_nRunningDeliveries > 0)) {
        SKEP_TRANSACTION* pTrans = TakeDeliverable();
        if (pTrans == nullptr) break;
        pTrans->bDelivering = 1;
        // The delivery may drop the last reference of its entry; the record
        // must outlive the flag.
        m_pCliModel->AddRefMessage(pTrans);
        ++m_nRunningDeliveries;
        lock.Unlock();
        DeliverOne(pCtx, pTrans, SKEPS_DONE, SKEPC_OK);
        lock.Lock(&m_csPeer);
        --m_nRunningDeliveries;
        pTrans->bDelivering = 0;
        m_pCliModel->ReleaseMessage(pTrans);
    }
}

void CSkepPeer::DeliverAtShutdown() {
    for (;;) {
        SKEP_TRANSACTION* pTrans;
        {
            CAutoLock lock(&m_csPeer);
            if (m_lstDelivery.GetCount() == 0) return;
            pTrans = m_lstDelivery.RemoveHead();
        }
        DeliverOne(nullptr, pTrans, SKEPS_FAILED_WAITING, SKEPC_SHUTDOWN);
    }
}

void CSkepPeer::DeliverOne(IThdCtx* pCtx, SKEP_TRANSACTION* pTrans, DWORD nUnfinishedState,
                           DWORD nUnfinishedCode) {
    pTrans->tDelivered = clibGetTimeMs();
    --m_nPendingNotify;
    if (!pTrans->bSilent) {
        if (pTrans->nState == SKEPS_NONE) {
            if (nUnfinishedCode == SKEPC_OK) {
                pTrans->nState = nUnfinishedState;
            } else {
                SetResult(pTrans, nUnfinishedState, SKEPE_SESSION, nUnfinishedCode, nullptr);
            }
        }
        CSkepCaller* pTarget = pTrans->pCaller != nullptr ? pTrans->pCaller : this;
        pTarget->AddRefCaller();
        pTarget->OnTransaction(pCtx, this, pTrans);
        pTarget->DelRefCaller();
    }
    m_pCliModel->UnbindTransaction(pTrans);
}

// Closing and failing.

void CSkepPeer::CloseSocket() {
    if (m_hSocket == INVALID_SOCKET) return;
    SOCKET s = m_hSocket;
    m_hSocket = INVALID_SOCKET;
    SockClose(s);
}

void CSkepPeer::FailAll(DWORD nType, DWORD nCode, const char* pszText) {
    CloseSocket();
    for (TClibPosition pos = m_lstDelivery.GetHeadPosition(); pos != nullptr;) {
        SKEP_TRANSACTION* pTrans = m_lstDelivery.GetNext(pos);
        if (pTrans->nState == SKEPS_DONE)
            SetResult(pTrans, SKEPS_FAILED_DELIVERED, nType, nCode, pszText);
    }
    bool bFirst = true;
    while (m_lstWaiting.GetCount() > 0) {
        SKEP_TRANSACTION* pTrans = m_lstWaiting.RemoveHead();
        pTrans->bWaiting = 0;
        if (pTrans->nState == SKEPS_CANCELLED || pTrans->nState == SKEPS_TIMED_OUT) {
            m_pCliModel->ReleaseMessage(pTrans);  // its result was delivered already
            continue;
        }
        SetResult(pTrans,
                  bFirst && m_pSending == nullptr ? SKEPS_FAILED_SENDING : SKEPS_FAILED_WAITING,
                  nType, nCode, pszText);
        bFirst = false;
        AppendDelivery(pTrans);
    }
    if (m_pSending != nullptr) {
        SKEP_TRANSACTION* pTrans = m_pSending;
        m_pSending = nullptr;
        pTrans->bDiscard = 1;
        if (pTrans->bAbandoned) {
            m_pCliModel->ReleaseMessage(pTrans);  // its answer was delivered
        } else if (pTrans->nKind == SKEPK_SSL_OUTPUT) {
            m_pCliModel->UnbindTransaction(pTrans);
        } else {
            SetResult(pTrans, SKEPS_FAILED_SENDING, nType, nCode, pszText);
            AppendDelivery(pTrans);
        }
    }
    while (m_lstSendQueue.GetCount() > 0) {
        SKEP_TRANSACTION* pTrans = m_lstSendQueue.RemoveHead();
        SetResult(pTrans, SKEPS_FAILED_SENDING, nType, nCode, pszText);
        AppendDelivery(pTrans);
    }
    if (m_pRecv != nullptr) {
        m_pRecv->bDiscard = 1;
        m_pCliModel->ReleaseMessage(m_pRecv);
        m_pRecv = nullptr;
    }
    for (SKEP_TRANSACTION** ppTrans : {&m_pConnecting, &m_pEstablished}) {
        if (*ppTrans == nullptr) continue;
        (*ppTrans)->bDiscard = 1;
        SetResult(*ppTrans, SKEPS_FAILED_SENDING, nType, nCode, pszText);
        AppendDelivery(*ppTrans);
        *ppTrans = nullptr;
    }
    Signal();
}

void CSkepPeer::Break(DWORD nType, DWORD nCode, const char* pszText) {
    m_nState = SKEPPEER_BROKEN;
    FailAll(nType, nCode, pszText);
}

void CSkepPeer::FailConnect(DWORD nType, DWORD nCode, const char* pszText) {
    m_nState = SKEPPEER_CLOSED;
    FailAll(nType, nCode, pszText);
}

void CSkepPeer::Close(DWORD nType, DWORD nCode, const char* pszText, BOOL bSilent) {
    CAutoLock lock(&m_csPeer);
    if (m_pConnecting != nullptr) {
        FailConnect(nType, nCode, pszText);
    } else if (m_hSocket != INVALID_SOCKET) {
        Break(nType, nCode, pszText);
    }
    if (!bSilent) return;
    for (TClibPosition pos = m_lstDelivery.GetHeadPosition(); pos != nullptr;)
        m_lstDelivery.GetNext(pos)->bSilent = 1;
}

// Connecting.

BOOL CSkepPeer::ApplySocketOptions(SOCKET s, BOOL bAccepted, DWORD* pError) {
    *pError = 0;
    int nOne = 1;
    if (bAccepted || m_PeerOpt.bLinger) {
        struct linger lg = {1, 0};
        if (!SockSetOpt(s, SOL_SOCKET, SO_LINGER, &lg, sizeof(lg), pError)) return FALSE;
    }
    if ((bAccepted || m_PeerOpt.bReuseAddr) &&
        !SockSetOpt(s, SOL_SOCKET, SO_REUSEADDR, &nOne, sizeof(nOne), pError)) {
        return FALSE;
    }
    if ((bAccepted || m_PeerOpt.bNoDelay) &&
        !SockSetOpt(s, IPPROTO_TCP, TCP_NODELAY, &nOne, sizeof(nOne), pError)) {
        return FALSE;
    }
    if (!bAccepted) {
        if (m_PeerOpt.bFourth && !SockSetOpt(s, SOL_SOCKET, -1, &nOne, sizeof(nOne), pError))
            return FALSE;
        if (m_PeerOpt.nSendBuf > 0 &&
            !SockSetOpt(s, SOL_SOCKET, SO_SNDBUF, &m_PeerOpt.nSendBuf, sizeof(int), pError)) {
            return FALSE;
        }
        if (m_PeerOpt.nRecvBuf > 0 &&
            !SockSetOpt(s, SOL_SOCKET, SO_RCVBUF, &m_PeerOpt.nRecvBuf, sizeof(int), pError)) {
            return FALSE;
        }
    }
    DWORD nIgnored;
    SockSetOpt(s, SOL_SOCKET, SO_NOSIGPIPE, &nOne, sizeof(nOne), &nIgnored);
    return TRUE;
}

void CSkepPeer::RecordAddresses(const struct sockaddr* pLocal, const struct sockaddr* pRemote) {
    m_localAddr = clibSockAddrToIPAddr(pLocal);
    char szLocal[64] = {}, szRemote[64] = {};
    clibIPAddrToStr(m_localAddr, szLocal, sizeof(szLocal));
    clibIPAddrToStr(clibSockAddrToIPAddr(pRemote), szRemote, sizeof(szRemote));
    clibSafeSprintf(m_szAddressText, sizeof(m_szAddressText), "%s,%d-%s,%d", szLocal,
                    clibSockAddrGetPort(pLocal), szRemote, clibSockAddrGetPort(pRemote));
    GetMacForAddressOrAny(&m_localAddr, m_abLocalMac);
}

BOOL CSkepPeer::RefuseWhileOpen(DWORD nKind, DWORD nUserValue, CSkepCaller* pCaller) {
    // The open connection stays as it is.
    SKEP_TRANSACTION* pTrans = m_pCliModel->NewTransaction(m_nConnSerial, nKind, nUserValue);
    if (pTrans == nullptr) return FALSE;
    m_pCliModel->BindTransaction(pTrans, this, pCaller);
    SetResult(pTrans, SKEPS_FAILED_SENDING, SKEPE_SESSION, SKEPC_SOCKET_OPEN, nullptr);
    AppendDelivery(pTrans);
    Signal();
    return TRUE;
}

BOOL CSkepPeer::ConnectTo(const char* pszSite, const char* pszHost, WORD nPort, DWORD nUserValue,
                          CSkepCaller* pCaller) {
    return Connect(pszSite, pszHost, nPort, 0, nullptr, nullptr, nullptr, nUserValue, pCaller);
}

BOOL CSkepPeer::Connect(const char* pszSite, const char* pszHost, WORD nPort, int nType,
                        const clibConnParam* pConn, const clibTextParam* pText,
                        const clibPairParam* pPair, DWORD nUserValue, CSkepCaller* pCaller) {
    if (m_pCliModel == nullptr) return FALSE;
    CAutoLock lock(&m_csPeer);
    if (m_hSocket != INVALID_SOCKET) return RefuseWhileOpen(SKEPK_CONNECT, nUserValue, pCaller);
    DWORD nSerial = m_pCliModel->NextConnectionSerial();
    SKEP_TRANSACTION* pTrans = m_pCliModel->NewTransaction(nSerial, SKEPK_CONNECT, nUserValue);
    if (pTrans == nullptr) return FALSE;
    m_nConnSerial = nSerial;
    m_pCliModel->BindTransaction(pTrans, this, pCaller);
    m_pConnecting = pTrans;
    m_tConnectStart = clibGetTimeMs();
    clibSafeSprintf(m_szSite, sizeof(m_szSite), "%s", pszSite != nullptr ? pszSite : "");
    clibSafeSprintf(m_szHost, sizeof(m_szHost), "%s", pszHost != nullptr ? pszHost : "");
    m_nPort = nPort;
    m_nRequestedType = m_nConnectionType = nType;
    clibCopyConnParam(&m_connParam, pConn);
    clibCopyTextParam(&m_textParam, pText);
    clibCopyPairParam(&m_pairParam, pPair);
    m_szAddressText[0] = '\0';

    // A session of an earlier connection never carries this one.
    if (m_pSSLSession != nullptr) {
        m_pCliModel->FreeSSLSession(m_pSSLSession, this);
        m_pSSLSession = nullptr;
    }
    if (nType == kSkepConnSsl) {
        BOOL bSystem = FALSE;
        char szText[kTextBufferSize] = {};
        m_pSSLSession = m_pCliModel->NewSSLSession(m_szSite, m_szHost, m_nPort, nType, &m_connParam,
                                                   &m_textParam, &m_pairParam, &bSystem, szText,
                                                   sizeof(szText));
        if (m_pSSLSession == nullptr) {
            if (bSystem) {
                FailConnect(SKEPE_SYSTEM, SSLERR_SYSTEM, szText);
            } else {
                FailConnect(SKEPE_SESSION, SKEPC_NO_SSL_SESSION, szText);
            }
            return TRUE;
        }
    }

    std::memset(m_aReportedAddr, 0, sizeof(m_aReportedAddr));
    std::memset(m_anReportedPort, 0, sizeof(m_anReportedPort));
    int nHop = FirstHop(m_PeerOpt);
    const char* pszTarget = nHop < 0 ? m_szHost : m_PeerOpt.m_szaProxyServer[nHop];
    WORD nTargetPort = nHop < 0 ? m_nPort : m_PeerOpt.m_waProxyPort[nHop];
    DWORD nEvent = nHop < 0
                       ? static_cast<DWORD>(SKEPEVT_CONNECT)
                       : static_cast<DWORD>(SKEP_FIRST_PROXYEVT + SKEP_PROXYEVT_HOP * nHop + 1);

    BOOL bIPv6 = FALSE;
    clibIPAddr addr = ResolveHostAddress(pszTarget, TRUE, &bIPv6);
    DWORD nError = 0;
    SOCKET s = SockCreate(bIPv6 ? AF_INET6 : AF_INET, TRUE, 0, &nError);
    if (s == INVALID_SOCKET) {
        FailConnect(SKEPE_SYSTEM, nError);
        return TRUE;
    }
    m_hSocket = s;
    if (!ApplySocketOptions(s, FALSE, &nError)) {
        FailConnect(SKEPE_SYSTEM, nError);
        return TRUE;
    }
    if (IsUnresolvedAddress(addr)) {
        FailConnect(SKEPE_SYSTEM, SOCKERR_UNRESOLVED);
        return TRUE;
    }
    BYTE abAny[kSockAddrSize] = {}, abTarget[kSockAddrSize] = {};
    int nAnyLen = 0, nTargetLen = 0;
    clibIPAddr any = {};
    int nFamily = bIPv6 ? AF_INET6 : AF_INET;
    clibIPAddrToSockAddr(any, 0, nFamily, reinterpret_cast<struct sockaddr*>(abAny), &nAnyLen);
    clibIPAddrToSockAddr(addr, nTargetPort, nFamily, reinterpret_cast<struct sockaddr*>(abTarget),
                         &nTargetLen);
    struct timeval tv;
    tv.tv_sec = m_PeerOpt.nCreateTimeout / 1000;
    tv.tv_usec = (m_PeerOpt.nCreateTimeout % 1000) * 1000;
    if (!SockBind(s, reinterpret_cast<struct sockaddr*>(abAny), nAnyLen, &nError) ||
        !IocpBindSocket(s, m_pCliModel->GetPort(m_nId), this, &nError) ||
        !SockSetOpt(s, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv), &nError) ||
        !SockSetOpt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv), &nError)) {
        FailConnect(SKEPE_SYSTEM, nError);
        return TRUE;
    }
    m_pCliModel->TrackIo(this, pTrans);
    pTrans->eOvlEvt = nEvent;
    if (!SockConnectAsync(s, reinterpret_cast<struct sockaddr*>(abTarget), nTargetLen, &pTrans->ovl,
                          &nError)) {
        m_pCliModel->UntrackIo(pTrans);
        FailConnect(SKEPE_SYSTEM, nError);
    }
    return TRUE;
}

void CSkepPeer::OnConnectDone(SKEP_TRANSACTION* pTrans, BOOL bSuccess, DWORD nError) {
    if (pTrans != m_pConnecting) return;  // a connect of an earlier attempt
    if (!bSuccess) {
        FailConnect(SKEPE_SYSTEM, nError);
        return;
    }
    BYTE abLocal[kSockAddrSize] = {}, abRemote[kSockAddrSize] = {};
    SockGetAddrs(m_hSocket, reinterpret_cast<struct sockaddr*>(abLocal),
                 reinterpret_cast<struct sockaddr*>(abRemote));
    RecordAddresses(reinterpret_cast<struct sockaddr*>(abLocal),
                    reinterpret_cast<struct sockaddr*>(abRemote));
    SockUpdateConnectContext(m_hSocket);
    int nHop = FirstHop(m_PeerOpt);
    if (nHop >= 0) {
        StartProxyHop(pTrans, nHop);
        return;
    }
    Established();
}

void CSkepPeer::Established() {
    SKEP_TRANSACTION* pEstablished =
        m_pCliModel->NewTransaction(m_nConnSerial, SKEPK_ESTABLISHED, 0);
    if (pEstablished == nullptr) {
        FailConnect(SKEPE_SESSION, SKEPC_NO_MEMORY);
        return;
    }
    m_pCliModel->BindTransaction(pEstablished, this, nullptr);
    m_pEstablished = pEstablished;
    m_nState = SKEPPEER_CONNECTED;
    m_tLastActivity = m_tLastReceive = m_tLastSend = m_tPacketStart = clibGetTimeMs();
    // Bytes that followed the last proxy answer start the received stream.
    SKEP_MSG* pCarried = m_pConnecting->m_pAnsMsg;
    bool bCarried = pCarried != nullptr && pCarried->nDone > 0;
    if (bCarried) {
        m_pRecv = m_pCliModel->NewTransaction(m_nConnSerial, SKEPK_RECEIVE, 0);
        if (m_pRecv == nullptr ||
            !m_pCliModel->GrowMsgBuffer(m_pRecv->m_pAnsMsg, pCarried->nDone, 0)) {
            Break(SKEPE_SESSION, SKEPC_NO_MEMORY);
            return;
        }
        std::memcpy(m_pRecv->m_pAnsMsg->m_pBuf, pCarried->m_pBuf, pCarried->nDone);
        m_pRecv->m_pAnsMsg->nDone = pCarried->nDone;
    }
    AppendDelivery(m_pConnecting);
    m_pConnecting = nullptr;
    Signal();
    Pump(FALSE, bCarried ? TRUE : FALSE);
}

BOOL CSkepPeer::Listen(const char* pszAddress, WORD nPort, int nFamily, DWORD nUserValue,
                       CSkepCaller* pCaller) {
    if (m_pCliModel == nullptr) return FALSE;
    CAutoLock lock(&m_csPeer);
    if (m_hSocket != INVALID_SOCKET) return RefuseWhileOpen(SKEPK_LISTEN, nUserValue, pCaller);
    DWORD nSerial = m_pCliModel->NextConnectionSerial();
    SKEP_TRANSACTION* pTrans = m_pCliModel->NewTransaction(nSerial, SKEPK_LISTEN, nUserValue);
    if (pTrans == nullptr) return FALSE;
    m_nConnSerial = nSerial;
    m_pCliModel->BindTransaction(pTrans, this, pCaller);
    m_pConnecting = pTrans;
    clibSafeSprintf(m_szHost, sizeof(m_szHost), "%s", pszAddress != nullptr ? pszAddress : "");
    m_nPort = nPort;
    m_szAddressText[0] = '\0';
    if (nFamily == 0) nFamily = AF_INET;

    clibIPAddr addr = clibStrToIPAddr(pszAddress);
    DWORD nError = 0;
    SOCKET s = SockCreate(nFamily, TRUE, 0, &nError);
    if (s == INVALID_SOCKET) {
        FailConnect(SKEPE_SYSTEM, nError);
        return TRUE;
    }
    m_hSocket = s;
    BYTE abAddr[kSockAddrSize] = {};
    int nAddrLen = 0;
    clibIPAddrToSockAddr(addr, nPort, nFamily, reinterpret_cast<struct sockaddr*>(abAddr),
                         &nAddrLen);
    SockAccepter* pAccepter = nullptr;
    if (!ApplySocketOptions(s, FALSE, &nError) ||
        !SockBind(s, reinterpret_cast<struct sockaddr*>(abAddr), nAddrLen, &nError) ||
        !SockListen(s, &nError)) {
        FailConnect(SKEPE_SYSTEM, nError);
        return TRUE;
    }
    CIocpInst* pPort = m_pCliModel->GetPort(m_nId);
    if (!IocpBindSocket(s, pPort, this, &nError) ||
        (pAccepter = SockCreateAccepter(pPort, this, 0, 0, &nError)) == nullptr) {
        FailConnect(SKEPE_SYSTEM, nError);
        return TRUE;
    }
    m_pCliModel->TrackIo(this, pTrans);
    pTrans->eOvlEvt = SKEPEVT_ACCEPT;
    if (!SockAcceptAsync(s, pAccepter, m_abAcceptAddr, kPeerAcceptAddrSize, &pTrans->ovl,
                         &nError)) {
        m_pCliModel->UntrackIo(pTrans);
        SockFreeAccepter(pAccepter, FALSE);
        FailConnect(SKEPE_SYSTEM, nError);
        return TRUE;
    }
    // From here the accept record is the accept operation's until it returns.
    m_pAccepter = pAccepter;
    return TRUE;
}

void CSkepPeer::OnAcceptDiscarded(SockAccepter* pAccepter) {
    if (pAccepter == nullptr) return;
    if (m_pAccepter == pAccepter) m_pAccepter = nullptr;
    SockFreeAccepter(pAccepter, FALSE);
}

void CSkepPeer::OnAcceptDone(BOOL bSuccess, DWORD nError) {
    SockAccepter* pAccepter = m_pAccepter;
    m_pAccepter = nullptr;
    if (!bSuccess || pAccepter == nullptr || pAccepter->hAccepted == INVALID_SOCKET) {
        SockFreeAccepter(pAccepter, FALSE);
        FailConnect(SKEPE_SYSTEM, nError != 0 ? nError : static_cast<DWORD>(SOCKERR_NOT_BOUND));
        return;
    }
    SOCKET s = SockUpdateAccepter(pAccepter, m_hSocket, &nError);
    if (s == INVALID_SOCKET) {
        SockFreeAccepter(pAccepter, FALSE);
        FailConnect(SKEPE_SYSTEM, nError);
        return;
    }
    BYTE abLocal[kSockAddrSize] = {}, abRemote[kSockAddrSize] = {};
    SockGetAccepterAddrs(pAccepter, nullptr, 0, reinterpret_cast<struct sockaddr*>(abLocal),
                         reinterpret_cast<struct sockaddr*>(abRemote));
    CloseSocket();  // the listening socket
    SockFreeAccepter(pAccepter, TRUE);
    m_hSocket = s;
    ApplySocketOptions(s, TRUE, &nError);
    RecordAddresses(reinterpret_cast<struct sockaddr*>(abLocal),
                    reinterpret_cast<struct sockaddr*>(abRemote));
    Established();
}
